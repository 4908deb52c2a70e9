#pragma once
// The AABB level table: 100 fixed levels shared by the pen-and-ball games. A level gives the items already
// stuck in the turning target (degrees, 0 to the right, counter-clockwise), the target's rotation schedule
// (degrees a second, seconds a step; the steps repeat), the launch queue ([count, flight, scale] or [count,
// first flight, second flight, scale], the shots alternating between the two flights) and whether the target
// blinks ("type" 1). A scene's score is its level index (level 1 is index 0).
#include <cstdint>

#include "platform/core/Value.h"

// One parsed level. The arrays are the table's own: the table lives as long as the process.
struct LevelParameter {
    std::int64_t type = 0;
    const ValueArray* ballAngles = nullptr;
    const ValueArray* rotationSpeeds = nullptr;
    const ValueArray* rotationDurations = nullptr;
    std::int64_t numOfLaunchBall = 0;
    double scaleOfLaunchBall = 1;
    bool enableMultiDurationOfLaunchBall = false;
    double durationOfLaunchBall = 0;
    double secondDurationOfLaunchBall = 0;
    // Shots fired so far while two flight durations alternate.
    std::int64_t durationIndexOfLaunchBall = 0;

    // The next shot's flight: with two durations the 1st, 3rd, ... shot takes the first, the others the
    // second; counts the shot.
    double nextFlightDuration();

    bool operator==(const LevelParameter&) const = default;
};

class AABBConfig {
public:
    // {"levels": [100 level dictionaries]}: built on the first call, the same object afterwards.
    static const Value& data();
    static std::int64_t totalLevel();
    // The index brought into 0 ... totalLevel() - 1; one warning when it was outside (a stored level from an
    // older build or a hand-edited preferences file).
    static std::int64_t clampLevel(std::int64_t index);
    // The level at that index (clamped).
    static LevelParameter levelParameter(std::int64_t index);
};
