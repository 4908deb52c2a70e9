/*
 * Checks the order and timing of the scene frame cycle, and how a view presents scenes, maps
 * points and makes textures. A scene subclass appends a string for the hooks it overrides, and
 * tests compare or count those strings after frames have run. The first three tests step frames
 * through FrameDriver, the fourth lets a manually clocked RunLoop fire them, and the last two
 * query the view directly without running frames.
 */
#include <gtest/gtest.h>

#include "SpriteTestSupport.h"
#include "platform/core/RunLoop.h"
#include "platform/sprite/SKAction.h"
#include "platform/sprite/SKPhysicsBody.h"
#include "platform/sprite/SKPhysicsContactDelegate.h"
#include "platform/sprite/SKPhysicsWorld.h"
#include "platform/sprite/SKSpriteNode.h"
#include "platform/sprite/SKTexture.h"
#include "platform/sprite/SKTransition.h"

namespace {
struct RecordingScene : SKScene, SKPhysicsContactDelegate {
    std::vector<std::string> calls;
    void update(double currentTime) override {
        // Times are logged as whole frame numbers at 60 Hz. Adding 0.5 before the cast rounds to
        // the nearest frame, so 1/60 s gives "update 1" even if the product lands just under 1.
        calls.push_back("update " + std::to_string(int(currentTime * 60 + 0.5)));
    }
    void didEvaluateActions() override { calls.push_back("didEvaluateActions"); }
    void didSimulatePhysics() override { calls.push_back("didSimulatePhysics"); }
    void didFinishUpdate() override { calls.push_back("didFinishUpdate"); }
    void didMoveToView(const std::shared_ptr<SKView>&) override { calls.push_back("didMoveToView"); }
    void willMoveFromView(const std::shared_ptr<SKView>&) override { calls.push_back("willMoveFromView"); }
    void didBeginContact(const std::shared_ptr<SKPhysicsContact>&) override {
        calls.push_back("didBeginContact");
    }
};

std::shared_ptr<RecordingScene> makeScene() {
    auto scene = std::make_shared<RecordingScene>();
    scene->initWithSize({400, 400});
    return scene;
}

// Builds a box that reports overlaps without reacting to them: the zero collision mask keeps other
// bodies from pushing it, and with gravity off it stays where it was put. The test mask names the
// categories whose overlap is reported. A test that needs the box to fall must turn gravity back
// on.
std::shared_ptr<SKSpriteNode> sensorBox(CGPoint at, std::uint32_t category, std::uint32_t test) {
    auto node = SKSpriteNode::spriteNodeWithColor(UIColor::whiteColor(), {20, 20});
    node->setPosition(at);
    auto body = SKPhysicsBody::bodyWithRectangleOfSize({20, 20});
    body->setAffectedByGravity(false);
    body->setCategoryBitMask(category);
    body->setCollisionBitMask(0);
    body->setContactTestBitMask(test);
    node->setPhysicsBody(body);
    return node;
}
} // namespace

TEST(SKSceneFrameCycle, RunsInThePlatformsOrderThenDraws) {
    auto scene = makeScene();
    scene->physicsWorld().setContactDelegate(scene);
    // The boxes are 20 wide with centres 5 apart, so they overlap by 15 from the start. One side's
    // test mask is enough: the first asks for category 2, the second asks for nothing, and a
    // single didBeginContact results.
    scene->addChild(sensorBox({100, 100}, 1, 2));
    scene->addChild(sensorBox({105, 100}, 2, 0));
    FrameDriver driver(scene);
    driver.view->setFrameDrawer([&](SKView&) { scene->calls.push_back("draw"); });
    scene->runAction(
        SKAction::repeatActionForever(SKAction::runBlock([&] { scene->calls.push_back("action"); })));
    // Presenting the scene has already logged didMoveToView, so the log is emptied to leave just
    // the two frames compared below.
    scene->calls.clear();
    driver.steps(2); // the first frame has no elapsed time, so physics steps from the second
    // The contact is delivered during the physics step, so it lands between didEvaluateActions and
    // didSimulatePhysics.
    EXPECT_EQ(scene->calls,
              (std::vector<std::string>{"update 0", "action", "didEvaluateActions", "didSimulatePhysics",
                                        "didFinishUpdate", "draw", "update 1", "action", "didEvaluateActions",
                                        "didBeginContact", "didSimulatePhysics", "didFinishUpdate", "draw"}));
}

