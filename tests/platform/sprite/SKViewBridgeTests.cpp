// The SKView as a UIView: UIKit touches reach the scene's nodes, gesture recognizers attach to it, and its
// frames follow the window and the application's activity.
#include <gtest/gtest.h>

#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/sprite/SKScene.h"
#include "platform/sprite/SKSpriteNode.h"
#include "platform/sprite/SKTouch.h"
#include "platform/sprite/SKView.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UITapGestureRecognizer.h"
#include "platform/ui/UIWindow.h"

namespace {

// Writes each phase it receives into the log it shares with the scene, so one list shows which of
// the two got a touch and in what order. The log pointer is used without a check and must be set
// before a touch arrives.
struct LoggingNode : SKSpriteNode {
    std::vector<std::string>* log = nullptr;
    // One entry per touch and phase, in the node's own space: with a single finger, index 0 is the
    // began, 1 the moved and 2 the ended.
    std::vector<CGPoint> locations;
    void note(const char* phase, const SKTouchSet& touches) {
        log->push_back(name() + " " + phase);
        for (const auto& t : touches)
            locations.push_back(t->locationInNode(*this));
    }
    void touchesBegan(const SKTouchSet& t) override { note("began", t); }
    void touchesMoved(const SKTouchSet& t) override { note("moved", t); }
    void touchesEnded(const SKTouchSet& t) override { note("ended", t); }
    void touchesCancelled(const SKTouchSet& t) override { note("cancelled", t); }
};

// Logs the touches that fall on no interactive node, and keeps the time passed to each update, so
// the number of times is the number of frames run.
struct FrameCountingScene : SKScene {
    std::vector<std::string>* log = nullptr;
    std::vector<double> times;
    void update(double currentTime) override { times.push_back(currentTime); }
    void touchesBegan(const SKTouchSet&) override { log->push_back("scene began"); }
    void touchesEnded(const SKTouchSet&) override { log->push_back("scene ended"); }
};

class SKViewBridge : public ::testing::Test {
protected:
    // The run loop goes on the manual clock before a view exists, so frames advance only as a test
    // runs the loop. The view is presented but left out of the window; a test that needs touches
    // or frames adds it itself.
    void SetUp() override {
        RunLoop::main().resetForTesting();
        RunLoop::main().useManualClock();
        UIApplication::sharedApplication().resetForTesting();
        NotificationCenter::defaultCenter().resetForTesting();
        window = UIWindow::create({{0, 0}, {320, 480}});
        window->makeKeyAndVisible();
        // The view sits below a 40-point bar; the 200 x 200 scene fills it at half scale.
        view = SKView::viewWithFrame({{20, 40}, {100, 100}});
        scene = std::make_shared<FrameCountingScene>();
        scene->initWithSize({200, 200});
        scene->log = &log;
        node = std::make_shared<LoggingNode>();
        node->log = &log;
        node->setName("node");
        node->setSize({40, 40});
        node->setPosition({150, 150});
        // Sprite nodes ignore touches by default; without this they would go to the scene and the
        // log would read "scene began".
        node->setUserInteractionEnabled(true);
        scene->addChild(node);
        view->presentScene(scene);
    }
    void TearDown() override {
        window.reset();
        view.reset();
        RunLoop::main().resetForTesting();
        UIApplication::sharedApplication().resetForTesting();
    }

