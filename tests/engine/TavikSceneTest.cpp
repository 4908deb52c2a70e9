// The base scene's input model and helpers, driven through real gestures on a TavikSKView in a window, on
// the manual clock.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "engine/BaseSharedObject.h"
#include "engine/TavikAlertNode.h"
#include "engine/TavikSKPanDelegate.h"
#include "engine/TavikSKTapDelegate.h"
#include "engine/TavikSKView.h"
#include "engine/TavikScene.h"
#include "engine/TavikSpriteNode.h"
#include "engine/TavikTextAreaNode.h"
#include "foundation/UIInfo.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/core/UserDefaults.h"
#include "platform/sprite/SKAction.h"
#include "platform/sprite/SKAudioSink.h"
#include "platform/sprite/SKSpriteNode.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIGestureRecognizer.h"
#include "platform/ui/UILongPressGestureRecognizer.h"
#include "platform/ui/UIPanGestureRecognizer.h"
#include "platform/ui/UITapGestureRecognizer.h"
#include "platform/ui/UIWindow.h"
#include "support/LogCapture.h"

namespace tavikscenetest {

namespace {

using Node = std::shared_ptr<SKNode>;
using Lines = std::vector<std::string>;

// Rounds to whole points so that small fractions from converting between window, scene and node
// space do not upset the text comparisons.
std::string pointText(CGPoint p) {
    return fmt::format("({}, {})", std::lround(p.x), std::lround(p.y));
}

std::string stateName(UIGestureRecognizerState state) {
    switch (state) {
    case UIGestureRecognizerState::Began:
        return "began";
    case UIGestureRecognizerState::Changed:
        return "changed";
    case UIGestureRecognizerState::Ended:
        return "ended";
    case UIGestureRecognizerState::Cancelled:
        return "cancelled";
    default:
        return "other";
    }
}

// Turns each handler and hook call into one line of the shared log, so a test can compare what was
// called, with what and in which order. The log pointer must be set before any input arrives,
// because no method checks it.
class RecordingScene : public TavikScene {
public:
    using TavikScene::alertNode;
    Lines* log = nullptr;

    // This handler and the next two take two, one and no arguments, which covers the forms a
    // TavikSceneSelector is built from in these tests.
    void onHandler(const Node& node, CGPoint point) {
        log->push_back("handler " + node->name() + " " + pointText(point));
    }
    void onNodeOnly(const Node& node) { log->push_back("node only " + node->name()); }
    void onNothing() { log->push_back("nothing"); }
    void handleFurtherTap(UITapGestureRecognizer*) override { log->push_back("further tap"); }
    void handleFurtherPan(UIPanGestureRecognizer* recognizer) override {
        log->push_back("further pan " + stateName(recognizer->state()));
    }
    // Overriding this overload would hide the base's alertNode() without arguments, which the
    // z-order test calls; the using declaration at the top of the class keeps it reachable. The
    // child may be null, as for a tap outside an alert, and is then written as "(null)".
    void alertNode(const std::shared_ptr<TavikAlertNode>&, const Node& child, std::int64_t index) override {
        log->push_back(fmt::format("alert {} {}", child ? child->name() : "(null)", index));
    }
};

// A sibling of RecordingScene, not a base of it, so its member functions cannot be called on the
// scene under test.
class OtherScene : public TavikScene {
public:
    void onOther() {}
};

// Takes taps: writes where, in its own coordinates.
class TapNode : public SKSpriteNode, public TavikSKTapDelegate {
public:
    Lines* log = nullptr;
    std::int64_t clickAt(CGPoint point) override {
        log->push_back("click " + name() + " " + pointText(point));
        return 0;
    }
};

// Takes pans (and taps): writes each call once per run of equal calls.
class PanNode : public TapNode, public TavikSKPanDelegate {
public:
    // Kept apart from the log because the exact speed depends on the recognizer; the tests check
    // only its direction.
    std::vector<CGPoint> endVelocities;
    void onScrollStart(CGPoint) override { note("start"); }
    void onScrolling(CGPoint) override { note("moving"); }
    void onScrollEnd(CGPoint, CGPoint velocity) override {
        endVelocities.push_back(velocity);
        note("end");
    }

private:
    // Compares with the last entry of the log that all nodes share. Seven moves over A in a row
    // give one "A moving", but an entry from B in between would let A write again.
    void note(const std::string& what) {
        const std::string entry = name() + " " + what;
        if (log->empty() || log->back() != entry) log->push_back(entry);
    }
};

// Builds a node of 80 x 80 points around its centre, so one at (100, 100) spans 60 to 140 on both
// axes; the tap positions rely on this. The node is not yet in any scene. The log goes only to
// TapNode and its subclasses, and the check has to be at compile time because a plain sprite has
// no such member.
template <class T> std::shared_ptr<T> makeNode(const std::string& name, CGPoint center, Lines* log) {
    auto node = std::make_shared<T>();
    node->setName(name);
    node->setColor(UIColor::redColor());
    node->setSize(CGSizeMake(80, 80));
    node->setPosition(center);
    if constexpr (std::is_base_of_v<TapNode, T>) node->log = log;
    return node;
}

std::shared_ptr<UIInfo> record(CGRect rect, UIColor color) {
    auto info = std::make_shared<UIInfo>();
    info->setImageRect(rect);
    info->setColor(color);
    return info;
}

// Writes the file name instead of playing it, into the same log as the actions, so their order can
// be compared.
struct RecordingSink : SKAudioSink {
    Lines* log = nullptr;
    double playSoundFileNamed(const std::string& name) override {
        log->push_back("sound " + name);
        return 0;
    }
};

// The members are public because the row builders of the tap test reach them through a plain
// TavikSceneTest reference, and a derived test class has no protected access through its base
// type.
class TavikSceneTest : public ::testing::Test {
public:
    // Window, view and scene all take this height. Changing one alone would end the scale of 1
    // that toWindow() depends on.
    static constexpr CGFloat kHeight = 480;

