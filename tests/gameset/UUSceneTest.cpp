// UU on the manual clock, built through the scene registry at the stored level: a scripted player firing
// each group when its places are clear through a pass into the next level with the other fruit, a group
// fired onto stuck pens losing into the over scene, the level table wrapping, closed input, the labels in
// both languages and the sounds that stay silent offline.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "GameSetTestSupport.h"
#include "UUPlayer.h"
#include "foundation/UIInfo.h"
#include "gameset/games/UU/UUScene.h"
#include "platform/sprite/SKLabelNode.h"
#include "platform/sprite/SKPhysicsBody.h"
#include "platform/sprite/SKPhysicsContact.h"
#include "platform/sprite/SKSpriteNode.h"

using namespace gamesettest;

namespace {

constexpr double kPi = std::numbers::pi;
// The step of the clock in these tests. The scripted player takes a speed as the change of turn
// times 60, so it must be asked once per step of exactly this length.
constexpr double kFrame = 1.0 / 60;
// From a tap until the group has landed and its hits have sounded.
constexpr double kLanding = UUScene::kFlightDuration + kFrame;

// Holds the game under test in scene, which build replaces, so a test may start several games one
// after another. The helpers read whatever game is current.
class UUSceneTest : public GameSetTest {
protected:
    void SetUp() override {
        GameSetTest::SetUp();
        // Comes after the base set-up and before any start, which presents the scene in this view.
        makeView();
    }

    // A new game at the stored level, built and not yet shown.
    void build(std::int64_t storedLevel) {
        // The level must be stored before the scene is made, because the new scene takes its score
        // from there.
        BaseGameSetSharedObject::instance()->setScore(storedLevel, "UU");
        // The registry hands back a general scene; the cast gives null for any other type, which
        // the assertion catches.
        scene = std::dynamic_pointer_cast<UUScene>(BaseMenuScene::getSceneByType(kGameSetGameTypeUU));
        ASSERT_TRUE(scene);
    }

    void start(std::int64_t storedLevel) {
        build(storedLevel);
        view->presentScene(scene);
        // The waiting group appears once the scene is shown and has run, so one frame passes
        // before a test looks at it.
        RunLoop::main().runFor(kFrame);
    }

    // Fires at once, whatever the clearance. The frame run here is already part of the flight, so
    // a following wait of kLanding ends one frame later than the landing needs.
    void touch() {
        window->tapAt(CGPointMake(kWidth / 2, kHeight / 2));
        RunLoop::main().runFor(kFrame);
    }

    // Lets the player fire the waiting group when it wants to; false when it never did.
    ::testing::AssertionResult fireWhenClear() {
        // A new player knows no speed yet, so it refuses on its first look and can fire from the
        // second frame on. The limit of 1200 frames is 20 s of game time.
        uuplayer::Player player;
        for (int frame = 0; frame < 1200; ++frame) {
            if (player.wantsToFire(*scene)) {
                // No frame may pass between the decision and the tap, since the prediction is for
                // a group fired now.
                touch();
                return ::testing::AssertionSuccess();
            }
            RunLoop::main().runFor(kFrame);
        }
        return ::testing::AssertionFailure() << "the group's places never came clear";
    }

    // Fires the waiting group when a pen of it will land on a stuck pen.
    ::testing::AssertionResult fireOntoAStuckPen() {
        // Needs at least one stuck pen: with none the clearance stays at half a turn and the wait
        // runs out. At 30 degrees a second the fruit turns 0.5 degrees a frame, and the window of
        // half a degree to either side is wide enough not to be stepped over.
        uuplayer::Player misser;
        for (int frame = 0; frame < 1200; ++frame) {
            if (misser.wantsToMiss(*scene)) {
                touch();
                return ::testing::AssertionSuccess();
            }
            RunLoop::main().runFor(kFrame);
        }
        return ::testing::AssertionFailure() << "no stuck pen came to a place of the group";
    }

    // Fires every group of the level as its places come clear; the last one has landed when this returns.
    void playLevel() {
        // Despite its name this counts groups: level 3 has 8 pens and gives 2.
        const std::int64_t groups = scene->targetPenNum();
        for (std::int64_t g = 0; g < groups; ++g) {
            ASSERT_TRUE(fireWhenClear()) << "group " << g;
            RunLoop::main().runFor(kLanding);
            // isGameOver also turns true when a pass begins, about 0.1 s after the last landing.
            // The wait above ends before that, so true here can only mean a contact.
            ASSERT_FALSE(scene->isGameOver()) << "group " << g << " touched a stuck pen";
        }
    }

