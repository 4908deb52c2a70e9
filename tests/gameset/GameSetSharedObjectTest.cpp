// The game table's names, the leaderboard names and the shared game-set object.
#include <gtest/gtest.h>

#include "GameSetTestSupport.h"
#include "gameset/GameSetSharedObject.h"
#include "support/LogCapture.h"

using namespace gamesettest;

namespace {

// Checks the lookups from a game's type number to its names, the single shared object with its
// sounds, and the static setters that pass values on to other classes. No app is launched: the
// fixture supplies fresh defaults, an English interface and an app listed in the store, and the
// tests change the last two where a result depends on them. The setters write to static state
// shared by the whole process, which the fixture resets around each test.
class GameSetNamesTest : public GameSetTest {};

} // namespace

TEST_F(GameSetNamesTest, TableColumnsAndBounds) {
    struct Row {
        GameSetGameType type;
        std::optional<std::string> english, chinese;
    };
    // Both edges of the table are covered: 0 and 36 are its first and last types, while -1 and 37
    // lie just outside and give no name, not an empty one.
    const Row rows[] = {
        {0, "AABB", "见缝插针"},           {2, "RadorEdidaz+", "无尽时钟+"}, {14, "DaroriraRava", "智力测试"},
        {22, "VezuzAdor", "非我族类必诛"}, {36, "UU", "四面埋伏"},           {37, std::nullopt, std::nullopt},
        {-1, std::nullopt, std::nullopt},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(BaseGameSetSharedObject::gameEnglishNameByType(row.type), row.english) << row.type;
        EXPECT_EQ(BaseGameSetSharedObject::gameChineseNameByType(row.type), row.chinese) << row.type;
    }
}

TEST_F(GameSetNamesTest, LocalizedNameFollowsTheInterfaceAndLogsUnknownTypes) {
    EXPECT_EQ(BaseGameSetSharedObject::gameLocalizedNameByType(14), "DaroriraRava");
    // The language is looked up at each call: the same type 14 changes its name at once, with
    // nothing rebuilt in between.
    setChinese(true);
    EXPECT_EQ(BaseGameSetSharedObject::gameLocalizedNameByType(14), "智力测试");
    LogCapture log(true);
    EXPECT_EQ(BaseGameSetSharedObject::gameLocalizedNameByType(40), std::nullopt);
    EXPECT_TRUE(log.hasMessage("Game name is nil...", LogFlagError));
}

TEST_F(GameSetNamesTest, LeaderboardNames) {
    struct Row {
        GameSetGameType type;
        std::optional<std::string> prefix;
        std::optional<std::string> expected;
    };
    // The name is the English one with "+" spelled "Plus", after the prefix and a dot: type 2,
    // "RadorEdidaz+", becomes "com.tavik.games.RadorEdidazPlus". Without a prefix there is no
    // leading dot, and an unknown type gives nothing even when a prefix is passed.
    const Row rows[] = {
        {2, "com.tavik.games", "com.tavik.games.RadorEdidazPlus"},
        {14, "com.tavik.games", "com.tavik.games.DaroriraRava"},
        {28, std::nullopt, "DiviZodiPlus"},
        {36, std::nullopt, "UU"},
        {37, "p", std::nullopt},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(BaseGameSetSharedObject::gameLeaderboardNameByType(row.type, row.prefix), row.expected)
            << row.type;
    }
}

// An app not (yet) found in the store shows its own name, but every game keeps its own best score and
// leaderboard: sharing one key would mix all 37 games' scores.
TEST_F(GameSetNamesTest, OfflineReleaseChangesShownNamesOnly) {
    Lauvio::sharedInstance().setOnline(false);
    // Asserted first, because the expectations below say something only while the app counts as an
    // offline release.
    ASSERT_TRUE(Lauvio::sharedInstance().offlineRelease());
    EXPECT_EQ(BaseGameSetSharedObject::gameEnglishNameByType(14), "DaroriraRava");
    EXPECT_EQ(BaseGameSetSharedObject::gameEnglishNameByType(36), "UU");
    EXPECT_EQ(BaseGameSetSharedObject::gameChineseNameByType(14), "智力测试");
    EXPECT_EQ(BaseGameSetSharedObject::gameLeaderboardNameByType(2, "p"), "p.RadorEdidazPlus");
    EXPECT_EQ(BaseGameSetSharedObject::gameLocalizedNameByType(14), Lauvio::applicationName());

    auto shared = GameSetSharedObject::instance();
    // The English name is the score's key, stored with "_score" added. If both games gave the
    // app's name here, UU would read back the 9 instead of 0.
    shared->setScore(9, *BaseGameSetSharedObject::gameEnglishNameByType(14));
    EXPECT_EQ(shared->scoreForKey(*BaseGameSetSharedObject::gameEnglishNameByType(36)), 0);
    EXPECT_EQ(defaults().integerForKey("DaroriraRava_score"), 9);
}