TEST(SKSceneFrameCycle, PausedSceneStillUpdatesButRunsNoActionsOrPhysics) {
    auto scene = makeScene();
    auto node = sensorBox({100, 100}, 1, 0);
    // With gravity on, a physics step that ran while paused would show up as a change in y.
    node->physicsBody()->setAffectedByGravity(true);
    scene->addChild(node);
    node->runAction(SKAction::moveByX(60, 0, 1));
    scene->setPaused(true);
    FrameDriver driver(scene);
    driver.runUntil(1);
    EXPECT_EQ(node->position(), CGPointMake(100, 100));
    // Frames at 0, 1/60, ... 60/60 count both ends, hence 61 for one second. The hook fires in a
    // paused scene although neither the action nor gravity moved the node.
    EXPECT_EQ(std::count(scene->calls.begin(), scene->calls.end(), "didEvaluateActions"), 61);
    scene->setPaused(false);
    // The action starts from its beginning after the pause, and 1.1 s more than covers its 1 s
    // duration, so x ends at 100 + 60. Scene y points up, so falling lowers it.
    driver.runUntil(2.1);
    EXPECT_NEAR(node->position().x, 160, 1e-3); // written back by physics, in single precision
    EXPECT_LT(node->position().y, 100);
}

TEST(SKViewPresentation, HooksInOrderAndTransitionKeepsTheOldSceneUntilItEnds) {
    auto first = makeScene();
    auto second = makeScene();
    FrameDriver driver(first);
    EXPECT_EQ(first->view(), driver.view);
    driver.steps(3);
    // Both hooks are delivered inside this call, before another frame is stepped. The old scene
    // loses its view at once but stays reachable as outgoingScene for the length of the fade.
    driver.view->presentScene(second, SKTransition::crossFadeWithDuration(0.5));
    EXPECT_EQ(first->calls.back(), "willMoveFromView");
    EXPECT_EQ(second->calls, (std::vector<std::string>{"didMoveToView"}));
    EXPECT_EQ(first->view(), nullptr);
    EXPECT_EQ(driver.view->outgoingScene(), first);
    // At 60 Hz the 0.5 s fade lasts 30 frames, so 15 of them give a progress of 15/30.
    driver.steps(15);
    EXPECT_NEAR(driver.view->transitionProgress(), 0.5, 1e-9);
    // Both scenes are paused during the transition by default.
    EXPECT_EQ(std::count(second->calls.begin(), second->calls.end(), "didEvaluateActions"), 0);
    driver.steps(15);
    EXPECT_EQ(driver.view->outgoingScene(), nullptr);
    EXPECT_EQ(driver.view->transitionProgress(), 1);
    // The frame that completes the fade also runs the new scene's first full cycle, so the count
    // is already 1 after exactly 30 steps.
    EXPECT_EQ(std::count(second->calls.begin(), second->calls.end(), "didEvaluateActions"), 1);
}

TEST(SKViewPresentation, RunsAtSixtyHertzOnTheRunLoopAndPausesWithoutATimeJump) {
    // The main run loop is shared by the whole process. The manual clock makes frame counts exact,
    // and resetForTesting at the end keeps it from carrying over into later tests.
    RunLoop::main().useManualClock();
    auto scene = makeScene();
    auto node = SKNode::node();
    scene->addChild(node);
    node->runAction(SKAction::moveToX(100, 1));
    auto view = SKView::viewWithFrame({{0, 0}, {400, 400}});
    view->presentScene(scene);
    view->startRunning();
    RunLoop::main().runFor(0.5);
    EXPECT_EQ(std::count(scene->calls.begin(), scene->calls.end(), "didEvaluateActions"), 30);
    // Thirty frames have 29 intervals between them, so the action has run for 29/60 s and x is
    // about 48.33.
    const CGFloat halfway = node->position().x;
    EXPECT_NEAR(halfway, 100 * 29.0 / 60, 1e-6); // the first frame starts the clock
    view->setPaused(true);
    // Five seconds is longer than the action has left, so if the pause counted as elapsed time the
    // node would jump to 100 on resuming.
    RunLoop::main().runFor(5);
    EXPECT_EQ(node->position().x, halfway);
    view->setPaused(false);
    RunLoop::main().runFor(1.0 / 60);
    EXPECT_EQ(node->position().x, halfway); // the resumed frame has no elapsed time
    RunLoop::main().runFor(1.0 / 60);
    EXPECT_NEAR(node->position().x, halfway + 100.0 / 60, 1e-6);
    view->stopRunning();
    const auto frames = scene->calls.size();
    RunLoop::main().runFor(1);
    EXPECT_EQ(scene->calls.size(), frames);
    RunLoop::main().resetForTesting();
}

