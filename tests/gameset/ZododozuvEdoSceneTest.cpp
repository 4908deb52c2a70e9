// ZododozuvEdo on the manual clock, built through the scene registry at the stored level and played by the
// seeded scripted player: the fruit taking turns across losses, a clean first level, a pen lost on a stuck
// pen, the last level, the sounds kept silent offline, the guide's language and a stored level outside the
// table.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "GameSetTestSupport.h"
#include "ZododozuvEdoPlayer.h"
#include "engine/TavikTextAreaNode.h"
#include "foundation/UIFont+Tavik.h"
#include "gameset/games/PenFruit/PenFruit.h"
#include "gameset/games/ZododozuvEdo/ZododozuvEdoScene.h"
#include "platform/sprite/SKLabelNode.h"
#include "platform/sprite/SKSpriteNode.h"
#include "support/LogCapture.h"

using namespace gamesettest;

namespace {

// Each test builds a game with start(), lets the scripted player pick the frame to touch, and
// advances the main run loop by hand, so the scene, the recorded sounds and the stored score are
// read at known moments. start() replaces the scene and the player that fire(), touch() and the
// other helpers work on, so it must come before them. Which fruit is shown is static to the scene
// class and changes with a loss, so it carries over from one start() to the next within a test.
constexpr double kFrame = 1.0 / 60;
constexpr const char* kScoreKey = "ZododozuvEdo_score";

class ZododozuvEdoSceneTest : public GameSetTest {
protected:
    // Marking the guide as already shown also matters to the player: wantsToFire() refuses while
    // the scene has a top node, so a guide would hold up the first shot.
    void SetUp() override {
        GameSetTest::SetUp();
        makeView();
        // The alerts lay their texts out in the app's font.
        UIFontTavik::registerAppFonts();
        // The guide is looked at on its own.
        BaseGameSetSharedObject::instance()->setGuided(true);
    }

    // A new game at the stored level, shown; nothing stored when `storedLevel` is empty.
    void start(std::optional<std::int64_t> storedLevel = std::nullopt) {
        // The stored number is an index from 0, so 78 opens the level labelled 79. It has to be
        // stored before the registry builds the scene.
        if (storedLevel) BaseGameSetSharedObject::instance()->setScore(*storedLevel, "ZododozuvEdo");
        scene = std::dynamic_pointer_cast<ZododozuvEdoScene>(
            BaseMenuScene::getSceneByType(kGameSetGameTypeZododozuvEdo));
        ASSERT_TRUE(scene);
        view->presentScene(scene);
        RunLoop::main().runFor(kFrame);
        // A fresh player forgets the last turn it saw. Keeping the old one would measure a speed
        // between two different fruits; the first look of a new player only records and never
        // fires.
        player = zododozuvedoplayer::Player();
    }

    void touch() {
        window->tapAt(CGPointMake(kWidth / 2, kHeight - 60));
        // One frame of the flight has therefore already run when touch() returns, which callers
        // that time a flight have to count.
        RunLoop::main().runFor(kFrame);
    }

    // The player looks every frame and touches when the pen will land clear of the stuck pens (or, not
    // `clear`, on one of them).
    ::testing::AssertionResult fire(bool clear) {
        // 1200 frames are 20 s of game time, the limit after which the test fails instead of
        // looping for ever. Each look is followed by one frame, so the player's speed is the turn
        // of that frame times 60: 0.05 radians in a frame make 3 radians a second.
        for (int frame = 0; frame < 1200; ++frame) {
            if (player.wantsToFire(*scene, clear)) {
                touch();
                return ::testing::AssertionSuccess();
            }
            RunLoop::main().runFor(kFrame);
        }
        return ::testing::AssertionFailure() << "the fruit never turned to the wanted place";
    }

    // A shot into a stuck pen, then the fruit's 1.4 s finale: the over scene.
    void loseAndWait() {
        ASSERT_TRUE(fire(false));
        // The 0.1 s beyond the finale leaves room for the flight that comes before it.
        RunLoop::main().runFor(1.5);
        ASSERT_TRUE(overScene());
    }

