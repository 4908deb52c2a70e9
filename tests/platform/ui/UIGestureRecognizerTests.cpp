/*
 * Plays scripted finger movements into a window and checks what gesture recognizers make of them.
 * Two records are compared: the states seen by recognizer actions, and the touches the view
 * underneath still receives, which shows when a gesture takes a touch away from it. Time matters
 * as much as position, so the tests turn the main run loop between touches, and longer pauses keep
 * one gesture from counting as part of the next. Limits are mostly pinned from both sides, with
 * one movement or delay just short of them and one just past.
 */
#include <cmath>

#include "UITestSupport.h"
#include "platform/ui/UILongPressGestureRecognizer.h"
#include "platform/ui/UIPanGestureRecognizer.h"
#include "platform/ui/UIPinchGestureRecognizer.h"
#include "platform/ui/UIRotationGestureRecognizer.h"
#include "platform/ui/UISwipeGestureRecognizer.h"
#include "platform/ui/UITapGestureRecognizer.h"

namespace {

using S = UIGestureRecognizerState;

// Has no default case, so a compiler can warn when a state is added; the final return covers
// values outside the enumeration.
const char* name(S s) {
    switch (s) {
    case S::Possible:
        return "possible";
    case S::Began:
        return "began";
    case S::Changed:
        return "changed";
    case S::Ended:
        return "ended";
    case S::Cancelled:
        return "cancelled";
    case S::Failed:
        return "failed";
    }
    return "?";
}

// Records the state at every action call.
template <class R>
std::shared_ptr<R> makeRecognizer(std::vector<std::string>& log, const std::string& tag = "") {
    auto recognizer = std::make_shared<R>();
    // The log is captured by reference and must outlive the last action call. The tag is copied,
    // since the argument may be a temporary.
    recognizer->addTarget(nullptr,
                          [&log, tag](UIGestureRecognizer& r) { log.push_back(tag + name(r.state())); });
    return recognizer;
}

// Answers yes for whichever pair it is asked about, so setting it on one of two recognizers is
// enough for them to run together.
class Simultaneous : public UIGestureRecognizerDelegate {
public:
    bool gestureRecognizerShouldRecognizeSimultaneouslyWith(UIGestureRecognizer&,
                                                            UIGestureRecognizer&) override {
        return true;
    }
};

class Refuse : public UIGestureRecognizerDelegate {
public:
    bool gestureRecognizerShouldBegin(UIGestureRecognizer&) override { return false; }
};

// Merges only neighbours that are equal: began, changed, changed, ended becomes began, changed,
// ended, while a repeat after something else stays. Lets a test ignore how many moves a drag was
// split into.
std::vector<std::string> collapse(const std::vector<std::string>& log) {
    std::vector<std::string> out;
    for (const auto& s : log) {
        if (out.empty() || out.back() != s) out.push_back(s);
    }
    return out;
}

} // namespace

// Gives each test a window with one logging view of 320 by 480 at its origin, so points in the
// view and in the window have the same numbers.
class GestureTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        window = makeWindow();
        view = makeTouchLogView({{0, 0}, {320, 480}});
        window->addSubview(view);
    }
    // Time passes before the touch is sent, not after, so the delay belongs to the gap leading up
    // to this touch. The default is one frame at 60 per second; pass 0 to send it at once.
    void step(int finger, UITouchPhase phase, CGPoint p, double advance = 1.0 / 60) {
        RunLoop::main().runFor(advance);
        touch(*window, finger, phase, p);
    }

    std::shared_ptr<UIWindow> window;
    std::shared_ptr<TouchLogView> view;
    // What the recognizers' actions report; view->log separately holds the touches the view was
    // given.
    std::vector<std::string> log;
};