    void SetUp() override {
        RunLoop::main().resetForTesting();
        RunLoop::main().useManualClock();
        UIApplication::sharedApplication().resetForTesting();
        NotificationCenter::defaultCenter().resetForTesting();
        TavikScene::resetForTesting();
        window = UIWindow::create({{0, 0}, {320, kHeight}});
        window->makeKeyAndVisible();
        view = TavikSKView::viewWithFrame({{0, 0}, {320, kHeight}});
        window->addSubview(view);
        scene = std::make_shared<RecordingScene>();
        EXPECT_TRUE(scene->initWithSize({320, kHeight}));
        // Set before the scene is presented, so that no hook can run with a null log.
        scene->log = &log;
        LogCapture quiet(true); // no host in these tests: "Can't be here..."
        view->presentScene(scene);
    }
    void TearDown() override {
        // The sink is shared by the whole process and may be a RecordingSink pointing at this
        // fixture's log, so it must be gone before the fixture is.
        SKAudioSink::setShared(nullptr);
        TavikScene::resetForTesting();
        BaseSharedObject::resetForTesting();
        view.reset();
        window.reset();
        RunLoop::main().resetForTesting();
        UIApplication::sharedApplication().resetForTesting();
    }

    // Scene points to window points: the scene fills the view at scale 1, y up.
    static CGPoint toWindow(CGPoint p) { return CGPointMake(p.x, kHeight - p.y); }
    // A tap at scene point (110, 95) is sent to window point (110, 385), since 480 - 95 = 385. The
    // short run afterwards gives the recognizer and the scene time to react.
    void tap(CGPoint scenePoint) {
        window->tapAt(toWindow(scenePoint));
        RunLoop::main().runFor(0.05);
    }
    // One finger from `from` to `to` in steps of `step` points, 1/30 s apart, then up.
    void pan(CGPoint from, CGPoint to, CGFloat step) {
        window->sendTouches({{0, UITouchPhase::Began, toWindow(from)}});
        const CGFloat distance = std::hypot(to.x - from.x, to.y - from.y);
        // Rounding up makes the last move land exactly on the end point. 140 points in steps of 20
        // give 7 moves; 150 points give 8 moves of 18.75 each. Equal end points give no moves, so
        // the division by steps below is never reached with 0.
        const int steps = int(std::ceil(distance / step));
        for (int i = 1; i <= steps; ++i) {
            // The clock must advance between moves, or there would be no time to derive a velocity
            // from. A step of 20 points in 1/30 s is 600 points per second.
            RunLoop::main().runFor(1.0 / 30);
            const double t = double(i) / steps;
            window->sendTouches(
                {{0, UITouchPhase::Moved,
                  toWindow(CGPointMake(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t))}});
        }
        RunLoop::main().runFor(1.0 / 60);
        window->sendTouches({{0, UITouchPhase::Ended, toWindow(to)}});
        RunLoop::main().runFor(0.05);
    }

