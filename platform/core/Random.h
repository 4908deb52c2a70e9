#pragma once
// The one random source of the process: every draw of the system (arc4random and arc4random_uniform)
// comes from here, so a run started with a seed repeats itself. Thread-safe.

#include <cstdint>

class Random {
public:
    // Restarts the sequence; the same seed gives the same draws.
    static void seed(std::uint64_t seed);
    static std::uint32_t next32();
    // Uniform in [0, upperBound) without modulo bias; 0 when upperBound is below 2.
    static std::uint32_t uniform(std::uint32_t upperBound);
    // Uniform in [0, 1) with 53 random bits.
    static double uniformReal();
};

// The platform's names, so the system's code reads as written. They take the place of the C library's
// functions of these names, which cannot be seeded. (Not for secrets: Crypto::randomBytes is.)
extern "C" {
std::uint32_t arc4random(void) noexcept;
std::uint32_t arc4random_uniform(std::uint32_t upperBound) noexcept;
}
