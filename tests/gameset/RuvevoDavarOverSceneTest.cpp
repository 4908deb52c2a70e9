// RuvevoDavar's own over scene: its labels and the best-score rule, the buttons by the switches, replay
// with the same skin, home without touching the music, and a whole game played through the registry by a
// seeded player who chops the free side past 45 and then stops.
#include <gtest/gtest.h>

#include "GameSetTestSupport.h"
#include "RuvevoDavarTestSupport.h"
#include "ads/VungleHelper.h"
#include "engine/QTNAudio.h"
#include "foundation/UIInfo.h"
#include "gameset/GameSetSharedObject.h"
#include "gameset/games/RuvevoDavar/RuvevoDavarOverScene.h"
#include "gameset/games/RuvevoDavar/RuvevoDavarScene.h"
#include "platform/sdk/AdNetworkSimulator.h"
#include "platform/sprite/SKLabelNode.h"
#include "platform/sprite/SKSpriteNode.h"

using namespace gamesettest;

namespace {

// The audio object is shared by the whole process, so it is reset before and after each test.
// Otherwise music left playing by one test would be found by the next.
class RuvevoDavarOverSceneTest : public GameSetTest {
protected:
    void SetUp() override {
        GameSetTest::SetUp();
        QTNAudio::resetForTesting();
        makeView();
    }
    void TearDown() override {
        QTNAudio::resetForTesting();
        GameSetTest::TearDown();
    }

    // Builds the over scene directly with a score and a skin, without playing a game. It runs a
    // tenth of a second so that the scene has appeared before its labels and buttons are read.
    std::shared_ptr<RuvevoDavarOverScene> present(std::int64_t score, bool ninja = true) {
        auto over = std::make_shared<RuvevoDavarOverScene>();
        EXPECT_TRUE(over->initWithSize(CGSizeMake(kWidth, kHeight), score, ninja));
        view->presentScene(over);
        RunLoop::main().runFor(0.1);
        return over;
    }
    std::vector<std::string> buttons(const RuvevoDavarOverScene& over) const {
        std::vector<std::string> names;
        // Inserting at the front reverses the list: nodes held as replay, home, share are returned
        // as share, home, replay, the order the expected rows are written in.
        for (const auto& node : over.nodes())
            names.insert(names.begin(), node->name());
        return names;
    }
};

} // namespace

TEST_F(RuvevoDavarOverSceneTest, LabelsShowTheScoreAndTheBestAsBareNumbers) {
    struct Row {
        const char* name;
        std::int64_t stored, score, best;
        bool animates;
    };
    // The best label shows the larger of the stored and the new score. It animates only when this
    // scene finds the record itself: 13 over a stored 12 does, while 15 against 15 does not.
    const Row rows[] = {
        {"9 over 12 stores nothing", 12, 9, 12, false},
        {"a record the game stored already", 15, 15, 15, false},
        {"a record nobody stored yet", 12, 13, 13, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Stored before the scene is built, since the scene compares its score with this value.
        defaults().setInteger("RuvevoDavar_score", row.stored);
        auto over = present(row.score);
        ASSERT_TRUE(over->bgNode() && over->scoreLabel() && over->bestLabel());
        EXPECT_EQ(over->scoreLabel()->text(), std::to_string(row.score));
        EXPECT_EQ(over->bestLabel()->text(), std::to_string(row.best));
        EXPECT_EQ(over->scoreLabel()->fontName(), "Press Start 2P");
        EXPECT_EQ(over->bestLabel()->parent().get(), over->bgNode().get());
        EXPECT_EQ(defaults().integerForKey("RuvevoDavar_score"), row.best);
        EXPECT_EQ(over->bestLabel()->hasActions(), row.animates);
        EXPECT_EQ(over->type(), 16);
    }
}

TEST_F(RuvevoDavarOverSceneTest, ButtonsFollowTheHomeSwitchTheLeaderboardAndTheVideo) {
    struct Row {
        bool home, video, prefix;
        std::vector<std::string> expected;
        const char* replayAt; // the record whose place the replay button takes
    };
    // Replay moves to the home record's place when neither home nor video stands beside it. With a
    // leaderboard prefix the ranking button appears and the video button does not, even though a
    // video is ready.
    const Row rows[] = {
        {false, false, false, {"share", "replay"}, "over-timber-home"},
        {false, true, false, {"share", "video", "replay"}, "over-timber-replay"},
        {true, false, false, {"share", "home", "replay"}, "over-timber-replay"},
        {true, true, false, {"share", "video", "home", "replay"}, "over-timber-replay"},
        {true, true, true, {"share", "ranking", "home", "replay"}, "over-timber-replay"},
    };
    VungleHelper::startWithAppId("vungle-test");
    auto layout = *GameSetSharedObject::instance()->resources(RuvevoDavarScene::kLayoutName);
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.home << row.video << row.prefix);
        OverSceneV2::setEnableHome(row.home, false);
        AdNetworkSimulator::sharedInstance().setReady(AdNetworks::Vungle, AdKinds::Video, row.video);
        GameSetSharedObject::instance()->setLeaderboardIDPrefix(row.prefix ? std::optional<std::string>("p")
                                                                           : std::nullopt);
        auto over = present(3);
        EXPECT_EQ(buttons(*over), row.expected);
        for (const auto& node : over->nodes())
            EXPECT_EQ(node->parent(), over->bgNode()) << node->name();
        auto place = UIInfo::infoWithData(layout, row.replayAt);
        auto replay = over->buttonNamed("replay");
        ASSERT_TRUE(replay && place);
        // The record counts x from the left edge of the screen, but the button hangs on the
        // background, whose x is 0 at the middle. A record centred at a quarter of the width
        // belongs at −kWidth / 4.
        EXPECT_NEAR(replay->position().x, CGRectGetMidX(place->imageRect()) - kWidth / 2, 0.5);
        EXPECT_FALSE(over->buttonNamed("more")); // the ad switch is off
    }
}