    // Declared first and therefore destroyed last: the scene and the nodes hold raw pointers to
    // it.
    Lines log;
    std::shared_ptr<UIWindow> window;
    std::shared_ptr<TavikSKView> view;
    std::shared_ptr<RecordingScene> scene;
};

} // namespace

TEST_F(TavikSceneTest, EnteringTheViewSetsUpTheSceneAndItsRecognizers) {
    EXPECT_EQ(scene->scaleMode(), SKSceneScaleMode::AspectFill);
    // The default name is the bare class name, without the namespace this class lives in.
    EXPECT_EQ(scene->displaySceneName(), "RecordingScene");
    EXPECT_FALSE(scene->hasVideoRequested());
    EXPECT_FALSE(scene->soundEnabled());
    // The checks below depend on the order as well as the count: tap, pan, long press.
    ASSERT_EQ(view->gestureRecognizers().size(), 3u);
    auto tapRecognizer = std::dynamic_pointer_cast<UITapGestureRecognizer>(view->gestureRecognizers()[0]);
    auto panRecognizer = std::dynamic_pointer_cast<UIPanGestureRecognizer>(view->gestureRecognizers()[1]);
    ASSERT_TRUE(tapRecognizer);
    ASSERT_TRUE(panRecognizer);
    EXPECT_EQ(tapRecognizer->numberOfTapsRequired(), 1);
    EXPECT_EQ(panRecognizer->maximumNumberOfTouches(), 1u);
    EXPECT_TRUE(std::dynamic_pointer_cast<UILongPressGestureRecognizer>(view->gestureRecognizers()[2]));
    // The cast moves the scene pointer to its delegate base, so both sides have the same type and
    // address when compared.
    EXPECT_EQ(tapRecognizer->delegate().get(), static_cast<UIGestureRecognizerDelegate*>(scene.get()));

    // The next scene replaces the recognizers instead of adding to them.
    auto next = std::make_shared<RecordingScene>();
    EXPECT_TRUE(next->initWithSize({320, kHeight}));
    next->log = &log;
    LogCapture quiet(true);
    // Presents a second scene on the same view. The count stays at 3 where adding would give 6,
    // and the log line comes from the first scene as it leaves.
    view->presentScene(next);
    EXPECT_EQ(view->gestureRecognizers().size(), 3u);
    EXPECT_TRUE(quiet.hasMessage("RecordingScene will move from view ...", LogFlagInfo));
}

TEST_F(TavikSceneTest, TapRouting) {
    // Each row builds its nodes, taps once and compares the whole log, so an unexpected extra call
    // fails as much as a missing one. An empty list means that not even the further-tap hook ran.
    // The last field, when set, is an error that must also be logged.
    struct Row {
        const char* name;
        std::function<void(TavikSceneTest&)> build;
        CGPoint at;
        Lines expected;
        const char* logged = nullptr;
    };
    auto plain = [](TavikSceneTest& t, const char* name, CGPoint c) {
        auto node = makeNode<SKSpriteNode>(name, c, &t.log);
        t.scene->addChild(node);
        return node;
    };
    auto tapNode = [](TavikSceneTest& t, const char* name, CGPoint c) {
        auto node = makeNode<TapNode>(name, c, &t.log);
        t.scene->addChild(node);
        return node;
    };
    const TavikSceneSelector handler(&RecordingScene::onHandler, "onHandler:at:");
    const std::vector<Row> rows = {
        {"nothing registered", [](auto&) {}, {100, 100}, {"further tap"}},
        {"a handler taking node and point gets the scene point",
         [&](auto& t) {
             t.scene->addTarget(plain(t, "A", {100, 100}), handler);
         },
         {110, 95},
         {"handler A (110, 95)"}},
        {"handlers taking less get less",
         [&](auto& t) {
             // B spans 260 to 340 on both axes, so the tap at (100, 100) misses it and only A's
             // handler writes a line.
             t.scene->addTarget(plain(t, "A", {100, 100}), TavikSceneSelector(&RecordingScene::onNodeOnly));
             t.scene->addTarget(plain(t, "B", {300, 300}), TavikSceneSelector(&RecordingScene::onNothing));
         },
         {100, 100},
         {"node only A"}},
        {"overlapping targets: the newest",
         [&](auto& t) {
             // A spans 60 to 140 across and B 80 to 160, so x = 110 lies in both. B wins because
             // it was registered later.
             t.scene->addTarget(plain(t, "A", {100, 100}), handler);
             t.scene->addTarget(plain(t, "B", {120, 100}), handler);
         },
         {110, 100},
         {"handler B (110, 100)"}},
        {"a marker target that takes no taps does not stop the search",
         [&](auto& t) {
             // The cover is registered without a selector and is no tap delegate. It is the newest
             // hit, yet the search goes on to the older A.
             t.scene->addTarget(plain(t, "A", {100, 100}), handler);
             t.scene->addTarget(plain(t, "cover", {100, 100}));
         },
         {100, 100},
         {"handler A (100, 100)"}},
        {"a marker target that takes taps gets the point in its own coordinates",
         [&](auto& t) {
             // T is centred at (100, 100), so the tap at (110, 95) becomes (10, -5) in its space.
             // T is also newer than A, which is why A's handler stays silent.
             t.scene->addTarget(plain(t, "A", {100, 100}), handler);
             t.scene->addTarget(tapNode(t, "T", {100, 100}));
         },
         {110, 95},
         {"click T (10, -5)"}},
        {"a hidden target is never hit",
         [&](auto& t) {
             t.scene->addTarget(plain(t, "A", {100, 100}), handler);
             // H lies exactly over A and is registered after it, so it would take the tap if
             // hidden nodes counted.
             auto hidden = plain(t, "H", {100, 100});
             hidden->setHidden(true);
             t.scene->addTarget(hidden, handler);
         },
         {100, 100},
         {"handler A (100, 100)"}},
        {"an orphaned target is skipped",
         [&](auto& t) {
             // The node leaves the scene but stays registered. The search logs an error for it and
             // carries on, ending at the further-tap hook.
             auto gone = plain(t, "G", {100, 100});
             t.scene->addTarget(gone, handler);
             gone->removeFromParent();
         },
         {100, 100},
         {"further tap"},
         "node has been removed..."},
        {"a removed target is forgotten",
         [&](auto& t) {
             auto a = plain(t, "A", {100, 100});
             t.scene->addTarget(a, handler);
             // Here the registration goes and the node stays in the scene, the reverse of the row
             // before. No error is expected.
             t.scene->removeTarget(a);
         },
         {100, 100},
         {"further tap"}},
        {"a top node that takes no taps swallows them",
         [&](auto& t) {
             // The message spans 120 to 200 across and 200 to 280 up, so the tap misses it. The
             // tap is still lost, because any top node keeps taps from the targets and from the
             // further-tap hook.
             t.scene->addTarget(plain(t, "A", {100, 100}), handler);
             t.scene->addTopTarget(plain(t, "message", {160, 240}));
         },
         {100, 100},
         {}},
        {"a top node that takes taps gets those inside it",
         [&](auto& t) {
             t.scene->addTarget(plain(t, "A", {100, 100}), handler);
             t.scene->addTopTarget(tapNode(t, "T", {100, 100}));
         },
         {90, 110},
         {"click T (-10, 10)"}},
        {"a top node inside a moved layer is hit where it is shown",
         [&](auto& t) {
             // Panels take any parent: the scene point is tested in that parent's space.
             auto layer = SKNode::node();
             // T's own position is (50, 50), but with the layer's offset it appears at (150, 150).
             // Testing the scene point against T's own position would miss, because that frame
             // ends at 90.
             layer->setPosition(CGPointMake(100, 100));
             t.scene->addChild(layer);
             auto top = makeNode<TapNode>("T", {50, 50}, &t.log);
             layer->addChild(top);
             t.scene->addTopTarget(top);
         },
         {150, 150},
         {"click T (0, 0)"}},
        {"nothing outside a top node reaches the targets below",
         [&](auto& t) {
             // T spans 210 to 290, so the tap hits A and not T. A still hears nothing while T is
             // on the stack.
             t.scene->addTarget(plain(t, "A", {100, 100}), handler);
             t.scene->addTopTarget(tapNode(t, "T", {250, 250}));
         },
         {100, 100},
         {}},
        {"an alert that takes the scene as its click area hears taps outside it",
         [&](auto& t) {
             t.scene->addTarget(plain(t, "A", {100, 100}), handler);
             auto alert = TavikAlertNode::alertWithBGInfo(record({60, 140, 200, 200}, UIColor::whiteColor()),
                                                          t.scene, t.scene);
             // The alert covers y from 140 to 340, so the tap at y = 100 falls outside it. The
             // scene hears of it as an alert call with no child and index -2.
             alert->setViewSceneAsClickArea(true);
             t.scene->addTopTarget(alert);
         },
         {100, 100},
         {"alert (null) -2"}},
        {"an alert without it hears nothing outside",
         [&](auto& t) {
             t.scene->addTarget(plain(t, "A", {100, 100}), handler);
             auto alert = TavikAlertNode::alertWithBGInfo(record({60, 140, 200, 200}, UIColor::whiteColor()),
                                                          t.scene, t.scene);
             // Makes the alert itself clickable but not the scene around it, so the same outside
             // tap is dropped without a call.
             alert->setSelfClickable(true);
             t.scene->addTopTarget(alert);
         },
         {100, 100},
         {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Every row gets a new window and scene. The test framework has already run SetUp once and
        // will run TearDown once more at the end, so both must bear being repeated.
        SetUp();
        LogCapture captured(true);
        row.build(*this);
        tap(row.at);
        EXPECT_EQ(log, row.expected);
        if (row.logged) {
            EXPECT_TRUE(captured.hasMessage(row.logged, LogFlagError));
        }
        TearDown();
        // SetUp and TearDown leave the log alone, so it is emptied here, or this row's lines would
        // show up in the next comparison.
        log.clear();
    }
}

TEST_F(TavikSceneTest, AHandlerOfAnotherSceneClassIsNotImplemented) {
    auto node = makeNode<SKSpriteNode>("A", {100, 100}, &log);
    scene->addChild(node);
    LogCapture captured(true);
    // The text given with the selector is what appears in the error message. The tap is not passed
    // on to the further-tap hook either, which the empty log shows.
    scene->addTarget(node, TavikSceneSelector(&OtherScene::onOther, "onOther"));
    tap({100, 100});
    EXPECT_TRUE(captured.hasMessage("Selector not exist: onOther", LogFlagError));
    EXPECT_TRUE(log.empty()) << "routing stops at the target";
}

TEST_F(TavikSceneTest, TopNodesStackFromZ10000) {
    // With an empty stack the first top node gets 10000, and each further one goes 1 above. The
    // position is given by addTopTarget, so the two nodes at the same place are ordered by when
    // they were added.
    EXPECT_EQ(scene->nextTopZPosition(), 10000);
    auto first = makeNode<SKSpriteNode>("first", {100, 100}, &log);
    auto second = makeNode<SKSpriteNode>("second", {100, 100}, &log);
    scene->addChild(first);
    scene->addChild(second);
    scene->addTopTarget(first);
    scene->addTopTarget(second);
    EXPECT_EQ(first->zPosition(), 10000);
    EXPECT_EQ(second->zPosition(), 10001);
    EXPECT_EQ(scene->nextTopZPosition(), 10002);
    EXPECT_EQ(scene->topNodes().front(), second);
    scene->removeTopTarget(second);
    EXPECT_EQ(scene->topNodes().front(), first);
    EXPECT_EQ(second->parent(), scene) << "taking a node off the stack leaves it in the scene";
    // The remaining top node is a plain sprite, so there is a top node but neither a panel nor an
    // alert.
    EXPECT_EQ(scene->panel(), nullptr);
    EXPECT_EQ(scene->alertNode(), nullptr);

    auto alert =
        TavikAlertNode::alertWithBGInfo(record({60, 140, 200, 200}, UIColor::whiteColor()), scene, scene);
    scene->addTopTarget(alert);
    EXPECT_EQ(scene->alertNode(), alert);
    EXPECT_EQ(scene->panel(), alert);
    // Taking the second node off freed 10001, which the alert now gets. Its dark layer lies half a
    // step lower at 10000.5, above the first node and below the alert, so it covers everything
    // under the alert.
    EXPECT_EQ(alert->zPosition(), 10001);
    ASSERT_TRUE(alert->darkLayer());
    EXPECT_EQ(alert->darkLayer()->zPosition(), 10000.5);
}

TEST_F(TavikSceneTest, APanMovingFromOneScrollNodeToAnother) {
    auto a = makeNode<PanNode>("A", {100, 240}, &log);
    auto b = makeNode<PanNode>("B", {180, 240}, &log);
    scene->addChild(a);
    scene->addChild(b);
    scene->addTarget(a);
    scene->addTarget(b);
    // A spans 60 to 140 and B 140 to 220. The moves land at x = 90, 110, 130, 150, 170, 190 and
    // 210, so the finger changes nodes between 130 and 150. A gets its end at that point, not when
    // the finger lifts, and B gets moves without a start.
    pan({70, 240}, {210, 240}, 20);
    EXPECT_EQ(log, (Lines{"A start", "A moving", "A end", "B moving", "B end"}));
    ASSERT_EQ(a->endVelocities.size(), 1u);
    EXPECT_GT(a->endVelocities[0].x, 0);
    EXPECT_NEAR(a->endVelocities[0].y, 0, 1e-9);
    // The panned node is kept in static state, so it must be cleared when the pan ends, or it
    // would carry over to the next pan or scene.
    EXPECT_EQ(TavikScene::previousPannedNode(), nullptr);
}

TEST_F(TavikSceneTest, APanUpwardsReportsAnUpwardVelocity) {
    auto a = makeNode<PanNode>("A", {160, 240}, &log);
    // The taller node spans y from 90 to 390, so the whole pan from 150 to 300 stays inside it and
    // gives one start and one end.
    a->setSize(CGSizeMake(200, 300));
    scene->addChild(a);
    scene->addTarget(a);
    pan({160, 150}, {160, 300}, 20);
    EXPECT_EQ(log, (Lines{"A start", "A moving", "A end"}));
    ASSERT_EQ(a->endVelocities.size(), 1u);
    // In the window the finger goes from y = 330 up to 180, a negative speed there. The sign has
    // to be turned for the scene.
    EXPECT_GT(a->endVelocities[0].y, 0) << "y points up in the scene";
}

TEST_F(TavikSceneTest, PansOnEmptySpaceReachTheHookOnlyWithoutATopNode) {
    pan({100, 100}, {100, 200}, 20);
    // Stops the test before log[1] is read from a log that is too short. The number of "changed"
    // lines depends on the moves, so only the first two lines and the last are checked.
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log.front(), "further pan began");
    EXPECT_EQ(log[1], "further pan changed");
    EXPECT_EQ(log.back(), "further pan ended");

    log.clear();
    auto panel =
        TavikAlertNode::alertWithBGInfo(record({200, 20, 100, 100}, UIColor::whiteColor()), scene, scene);
    // The panel spans x from 200 to 300 and the pan runs along x = 100, outside it. The hook still
    // stays silent, because being on the stack is enough.
    scene->addTopTarget(panel);
    pan({100, 100}, {100, 200}, 20);
    EXPECT_TRUE(log.empty());
}

TEST_F(TavikSceneTest, ATimedAlertStaysFadesAndCompletesBeforeLeaving) {
    auto target = makeNode<SKSpriteNode>("A", {160, 240}, &log);
    scene->addChild(target);
    scene->addTarget(target, TavikSceneSelector(&RecordingScene::onHandler));

    // The flags start at the opposite of what is expected at the end, so a block that never runs
    // cannot pass.
    bool completed = false;
    bool inSceneAtCompletion = false;
    bool stackedAtCompletion = true;
    std::shared_ptr<TavikTextAreaNode> alert;
    // The block uses alert by reference, since the variable is filled only when this call returns;
    // the block itself runs about two seconds later.
    alert = scene->showAlertWithBGInfo(record({20, 140, 280, 200}, UIColor::darkGrayColor()),
                                       record({20, 20, 240, 60}, UIColor::whiteColor()), "Well done!", 30,
                                       "DejaVu Sans", 0, 2.0, [&] {
                                           completed = true;
                                           inSceneAtCompletion = alert->parent() != nullptr;
                                           stackedAtCompletion = scene->hasTopNode();
                                       });
    ASSERT_TRUE(alert);
    EXPECT_EQ(scene->topNodes().front(), alert);
    EXPECT_EQ(alert->zPosition(), 10000);
    ASSERT_TRUE(alert->darkLayer());
    // Held separately so that its parent can still be checked after the alert has left the scene.
    auto darkLayer = alert->darkLayer();
    EXPECT_EQ(darkLayer->zPosition(), 9999.5);
    EXPECT_EQ(alert->lineHeight(), 30);

    tap({160, 240});
    EXPECT_TRUE(log.empty()) << "a text area takes no taps: every tap is dropped";

    // The tap took 0.05 s: this brings the clock to 1.9 s after the alert appeared.
    RunLoop::main().runFor(1.85);
    EXPECT_DOUBLE_EQ(alert->alpha(), 1.0) << "fully visible at 1.9 s";
    EXPECT_DOUBLE_EQ(alert->xScale(), 1.0);
    EXPECT_FALSE(completed);
    // The clock reads 1.97 s here, with the alert partly faded, and 2.07 s after the next run,
    // when it is gone. The fade therefore lies around the 2.0 s passed in and is too short to show
    // at 1.9 s.
    RunLoop::main().runFor(0.07);
    EXPECT_LT(alert->alpha(), 1.0);
    EXPECT_GT(alert->alpha(), 0.0);
    RunLoop::main().runFor(0.1);
    EXPECT_TRUE(completed);
    // Completion falls between two steps: the alert is already off the stack, so taps get through
    // again, but it is still in the scene. Code in the block can rely on both.
    EXPECT_TRUE(inSceneAtCompletion);
    EXPECT_FALSE(stackedAtCompletion);
    EXPECT_EQ(alert->parent(), nullptr);
    EXPECT_EQ(darkLayer->parent(), nullptr);
}

TEST_F(TavikSceneTest, ClosingThePanelAnimatesThenRunsTheBlockAndRemovesIt) {
    auto panel =
        TavikAlertNode::alertWithBGInfo(record({60, 140, 200, 200}, UIColor::whiteColor()), scene, scene);
    scene->addTopTarget(panel);
    auto darkLayer = panel->darkLayer();
    bool closed = false;
    scene->closePanelWithAction([&] { closed = true; });
    // The stack is cleared before the animation starts, so the panel no longer blocks input while
    // it is still visible.
    EXPECT_FALSE(scene->hasTopNode()) << "off the stack at once";
    EXPECT_EQ(panel->parent(), scene);
    RunLoop::main().runFor(0.1);
    EXPECT_FALSE(closed) << "the push-back animation takes 0.25 s";
    // Brings the time to 0.4 s, past the 0.25 s of the animation. Only then has the block run and
    // have the panel and its dark layer left the scene.
    RunLoop::main().runFor(0.3);
    EXPECT_TRUE(closed);
    EXPECT_EQ(panel->parent(), nullptr);
    EXPECT_EQ(darkLayer->parent(), nullptr);

    // Nothing to close: nothing happens.
    scene->addTopTarget(makeNode<SKSpriteNode>("plain", {10, 10}, &log));
    // The top node is a plain sprite and not a panel, so the call leaves it on the stack.
    scene->closePanel();
    EXPECT_TRUE(scene->hasTopNode());
}

TEST_F(TavikSceneTest, TheClickEffectRunsBeforeTheActionWithTheSoundWhenSoundIsOn) {
    auto sink = std::make_shared<RecordingSink>();
    sink->log = &log;
    SKAudioSink::setShared(sink);
    auto button = TavikSpriteNode::nodeWithInfo(record({100, 100, 80, 40}, UIColor::blueColor()), scene);
    ASSERT_TRUE(button);
    {
        LogCapture quiet(true);
        scene->setClickSoundAction(SKAction::playSoundFileNamed("click.wav", false));
    }
    auto action = SKAction::runBlock([&] { log.push_back("action"); });

    scene->performAction(action, button);
    // The two runs of 0.1 s place the end of the effect between 0.1 s and 0.2 s, and the action
    // follows it.
    RunLoop::main().runFor(0.1);
    EXPECT_TRUE(log.empty()) << "sound off: no sound, and the action waits for the effect";
    RunLoop::main().runFor(0.1);
    EXPECT_EQ(log, Lines{"action"});

    log.clear();
    scene->setSoundEnabled(true);
    // The same action and button are used again. With sound on, the sound comes at the start of
    // the effect and the action still waits for its end.
    scene->performAction(action, button);
    RunLoop::main().runFor(0.05);
    EXPECT_EQ(log, Lines{"sound click.wav"});
    RunLoop::main().runFor(0.15);
    EXPECT_EQ(log, (Lines{"sound click.wav", "action"}));

    log.clear();
    // Played directly, the sound needs no button, effect or action, but it obeys the same sound
    // setting, as the silent second call shows.
    scene->playClickSound();
    RunLoop::main().runFor(0.05);
    EXPECT_EQ(log, Lines{"sound click.wav"});
    scene->setSoundEnabled(false);
    log.clear();
    scene->playClickSound();
    RunLoop::main().runFor(0.05);
    EXPECT_TRUE(log.empty());

    LogCapture captured(true);
    // Clearing a sound is reported as an error, with a separate message for the click and the
    // close sound.
    scene->setClickSoundAction(nullptr);
    scene->setCloseSoundAction(nullptr);
    EXPECT_TRUE(captured.hasMessage("click sound not exists", LogFlagError));
    EXPECT_TRUE(captured.hasMessage("close sound not exists", LogFlagError));
}

TEST_F(TavikSceneTest, TheHelpPanelsCloseButtonClosesThePanelAfterItsEffect) {
    auto panel =
        TavikAlertNode::alertWithBGInfo(record({60, 140, 200, 200}, UIColor::whiteColor()), scene, scene);
    scene->addTopTarget(panel);
    auto close = TavikSpriteNode::nodeWithInfo(record({10, 10, 40, 40}, UIColor::redColor()), panel);
    // Calls the delegate method as a help panel would, with its close button. The steps run one
    // after another: the click effect, then the removal from the stack, then the closing
    // animation, after which the panel leaves the scene.
    scene->onHelpClose(close);
    RunLoop::main().runFor(0.1);
    EXPECT_TRUE(scene->hasTopNode()) << "the click effect first";
    RunLoop::main().runFor(0.5);
    EXPECT_FALSE(scene->hasTopNode());
    RunLoop::main().runFor(0.3);
    EXPECT_EQ(panel->parent(), nullptr);
}

TEST_F(TavikSceneTest, ResigningStoresTheSceneNameAsTheLastDisplayedScene) {
    LogCapture quiet(true);
    // The two names differ so that the second check proves termination stores the name itself and
    // does not just find what resigning left behind.
    scene->setDisplaySceneName("DaroriraRavaScene");
    scene->appWillResignActive();
    EXPECT_EQ(BaseSharedObject::instance()->lastDisplayScene(), "DaroriraRavaScene");
    scene->setDisplaySceneName("Menu");
    scene->appWillTerminate();
    EXPECT_EQ(BaseSharedObject::instance()->lastDisplayScene(), "Menu");
}

} // namespace tavikscenetest
