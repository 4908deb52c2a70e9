// The engine's button sprite: click set-up, the three click effects on the frame clock, touches that fire
// the target's action, leaving the scene's targets, and the rounded form.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/TavikScene.h"
#include "engine/TavikSpriteNode.h"
#include "foundation/UIInfo.h"
#include "platform/graphics/UIImage.h"
#include "platform/sprite/SKAction.h"
#include "platform/sprite/SKCropNode.h"
#include "platform/sprite/SKScene.h"
#include "platform/sprite/SKShapeNode.h"
#include "platform/sprite/SKTexture.h"
#include "platform/sprite/SKView.h"
#include "support/LogCapture.h"

namespace tavikspritenodetest {

namespace {

using Node = std::shared_ptr<SKNode>;

// A 2 x 2 image takes 16 bytes, four to a pixel, and every one of them is set to `red`. The tests
// compare textures as shared pointers, so what matters is which object a node holds; the byte
// value only keeps the pictures apart.
std::shared_ptr<SKTexture> pixelTexture(std::uint8_t red) {
    return SKTexture::textureWithImage(UIImage::imageWithPixels(2, 2, std::vector<std::uint8_t>(16, red)));
}

// A record carries either a texture or a plain red colour. The test for the colour reads the
// texture back from `info`, because the parameter has already been moved from and would look
// empty.
std::shared_ptr<UIInfo> record(CGRect rect, std::shared_ptr<SKTexture> texture = nullptr) {
    auto info = std::make_shared<UIInfo>();
    info->setImageRect(rect);
    info->setTexture(std::move(texture));
    if (!info->texture()) info->setColor(UIColor::redColor());
    return info;
}

// A scene in a view, stepped at exact 1/60 s frames.
struct Stage {
    std::shared_ptr<SKScene> scene = SKScene::sceneWithSize(CGSizeMake(400, 400));
    std::shared_ptr<SKView> view = SKView::viewWithFrame(CGRectMake(0, 0, 400, 400));
    // Number of the next frame to step, so the latest frame shown is `frame - 1`.
    int frame = 0;
    Stage() { view->presentScene(scene); }
    // Time of the latest frame. `step()` raises the counter before `stepFrame` is entered, so a
    // block that runs inside frame 9 sees `frame` at 10 and reads 9 / 60 = 0.15.
    double now() const { return (frame - 1) / 60.0; }
    void step() { view->stepFrame(frame++ / 60.0); }
    // Frames until the clock shows `seconds` after the first frame.
    void runUntil(double seconds) {
        // The target frame itself is stepped too: 0.05 s gives frame 3, and the loop ends with the
        // counter at 4. Rounding keeps a product that falls just under a whole number from losing
        // a frame. A time already passed steps nothing.
        while (frame <= int(std::lround(seconds * 60)))
            step();
    }
};

class TavikSpriteNodeTest : public ::testing::Test {
protected:
    // Nodes share one scale action, so state outlives a single node. Resetting before and after
    // each test keeps an interval set in one from reaching another.
    void SetUp() override { TavikSpriteNode::resetForTesting(); }
    void TearDown() override { TavikSpriteNode::resetForTesting(); }
};

} // namespace

TEST_F(TavikSpriteNodeTest, ANewNodeHasTheClickDefaultsAndTheScaleEffect) {
    auto texture = pixelTexture(10);
    auto node = TavikSpriteNode::nodeWithInfo(record(CGRectMake(0, 0, 50, 30), texture), false);
    ASSERT_TRUE(node);
    EXPECT_EQ(node->clickInterval(), 0.15);
    EXPECT_EQ(node->clickType(), 0u);
    EXPECT_TRUE(node->allowActionOnPanned());
    EXPECT_EQ(node->hitFactor(), 1);
    EXPECT_TRUE(node->isUserInteractionEnabled());
    // Slot 0 is the normal look and slot 1 the selected one; a node made from one record starts
    // with the same texture in both.
    EXPECT_EQ(node->textures()[0], texture);
    EXPECT_EQ(node->textures()[1], texture);

    // [selected texture, 0.9 over 0.075 s ease-out, 1.0 over 0.075 s ease-in, normal texture]
    auto click = node->clickAction();
    // The two blocks that swap textures take no time, so the length is that of the scale alone:
    // 0.075 + 0.075.
    EXPECT_DOUBLE_EQ(click->duration(), 0.15);
    ASSERT_EQ(click->actions().size(), 3u);
    EXPECT_EQ(click->actions()[0]->kind(), SKAction::Kind::RunBlock);
    EXPECT_EQ(click->actions()[2]->kind(), SKAction::Kind::RunBlock);
    auto scale = click->actions()[1];
    // This is the very object `scaleAction()` returns, not an equal copy.
    EXPECT_EQ(scale, node->scaleAction());
    ASSERT_EQ(scale->actions().size(), 2u);
    struct Step {
        CGFloat to;
        SKActionTimingMode mode;
    };
    const Step steps[] = {{0.9, SKActionTimingMode::EaseOut}, {1.0, SKActionTimingMode::EaseIn}};
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(scale->actions()[i]->kind(), SKAction::Kind::ScaleTo);
        EXPECT_EQ(scale->actions()[i]->x(), steps[i].to);
        EXPECT_DOUBLE_EQ(scale->actions()[i]->duration(), 0.075);
        EXPECT_EQ(scale->actions()[i]->timingMode(), steps[i].mode);
    }

