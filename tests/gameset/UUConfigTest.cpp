// The UU level table: the written-out entries as they stand, the rules every entry keeps (phases per range,
// the value sets, group sizes and counts, no two pens at one place, passability), and parsing by level.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "gameset/games/UU/UUConfig.h"

namespace {

using Angles = std::vector<double>;
using Groups = std::vector<Angles>;

// Flattens a table array to plain doubles in the table's order, so that the comparisons below are
// exact and an exchange of two angles counts as a difference.
Angles numbers(const ValueArray& array) {
    Angles out;
    for (const Value& value : array)
        out.push_back(value.asDouble());
    return out;
}

// Keeps the grouping: the result has one inner list for each element, and an element is itself
// read as an array of angles. The groups stay in firing order, which passingGap relies on.
Groups groups(const ValueArray& array) {
    Groups out;
    for (const Value& group : array)
        out.push_back(numbers(group.array()));
    return out;
}

// An index past the table throws from at(). The result is a reference into the table itself, so
// the address of an array in it can be compared with the pointer a level parameter holds.
const Value& entry(std::size_t index) {
    return UUConfig::data().at(index);
}

const Angles kCross = {0, 90, 180, 270};
const Angles kDiagonals = {45, 135, 225, 315};
const Angles kEight = {0, 90, 180, 270, 45, 135, 225, 315};

// One expected row. The speeds and durations are parallel lists: speeds[i] runs for durations[i]
// seconds.
struct WrittenEntry {
    std::size_t index;
    Groups pens;
    Angles startPens, speeds, durations;
};

TEST(UUConfigTest, TheWrittenEntriesStandAsGiven) {
    // Eight groups of one pen each, not one group of eight: each inner brace is fired on its own.
    const Groups singles0 = {{0}, {90}, {180}, {270}, {45}, {135}, {225}, {315}};
    // Appends the groups of each part without merging them: one group of four, eight single pens
    // and another group of four give 10 groups and 16 pens.
    const auto joined = [](std::initializer_list<Groups> parts) {
        Groups out;
        for (const Groups& part : parts)
            out.insert(out.end(), part.begin(), part.end());
        return out;
    };
    const std::vector<WrittenEntry> written = {
        {0, {kCross}, {}, {30}, {1}},
        {1, {kCross}, kCross, {30}, {1}},
        {2, {kDiagonals}, kCross, {30}, {1}},
        {3, {kCross, kCross}, {0, 45, 90, 135, 180, 270}, {50}, {1}},
        {4, {kDiagonals, kDiagonals}, {0, 45, 90, 135, 180, 270}, {50}, {1}},
        {11, {kCross, kCross, {45, 225}, {55, 225}}, {0, 30, 60, 90, 180, 270}, {-70}, {1}},
        {15, {kDiagonals, kDiagonals, kDiagonals, kDiagonals}, kEight, {-50, 50}, {3, 3}},
        {31, {kCross, kDiagonals, kCross}, kEight, {120, 50, -90}, {1, 1, 1}},
        {37,
         {{270}, {270}, {90}, {90}, {0}, {0}, {180}, {180}, {45, 225, 135, 315}, {45, 225, 135, 315}},
         kCross,
         {-120, -50, 90},
         {1, 1, 1}},
        {38,
         {{45}, {450}, {225}, {225}, {135}, {135}, {315}, {315}, kCross, kCross},
         kCross,
         {120, 50, -90},
         {1, 1, 1}},
        {39,
         {{45, 225}, kDiagonals, kCross, kDiagonals},
         {0, 90, 180, 270, 45, 135},
         {120, -90, 60, -90},
         {0.5, 1, 1, 2}},
        // The runs of bare angles of entries 46 to 48, each one group of four.
        {46, joined({{kDiagonals}, singles0, {kDiagonals}}), kCross, {120, 80, -80, -120}, {1, 2, 1, 2}},
        {47, joined({{kCross}, singles0, {kCross}}), kCross, {120, 80, -80, -120}, {1, 2, 1, 2}},
        {48, joined({{kDiagonals}, singles0, {kCross}}), kCross, {150, -120, 120, 150}, {1.5, 1.5, 1.5, 1.5}},
        {53,
         {{0}, {0}, {180}, {180}, kDiagonals, {45}, {45}, {315}, {315}},
         kEight,
         {150, -120, 120, 150},
         {1.5, 1, 1.5, 1}},
        {59,
         {{45, 135}, {45, 135}, kDiagonals, {45, 315}, {45, 315}, kDiagonals},
         {0, 30, 60, 90, 180, 225, 270},
         {150, -120, -80, 100},
         {1, 0.7, 0.7, 1}},
    };
    ASSERT_EQ(written.size(), 16u);
    for (const auto& row : written) {
        SCOPED_TRACE(row.index);
        const Value& e = entry(row.index);
        // The size catches a key too many, which the four lookups below would pass over.
        EXPECT_EQ(e.size(), 4u) << "exactly the four keys";
        EXPECT_EQ(groups(e["pens"].array()), row.pens);
        EXPECT_EQ(numbers(e["start_pens"].array()), row.startPens);
        EXPECT_EQ(numbers(e["rotation_speed"].array()), row.speeds);
        EXPECT_EQ(numbers(e["rotation_duration"].array()), row.durations);
    }
}

// The shorter way round the circle, from 0 to 180. For 350 and 10 the difference of 340 becomes
// 20; for 450 and 90 the difference of 360 becomes 0, so the two count as one place.
double separation(double a, double b) {
    const double d = std::fmod(std::fabs(a - b), 360);
    return std::min(d, 360 - d);
}

// The fruit's turns (degrees, whole) that its programme passes through: every turn when the programme
// drifts, else the range it swings over.
std::vector<double> reachableTurns(const Angles& speeds, const Angles& durations) {
    // The range starts at 0 because the fruit begins unturned. The speeds -50 and 50 for 3 s each
    // bring the turn to -150 and back to 0, which leaves the range -150 to 0.
    double turn = 0, low = 0, high = 0;
    for (std::size_t i = 0; i < speeds.size(); ++i) {
        turn += speeds[i] * durations[i];
        low = std::min(low, turn);
        high = std::max(high, turn);
    }
    // A programme that doesn't return to its start moves on with each repeat and so comes round to
    // the whole circle. The tolerance keeps rounding in products such as 0.7 times a speed from
    // passing for a drift.
    if (std::fabs(turn) > 1e-9) low = 0, high = 359;
    std::vector<double> turns;
    // Steps of a quarter degree are exact in binary, so no error builds up and the upper end is
    // met. Low is never above 0 and high never below it, so the list always holds at least the
    // turn 0.
    for (double t = std::ceil(low); t <= high; t += 0.25)
        turns.push_back(t);
    return turns;
}

// The smallest gap (degrees) between a landing pen and the pens already stuck, when each group is fired at
// the turn that keeps it farthest from them.
double passingGap(const Value& e) {
    Angles stuck = numbers(e["start_pens"].array());
    const auto turns =
        reachableTurns(numbers(e["rotation_speed"].array()), numbers(e["rotation_duration"].array()));
    // Larger than any separation, which is at most 180. An entry with one group and no start pens
    // has nothing to compare with and returns this 360.
    double worst = 360;
    for (const Angles& group : groups(e["pens"].array())) {
        // Below any real gap, so the first turn tried is always taken and bestLanding is filled.
        double best = -1;
        Angles bestLanding;
        for (double turn : turns) {
            Angles landing;
            double gap = 360;
            for (double a : group) {
                // Taking the fruit's turn away brings a scene angle into the fruit's own frame,
                // where the stuck pens are kept: a pen flying from 90 at turn 30 sticks at 60.
                landing.push_back(a - turn);
                for (double s : stuck)
                    gap = std::min(gap, separation(a - turn, s));
            }
            // A strict comparison keeps the first of several equally good turns.
            if (gap > best) best = gap, bestLanding = landing;
        }
        // The choice is greedy: a group takes its own best turn, and its pens then stand in the
        // way of the later groups. The spacing within a group is not measured here; the test below
        // checks that no two of its pens share a place.
        worst = std::min(worst, best);
        stuck.insert(stuck.end(), bestLanding.begin(), bestLanding.end());
    }
    return worst;
}

TEST(UUConfigTest, EveryEntryKeepsTheTablesRules) {
    // The ranges below run without a break from 0 to 59, so this size makes sure that they cover
    // the whole table.
    ASSERT_EQ(UUConfig::data().size(), 60u);
    const std::set<double> groupAngles = {0, 45, 55, 90, 135, 180, 225, 270, 315, 450};
    const std::set<double> startAngles = {0, 25, 30, 45, 50, 60, 75, 90, 120, 135, 150, 180, 225, 270, 315};
    const std::set<double> speedSet = {-120, -90, -80, -70, -50, 30, 50, 60, 70, 80, 90, 100, 120, 150};
    const std::set<double> durationSet = {0.5, 0.7, 0.8, 1, 1.5, 2, 3};
    // The bounds shared by a run of entries, with first and last both included. The columns of the
    // rows below follow the order of these fields.
    struct Range {
        std::size_t first, last, phases;
        std::set<double> magnitudes;
        double shortest, longest;
        std::size_t fewestGroups, mostGroups;
        std::set<std::size_t> sizes;
        std::size_t fewestStart, mostStart, fewestPens, mostPens;
    };
    const std::vector<Range> ranges = {
        {0, 4, 1, {30, 50}, 1, 1, 1, 2, {4}, 0, 6, 4, 8},
        {5, 14, 1, {50, 70}, 1, 1, 2, 5, {2, 4}, 6, 8, 8, 16},
        {15, 30, 2, {50, 90, 120}, 0.5, 3, 3, 9, {2, 4}, 4, 8, 12, 20},
        {31, 38, 3, {50, 90, 120}, 1, 1, 3, 10, {1, 2, 4}, 4, 8, 12, 16},
        {39, 59, 4, {60, 70, 80, 90, 100, 120, 150}, 0.5, 2, 3, 9, {1, 2, 4}, 4, 8, 12, 20},
    };
    std::vector<std::size_t> with450, withoutStart;
    for (const Range& range : ranges) {
        for (std::size_t i = range.first; i <= range.last; ++i) {
            SCOPED_TRACE(i);
            const Value& e = entry(i);
            const Groups pens = groups(e["pens"].array());
            const Angles start = numbers(e["start_pens"].array());
            const Angles speeds = numbers(e["rotation_speed"].array());
            const Angles durations = numbers(e["rotation_duration"].array());

            EXPECT_EQ(speeds.size(), range.phases);
            EXPECT_EQ(durations.size(), range.phases);
            for (double s : speeds) {
                // The signed set and the range's magnitudes check different things: -30 has an
                // allowed magnitude in the first range, yet fails here because 30 stands in the
                // set with a plus sign alone.
                EXPECT_TRUE(speedSet.contains(s)) << s;
                EXPECT_TRUE(range.magnitudes.contains(std::fabs(s))) << s;
            }
            for (double d : durations) {
                EXPECT_TRUE(durationSet.contains(d)) << d;
                EXPECT_GE(d, range.shortest);
                EXPECT_LE(d, range.longest);
            }

            for (const Value& group : e["pens"].array())
                EXPECT_TRUE(group.isArray()) << "every element of the pens is a group";
            // These three entries have 1 + 8 + 1 = 10 groups, one more than the 9 their range
            // allows, so they are held to exactly 10 instead.
            const bool heldGroups = i >= 46 && i <= 48;
            EXPECT_GE(pens.size(), heldGroups ? 10u : range.fewestGroups);
            EXPECT_LE(pens.size(), heldGroups ? 10u : range.mostGroups);
            std::size_t total = 0;
            for (const Angles& group : pens) {
                EXPECT_TRUE(range.sizes.contains(group.size())) << group.size();
                total += group.size();
                std::set<double> places;
                for (double a : group) {
                    EXPECT_TRUE(groupAngles.contains(a)) << a;
                    if (a == 450) with450.push_back(i);
                    // The angle is folded before it is compared, so 90 and 450 in one group would
                    // count as a repeat.
                    EXPECT_TRUE(places.insert(std::fmod(a, 360)).second) << "two pens of one group at " << a;
                }
            }
            // The 4 and the 20 are limits for the whole table, which hold even if a row of the
            // ranges is loosened.
            EXPECT_GE(total, std::max<std::size_t>(range.fewestPens, 4));
            EXPECT_LE(total, std::min<std::size_t>(range.mostPens, 20));

            EXPECT_GE(start.size(), range.fewestStart);
            EXPECT_LE(start.size(), std::min<std::size_t>(range.mostStart, 8));
            if (start.empty()) withoutStart.push_back(i);
            // Plain values are enough here without folding, since the allowed start angles all lie
            // below 360.
            EXPECT_EQ(std::set<double>(start.begin(), start.end()).size(), start.size())
                << "a start pen repeated";
            for (double a : start)
                EXPECT_TRUE(startAngles.contains(a)) << a;

            // The given entries 15 and 59 come closest; the others keep at least the 11.25 degrees of most.
            const double gap = passingGap(e);
            // For scale: eight pens 45 degrees apart leave 22.5 in the middle of a slot, and 11.25
            // once the middles are taken too.
            EXPECT_GE(gap, i == 59   ? 7.5
                           : i == 15 ? 11
                                     : 11.25)
                << "a group that can land only beside a stuck pen";
        }
    }
    // An angle of 450 is noted each time it occurs, so this also says that entry 38 has it just
    // once.
    EXPECT_EQ(with450, std::vector<std::size_t>{38});
    EXPECT_EQ(withoutStart, std::vector<std::size_t>{0});
}

TEST(UUConfigTest, ALevelPlaysItsEntryModuloTheTable) {
    // Level parameters hold pointers into this table, so it has to stay the same object from call
    // to call.
    EXPECT_EQ(&UUConfig::data(), &UUConfig::data()) << "built once";
    const struct {
        std::int64_t level;
        std::size_t entry;
    } cases[] = {{0, 0}, {59, 59}, {60, 0}, {125, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        EXPECT_EQ(UUConfig::entryIndex(c.level), c.entry);
        // Addresses are compared, not contents.
        EXPECT_EQ(UUConfig::levelParameter(c.level).penAngles, &entry(c.entry)["pens"].array())
            << "the table's own array, not a copy";
    }

    const UULevelParameter first = UUConfig::levelParameter(0);
    // The list is empty, but the pointer must still be set, as it is dereferenced here.
    EXPECT_EQ(numbers(*first.ballAngles), Angles{});
    EXPECT_EQ(groups(*first.penAngles), Groups{kCross});
    EXPECT_EQ(numbers(*first.rotationSpeeds), Angles{30});
    EXPECT_EQ(numbers(*first.rotationDurations), Angles{1});
    // Counts pens, not groups: entry 0 is one group of four.
    EXPECT_EQ(first.numOfLaunchBall, 4);
    EXPECT_FALSE(first.enableMultiDurationOfLaunchBall);
    EXPECT_EQ(first.durationOfLaunchBall, 0.3);
    EXPECT_EQ(first.secondDurationOfLaunchBall, 0);
    EXPECT_EQ(first.durationIndexOfLaunchBall, 0);

    EXPECT_EQ(UUConfig::levelParameter(16).numOfLaunchBall, 20);
    EXPECT_EQ(UUConfig::levelParameter(16).penAngles->size(), 5u);
    // Eight single pens and two groups of four: 8 + 8 = 16 pens in 10 groups.
    EXPECT_EQ(UUConfig::levelParameter(37).numOfLaunchBall, 16);
    EXPECT_EQ(UUConfig::levelParameter(37).penAngles->size(), 10u);
    EXPECT_EQ(UUConfig::levelParameter(46).numOfLaunchBall, 16) << "the grouped bare angles count";
}

} // namespace
