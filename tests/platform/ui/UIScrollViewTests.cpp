/*
 * Drives a scroll view with synthetic touches on a run loop whose clock moves only as the tests
 * tell it, then checks offsets and the order of delegate calls. Speed comes from the time run
 * between touches, so the pauses and step counts decide whether a release counts as a rest or a
 * flick. The fixture shares one window, scroll view and recording delegate; tests that act more
 * than once let the clock run between gestures so that one motion settles before the next.
 * Dragging, paging, deceleration, offsets set in code, touches on content and zooming are covered
 * in turn.
 */
#include "UITestSupport.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIScrollView.h"

namespace {

class ScrollLog : public UIScrollViewDelegate {
public:
    std::vector<std::string> calls;
    int scrolls = 0;
    std::shared_ptr<UIView> zoomView;
    // When set, replaces the resting point the scroll view proposes at the end of a drag; when
    // empty, the proposal stands.
    std::optional<CGPoint> forcedTarget;
    void scrollViewDidScroll(UIScrollView&) override { ++scrolls; }
    void scrollViewWillBeginDragging(UIScrollView&) override { calls.push_back("willBeginDragging"); }
    void scrollViewWillEndDragging(UIScrollView&, CGPoint, CGPoint& target) override {
        calls.push_back("willEndDragging");
        if (forcedTarget) target = *forcedTarget;
    }
    void scrollViewDidEndDragging(UIScrollView&, bool decelerate) override {
        // The flag is folded into the entry, so comparing the list also checks whether motion was
        // announced.
        calls.push_back(decelerate ? "didEndDragging+decelerate" : "didEndDragging");
    }
    void scrollViewWillBeginDecelerating(UIScrollView&) override { calls.push_back("willBeginDecelerating"); }
    void scrollViewDidEndDecelerating(UIScrollView&) override { calls.push_back("didEndDecelerating"); }
    void scrollViewDidEndScrollingAnimation(UIScrollView&) override {
        calls.push_back("didEndScrollingAnimation");
    }
    // Null until a test sets zoomView.
    std::shared_ptr<UIView> viewForZoomingInScrollView(UIScrollView&) override { return zoomView; }
    void scrollViewDidEndZooming(UIScrollView&, UIView*, CGFloat) override {
        calls.push_back("didEndZooming");
    }
};

} // namespace

class ScrollViewTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        window = makeWindow();
        scroll = UIScrollView::create({{0, 0}, {320, 480}});
        // Three pages wide and exactly as tall as the view: x can rest from 0 to 640, y only at 0.
        scroll->setContentSize({960, 480});
        delegate = std::make_shared<ScrollLog>();
        scroll->setDelegate(delegate);
        window->addSubview(scroll);
    }
    // A drag on the manual clock, one frame per step.
    void drag(CGPoint from, CGPoint to, int steps = 10) {
        // Fewer steps over the same distance mean a faster drag: 100 points in 3 steps take 0.05
        // s, or 2000 points a second. The last move already reaches the end point and the lift
        // follows with no time between, so the finger is still moving when it leaves.
        touch(*window, 0, UITouchPhase::Began, from);
        for (int i = 1; i <= steps; ++i) {
            RunLoop::main().runFor(1.0 / 60);
            const double t = double(i) / steps;
            touch(*window, 0, UITouchPhase::Moved,
                  {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
        }
        touch(*window, 0, UITouchPhase::Ended, to);
    }

    std::shared_ptr<UIWindow> window;
    std::shared_ptr<UIScrollView> scroll;
    std::shared_ptr<ScrollLog> delegate;
};

TEST_F(ScrollViewTest, DraggingMovesTheOffsetAndRubberBandsPastTheEdges) {
    // Slowly (the finger stops before lifting), so nothing decelerates.
    touch(*window, 0, UITouchPhase::Began, {300, 100});
    // Twenty moves of 10 points: the offset follows the finger one to one, with nothing lost to a
    // starting threshold.
    for (int x = 290; x >= 100; x -= 10) {
        RunLoop::main().runFor(1.0 / 60);
        touch(*window, 0, UITouchPhase::Moved, {double(x), 100});
    }
    EXPECT_DOUBLE_EQ(scroll->contentOffset().x, 200);
    EXPECT_DOUBLE_EQ(scroll->contentOffset().y, 0)
        << "content as tall as the view does not scroll vertically";
    // Half a second of rest and a move of no distance bring the speed to zero before the lift.
    RunLoop::main().runFor(0.5);
    touch(*window, 0, UITouchPhase::Moved, {100, 100});
    touch(*window, 0, UITouchPhase::Ended, {100, 100});
    EXPECT_EQ(delegate->calls,
              (std::vector<std::string>{"willBeginDragging", "willEndDragging", "didEndDragging"}));
    EXPECT_GT(delegate->scrolls, 10);

    // Past the left edge: half speed, then back to the edge after release.
    delegate->calls.clear();
    scroll->setContentOffset({0, 0});
    RunLoop::main().runFor(1);
    touch(*window, 0, UITouchPhase::Began, {100, 100});
    for (int x = 110; x <= 200; x += 10) {
        RunLoop::main().runFor(1.0 / 60);
        touch(*window, 0, UITouchPhase::Moved, {double(x), 100});
    }
    // The finger went 100 points beyond the edge and the content followed by half of that.
    EXPECT_DOUBLE_EQ(scroll->contentOffset().x, -50);
    RunLoop::main().runFor(0.5);
    touch(*window, 0, UITouchPhase::Moved, {200, 100});
    touch(*window, 0, UITouchPhase::Ended, {200, 100});
    RunLoop::main().runFor(UIScrollView::kPagingDuration + 0.05);
    EXPECT_DOUBLE_EQ(scroll->contentOffset().x, 0);
    // The return to the edge is reported as a deceleration, although the finger was at rest when
    // it lifted.
    EXPECT_EQ(delegate->calls.back(), "didEndDecelerating");

    // Without bouncing the offset stops at the edge.
    scroll->setBounces(false);
    RunLoop::main().runFor(1);
    drag({100, 100}, {200, 100});
    EXPECT_DOUBLE_EQ(scroll->contentOffset().x, 0);
}

TEST_F(ScrollViewTest, PagingSettlesOnAPageOneAtATime) {
    scroll->setPagingEnabled(true);
    // Less than half a page, slowly: back to page 0.
    touch(*window, 0, UITouchPhase::Began, {300, 100});
    // The offset reaches 100, short of the 160 that is half a page, and the second pause removes
    // the speed.
    RunLoop::main().runFor(0.2);
    touch(*window, 0, UITouchPhase::Moved, {200, 100});
    RunLoop::main().runFor(0.2);
    touch(*window, 0, UITouchPhase::Moved, {200, 100});
    touch(*window, 0, UITouchPhase::Ended, {200, 100});
    // Settling on a page counts as decelerating, so the flag is true even after a slow release.
    EXPECT_EQ(delegate->calls,
              (std::vector<std::string>{"willBeginDragging", "willEndDragging", "didEndDragging+decelerate",
                                        "willBeginDecelerating"}));
    // Halfway through the settling time the offset is still between where the finger left it and
    // page 0.
    RunLoop::main().runFor(UIScrollView::kPagingDuration / 2);
    EXPECT_GT(scroll->contentOffset().x, 0);
    EXPECT_LT(scroll->contentOffset().x, 100);
    RunLoop::main().runFor(UIScrollView::kPagingDuration);
    EXPECT_DOUBLE_EQ(scroll->contentOffset().x, 0);
    EXPECT_EQ(delegate->calls.back(), "didEndDecelerating");

    // A quick flick of a third of a page goes one page on.
    RunLoop::main().runFor(1);
    // Again 100 points, less than half a page, but at 2000 points a second: here the speed picks
    // the page.
    drag({300, 100}, {200, 100}, 3);
    RunLoop::main().runFor(1);
    EXPECT_DOUBLE_EQ(scroll->contentOffset().x, 320);

    // Even a long fast drag moves a single page from where it began.
    RunLoop::main().runFor(1);
    // 619 points is nearly two pages, yet the page after 320 is the limit. The later moves lie
    // outside the window and still belong to this drag.
    drag({319, 100}, {-300, 100}, 4);
    RunLoop::main().runFor(1);
    EXPECT_DOUBLE_EQ(scroll->contentOffset().x, 640);

    // And never beyond the content.
    RunLoop::main().runFor(1);
    drag({300, 100}, {100, 100}, 3);
    RunLoop::main().runFor(1);
    // The last page starts at 960 - 320 = 640.
    EXPECT_DOUBLE_EQ(scroll->contentOffset().x, 640);
}

TEST_F(ScrollViewTest, AFlickDeceleratesToTheDelegatesTarget) {
    // Not a multiple of anything the view would pick by itself, so resting at 123 shows the
    // delegate's value was used.
    delegate->forcedTarget = CGPoint{123, 0};
    drag({300, 100}, {250, 100}, 3);
    EXPECT_TRUE(scroll->isDecelerating());
    RunLoop::main().runFor(5);
    EXPECT_FALSE(scroll->isDecelerating());
    EXPECT_DOUBLE_EQ(scroll->contentOffset().x, 123);

    // A touch stops a running deceleration where it is.
    delegate->forcedTarget.reset();
    scroll->setContentOffset({0, 0});
    RunLoop::main().runFor(1);
    drag({300, 100}, {200, 100}, 3);
    RunLoop::main().runFor(0.2);
    // Sampled while the content is still gliding; the new touch must hold exactly this offset.
    const double moving = scroll->contentOffset().x;
    touch(*window, 0, UITouchPhase::Began, {100, 100});
    RunLoop::main().runFor(0.5);
    EXPECT_DOUBLE_EQ(scroll->contentOffset().x, moving);
    EXPECT_FALSE(scroll->isDecelerating());
    touch(*window, 0, UITouchPhase::Ended, {100, 100});
}

TEST_F(ScrollViewTest, OffsetSetInCodeIsNotClampedAndAnimatesWhenAsked) {
    // Outside the resting range on both axes, and kept as given.
    scroll->setContentOffset({-30, 5});
    EXPECT_EQ(scroll->contentOffset(), CGPointMake(-30, 5));
    EXPECT_EQ(scroll->maximumContentOffset(), CGPointMake(640, 0));
    scroll->setContentInset({10, 20, 30, 40});
    // Insets are top, left, bottom, right. The minimum is minus left and minus top; the maximum is
    // 960 + 40 - 320 = 680 across and 480 + 30 - 480 = 30 down.
    EXPECT_EQ(scroll->minimumContentOffset(), CGPointMake(-20, -10));
    EXPECT_EQ(scroll->maximumContentOffset(), CGPointMake(680, 30));
    scroll->setContentInset({});

    delegate->calls.clear();
    scroll->setContentOffset({320, 0}, true);
    RunLoop::main().runFor(UIScrollView::kScrollAnimationDuration + 0.05);
    EXPECT_EQ(scroll->contentOffset(), CGPointMake(320, 0));
    // An animated move in code ends with its own report and makes no dragging or decelerating
    // calls.
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"didEndScrollingAnimation"}));

    // Moves no further than needed: the rectangle's right edge at 950 meets the view's right edge
    // at offset 950 - 320 = 630. The next one lies to the left, so its left edge sets the offset,
    // 10.
    scroll->scrollRectToVisible({{900, 0}, {50, 50}}, false);
    EXPECT_EQ(scroll->contentOffset(), CGPointMake(630, 0));
    scroll->scrollRectToVisible({{10, 0}, {50, 50}}, false);
    EXPECT_EQ(scroll->contentOffset(), CGPointMake(10, 0));
}

