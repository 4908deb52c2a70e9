// Panels and alerts: the dark layer, the close animations, the indices an alert reports, swipe closing, and
// an alert shown as a scene's top node taking real taps.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "engine/BasePanel.h"
#include "engine/TavikAlertNode.h"
#include "engine/TavikSKView.h"
#include "engine/TavikScene.h"
#include "engine/TavikSpriteNode.h"
#include "foundation/UIInfo.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/sprite/SKAction.h"
#include "platform/sprite/SKScene.h"
#include "platform/sprite/SKView.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIWindow.h"
#include "support/LogCapture.h"

namespace panelstest {

namespace {

using Node = std::shared_ptr<SKNode>;

// The colour defaults to white, so callers that only care about geometry pass just a rectangle.
std::shared_ptr<UIInfo> record(CGRect rect, UIColor color = UIColor::whiteColor()) {
    auto info = std::make_shared<UIInfo>();
    info->setImageRect(rect);
    info->setColor(color);
    return info;
}

// A 200 x 100 alert centred at (200, 200) of a 400 x 400 scene, buttons No (left) and Yes (right).
const CGRect kAlertRect = CGRectMake(100, 150, 200, 100);
// Button rectangles count from the alert's top left corner with y down, while taps given to
// clickAt count from its centre with y up. The centre of No is (50, 70) in the first system, which
// becomes (50 - 100, 50 - 70) = (-50, -20) in the second.
const CGRect kNoRect = CGRectMake(10, 50, 80, 40);
// Centre (150, 70), so (50, -20) from the alert's centre.
const CGRect kYesRect = CGRectMake(110, 50, 80, 40);

// Writes each callback down as text, so one comparison checks the button, the index and which of
// the two callbacks was used.
struct Recorder : TavikAlertNodeDelegate {
    std::vector<std::string> calls;
    // Answered by respondsToAlertNodeAt, and so decides whether a button tap arrives with its
    // point or without.
    bool withPoint = false;
    void alertNode(const std::shared_ptr<TavikAlertNode>&, const Node& child, std::int64_t index) override {
        calls.push_back(fmt::format("{} {}", child ? child->name() : "(null)", index));
    }
    bool respondsToAlertNodeAt() const override { return withPoint; }
    // Reads the child's name without a null check, so it counts on being called for buttons only.
    // The row "background, both on" pins that down: withPoint is set there, yet the plain callback
    // with a null child is expected.
    void alertNode(const std::shared_ptr<TavikAlertNode>&, const Node& child, std::int64_t index,
                   CGPoint at) override {
        calls.push_back(fmt::format("{} {} at ({}, {})", child->name(), index, at.x, at.y));
    }
};

// The order of the two calls fixes the indices: No is added first and reports 0, Yes reports 1.
// Each button goes through a different add method, so both ways of making one are covered. The
// delegate may be null.
std::shared_ptr<TavikAlertNode> makeAlert(const Node& parent, const std::shared_ptr<Recorder>& delegate) {
    auto alert = TavikAlertNode::alertWithBGInfo(record(kAlertRect, UIColor::grayColor()), parent, delegate);
    alert->addButtonWithInfo(record(kNoRect, UIColor::redColor()))->setName("No");
    alert->addButtonWithNormalInfo(record(kYesRect, UIColor::greenColor()), record(kYesRect))->setName("Yes");
    return alert;
}

// A scene presented in a view whose frames are stepped by hand, so animations run on computed
// times and not on the wall clock. The scene and view members are initialised before the
// constructor body presents one in the other.
struct Stage {
    std::shared_ptr<SKScene> scene = SKScene::sceneWithSize(CGSizeMake(400, 400));
    std::shared_ptr<SKView> view = SKView::viewWithFrame(CGRectMake(0, 0, 400, 400));
    // Next frame to step. It is kept between calls of run, so time never goes backwards.
    int frame = 0;
    Stage() { view->presentScene(scene); }
    void run(double seconds) {
        // The added 0.5 rounds to the nearest frame. The loop includes the last frame: run(0.5) on
        // a new stage gives last = 30 and steps frames 0 to 30, ending at exactly 0.5 s.
        const int last = frame + int(seconds * 60 + 0.5);
        while (frame <= last)
            view->stepFrame(frame++ / 60.0);
    }
};

} // namespace

TEST(BasePanelTest, TheDarkLayerCoversTheParentAndFollowsThePanel) {
    auto scene = SKScene::sceneWithSize(CGSizeMake(400, 400));
    auto panel = BasePanel::panelWithBGInfo(record(kAlertRect), scene);
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->actionTypeForClose(), 1);
    EXPECT_FALSE(panel->selfClickable());
    EXPECT_FALSE(panel->viewSceneAsClickArea());
    EXPECT_EQ(panel->position(), CGPointMake(200, 200));

