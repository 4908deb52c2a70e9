/*
 * Checks how points are turned into achievement IDs and how those IDs come to be marked as got.
 * The tables set by initWithIDGroups pair each ID with a threshold; achievementsForPoint lists the
 * reached IDs that are not yet got, and either a report that goes through or a load from Game
 * Center marks them. That state is reached through static calls, so a test sees what its own
 * earlier calls left behind. Reports and loads made while signed in finish on the main run loop,
 * which must run before their effect is checked.
 */
#include "GameKitTestSupport.h"

#include "platform/sdk/GKAchievement.h"
#include "support/LogCapture.h"

namespace {

// Flattens a result to its identifiers in the order given, checking on the way that each entry is
// complete and shows its banner. Nullopt and an empty list both come out empty, so a test that
// must tell them apart checks has_value itself.
std::vector<std::string> ids(const std::optional<AchievementHelper::Achievements>& achievements) {
    std::vector<std::string> out;
    if (achievements)
        for (const auto& a : *achievements) {
            EXPECT_DOUBLE_EQ(a->percentComplete(), 100.0);
            EXPECT_TRUE(a->showsCompletionBanner());
            out.push_back(a->identifier());
        }
    return out;
}

} // namespace

class AchievementHelperTest : public GameKitTest {
protected:
    // "a50" sits in both groups, at 50 points in the first and 20 in the second, so the tests can
    // see which group a lookup by ID or a mark applies to.
    void setUpTwoGroups() {
        AchievementHelper::initWithIDGroups(
            AchievementHelper::IDGroups{{"a10", "a50", "a100"}, {"b5", "a50"}},
            AchievementHelper::PointGroups{{10, 50, 100}, {5, 20}});
    }
};

TEST_F(AchievementHelperTest, BadSetUpIsLoggedAndKeepsTheOldTables) {
    setUpTwoGroups();
    struct Case {
        std::optional<AchievementHelper::IDGroups> ids;
        std::optional<AchievementHelper::PointGroups> points;
        const char* message;
    };
    // Either list missing, then one ID group against two point groups, then two IDs against one
    // threshold within a group.
    const std::vector<Case> cases = {
        {std::nullopt, AchievementHelper::PointGroups{{1}}, "Invalid arguments in initialize Achievement..."},
        {AchievementHelper::IDGroups{{"x"}}, std::nullopt, "Invalid arguments in initialize Achievement..."},
        {AchievementHelper::IDGroups{{"x"}}, AchievementHelper::PointGroups{{1}, {2}},
         "Invalid arguments in initialize Achievement..."},
        {AchievementHelper::IDGroups{{"x", "y"}}, AchievementHelper::PointGroups{{1}},
         "Invalid arguments in initialize Achievement, not the same number between ID and point..."},
    };
    for (const auto& c : cases) {
        // A new capture for each case, since the first three expect the same text and an earlier
        // line could otherwise satisfy a later check.
        LogCapture logs(true);
        AchievementHelper::initWithIDGroups(c.ids, c.points);
        EXPECT_TRUE(logs.hasMessage(c.message, LogFlagError)) << c.message;
        // 50 points reach the old thresholds 10 and 50, which shows that the refused tables
        // replaced nothing.
        EXPECT_EQ(ids(AchievementHelper::achievementsForPoint(50)), (std::vector<std::string>{"a50", "a10"}));
    }
}

TEST_F(AchievementHelperTest, PointsEarnTheirThresholdAndAllBelowHighestFirst) {
    setUpTwoGroups();
    struct Case {
        std::uint64_t points;
        std::int64_t group;
        std::optional<std::vector<std::string>> expected;
    };
    // A threshold is met when the points equal it: 50 earns a50, while 9 misses even the 10 and
    // gives an empty list. The largest 64-bit value must pass 5 and 20, which it would not if it
    // were compared as a signed -1. Groups 2 and -1 do not exist and give nullopt instead of an
    // empty list.
    const std::vector<Case> cases = {
        {60, 0, std::vector<std::string>{"a50", "a10"}},
        {50, 0, std::vector<std::string>{"a50", "a10"}},
        {100, 0, std::vector<std::string>{"a100", "a50", "a10"}},
        {9, 0, std::vector<std::string>{}},
        {~0ull, 1, std::vector<std::string>{"a50", "b5"}},
        {60, 2, std::nullopt},
        {60, -1, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.points) + " in group " + std::to_string(c.group));
        auto got = AchievementHelper::achievementsForPoint(c.points, c.group);
        // Must stop here on a mismatch, because the expected list is dereferenced below.
        ASSERT_EQ(got.has_value(), c.expected.has_value());
        if (got) {
            EXPECT_EQ(ids(got), *c.expected);
        }
    }
}