    bool played(const std::string& sound) const {
        // The list holds the sounds since it was last cleared, so this tells that a sound played
        // but not when. Tests that care about order look at the last entry instead.
        return std::find(sink->played.begin(), sink->played.end(), sound) != sink->played.end();
    }
    // The pens are children of the fruit and so is the crown, so one child more than there are
    // pens means a crown: 5 children with 4 pens is true, 4 with 4 is false.
    bool hasLeaf() const { return scene->star()->children().size() > scene->stuckPens().size(); }
    std::shared_ptr<OverSceneV2> overScene() const {
        // Null while the view shows a scene of another type, which lets a test assert both that
        // the over scene is there and that it is not.
        return std::dynamic_pointer_cast<OverSceneV2>(view->scene());
    }
    // Asks for the key and not its value, because passing level 1 stores index 0, which is also
    // where a new game starts.
    bool levelStored() const { return !defaults().objectForKey(kScoreKey).isNull(); }
    std::string alertText() const {
        // back() needs at least one top node, so callers assert hasTopNode() first.
        auto alert = std::dynamic_pointer_cast<TavikTextAreaNode>(scene->topNodes().back());
        return alert && alert->text() ? *alert->text() : "";
    }

    std::shared_ptr<ZododozuvEdoScene> scene;
    zododozuvedoplayer::Player player;
};

TEST_F(ZododozuvEdoSceneTest, TheFruitTakesTurnsAcrossLosses) {
    start();
    EXPECT_FALSE(ZododozuvEdoScene::showApple());
    EXPECT_TRUE(hasLeaf()) << "the pineapple's crown";
    EXPECT_TRUE(played("zure-pineapple-start.mp3"));
    loseAndWait();
    EXPECT_TRUE(ZododozuvEdoScene::showApple());

    // The over scene's replay builds through the registry: the apple, without a crown.
    sink->played.clear();
    start();
    EXPECT_FALSE(hasLeaf());
    EXPECT_TRUE(played("zure-apple-start.mp3"));
    // This holds only because the list was cleared before the second start; the first game's
    // pineapple sound would otherwise still be in it.
    EXPECT_FALSE(played("zure-pineapple-start.mp3"));
    loseAndWait();

    start();
    EXPECT_FALSE(ZododozuvEdoScene::showApple());
    EXPECT_TRUE(hasLeaf());
}

TEST_F(ZododozuvEdoSceneTest, ACleanFirstLevelStoresItAfterThePassAndOpensLevelTwo) {
    start();
    EXPECT_EQ(scene->score(), 0);
    EXPECT_EQ(scene->levelLabel()->text(), "LEVEL 1");
    EXPECT_EQ(scene->penNumLabel()->text(), "1");
    ASSERT_EQ(scene->stuckPens().size(), 4u);
    // Stuck at 0, 90, 180 and 270 degrees of the fruit at rest, pointing at its pivot.
    double expected = 0;
    for (const auto& pen : scene->stuckPens()) {
        const CGPoint p = pen->position();
        // atan2 answers between -pi and pi while the expected angle climbs to 3 pi / 2. For the
        // fourth pen it gives -pi / 2, a difference of -2 pi, which remainder() brings back to 0.
        EXPECT_NEAR(std::remainder(std::atan2(p.y, p.x) - expected, 2 * std::numbers::pi), 0, 1e-6);
        EXPECT_NEAR(std::hypot(p.x, p.y), scene->starTrackRadius(), 1e-6);
        // A pen's rotation is its angle on the fruit plus a quarter turn, so one at the bottom
        // (-90 degrees) would have rotation 0.
        EXPECT_NEAR(std::remainder(pen->zRotation() - expected - std::numbers::pi / 2, 2 * std::numbers::pi),
                    0, 1e-6);
        expected += std::numbers::pi / 2;
    }
    ASSERT_TRUE(scene->pen());
    EXPECT_TRUE(scene->pen()->actionForKey(PenFruit::kPenAnimateKey));

    ASSERT_TRUE(fire(true));
    EXPECT_TRUE(scene->ballInLaunch());
    EXPECT_FALSE(scene->pen()) << "no waiting pen while one flies";
    // The shot is counted at the touch, while the label and the stuck pens change only at the
    // landing.
    EXPECT_EQ(scene->currentShotPenNum(), 1);
    EXPECT_EQ(scene->penNumLabel()->text(), "1") << "the count drops when the pen lands";
    EXPECT_FALSE(played("zure-click.mp3"));
    RunLoop::main().runFor(0.1);
    EXPECT_EQ(scene->penNumLabel()->text(), "0");
    EXPECT_EQ(scene->stuckPens().size(), 5u);
    // isGameOver() is true after a pass as well as after a loss, so the sounds checked next are
    // what tell the two apart.
    EXPECT_TRUE(scene->isGameOver()) << "the level is passed";
    EXPECT_TRUE(played("zure-hit.mp3"));
    EXPECT_EQ(sink->played.back(), "zure-success.mp3");
    EXPECT_FALSE(levelStored()) << "stored once the fruit's finale has run";
    touch();
    EXPECT_FALSE(scene->ballInLaunch()) << "nothing fires while the level closes";

    // With the 0.1 s and the touch's frame this makes about 1.52 s since fire() returned, enough
    // for the flight and the 1.4 s finale.
    RunLoop::main().runFor(1.4);
    EXPECT_TRUE(levelStored());
    EXPECT_EQ(BaseGameSetSharedObject::instance()->scoreForKey("ZododozuvEdo"), 0) << "the level just passed";
    EXPECT_FALSE(scene->isGameOver());
    EXPECT_EQ(scene->score(), 1);
    EXPECT_EQ(scene->levelLabel()->text(), "LEVEL 2");
    EXPECT_EQ(scene->penNumLabel()->text(), "6");
    EXPECT_EQ(scene->stuckPens().size(), 5u) << "level 2's five pens; level 1's are gone";
    EXPECT_TRUE(hasLeaf()) << "the crown stays";
    RunLoop::main().runFor(0.3);
    EXPECT_EQ(scene->star()->xScale(), 1) << "popped up";
    EXPECT_FALSE(scene->isGameOver());
}

TEST_F(ZododozuvEdoSceneTest, APenTouchingAStuckPenLosesAtOnceAndItsArrivalDoesNothing) {
    // Level 79: 1.2 s flights, so the touch comes well before the arrival.
    start(78);
    ASSERT_TRUE(fire(false));
    double flown = kFrame;
    // The limit of 1.3 s lies beyond the 1.2 s flight, so a pen that is lost only on arrival still
    // ends the loop and then fails the check against 1.1 s.
    while (!scene->isGameOver() && flown < 1.3) {
        RunLoop::main().runFor(kFrame);
        flown += kFrame;
    }
    EXPECT_TRUE(scene->isGameOver());
    EXPECT_LT(flown, 1.1) << "lost on the way, not at the arrival";
    EXPECT_FALSE(scene->ballInLaunch());
    // Lets the flight's planned end go by as well: a loss at 1.0 s is followed to 1.3 s, past the
    // arrival due at 1.2 s. The arrival must then add no pen, no hit sound and no drop in the
    // count.
    RunLoop::main().runFor(0.3);
    EXPECT_EQ(sink->played.back(), "zure-fail.mp3");
    EXPECT_EQ(scene->stuckPens().size(), 3u) << "the pen did not stick";
    EXPECT_EQ(scene->penNumLabel()->text(), "15");
    EXPECT_FALSE(played("zure-hit.mp3"));
    RunLoop::main().runFor(1.2);
    ASSERT_TRUE(overScene());
    EXPECT_EQ(overScene()->score(), 78) << "the level index lost";
    EXPECT_EQ(BaseGameSetSharedObject::instance()->scoreForKey("ZododozuvEdo"), 78)
        << "the stored level is kept";
}

TEST_F(ZododozuvEdoSceneTest, PassingTheLastLevelShowsTheCongratulationsStoresNothingAndGoesHome) {
    auto host = std::make_shared<HomeHost>();
    BaseGameSetSharedObject::instance()->setDelegate(host);
    start(99);
    // start(99) has just stored the level itself. With the key removed, levelStored() at the end
    // speaks only of what the pass did.
    defaults().removeObjectForKey(kScoreKey);
    const std::int64_t pens = scene->targetPenNum();
    for (std::int64_t shot = 0; shot < pens; ++shot) {
        ASSERT_TRUE(fire(true)) << "shot " << shot;
        // Gives the pen time to land before the next shot, since the player does not fire while
        // one is flying.
        RunLoop::main().runFor(0.15);
        // Game over before the last shot can only be a loss. With three pens, game over at count 2
        // fails here, but at count 3 it is let through, and the check for the congratulations node
        // then tells a pass from a loss.
        ASSERT_FALSE(scene->isGameOver() && scene->currentShotPenNum() < pens)
            << "lost at shot " << shot << " "
            << ::testing::PrintToString(zododozuvedoplayer::stuckAngles(*scene));
    }
    EXPECT_TRUE(scene->isGameOver());
    ASSERT_TRUE(scene->hasTopNode());
    EXPECT_EQ(alertText(), "CONGRATULATIONS! YOU'VE PASSED ALL LEVELS, MORE ARE COMING!");
    touch();
    EXPECT_FALSE(scene->ballInLaunch());
    // The two waits bracket the moment of going home: not yet after 4.3 s, and exactly once 0.3 s
    // later.
    RunLoop::main().runFor(4.3);
    EXPECT_EQ(host->homes, 0);
    RunLoop::main().runFor(0.3);
    EXPECT_EQ(host->homes, 1);
    EXPECT_FALSE(levelStored());
    EXPECT_FALSE(overScene());
    BaseGameSetSharedObject::instance()->setDelegate(nullptr);
}

// Which sounds a pass and a loss play, by whether this version is live in the store.
struct OfflineCase {
    const char* name;
    bool offline;
    // Covers only the start and success sounds; the hit and fail sounds are expected in both cases
    // and need no field.
    bool startAndSuccess;
};

class ZododozuvEdoOfflineTest : public ZododozuvEdoSceneTest,
                                public ::testing::WithParamInterface<OfflineCase> {};

TEST_P(ZododozuvEdoOfflineTest, StartAndSuccessSoundsFollowTheStorePresence) {
    // Set before start(), because the start sound is played as the game opens.
    Lauvio::sharedInstance().setOnline(!GetParam().offline);
    start();
    ASSERT_TRUE(fire(true));
    RunLoop::main().runFor(1.6);
    ASSERT_EQ(scene->score(), 1);
    EXPECT_EQ(played("zure-pineapple-start.mp3"), GetParam().startAndSuccess);
    EXPECT_EQ(played("zure-success.mp3"), GetParam().startAndSuccess);
    EXPECT_TRUE(played("zure-hit.mp3"));
    // Goes on in the same scene, which is on level 2 by now, so the fail sound is checked without
    // a new start.
    loseAndWait();
    EXPECT_TRUE(played("zure-fail.mp3"));
}

INSTANTIATE_TEST_SUITE_P(StorePresence, ZododozuvEdoOfflineTest,
                         ::testing::Values(OfflineCase{"Online", false, true},
                                           OfflineCase{"OfflineRelease", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ZododozuvEdoSceneTest, TheGuideSpeaksTheInterfaceLanguageAndShowsOnce) {
    struct Case {
        const char* language;
        const char* text;
    };
    const Case cases[] = {
        {"en", "TAP SCREEN TO PLAY.\nJUST AVOID COLLISIONS."},
        {"zh-Hans", "点击屏幕开始游戏，\n避免碰撞小球"},
        {"ar", "TAP SCREEN TO PLAY.\nJUST AVOID COLLISIONS."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        defaults().setObject("AppleLanguages", Value(ValueArray{Value(c.language)}));
        // Cleared on each pass of the loop, since showing the guide marks it as shown. After the
        // loop it is left alone, so the last start() must open without a guide.
        BaseGameSetSharedObject::instance()->setGuided(false);
        start();
        ASSERT_TRUE(scene->hasTopNode());
        EXPECT_EQ(alertText(), c.text);
        touch();
        EXPECT_FALSE(scene->ballInLaunch()) << "a touch under the guide fires nothing";
        RunLoop::main().runFor(2.6);
        EXPECT_FALSE(scene->hasTopNode());
        EXPECT_TRUE(BaseGameSetSharedObject::instance()->guided());
    }
    start();
    EXPECT_FALSE(scene->hasTopNode());
}

TEST_F(ZododozuvEdoSceneTest, AStoredLevelOutsideTheTablePlaysTheNearestLevel) {
    LogCapture log;
    start(150);
    EXPECT_EQ(scene->score(), 99);
    EXPECT_EQ(scene->levelLabel()->text(), "LEVEL 100");
    EXPECT_TRUE(log.contains("Level index 150 is outside 0...99", LogFlagWarning));
    // The other end of the range: a negative index becomes 0, as 150 became 99.
    start(-3);
    EXPECT_EQ(scene->score(), 0);
}

} // namespace
