/*
 * Checks view and layer animations by comparing the model value, which changes at once, with the
 * presentation layer, which shows the value on screen at the current time. A test starts an
 * animation, moves the run loop on by a chosen time and reads the shown position, opacity or
 * transform. Completion handlers write to local variables, which are checked after the loop has
 * had a turn to deliver them. Most views are 10 points wide at the origin, so their centre starts
 * at x = 5. Linear curves are used where an exact value in between is expected.
 */
#include <cmath>

#include "UITestSupport.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/CABasicAnimation.h"

using AnimationTest = UITest;

namespace {
// The layer's position is the view's centre, not its left edge, so an unmoved 10-point view reads
// 5.
CGFloat shownX(const UIView& view) {
    return view.layer().presentationLayer().position.x;
}
} // namespace

TEST_F(AnimationTest, ModelChangesAtOnceWhileThePresentationTweens) {
    auto view = UIView::create({{0, 0}, {10, 10}});
    std::vector<bool> done;
    UIView::animateWithDuration(
        1, 0, UIViewAnimationOptionCurveLinear,
        [&] {
            view->setCenter({105, 5});
        },
        [&](bool finished) { done.push_back(finished); });
    EXPECT_EQ(view->center(), CGPointMake(105, 5)) << "the model value is final at once";
    EXPECT_DOUBLE_EQ(shownX(*view), 5);
    EXPECT_EQ(UIView::runningAnimationCount(), 1u);
    RunLoop::main().runFor(0.25);
    // The centre travels 100 points in one second: 5 + 0.25 * 100 = 30, and after half a second
    // more 5 + 0.75 * 100 = 80.
    EXPECT_NEAR(shownX(*view), 30, 1e-9);
    RunLoop::main().runFor(0.5);
    EXPECT_NEAR(shownX(*view), 80, 1e-9);
    EXPECT_TRUE(done.empty());
    RunLoop::main().runFor(0.25);
    EXPECT_DOUBLE_EQ(shownX(*view), 105);
    // The completion runs once, with true, and not before the full second is over. By then the
    // animation has also left the running count and the layer.
    EXPECT_EQ(done, (std::vector<bool>{true}));
    EXPECT_EQ(UIView::runningAnimationCount(), 0u);
    EXPECT_FALSE(view->layer().hasAnimations());
}

TEST_F(AnimationTest, CurvesShapeTheProgress) {
    struct Case {
        UIViewAnimationOptions curve;
        // Expected progress after a quarter and half of the duration. Ease-in and ease-out mirror
        // each other, so their half-way values add up to 1: 0.315 + 0.685.
        double at25, at50;
    } cases[] = {
        {UIViewAnimationOptionCurveLinear, 0.25, 0.5},
        {UIViewAnimationOptionCurveEaseInOut, 0.129, 0.5},
        {UIViewAnimationOptionCurveEaseIn, 0.093, 0.315},
        {UIViewAnimationOptionCurveEaseOut, 0.378, 0.685},
    };
    for (const auto& c : cases) {
        // Gives each curve a fresh loop on the manual clock, so nothing scheduled by the case
        // before it runs into this one.
        RunLoop::main().resetForTesting();
        RunLoop::main().useManualClock();
        auto view = UIView::create({{0, 0}, {10, 10}});
        // Set outside the block, so it takes effect without animation. Running from 0 to 1 makes
        // the shown opacity equal to the progress of the curve.
        view->setAlpha(0);
        UIView::animateWithDuration(2, 0, c.curve, [&] { view->setAlpha(1); });
        // A quarter of the two-second duration.
        RunLoop::main().runFor(0.5);
        EXPECT_NEAR(view->layer().presentationLayer().opacity, c.at25, 0.005) << c.curve;
        RunLoop::main().runFor(0.5);
        EXPECT_NEAR(view->layer().presentationLayer().opacity, c.at50, 0.005) << c.curve;
    }
}

TEST_F(AnimationTest, DelayHoldsTheOldValueAndCompletionsComeInOrder) {
    auto a = UIView::create({{0, 0}, {10, 10}});
    auto b = UIView::create({{0, 0}, {10, 10}});
    std::vector<std::string> order;
    // Waits 0.5 s and then runs 0.5 s, so it ends at 1.0 s. The second block starts later in the
    // code but ends at 0.3 s, so completions follow end times, not the order of the calls.
    UIView::animateWithDuration(
        0.5, 0.5, 0, [&] { a->setAlpha(0); }, [&](bool) { order.push_back("a"); });
    UIView::animateWithDuration(
        0.3, [&] { b->setAlpha(0); }, [&](bool) { order.push_back("b"); });
    RunLoop::main().runFor(0.4);
    // The model opacity of a is already 0 here; during the delay the old value must stay on
    // screen.
    EXPECT_DOUBLE_EQ(a->layer().presentationLayer().opacity, 1) << "still waiting";
    EXPECT_EQ(order, (std::vector<std::string>{"b"}));
    RunLoop::main().runFor(0.6);
    EXPECT_EQ(order, (std::vector<std::string>{"b", "a"}));
}

