/*
 * Checks the random source through its results: repeatability, bounds, evenness and use from
 * several threads. The generator's state is shared by the whole process, so the tests that compare
 * draws or averages seed it first and get the same numbers on each run. arc4random and
 * arc4random_uniform are expected to draw from that same state.
 */
#include "platform/core/Random.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// Mixes all three kinds of draw, so one that ignored the seed would make two runs differ. A double
// holds every 32-bit value exactly, so nothing is lost in the comparison.
std::vector<double> draws(std::uint64_t seed) {
    Random::seed(seed);
    std::vector<double> out;
    for (int i = 0; i < 20; ++i) {
        out.push_back(Random::next32());
        out.push_back(Random::uniform(1000));
        out.push_back(Random::uniformReal());
    }
    return out;
}

TEST(RandomTest, TheSameSeedRepeatsTheDrawsAndAnotherSeedDoesNot) {
    EXPECT_EQ(draws(42), draws(42));
    EXPECT_NE(draws(42), draws(43));
}

TEST(RandomTest, ThePlatformNamesDrawFromTheSameSource) {
    Random::seed(7);
    std::uint32_t a = Random::next32();
    std::uint32_t b = Random::uniform(10);
    Random::seed(7);
    EXPECT_EQ(arc4random(), a);
    EXPECT_EQ(arc4random_uniform(10), b);
}

TEST(RandomTest, UniformStaysBelowItsBoundAndGivesZeroForBoundsBelowTwo) {
    Random::seed(1);
    EXPECT_EQ(Random::uniform(0), 0u);
    EXPECT_EQ(Random::uniform(1), 0u);
    for (std::uint32_t bound : {2u, 3u, 7u, 1000u, 0x80000001u, 0xFFFFFFFFu}) {
        for (int i = 0; i < 2000; ++i)
            ASSERT_LT(Random::uniform(bound), bound);
    }
    std::vector<int> seen(3);
    for (int i = 0; i < 300; ++i)
        ++seen[Random::uniform(3)];
    // Each value is expected about 100 times in 300 draws, so 50 leaves wide room for chance.
    for (int n : seen)
        EXPECT_GT(n, 50);
}

TEST(RandomTest, UniformHasNoModuloBias) {
    // With 3 * 2^30 as the bound, a plain modulo would give the lowest third half of all draws.
    Random::seed(2024);
    // The top quarter of the 32-bit range would wrap onto 0 to 2^30 - 1, giving those values two
    // quarters of the draws.
    const std::uint32_t bound = 3u << 30;
    int low = 0;
    const int n = 30000;
    for (int i = 0; i < n; ++i)
        low += Random::uniform(bound) < (1u << 30);
    EXPECT_NEAR(double(low) / n, 1.0 / 3, 0.02);
}

TEST(RandomTest, UniformRealLiesInTheHalfOpenUnitInterval) {
    Random::seed(3);
    double sum = 0;
    for (int i = 0; i < 10000; ++i) {
        double u = Random::uniformReal();
        ASSERT_GE(u, 0.0);
        ASSERT_LT(u, 1.0);
        sum += u;
    }
    EXPECT_NEAR(sum / 10000, 0.5, 0.02);
}

TEST(RandomTest, DrawsFromManyThreadsAtOnce) {
    std::vector<std::thread> threads;
    // Ints, because vector<bool> packs its elements into shared words and the threads' writes
    // would then race.
    std::vector<int> ok(4, 1);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&ok, t] {
            for (int i = 0; i < 20000; ++i) {
                if (arc4random_uniform(6) >= 6 || Random::uniformReal() >= 1.0) ok[t] = 0;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    for (int b : ok)
        EXPECT_EQ(b, 1);
}

} // namespace
