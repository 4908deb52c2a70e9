// Usage counters over the simulated realtime database: three counters per addition, integer counters that
// stop at their limits, the float reading of stored values, independent failing transactions, and the
// connection flag.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "engine/FirebaseWrapper.h"
#include "foundation/TimeUtils.h"
#include "platform/core/RunLoop.h"
#include "platform/sdk/FIRDatabase.h"
#include "platform/ui/UIDevice.h"
#include "support/LogCapture.h"

namespace {

// The run loop and the database are shared by the whole process, so both are emptied before and
// after each test. Otherwise counters would start from another test's values.
class FirebaseWrapperTest : public ::testing::Test {
protected:
    // The base name becomes the first part of the summary, date and device paths, which is why
    // every expected path below starts with "app". The clock is manual, so the loop advances only
    // when a test runs it.
    void SetUp() override {
        RunLoop::main().resetForTesting();
        RunLoop::main().useManualClock();
        FIRDatabase::database().resetForTesting();
        FirebaseWrapper::setBaseName("app");
    }
    void TearDown() override {
        FIRDatabase::database().resetForTesting();
        RunLoop::main().resetForTesting();
    }
    // Reads the database directly instead of through the wrapper, so a wrong path in the wrapper
    // can't hide itself.
    static Value at(const std::string& path) { return FIRDatabase::database().valueAtPathForTesting(path); }
    static std::vector<std::string> launchPaths() {
        return {"app/summary/launch", "app/launch/" + TimeUtils::dateString(),
                "app/device/" + UIDevice::currentDevice().identifierForVendor() + "/launch"};
    }
};

} // namespace

TEST_F(FirebaseWrapperTest, AnAdditionCountsTheSummaryDateAndDeviceCounters) {
    EXPECT_EQ(FirebaseWrapper::summaryPath("launch"), launchPaths()[0]);
    EXPECT_EQ(FirebaseWrapper::datePath("launch"), launchPaths()[1]);
    EXPECT_EQ(FirebaseWrapper::devicePath("launch"), launchPaths()[2]);
    EXPECT_FALSE(FirebaseWrapper::UID().empty());

    // The second round proves that an addition builds on the stored value: 1, then 2. The kind is
    // checked as well, because a value stored as a float could pass the comparison of numbers
    // alone.
    for (std::int64_t expected : {1, 2}) {
        FirebaseWrapper::addInt(1, "launch");
        RunLoop::main().runPending();
        for (const auto& path : launchPaths()) {
            SCOPED_TRACE(path);
            EXPECT_TRUE(at(path).isInteger());
            EXPECT_EQ(at(path).asInt(), expected);
        }
    }
    // A counter name may hold "/" and reaches deeper.
    FirebaseWrapper::addInt(5, "level/3");
    // Read without running the loop first: the new value is already in place when addInt returns.
    EXPECT_EQ(at("app/summary/level/3").asInt(), 5);
}

TEST_F(FirebaseWrapperTest, AnIntegerCounterStopsAtItsLimitsRatherThanWrapping) {
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
    struct Case {
        const char* name;
        std::int64_t stored, added, expected;
    };
    // kMax - 2 plus 5 would be three past the largest value and overflow, so the sum is held at
    // kMax. A counter at its limit isn't stuck: kMax - 1 is reached from the top, and kMin + kMax
    // gives -1.
    const Case cases[] = {
        {"at the top", kMax, 1, kMax},
        {"past the top", kMax - 2, 5, kMax},
        {"just reaching the top", kMax - 5, 5, kMax},
        {"past the bottom", kMin + 1, -3, kMin},
        {"down from the top", kMax, -1, kMax - 1},
        {"up from the bottom", kMin, kMax, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case uses the same path, so its starting value is written over the previous
        // result.
        FIRDatabase::database().reference()->child("app/summary/big")->setValue(Value(c.stored));
        FirebaseWrapper::addIntToFullPath(c.added, "app/summary/big");
        RunLoop::main().runPending();
        EXPECT_EQ(at("app/summary/big").asInt(), c.expected);
    }
}

TEST_F(FirebaseWrapperTest, FloatCountersReadTheStoredValueAsASingleFloat) {
    FirebaseWrapper::addFloatToFullPath(0.1, "app/summary/time");
    EXPECT_EQ(at("app/summary/time").asDouble(), 0.1);
    FirebaseWrapper::addFloatToFullPath(0.2, "app/summary/time");
    // The first addition found nothing stored and kept 0.1 exactly. The second reads it back as a
    // single float, about 0.1000000015, and adds 0.2 in double, giving about 0.3000000015.
    EXPECT_EQ(at("app/summary/time").asDouble(), double(0.1f) + 0.2);
    EXPECT_NE(at("app/summary/time").asDouble(), 0.1 + 0.2);
}

TEST_F(FirebaseWrapperTest, AFailingTransactionIsLoggedAndTheOthersStillCount) {
    LogCapture log(true);
    // Just one transaction fails, and it hits the summary counter, which shows that this one is
    // sent first.
    FIRDatabase::database().failNextTransactionsForTesting(1, "Permission denied");
    FirebaseWrapper::addInt(3, "launch");
    RunLoop::main().runPending();
    Log::flush();
    EXPECT_TRUE(log.hasMessage("Permission denied", LogFlagError));
    // Null and not 0: a failed transaction writes nothing. The three counters aren't undone
    // together, so after a failure the summary can be lower than the date and device counters.
    EXPECT_TRUE(at(launchPaths()[0]).isNull());
    EXPECT_EQ(at(launchPaths()[1]).asInt(), 3);
    EXPECT_EQ(at(launchPaths()[2]).asInt(), 3);
}

TEST_F(FirebaseWrapperTest, ConnectedAnswersNoUntilTheDatabaseReports) {
    // Before the loop has run no report has arrived, so the answer is no even though the database
    // is connected.
    EXPECT_FALSE(FirebaseWrapper::connected());
    RunLoop::main().runPending();
    EXPECT_TRUE(FirebaseWrapper::connected());
    // A later change also travels through the loop, so the flag follows only after the next run.
    FIRDatabase::database().setConnectedForTesting(false);
    RunLoop::main().runPending();
    EXPECT_FALSE(FirebaseWrapper::connected());

    FirebaseWrapper::enablePersistence();
    EXPECT_TRUE(FIRDatabase::database().persistenceEnabled());
    FirebaseWrapper::unablePersistence();
    EXPECT_FALSE(FIRDatabase::database().persistenceEnabled());
}