TEST_F(AnimationTest, InterruptionReportsUnfinishedAndTheNextStartsFromWhatIsShown) {
    auto view = UIView::create({{0, 0}, {10, 10}});
    std::vector<std::string> order;
    UIView::animateWithDuration(
        1, 0, UIViewAnimationOptionCurveLinear,
        [&] {
            view->setCenter({105, 5});
        },
        [&](bool f) { order.push_back(std::string("first ") + (f ? "yes" : "no")); });
    RunLoop::main().runFor(0.5);
    // Replaces the running animation of the same property. It starts from the shown 55, not from
    // the model value 105, so half a second later it reads 55 - 25 = 30.
    UIView::animateWithDuration(
        1, 0, UIViewAnimationOptionCurveLinear,
        [&] {
            view->setCenter({5, 5});
        },
        [&](bool f) { order.push_back(std::string("second ") + (f ? "yes" : "no")); });
    EXPECT_NEAR(shownX(*view), 55, 1e-9) << "no jump";
    // Gives the replaced block its turn to report. It gets false because it never reached its end.
    RunLoop::main().runPending();
    EXPECT_EQ(order, (std::vector<std::string>{"first no"}));
    RunLoop::main().runFor(0.5);
    EXPECT_NEAR(shownX(*view), 30, 1e-9);
    RunLoop::main().runFor(0.5);
    EXPECT_EQ(order, (std::vector<std::string>{"first no", "second yes"}));

    // A change made without animation stops the one running on that property only.
    order.clear();
    UIView::animateWithDuration(
        1,
        [&] {
            view->setCenter({50, 50});
            view->setAlpha(0.5);
        },
        [&](bool f) { order.push_back(f ? "yes" : "no"); });
    // Ends the opacity part of the block but leaves the centre moving. The block reports once,
    // after its last part is over, and with false because one part was cut short.
    view->setAlpha(1);
    RunLoop::main().runFor(0.5);
    EXPECT_TRUE(order.empty()) << "the centre is still moving";
    // 0.5 + 0.6 passes the one-second duration, so the centre has arrived by now.
    RunLoop::main().runFor(0.6);
    EXPECT_EQ(order, (std::vector<std::string>{"no"}));

    // So does removing the layer's animations.
    order.clear();
    UIView::animateWithDuration(
        1,
        [&] {
            view->setCenter({0, 0});
        },
        [&](bool f) { order.push_back(f ? "yes" : "no"); });
    view->layer().removeAllAnimations();
    // With no animation left the presentation falls back to the model value, which has been 0
    // since the block ran.
    EXPECT_EQ(shownX(*view), 0);
    RunLoop::main().runPending();
    EXPECT_EQ(order, (std::vector<std::string>{"no"}));
}

TEST_F(AnimationTest, BlocksWithoutChangesCompleteOnTheNextTurn) {
    auto view = UIView::create({{0, 0}, {10, 10}});
    bool done = false;
    // The opacity is 1 already, so nothing is animated. The completion must not wait the 5
    // seconds, nor may it run inside this call.
    UIView::animateWithDuration(
        5, [&] { view->setAlpha(1); }, [&](bool f) { done = f; });
    EXPECT_FALSE(done);
    RunLoop::main().runPending();
    EXPECT_TRUE(done);

    done = false;
    // Here the opacity does change, but straight away and with no animation on the layer. The
    // completion still comes on the next turn and still reports true.
    UIView::performWithoutAnimation([&] {
        UIView::animateWithDuration(
            5, [&] { view->setAlpha(0); }, [&](bool f) { done = f; });
    });
    EXPECT_FALSE(view->layer().hasAnimations());
    RunLoop::main().runPending();
    EXPECT_TRUE(done);
}

