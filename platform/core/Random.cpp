#include "platform/core/Random.h"

#include <mutex>
#include <random>

namespace {

// The 64-bit Mersenne Twister is fully specified by the standard, so a seed gives the same sequence on
// every compiler and library.
struct Source {
    std::mutex mutex;
    std::mt19937_64 engine{std::random_device{}()};

    static Source& shared() {
        static Source source;
        return source;
    }

    std::uint64_t next64() {
        std::lock_guard lock(mutex);
        return engine();
    }
};

} // namespace

void Random::seed(std::uint64_t seed) {
    Source& source = Source::shared();
    std::lock_guard lock(source.mutex);
    source.engine.seed(seed);
}

std::uint32_t Random::next32() {
    return std::uint32_t(Source::shared().next64() >> 32);
}

std::uint32_t Random::uniform(std::uint32_t upperBound) {
    if (upperBound < 2) return 0;
    // Draws below 2^32 mod upperBound would make the low results more likely; draw again instead.
    std::uint32_t floor = std::uint32_t(-upperBound) % upperBound;
    for (;;) {
        std::uint32_t r = next32();
        if (r >= floor) return r % upperBound;
    }
}

double Random::uniformReal() {
    return double(Source::shared().next64() >> 11) * 0x1.0p-53;
}

extern "C" {

std::uint32_t arc4random(void) noexcept {
    return Random::next32();
}

std::uint32_t arc4random_uniform(std::uint32_t upperBound) noexcept {
    return Random::uniform(upperBound);
}
}
