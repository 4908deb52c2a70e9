/*
 * Checks tweened effects, screen shakes, delayed actions and timing curves against values worked
 * out separately in the tests. Most tests run an action on a node or its scene, step the frames to
 * a chosen time with the driver, and compare the node's position, scale or rotation there. An
 * action starts in the first frame run after it is added, so expected times are counted from that
 * frame. Values on the way are compared with a tolerance, while the end of a shake must match its
 * start exactly. One test lets the run loop drive the view instead, and the curves are called
 * directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "SpriteTestSupport.h"
#include "platform/core/RunLoop.h"
#include "platform/sprite/SKAction+SKTExtras.h"
#include "platform/sprite/SKAction.h"
#include "platform/sprite/SKSpriteNode.h"
#include "platform/sprite/SKTMoveEffect.h"
#include "platform/sprite/SKTRotateEffect.h"
#include "platform/sprite/SKTScaleEffect.h"
#include "platform/sprite/SKTTimingFunctions.h"
#include "support/LogCapture.h"

namespace {
// The driver is built from the scene, so the scene must stay declared above it. The scene is
// therefore already presented when SetUp adds the node.
struct TweenFixture : ::testing::Test {
    std::shared_ptr<SKScene> scene = SKScene::sceneWithSize(CGSizeMake(400, 400));
    std::shared_ptr<SKSpriteNode> node =
        SKSpriteNode::spriteNodeWithColor(UIColor::redColor(), CGSizeMake(10, 10));
    FrameDriver driver{scene};

    void SetUp() override { scene->addChild(node); }
};

// The expected shake at time t of d seconds: a sine of the given number of oscillations whose
// height falls in a straight line to zero. With amount 10, 3 oscillations and d = 1, t = 1/12 is
// the first crest: 10 * 1 * 11/12, about 9.17. It is zero at t = 0 and, but for rounding, at t =
// d.
double shakeOffset(double amount, int oscillations, double t, double d) {
    return amount * std::sin(2 * std::numbers::pi * oscillations * t / d) * (1 - t / d);
}
} // namespace

TEST_F(TweenFixture, MoveEffectFollowsTheTimingFunctionFrameByFrame) {
    node->setPosition(CGPointMake(10, 20));
    auto effect = SKTMoveEffect::effectWithNode(node, 1.0, CGPointMake(10, 20), CGPointMake(110, 60));
    effect->setTimingFunction(SKTTimingFunctions::quadraticEaseIn);
    auto action = SKActionSKTExtras::actionWithEffect(effect);
    EXPECT_DOUBLE_EQ(action->duration(), 1.0);
    node->runAction(action);
    for (int frame : {15, 30, 45, 60}) {
        // Runs every frame up to and including this one. Frame 0 starts the action at time 0, so
        // the elapsed time is exactly frame / 60.
        driver.runUntil(frame / 60.0);
        // Worked out in float, as the curve takes and returns float; hence the looser 1e-4 below.
        // At frame 30, p is 0.25 and the node is at (35, 30).
        const float p = SKTTimingFunctions::quadraticEaseIn(float(frame / 60.0));
        EXPECT_NEAR(node->position().x, 10 + 100 * p, 1e-4) << "frame " << frame;
        EXPECT_NEAR(node->position().y, 20 + 40 * p, 1e-4) << "frame " << frame;
    }
    // At the end p is 1, which float holds exactly, so the tighter tolerance applies.
    EXPECT_NEAR(node->position().x, 110, 1e-9);
    EXPECT_FALSE(node->hasActions());
}

// Three moves share the node: the effect's 100 and the short move's 30 add up to x = 130, and the
// third gives y = 50. An effect that wrote absolute positions would overwrite what the others had
// added.
TEST_F(TweenFixture, MoveEffectAddsItsChangeSoOtherMovesStayInEffect) {
    node->setPosition(CGPointMake(0, 0));
    auto effect = SKTMoveEffect::effectWithNode(node, 1.0, CGPointMake(0, 0), CGPointMake(100, 0));
    node->runAction(SKActionSKTExtras::actionWithEffect(effect));
    node->runAction(SKAction::moveByX(0, 50, 1.0));
    node->runAction(SKAction::moveByX(30, 0, 0.5));
    driver.runUntil(1.0);
    EXPECT_NEAR(node->position().x, 130, 1e-9);
    EXPECT_NEAR(node->position().y, 50, 1e-9);
}

TEST_F(TweenFixture, ScaleAndRotateEffectsSetAbsoluteValues) {
    // A starting scale that is neither effect's start nor end: if it leaked into the result, the
    // halfway 1.5 and 1.0 would be off.
    node->setScale(3);
    auto scale = SKTScaleEffect::effectWithNode(node, 0.5, CGPointMake(1, 2), CGPointMake(2, 0));
    auto rotate = SKTRotateEffect::effectWithNode(node, 0.5, 0, std::numbers::pi);
    node->runAction(SKAction::group(
        {SKActionSKTExtras::actionWithEffect(scale), SKActionSKTExtras::actionWithEffect(rotate)}));
    // Half of the 0.5 s: x is midway from 1 to 2, y midway from 2 to 0, and the angle is a quarter
    // turn of the half turn.
    driver.runUntil(0.25);
    EXPECT_NEAR(node->xScale(), 1.5, 1e-6);
    EXPECT_NEAR(node->yScale(), 1.0, 1e-6);
    EXPECT_NEAR(node->zRotation(), std::numbers::pi / 2, 1e-6);
    driver.runUntil(0.5);
    EXPECT_DOUBLE_EQ(node->xScale(), 2);
    EXPECT_DOUBLE_EQ(node->yScale(), 0);
    EXPECT_NEAR(node->zRotation(), std::numbers::pi, 1e-6);
}

TEST_F(TweenFixture, EffectWithoutDurationOrNodeIsHarmless) {
    // Zero duration: the end value at once.
    auto instant = SKTScaleEffect::effectWithNode(node, 0, CGPointMake(1, 1), CGPointMake(4, 4));
    node->runAction(SKActionSKTExtras::actionWithEffect(instant));
    // A single frame both starts and finishes the action.
    driver.step();
    EXPECT_DOUBLE_EQ(node->xScale(), 4);
    EXPECT_FALSE(node->hasActions());

    // The effect holds its node weakly: once the node is gone the action still ends on time.
    auto gone = SKSpriteNode::spriteNodeWithColor(UIColor::redColor(), CGSizeMake(1, 1));
    auto effect = SKTMoveEffect::effectWithNode(gone, 0.5, CGPointZero, CGPointMake(10, 10));
    EXPECT_EQ(effect->node(), gone);
    gone.reset();
    EXPECT_EQ(effect->node(), nullptr);
    bool done = false;
    // Run by the fixture's node, since the effect's own node no longer exists to run anything.
    node->runAction(SKActionSKTExtras::actionWithEffect(effect), [&] { done = true; });
    // One frame has been run, so now() is 1/60 and the action starts in frame 1; half a second
    // later is frame 31, the last one run here.
    driver.runUntil(driver.now() + 0.5);
    EXPECT_TRUE(done);

    LogCapture log(true);
    // A null effect gives a null action and an error in the log.
    EXPECT_EQ(SKActionSKTExtras::actionWithEffect(nullptr), nullptr);
    EXPECT_TRUE(log.contains("nil effect", LogFlagError));
}

TEST_F(TweenFixture, ScreenShakeFollowsTheDecayingSineAndEndsExactlyWhereItBegan) {
    // The shaken node need not be the one running the action (games shake their world from the scene).
    node->setPosition(CGPointMake(123.456, 78.9));
    // Kept for an exact comparison at the end; summing up small moves could leave a rounding error
    // in coordinates such as 123.456.
    const CGPoint origin = node->position();
    scene->runAction(SKActionSKTExtras::screenShakeWithNode(node, CGPointMake(10, -4), 3, 1.0));
    // Every seventh frame from 1 to 57 samples the curve at varied phases, on both sides of the
    // origin. The y amount is negative, so y swings against x.
    for (int frame = 1; frame < 60; frame += 7) {
        driver.runUntil(frame / 60.0);
        const double t = frame / 60.0;
        EXPECT_NEAR(node->position().x, origin.x + shakeOffset(10, 3, t, 1.0), 1e-9) << "frame " << frame;
        EXPECT_NEAR(node->position().y, origin.y + shakeOffset(-4, 3, t, 1.0), 1e-9) << "frame " << frame;
    }
    driver.runUntil(1.0);
    EXPECT_EQ(node->position(), origin);
    // Asks the scene, because that is where the action runs; the node is only moved by it.
    EXPECT_FALSE(scene->hasActions());
}

TEST_F(TweenFixture, ScreenShakeRunAgainShakesAboutTheNewPosition) {
    auto shake = SKActionSKTExtras::screenShakeWithNode(node, CGPointMake(5, 5), 2, 0.5);
    // Moved after the shake was made but before it runs, so the shake must take its origin when it
    // starts, not when it is created.
    node->setPosition(CGPointMake(1, 1));
    node->runAction(shake);
    driver.runUntil(0.5);
    EXPECT_EQ(node->position(), CGPointMake(1, 1));
    node->setPosition(CGPointMake(50, 60));
    // The same action object is used again from a new place, twice in a row: the second pass has
    // to start where the first one ended.
    node->runAction(SKAction::repeatAction(shake, 2));
    // The driver is at frame 31 by now, so seven steps end on frame 37, six frames after the
    // start. The offset there is 5 * sin(0.8 pi) * 0.8, about 2.35.
    driver.steps(7); // the first of them starts the action: 0.1 s in
    EXPECT_NEAR(node->position().x, 50 + shakeOffset(5, 2, 0.1, 0.5), 1e-9);
    // Brings the elapsed time to 66 frames, 1.1 s, past the two passes of 0.5 s.
    driver.steps(60);
    EXPECT_EQ(node->position(), CGPointMake(50, 60));
}

TEST(TweeningKitOnTheRunLoop, ScreenShakeOnTheManualClockEndsExactlyAtTheStart) {
    RunLoop::main().useManualClock();
    auto scene = SKScene::sceneWithSize(CGSizeMake(400, 400));
    auto world = SKNode::node();
    // Neither 0.1 nor 0.2 has an exact binary form, so the exact comparison at the end would show
    // any rounding left behind by the shake.
    world->setPosition(CGPointMake(0.1, 0.2));
    scene->addChild(world);
    auto view = SKView::viewWithFrame(CGRectMake(0, 0, 400, 400));
    view->presentScene(scene);
    // The view takes its frames from the run loop here, so frame times need not fall exactly on
    // the shake's end.
    view->startRunning();
    bool done = false;
    scene->runAction(SKActionSKTExtras::screenShakeWithNode(world, CGPointMake(8, 8), 4, 0.7),
                     [&] { done = true; });
    RunLoop::main().runFor(0.35);
    EXPECT_NE(world->position(), CGPointMake(0.1, 0.2));
    // 0.85 s in all, past the 0.7 s of the shake, so its completion block must have run.
    RunLoop::main().runFor(0.5);
    view->stopRunning();
    EXPECT_TRUE(done);
    EXPECT_EQ(world->position(), CGPointMake(0.1, 0.2));
}

TEST_F(TweenFixture, AfterDelayActsOnceTheWaitIsOver) {
    int blocks = 0;
    node->runAction(SKActionSKTExtras::afterDelayRunBlock(0.5, [&] { ++blocks; }));
    // A move of zero duration, so the node jumps to 40 in the very frame in which the wait ends.
    node->runAction(SKActionSKTExtras::afterDelayPerform(0.25, SKAction::moveToX(40, 0)));
    // Rounds to frame 14, the last before the delay is over; 0.25 is frame 15. In the same way
    // 0.49 and 0.5 below are frames 29 and 30.
    driver.runUntil(0.24);
    EXPECT_EQ(node->position().x, 0);
    driver.runUntil(0.25);
    EXPECT_EQ(node->position().x, 40);
    driver.runUntil(0.49);
    EXPECT_EQ(blocks, 0);
    driver.runUntil(0.5);
    EXPECT_EQ(blocks, 1);
}

TEST(SKTTimingFunctions, EveryCurveRunsFromZeroToOne) {
    using namespace SKTTimingFunctions;
    struct Curve {
        const char* name;
        float (*f)(float);
        // An ease-in and its ease-out mirror each other, so their halves add up to 1 (cubic: 0.125
        // and 0.875), and the in-out curves pass through 0.5.
        float half; // the value at t = 0.5
    };
    const Curve curves[] = {
        {"linear", linear, 0.5f},
        {"smoothstep", smoothstep, 0.5f},
        {"quadraticEaseIn", quadraticEaseIn, 0.25f},
        {"quadraticEaseOut", quadraticEaseOut, 0.75f},
        {"quadraticEaseInOut", quadraticEaseInOut, 0.5f},
        {"cubicEaseIn", cubicEaseIn, 0.125f},
        {"cubicEaseOut", cubicEaseOut, 0.875f},
        {"cubicEaseInOut", cubicEaseInOut, 0.5f},
        {"quarticEaseIn", quarticEaseIn, 0.0625f},
        {"quarticEaseOut", quarticEaseOut, 0.9375f},
        {"quarticEaseInOut", quarticEaseInOut, 0.5f},
        {"quinticEaseIn", quinticEaseIn, 0.03125f},
        {"quinticEaseOut", quinticEaseOut, 0.96875f},
        {"quinticEaseInOut", quinticEaseInOut, 0.5f},
        {"sineEaseIn", sineEaseIn, 0.29289322f},
        {"sineEaseOut", sineEaseOut, 0.70710678f},
        {"sineEaseInOut", sineEaseInOut, 0.5f},
        {"circularEaseIn", circularEaseIn, 0.13397460f},
        {"circularEaseOut", circularEaseOut, 0.86602540f},
        {"circularEaseInOut", circularEaseInOut, 0.5f},
        {"exponentialEaseIn", exponentialEaseIn, 0.03125f},
        {"exponentialEaseOut", exponentialEaseOut, 0.96875f},
        {"exponentialEaseInOut", exponentialEaseInOut, 0.5f},
        {"elasticEaseIn", elasticEaseIn, -0.02209709f},
        {"elasticEaseOut", elasticEaseOut, 1.02209709f},
        {"elasticEaseInOut", elasticEaseInOut, 0.5f},
        {"backEaseIn", backEaseIn, -0.0876975f},
        {"backEaseOut", backEaseOut, 1.0876975f},
        {"backEaseInOut", backEaseInOut, 0.5f},
        {"bounceEaseIn", bounceEaseIn, 0.234375f},
        {"bounceEaseOut", bounceEaseOut, 0.765625f},
        {"bounceEaseInOut", bounceEaseInOut, 0.5f},
    };
    // The tolerance allows for float rounding; the name in the message tells which curve failed.
    for (const auto& c : curves) {
        EXPECT_NEAR(c.f(0), 0, 2e-6) << c.name;
        EXPECT_NEAR(c.f(0.5f), c.half, 2e-6) << c.name;
        EXPECT_NEAR(c.f(1), 1, 2e-6) << c.name;
    }
    // The overshooting ones leave 0...1 on the way.
    EXPECT_GT(backEaseOut(0.6f), 1.05f);
    // Pulls back below zero before moving forward.
    EXPECT_LT(backEaseIn(0.4f), -0.05f);
    EXPECT_GT(elasticEaseOut(0.15f), 1.1f);
}
