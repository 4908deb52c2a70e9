/*
 * Pins the easing curves to numeric values, then drives the TavikAction recipes on a real sprite
 * node and reads back its position, scale, rotation and alpha. The recipe tests share one scene,
 * node and frame driver, rebuilt for each test. An action goes through three stages: building it
 * (which may already change the node), a first frame that starts it with no time elapsed, then
 * frames of 1/60 s. Expected values are therefore checked at whole frame counts after that first
 * frame. Where a test must prove an exact length, it stops one frame short, checks, and steps once
 * more.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/EasingCurves.h"
#include "engine/TavikAction.h"
#include "platform/sprite/SKAction.h"
#include "platform/sprite/SKSpriteNode.h"
#include "platform/sprite/SpriteTestSupport.h"
#include "platform/ui/UIScreen.h"
#include "support/LogCapture.h"

namespace {
// The node's size and place make the four edge distances differ, so a recipe that used the wrong
// edge would give a wrong number.
struct ActionFixture : ::testing::Test {
    // Landscape on purpose: the top and right moves go by the screen, not by the scene.
    std::shared_ptr<SKScene> scene = SKScene::sceneWithSize(CGSizeMake(1000, 300));
    std::shared_ptr<SKSpriteNode> node =
        SKSpriteNode::spriteNodeWithColor(UIColor::redColor(), CGSizeMake(60, 40));
    // Declared after the scene because members are initialised in order and the driver is built
    // from it.
    FrameDriver driver{scene};

    void SetUp() override {
        node->setPosition(CGPointMake(130, 200)); // frame x 100...160, y 180...220
        scene->addChild(node);
    }
    // The frame that starts an action just run (with no elapsed time).
    void begin() { driver.step(); }
    // Frames worth `seconds` of the running actions' time.
    void runFor(double seconds) { driver.steps(int(std::lround(seconds * 60))); }
};

// The tilt of a plain swing, 22.5 degrees; the swing combined with a struggle uses the smaller 15
// degrees below.
const double kPi8 = std::numbers::pi / 8;
const double kPi12 = std::numbers::pi / 12;
} // namespace

// The rows follow the order of kEasingCurves, so adding, removing or reordering a curve there
// means changing this table too.
TEST(EasingCurves, ValuesAtTheStartTheMiddleAndTheEnd) {
    struct Row {
        const char* name;
        EasingCurve curve;
        float start, half, end;
    };
    const Row rows[] = {
        {"EaseLinear", EaseLinear, 0, 0.5f, 1},
        {"EaseQuadOut", EaseQuadOut, 0, 0.75f, 1},
        {"EaseCubicIn", EaseCubicIn, 0, 0.125f, 1},
        {"EaseCubicOut", EaseCubicOut, 0, 0.875f, 1},
        {"EaseSineIn", EaseSineIn, 0, 0.29289322f, 1},
        {"EaseSineOut", EaseSineOut, 0, 0.70710678f, 1},
        {"EaseElasticOut", EaseElasticOut, 0, 1.02209709f, 1},
        {"EaseBackOut", EaseBackOut, 0, 1.08769751f, 1},
        {"EaseDampedBounce", EaseDampedBounce, 0, 0.35355339f, 0},
    };
    // An assertion rather than an expectation: the loop indexes both tables with one counter and
    // must not run past the shorter one.
    ASSERT_EQ(std::size(rows), kEasingCurves.size());
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Row& r = rows[i];
        EXPECT_EQ(kEasingCurves[i], r.curve) << r.name << " out of order";
        // The ends need an absolute tolerance: next to an expected 0, a relative comparison would
        // reject even a residue of 3e-9, which the damped bounce leaves at 1.
        EXPECT_NEAR(r.curve(0), r.start, 2e-7) << r.name;
        EXPECT_FLOAT_EQ(r.curve(0.5f), r.half) << r.name;
        EXPECT_NEAR(r.curve(1), r.end, 2e-7) << r.name;
    }
    // Exact where single precision gives exact values.
    EXPECT_EQ(EaseSineIn(1), 1.0f);
    EXPECT_EQ(EaseSineOut(1), 1.0f);
    EXPECT_EQ(EaseBackOut(1), 1.0f);
    EXPECT_EQ(EaseQuadOut(0.5f), 0.75f);
}

// The comparison is relative on purpose: an exact 0, or the far smaller residue of a
// double-precision sine, fails it. The expected value is about an eighth of the sine's size,
// 2.4e-8 / 8 = 3e-9.
TEST(EasingCurves, SineArgumentsAreRoundedToSinglePrecision) {
    // 3 pi rounded to a float is 9.424778: its sine is about -2.4e-8, where the exact 3 pi's would be
    // about 1e-16. So the bounce ends a few billionths above 0.
    EXPECT_FLOAT_EQ(EaseDampedBounce(1), 2.98122016e-09f);
}

TEST(EasingCurves, ShapesOfTheOvershootingAndBouncingCurves) {
    // Back out: passes 1 where u = 1.70158 / 2.70158, peaks near 1.10 at about t = 0.58.
    const float cross = 1 - 1.70158f / 2.70158f;
    // Here u is 1 - t, so the crossing is at t = 1 - 0.630 = 0.370; the two samples, 0.36 and
    // 0.38, lie on either side of it.
    EXPECT_LT(EaseBackOut(cross - 0.01f), 1);
    EXPECT_GT(EaseBackOut(cross + 0.01f), 1);
    EXPECT_NEAR(EaseBackOut(0.58f), 1.10f, 0.005f);

    // Damped bounce: humps near 0.14, 0.48, 0.81 of about 0.72, 0.36, 0.18; zero at 1/3 and 2/3.
    EXPECT_NEAR(EaseDampedBounce(0.14f), 0.72f, 0.01f);
    EXPECT_NEAR(EaseDampedBounce(0.48f), 0.36f, 0.01f);
    EXPECT_NEAR(EaseDampedBounce(0.81f), 0.18f, 0.01f);
    EXPECT_NEAR(EaseDampedBounce(1.0f / 3), 0, 1e-6);
    EXPECT_NEAR(EaseDampedBounce(2.0f / 3), 0, 1e-6);

    // Elastic out: at the crests (every 2/13 of t) the swing about 1 is the envelope 2^(-10 t), halving
    // every 0.1, and alternates in sign.
    for (int k = 7; k <= 10; ++k) {
        // k = 7 gives t = 15/13 - 1 = 2/13, the first crest after the start, and k = 10 gives
        // 8/13. Odd k are the crests above 1.
        const float t = float(2 * k + 1) / 13 - 1;
        const float swing = EaseElasticOut(t) - 1;
        EXPECT_NEAR(std::fabs(swing), std::pow(2.0f, -10 * t), 2e-5) << t;
        EXPECT_EQ(swing > 0, k % 2 == 1) << t;
    }
}

TEST_F(ActionFixture, MoveInFromLeftJumpsOutThenOvershootsBackInPointThreeSeconds) {
    auto action = TavikAction::actionOfMoveInFromLeft(node);
    EXPECT_DOUBLE_EQ(node->position().x, -30); // right edge on x = 0
    EXPECT_DOUBLE_EQ(action->duration(), 0.3);
    node->runAction(action);
    double farthest = -1e9;
    // Nineteen steps for eighteen frames of motion, since step 0 only starts the action. Every
    // frame is sampled because the overshoot lies between the ends and would not show in the final
    // position.
    for (int i = 0; i <= 18; ++i) {
        driver.step();
        farthest = std::max(farthest, node->position().x);
        // Frame 9 is 0.15 s, half of the duration: -30 + 160 x 1.0877 is about 144, already past
        // the resting place at 130.
        if (i == 9) {
            EXPECT_NEAR(node->position().x, -30 + 160 * EaseBackOut(0.5f), 1e-4);
        }
    }
    EXPECT_GT(farthest, 140); // back-out overshoot of about 10%
    EXPECT_NEAR(node->position().x, 130, 1e-9);
    EXPECT_DOUBLE_EQ(node->position().y, 200);
    EXPECT_FALSE(node->hasActions());
}

// Each distance carries the frame's trailing edge just to the screen's edge: 160 to the left (the
// frame's right edge), 220 down (its top edge), H - 180 up (its bottom edge) and W - 100 to the
// right (its left edge).
TEST_F(ActionFixture, EdgeMovesStartAndEndByTheFrameAndTheMainScreen) {
    const CGRect screen = UIScreen::mainScreen().bounds();
    const double W = CGRectGetWidth(screen), H = CGRectGetHeight(screen);
    ASSERT_NE(H, 300); // the scene's height would give another answer
    using Builder = TavikAction::Action (*)(const TavikAction::Node&, double, const SKTTimingFunction&);
    struct Row {
        const char* stem;
        Builder build;
        CGPoint start, end;
        bool movedAtOnce;
    };
    const Row rows[] = {
        {"moveInFromBottom", TavikAction::actionOfMoveInFromBottom, {130, 200 - 220}, {130, 200}, true},
        {"moveOutToBottom", TavikAction::actionOfMoveOutToBottom, {130, 200}, {130, 200 - 220}, false},
        {"moveInFromTop", TavikAction::actionOfMoveInFromTop, {130, 200 + H - 180}, {130, 200}, true},
        {"moveOutToTop", TavikAction::actionOfMoveOutToTop, {130, 200}, {130, 200 + H - 180}, false},
        {"moveInFromLeft", TavikAction::actionOfMoveInFromLeft, {130 - 160, 200}, {130, 200}, true},
        {"moveOutToLeft", TavikAction::actionOfMoveOutToLeft, {130, 200}, {130 - 160, 200}, false},
        {"moveInFromRight", TavikAction::actionOfMoveInFromRight, {130 + W - 100, 200}, {130, 200}, true},
        {"moveOutToRight", TavikAction::actionOfMoveOutToRight, {130, 200}, {130 + W - 100, 200}, false},
    };
    for (const auto& r : rows) {
        // The previous row may have left the node off screen, and the builders measure from its
        // current frame, so it goes back before each build.
        node->removeAllActions();
        node->setPosition(CGPointMake(130, 200));
        auto action = r.build(node, 0.5, SKTTimingFunctions::linear);
        // Checked before the action is run: a move in has displaced the node by now, a move out
        // has not touched it.
        EXPECT_EQ(node->position(), r.movedAtOnce ? r.start : CGPointMake(130, 200)) << r.stem;
        node->runAction(action);
        begin();
        runFor(0.25);
        EXPECT_NEAR(node->position().x, (r.start.x + r.end.x) / 2, 1e-6) << r.stem;
        EXPECT_NEAR(node->position().y, (r.start.y + r.end.y) / 2, 1e-6) << r.stem;
        runFor(0.25);
        EXPECT_NEAR(node->position().x, r.end.x, 1e-9) << r.stem;
        EXPECT_NEAR(node->position().y, r.end.y, 1e-9) << r.stem;
    }
    // Out past the top: the bottom edge ends on the screen's height, not the scene's.
    node->setPosition(CGPointMake(130, 200));
    TavikAction::moveOutToTop(node);
    begin();
    runFor(0.3);
    EXPECT_NEAR(CGRectGetMinY(node->frame()), H, 1e-9);
}

// The displacement belongs to building, not running, so a caller that builds a move in and drops
// it has a node with its top edge on y = 0.
TEST_F(ActionFixture, MoveInLeavesTheNodeOutsideEvenIfNeverRun) {
    EXPECT_NE(TavikAction::actionOfMoveInFromBottom(node, 1.0), nullptr);
    driver.steps(10);
    EXPECT_DOUBLE_EQ(CGRectGetMaxY(node->frame()), 0);
    EXPECT_FALSE(node->hasActions());
}

TEST_F(ActionFixture, RunFormsStartAtOnceWithTheGivenTimingFunction) {
    TavikAction::moveOutToLeft(node, 1.0, EaseCubicIn);
    EXPECT_TRUE(node->hasActions());
    begin();
    runFor(0.5);
    // EaseCubicIn(0.5) is 0.125, so the node has covered 20 of its 160 points and is at x = 110.
    EXPECT_NEAR(node->position().x, 130 - 160 * EaseCubicIn(0.5f), 1e-4);
}

// The times are whole frames (0.25 s is 15, 0.35 s is 21), which lets the last frame be checked on
// its own. repeatStruggle is back at 1 after twice the 0.4 s it is given, and goes on.
TEST_F(ActionFixture, ScaleRecipesSetTheirStartScaleAndLastTheirTimes) {
    struct Row {
        const char* name;
        std::function<void()> run;
        double startScale, total, endScale;
        bool stillRunning;
    };
    const Row rows[] = {
        {"popup", [&] { TavikAction::popup(node); }, 0.5, 0.25, 1.0, false},
        {"pushBack", [&] { TavikAction::pushBack(node); }, 1.0, 0.25, 0.0, false},
        {"struggle", [&] { TavikAction::struggle(node); }, 0.7, 0.35, 1.0, false},
        {"repeatStruggle", [&] { TavikAction::repeatStruggle(node, 0.4); }, 1.0, 0.8, 1.0, true},
    };
    for (const auto& r : rows) {
        node->removeAllActions();
        // A scale that no recipe starts from, so the checks below pass only if the recipe itself
        // sets the start scale, before any frame.
        node->setScale(0.3);
        r.run();
        EXPECT_DOUBLE_EQ(node->xScale(), r.startScale) << r.name;
        EXPECT_DOUBLE_EQ(node->yScale(), r.startScale) << r.name;
        begin();
        runFor(r.total - 1.0 / 60);
        EXPECT_NE(node->xScale(), r.endScale) << r.name << " ended early";
        driver.step();
        EXPECT_NEAR(node->xScale(), r.endScale, 1e-9) << r.name;
        EXPECT_EQ(node->hasActions(), r.stillRunning) << r.name;
    }
    EXPECT_EQ(node->parent(), scene); // pushBack shrinks, never removes
}

TEST_F(ActionFixture, PopupPeaksAtOnePointZeroFiveAfterItsEaseOutLeg) {
    auto action = TavikAction::actionOfPopup(node);
    EXPECT_DOUBLE_EQ(node->xScale(), 0.5);
    EXPECT_DOUBLE_EQ(action->duration(), 0.25);
    node->runAction(action);
    begin();
    // The rise from 0.5 takes 0.15 s of the 0.25 s, leaving 0.1 s for the drop from 1.05 to 1; the
    // later sample is half-way through that drop.
    runFor(0.15);
    EXPECT_NEAR(node->xScale(), 1.05, 1e-9);
    runFor(0.05);
    // Ease-in on the way down: less than half of the drop by half time.
    EXPECT_GT(node->xScale(), 1.025);
}

// A pass is 1.6 s: 0.8 s to -pi/8, then 0.8 s to +pi/8. Three passes take 4.8 s and leave the node
// tilted at +pi/8, not upright.
TEST_F(ActionFixture, SwingCountsItsPassesOrSwingsForever) {
    TavikAction::swing(node, 3);
    begin();
    runFor(0.8);
    EXPECT_NEAR(node->zRotation(), -kPi8, 1e-9);
    runFor(4.0);
    EXPECT_NEAR(node->zRotation(), kPi8, 1e-9);
    EXPECT_FALSE(node->hasActions());

    TavikAction::swing(node);
    begin();
    runFor(100);
    EXPECT_TRUE(node->hasActions());
    EXPECT_NEAR(node->zRotation(), -kPi8, 1e-6); // 100 s = 62.5 passes: at the end of a -pi/8 leg
}

// A beat is 0.4 s up to scale 2 and 0.4 s down to 0.7, tilting one way and then the other. Two
// beats and a settle of 0.4 s make 2 x 0.8 + 0.4 = 2 s.
TEST_F(ActionFixture, SwingAndStruggleLastsTwoSecondsForTwoBeatsAndSettles) {
    TavikAction::swingAndStruggle(node, 2);
    EXPECT_DOUBLE_EQ(node->xScale(), 0.7);
    begin();
    runFor(0.4);
    EXPECT_NEAR(node->xScale(), 2.0, 1e-9);
    EXPECT_NEAR(node->zRotation(), -kPi12, 1e-9);
    runFor(0.4);
    EXPECT_NEAR(node->xScale(), 0.7, 1e-9);
    EXPECT_NEAR(node->zRotation(), kPi12, 1e-9);
    // What remains is the second beat, 0.8 s, and the settle, 0.4 s; only the settle brings scale
    // and rotation back to 1 and 0.
    runFor(1.2 - 1.0 / 60);
    EXPECT_TRUE(node->hasActions());
    driver.step();
    EXPECT_FALSE(node->hasActions());
    EXPECT_NEAR(node->xScale(), 1.0, 1e-9);
    EXPECT_NEAR(node->yScale(), 1.0, 1e-9);
    EXPECT_NEAR(node->zRotation(), 0, 1e-9);

    // No beats: straight to the settle.
    TavikAction::swingAndStruggle(node, -1);
    begin();
    runFor(0.4);
    EXPECT_FALSE(node->hasActions());
    EXPECT_NEAR(node->xScale(), 1.0, 1e-9);
}

// The given alpha is applied at the call, and 0.5 s is the length of one fade, so a full cycle
// takes 1 s.
TEST_F(ActionFixture, ShrinkNodeFadesForeverBetweenItsAlphaAndOne) {
    TavikAction::shrinkNode(node, 0.2, 0.5);
    EXPECT_DOUBLE_EQ(node->alpha(), 0.2);
    EXPECT_DOUBLE_EQ(node->xScale(), 1); // despite its name
    begin();
    runFor(0.25);
    EXPECT_NEAR(node->alpha(), 0.6, 1e-9); // linear
    runFor(0.25);
    EXPECT_NEAR(node->alpha(), 1.0, 1e-9);
    runFor(0.5);
    EXPECT_NEAR(node->alpha(), 0.2, 1e-9);
    runFor(10);
    EXPECT_TRUE(node->hasActions());
}

TEST_F(ActionFixture, BounceHopsThreeTimesAndRestsAtItsStartBetweenWaits) {
    TavikAction::bounceNode(node, CGPointMake(0, 100), 2, 1.0);
    // The first hop's peak, near 0.14 of 1.5 s.
    double peak = 0;
    // Covers the first 0.3 s, enough for the peak at about 0.14 x 1.5 = 0.21 s, where 0.72 of the
    // 100-point offset is 72.
    for (int i = 0; i <= 18; ++i) {
        driver.step();
        peak = std::max(peak, node->position().y - 200);
    }
    EXPECT_NEAR(peak, 72, 1.5);
    // Completes the 1.5 s of hopping. The tolerance is wider than for the moves because the
    // curve's end residue of 3e-9 is multiplied by the offset of 100.
    runFor(1.5 - 18.0 / 60);
    EXPECT_NEAR(node->position().y, 200, 1e-6);
    // A wait of 1 s, the second hopping of 1.5 s and another wait of 1 s: the last pass also keeps
    // its wait, so the action outlives the visible motion.
    runFor(3.5 - 1.0 / 60);
    EXPECT_TRUE(node->hasActions());
    driver.step();
    EXPECT_FALSE(node->hasActions()); // two passes of 1.5 s + 1 s
    EXPECT_NEAR(node->position().y, 200, 1e-6);

    // A negative count repeats forever, and with no wait the passes follow each other directly, so
    // every 1.5 s the node is back at its start.
    TavikAction::bounceNode(node, CGPointMake(10, 0), -1, 0);
    begin();
    for (int pass = 0; pass < 5; ++pass)
        runFor(1.5);
    EXPECT_TRUE(node->hasActions());
    EXPECT_NEAR(node->position().x, 130, 1e-6);
}

TEST_F(ActionFixture, BounceDefaultsToEightSecondWaitsForever) {
    TavikAction::bounceNode(node, CGPointMake(0, 50));
    begin();
    // 0.2 s into the second pass is 0.13 of its 1.5 s, close to the first hump, where the height
    // is about 0.72 x 50 = 36 points.
    runFor(1.5 + 8.0 + 0.2);
    EXPECT_GT(node->position().y, 210); // the second pass is hopping again
    EXPECT_TRUE(node->hasActions());
}

TEST_F(ActionFixture, ActionOfBounceNodeIsReturnedNotRun) {
    auto action = TavikAction::actionOfBounceNode(node, CGPointMake(0, 100), 0.6, 3);
    EXPECT_FALSE(node->hasActions());
    EXPECT_NEAR(action->duration(), 1.8, 1e-12);
    // A count of zero means forever here, unlike the press and scale builders below, where no
    // beats give an action of no length.
    EXPECT_TRUE(std::isinf(TavikAction::actionOfBounceNode(node, CGPointMake(0, 1), 0.6, 0)->duration()));
}

TEST_F(ActionFixture, PressNodeSquashesAndStretchesInFourLegsPerBeat) {
    // Two seconds in four beats: sixteen legs of 0.125 s.
    auto twoSeconds = TavikAction::actionOfPressNode(node, 2.0, 4);
    EXPECT_FALSE(node->hasActions());
    EXPECT_NEAR(twoSeconds->duration(), 2.0, 1e-12);
    ASSERT_EQ(twoSeconds->actions().size(), 4u);
    for (const auto& beat : twoSeconds->actions()) {
        ASSERT_EQ(beat->actions().size(), 4u);
        for (const auto& leg : beat->actions())
            EXPECT_DOUBLE_EQ(leg->duration(), 0.125);
    }
    // No beats still give an action, not null, so the caller can run it without a special case.
    EXPECT_DOUBLE_EQ(TavikAction::actionOfPressNode(node, 2.0, 0)->duration(), 0);

    // Legs of 0.2 s (twelve frames) to sample on frame boundaries.
    node->runAction(TavikAction::actionOfPressNode(node, 3.2, 4));
    begin();
    runFor(0.1); // out along a sine ease-out...
    EXPECT_NEAR(node->xScale(), 1 + 0.2 * EaseSineOut(0.5f), 1e-6);
    EXPECT_NEAR(node->yScale(), 1 - 0.2 * EaseSineOut(0.5f), 1e-6);
    runFor(0.1);
    EXPECT_NEAR(node->xScale(), 1.2, 1e-6);
    EXPECT_NEAR(node->yScale(), 0.8, 1e-6);
    runFor(0.1); // ...and back along a sine ease-in
    EXPECT_NEAR(node->xScale(), 1.2 - 0.2 * EaseSineIn(0.5f), 1e-6);
    runFor(0.1);
    EXPECT_NEAR(node->xScale(), 1.0, 1e-6);
    EXPECT_NEAR(node->yScale(), 1.0, 1e-6);
    // The third leg, ending 0.6 s in, swaps the axes: narrow and tall where the first leg was wide
    // and flat.
    runFor(0.2);
    EXPECT_NEAR(node->xScale(), 0.8, 1e-6);
    EXPECT_NEAR(node->yScale(), 1.2, 1e-6);
    // The second beat is weaker: amplitude EaseSineIn(3/4).
    runFor(0.4);
    // 1.0 s in, at the end of the fifth leg. The amplitude is about 0.617, so x reaches 1.123 and
    // y, counted up from its lower bound, 0.8 + 0.2 x 0.383 = 0.877.
    const double a = EaseSineIn(0.75f);
    EXPECT_NEAR(node->xScale(), 1 + 0.2 * a, 1e-6);
    EXPECT_NEAR(node->yScale(), 0.8 + 0.2 * (1 - a), 1e-6);
    runFor(2.2 - 1.0 / 60);
    EXPECT_TRUE(node->hasActions());
    driver.step();
    EXPECT_FALSE(node->hasActions());
    EXPECT_NEAR(node->xScale(), 1.0, 1e-6);
    EXPECT_NEAR(node->yScale(), 1.0, 1e-6);
}

// Two beats of four legs over 1.2 s make legs of 0.15 s. Odd legs end at a bound and even legs at
// 1, so the samples 0.3 s apart alternate between high and low.
TEST_F(ActionFixture, ScaleNodePulsesUniformlyBetweenItsBounds) {
    node->runAction(TavikAction::actionOfScaleNode(node, 1.2, 2));
    begin();
    runFor(0.15);
    EXPECT_NEAR(node->xScale(), 1.2, 1e-6);
    EXPECT_NEAR(node->yScale(), 1.2, 1e-6);
    runFor(0.3);
    EXPECT_NEAR(node->xScale(), 0.8, 1e-6);
    EXPECT_NEAR(node->yScale(), 0.8, 1e-6);
    // With two beats the second has amplitude EaseSineIn(1/2), about 0.293: it peaks near 1.059
    // and dips to about 0.941.
    const double a = EaseSineIn(0.5f);
    runFor(0.3);
    EXPECT_NEAR(node->xScale(), 1 + 0.2 * a, 1e-6);
    runFor(0.3);
    EXPECT_NEAR(node->yScale(), 0.8 + 0.2 * (1 - a), 1e-6);

    node->removeAllActions();
    // The bounds are passed low first, then high. The node is still at about 0.94 from the stopped
    // pulse, yet the first leg ends at exactly 3, so the bounds are scales to reach, not factors.
    node->runAction(TavikAction::actionOfScaleNode(node, 0.4, 1, 0.5, 3.0));
    begin();
    runFor(0.1);
    EXPECT_NEAR(node->xScale(), 3.0, 1e-6);
    runFor(0.2);
    EXPECT_NEAR(node->xScale(), 0.5, 1e-6);
    EXPECT_DOUBLE_EQ(TavikAction::actionOfScaleNode(node, 1.0, -2)->duration(), 0);
}

// The five calls must log exactly five errors, one each, whether the form returns an action or
// runs it. The capture has to exist before the first call.
TEST(TavikActionNil, NilNodeIsLoggedAndBuildsNothing) {
    LogCapture log(true);
    EXPECT_EQ(TavikAction::actionOfMoveInFromTop(nullptr), nullptr);
    EXPECT_EQ(TavikAction::actionOfPopup(nullptr), nullptr);
    EXPECT_EQ(TavikAction::actionOfPressNode(nullptr, 1, 1), nullptr);
    TavikAction::swing(nullptr, 1);
    TavikAction::moveOutToRight(nullptr);
    EXPECT_EQ(log.count("nil node", LogFlagError), 5);
}