TEST_F(AnimationTest, BeginCommitFormWithStopHandler) {
    auto view = UIView::create({{0, 0}, {10, 10}});
    std::vector<std::string> stops;
    UIView::beginAnimations("move");
    // The settings come after beginAnimations and before the change they should apply to.
    UIView::setAnimationCurve(UIViewAnimationCurve::Linear);
    UIView::setAnimationDidStopHandler(
        [&](const std::string& id, bool f) { stops.push_back(id + (f ? "+" : "-")); });
    view->setCenter({25, 5}); // the default duration is 0.2 s
    UIView::commitAnimations();
    RunLoop::main().runFor(0.1);
    // Half of the default duration: the centre is half-way from 5 to 25.
    EXPECT_NEAR(shownX(*view), 15, 1e-9);
    RunLoop::main().runFor(0.1);
    EXPECT_EQ(stops, (std::vector<std::string>{"move+"}));

    UIView::beginAnimations("scale");
    UIView::setAnimationDuration(1);
    UIView::setAnimationDidStopHandler(
        [&](const std::string& id, bool f) { stops.push_back(id + (f ? "+" : "-")); });
    view->setTransform(CGAffineTransformMakeScale(2, 2));
    UIView::commitAnimations();
    RunLoop::main().runFor(1);
    EXPECT_EQ(stops, (std::vector<std::string>{"move+", "scale+"}));
}

TEST_F(AnimationTest, RotationTweensTurnWithoutShrinking) {
    auto view = UIView::create({{0, 0}, {10, 10}});
    UIView::animateWithDuration(1, 0, UIViewAnimationOptionCurveLinear,
                                [&] { view->setTransform(CGAffineTransformMakeRotation(M_PI / 2)); });
    RunLoop::main().runFor(0.5);
    const auto t = view->layer().presentationLayer().transform;
    // For a pure rotation the length of (a, b) is the scale and atan2(b, a) the angle. Blending
    // the matrix entries half-way would give (0.5, 0.5) and a length of about 0.71, so the view
    // would shrink; the angle itself must be tweened.
    EXPECT_NEAR(std::hypot(t.a, t.b), 1, 1e-9);
    EXPECT_NEAR(std::atan2(t.b, t.a), M_PI / 4, 1e-9);
}

TEST_F(AnimationTest, RepeatAutoreverseAndSpring) {
    auto view = UIView::create({{0, 0}, {10, 10}});
    // finished starts as true so that the false checked at the end can only come from the
    // completion.
    bool done = false, finished = true;
    UIView::animateWithDuration(
        1, 0,
        UIViewAnimationOptionRepeat | UIViewAnimationOptionAutoreverse | UIViewAnimationOptionCurveLinear,
        [&] { view->setAlpha(0); }, [&](bool f) { done = true, finished = f; });
    RunLoop::main().runFor(1.5);
    // One second takes the opacity from 1 to 0, and half a second of the return brings it back to
    // 0.5.
    EXPECT_NEAR(view->layer().presentationLayer().opacity, 0.5, 1e-9) << "on the way back";
    RunLoop::main().runFor(10);
    EXPECT_FALSE(done) << "repeats until stopped";
    // A repeating animation has no end of its own. Removing it is what makes the completion run,
    // with false.
    view->layer().removeAllAnimations();
    RunLoop::main().runPending();
    EXPECT_TRUE(done);
    EXPECT_FALSE(finished);

    // A spring may overshoot but settles exactly on the value at the end.
    bool settled = false;
    // After the duration and the delay come the damping ratio of 0.3 and an initial velocity of 0.
    // Low damping lets the centre swing past 100.
    UIView::animateWithDuration(
        1, 0, 0.3, 0, 0,
        [&] {
            view->setCenter({100, 5});
        },
        [&](bool f) { settled = f; });
    double most = 0;
    // 59 frames stop at about 0.98 s, just short of the end, so the samples cover the swing and
    // not the settled value. The 0.05 s after the loop passes the end.
    for (int i = 0; i < 59; ++i) {
        RunLoop::main().runFor(1.0 / 60);
        most = std::max(most, double(shownX(*view)));
    }
    EXPECT_GT(most, 100) << "a soft spring overshoots";
    RunLoop::main().runFor(0.05);
    EXPECT_TRUE(settled);
    EXPECT_DOUBLE_EQ(shownX(*view), 100);
}

TEST_F(AnimationTest, NestedBlocksInheritTheOuterDuration) {
    auto view = UIView::create({{0, 0}, {10, 10}});
    std::vector<std::string> order;
    UIView::animateWithDuration(
        1, 0, UIViewAnimationOptionCurveLinear,
        [&] {
            view->setAlpha(0);
            // The inner block asks for 0.1 s but takes the duration and curve of the outer one.
            // With its own duration the centre would be at 105 after half a second, not at 55.
            UIView::animateWithDuration(
                0.1,
                [&] {
                    view->setCenter({105, 5});
                },
                [&](bool) { order.push_back("inner"); });
        },
        [&](bool) { order.push_back("outer"); });
    RunLoop::main().runFor(0.5);
    EXPECT_NEAR(shownX(*view), 55, 1e-9);
    RunLoop::main().runFor(0.5);
    // Both blocks end at the same moment, so the test counts the completions and does not fix
    // their order.
    EXPECT_EQ(order.size(), 2u);
}

