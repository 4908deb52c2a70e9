// AABB on the manual clock, built through the scene registry at the stored level: the stick-man skin played
// by a seeded scripted player through a pass and into a loss, the ball set's two ways to lose, the
// alternating flights, the blinking level, closed input, the guide and the last level.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "GamePlayers.h"
#include "GameSetTestSupport.h"
#include "engine/TavikTextAreaNode.h"
#include "foundation/UIInfo.h"
#include "gameset/games/AABB/AABBScene.h"
#include "platform/core/Random.h"
#include "platform/sprite/SKLabelNode.h"
#include "platform/sprite/SKPhysicsBody.h"
#include "platform/sprite/SKPhysicsContact.h"
#include "platform/sprite/SKSpriteNode.h"
#include "support/LogCapture.h"

using namespace gamesettest;

namespace {

constexpr double kPi = std::numbers::pi;
// Waits are counted in these frames; nothing in the scene moves until a test runs the main run
// loop, so each check sees a known moment.
constexpr double kFrame = 1.0 / 60;

// The order inside a test is start(), then fireWhen() or touch(), then a run of the loop long
// enough for what is checked next. start() replaces `scene`, so one test can play several games in
// turn.
class AABBSceneTest : public GameSetTest {
protected:
    void SetUp() override {
        GameSetTest::SetUp();
        makeView();
        // The guide is looked at on its own.
        BaseGameSetSharedObject::instance()->setGuided(true);
    }

    // A new game at the stored level in the skin (1: stick-man), shown.
    void start(std::int64_t storedLevel, bool stickMan) {
        // Level and skin are set before the registry builds the scene, which starts from them. The
        // stored value is an index from 0, so 0 shows as level "1" on the label.
        BaseGameSetSharedObject::instance()->setScore(storedLevel, "AABB");
        BaseMenuScene::setUseStickManSkin(stickMan);
        scene = std::dynamic_pointer_cast<AABBScene>(BaseMenuScene::getSceneByType(kGameSetGameTypeAABB));
        ASSERT_TRUE(scene);
        view->presentScene(scene);
        RunLoop::main().runFor(kFrame);
    }

    // One frame has already run when this returns, so a wait that follows a touch starts a frame
    // into the flight.
    void touch() {
        window->tapAt(CGPointMake(kWidth / 2, kHeight - 60));
        RunLoop::main().runFor(kFrame);
    }

    // The angle in the scene's frame of an item stuck at `rotation` on the turning target.
    double sceneAngle(double rotation) const { return rotation + scene->star()->zRotation(); }

    std::vector<double> stuckAngles() const { return gameplayers::aabbStuckAngles(*scene); }

    // The scripted player: waits until the bottom of the target is as clear as it gets (clear) or within
    // `margin` of a stuck item (not clear), then touches.
    ::testing::AssertionResult fireWhen(bool clear, double margin = 0.03) {
        // 1200 frames are 20 seconds of turning; a target that never gets ready fails the shot
        // instead of hanging the test.
        for (int frame = 0; frame < 1200; ++frame) {
            const bool ready = clear ? gameplayers::aabbBottomIsClear(*scene, margin)
                                     : gameplayers::aabbClearanceAtBottom(*scene) < margin;
            // A touch during a flight or after the end fires nothing, so those moments are waited
            // out; otherwise success would be reported for a shot that was never made.
            if (!scene->ballInLaunch() && !scene->isGameOver() && ready) {
                touch();
                return ::testing::AssertionSuccess();
            }
            RunLoop::main().runFor(kFrame);
        }
        return ::testing::AssertionFailure() << "the target never turned to the wanted place";
    }

    // Null while the view shows any other scene, which lets the tests also check that the over
    // scene has not come yet.
    std::shared_ptr<OverSceneV2> overScene() const {
        return std::dynamic_pointer_cast<OverSceneV2>(view->scene());
    }
    std::int64_t storedLevel() const { return BaseGameSetSharedObject::instance()->scoreForKey("AABB"); }