TEST_F(GestureTest, TapThatBecomesAPanCancelsTheTouchInTheView) {
    auto pan = makeRecognizer<UIPanGestureRecognizer>(log, "pan ");
    auto tap = makeRecognizer<UITapGestureRecognizer>(log, "tap ");
    view->addGestureRecognizer(pan);
    view->addGestureRecognizer(tap);

    step(0, UITouchPhase::Began, {100, 100});
    step(0, UITouchPhase::Moved, {104, 100});
    EXPECT_TRUE(log.empty()) << "4 points is below the pan threshold";
    EXPECT_EQ(view->log, (std::vector<std::string>{"began", "moved"}));
    // Now 12 points from the start: the pan begins and the tap fails in the same step. The
    // translation counts from where the finger went down, so the points before the threshold are
    // not lost.
    step(0, UITouchPhase::Moved, {112, 100});
    EXPECT_EQ(pan->state(), S::Began);
    EXPECT_EQ(tap->state(), S::Failed);
    EXPECT_EQ(pan->translationInView(view.get()).x, 12);
    step(0, UITouchPhase::Moved, {130, 110});
    step(0, UITouchPhase::Ended, {130, 110});

    EXPECT_EQ(log, (std::vector<std::string>{"pan began", "pan changed", "pan ended"}));
    EXPECT_EQ(view->log, (std::vector<std::string>{"began", "moved", "cancelled"}));
    EXPECT_EQ(pan->state(), S::Possible) << "reset once the finger lifted";
    // Translation and velocity can still be read after the reset. The velocity is 30 points over
    // 3/60 s, which is 600 points a second.
    EXPECT_NEAR(pan->translationInView(nullptr).x, 30, 1e-9);
    // Over the last 0.1 s: 30 points in three frames.
    EXPECT_NEAR(pan->velocityInView(nullptr).x, 30 * 20, 1e-6);
}

TEST_F(GestureTest, PanBelowThresholdFailsAndTheViewSeesTheWholeTouch) {
    auto pan = makeRecognizer<UIPanGestureRecognizer>(log);
    view->addGestureRecognizer(pan);
    step(0, UITouchPhase::Began, {100, 100});
    // Nine points do not start a pan, while twelve did in the test above, so the threshold lies
    // between them.
    step(0, UITouchPhase::Moved, {109, 100});
    step(0, UITouchPhase::Ended, {109, 100});
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(view->log, (std::vector<std::string>{"began", "moved", "ended"}));
}

TEST_F(GestureTest, TapRecognizesAtLiftAndCancelsTheViewTouch) {
    auto tap = makeRecognizer<UITapGestureRecognizer>(log);
    view->addGestureRecognizer(tap);
    CGPoint where;
    // A second action on the same recognizer; the log and this point are both filled by one tap.
    tap->addTarget(nullptr, [&](UIGestureRecognizer& r) { where = r.locationInView(view.get()); });
    step(0, UITouchPhase::Began, {50, 60});
    step(0, UITouchPhase::Ended, {52, 61});
    EXPECT_EQ(log, (std::vector<std::string>{"ended"}));
    // The location is that of the lift, not of the first contact at 50, 60.
    EXPECT_EQ(where, CGPointMake(52, 61));
    EXPECT_EQ(view->log, (std::vector<std::string>{"began", "cancelled"}));

    // Without cancelsTouchesInView the view sees its touch end normally.
    log.clear();
    view->log.clear();
    tap->setCancelsTouchesInView(false);
    RunLoop::main().runFor(1);
    window->tapAt({50, 60});
    EXPECT_EQ(log, (std::vector<std::string>{"ended"}));
    EXPECT_EQ(view->log, (std::vector<std::string>{"began", "ended"}));
}

