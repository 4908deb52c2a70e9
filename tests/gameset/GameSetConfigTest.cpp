/*
 * Checks how GameSetConfig picks the games of a set, keeps the result in the user defaults and
 * reads it back. The first test goes through data(), which stores the set under a key made from
 * the app version, while the parameter table calls randomData directly and judges both the picked
 * types and the logged messages. The tests share one config object and one preferences store, so
 * the fixture clears both and seeds the random numbers before each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "appshell/Lauvio.h"
#include "gameset/GameSetConfig.h"
#include "platform/core/Random.h"
#include "platform/core/UserDefaults.h"
#include "support/LogCapture.h"

namespace {

// Keeps the order of the stored array, which the checks on the first game and on the prefixes
// depend on.
std::vector<std::int64_t> selectedGames(const Value& set) {
    std::vector<std::int64_t> types;
    for (const auto& v : set["selectedGames"].array()) {
        types.push_back(v.asInt());
    }
    return types;
}

class GameSetConfigTest : public ::testing::Test {
protected:
    // The stored set lives in the preferences file, which a defaults reset would read again.
    static void forgetStoredSet() {
        UserDefaults::standardUserDefaults().removeObjectForKey(
            GameSetConfig::storageKey(Lauvio::applicationVersion()));
    }
    void SetUp() override {
        // A set left by an earlier test would be read back by data() and the parameters under test
        // would have no effect.
        forgetStoredSet();
        GameSetConfig::resetForTesting();
        // A fixed seed makes the shuffled order repeat from run to run.
        Random::seed(5);
    }
    // Bound when the fixture is built, before SetUp runs, so resetForTesting has to reset this
    // same object and not replace it.
    GameSetConfig& config = GameSetConfig::sharedInstance();
};

} // namespace

TEST_F(GameSetConfigTest, ThisAppsSetStartsWithTheFirstGameAndIsStoredPerVersion) {
    config.setFirstGames(GameSetConfig::GameTypes{14});
    const Value set = config.data();
    const auto types = selectedGames(set);
    ASSERT_EQ(types.size(), 37u);
    EXPECT_EQ(types.front(), 14);
    EXPECT_EQ(std::set<std::int64_t>(types.begin(), types.end()).size(), 37u);
    // With 37 different values and a highest of 36, the set holds each type from 0 to 36 once,
    // provided none is negative.
    EXPECT_EQ(*std::max_element(types.begin(), types.end()), 36);
    EXPECT_TRUE(set["lockedExGames"].isArray());
    EXPECT_EQ(set["lockedExGames"].size(), 0u);

    // Later calls read the stored set back, whatever the parameters say now.
    LogCapture log;
    config.setRandomGameSet(false);
    // A freshly built set would now have 3 games, so equality with the 37 from before proves it
    // was read back.
    config.setGameSetSize(3);
    EXPECT_EQ(config.data(), set);
    EXPECT_TRUE(log.hasMessage("[GameSetConfig] Get data from NSUserDefaults"));
    EXPECT_EQ(UserDefaults::standardUserDefaults().objectForKey(
                  GameSetConfig::storageKey(Lauvio::applicationVersion())),
              set);
}

TEST_F(GameSetConfigTest, ParameterRules) {
    struct Case {
        const char* name;
        std::optional<GameSetConfig::GameTypes> first, exclude;
        std::int64_t size;
        bool random;
        std::size_t expectedCount;
        std::vector<std::int64_t> expectedPrefix;
        const char* expectedError;
        int expectedIgnored;
    };
    // In the excluded case 37 games are asked for but 37 - 3 = 34 remain, which gives the size
    // error plus one warning per excluded type. In the last case random order is off, so the first
    // game 14 is not put in front and the set is simply 0 to 4.
    const Case cases[] = {
        {"size and two first games", GameSetConfig::GameTypes{14, 3}, {}, 10, true, 10, {14, 3}, nullptr, 0},
        {"size 0", {}, {}, 0, true, 37, {}, "[GameSetConfig] GameSetSize param error...", 0},
        {"excluded with full size",
         {},
         GameSetConfig::GameTypes{0, 10, 36},
         37,
         true,
         34,
         {},
         "[GameSetConfig] GameSetSize param error...",
         3},
        {"too many first games",
         GameSetConfig::GameTypes{1, 2, 3},
         {},
         2,
         true,
         2,
         {},
         "[GameSetConfig] FirstGames param error...",
         0},
        {"type order", GameSetConfig::GameTypes{14}, {}, 5, false, 5, {0, 1, 2, 3, 4}, nullptr, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        forgetStoredSet();
        config.setRandomGameSet(c.random);
        // Made anew for each case, so messages of earlier cases do not enter the counts below.
        LogCapture log;
        const auto types = selectedGames(config.randomData(c.first, c.exclude, c.size));
        EXPECT_EQ(types.size(), c.expectedCount);
        // Reads as many types as the prefix holds, so a prefix must not be longer than the
        // expected count. An empty prefix passes for any order.
        EXPECT_TRUE(std::equal(c.expectedPrefix.begin(), c.expectedPrefix.end(), types.begin()));
        EXPECT_EQ(std::set<std::int64_t>(types.begin(), types.end()).size(), types.size());
        if (c.exclude) {
            for (auto t : *c.exclude) {
                EXPECT_EQ(std::count(types.begin(), types.end(), t), 0);
            }
        }
        if (c.expectedError) {
            EXPECT_TRUE(log.hasMessage(c.expectedError, LogFlagError));
        } else {
            EXPECT_EQ(log.count("", LogFlagError), 0);
        }
        EXPECT_EQ(log.count("[GameSetConfig] Ignore game type:", LogFlagWarning), c.expectedIgnored);
    }
}

TEST_F(GameSetConfigTest, CrossPromotionItems) {
    config.setExGameNum(3);
    const Value set = config.data();
    ASSERT_EQ(set["lockedExGames"].size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(set["lockedExGames"].at(i).asInt(), static_cast<std::int64_t>(i));
    }
}
