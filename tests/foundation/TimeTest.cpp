/*
 * Tests clock readings, a minimum launch time and date strings without real waiting. The run
 * loop's clock is driven by hand, and the time zone comes from a device profile that the tests
 * replace. Both are shared by the process, so the fixture resets them after each test.
 */
#include "foundation/Time.h"
#include "foundation/TimeUtils.h"

#include "platform/core/DeviceProfile.h"
#include "platform/core/RunLoop.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

class TimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The reset comes before the switch to the manual clock, so each test starts from a fresh
        // loop.
        RunLoop::main().resetForTesting();
        RunLoop::main().useManualClock();
        Time::resetForTesting();
    }
    void TearDown() override {
        RunLoop::main().resetForTesting();
        DeviceProfile::resetForTesting();
        Time::resetForTesting();
    }

    static void setTimeZone(const std::string& zone) {
        // Changes a copy of the current profile, so the other device settings stay as they are.
        DeviceProfile profile = DeviceProfile::current();
        profile.timeZone = zone;
        DeviceProfile::setCurrent(profile);
    }
};

} // namespace

TEST_F(TimeTest, UnixTimeFromTheRunLoopClock) {
    RunLoop::main().setWallTime(1500000000.123456);
    EXPECT_EQ(Time::getUnixTime(), 1500000000u);
    EXPECT_EQ(Time::getUnixTimeMS(), 1500000000123u);
    // A double near 1.5e9 moves in steps of about 0.24 microseconds, so the last digit cannot be
    // expected to match exactly.
    EXPECT_NEAR(double(Time::getUnixTimeUS()), 1500000000123456.0, 2);
    // Past 2106 the seconds wrap at 32 bits; the milliseconds do not.
    RunLoop::main().setWallTime(4294967296.0 + 5);
    EXPECT_EQ(Time::getUnixTime(), 5u);
    EXPECT_EQ(Time::getUnixTimeMS(), 4294967301000u);
}

TEST_F(TimeTest, LaunchGuardWaitsOnlyForTheRest) {
    RunLoop& loop = RunLoop::main();
    loop.setWallTime(1000);
    // The guard asks for 3 seconds from 1000. One has passed when it ends, so it waits the other 2
    // and the clock reads 1003.
    Time::launchTimeBeginWithIntervalMS(3000);
    loop.advance(1.0);
    Time::launchTimeEnd();
    EXPECT_NEAR(loop.wallTime(), 1003, 1e-6);

    Time::launchTimeBeginWithIntervalMS(3000);
    // 3.5 seconds exceed the 3 asked for, so ending the guard must not move the clock at all.
    loop.advance(3.5);
    const double before = loop.wallTime();
    Time::launchTimeEnd();
    EXPECT_EQ(loop.wallTime(), before);

    // A clock that has not moved past the start: nothing to wait for.
    Time::launchTimeBeginWithIntervalMS(3000);
    Time::launchTimeEnd();
    EXPECT_EQ(loop.wallTime(), before);
}

TEST_F(TimeTest, IntervalStrings) {
    // Parts of a second round up: 3661.2 becomes 3662, or 01:01:02, and 59.0001 becomes a full
    // minute. Hours are not cut at 24 or at two digits, so 360000 seconds give 100:00:00.
    struct Case {
        double seconds;
        const char* text;
    } cases[] = {
        {3661.2, "01:01:02"},  {0, "00:00:00"},     {360000, "100:00:00"},
        {59.0001, "00:01:00"}, {86399, "23:59:59"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TimeUtils::timeStringForInterval(c.seconds), c.text) << c.seconds;
    // No number: no crash.
    EXPECT_EQ(TimeUtils::timeStringForInterval(std::nan("")), "00:00:00");
    EXPECT_FALSE(TimeUtils::timeStringForInterval(1e300).empty());
}

TEST_F(TimeTest, TodayInTheDevicesTimeZone) {
    // 2021-02-28 23:30 UTC.
    RunLoop::main().setWallTime(1614555000);
    // Shanghai is 8 hours ahead, so there it is already 07:30 on March 1, day 31 + 28 + 1 = 60.
    // The names that are no zone give the UTC date.
    struct Case {
        const char* zone;
        const char* date;
        const char* month;
        int day, dayOfYear;
    } cases[] = {
        {"UTC", "2021-02-28", "2021-02", 28, 59},
        {"Asia/Shanghai", "2021-03-01", "2021-03", 1, 60},
        {"America/New_York", "2021-02-28", "2021-02", 28, 59},
        {"No/Such_Zone", "2021-02-28", "2021-02", 28, 59},
        {"../../etc/passwd", "2021-02-28", "2021-02", 28, 59},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zone);
        setTimeZone(c.zone);
        EXPECT_EQ(TimeUtils::dateString(), c.date);
        EXPECT_EQ(TimeUtils::monthString(), c.month);
        EXPECT_EQ(TimeUtils::todayInMonth(), c.day);
        EXPECT_EQ(TimeUtils::todayInYear(), c.dayOfYear);
    }
}

TEST_F(TimeTest, DaylightSavingTimeFollowsTheZoneFile) {
    setTimeZone("America/New_York");
    // 2021-07-01 03:30 UTC is still June 30 in New York (UTC-4 in summer, UTC-5 would say the same) ...
    RunLoop::main().setWallTime(1625110200);
    EXPECT_EQ(TimeUtils::dateString(), "2021-06-30");
    // ... and 04:30 UTC is 00:30 on July 1 only under summer time (UTC-4).
    RunLoop::main().setWallTime(1625113800);
    EXPECT_EQ(TimeUtils::dateString(), "2021-07-01");
    // The first six months of 2021 have 181 days, so July 1 is day 182.
    EXPECT_EQ(TimeUtils::todayInYear(), 182);
}