TEST(SKViewPresentation, ViewPointsMapToTheSceneByScaleModeAndAnchor) {
    struct Case {
        SKSceneScaleMode mode;
        CGPoint anchor;
        CGPoint viewPoint;
        CGPoint scenePoint;
    };
    // A 200 x 100 scene in a 400 x 400 view.
    const Case cases[] = {
        {SKSceneScaleMode::AspectFill, {0, 0}, {200, 200}, {100, 50}},
        {SKSceneScaleMode::AspectFill, {0, 0}, {0, 400}, {50, 0}},
        {SKSceneScaleMode::AspectFit, {0, 0}, {0, 300}, {0, 0}},
        {SKSceneScaleMode::AspectFit, {0.5, 0.5}, {0, 300}, {-100, -50}},
        {SKSceneScaleMode::Fill, {0, 0}, {400, 0}, {200, 100}},
        {SKSceneScaleMode::ResizeFill, {0, 0}, {10, 390}, {10, 10}},
    };
    // AspectFill uses the larger ratio, max(400/200, 400/100) = 4: the scene becomes 800 wide and
    // loses 200 view points, or 50 scene units, on the left. AspectFit uses the smaller, 2,
    // leaving 100-point bands above and below, so view y 300 is the scene's bottom edge. Fill
    // stretches x by 2 and y by 4. ResizeFill makes the scene itself 400 x 400, so only the y flip
    // remains.
    for (const auto& c : cases) {
        auto scene = SKScene::sceneWithSize({200, 100});
        scene->setScaleMode(c.mode);
        // The anchor moves the scene's origin: at {0.5, 0.5} the bottom left corner is (-100, -50)
        // instead of (0, 0).
        scene->setAnchorPoint(c.anchor);
        auto view = SKView::viewWithFrame({{0, 0}, {400, 400}});
        view->presentScene(scene);
        const CGPoint p = scene->convertPointFromView(c.viewPoint);
        EXPECT_NEAR(p.x, c.scenePoint.x, 1e-9) << int(c.mode);
        EXPECT_NEAR(p.y, c.scenePoint.y, 1e-9) << int(c.mode);
        const CGPoint back = scene->convertPointToView(p);
        EXPECT_NEAR(back.x, c.viewPoint.x, 1e-9);
        EXPECT_NEAR(back.y, c.viewPoint.y, 1e-9);
    }
}

TEST(SKViewPresentation, TextureFromNodeKeepsTheNodeAndItsFrame) {
    auto view = SKView::viewWithFrame({{0, 0}, {100, 100}});
    view->setContentScaleFactor(3);
    auto square = SKSpriteNode::spriteNodeWithColor(UIColor::redColor(), {15, 15});
    auto texture = view->textureFromNode(square);
    ASSERT_NE(texture, nullptr);
    // The size stays in points, not 45 x 45 pixels; the view's factor of 3 is kept apart as
    // sourceScale.
    EXPECT_EQ(texture->size(), CGSizeMake(15, 15));
    EXPECT_EQ(texture->sourceNode(), square);
    EXPECT_EQ(texture->sourceScale(), 3);
    EXPECT_EQ(texture->image(), nullptr); // no renderer installed
    EXPECT_EQ(view->textureFromNode(nullptr), nullptr);
}
