#pragma once
// Unix time stamps read from the run loop's clock (so tests can pin them), and a guard that keeps a launch
// phase on screen for a minimum duration.

#include <cstdint>

class Time {
public:
    // Seconds since 1970-01-01 UTC, truncated to 32 bits.
    static std::uint32_t getUnixTime();
    static std::uint64_t getUnixTimeMS();
    static std::uint64_t getUnixTimeUS();

    // Remembers the minimum duration and the current time.
    static void launchTimeBeginWithIntervalMS(std::uint32_t intervalMS);
    // Blocks the calling thread until the minimum duration has passed since the begin call. On the run
    // loop's manual clock the wait moves the clock instead of sleeping.
    static void launchTimeEnd();

    // Back to 3000 ms and a start of 0.
    static void resetForTesting();
};
