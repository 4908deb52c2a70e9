/*
 * Reads the main run loop's wall clock and scales it to whole seconds, milliseconds or
 * microseconds. The launch guard keeps a start and a minimum in two process-wide atomics;
 * launchTimeEnd compares them with the present and waits out the remainder, so
 * launchTimeBeginWithIntervalMS has to come first.
 */
#include "foundation/Time.h"

#include "platform/core/RunLoop.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {

constexpr std::uint32_t kDefaultLaunchIntervalMS = 3000;

std::atomic<std::uint32_t> launchIntervalMS{kDefaultLaunchIntervalMS};
std::atomic<std::uint64_t> launchStartMS{0};

// Times before 1970 (only a test could set one) read as 0 rather than wrapping.
double secondsSince1970() {
    const double seconds = RunLoop::main().wallTime();
    return seconds > 0 ? seconds : 0;
}

} // namespace

std::uint32_t Time::getUnixTime() {
    // A double too large for 32 bits must not be converted to them directly, which is undefined;
    // narrowing from 64 bits just wraps.
    return std::uint32_t(std::uint64_t(secondsSince1970()));
}

std::uint64_t Time::getUnixTimeMS() {
    return std::uint64_t(secondsSince1970() * 1000);
}

std::uint64_t Time::getUnixTimeUS() {
    return std::uint64_t(secondsSince1970() * 1000 * 1000);
}

void Time::launchTimeBeginWithIntervalMS(std::uint32_t intervalMS) {
    launchIntervalMS = intervalMS;
    launchStartMS = getUnixTimeMS();
}

void Time::launchTimeEnd() {
    const std::uint64_t now = getUnixTimeMS();
    const std::uint64_t start = launchStartMS;
    if (now <= start) return;
    const auto elapsed = std::uint32_t(now - start);
    const std::uint32_t minimum = launchIntervalMS;
    if (minimum <= elapsed) return;
    // With a 3000 ms minimum and 1200 ms elapsed, rest is 1.8 seconds.
    const double rest = double(minimum - elapsed) / 1000;
    RunLoop& loop = RunLoop::main();
    if (loop.usesManualClock()) {
        loop.advance(rest);
    } else {
        std::this_thread::sleep_for(std::chrono::duration<double>(rest));
    }
}

void Time::resetForTesting() {
    launchIntervalMS = kDefaultLaunchIntervalMS;
    launchStartMS = 0;
}