TEST_F(GestureTest, SingleTapWaitsForTheDoubleTapToFail) {
    auto single = makeRecognizer<UITapGestureRecognizer>(log, "single ");
    auto twice = makeRecognizer<UITapGestureRecognizer>(log, "double ");
    twice->setNumberOfTapsRequired(2);
    single->requireGestureRecognizerToFail(twice);
    view->addGestureRecognizer(single);
    view->addGestureRecognizer(twice);

    // One tap: the single tap fires only once the double tap has given up.
    window->tapAt({100, 100});
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(view->log, (std::vector<std::string>{"began"})) << "touch-ended is held while undecided";
    // Still silent after 0.34 s and fired by 0.36 s, which puts the double tap's waiting time
    // between the two.
    RunLoop::main().runFor(0.34);
    EXPECT_TRUE(log.empty());
    RunLoop::main().runFor(0.02);
    EXPECT_EQ(log, (std::vector<std::string>{"single ended"}));
    EXPECT_EQ(view->log, (std::vector<std::string>{"began", "cancelled"}));

    // Two quick taps: only the double tap fires.
    log.clear();
    RunLoop::main().runFor(1);
    window->tapAt({100, 100});
    RunLoop::main().runFor(0.1);
    window->tapAt({102, 101});
    EXPECT_EQ(log, (std::vector<std::string>{"double ended"}));
    // Waits well past the double tap's limit to prove that the single tap does not fire late.
    RunLoop::main().runFor(1);
    EXPECT_EQ(log, (std::vector<std::string>{"double ended"}));

    // A second tap too far away fails the double tap; each tap then counts as a single.
    log.clear();
    RunLoop::main().runFor(1);
    window->tapAt({100, 100});
    RunLoop::main().runFor(0.1);
    // The distance settles the first tap at once, with no further wait, so the log is checked
    // without running the loop.
    window->tapAt({200, 200});
    EXPECT_EQ(log, (std::vector<std::string>{"single ended"}));
}

TEST_F(GestureTest, TapCountsCountQuickTapsInOnePlace) {
    std::vector<int> counts;
    class CountView : public UIView {
    public:
        // Must be set before the first tap, as touchesBegan writes through it unchecked.
        std::vector<int>* counts = nullptr;
        void touchesBegan(const UITouchSet& t, UIEvent*) override {
            counts->push_back(t.front()->tapCount());
        }
    };
    auto counter = std::make_shared<CountView>();
    counter->initWithFrame({{0, 0}, {320, 480}});
    counter->counts = &counts;
    // Added after the fixture's view and covering it, so the taps land here.
    window->addSubview(counter);
    window->tapAt({10, 10});
    RunLoop::main().runFor(0.2);
    window->tapAt({12, 12});
    RunLoop::main().runFor(0.2);
    window->tapAt({12, 12});
    RunLoop::main().runFor(0.5);
    window->tapAt({12, 12});
    RunLoop::main().runFor(0.1);
    window->tapAt({200, 200});
    // Gaps of 0.2 s in nearly one place count up to 3. The 0.5 s pause starts again at 1, and the
    // last tap comes quickly but far away, so it is 1 as well.
    EXPECT_EQ(counts, (std::vector<int>{1, 2, 3, 1, 1}));
}

TEST_F(GestureTest, LongPressBeginsAfterHalfASecondThenFollowsAndEnds) {
    auto press = makeRecognizer<UILongPressGestureRecognizer>(log);
    view->addGestureRecognizer(press);
    // No delay before the touch, so the press is timed from here: 0.49 s is too short, 0.501 s is
    // enough.
    step(0, UITouchPhase::Began, {100, 100}, 0);
    RunLoop::main().runFor(0.49);
    EXPECT_EQ(press->state(), S::Possible);
    RunLoop::main().runFor(0.011);
    EXPECT_EQ(press->state(), S::Began);
    EXPECT_EQ(view->log, (std::vector<std::string>{"began", "cancelled"}));
    step(0, UITouchPhase::Moved, {160, 100}); // no limit once it has begun
    step(0, UITouchPhase::Ended, {160, 100});
    EXPECT_EQ(log, (std::vector<std::string>{"began", "changed", "ended"}));
    // The move and the lift after the press began never reached the view; its touch was over once
    // cancelled.
    EXPECT_EQ(view->log, (std::vector<std::string>{"began", "cancelled"}));
}

