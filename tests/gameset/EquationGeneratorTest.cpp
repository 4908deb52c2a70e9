/*
 * Checks the arithmetic and wording of a single equation, then the questions a generator draws
 * from the seeded random source. The generator is used in a fixed order: restart for a new game,
 * setLevel, touch to draw, then equation to read the result. Since the draws are random, the tests
 * assert bounds on each question and loose frequencies over many, not exact sequences.
 */
#include <gtest/gtest.h>

#include <limits>

#include "gameset/games/DaroriraRava/Equation.h"
#include "gameset/games/DaroriraRava/EquationGenerator.h"
#include "platform/core/Random.h"

TEST(EquationTest, OperateAndDescription) {
    struct Case {
        std::int64_t a, b, type, expected;
    };
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    // Division truncates towards zero, so -7 / 2 gives -3. A zero divisor and the unknown type 9
    // both give the largest 64-bit value instead of failing.
    const Case cases[] = {
        {7, 3, 0, 10},  {7, 3, 1, 4},    {7, 3, 2, 21},   {7, 3, 3, 2},
        {-7, 2, 3, -3}, {7, 0, 3, kMax}, {7, 3, 9, kMax},
    };
    for (const auto& c : cases) {
        Equation e;
        e.setA(c.a);
        e.setB(c.b);
        e.setType(c.type);
        EXPECT_EQ(e.operate(), c.expected) << c.a << " " << c.type << " " << c.b;
    }
    Equation fresh;
    EXPECT_TRUE(fresh.equal());
    EXPECT_TRUE(fresh.isEqual());
    EXPECT_TRUE(fresh.isRight(true));
    EXPECT_FALSE(fresh.isRight(false));
    fresh.setA(12);
    fresh.setB(4);
    fresh.setType(3);
    fresh.setC(2);
    fresh.setEqual(false);
    EXPECT_EQ(fresh.description(), "12 / 4 ? 2 => NO");
}

TEST(EquationGeneratorTest, OffsetStaysInRangeAndAboveFloor) {
    Random::seed(3);
    for (std::int64_t n = 1; n <= 15; ++n) {
        for (std::int64_t x = 0; x <= 10; ++x) {
            for (int i = 0; i < 40; ++i) {
                const std::int64_t d = EquationGenerator::offsetInRange(n, x);
                // An offset is one of n consecutive values around zero: n = 4 allows -2 to 1, n =
                // 5 allows -2 to 2.
                EXPECT_GE(d, -(n / 2));
                EXPECT_LE(d, n - 1 - n / 2);
                // For odd n the shifted value stays at 1 or more unless x is 0; for even n it may
                // fall to 0.
                EXPECT_GE(x + d, n % 2 == 1 ? std::min<std::int64_t>(x, 1) : 0) << "n=" << n << " x=" << x;
            }
        }
    }
}

// Plays many games level by level and checks every question against the game's rules.
TEST(EquationGeneratorTest, QuestionsFollowTheLevelRules) {
    EquationGenerator generator;
    int repeats = 0;
    int falseAfterZero = 0;
    for (std::uint64_t seed = 1; seed <= 60; ++seed) {
        Random::seed(seed);
        generator.restart();
        Equation previous;
        for (std::int64_t level = 1; level <= 40; ++level) {
            generator.setLevel(level);
            generator.touch();
            const Equation& e = *generator.equation();
            const bool repeated = e.a() == previous.a() && e.b() == previous.b() &&
                                  e.type() == previous.type() && e.c() == previous.c() &&
                                  e.equal() == previous.equal();
            repeats += repeated ? 1 : 0;
            EXPECT_GE(e.type(), 0);
            EXPECT_LE(e.type(), level < 6 ? 1 : 3) << "level " << level;
            EXPECT_GE(e.b(), 1);
            EXPECT_GE(e.c(), 0);
            // The stored answer must agree with the one recomputed from a, b, type and c.
            EXPECT_EQ(e.equal(), e.isEqual()) << e.description();
            if (e.type() == Equation::kDivision) {
                EXPECT_EQ(e.a() % e.b(), 0) << e.description();
            }
            if (level <= 5) {
                EXPECT_LE(e.a(), 5);
                EXPECT_LE(e.b(), 5);
            }
            if (level >= 6 && level <= 10 && e.type() == Equation::kMultiplication) {
                EXPECT_LE(e.a(), 3);
                EXPECT_LE(e.b(), 3);
            }
            if (!e.equal()) {
                const std::int64_t truth = e.operate();
                EXPECT_NE(e.c(), truth);
                EXPECT_LE(std::abs(e.c() - truth), level < 6 ? 1 : 3) << e.description();
                // A wrong result may not be negative, so beside a true 0 it has to lie above it,
                // and 1 is the value required.
                if (truth == 0) {
                    EXPECT_EQ(e.c(), 1);
                    ++falseAfterZero;
                }
            }
            previous = e;
        }
    }
    // Runs of repeated questions happen, but rarely (3 % of new questions).
    EXPECT_GT(repeats, 0);
    // 60 games of 40 levels make 2400 questions; 3 % is about 72, and 240 is a wide upper limit of
    // 10 %.
    EXPECT_LT(repeats, 240);
    EXPECT_GT(falseAfterZero, 0);
}

TEST(EquationGeneratorTest, TrueAndFalseResultsAreEvenOverManyQuestions) {
    EquationGenerator generator;
    Random::seed(11);
    generator.restart();
    int trueCount = 0;
    const int total = 4000;
    for (int i = 1; i <= total; ++i) {
        // Levels run from 2 to 21, so the balance is measured over easy and hard questions
        // together.
        generator.setLevel(2 + i % 20);
        generator.touch();
        trueCount += generator.equation()->equal() ? 1 : 0;
    }
    // With 4000 questions the tolerance accepts 1800 to 2200 true ones.
    EXPECT_NEAR(static_cast<double>(trueCount) / total, 0.5, 0.05);
}