TEST_F(ScrollViewTest, ContentButtonsLoseTheirTouchWhenADragBegins) {
    auto button = UIButton::create({{100, 100}, {100, 100}});
    scroll->addSubview(button);
    std::vector<std::string> events;
    button->addTarget(
        nullptr, [&](UIControl&, UIEvent*) { events.push_back("up-in"); }, UIControlEventTouchUpInside);
    button->addTarget(
        nullptr, [&](UIControl&, UIEvent*) { events.push_back("cancel"); }, UIControlEventTouchCancel);
    window->tapAt({150, 150});
    RunLoop::main().runFor(1);
    // Starts on the button, which gets the touch first; once the drag takes over, the button sees
    // a cancel and no second "up-in".
    drag({150, 150}, {50, 150}, 5);
    EXPECT_EQ(events, (std::vector<std::string>{"up-in", "cancel"}));
    EXPECT_GT(scroll->contentOffset().x, 0);

    // Hit-testing follows the offset: the button has moved left with the content.
    scroll->setContentOffset({50, 0});
    // The button spans 100 to 200 in the content, so at offset 50 it is found from 50 to 150 in
    // the window.
    EXPECT_EQ(window->hitTest({60, 150}, nullptr), button);
}

TEST_F(ScrollViewTest, PinchZoomsTheDelegatesViewWithinTheLimits) {
    auto content = UIView::create({{0, 0}, {320, 480}});
    scroll->addSubview(content);
    scroll->setContentSize({320, 480});
    delegate->zoomView = content;
    scroll->setMinimumZoomScale(1);
    scroll->setMaximumZoomScale(3);
    ASSERT_TRUE(scroll->pinchGestureRecognizer());
    // The fingers start 100 points apart. At 200 apart the scale is 2; at 400 it would be 4, which
    // the maximum cuts to 3. Both touches go in one call, so no scale is worked out from a
    // half-updated pair.
    window->sendTouches({{0, UITouchPhase::Began, {110, 240}}, {1, UITouchPhase::Began, {210, 240}}});
    window->sendTouches({{0, UITouchPhase::Moved, {60, 240}}, {1, UITouchPhase::Moved, {260, 240}}});
    EXPECT_DOUBLE_EQ(scroll->zoomScale(), 2);
    EXPECT_EQ(scroll->contentSize(), CGSizeMake(640, 960));
    window->sendTouches({{0, UITouchPhase::Moved, {10, 240}}, {1, UITouchPhase::Moved, {410, 240}}});
    EXPECT_DOUBLE_EQ(scroll->zoomScale(), 3) << "held at the maximum";
    window->sendTouches({{0, UITouchPhase::Ended, {10, 240}}, {1, UITouchPhase::Ended, {410, 240}}});
    EXPECT_EQ(delegate->calls.back(), "didEndZooming");
    // The view's frame grows with the scale, 320 x 3 by 480 x 3, and keeps its origin at the
    // content's corner.
    EXPECT_EQ(content->frame(), CGRectMake(0, 0, 960, 1440));
}