    // Counts the fruit's children that have a physics body, start pens and landed pens alike.
    std::size_t stuckPens() const { return uuplayer::stuckAngles(*scene).size(); }
    // A child without a physics body is taken for the crown.
    bool hasCrown() const {
        for (const auto& child : scene->star()->children())
            if (!child->physicsBody()) return true;
        return false;
    }
    // Null as long as the view shows another kind of scene.
    std::shared_ptr<OverSceneV2> overScene() const {
        return std::dynamic_pointer_cast<OverSceneV2>(view->scene());
    }
    std::int64_t storedLevel() const { return BaseGameSetSharedObject::instance()->scoreForKey("UU"); }
    // Counts from the last clearing of the sink, so a test that wants the sounds of one step
    // compares with an earlier count or clears it first.
    int played(const std::string& sound) const {
        return int(std::count(sink->played.begin(), sink->played.end(), sound));
    }

    std::shared_ptr<UUScene> scene;
};

TEST_F(UUSceneTest, APassBringsTheNextEntryWithTheOtherFruit) {
    // Entry 3 has six start pens and two groups of four, so the stuck pens go from 6 to 10 to 14.
    start(3);
    EXPECT_EQ(scene->score(), 3);
    EXPECT_EQ(scene->type(), kGameSetGameTypeUU);
    EXPECT_FALSE(scene->showApple()) << "every game starts with the pineapple";
    EXPECT_TRUE(hasCrown());
    EXPECT_EQ(stuckPens(), 6u);
    EXPECT_EQ(scene->targetPenNum(), 2);
    EXPECT_EQ(scene->scoreLabel()->text(), "3");
    EXPECT_EQ(scene->penLabel()->text(), "Insert 8 Pens");
    EXPECT_EQ(scene->penNumLabel()->text(), "8");
    ASSERT_EQ(scene->pens().size(), 4u);
    // The waiting pens point at the fruit from the ring, the stuck ones from the stick radius.
    for (const auto& pen : scene->pens()) {
        // A pen's rotation is a quarter turn ahead of the angle of its place. The remainder folds
        // that angle into the range atan2 gives.
        const double f = pen->zRotation() - kPi / 2;
        const CGPoint p = pen->position();
        const CGPoint centre = scene->shootTargetPosition();
        EXPECT_NEAR(std::atan2(p.y - centre.y, p.x - centre.x), std::remainder(f, 2 * kPi), 1e-6);
        EXPECT_GT(std::hypot(p.x - centre.x, p.y - centre.y), scene->starTrackRadius());
    }
    // Counter-clockwise at 50 degrees a second.
    const double before = scene->star()->zRotation();
    RunLoop::main().runFor(0.5);
    // The tolerance of 0.01 radians is about 0.57 degrees, less than the 0.83 the fruit turns in
    // one frame, so an error of a single frame shows.
    EXPECT_NEAR(scene->star()->zRotation() - before, 25 * uuplayer::kDegree, 0.01);

    ASSERT_TRUE(fireWhenClear());
    EXPECT_TRUE(scene->ballInLaunch());
    // This count goes up by one for a group, while the label below counts single pens.
    EXPECT_EQ(scene->currentShotPenNum(), 1);
    EXPECT_EQ(scene->penNumLabel()->text(), "4") << "the count drops by the group at the tap";
    EXPECT_EQ(scene->penLabel()->text(), "Insert 8 Pens");
    const int hits = played("zure-hit.mp3");
    RunLoop::main().runFor(kLanding);
    EXPECT_EQ(stuckPens(), 10u);
    EXPECT_EQ(played("zure-hit.mp3"), hits + 4) << "one hit a pen";
    EXPECT_FALSE(scene->ballInLaunch()) << "the next group waits";
    EXPECT_EQ(scene->pens().size(), 4u);

    ASSERT_TRUE(fireWhenClear());
    RunLoop::main().runFor(kLanding);
    EXPECT_EQ(stuckPens(), 14u);
    EXPECT_TRUE(scene->ballInLaunch()) << "closed between the last landing and the next level";
    EXPECT_FALSE(scene->isGameOver());
    // Held here so that the old fruit can still be examined after the scene has let it go.
    auto pineapple = scene->star();
    // The pass begins 0.1 s after the last landing; the extra frame carries the clock past that
    // point.
    RunLoop::main().runFor(0.1 + kFrame);
    EXPECT_TRUE(scene->isGameOver()) << "the pass has begun";
    EXPECT_EQ(pineapple->texture(), scene->appleTextures().front());
    EXPECT_EQ(played("zure-success.mp3"), 1);
    touch();
    EXPECT_EQ(scene->currentShotPenNum(), 2) << "a tap during the pass does nothing";

    // With the frames already run, this is a little over 1.3 s into the pass, between 1.2, where
    // the fade begins, and 1.4, where it ends. The 0.15 s below then goes past the end.
    RunLoop::main().runFor(1.3);
    EXPECT_EQ(scene->star(), pineapple) << "1.2 s shown, then 0.2 s fading";
    EXPECT_LT(pineapple->alpha(), 1);
    RunLoop::main().runFor(0.15);
    EXPECT_FALSE(pineapple->parent()) << "gone";
    EXPECT_NE(scene->star(), pineapple);
    EXPECT_EQ(scene->score(), 4);
    EXPECT_EQ(scene->levelParam().penAngles, &UUConfig::data().at(4)["pens"].array());
    EXPECT_TRUE(scene->showApple());
    EXPECT_FALSE(hasCrown()) << "the apple has no crown";
    // The 14 pens went with the old fruit; these are the start pens of entry 4.
    EXPECT_EQ(stuckPens(), 6u);
    EXPECT_EQ(scene->scoreLabel()->text(), "4");
    EXPECT_EQ(scene->penNumLabel()->text(), "8");
    EXPECT_EQ(scene->currentShotPenNum(), 0);
    EXPECT_FALSE(scene->isGameOver());
    EXPECT_FALSE(scene->ballInLaunch());
    EXPECT_EQ(storedLevel(), 3) << "the scene stores nothing itself";

    playLevel();
    // Covers the 0.1 s before the pass, 1.2 s shown and 0.2 s fading, 1.5 s in all.
    RunLoop::main().runFor(1.6);
    EXPECT_EQ(scene->score(), 5);
    EXPECT_FALSE(scene->showApple()) << "the pineapple again";
    EXPECT_TRUE(hasCrown());
}

TEST_F(UUSceneTest, AGroupFiredOntoStuckPensLosesIntoTheOverScene) {
    // Starting one level lower leaves 1 stored, so the 2 reached by the pass is higher and the
    // over scene has something to store.
    start(1);
    playLevel();
    RunLoop::main().runFor(1.6);
    ASSERT_EQ(scene->score(), 2);
    ASSERT_TRUE(fireOntoAStuckPen());
    // A copy of the list, so the pens can be checked after the scene has dropped them.
    const auto group = scene->pens();
    // Stops at the frame of the contact, so that the waits below are measured from there.
    for (int frame = 0; frame < 10 && !scene->isGameOver(); ++frame)
        RunLoop::main().runFor(kFrame);
    EXPECT_TRUE(scene->isGameOver());
    RunLoop::main().runFor(kFrame);
    EXPECT_FALSE(scene->ballInLaunch());
    for (const auto& pen : group)
        EXPECT_FALSE(pen->parent()) << "the flying pens go";
    EXPECT_EQ(stuckPens(), 4u) << "nothing sticks after the contact";
    EXPECT_EQ(scene->star()->texture(), scene->appleTextures().back());
    EXPECT_EQ(played("zure-fail.mp3"), 1);

    // 0.6 s still, then three times its size in 0.4 s, then nothing in 0.4 s.
    RunLoop::main().runFor(0.55);
    EXPECT_NEAR(scene->star()->xScale(), 1, 1e-9);
    RunLoop::main().runFor(0.45);
    EXPECT_NEAR(scene->star()->xScale(), 3, 0.05);
    EXPECT_EQ(view->scene(), scene);
    RunLoop::main().runFor(0.45);
    ASSERT_TRUE(overScene());
    EXPECT_EQ(overScene()->score(), 2);
    EXPECT_EQ(storedLevel(), 2) << "stored by the over scene, being higher";
}

TEST_F(UUSceneTest, AContactBetweenTwoStuckPensLosesWithBothKept) {
    start(1);
    // Collected first, because the contact below needs the bodies of two pens that are both
    // already in the fruit.
    auto stuck = std::vector<std::shared_ptr<SKNode>>();
    for (const auto& child : scene->star()->children())
        if (child->physicsBody()) stuck.push_back(child);
    ASSERT_EQ(stuck.size(), 4u);
    auto body = stuck[0]->physicsBody();
    EXPECT_EQ(body->categoryBitMask(), 1u);
    // Pens pass through each other without a push, but the matching category and contact masks
    // still report the touch.
    EXPECT_EQ(body->collisionBitMask(), 0u);
    EXPECT_EQ(body->contactTestBitMask(), 1u);
    // The contact is handed over directly, without a flight, so there is no flying pen to remove
    // and all four stay.
    scene->didBeginContact(
        std::make_shared<SKPhysicsContact>(body, stuck[1]->physicsBody(), CGPointZero, CGVector{0, 1}, 0));
    EXPECT_TRUE(scene->isGameOver());
    EXPECT_EQ(stuckPens(), 4u);
}

TEST_F(UUSceneTest, TheTableWrapsWhileTheLevelKeepsCounting) {
    start(60);
    EXPECT_EQ(scene->score(), 60);
    EXPECT_EQ(scene->scoreLabel()->text(), "60");
    // 60 modulo the 60 entries is 0, while the score shown stays 60.
    EXPECT_EQ(scene->levelParam().penAngles, &UUConfig::data().at(0)["pens"].array());
    EXPECT_EQ(stuckPens(), 0u) << "entry 0 has no start pens";
    EXPECT_EQ(scene->targetPenNum(), 1);
}

TEST_F(UUSceneTest, ThePlaceOf450IsThePlaceOf90) {
    // The first group of entry 38 is the single 45 and the second the single 450, so one group has
    // to be fired before the pen in question waits.
    start(38);
    ASSERT_TRUE(fireWhenClear());
    RunLoop::main().runFor(kLanding);
    ASSERT_FALSE(scene->isGameOver());
    ASSERT_EQ(scene->pens().size(), 1u);
    const CGPoint at = scene->pens().front()->position();
    const CGPoint centre = scene->shootTargetPosition();
    EXPECT_NEAR(at.x, centre.x, 1e-3);
    EXPECT_GT(at.y, centre.y) << "straight above the fruit";
    // The rotation is 450 + 90 = 540 degrees, which folds to half a turn with either sign; the
    // absolute value accepts both.
    EXPECT_NEAR(std::fabs(std::remainder(scene->pens().front()->zRotation(), 2 * kPi)), kPi, 1e-4)
        << "pointing down at it";
}

TEST_F(UUSceneTest, TapsThatFireNothing) {
    build(2);
    // Called on the scene itself, because the window can't pass it a tap before it is presented.
    scene->touchesBegan({});
    EXPECT_FALSE(scene->ballInLaunch()) << "before the scene is shown there is no group";
    EXPECT_EQ(scene->currentShotPenNum(), 0);
    view->presentScene(scene);
    RunLoop::main().runFor(kFrame);

    // A new parse starts the level's count again, even halfway.
    ASSERT_TRUE(fireWhenClear());
    EXPECT_EQ(scene->currentShotPenNum(), 1);
    touch();
    EXPECT_EQ(scene->currentShotPenNum(), 1) << "a tap in flight fires nothing";
    // Called while the group is still in flight, to show that the count goes back to 0 without
    // waiting for a landing.
    scene->parseLevelParameter();
    EXPECT_EQ(scene->currentShotPenNum(), 0);
    EXPECT_EQ(scene->targetPenNum(), 1);

    // A fresh game, so that the flight and the new parse above leave nothing behind for the modal
    // check.
    start(2);
    auto modal = SKNode::node();
    scene->addChild(modal);
    scene->addTopTarget(modal);
    touch();
    EXPECT_EQ(scene->currentShotPenNum(), 0) << "nothing fires under a modal node";
    // Taking the node off the list of top targets is enough to open the input again, though it is
    // still a child of the scene.
    scene->removeTopTarget(modal);
    touch();
    EXPECT_EQ(scene->currentShotPenNum(), 1);
}

TEST_F(UUSceneTest, ThePenLabelReadsInTheInterfaceLanguage) {
    const struct {
        const char* language;
        const char* text;
    } cases[] = {{"en", "Insert 12 Pens"}, {"ar", "Insert 12 Pens"}, {"zh-Hans", "插入 12 支笔"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        // The device's language, as the program's --lang sets it.
        DeviceProfile::setCurrent(DeviceProfile::current().withLanguage(c.language));
        defaults().setObject("AppleLanguages", Value(ValueArray{Value(c.language)}));
        // The language is set first and a new game built for each case, so the label is made under
        // that language. Arabic is expected to show the English text.
        start(8);
        EXPECT_EQ(scene->penLabel()->text(), c.text);
    }
}

TEST_F(UUSceneTest, OfflinePassesAndFailsAreSilentWhileHitsPlay) {
    const struct {
        bool offline;
        int success, fail;
    } cases[] = {{false, 1, 1}, {true, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offline);
        Lauvio::sharedInstance().setOnline(!c.offline);
        // The sink keeps what the previous case played, so it is emptied to let the counts below
        // be absolute.
        sink->played.clear();
        start(0);
        // Level 0 has no stuck pens to hit, so it serves for the pass, and the loss is played on
        // level 1 with its four start pens.
        playLevel();
        // Long enough for the pass to begin after 0.1 s and sound, but not for the next level to
        // come.
        RunLoop::main().runFor(0.15);
        EXPECT_EQ(played("zure-hit.mp3"), 4);
        EXPECT_EQ(played("zure-success.mp3"), c.success);
        RunLoop::main().runFor(1.5);
        ASSERT_EQ(scene->score(), 1);
        ASSERT_TRUE(fireOntoAStuckPen());
        // Covers the whole flight, so the contact has happened by then.
        RunLoop::main().runFor(kLanding + kFrame);
        ASSERT_TRUE(scene->isGameOver());
        EXPECT_EQ(played("zure-fail.mp3"), c.fail);
    }
}

} // namespace