    std::vector<std::string> log;
    std::shared_ptr<UIWindow> window;
    std::shared_ptr<SKView> view;
    std::shared_ptr<FrameCountingScene> scene;
    std::shared_ptr<LoggingNode> node;
};

TEST_F(SKViewBridge, WindowTouchesReachTheNodeUnderThemInSceneSpace) {
    window->addSubview(view);
    // Scene (150, 150) is view (75, 25), window (95, 65).
    window->sendTouches({{0, UITouchPhase::Began, {97, 65}}});
    // Still on the node: 4 points right of its centre is 8 scene units, and its half width is 20.
    window->sendTouches({{0, UITouchPhase::Moved, {99, 67}}});
    window->sendTouches({{0, UITouchPhase::Ended, {99, 67}}});
    window->tapAt({30, 130}); // scene (20, 20): no node there
    EXPECT_EQ(log, (std::vector<std::string>{"node began", "node moved", "node ended", "scene began",
                                             "scene ended"}));
    // Asserts rather than expects, because the lines below index the list.
    ASSERT_EQ(node->locations.size(), 3u);
    // The finger began 2 window points right of the centre; at half scale that is 4 scene units.
    EXPECT_NEAR(node->locations[0].x, 4, 1e-9);
    EXPECT_NEAR(node->locations[0].y, 0, 1e-9);
    EXPECT_NEAR(node->locations[2].x, 8, 1e-9);
    // The finger ended 2 points below the centre. Window y grows downwards and scene y upwards, so
    // the result is -4.
    EXPECT_NEAR(node->locations[2].y, -4, 1e-9);
}

TEST_F(SKViewBridge, GestureRecognizersAttachLikeOnAnyView) {
    window->addSubview(view);
    int taps = 0;
    auto tap = std::make_shared<UITapGestureRecognizer>();
    // Counts only the ended state, so a call for another state would not raise the count.
    tap->addTarget(nullptr, [&](UIGestureRecognizer& r) {
        if (r.state() == UIGestureRecognizerState::Ended) ++taps;
    });
    view->addGestureRecognizer(tap);
    window->tapAt({95, 65});
    RunLoop::main().runFor(0.5);
    EXPECT_EQ(taps, 1);
    // The recognised tap cancels the touch in the view, as on any view.
    EXPECT_EQ(log, (std::vector<std::string>{"node began", "node cancelled"}));
}

// Walks one view through the conditions that start and stop its frames: no window, a window, an
// inactive application, an active one again, and removal.
TEST_F(SKViewBridge, FramesRunInAWindowAndHoldWhileTheApplicationIsInactive) {
    RunLoop::main().runFor(0.5);
    EXPECT_TRUE(scene->times.empty()) << "no frames outside a window";
    window->addSubview(view);
    EXPECT_TRUE(view->isRunning());
    RunLoop::main().runFor(1.0);
    // One second on the manual clock at 60 frames a second, give or take one frame at the edges.
    EXPECT_NEAR(double(scene->times.size()), 60, 1);

    auto& app = UIApplication::sharedApplication();
    // Going active first makes the resign a real change of state.
    app.becomeActive();
    app.resignActive();
    // Counted after the resign, so that a whole second must then pass without a single update.
    const auto before = scene->times.size();
    RunLoop::main().runFor(1.0);
    EXPECT_EQ(scene->times.size(), before);
    app.becomeActive();
    RunLoop::main().runFor(0.1);
    EXPECT_GT(scene->times.size(), before);

    view->removeFromSuperview();
    EXPECT_FALSE(view->isRunning());
    const auto removed = scene->times.size();
    RunLoop::main().runFor(0.5);
    EXPECT_EQ(scene->times.size(), removed);
}

TEST_F(SKViewBridge, AResizeFillSceneFollowsTheViewsBounds) {
    scene->setScaleMode(SKSceneScaleMode::ResizeFill);
    // SetUp presented the scene under its earlier scale mode; taking it down and presenting it
    // again applies the new one, which shrinks it from 200 x 200 to the view's 100 x 100.
    view->presentScene(nullptr);
    view->presentScene(scene);
    EXPECT_EQ(scene->size(), CGSizeMake(100, 100));
    view->setFrame({{0, 0}, {160, 90}});
    EXPECT_EQ(scene->size(), CGSizeMake(160, 90));
}

TEST_F(SKViewBridge, SceneToViewTransformMatchesThePointConversion) {
    scene->setScaleMode(SKSceneScaleMode::AspectFill);
    scene->setAnchorPoint({0.5, 0.5});
    // The view is no longer square, so filling it crops the scene: the scale is the larger of
    // 100/200 and 50/200, and the scene covers 100 x 100 points of which 25 are cut off at the top
    // and at the bottom.
    view->setFrame({{0, 0}, {100, 50}});
    const CGAffineTransform t = view->sceneToViewTransform(*scene);
    // With the anchor in the middle, scene (0, 0) is view (50, 25) and (30, -70) is view (65, 60),
    // below the visible part, so the two conversions must agree outside the bounds too.
    for (CGPoint p : {CGPointMake(0, 0), CGPointMake(30, -70), CGPointMake(-100, 100)}) {
        const CGPoint expected = view->convertPointFromScene(p, *scene);
        const CGPoint actual = CGPointApplyAffineTransform(p, t);
        EXPECT_NEAR(actual.x, expected.x, 1e-9);
        EXPECT_NEAR(actual.y, expected.y, 1e-9);
    }
}

} // namespace