TEST_F(GestureTest, LongPressFailsOnMovementOrEarlyLiftAndHonoursItsDuration) {
    auto press = makeRecognizer<UILongPressGestureRecognizer>(log);
    view->addGestureRecognizer(press);
    step(0, UITouchPhase::Began, {100, 100}, 0);
    step(0, UITouchPhase::Moved, {111, 100});
    EXPECT_EQ(press->state(), S::Failed);
    // The finger stays down long past the duration, yet a press that has failed must not begin
    // later on.
    RunLoop::main().runFor(1);
    step(0, UITouchPhase::Ended, {111, 100});
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(view->log, (std::vector<std::string>{"began", "moved", "ended"}));

    step(0, UITouchPhase::Began, {100, 100});
    step(0, UITouchPhase::Ended, {100, 100}, 0.3);
    // The finger lifted after 0.3 s; a timer still running from that press would fire within this
    // second.
    RunLoop::main().runFor(1);
    EXPECT_TRUE(log.empty());

    press->setMinimumPressDuration(1.2);
    step(0, UITouchPhase::Began, {100, 100});
    RunLoop::main().runFor(1.0);
    EXPECT_EQ(press->state(), S::Possible);
    // Brings the hold to 1.25 s, just past the new 1.2 s, whereas the default duration would have
    // begun within the first second.
    RunLoop::main().runFor(0.25);
    EXPECT_EQ(log, (std::vector<std::string>{"began"}));
    // Lifts the finger so that no touch is left down when the test ends.
    step(0, UITouchPhase::Ended, {100, 100});
}

TEST_F(GestureTest, PinchReportsTheScaleAndEndsWhenAFingerLifts) {
    auto pinch = makeRecognizer<UIPinchGestureRecognizer>(log);
    view->addGestureRecognizer(pinch);
    std::vector<CGFloat> scales;
    pinch->addTarget(nullptr, [&](UIGestureRecognizer& r) {
        scales.push_back(static_cast<UIPinchGestureRecognizer&>(r).scale());
    });
    window->sendTouches({{0, UITouchPhase::Began, {100, 200}}, {1, UITouchPhase::Began, {200, 200}}});
    // From 100 to 105 points apart is too small a change to start the pinch.
    step(1, UITouchPhase::Moved, {205, 200});
    EXPECT_EQ(pinch->state(), S::Possible);
    step(1, UITouchPhase::Moved, {250, 200});
    EXPECT_EQ(pinch->state(), S::Began);
    step(0, UITouchPhase::Moved, {50, 200});
    // Handlers may apply the scale in steps.
    pinch->setScale(1);
    step(1, UITouchPhase::Moved, {350, 200}); // 200 -> 300
    // One lifted finger ends the pinch; the second lift adds nothing to the log.
    step(1, UITouchPhase::Ended, {350, 200});
    step(0, UITouchPhase::Ended, {50, 200});
    EXPECT_EQ(log, (std::vector<std::string>{"began", "changed", "changed", "ended"}));
    // Four action calls, the end included. Stops here if there are fewer, since the lines below
    // index into the list.
    ASSERT_EQ(scales.size(), 4u);
    // The fingers start 100 points apart: 150 / 100 is 1.5, then 200 / 100 is 2. Setting the scale
    // to 1 makes 200 points the new base, so 300 / 200 gives 1.5 and not 3.
    EXPECT_NEAR(scales[0], 1.5, 1e-9);
    EXPECT_NEAR(scales[1], 2.0, 1e-9);
    EXPECT_NEAR(scales[2], 1.5, 1e-9);
    EXPECT_EQ(view->log, (std::vector<std::string>{"began", "cancelled"})) << "one view, single touch only";
}