    auto dark = panel->darkLayer();
    ASSERT_TRUE(dark);
    // The layer is a child of the scene and not of the panel, which is why its z position and its
    // removal have to follow the panel explicitly.
    EXPECT_EQ(dark->parent(), scene);
    EXPECT_EQ(dark->size(), CGSizeMake(400, 400));
    EXPECT_EQ(dark->position(), CGPointMake(200, 200));
    EXPECT_EQ(dark->color(), UIColor(0, 0, 0, 0.75));
    // The layer stays half a step below its panel: the panel is still at 0 here, so the layer is
    // at -0.5.
    EXPECT_EQ(dark->zPosition(), -0.5);

    panel->setZPosition(10001);
    EXPECT_EQ(dark->zPosition(), 10000.5);
    // Through the scene's top-node stack, which sees a plain node.
    auto tavikScene = std::make_shared<TavikScene>();
    EXPECT_TRUE(tavikScene->initWithSize({400, 400}));
    auto top = BasePanel::panelWithBGInfo(record(kAlertRect), tavikScene);
    tavikScene->addTopTarget(top);
    // The first top target is put at 10000, and the layer must follow although the scene sets the
    // position through a plain node.
    EXPECT_EQ(top->zPosition(), 10000);
    EXPECT_EQ(top->darkLayer()->zPosition(), 9999.5);

    // A replaced layer goes; removing the panel takes its layer along.
    panel->setDarkLayerWithInfo(record(CGRectMake(0, 0, 50, 50), UIColor::blueColor()));
    EXPECT_FALSE(dark->parent());
    auto replaced = panel->darkLayer();
    // The new layer takes its place from the panel's current z position, 10001 - 0.5, and not from
    // the default.
    EXPECT_EQ(replaced->zPosition(), 10000.5);
    panel->removeFromParent();
    EXPECT_FALSE(panel->parent());
    EXPECT_FALSE(replaced->parent());
    EXPECT_FALSE(panel->darkLayer());
}

