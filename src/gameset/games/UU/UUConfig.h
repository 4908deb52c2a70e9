#pragma once
// The UU level table: 60 fixed entries. An entry gives the pens the player fires ("pens", groups of angles in
// degrees, one tap fires a whole group, each pen flying in from its own place around the fruit), the pens
// already stuck in the fruit at rest ("start_pens", degrees, 0 to the right, counter-clockwise) and the
// fruit's rotation programme ("rotation_speed" in degrees a second, "rotation_duration" in seconds a phase;
// the phases repeat). Level L plays entry L mod 60: the table starts over while the level keeps counting.
#include <cstdint>

#include "platform/core/Value.h"

// One parsed entry. The arrays are the table's own: the table lives as long as the process.
struct UULevelParameter {
    const ValueArray* ballAngles = nullptr;
    const ValueArray* penAngles = nullptr;
    const ValueArray* rotationSpeeds = nullptr;
    const ValueArray* rotationDurations = nullptr;
    // Pens fired in the level: the sizes of all groups added up.
    std::int64_t numOfLaunchBall = 0;
    // A launch-timing model UU does not use (its flight time is the scene's): NO, 0.3 s, 0, 0.
    bool enableMultiDurationOfLaunchBall = false;
    double durationOfLaunchBall = 0;
    double secondDurationOfLaunchBall = 0;
    std::int64_t durationIndexOfLaunchBall = 0;

    bool operator==(const UULevelParameter&) const = default;
};

class UUConfig {
public:
    // [60 entry dictionaries]: built on the first call, the same object afterwards.
    static const Value& data();
    // The entry a level plays: the level modulo the table's length, taken as an unsigned number.
    static std::size_t entryIndex(std::int64_t level);
    static UULevelParameter levelParameter(std::int64_t level);
};
