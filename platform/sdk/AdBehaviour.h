#pragma once
// How one kind of ad of one simulated network behaves: the outcome of every load, a queue of scripted
// outcomes taken first, one per load, and overrides of readiness and banner refresh.

#include <deque>
#include <optional>

#include "platform/sdk/AdOutcome.h"

struct AdBehaviour {
    AdOutcome outcome;
    std::deque<AdOutcome> scripted;
    // What isReady answers whatever was loaded; empty = the load state decides.
    std::optional<bool> ready;
    // Banners and native views: seconds from one ad to the next refresh; 0 = no refresh.
    double refreshInterval = 0;
};