TEST(BasePanelTest, CloseAnimationsByType) {
    // The animations towards the top and right end beyond the main screen's bounds, not beyond the
    // 400 x 400 scene, so the expected ends are computed from the screen.
    const CGRect screen = UIScreen::mainScreen().bounds();
    struct Row {
        std::int64_t type;
        CGPoint end;
        CGFloat scale;
    };
    // Type 1 shrinks the panel where it stands; 3, 5, 7 and 9 push it out past one edge by half
    // its own size, which is 50 vertically and 100 horizontally for a 200 x 100 panel. Types 4 and
    // 0 have no animation of their own here and end like type 1.
    const Row rows[] = {
        {1, {200, 200}, 0},
        {3, {200, -50}, 1},
        {5, {200, screen.size.height + 50}, 1},
        {7, {-100, 200}, 1},
        {9, {screen.size.width + 100, 200}, 1},
        {4, {200, 200}, 0},
        {0, {200, 200}, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        Stage stage;
        auto panel = BasePanel::panelWithBGInfo(record(kAlertRect), stage.scene);
        panel->setActionTypeForClose(row.type);
        bool done = false;
        panel->runAction(panel->closeAction(), [&] { done = true; });
        // Half a second must be enough for every type, since the completion flag is checked right
        // after it.
        stage.run(0.5);
        EXPECT_TRUE(done);
        EXPECT_NEAR(panel->position().x, row.end.x, 1e-6);
        EXPECT_NEAR(panel->position().y, row.end.y, 1e-6);
        EXPECT_NEAR(panel->xScale(), row.scale, 1e-6);
        // The dark layer is not animated.
        EXPECT_EQ(panel->darkLayer()->alpha(), 1);
        // A layer that moved or faded with the panel would fail here even when the panel itself
        // ends correctly.
        EXPECT_EQ(panel->darkLayer()->position(), CGPointMake(200, 200));
    }
}

TEST(TavikAlertNodeTest, TapsReportButtonIndicesOrThePanelOrOutside) {
    struct Row {
        const char* name;
        bool selfClickable, outside, withPoint;
        CGPoint at; // in the alert's coordinates (centre origin)
        std::int64_t result;
        std::vector<std::string> calls;
    };
    const std::int64_t notFound = TavikSKTapDelegate::kNotFound;
    // Buttons answer whatever the switches say. The background answers -1 only with selfClickable,
    // and the outside answers -2 only with the scene as click area; otherwise the result is
    // notFound and the delegate hears nothing. The point (0, 30) is inside the panel, which
    // reaches up to 50, but above the buttons, whose top edge is at 0. The point (0, 300) is far
    // outside.
    const std::vector<Row> rows = {
        {"No", false, false, false, {-50, -20}, 0, {"No 0"}},
        {"Yes", false, false, false, {50, -20}, 1, {"Yes 1"}},
        {"Yes with the point", false, false, true, {40, -10}, 1, {"Yes 1 at (40, -10)"}},
        {"background, switches off", false, false, false, {0, 30}, notFound, {}},
        {"outside, switches off", false, false, false, {0, 300}, notFound, {}},
        {"outside with the scene as area", false, true, false, {0, 300}, -2, {"(null) -2"}},
        {"background, both on", true, true, true, {0, 30}, -1, {"(null) -1"}},
        {"outside, both on", true, true, false, {0, 300}, -2, {"(null) -2"}},
        {"background, only self", true, false, false, {0, 30}, -1, {"(null) -1"}},
        {"outside, only self", true, false, false, {0, 300}, notFound, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto scene = SKScene::sceneWithSize(CGSizeMake(400, 400));
        // A new delegate for each row, so the recorded calls hold that row's tap alone.
        auto delegate = std::make_shared<Recorder>();
        delegate->withPoint = row.withPoint;
        auto alert = makeAlert(scene, delegate);
        alert->setSelfClickable(row.selfClickable);
        alert->setViewSceneAsClickArea(row.outside);
        // clickAt is called directly, without gestures or a window, so only the hit test and the
        // report to the delegate are covered here.
        EXPECT_EQ(alert->clickAt(row.at), row.result);
        EXPECT_EQ(delegate->calls, row.calls);
    }

    // Without a delegate the index is still answered.
    auto scene = SKScene::sceneWithSize(CGSizeMake(400, 400));
    auto alert = makeAlert(scene, nullptr);
    EXPECT_EQ(alert->clickAt({50, -20}), 1);
    EXPECT_EQ(alert->nodes().size(), 2u);
    // Plain content is no button.
    alert->addNodeWithInfo(record(CGRectMake(90, 0, 20, 20)))->setName("icon");
    // The icon's centre (100, 10) becomes (0, 40). The tap hits it, but content added this way has
    // no index, and the panel itself is not clickable by default.
    EXPECT_EQ(alert->clickAt({0, 40}), notFound);
}

TEST(TavikAlertNodeTest, ASteepSwipeUpClosesTheAlert) {
    struct Row {
        CGPoint velocity;
        bool closeOnSwipeUp;
        bool closes;
    };
    // Only a mostly vertical upward flick closes: (-100, 300) does, while the diagonals at 45
    // degrees and the downward one do not. The last row repeats the best flick with the switch
    // off.
    const Row rows[] = {{{0, 300}, true, true},     {{-100, 300}, true, true}, {{300, 300}, true, false},
                        {{-300, 300}, true, false}, {{0, -300}, true, false},  {{0, 300}, false, false}};
    for (const Row& row : rows) {
        auto scene = std::make_shared<TavikScene>();
        EXPECT_TRUE(scene->initWithSize({400, 400}));
        auto alert = makeAlert(scene, nullptr);
        // The alert has to be on the top-node stack, because closing is observed through
        // hasTopNode.
        scene->addTopTarget(alert);
        alert->setCloseOnSwipeUp(row.closeOnSwipeUp);
        alert->onScrollStart({0, 0});
        alert->onScrolling({0, 10});
        EXPECT_TRUE(scene->hasTopNode());
        // The distance is the same in each row, so the outcome depends on the velocity and the
        // switch. No frame is stepped afterwards: the stack must be updated within this call.
        alert->onScrollEnd({0, 20}, row.velocity);
        EXPECT_EQ(!scene->hasTopNode(), row.closes) << row.velocity.x << ", " << row.velocity.y;
    }
}

namespace {

// Scene and alert delegate in one object. Both callbacks write to the same log, which shows
// whether a tap went to the alert or past it.
class AlertScene : public TavikScene {
public:
    std::vector<std::string> log;
    void alertNode(const std::shared_ptr<TavikAlertNode>&, const Node& child, std::int64_t index) override {
        log.push_back(fmt::format("{} {}", child ? child->name() : "(null)", index));
        // The owner plays the button's effect and closes the alert from the action, as games do.
        if (child) performAction(SKAction::runBlock([this] { closeAlert(); }), child);
    }
    // Reached only by taps that no top node has taken.
    void handleFurtherTap(UITapGestureRecognizer*) override { log.push_back("further tap"); }
};

} // namespace

TEST(TavikAlertNodeTest, AnAlertOnTopOfASceneTakesItsTapsAndClosesAfterTheEffect) {
    // Clock, application, notifications and scene state are shared by the whole process, so
    // leftovers from another test are cleared before anything is built.
    RunLoop::main().resetForTesting();
    RunLoop::main().useManualClock();
    UIApplication::sharedApplication().resetForTesting();
    NotificationCenter::defaultCenter().resetForTesting();
    TavikScene::resetForTesting();
    {
        // The window, view and scene live in this inner block, so these references are gone before
        // the shared objects are reset below.
        auto window = UIWindow::create({{0, 0}, {400, 400}});
        window->makeKeyAndVisible();
        auto view = TavikSKView::viewWithFrame({{0, 0}, {400, 400}});
        window->addSubview(view);
        auto scene = std::make_shared<AlertScene>();
        EXPECT_TRUE(scene->initWithSize({400, 400}));
        {
            LogCapture quiet(true); // no host controller here
            view->presentScene(scene);
        }
        // The scene is passed twice, as the parent node and as the delegate.
        auto alert = TavikAlertNode::alertWithBGInfo(record(kAlertRect, UIColor::grayColor()), scene, scene);
        alert->addButtonWithInfo(record(kNoRect, UIColor::redColor()))->setName("No");
        alert->addButtonWithInfo(record(kYesRect, UIColor::greenColor()))->setName("Yes");
        scene->addTopTarget(alert);

        // Window points: y down. Outside the alert: nothing, not even the hook.
        window->tapAt({200, 350});
        // Turns the loop on the manual clock, so that the tap has been handled before the log is
        // read.
        RunLoop::main().runFor(0.1);
        EXPECT_TRUE(scene->log.empty());
        EXPECT_TRUE(scene->hasTopNode());

        // The alert covers window y from 150 to 250, so Yes spans x 210 to 290 and y 200 to 240,
        // and this point lies within it.
        window->tapAt({250, 230}); // on Yes
        RunLoop::main().runFor(0.1);
        EXPECT_EQ(scene->log, std::vector<std::string>{"Yes 1"});
        // Time for the button's effect, the block that closes the alert and the closing animation
        // that follows.
        RunLoop::main().runFor(0.6);
        EXPECT_FALSE(scene->hasTopNode());
        EXPECT_FALSE(alert->parent());
        EXPECT_FALSE(alert->darkLayer());

        // With the alert gone taps fall through to the hook.
        window->tapAt({200, 350});
        RunLoop::main().runFor(0.1);
        // The same point was swallowed while the alert was up, so the alert alone was holding taps
        // back.
        EXPECT_EQ(scene->log.back(), "further tap");
    }
    TavikScene::resetForTesting();
    RunLoop::main().resetForTesting();
    UIApplication::sharedApplication().resetForTesting();
}

} // namespace panelstest