TEST_F(AchievementHelperTest, GotStateLookupsAndTheirErrors) {
    setUpTwoGroups();
    LogCapture logs(true);
    EXPECT_FALSE(AchievementHelper::hasAchievementGotWithIndex(0));
    // The valid indexes are 0 to 1 for groups and 0 to 2 inside group 0, so 2 and 3 are the first
    // ones past the end.
    EXPECT_FALSE(AchievementHelper::hasAchievementGotWithIndex(0, 2));
    EXPECT_TRUE(logs.hasMessage("invalid group no = 2", LogFlagError));
    EXPECT_FALSE(AchievementHelper::hasAchievementGotWithIndex(3, 0));
    EXPECT_TRUE(logs.hasMessage("invalid index[3] in group[0]", LogFlagError));
    EXPECT_FALSE(AchievementHelper::hasAchievementGotWithIndex(-1, 1));
    EXPECT_TRUE(logs.hasMessage("invalid index[-1] in group[1]", LogFlagError));
    EXPECT_FALSE(AchievementHelper::hasAchievementGotWithID("nope"));
    EXPECT_TRUE(logs.hasMessage("unexist achievement ID: nope", LogFlagError));
}

TEST_F(AchievementHelperTest, ReportsMarkWhatWasSentOnlyWhenTheyGoThrough) {
    setUpTwoGroups();
    {
        LogCapture logs(true);
        // Before signing in, the report is dropped with a console line and no request reaches the
        // simulator.
        AchievementHelper::reportAchievements(*AchievementHelper::achievementsForPoint(60));
        EXPECT_EQ(logs.count("Local play is not authenticated", 0), 1);
        EXPECT_EQ(logs.entries().at(0).flag, 0) << "a plain console line, not the levelled log";
        EXPECT_EQ(simulator().count("reportAchievements:withCompletionHandler:"), 0);
    }
    signIn();
    LogCapture logs(true);
    // Fails just the next report, so the same call repeated further down goes through.
    simulator().failNextReports(1);
    AchievementHelper::reportAchievements(*AchievementHelper::achievementsForPoint(60));
    RunLoop::main().runFor(0.01);
    EXPECT_TRUE(logs.contains("AchievementHelper ERROR: {", LogFlagError));
    EXPECT_EQ(ids(AchievementHelper::achievementsForPoint(60)), (std::vector<std::string>{"a50", "a10"}))
        << "offered again after a failed report";

    AchievementHelper::reportAchievements(*AchievementHelper::achievementsForPoint(60));
    RunLoop::main().runFor(0.01);
    EXPECT_TRUE(AchievementHelper::hasAchievementGotWithID("a50"));
    EXPECT_TRUE(AchievementHelper::hasAchievementGotWithIndex(0));
    EXPECT_FALSE(AchievementHelper::hasAchievementGotWithIndex(1, 1)) << "only the first group holding a50";
    // 120 points reach 10, 50 and 100, but a10 and a50 are now got, which leaves a100.
    EXPECT_EQ(ids(AchievementHelper::achievementsForPoint(120)), std::vector<std::string>{"a100"});
    EXPECT_EQ(simulator().achievements(), (std::map<std::string, double>{{"a10", 100}, {"a50", 100}}));
}

TEST_F(AchievementHelperTest, LoadingMarksCompletedAchievements) {
    // Not signed in: the handler hears nothing loaded and no error.
    bool called = false;
    AchievementHelper::loadAchievementsWithCompletionHandler(
        [&](const AchievementHelper::Achievements& loaded, const std::optional<GKError>& error) {
            called = true;
            EXPECT_TRUE(loaded.empty());
            EXPECT_FALSE(error);
        });
    // Checked without running the loop: when not signed in, the handler is called before the load
    // call returns.
    EXPECT_TRUE(called);
    EXPECT_FALSE(AchievementHelper::achievementsLoaded());

    signIn();
    simulator().storeAchievement("a50", 100);
    simulator().storeAchievement("a100", 40);
    simulator().storeAchievement("other", 100);
    // Before any set-up: nothing to mark, but loaded.
    AchievementHelper::loadAchievementsWithCompletionHandler(nullptr);
    RunLoop::main().runFor(0.01);
    EXPECT_TRUE(AchievementHelper::achievementsLoaded());

    setUpTwoGroups();
    simulator().failNextLoad();
    std::optional<GKError> failure;
    AchievementHelper::loadAchievementsWithCompletionHandler(
        [&](const AchievementHelper::Achievements&, const std::optional<GKError>& error) {
            failure = error;
        });
    RunLoop::main().runFor(0.01);
    ASSERT_TRUE(failure);
    // The simulator holds a50 at 100%, yet a failed load must not mark it.
    EXPECT_FALSE(AchievementHelper::hasAchievementGotWithID("a50"));

    std::size_t count = 0;
    AchievementHelper::loadAchievementsWithCompletionHandler(
        [&](const AchievementHelper::Achievements& loaded, const std::optional<GKError>&) {
            count = loaded.size();
        });
    RunLoop::main().runFor(0.01);
    // All stored entries are handed over, including "other", which is in neither group.
    EXPECT_EQ(count, 3u);
    EXPECT_TRUE(AchievementHelper::hasAchievementGotWithID("a50"));
    EXPECT_FALSE(AchievementHelper::hasAchievementGotWithID("a100")) << "40% is not got";
    EXPECT_FALSE(AchievementHelper::hasAchievementGotWithIndex(1, 1));
    // All three thresholds are reached. a50 drops out as got, while a100 at 40% is still offered.
    EXPECT_EQ(ids(AchievementHelper::achievementsForPoint(100)), (std::vector<std::string>{"a100", "a10"}));
}
