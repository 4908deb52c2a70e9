// The AABB level table: the written-out levels as they stand, the rules every level keeps (step counts and
// where they fall, ranges, the launch queues, the averages of the early levels, passability), parsing and
// the clamped index.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <set>
#include <vector>

#include "gameset/games/AABB/AABBConfig.h"
#include "support/LogCapture.h"

namespace {

// Plain doubles let a whole array be compared in one expectation, with a readable print on
// failure. The comparison is exact, with no tolerance.
std::vector<double> numbers(const ValueArray& array) {
    std::vector<double> out;
    for (const Value& value : array)
        out.push_back(value.asDouble());
    return out;
}

// Level n (1-based) of the table.
const Value& level(int n) {
    // The table counts from 0, so level(91) is the entry that AABBConfig::levelParameter(90)
    // parses. The tests use both numberings.
    return AABBConfig::data()["levels"].at(std::size_t(n - 1));
}

// How many items the gaps between the stuck ones (degrees) take, each 0.16 rad from its neighbours.
int capacity(std::vector<double> balls) {
    // Works on its own copy, since it converts to radians and sorts. A gap that is k spacings wide
    // has room for k - 1 new items, because both ends are taken. Ten items 36 degrees apart leave
    // gaps of 0.628 rad, 3.93 spacings, so 2 places each and 20 in all, just what level 83
    // launches.
    constexpr double kGap = 0.16;
    // With nothing stuck there is no end to subtract: 6.283 / 0.16 = 39.27, so 39 items fit.
    if (balls.empty()) return int(2 * std::numbers::pi / kGap);
    for (double& b : balls)
        b = b * std::numbers::pi / 180;
    std::sort(balls.begin(), balls.end());
    int total = 0;
    for (std::size_t i = 0; i < balls.size(); ++i) {
        // The last item's gap runs on past the full turn to the first one; without the added 2π it
        // would come out negative.
        double gap = (i + 1 < balls.size() ? balls[i + 1] : balls[0] + 2 * std::numbers::pi) - balls[i];
        if (balls.size() == 1) gap = 2 * std::numbers::pi;
        // The small addend keeps a gap of an exact number of spacings from losing a place when the
        // division lands just under the whole number.
        total += int(gap / kGap + 1e-9) - 1;
    }
    return total;
}

// One expected row of the table. launch holds the number of launches, the flight duration and the
// scale; a row of four has a second flight duration before the scale, as in {8, 0.08, 1.2, 1}.
struct WrittenLevel {
    int level;
    std::vector<double> starBalls, speeds, durations, launch;
    int type;
};

// Writes out a long schedule by its pattern: level 74 joins 8 pairs of one kind and 8 of another,
// giving 32 speeds to match its 32 durations of 0.5.
std::vector<double> repeated(std::vector<double> pair, int times) {
    std::vector<double> out;
    for (int i = 0; i < times; ++i)
        out.insert(out.end(), pair.begin(), pair.end());
    return out;
}

std::vector<double> concat(std::vector<double> a, const std::vector<double>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Evenly spaced, 36 degrees here and 72 in kFive, which is every second entry of this list. The
// spacing also holds across the wrap: 306 to -18 + 360 = 342 is 36 again.
const std::vector<double> kTen = {-18, 18, 54, 90, 126, 162, 198, 234, 270, 306};
const std::vector<double> kFive = {-18, 54, 126, 198, 270};

TEST(AABBConfigTest, TheWrittenLevelsStandAsGiven) {
    const std::vector<WrittenLevel> written = {
        {1, {0, 90, 180, 270}, {-90}, {1}, {1, 0.08, 1}, 0},
        {2, {0, 72, 144, 216, 288}, {72}, {1}, {6, 0.08, 1}, 0},
        {3, {0, 51, 102, 153, 204, 256, 308}, {-72}, {1}, {6, 0.08, 1}, 0},
        {4, {0, 45, 90, 135, 180, 225, 270, 315}, {75}, {5}, {7, 0.08, 1}, 0},
        {5, {0, 40, 80, 120, 160, 200, 240, 280, 320}, {-75}, {1}, {8, 0.08, 1}, 0},
        {21, {0, 60, 120, 180, 240, 300}, {20, 70}, {1.5, 1, 5}, {12, 0.08, 1}, 0},
        {24, {270}, {80}, {1}, {10, 0.08, 1.3}, 0},
        {37, kFive, {30, 75, 120, 75}, {1, 1, 1, 1}, {20, 0.08, 1}, 0},
        {45, kFive, {-72, 72}, {5.1, 5.1}, {5, 0.08, 1}, 0},
        {46, kFive, {90, 60, 90, -90, -60, -90}, {1.2, 1, 1.2, 1.2, 1, 1.2}, {8, 0.08, 1}, 0},
        {47,
         {12.5, 64, 115.5, 167, 218.5, 270, 321.5},
         {60, -60, 60, -60, 60, -60, 90, -90, 180},
         {0.25, 0.25, 0.5, 0.5, 1, 1, 1, 1, 1},
         {14, 0.08, 1},
         0},
        {73, kTen, {90, 45, -45}, {0.5, 1, 0.5}, {15, 0.08, 1}, 0},
        {74,
         kTen,
         concat(repeated({90, 45}, 8), repeated({-85, -40}, 8)),
         std::vector<double>(32, 0.5),
         {15, 0.08, 1},
         0},
        {75, kFive, {-110, -58}, {1.71, 2.1}, {12, 0.08, 1.3}, 0},
        {76, kFive, {105, 55}, {1.8, 2.2}, {15, 0.08, 1.3}, 0},
        {78, {}, {-20}, {1}, {15, 1.2, 1}, 0},
        {79, {30, 150, 270}, {10}, {1}, {15, 1.2, 1}, 0},
        {80, {-30, 30, 90, 150, 210, 270}, {90}, {1}, {18, 0.08, 1.3}, 0},
        {82, kTen, {10}, {1}, {10, 1.2, 1}, 0},
        {83, kTen, {10}, {1}, {20, 1.2, 1}, 0},
        {85, {}, {-10}, {1}, {30, 1.2, 1}, 0},
        {86, {}, {10}, {1}, {32, 1.2, 1}, 0},
        {91, {0, 45, 90, 135, 180, 225, 270, 315}, {-60}, {1}, {8, 0.08, 1.2, 1}, 0},
        {92,
         {0, 24, 48, 72, 96, 120, 144, 168, 192, 216, 240, 264, 288, 312, 336},
         {90},
         {1},
         {15, 0.08, 1.2, 1},
         0},
        {93, {-10, 30, 70, 110, 150, 190, 230, 270, 310}, {-90}, {1}, {9, 0.08, 1}, 1},
        {94, {-10, 30, 70, 110, 150, 190, 230, 270, 310}, {-90}, {1}, {17, 0.08, 1}, 1},
        {97, kFive, {115.5, 60.5}, {1.64, 2}, {16, 0.08, 1}, 1},
        {98, kTen, {90, 45, -45}, {0.5, 1, 0.5}, {10, 0.08, 1}, 1},
    };
    ASSERT_EQ(written.size(), 28u);
    for (const auto& row : written) {
        SCOPED_TRACE(row.level);
        const Value& l = level(row.level);
        EXPECT_EQ(numbers(l["star_balls"].array()), row.starBalls);
        EXPECT_EQ(numbers(l["star_rotation_speed"].array()), row.speeds);
        EXPECT_EQ(numbers(l["star_rotation_duration"].array()), row.durations);
        EXPECT_EQ(numbers(l["launch_balls"].array()), row.launch);
        EXPECT_EQ(l["type"].asInt(0), row.type);
    }
    // The partial facts of the other levels.
    EXPECT_EQ(numbers(level(18)["star_rotation_speed"].array()), (std::vector<double>{40, 90}));
    EXPECT_EQ(numbers(level(18)["star_rotation_duration"].array()), (std::vector<double>{1, 1}));
    EXPECT_EQ(numbers(level(29)["star_rotation_speed"].array()), (std::vector<double>{-105, -55}));
    EXPECT_EQ(numbers(level(29)["star_rotation_duration"].array()), (std::vector<double>{1.8, 2.2}));
    EXPECT_EQ(level(29)["launch_balls"].at(0).asInt(), 20);
    EXPECT_EQ(level(59)["star_balls"].size(), 18u);
    EXPECT_EQ(numbers(level(90)["star_rotation_speed"].array()), (std::vector<double>{120, -120}));
    EXPECT_EQ(numbers(level(90)["star_rotation_duration"].array()), (std::vector<double>{5, 5}));
    EXPECT_EQ(level(90)["launch_balls"].at(0).asInt(), 18);
}

// Every level, written out or authored, keeps the table's stated bounds and counts, and can be passed.
TEST(AABBConfigTest, EveryLevelKeepsTheTablesRules) {
    ASSERT_EQ(AABBConfig::data()["levels"].size(), 100u);
    // Gathers level numbers under their count of rotation speeds. The loop goes upwards, so each
    // list is in ascending order and can be compared directly with a written-out one.
    std::map<std::size_t, std::vector<int>> bySteps;
    std::vector<int> slowFlights, bigScales, fourEntries, blinking, fastest, noBalls;
    for (int n = 1; n <= 100; ++n) {
        SCOPED_TRACE(n);
        const Value& l = level(n);
        const auto balls = numbers(l["star_balls"].array());
        const auto speeds = numbers(l["star_rotation_speed"].array());
        const auto durations = numbers(l["star_rotation_duration"].array());
        const auto launch = numbers(l["launch_balls"].array());
        bySteps[speeds.size()].push_back(n);
        // Level 21 is the one exception to equal lengths: its speeds are {20, 70}, its durations
        // {1.5, 1, 5}.
        if (n == 21)
            EXPECT_EQ(durations.size(), 3u);
        else
            EXPECT_EQ(durations.size(), speeds.size()) << "one duration per speed";
        for (double s : speeds) {
            EXPECT_GE(s, -150);
            EXPECT_LE(s, 180);
            EXPECT_NE(s, 0);
            // Adds the level once for each step at 180, so the list checked below also shows that
            // no level has two such steps.
            if (s == 180) fastest.push_back(n);
        }
        for (double d : durations) {
            EXPECT_GE(d, 0.25);
            EXPECT_LE(d, 5.1);
        }
        if (n < 18) {
            EXPECT_EQ(speeds.size(), 1u) << "no schedule of two steps before level 18";
        }
        if (n <= 10) {
            EXPECT_LE(std::fabs(speeds[0]), 105);
        }

        // Stops the test on any other length, because the lines below index up to launch[2] and
        // take the last entry as the scale.
        ASSERT_TRUE(launch.size() == 3 || launch.size() == 4);
        const double count = launch[0];
        EXPECT_GE(count, 1);
        EXPECT_LE(count, 32);
        if (launch.size() == 4) {
            fourEntries.push_back(n);
            EXPECT_EQ(launch[1], 0.08);
            EXPECT_EQ(launch[2], 1.2);
        } else if (launch[1] == 1.2) {
            slowFlights.push_back(n);
        } else {
            EXPECT_EQ(launch[1], 0.08);
        }
        // The scale is the last entry in both forms, at index 2 of three or index 3 of four.
        if (launch.back() != 1) {
            EXPECT_EQ(launch.back(), 1.3);
            bigScales.push_back(n);
        }
        if (l["type"].asInt(0) == 1) blinking.push_back(n);
        if (balls.empty()) noBalls.push_back(n);

        // Passable: the circle holds at most 2π / 0.16 items, no two stuck items are too close, and the gaps
        // between them take every launch at least 0.16 rad from its neighbours.
        EXPECT_LE(double(balls.size()) + count, 39);
        // The sum above only bounds the total; this looks at the actual gaps, where leftover space
        // is lost. Level 92 has 15 gaps of 24 degrees, 0.419 rad or 2.6 spacings, so one place in
        // each: exactly its 15 launches.
        EXPECT_GE(capacity(balls), count);
        EXPECT_LE(balls.size(), n == 59 ? 18u : 16u);
        for (std::size_t i = 0; i < balls.size(); ++i) {
            EXPECT_GE(balls[i], -30);
            EXPECT_LE(balls[i], 340);
            for (std::size_t j = i + 1; j < balls.size(); ++j) {
                const double d = std::fabs(balls[i] - balls[j]) * std::numbers::pi / 180;
                // Takes the shorter way round the circle. In level 92 the items at 0 and 336 are
                // 5.864 rad apart one way but 0.419 the other, and the second is what counts. The
                // limit of 0.16 rad is about 9.2 degrees.
                EXPECT_GE(std::min(d, 2 * std::numbers::pi - d), 0.16) << balls[i] << " and " << balls[j];
            }
        }
    }
    // The group sizes from here to the 32-step one add up to 100 (60 + 34 + 2 + 1 + 1 + 1 + 1), so
    // no level can have any other number of steps.
    EXPECT_EQ(bySteps[1].size(), 60u);
    EXPECT_EQ(bySteps[2].size(), 34u);
    EXPECT_EQ(bySteps[3], (std::vector<int>{73, 98}));
    EXPECT_EQ(bySteps[4], (std::vector<int>{37}));
    EXPECT_EQ(bySteps[6], (std::vector<int>{46}));
    EXPECT_EQ(bySteps[9], (std::vector<int>{47}));
    EXPECT_EQ(bySteps[32], (std::vector<int>{74}));
    EXPECT_EQ(bySteps[2].front(), 18);
    EXPECT_EQ(slowFlights, (std::vector<int>{78, 79, 82, 83, 85, 86}));
    EXPECT_EQ(bigScales, (std::vector<int>{24, 75, 76, 80}));
    EXPECT_EQ(fourEntries, (std::vector<int>{91, 92}));
    EXPECT_EQ(blinking, (std::vector<int>{93, 94, 97, 98}));
    EXPECT_EQ(fastest, (std::vector<int>{47, 87, 88, 89}));
    EXPECT_EQ(noBalls, (std::vector<int>{78, 85, 86}));

    // Both ends are included, hence the + 1 in the divisor: levels 1 to 10 are ten levels, and 8.6
    // launches on average means 86 in all.
    const auto average = [](int from, int to, auto&& of) {
        double sum = 0;
        for (int n = from; n <= to; ++n)
            sum += of(level(n));
        return sum / (to - from + 1);
    };
    const auto launches = [](const Value& l) { return l["launch_balls"].at(0).asDouble(); };
    const auto stuck = [](const Value& l) { return double(l["star_balls"].size()); };
    EXPECT_DOUBLE_EQ(average(1, 10, launches), 8.6);
    EXPECT_DOUBLE_EQ(average(1, 10, stuck), 7.4);
    EXPECT_DOUBLE_EQ(average(21, 30, launches), 20.2);
    EXPECT_DOUBLE_EQ(average(31, 40, launches), 22.5);
}

TEST(AABBConfigTest, ParsingReadsOneLevel) {
    // Compares addresses, not contents: two calls must return the same object. The array pointers
    // in a LevelParameter rely on that table staying in place.
    EXPECT_EQ(&AABBConfig::data(), &AABBConfig::data()) << "built once";
    EXPECT_EQ(AABBConfig::totalLevel(), 100);

    const LevelParameter first = AABBConfig::levelParameter(0);
    EXPECT_EQ(first.type, 0);
    EXPECT_EQ(numbers(*first.ballAngles), (std::vector<double>{0, 90, 180, 270}));
    EXPECT_EQ(numbers(*first.rotationSpeeds), (std::vector<double>{-90}));
    EXPECT_EQ(numbers(*first.rotationDurations), (std::vector<double>{1}));
    EXPECT_EQ(first.numOfLaunchBall, 1);
    // 0.08f widened to double is not equal to the double 0.08, so the expected value has to take
    // the same route through float.
    EXPECT_EQ(first.durationOfLaunchBall, double(0.08f)) << "read in single precision";
    EXPECT_EQ(first.scaleOfLaunchBall, 1);
    EXPECT_FALSE(first.enableMultiDurationOfLaunchBall);
    EXPECT_EQ(first.secondDurationOfLaunchBall, 0);
    EXPECT_EQ(first.ballAngles, &level(1)["star_balls"].array()) << "the table's own array, not a copy";

    // Index 90 is level 91, whose launch row {8, 0.08, 1.2, 1} has four entries and so switches on
    // the second duration. Not const, because asking for a flight duration moves its index on.
    LevelParameter alternating = AABBConfig::levelParameter(90);
    EXPECT_TRUE(alternating.enableMultiDurationOfLaunchBall);
    EXPECT_EQ(alternating.durationOfLaunchBall, double(0.08f));
    EXPECT_EQ(alternating.secondDurationOfLaunchBall, double(1.2f));
    EXPECT_EQ(alternating.scaleOfLaunchBall, 1);
    EXPECT_EQ(alternating.durationIndexOfLaunchBall, 0);
    std::vector<double> flights;
    for (int shot = 0; shot < 4; ++shot)
        flights.push_back(alternating.nextFlightDuration());
    EXPECT_EQ(flights, (std::vector<double>{double(0.08f), double(1.2f), double(0.08f), double(1.2f)}));
    // The index counts shots and does not wrap at 2; even shots get the first duration and odd
    // ones the second.
    EXPECT_EQ(alternating.durationIndexOfLaunchBall, 4);
    EXPECT_EQ(AABBConfig::levelParameter(90).durationIndexOfLaunchBall, 0) << "a new parse starts again";
    EXPECT_EQ(AABBConfig::levelParameter(20), AABBConfig::levelParameter(20));

    const LevelParameter level21 = AABBConfig::levelParameter(20);
    EXPECT_EQ(level21.rotationSpeeds->size(), 2u);
    EXPECT_EQ(level21.rotationDurations->size(), 3u) << "the third duration is there, and unused";

    // Zero-based indexes 92, 93, 96 and 97 are levels 93, 94, 97 and 98, the same four that the
    // rules test finds to be of type 1.
    for (int index = 0; index < 100; ++index)
        EXPECT_EQ(AABBConfig::levelParameter(index).type,
                  (index == 92 || index == 93 || index == 96 || index == 97) ? 1 : 0)
            << index;
}

TEST(AABBConfigTest, AnIndexOutsideTheTableIsClampedWithAWarning) {
    LogCapture log;
    // With 100 levels the last valid index is 99. The result and the warning are checked together,
    // since the message names both the index asked for and the one played.
    EXPECT_EQ(AABBConfig::clampLevel(150), 99);
    EXPECT_TRUE(log.hasMessage("[AABBConfig] Level index 150 is outside 0...99, playing level index 99",
                               LogFlagWarning));
    EXPECT_EQ(AABBConfig::clampLevel(-3), 0);
    EXPECT_TRUE(log.hasMessage("[AABBConfig] Level index -3 is outside 0...99, playing level index 0",
                               LogFlagWarning));
    // Parsing takes an index past the end too, and gives the last level instead of failing.
    EXPECT_EQ(AABBConfig::levelParameter(150), AABBConfig::levelParameter(99));
    // Drops the earlier warnings, so the empty log below proves that an index inside the range
    // comes back unchanged and without a message.
    log.clear();
    EXPECT_EQ(AABBConfig::clampLevel(42), 42);
    EXPECT_TRUE(log.messages().empty());
}

} // namespace