TEST_F(RuvevoDavarOverSceneTest, ReplayStartsTheSameSkinWithoutTheRegistry) {
    // The registry builds the ninja for type 16, so the lumberjack pass shows that the over scene
    // hands its own skin to the new game.
    for (bool ninja : {true, false}) {
        SCOPED_TRACE(ninja ? "ninja" : "lumberjack");
        auto over = present(4, ninja);
        tapNode(over->buttonNamed("replay"));
        RunLoop::main().runFor(0.5);
        auto game = std::dynamic_pointer_cast<RuvevoDavarScene>(view->scene());
        ASSERT_TRUE(game);
        EXPECT_EQ(game->isNinja(), ninja);
        EXPECT_EQ(game->scaleMode(), SKSceneScaleMode::AspectFill);
        EXPECT_EQ(game->size(), CGSizeMake(kWidth, kHeight));
        EXPECT_EQ(game->score(), 0);
    }
}

TEST_F(RuvevoDavarOverSceneTest, HomeLeavesTheMusicAloneAndAppearingAgainDrawsNothingNew) {
    // Music is started first, so that the check at the end could notice the home button stopping
    // it.
    ASSERT_TRUE(QTNAudio::sharedInstance().playBackgroundMusic("timber_ninja_background.mp3"));
    OverSceneV2::setEnableHome(true, true);
    auto over = present(2);
    EXPECT_TRUE(over->hasDrawnBottom());
    const auto count = over->nodes().size();
    ASSERT_TRUE(over->buttonNamed("more"));
    // This button hangs on the scene itself, while the buttons in the other test hang on the
    // background node.
    EXPECT_EQ(over->buttonNamed("more")->parent(), over);
    // Taking the scene off and presenting it again makes it appear a second time. The bottom row
    // is drawn already, so the count of nodes must not grow.
    view->presentScene(nullptr);
    view->presentScene(over);
    RunLoop::main().runFor(0.1);
    EXPECT_EQ(over->nodes().size(), count);

    // No host here: home logs and stays; the music keeps playing.
    tapNode(over->buttonNamed("home"));
    RunLoop::main().runFor(0.5);
    EXPECT_TRUE(QTNAudio::sharedInstance().backgroundPlaying());
    EXPECT_EQ(view->scene(), over);
}

TEST_F(RuvevoDavarOverSceneTest, ASeededPlayerChopsPastFortyFiveThenStopsThroughTheRegistry) {
    for (bool sound : {true, false}) {
        SCOPED_TRACE(sound ? "sound on" : "sound off");
        GameSetSharedObject::instance()->setSoundEnabled(sound);
        defaults().setInteger("RuvevoDavar_score", 30);
        const auto played = defaults().integerForKey("GAME_PLAYED_COUNT");
        auto game = std::dynamic_pointer_cast<RuvevoDavarScene>(BaseMenuScene::getSceneByType(16));
        ASSERT_TRUE(game);
        view->presentScene(game);
        RunLoop::main().runFor(0.2);
        sink->played.clear();

        // Six chops a second on the side the next segment leaves free: faster than the drain at every level.
        while (game->score() < 46) {
            const auto free = freeSide(game->treeDirection());
            window->tapAt(CGPointMake(free == RuvevoDavarScene::kLeft ? 50 : kWidth - 50, kHeight - 150));
            RunLoop::main().runFor(1.0 / 6);
            ASSERT_FALSE(game->isGameOver()) << game->score();
        }
        EXPECT_GT(game->timeWidth(), 0);
        // 46 lies between 40 and 79, the range in which a chop gives back a sixth of a second of
        // drain.
        EXPECT_DOUBLE_EQ(game->bloodIncreaseStep(), game->bloodDecreaseStep() / 6);
        EXPECT_EQ(game->scoreLabel()->text(), "46");

        // Then nothing: the bar runs out.
        RunLoop::main().runFor(12);
        auto over = std::dynamic_pointer_cast<RuvevoDavarOverScene>(view->scene());
        ASSERT_TRUE(over);
        EXPECT_EQ(over->score(), 46);
        EXPECT_EQ(over->scoreLabel()->text(), "46");
        EXPECT_EQ(over->bestLabel()->text(), "46");
        EXPECT_FALSE(over->bestLabel()->hasActions()); // stored by the game already
        EXPECT_EQ(defaults().integerForKey("RuvevoDavar_score"), 46);
        // Unlike the colour wheel, this game does not raise the games-played counter when it ends.
        EXPECT_EQ(defaults().integerForKey("GAME_PLAYED_COUNT"), played);
        // The chop and death sounds play whatever the switch says.
        EXPECT_EQ(std::count(sink->played.begin(), sink->played.end(), "timber_ninja_cut.mp3"), 46);
        EXPECT_EQ(sink->played.back(), "timber_ninja_dead.mp3");
        EXPECT_FALSE(QTNAudio::sharedInstance().backgroundPlaying());

        tapNode(over->buttonNamed("replay"));
        RunLoop::main().runFor(0.3);
        auto again = std::dynamic_pointer_cast<RuvevoDavarScene>(view->scene());
        ASSERT_TRUE(again);
        EXPECT_NE(again, game);
        // The registry's game was the ninja, and replay keeps that skin and starts the music
        // again.
        EXPECT_TRUE(again->isNinja());
        EXPECT_TRUE(QTNAudio::sharedInstance().backgroundPlaying());
        view->presentScene(nullptr);
    }
}