TEST_F(GestureTest, RotationIsClockwisePositiveAndRunsWithPinchOnlyWhenAllowed) {
    auto pinch = makeRecognizer<UIPinchGestureRecognizer>(log, "pinch ");
    auto rotate = makeRecognizer<UIRotationGestureRecognizer>(log, "rotate ");
    view->addGestureRecognizer(pinch);
    view->addGestureRecognizer(rotate);

    auto turnAndSpread = [&] {
        log.clear();
        // Keeps this run apart from the touches of the one before.
        RunLoop::main().runFor(1);
        window->sendTouches({{0, UITouchPhase::Began, {150, 200}}, {1, UITouchPhase::Began, {250, 200}}});
        // A quarter turn clockwise on screen, in steps, while spreading to 200 points apart.
        for (int i = 1; i <= 9; ++i) {
            // The fingers sit opposite each other around 200, 200. The angle grows by 10 degrees a
            // step and the radius from 50 to 100, so the last step puts them at 200, 100 and 200,
            // 300, where they lift. As y grows downwards, a growing angle turns clockwise.
            const double a = M_PI / 2 * i / 9, r = 50 + 50.0 * i / 9;
            window->sendTouches({{0, UITouchPhase::Moved, {200 - r * std::cos(a), 200 - r * std::sin(a)}},
                                 {1, UITouchPhase::Moved, {200 + r * std::cos(a), 200 + r * std::sin(a)}}});
        }
        window->sendTouches({{0, UITouchPhase::Ended, {200, 100}}, {1, UITouchPhase::Ended, {200, 300}}});
    };

    turnAndSpread();
    auto steps = collapse(log);
    ASSERT_FALSE(steps.empty());
    // The tag before the space. Which of the two wins is left open; the test only asks that the
    // loser stays silent.
    const std::string winner = steps.front().substr(0, steps.front().find(' '));
    for (const auto& s : steps)
        EXPECT_EQ(s.substr(0, s.find(' ')), winner) << "only one gesture at a time";

    auto both = std::make_shared<Simultaneous>();
    pinch->setDelegate(both);
    CGFloat rotation = 0;
    rotate->addTarget(nullptr, [&](UIGestureRecognizer& r) {
        rotation = static_cast<UIRotationGestureRecognizer&>(r).rotation();
    });
    turnAndSpread();
    EXPECT_NE(std::find(log.begin(), log.end(), "pinch began"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "rotate began"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "rotate ended"), log.end());
    // The full quarter turn, so the rotation is counted from where the fingers went down and
    // includes the part made before the gesture began.
    EXPECT_NEAR(rotation, M_PI / 2, 1e-9);
}

TEST_F(GestureTest, SwipeRecognizesItsDirectionOnly) {
    // Sets no direction and so relies on the default, which the first drag shows to be right.
    auto right = makeRecognizer<UISwipeGestureRecognizer>(log, "right ");
    auto up = makeRecognizer<UISwipeGestureRecognizer>(log, "up ");
    up->setDirection(UISwipeGestureRecognizerDirectionUp);
    view->addGestureRecognizer(right);
    view->addGestureRecognizer(up);
    window->dragFrom({50, 200}, {150, 210}, 5);
    EXPECT_EQ(log, (std::vector<std::string>{"right ended"}));
    log.clear();
    RunLoop::main().runFor(1);
    window->dragFrom({150, 200}, {50, 200}, 5); // left: neither
    // Goes up, as y falls from 300 to 200; the drift of 5 points sideways does not matter.
    window->dragFrom({100, 300}, {105, 200}, 5);
    EXPECT_EQ(log, (std::vector<std::string>{"up ended"}));

    // Too slow: more than half a second before the distance is covered.
    log.clear();
    step(0, UITouchPhase::Began, {50, 200});
    step(0, UITouchPhase::Moved, {80, 200}, 0.3);
    // 100 points in all, as far as the first drag, but reached only after 0.6 s.
    step(0, UITouchPhase::Moved, {150, 200}, 0.3);
    step(0, UITouchPhase::Ended, {150, 200});
    EXPECT_TRUE(log.empty());
}

TEST_F(GestureTest, RefusedRecognizerFailsAndLeavesTouchesToTheView) {
    auto pan = makeRecognizer<UIPanGestureRecognizer>(log);
    auto refuse = std::make_shared<Refuse>();
    pan->setDelegate(refuse);
    view->addGestureRecognizer(pan);
    window->dragFrom({10, 10}, {100, 10}, 3);
    EXPECT_TRUE(log.empty());
    // Collapsed because the drag sends several moves. The view gets an ordinary ended, not a
    // cancelled, since the refused pan never took the touch.
    EXPECT_EQ(collapse(view->log), (std::vector<std::string>{"began", "moved", "ended"}));
}