TEST_F(AnimationTest, ExplicitLayerAnimations) {
    auto view = UIView::create({{0, 0}, {10, 10}});
    auto spin = CABasicAnimation::animationWithKeyPath("transform.rotation.z");
    spin->setFromValue(0.0);
    // One full turn per second: after 1.25 s the view has done one turn and a quarter, which shows
    // as an angle of pi / 2.
    spin->setToValue(2 * M_PI);
    spin->setDuration(1);
    spin->setRepeatCount(HUGE_REPEAT_COUNT);
    std::vector<std::string> events;
    spin->setDidStart([&] { events.push_back("start"); });
    spin->setDidStop([&](bool f) { events.push_back(f ? "stop+" : "stop-"); });
    view->layer().addAnimation(spin, "RotateAnimation");
    RunLoop::main().runFor(1.25);
    const auto t = view->layer().presentationLayer().transform;
    EXPECT_NEAR(std::atan2(t.b, t.a), M_PI / 2, 1e-9);
    EXPECT_EQ(view->layer().animationForKey("RotateAnimation"), spin);
    // An animation added to the layer directly changes what is shown and never the view's own
    // transform, unlike a change made in an animation block.
    EXPECT_EQ(view->transform(), CGAffineTransformIdentity) << "the model is untouched";
    // Ends the endless repeat by its key, so the stop handler reports false.
    view->layer().removeAnimationForKey("RotateAnimation");
    EXPECT_EQ(view->layer().animationForKey("RotateAnimation"), nullptr);
    EXPECT_EQ(events, (std::vector<std::string>{"start", "stop-"}));

    // A shake: autoreversing position, repeated, then gone.
    events.clear();
    auto shake = CABasicAnimation::animationWithKeyPath("position");
    shake->setFromValue(CGPoint{0, 5});
    shake->setToValue(CGPoint{10, 5});
    shake->setDuration(0.1);
    shake->setAutoreverses(true);
    // One pass goes out and back in 0.2 s, so two passes take 0.4 s.
    shake->setRepeatCount(2);
    shake->setDidStop([&](bool f) { events.push_back(f ? "stop+" : "stop-"); });
    view->layer().addAnimation(shake, "position");
    RunLoop::main().runFor(0.15);
    // After 0.15 s the way out is done and half of the way back, so x is 5 between 10 and 0.
    EXPECT_NEAR(shownX(*view), 5, 1e-9);
    RunLoop::main().runFor(0.3);
    // At 0.45 s both passes are over. Running out of repeats counts as finished, unlike a removal,
    // and the layer drops the animation by itself.
    EXPECT_EQ(events, (std::vector<std::string>{"stop+"}));
    EXPECT_DOUBLE_EQ(shownX(*view), 5);
    EXPECT_FALSE(view->layer().hasAnimations());
}

TEST_F(AnimationTest, RenderingShowsThePresentation) {
    auto root = UIView::create({{0, 0}, {20, 10}});
    auto dot = UIView::create({{0, 0}, {10, 10}});
    dot->setBackgroundColor(UIColor::redColor());
    root->addSubview(dot);
    UIView::animateWithDuration(1, 0, UIViewAnimationOptionCurveLinear, [&] {
        dot->setFrame({{10, 0}, {10, 10}});
    });
    // Renders again on each call and reads the alpha byte of pixel x in row 5. The image is 20
    // pixels wide with 4 bytes per pixel and alpha last, so x = 2 reads byte 4 * 102 + 3 = 411.
    auto alphaAt = [&](int x) {
        auto image = root->renderToImage(1);
        return image->pixels()[std::size_t(4 * (5 * 20 + x) + 3)];
    };
    // The frame of dot already says x = 10, but no time has passed, so the image must still show
    // it over columns 0 to 9. After one second it covers 10 to 19.
    EXPECT_EQ(alphaAt(2), 255);
    EXPECT_EQ(alphaAt(17), 0);
    RunLoop::main().runFor(1);
    EXPECT_EQ(alphaAt(2), 0);
    EXPECT_EQ(alphaAt(17), 255);
}