    std::shared_ptr<AABBScene> scene;
};

TEST_F(AABBSceneTest, FirstLevelInTheStickManSkinIsPassedThenANeedleTooCloseLoses) {
    // Seeded before the scene is built, so that whatever it draws from Random repeats from run to
    // run.
    Random::seed(17);
    start(0, true);
    EXPECT_EQ(scene->skinType(), 1);
    EXPECT_EQ(scene->score(), 0);
    ASSERT_EQ(scene->supportNodes().size(), 4u) << "needles at 0, 90, 180 and 270 degrees";
    ASSERT_EQ(scene->launchBalls().size(), 1u);
    EXPECT_EQ(scene->levelLabel()->text(), "1");
    EXPECT_EQ(scene->starNumLabel()->text(), "1");
    // Clockwise at 90 degrees a second.
    const double before = scene->star()->zRotation();
    RunLoop::main().runFor(0.5);
    // Half a second at 90 degrees a second is 45 degrees, and clockwise is negative. One frame
    // turns about 0.026 radians, so the tolerance is less than a frame.
    EXPECT_NEAR(scene->star()->zRotation() - before, -kPi / 4, 0.02);

    ASSERT_TRUE(fireWhen(true));
    EXPECT_TRUE(scene->ballInLaunch());
    EXPECT_EQ(scene->supportNodes().size(), 5u) << "the needle goes in at the touch";
    touch();
    EXPECT_EQ(scene->supportNodes().size(), 5u) << "a touch during the flight fires nothing";
    RunLoop::main().runFor(0.1);
    EXPECT_FALSE(scene->ballInLaunch());
    // The flag is set on a pass as well as on a loss, and touches are refused while it holds. The
    // stored level moving to 1 and the success sound tell which of the two happened.
    EXPECT_TRUE(scene->isGameOver()) << "the level is passed";
    EXPECT_EQ(storedLevel(), 1);
    EXPECT_EQ(sink->played.back(), "success.mp3");
    touch();
    EXPECT_FALSE(scene->ballInLaunch()) << "nothing fires while the level closes";

    RunLoop::main().runFor(1.45);
    EXPECT_FALSE(scene->isGameOver());
    EXPECT_EQ(scene->score(), 1);
    EXPECT_EQ(scene->levelLabel()->text(), "2");
    EXPECT_EQ(scene->starNumLabel()->text(), "2");
    EXPECT_TRUE(scene->levelLabel()->hasActions()) << "the label's struggle";
    // Level 1 also ended with five, its four needles and the fired one, so this count alone would
    // not show the change; the label and the six needles to launch do.
    EXPECT_EQ(scene->supportNodes().size(), 5u) << "level 2's five needles; level 1's are gone";
    EXPECT_EQ(scene->launchBalls().size(), 6u);
    RunLoop::main().runFor(0.5);

    ASSERT_TRUE(fireWhen(false, 0.1));
    RunLoop::main().runFor(0.1);
    EXPECT_TRUE(scene->isGameOver());
    EXPECT_EQ(sink->played.back(), "fail.mp3");
    // This wait and the next put the check on both sides of the finale's end: no over scene after
    // 1.3 s, one after 1.5 s.
    RunLoop::main().runFor(1.3);
    EXPECT_FALSE(overScene()) << "the star's 1.4 s finale runs first";
    RunLoop::main().runFor(0.2);
    ASSERT_TRUE(overScene());
    EXPECT_EQ(overScene()->score(), 1) << "the level index lost";
    EXPECT_EQ(storedLevel(), 1) << "the stored level is kept";
}

TEST_F(AABBSceneTest, TheBallSetLosesOnAContactInFlightAndOnACentreTooClose) {
    start(0, false);
    EXPECT_EQ(scene->skinType(), 0);
    const double r = scene->ballRadius();
    EXPECT_EQ(r, scene->ballInfo()->imageRect().size.height / 2);
    ASSERT_TRUE(scene->star()->physicsBody() == nullptr);
    int stuck = 0;
    for (const auto& child : scene->star()->children())
        if (child->name() == AABBScene::kStuckName) {
            ++stuck;
            ASSERT_TRUE(child->physicsBody());
            EXPECT_EQ(child->physicsBody()->categoryBitMask(), 1u);
            // With no collision mask the balls report contacts without pushing each other off
            // their places.
            EXPECT_EQ(child->physicsBody()->collisionBitMask(), 0u);
        }
    EXPECT_EQ(stuck, 4);

    // A centre within 2 (r + 0.75) of a stuck one conflicts, just outside does not.
    auto ball = scene->launchBalls().back();
    // The empty pointer is spelled out because both returns must have the same type for the
    // lambda's result to be deduced.
    const auto stuckBall = [&] {
        for (const auto& child : scene->star()->children())
            if (child->name() == AABBScene::kStuckName) return child;
        return std::shared_ptr<SKNode>();
    }();
    ASSERT_TRUE(stuckBall);
    const CGPoint at = stuckBall->position();
    // With a radius of 10 the reach would be 21.5, and the ball is tried at 21.45 and 21.55.
    const double reach = 2 * (r + 0.75);
    // The ball becomes a child of the star so that its position is in the same coordinates as the
    // stuck ball's; it has to leave its old parent before it is added to another.
    ball->removeFromParent();
    scene->star()->addChild(ball);
    ball->setPosition(CGPointMake(at.x + reach - 0.05, at.y));
    EXPECT_TRUE(scene->didLaunchBallConflict(ball));
    ball->setPosition(CGPointMake(at.x + reach + 0.05, at.y));
    EXPECT_FALSE(scene->didLaunchBallConflict(ball));

    // Two balls touching end the game at once; the edge loop around the scene counts for nothing.
    auto edge = scene->physicsBody();
    ASSERT_TRUE(edge);
    // The contacts are made by hand and given straight to the handler, so the result does not
    // depend on a physics step finding them.
    scene->didBeginContact(
        std::make_shared<SKPhysicsContact>(edge, stuckBall->physicsBody(), CGPointZero, CGVector{0, 1}, 0));
    EXPECT_FALSE(scene->isGameOver());
    scene->didBeginContact(std::make_shared<SKPhysicsContact>(ball->physicsBody(), stuckBall->physicsBody(),
                                                              CGPointZero, CGVector{0, 1}, 0));
    EXPECT_TRUE(scene->isGameOver());
    EXPECT_FALSE(scene->ballInLaunch());

    // Fired so that a stuck ball turns into the bottom as the shot arrives: lost, level index 0 kept.
    start(0, false);
    const double omega = -kPi / 2; // level 1 turns clockwise at 90 degrees a second
    const double flight = scene->levelParam().durationOfLaunchBall;
    // The stuck ball must stand where the turn during the flight brings it to the bottom. For a
    // flight of 0.1 s it turns -0.157, so the aim is -1.571 + 0.157 = -1.414.
    const double aim = -kPi / 2 - omega * flight;
    bool fired = false;
    for (int frame = 0; frame < 600 && !fired; ++frame) {
        // The remainder brings the difference into -pi to pi, so full turns do not matter. The
        // window is 0.04 wide and a frame turns about 0.026, so a ball cannot jump over it between
        // two frames.
        for (double angle : stuckAngles())
            if (std::fabs(std::remainder(angle - aim, 2 * kPi)) < 0.02) fired = true;
        if (fired)
            touch();
        else
            RunLoop::main().runFor(kFrame);
    }
    ASSERT_TRUE(fired);
    RunLoop::main().runFor(0.1);
    EXPECT_TRUE(scene->isGameOver());
    EXPECT_EQ(storedLevel(), 0);
    RunLoop::main().runFor(1.5);
    ASSERT_TRUE(overScene());
    EXPECT_EQ(overScene()->score(), 0);
}

TEST_F(AABBSceneTest, AlternatingFlightsAndTheBlinkingLevel) {
    start(90, true);
    EXPECT_EQ(scene->score(), 90);
    const auto flightTime = [&] {
        // A fatal assertion cannot be used in a lambda that returns a value, so a failed shot is
        // only recorded here.
        EXPECT_TRUE(fireWhen(true));
        // Starts at one frame because touch() has already run it; the limit of 3 s ends the loop
        // if the flight never does.
        double t = kFrame;
        while (scene->ballInLaunch() && t < 3) {
            RunLoop::main().runFor(kFrame);
            t += kFrame;
        }
        return t;
    };
    // Each call fires a shot, so the order of these three lines is the alternation itself: short,
    // long, short.
    EXPECT_LT(flightTime(), 0.15);
    EXPECT_NEAR(flightTime(), 1.2, 0.05);
    EXPECT_LT(flightTime(), 0.15);

    // Level 93 blinks: shown 0.1 s in, hidden from 0.7 s to 1.2 s.
    start(92, true);
    EXPECT_EQ(scene->levelParam().type, 1);
    // With the frame run by start(), the three looks fall at about 0.14 s, 0.84 s and 1.34 s:
    // shown, inside the hidden span and after it.
    RunLoop::main().runFor(0.12);
    EXPECT_NEAR(scene->star()->alpha(), 1, 0.01);
    RunLoop::main().runFor(0.7);
    EXPECT_NEAR(scene->star()->alpha(), 0, 0.01);
    RunLoop::main().runFor(0.5);
    EXPECT_GT(scene->star()->alpha(), 0.5);
}

TEST_F(AABBSceneTest, StoredLevelsOutsideTheTablePlayFromTheNearestLevel) {
    // Capturing begins before start(), as the warning is logged while the game is being opened.
    LogCapture log;
    start(150, true);
    EXPECT_EQ(scene->score(), 99);
    EXPECT_TRUE(log.contains("Level index 150 is outside 0...99", LogFlagWarning));
    start(-3, false);
    EXPECT_EQ(scene->score(), 0);
}

TEST_F(AABBSceneTest, TheGuideShowsOncePerInstallationAndClosesInput) {
    // Undoes what SetUp set, and must come before start() for the guide to appear.
    BaseGameSetSharedObject::instance()->setGuided(false);
    start(0, true);
    EXPECT_TRUE(scene->hasTopNode());
    touch();
    EXPECT_FALSE(scene->ballInLaunch()) << "a touch under the guide fires nothing";
    RunLoop::main().runFor(2.6);
    EXPECT_FALSE(scene->hasTopNode());
    EXPECT_TRUE(BaseGameSetSharedObject::instance()->guided());
    start(0, true);
    EXPECT_FALSE(scene->hasTopNode());
}

TEST_F(AABBSceneTest, PassingTheLastLevelShowsTheFinalAlertThenGoesHome) {
    auto host = std::make_shared<HomeHost>();
    BaseGameSetSharedObject::instance()->setDelegate(host);
    start(99, true);
    // Read before the first shot, so the loop's bound stays fixed while shots are fired.
    const std::int64_t launches = scene->levelParam().numOfLaunchBall;
    for (std::int64_t shot = 0; shot < launches; ++shot) {
        ASSERT_TRUE(fireWhen(true)) << "shot " << shot;
        RunLoop::main().runFor(0.15);
        ASSERT_FALSE(overScene()) << "shot " << shot;
    }
    EXPECT_TRUE(scene->isGameOver());
    EXPECT_TRUE(scene->hasTopNode()) << "the final alert";
    // The call home is pinned between 4.4 s and 4.6 s after the last shot's wait.
    RunLoop::main().runFor(4.4);
    EXPECT_EQ(host->homes, 0);
    RunLoop::main().runFor(0.2);
    EXPECT_EQ(host->homes, 1);
    // The index stays at 99 after the last pass, since the table ends there.
    EXPECT_EQ(storedLevel(), 99);
    // The shared object outlives this test, so the local host is taken off it before the next one
    // runs.
    BaseGameSetSharedObject::instance()->setDelegate(nullptr);
}

} // namespace
