/*
 * Tests weighted random drawing, from fixed inputs up to long seeded runs. Weights are summed into
 * an accumulated list, valueForProb finds the first entry above a given number, and randomValue
 * does the same for a random one. The normal, ascending and descending distributions only compute
 * weights from a count and then share that path, while RankedRandom picks among evenly spaced
 * values. The generator is shared by the process, so tests that check frequencies seed it first to
 * be repeatable.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <set>

#include "engine/AscendDistribution.h"
#include "engine/DescendDistribution.h"
#include "engine/NormalDistribution.h"
#include "engine/Probability.h"
#include "engine/RankedRandom.h"
#include "platform/core/Random.h"
#include "support/LogCapture.h"

namespace {
// How often each index is drawn in `draws` draws.
std::map<std::int64_t, int> histogram(const Probability& p, int draws) {
    // An index that is never drawn gets no key at all, so callers use count() to prove absence;
    // at() would throw for it.
    std::map<std::int64_t, int> counts;
    for (int i = 0; i < draws; ++i)
        ++counts[p.randomValue()];
    return counts;
}

// The tolerance is half a unit of the fifth decimal, the precision the expected weights are
// written in. ASSERT_EQ leaves only this helper, which keeps the loop from reading past the
// shorter list.
void expectWeights(const std::vector<double>& actual, const std::vector<double>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 5e-6) << i;
}
} // namespace

TEST(Probability, WeightsAccumulateAndAZeroWeightIsNeverDrawn) {
    Probability p;
    ASSERT_TRUE(p.initWithProb({1, 0, 3}));
    EXPECT_EQ(p.accuProb(), (std::vector<double>{1, 1, 4}));
    // The answer is the first index whose sum is strictly greater than u. For sums 1, 1, 4 a draw
    // of 1.0 passes both ones and lands on 2, so index 1 has no range of its own. Numbers at or
    // above the total fall back to the last index.
    const std::pair<double, std::int64_t> cases[] = {{0, 0},    {0.999, 0}, {1.0, 2},
                                                     {3.99, 2}, {4.0, 2},   {100, 2}};
    for (const auto& [u, index] : cases)
        EXPECT_EQ(p.valueForProb(u), index) << u;

    Random::seed(7);
    const auto counts = histogram(p, 40000);
    EXPECT_EQ(counts.count(1), 0u);
    // The weights 1 and 3 out of 4 give 0.25 and 0.75. With 40000 draws the standard deviation is
    // about 0.002, so 0.01 leaves ample room.
    EXPECT_NEAR(counts.at(0) / 40000.0, 0.25, 0.01);
    EXPECT_NEAR(counts.at(2) / 40000.0, 0.75, 0.01);
}

TEST(Probability, SumsAreSinglePrecisionButTheFirstWeightIsKept) {
    Probability p;
    p.initWithProb({0.1, 0.2, 0.3});
    ASSERT_EQ(p.accuProb().size(), 3u);
    // The double 0.1 is stored unrounded, while the later entries are float sums widened back to
    // double. Summing in double would change the last digits of the list.
    EXPECT_EQ(p.accuProb()[0], 0.1);
    EXPECT_EQ(p.accuProb()[1], double(0.1f + 0.2f));
    EXPECT_EQ(p.accuProb()[2], double((0.1f + 0.2f) + 0.3f));
    // The draw reads every entry in single precision, the first one too.
    EXPECT_EQ(p.valueForProb(double(0.1f)), 1);
}

TEST(Probability, WithoutWeightsEveryDrawAnswersMinusOne) {
    Probability fresh;
    // -1 means there is nothing to draw, and it is the same for an object never initialised and
    // for one given an empty list.
    EXPECT_EQ(fresh.valueForProb(0), -1);
    EXPECT_EQ(fresh.randomValue(), -1);
    fresh.initWithProb({});
    EXPECT_EQ(fresh.randomValue(), -1);

    // An empty list leaves earlier weights alone.
    Probability p;
    p.initWithProb({2, 2});
    p.calcAccuProb({});
    EXPECT_EQ(p.accuProb(), (std::vector<double>{2, 4}));

    // All weights 0: the last index.
    Probability zero;
    zero.initWithProb({0, 0, 0});
    // No sum is greater than 0, so the fallback to the last index applies.
    EXPECT_EQ(zero.randomValue(), 2);
}

TEST(Probability, AccumulatedListIsLiveAndCopiedIn) {
    std::vector<double> given{1, 2, 3};
    Probability p;
    // These numbers are already sums and are taken as they are: 0.5 is below the first one and
    // gives index 0.
    p.initWithAccuProb(given);
    given[0] = 100;
    EXPECT_EQ(p.accuProb()[0], 1);
    EXPECT_EQ(p.valueForProb(0.5), 0);
    p.accuProb()[0] = 0; // a caller may edit the live list: index 0 can no longer be drawn
    EXPECT_EQ(p.valueForProb(0.5), 1);
    p.setAccuProb({5});
    EXPECT_EQ(p.valueForProb(4.9), 0);
}

TEST(Probability, UniformIntegersStayInTheirRange) {
    // The upper bound is exclusive, but an empty range with min equal to max answers min and is no
    // error.
    EXPECT_EQ(Probability::randomIntegerWithMin(3, 3), 3);
    Random::seed(11);
    std::set<std::int64_t> seen;
    for (int i = 0; i < 2000; ++i) {
        EXPECT_EQ(Probability::randomIntegerWithMin(0, 1), 0);
        const auto v = Probability::randomIntegerWithMin(-3, 4);
        EXPECT_GE(v, -3);
        EXPECT_LT(v, 4);
        seen.insert(v);
        const auto w = Probability::randomInteger(5);
        EXPECT_GE(w, 0);
        EXPECT_LT(w, 5);
    }
    // From -3 up to but not including 4 there are seven integers, and 2000 draws must meet them
    // all.
    EXPECT_EQ(seen.size(), 7u);
    // The widest range the 32-bit generator covers.
    const std::int64_t big = Probability::randomIntegerWithMin(10, 10 + 4294967295LL);
    EXPECT_GE(big, 10);
    EXPECT_LT(big, 10 + 4294967295LL);
}

TEST(Probability, RangesTheGeneratorCannotCoverAreLoggedAndAnswerMin) {
    LogCapture log(true);
    // A reversed range, then widths of 2^32 and 2^32 + 1, just past what is covered. In the last
    // two the difference between the bounds does not fit in 64 signed bits, so the width must be
    // checked without overflowing.
    const std::pair<std::int64_t, std::int64_t> cases[] = {
        {5, 2},
        {0, 4294967296LL},
        {-1, 4294967296LL},
        {std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()},
        {std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::min()},
    };
    for (const auto& [min, max] : cases)
        EXPECT_EQ(Probability::randomIntegerWithMin(min, max), min) << min;
    // Counted before the randomInteger call below, so the five cases alone account for the
    // messages.
    EXPECT_EQ(log.count("invalid range", LogFlagError), 5);
    EXPECT_TRUE(log.hasMessage("Probability: invalid range, min=5, max=2", LogFlagError));
    EXPECT_EQ(Probability::randomInteger(-4), 0);
}

TEST(Probability, UniformRealsAndRatios) {
    Random::seed(3);
    for (int i = 0; i < 2000; ++i) {
        const double u = Probability::randomFloat();
        EXPECT_GE(u, 0);
        EXPECT_LT(u, 1);
        // u is a multiple of 1/2147483647.
        const double steps = u * 2147483647.0;
        EXPECT_NEAR(steps, std::round(steps), 1e-3);
        const double x = Probability::randomFloatWithMin(-2, 3);
        EXPECT_GE(x, -2);
        EXPECT_LT(x, 3);
        EXPECT_LT(Probability::randomFloat(0.5), 0.5);
        // Since u is at least 0 and below 1, ratio 0 can never succeed and ratio 1 can never fail.
        EXPECT_FALSE(Probability::randomRatio(0));
        EXPECT_TRUE(Probability::randomRatio(1));
    }
    int yes = 0;
    for (int i = 0; i < 20000; ++i)
        yes += Probability::randomRatio(0.3);
    EXPECT_NEAR(yes / 20000.0, 0.3, 0.01);
}

TEST(NormalDistribution, BellCurveWeightsToFiveDigits) {
    struct Row {
        std::int64_t count;
        std::vector<double> weights;
    };
    // The weights are symmetric and do not add up to 1. They need not, because only their share of
    // the total matters in a draw.
    const Row rows[] = {
        {5, {0.09927, 0.22498, 0.29462, 0.22498, 0.09927}},
        {4, {0.14798, 0.32046, 0.32046, 0.14798}},
        {1, {0.21596}},
    };
    for (const auto& r : rows) {
        auto d = std::make_shared<NormalDistribution>();
        ASSERT_TRUE(d->initWithCount(r.count));
        SCOPED_TRACE(r.count);
        expectWeights(d->calcDistribute(r.count), r.weights);
        // Accumulated in single precision after the first entry, which is kept as it is.
        const auto w = d->calcDistribute(r.count);
        EXPECT_EQ(d->accuProb().front(), w.front());
        if (w.size() > 1) {
            // Repeats the summing in the same order and precision, because float addition gives
            // other last digits in another order. The first weight is rounded for the sum, though
            // it is stored unrounded.
            float sum = float(w[0]);
            for (std::size_t i = 1; i < w.size(); ++i)
                sum += float(w[i]);
            EXPECT_EQ(d->accuProb().back(), double(sum));
        }
    }
    NormalDistribution d;
    EXPECT_NEAR(d.heightAt(0), 0.3989423, 1e-7);
    EXPECT_NEAR(d.heightAt(2), 0.0539910, 1e-7);
    EXPECT_DOUBLE_EQ(d.heightAt(1), d.heightAt(-1));
}

TEST(NormalDistribution, HalvesFavourOneEnd) {
    auto descend = std::make_shared<DescendDistribution>();
    ASSERT_TRUE(descend->initWithCount(2));
    // The two halves of the four-entry curve above: descending takes the right half, ascending the
    // left.
    expectWeights(descend->calcDistribute(2), {0.32046, 0.14798});
    auto ascend = std::make_shared<AscendDistribution>();
    ASSERT_TRUE(ascend->initWithCount(2));
    expectWeights(ascend->calcDistribute(2), {0.14798, 0.32046});
    EXPECT_NEAR(descend->accuProb()[1], 0.46844, 5e-6);

    Random::seed(2024);
    const auto counts = histogram(*descend, 50000);
    // 0.32046 / 0.46844 = 0.684, the share of the heavier entry.
    EXPECT_NEAR(counts.at(0) / 50000.0, 0.684, 0.01);
    const auto more = histogram(*ascend, 50000);
    EXPECT_NEAR(more.at(1) / 50000.0, 0.684, 0.01);

    // Weights shrink (descend) or grow (ascend) with the index.
    auto five = std::make_shared<DescendDistribution>();
    EXPECT_TRUE(five->initWithCount(5));
    const auto w = five->calcDistribute(5);
    for (std::size_t i = 1; i < w.size(); ++i)
        EXPECT_LT(w[i], w[i - 1]);
}

TEST(NormalDistribution, CountBelowOneIsLoggedAndMakesNoWeights) {
    LogCapture log(true);
    auto d = std::make_shared<NormalDistribution>();
    EXPECT_FALSE(d->initWithCount(0));
    auto e = std::make_shared<DescendDistribution>();
    EXPECT_FALSE(e->initWithCount(-3));
    EXPECT_EQ(log.count("invalid count", LogFlagError), 2);
    // A failed init leaves an object that can still be asked and behaves like one without weights.
    EXPECT_EQ(d->randomValue(), -1);
    EXPECT_TRUE(e->calcDistribute(0).empty());
}

TEST(RankedRandom, DrawsOnlyItsEvenlySpacedValues) {
    RankedRandom r;
    ASSERT_TRUE(r.initWithMin(10, 20, 3));
    // Three values need two gaps: (20 - 10) / (3 - 1) = 5, which gives 10, 15 and 20.
    EXPECT_EQ(r.step(), 5);
    EXPECT_EQ(r.valueAt(2), 20);
    Random::seed(5);
    std::map<double, int> seen;
    for (int i = 0; i < 3000; ++i)
        ++seen[r.newValue()];
    // Must come before the loop below, where seen[v] would insert a missing value and hide the
    // gap.
    EXPECT_EQ(seen.size(), 3u);
    for (double v : {10.0, 15.0, 20.0})
        EXPECT_NEAR(seen[v] / 3000.0, 1 / 3.0, 0.04) << v;
}

TEST(RankedRandom, BadArgumentsAreLoggedAndMakeNoObject) {
    LogCapture log(true);
    RankedRandom r;
    // One rank has no gap to divide the range by, so at least two are required.
    EXPECT_FALSE(r.initWithMin(10, 20, 1));
    EXPECT_TRUE(log.hasMessage("invalid arguments, min=10, max=20, rankNum=1", LogFlagError));
    EXPECT_FALSE(r.initWithMin(20.5, 10, 4));
    EXPECT_TRUE(log.hasMessage("invalid arguments, min=20.5, max=10, rankNum=4", LogFlagError));
    EXPECT_TRUE(r.initWithMin(7, 7, 2)); // min == max is allowed: always 7
    EXPECT_EQ(r.newValue(), 7);
}
