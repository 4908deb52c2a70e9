#pragma once
// The VovAzar timing table: how long one period of every obstacle kind takes. Each timing is a triple
// [minimum, start in mode 0, start in the other modes] in seconds; the scene shortens it every few levels
// down to the minimum. "level_cross_flexible" holds the six scissor set-ups (angles in degrees, each with
// its own triple) and "timer_mode" the seconds of the countdown mode.
#include "platform/core/Value.h"

class VovAzarConfig {
public:
    // Built on the first call (thread-safe), the same object afterwards.
    static const Value& data();
};