TEST_F(GestureTest, SuperviewRecognizersSeeSubviewTouchesAndDeepestWinsTies) {
    // Covers 100 to 200 in both directions: the tap at 150, 150 is inside both views, the one at
    // 50, 50 only in the outer one.
    auto inner = makeTouchLogView({{100, 100}, {100, 100}});
    view->addSubview(inner);
    auto outerTap = makeRecognizer<UITapGestureRecognizer>(log, "outer ");
    auto innerTap = makeRecognizer<UITapGestureRecognizer>(log, "inner ");
    view->addGestureRecognizer(outerTap);
    inner->addGestureRecognizer(innerTap);
    window->tapAt({150, 150});
    EXPECT_EQ(log, (std::vector<std::string>{"inner ended"}));
    log.clear();
    RunLoop::main().runFor(1);
    window->tapAt({50, 50});
    EXPECT_EQ(log, (std::vector<std::string>{"outer ended"}));
}

TEST_F(GestureTest, DelaysTouchesBeganHoldsTheTouchUntilTheRecognizerFails) {
    auto pan = makeRecognizer<UIPanGestureRecognizer>(log);
    pan->setDelaysTouchesBegan(true);
    view->addGestureRecognizer(pan);
    step(0, UITouchPhase::Began, {10, 10});
    step(0, UITouchPhase::Moved, {12, 10});
    EXPECT_TRUE(view->log.empty());
    step(0, UITouchPhase::Ended, {12, 10});
    // The lift makes the pan fail, and only then is the held touch handed over. The move made
    // while it was held is not replayed.
    EXPECT_EQ(view->log, (std::vector<std::string>{"began", "ended"}));

    view->log.clear();
    window->dragFrom({10, 10}, {100, 10}, 3);
    EXPECT_TRUE(view->log.empty()) << "a recognized gesture swallows the held touch";
}

TEST_F(GestureTest, DisablingOrRemovingARunningRecognizerCancelsIt) {
    auto pan = makeRecognizer<UIPanGestureRecognizer>(log);
    view->addGestureRecognizer(pan);
    step(0, UITouchPhase::Began, {10, 10});
    step(0, UITouchPhase::Moved, {40, 10});
    // Disabled with the finger still down: the action hears cancelled once, and the later move and
    // lift add nothing.
    pan->setEnabled(false);
    step(0, UITouchPhase::Moved, {60, 10});
    step(0, UITouchPhase::Ended, {60, 10});
    EXPECT_EQ(log, (std::vector<std::string>{"began", "cancelled"}));

    log.clear();
    pan->setEnabled(true);
    step(0, UITouchPhase::Began, {10, 10});
    step(0, UITouchPhase::Moved, {40, 10});
    view->removeGestureRecognizer(pan);
    step(0, UITouchPhase::Ended, {40, 10});
    EXPECT_EQ(log, (std::vector<std::string>{"began", "cancelled"}));
    // Removal also clears the recognizer's link to its view, besides cancelling the gesture.
    EXPECT_EQ(pan->view(), nullptr);
}

TEST_F(GestureTest, TwoFingersOnTwoViewsPanIndependently) {
    auto left = makeTouchLogView({{0, 0}, {160, 480}});
    auto right = makeTouchLogView({{160, 0}, {160, 480}});
    view->addSubview(left);
    view->addSubview(right);
    auto leftPan = makeRecognizer<UIPanGestureRecognizer>(log, "left ");
    auto rightPan = makeRecognizer<UIPanGestureRecognizer>(log, "right ");
    left->addGestureRecognizer(leftPan);
    right->addGestureRecognizer(rightPan);
    // Both fingers travel in one batch, each starting in its own view. The two pans need no
    // delegate to run side by side, unlike pinch and rotation on one view.
    window->sendTouches({{0, UITouchPhase::Began, {50, 100}}, {1, UITouchPhase::Began, {250, 100}}});
    window->sendTouches({{0, UITouchPhase::Moved, {50, 150}}, {1, UITouchPhase::Moved, {250, 150}}});
    window->sendTouches({{0, UITouchPhase::Ended, {50, 150}}, {1, UITouchPhase::Ended, {250, 150}}});
    // Within a batch the actions come in the order of the touches. There is one move only, which
    // begins each pan, so no changed appears.
    EXPECT_EQ(log, (std::vector<std::string>{"left began", "right began", "left ended", "right ended"}));
}
