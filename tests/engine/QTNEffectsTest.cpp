/*
 * Runs scroll, fade and click effects on nodes and checks where each node ends up. Most tests put
 * a node into a scene shown by a view, attach an effect or action, and then step the view's frames
 * by hand, so elapsed time is exact and repeatable. Frames holds the scene, the view and the
 * running frame number; layerAt must place a node before release reads its position as the start
 * of the scroll. The fade and root tests call their code directly and need no frames.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/QTNFadeEffect.h"
#include "engine/QTNScrollEffect.h"
#include "engine/SKAction+QTNExtras.h"
#include "engine/SKNode+QTNExtras.h"
#include "platform/sprite/SKAction+SKTExtras.h"
#include "platform/sprite/SKAction.h"
#include "platform/sprite/SKScene.h"
#include "platform/sprite/SKSpriteNode.h"
#include "platform/sprite/SKView.h"

namespace {

// Frames at exact 1/60 s steps.
struct Frames {
    std::shared_ptr<SKScene> scene = SKScene::sceneWithSize(CGSizeMake(400, 400));
    std::shared_ptr<SKView> view = SKView::viewWithFrame(CGRectMake(0, 0, 400, 400));
    int frame = 0;
    Frames() { view->presentScene(scene); }
    // The time is computed afresh from the frame number, so rounding errors don't add up. The
    // first step is at time 0 and later calls continue from the last frame.
    void step() { view->stepFrame(frame++ / 60.0); }
    void run(double seconds) {
        // Adding 0.5 rounds to the nearest frame, so a product that lands just under a whole
        // number doesn't lose one.
        for (int i = 0; i < int(seconds * 60 + 0.5); ++i) {
            step();
        }
    }
};

const CGPoint kSideA = CGPointMake(0, 0);
const CGPoint kSideB = CGPointMake(0, 300);

std::shared_ptr<SKNode> layerAt(Frames& frames, CGPoint position) {
    auto node = SKNode::node();
    node->setPosition(position);
    frames.scene->addChild(node);
    return node;
}

// The scroll starts from wherever the node stands now and is bounded by the two sides, y 0 and
// 300. Callers pass effectOut when they need to ask the effect itself whether it has finished.
void release(const std::shared_ptr<SKNode>& node, CGPoint velocity, double limit,
             std::shared_ptr<QTNScrollEffect>* effectOut = nullptr) {
    auto effect =
        QTNScrollEffect::effectWithNode(node, 1.0, kSideA, kSideB, node->position(), velocity, limit);
    if (effectOut) {
        *effectOut = effect;
    }
    node->runAction(SKActionSKTExtras::actionWithEffect(effect), "SCROLL_ACTION_KEY");
}

} // namespace

TEST(QTNScrollEffectTest, SolveGivesTheLargerRoot) {
    // 0.5x² - 10x - 10 = 0 has the roots 10 ± √120, about 20.954 and -0.954.
    EXPECT_NEAR(QTNScrollEffect::solveWithA(0.5, -10, -10), 20.954, 1e-3);
}

TEST(QTNScrollEffectTest, SlowReleaseInsideNeverMoves) {
    Frames frames;
    auto node = layerAt(frames, CGPointMake(0, 100));
    std::shared_ptr<QTNScrollEffect> effect;
    release(node, CGPointMake(0, 0.4), 60, &effect);
    EXPECT_TRUE(effect->finished());
    EXPECT_EQ(effect->duration(), 0);
    // The action is still run although the effect is finished from the start; it must remove
    // itself without moving the node.
    frames.run(0.5);
    EXPECT_EQ(node->position().y, 100);
    EXPECT_EQ(node->actionForKey("SCROLL_ACTION_KEY"), nullptr);
}

TEST(QTNScrollEffectTest, ReleaseOnOrBeyondASideSettlesOnIt) {
    // One start is exactly on side A, the other 20 points beyond it but within the limit of 60.
    // The velocity points further outwards in both.
    for (double start : {0.0, -20.0}) {
        SCOPED_TRACE(start);
        Frames frames;
        auto node = layerAt(frames, CGPointMake(0, start));
        release(node, CGPointMake(0, -500), 60);
        frames.step(); // the action starts
        frames.step();
        EXPECT_EQ(node->position().y, 0);
        frames.run(0.1);
        EXPECT_EQ(node->position().y, 0);
        EXPECT_EQ(node->actionForKey("SCROLL_ACTION_KEY"), nullptr);
    }
}

TEST(QTNScrollEffectTest, FastFlickOvershootsWithinTheLimitAndEndsOnTheSide) {
    Frames frames;
    auto node = layerAt(frames, CGPointMake(0, 250));
    std::shared_ptr<QTNScrollEffect> effect;
    release(node, CGPointMake(0, 3000), 40, &effect);
    double farthest = 0;
    // The cap of 70 frames ends the loop even if the action stays attached.
    for (int i = 0; i < 70 && node->actionForKey("SCROLL_ACTION_KEY"); ++i) {
        frames.step();
        farthest = std::max(farthest, node->position().y);
    }
    EXPECT_GT(farthest, 300);
    EXPECT_LE(farthest, 340 + 1e-9);
    EXPECT_TRUE(effect->finished());
    EXPECT_EQ(node->position().y, 300);
}

TEST(QTNScrollEffectTest, SlowFlickStopsInsideWithoutSnapping) {
    Frames frames;
    auto node = layerAt(frames, CGPointMake(0, 100));
    std::shared_ptr<QTNScrollEffect> effect;
    // At 800 points/s² the glide takes 400 / 800 = 0.5 s, well within the second run below. One
    // frame at 400 points/s covers 6.7 points, hence the tolerance of 7.
    release(node, CGPointMake(0, 400), 60, &effect);
    frames.run(1.0);
    EXPECT_TRUE(effect->finished());
    // v^2 / (2 a) = 100 points of glide at 800 points/s^2, give or take one frame's step.
    EXPECT_NEAR(node->position().y, 200, 7);
    EXPECT_LT(node->position().y, 300);
}

TEST(QTNFadeEffectTest, LinearHalfWay) {
    Frames frames;
    auto node = layerAt(frames, CGPointZero);
    node->setAlpha(0);
    auto effect = QTNFadeEffect::effectWithNode(node, 1.0, 0, 1);
    effect->update(0.5f);
    EXPECT_DOUBLE_EQ(node->alpha(), 0.5);
}

TEST(QTNExtrasTest, ClickPressRestoresTheSpriteAndThenCallsTheHandler) {
    Frames frames;
    auto sprite = SKSpriteNode::spriteNodeWithColor(UIColor::whiteColor(), CGSizeMake(40, 20));
    frames.scene->addChild(sprite);
    int called = 0;
    SKNodeQTNExtras::qtn_afterClickPerformSelector(*sprite, [&] { ++called; });
    // Six frames reach 5/60 s, in the middle of the 0.16 s click; six more reach 11/60 s, past its
    // end.
    frames.run(0.1);
    EXPECT_EQ(called, 0);
    EXPECT_LT(sprite->xScale(), 1.0);
    frames.run(0.1);
    EXPECT_EQ(called, 1);
    EXPECT_DOUBLE_EQ(sprite->xScale(), 1.0);
    EXPECT_DOUBLE_EQ(sprite->colorBlendFactor(), 0);
    EXPECT_NEAR(SKActionQTNExtras::qtn_clickAction()->duration(), 0.16, 1e-12);
    // The centre is half the 40 by 20 size, whatever the sprite's position.
    EXPECT_EQ(SKNodeQTNExtras::center(*sprite).x, 20);
    EXPECT_EQ(SKNodeQTNExtras::center(*sprite).y, 10);
}