    // The fade: alpha 0.3 over 0.075 s ease-in, back to 1 over 0.075 s ease-out.
    node->setClickType(2);
    // The action is asked for again after each change of type. The fade has only two steps and no
    // texture blocks, so the selected look never shows.
    auto fade = node->clickAction();
    ASSERT_EQ(fade->actions().size(), 2u);
    const Step fades[] = {{0.3, SKActionTimingMode::EaseIn}, {1.0, SKActionTimingMode::EaseOut}};
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(fade->actions()[i]->kind(), SKAction::Kind::FadeAlphaTo);
        EXPECT_EQ(fade->actions()[i]->x(), fades[i].to);
        EXPECT_DOUBLE_EQ(fade->actions()[i]->duration(), 0.075);
        EXPECT_EQ(fade->actions()[i]->timingMode(), fades[i].mode);
    }
    // The press: selected, wait 0.075 s, normal, wait 0.075 s.
    node->setClickType(1);
    auto press = node->clickAction();
    ASSERT_EQ(press->actions().size(), 4u);
    EXPECT_EQ(press->actions()[1]->kind(), SKAction::Kind::Wait);
    EXPECT_DOUBLE_EQ(press->actions()[1]->duration(), 0.075);
    EXPECT_DOUBLE_EQ(press->duration(), 0.15);

    // A colour sprite has no textures: warned, and the effect is the plain scale.
    LogCapture log(true);
    // The capture above has to exist before the node is made, since the warning comes during
    // set-up.
    auto plain = TavikSpriteNode::nodeWithInfo(record(CGRectMake(0, 0, 50, 30)), false);
    EXPECT_TRUE(log.hasMessage("Texture@TavikSpriteNode is null...", LogFlagWarning));
    EXPECT_EQ(plain->clickAction(), plain->scaleAction());
}