TEST_F(GameSetNamesTest, OneSharedObjectWithItsSoundsMadeOnce) {
    auto first = GameSetSharedObject::instance();
    auto second = BaseGameSetSharedObject::instance();
    auto third = GameSetSharedObject::instance();
    EXPECT_EQ(first, second);
    EXPECT_EQ(first, third);
    // The base class must hand out the very same object, so code that knows only the base shares
    // its state.
    EXPECT_EQ(std::static_pointer_cast<BaseSharedObject>(first), BaseSharedObject::instance());
    EXPECT_EQ(BaseGameSetSharedObject::soundEffectInitCount(), 1);
    EXPECT_EQ(first->overSceneType(), 1);
    EXPECT_TRUE(first->clickSoundAction());
    EXPECT_TRUE(first->zivarOzFallSoundAction());
    EXPECT_STREQ(BaseGameSetSharedObject::soundFileName(0), "click.wav");
    EXPECT_STREQ(BaseGameSetSharedObject::soundFileName(27), "level-me-fall.mp3");
    // Valid indices run from 0 to 27; the one after gives a null pointer, not an empty name.
    EXPECT_EQ(BaseGameSetSharedObject::soundFileName(28), nullptr);
}

TEST_F(GameSetNamesTest, EveryPreloadedSoundIsInTheBundle) {
    // The bound matters: a std::string can't be built from the null that an index past the end
    // returns.
    for (int i = 0; i < BaseGameSetSharedObject::kSoundActionCount; ++i) {
        const std::string name = BaseGameSetSharedObject::soundFileName(i);
        EXPECT_TRUE(Bundle::mainBundle().pathForResource(name, "")) << name;
    }
}

TEST_F(GameSetNamesTest, ForwardersReachTheParameters) {
    GameSetSharedObject::setFirstGames(GameSetConfig::GameTypes{14});
    EXPECT_EQ(GameSetConfig::sharedInstance().firstGames(), GameSetConfig::GameTypes{14});
    // Replaces the list set above instead of adding to it: 14 appears once, at its place in the
    // preset.
    GameSetSharedObject::setRadorEdidazGames();
    EXPECT_EQ(GameSetConfig::sharedInstance().firstGames(),
              (GameSetConfig::GameTypes{1, 2, 8, 9, 14, 3, 4, 5, 6}));
    GameSetSharedObject::setExcludeGames(GameSetConfig::GameTypes{0, 10});
    EXPECT_EQ(GameSetConfig::sharedInstance().excludeGames(), (GameSetConfig::GameTypes{0, 10}));
    GameSetSharedObject::setCategoryPattern("cat");
    // One call sets two values, 6 categories in all and 3 to a line, and they are read back from
    // the portal scene, not from the config.
    GameSetSharedObject::setCategoryNum(6, 3);
    EXPECT_EQ(GameSetCategoryPortalScene::categoryPattern(), "cat");
    EXPECT_EQ(GameSetCategoryPortalScene::categoryNum(), 6);
    EXPECT_EQ(GameSetCategoryPortalScene::oneLineCategoryNum(), 3);
    GameSetSharedObject::setUseStickManSkin(false);
    EXPECT_FALSE(BaseMenuScene::useStickManSkin());
    // The menu's slice goes to the menu, leaving the portal's categories alone.
    GameSetSharedObject::setCategoryNumCurrentCategory(4, 2);
    EXPECT_EQ(BaseMenuScene::categoryNum(), 4);
    EXPECT_EQ(BaseMenuScene::currentCategory(), 2);
    EXPECT_EQ(GameSetCategoryPortalScene::categoryNum(), 6);
}