TEST_F(TavikSpriteNodeTest, ClickEffectTimelinesByClickType) {
    auto normal = pixelTexture(10);
    auto selected = pixelTexture(250);
    struct Sample {
        double at;
        std::shared_ptr<SKTexture> texture;
        CGFloat scale;
        CGFloat alpha;
    };
    // Type 7 is given the same expectations as type 0: a number without an effect of its own falls
    // back to the scale.
    struct Row {
        unsigned long type;
        std::vector<Sample> samples;
    };
    // Samples sit clear of the 0.075 s and 0.15 s steps; a scale of 0 (an alpha of -1) means "below 1".
    const std::vector<Row> rows = {
        {0, {{0.05, selected, 0, 1}, {0.1, selected, 0, 1}, {0.2, normal, 1, 1}}},
        {1, {{0.05, selected, 1, 1}, {0.1, normal, 1, 1}, {0.2, normal, 1, 1}}},
        {2, {{0.05, normal, 1, -1}, {0.2, normal, 1, 1}}},
        {7, {{0.05, selected, 0, 1}, {0.2, normal, 1, 1}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        // Each row starts from a reset, with its own stage and node, so no action or clock carries
        // over from the row before.
        TavikSpriteNode::resetForTesting();
        Stage stage;
        auto node = TavikSpriteNode::nodeWithInfo(record(CGRectMake(0, 0, 50, 30), normal), stage.scene);
        // With two different textures a swap can be seen; the node as first made would show the
        // same one throughout.
        node->setNormalInfo(record(CGRectZero, normal), record(CGRectZero, selected));
        node->setClickType(row.type);
        // Stays at -1 if the completion block never runs, which then fails the check on 0.15.
        double finished = -1;
        CGFloat lowestAlpha = 1;
        stage.step();
        node->runAction(node->clickAction(), [&] { finished = stage.now(); });
        // Runs beside the effect and reads alpha on each frame, catching a dip that falls between
        // the samples. Its 1 s outlasts the last sample at 0.2 s.
        node->runAction(SKAction::customActionWithDuration(
            1, [&](SKNode& n, CGFloat) { lowestAlpha = std::min(lowestAlpha, n.alpha()); }));
        for (const Sample& sample : row.samples) {
            stage.runUntil(sample.at);
            EXPECT_EQ(node->texture(), sample.texture) << sample.at;
            if (sample.scale == 0) {
                EXPECT_LT(node->xScale(), 1) << sample.at;
            } else {
                EXPECT_NEAR(node->xScale(), sample.scale, 1e-6) << sample.at;
            }
            if (sample.alpha < 0) {
                EXPECT_LT(node->alpha(), 1) << sample.at;
            } else {
                EXPECT_NEAR(node->alpha(), sample.alpha, 1e-6) << sample.at;
            }
        }
        // Every effect lasts 0.15 s; the textures themselves were never replaced.
        EXPECT_NEAR(finished, 0.15, 1.0 / 60 + 1e-9);
        // Frames fall either side of the 0.3 turning point; only the fade dims at all.
        if (row.type == 2) {
            // The fade turns at 0.075 s, which is 4.5 frames in, so 0.3 itself may never be seen;
            // 0.5 leaves room for that.
            EXPECT_LT(lowestAlpha, 0.5);
        } else {
            EXPECT_EQ(lowestAlpha, 1);
        }
        EXPECT_EQ(node->textures()[0], normal);
        EXPECT_EQ(node->textures()[1], selected);
    }
}

TEST_F(TavikSpriteNodeTest, TheScaleActionIsMadeOnceFromTheFirstNodeThatAsks) {
    auto first = TavikSpriteNode::nodeWithInfo(record(CGRectMake(0, 0, 10, 10), pixelTexture(1)), false);
    auto second = TavikSpriteNode::nodeWithInfo(record(CGRectMake(0, 0, 10, 10), pixelTexture(1)), false);
    first->setClickInterval(0.4);
    // The second node, still at 0.15, asks first. The first node then gets the same object,
    // although its own interval is 0.4 by now.
    EXPECT_DOUBLE_EQ(second->scaleAction()->duration(), 0.15);
    EXPECT_DOUBLE_EQ(first->scaleAction()->duration(), 0.15);
    EXPECT_EQ(first->scaleAction(), second->scaleAction());
    // The node's own blocks still follow its interval.
    EXPECT_DOUBLE_EQ(first->scaleDownAction()->duration(), 0.2);
    // Two waits of half the interval: 0.2 + 0.2.
    EXPECT_DOUBLE_EQ(first->pressAction()->duration(), 0.4);
}

TEST_F(TavikSpriteNodeTest, SetTextureMakesOneLookForTheWholeEffect) {
    Stage stage;
    auto node = TavikSpriteNode::nodeWithInfo(record(CGRectMake(0, 0, 50, 30), pixelTexture(1)), stage.scene);
    node->setNormalInfo(record(CGRectZero, pixelTexture(2)), record(CGRectZero, pixelTexture(3)));
    auto only = pixelTexture(4);
    // Replaces both looks at once, dropping the separate normal and selected textures set just
    // before.
    node->setTexture(only);
    EXPECT_EQ(node->textures()[0], only);
    EXPECT_EQ(node->textures()[1], only);
    node->onClicked();
    // Twelve frames run from 0 to 11 / 60 = 0.183 s, past the end of the 0.15 s effect, so both
    // texture swaps are covered.
    for (int i = 0; i < 12; ++i) {
        stage.step();
        EXPECT_EQ(node->texture(), only);
    }
}

namespace {

struct Listener {
    std::vector<std::string> calls;
    // The form of action that receives the sender and the point. Coordinates are cut to whole
    // numbers towards zero.
    void onPoint(const Node& node, CGPoint p) {
        calls.push_back(node->name() + " " + std::to_string(int(p.x)) + "," + std::to_string(int(p.y)));
    }
    void onNothing() { calls.push_back("nothing"); }
};

// Records touches that reach it through the responder chain.
struct TouchSink : SKNode {
    int began = 0;
    // Counts calls, not touches: a set of several touches adds one.
    void touchesBegan(const SKTouchSet&) override { ++began; }
};

} // namespace

TEST_F(TavikSpriteNodeTest, ATouchFiresTheActionOrPassesOn) {
    Stage stage;
    auto sink = std::make_shared<TouchSink>();
    stage.scene->addChild(sink);
    // A 100 x 60 button centred at (200, 200).
    auto button = std::make_shared<TavikSpriteNode>();
    // The record measures y from the top, and 400 is the scene height used to turn it over: 400 -
    // 170 - 30 = 200 for the centre. The sink is the parent, so it receives what the button passes
    // on.
    ASSERT_TRUE(button->initWithInfo(record(CGRectMake(150, 170, 100, 60)), sink, 400, false));
    button->setName("button");
    auto listener = std::make_shared<Listener>();
    auto touchAt = [&](CGPoint viewPoint) {
        // Static, so each tap gets a new identifier and is not taken for an earlier finger.
        static std::uint64_t id = 1;
        SKTouchInput input;
        input.identifier = id++;
        input.location = input.previousLocation = viewPoint;
        stage.view->touchesBegan({input});
        stage.view->touchesEnded({input});
    };

    button->addTarget(listener, &Listener::onPoint);
    touchAt({200, 200}); // the centre
    touchAt({240, 180}); // 40 right of the centre and 20 above it
    EXPECT_EQ(listener->calls, (std::vector<std::string>{"button 0,0", "button 40,20"}));
    EXPECT_EQ(sink->began, 0);

    // Without an action, without a target, or with a target that has gone: the parent gets the touch.
    listener->calls.clear();
    // Only the action is emptied; the listener is still the target. The next case is the reverse,
    // an action with no target.
    button->setAction(SKSelector());
    touchAt({200, 200});
    button->addTarget(SKTarget(), SKSelector(&Listener::onNothing));
    touchAt({200, 200});
    {
        auto gone = std::make_shared<Listener>();
        // The listener dies at the closing brace. Had the button kept it alive, the touch would
        // have fired and the sink would count 2 instead of 3.
        button->addTarget(gone, &Listener::onNothing);
    }
    touchAt({200, 200});
    EXPECT_TRUE(listener->calls.empty());
    EXPECT_EQ(sink->began, 3);

    // A working pair is set first, so that the removal alone explains why the touch passes on.
    button->addTarget(listener, &Listener::onNothing);
    button->removeTargetAndAction();
    touchAt({200, 200});
    EXPECT_EQ(sink->began, 4);
}

TEST_F(TavikSpriteNodeTest, RemovingTheNodeTakesItOutOfTheScenesTargets) {
    auto scene = std::make_shared<TavikScene>();
    ASSERT_TRUE(scene->initWithSize({400, 400}));
    auto layer = SKNode::node();
    scene->addChild(layer);
    auto removed = TavikSpriteNode::nodeWithInfo(record(CGRectMake(0, 0, 10, 10)), scene);
    // Registered with the scene like the other, but its parent is the layer.
    auto orphaned = TavikSpriteNode::nodeWithInfo(record(CGRectMake(0, 0, 10, 10)), layer);
    scene->addTarget(removed);
    scene->addTarget(orphaned);
    ASSERT_EQ(scene->nodes().size(), 2u);

    removed->removeFromParent();
    EXPECT_FALSE(removed->parent());
    ASSERT_EQ(scene->nodes().size(), 1u);
    EXPECT_EQ(scene->nodes()[0], orphaned);

    // Leaving with its parent keeps it registered.
    layer->removeFromParent();
    // Only the layer's `removeFromParent` ran. Unregistering comes with the node's own call, so
    // dropping a whole layer leaves its buttons among the targets.
    EXPECT_EQ(scene->nodes().size(), 1u);
}

TEST_F(TavikSpriteNodeTest, ARoundedNodeSitsInACropNodeWithAnInsetMask) {
    // The mask is drawn to a texture through the view, so the second pass, with the scene not
    // presented, takes the other path.
    for (bool shown : {true, false}) {
        SCOPED_TRACE(shown);
        auto scene = SKScene::sceneWithSize(CGSizeMake(400, 400));
        auto view = SKView::viewWithFrame(CGRectMake(0, 0, 400, 400));
        if (shown) view->presentScene(scene);
        LogCapture log(true);
        auto node = TavikSpriteNode::nodeWithInfo(record(CGRectMake(20, 30, 100, 60), pixelTexture(5)), scene,
                                                  400, 12);
        ASSERT_TRUE(node);
        // The parent of a rounded node is the crop node, not the scene it was given; code that
        // walks up from the node meets one more level.
        auto crop = std::dynamic_pointer_cast<SKCropNode>(node->parent());
        ASSERT_TRUE(crop);
        EXPECT_EQ(crop->parent(), scene);
        // 400 - 30 - 60 = 310. The node then stands at half its size, (50, 30), inside the crop
        // node.
        EXPECT_EQ(crop->position(), CGPointMake(20, 310)); // the rectangle's bottom-left corner
        EXPECT_EQ(node->position(), CGPointMake(50, 30));
        EXPECT_EQ(node->size().width, 100);

        std::shared_ptr<SKShapeNode> shape;
        if (shown) {
            EXPECT_EQ(log.count("maskTexture is nil...", LogFlagError), 0);
            auto mask = std::dynamic_pointer_cast<SKSpriteNode>(crop->maskNode());
            ASSERT_TRUE(mask && mask->texture());
            EXPECT_EQ(mask->position(), CGPointMake(50, 30));
            // The mask is a sprite here, and the shape is reached through the texture that was
            // drawn from it.
            shape = std::dynamic_pointer_cast<SKShapeNode>(mask->texture()->sourceNode());
        } else {
            EXPECT_TRUE(log.hasMessage("maskTexture is nil...", LogFlagError));
            // Without a texture the shape itself becomes the mask, so the node is still cropped
            // after the error is logged.
            shape = std::dynamic_pointer_cast<SKShapeNode>(crop->maskNode());
        }
        ASSERT_TRUE(shape);
        EXPECT_EQ(shape->fillColor(), UIColor::whiteColor());
        // An inset of 1 makes the path (1, 1, 98, 58) in the 100 x 60 node. Half the line on each
        // side widens that to (0.5, 0.5, 99, 59), which stays within the node.
        EXPECT_EQ(shape->lineWidth(), 1);
        // The path's box is the inset rectangle; the drawn area adds half the line width.
        EXPECT_EQ(shape->contentRect(), CGRectMake(0.5, 0.5, 99, 59));
    }
}

} // namespace tavikspritenodetest
