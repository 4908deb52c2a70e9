/*
 * Tracks the average position of the fingers still down and turns its travel into one recognized
 * or failed state. Each accepted touch-down sets a new start point and restarts the timer. Moves
 * are then measured from that point, and a lifted finger or the timer's end fails the attempt.
 */
#include "platform/ui/UISwipeGestureRecognizer.h"

#include <cmath>

#include "platform/ui/UIEvent.h"
#include "platform/ui/UITouch.h"

using S = UIGestureRecognizerState;

UISwipeGestureRecognizer::~UISwipeGestureRecognizer() {
    cancelTimer();
}

void UISwipeGestureRecognizer::cancelTimer() {
    if (timer_) RunLoop::main().cancel(timer_);
    timer_ = 0;
}

CGPoint UISwipeGestureRecognizer::centroid() const {
    CGPoint sum{};
    std::size_t count = 0;
    for (const auto& touch : touches()) {
        if (touch->phase() == UITouchPhase::Ended || touch->phase() == UITouchPhase::Cancelled) continue;
        sum.x += touch->locationInWindow().x;
        sum.y += touch->locationInWindow().y;
        ++count;
    }
    // With no finger left down this gives the start point, so the travel reads as zero and nothing
    // is divided by zero.
    return count ? CGPoint{sum.x / count, sum.y / count} : start_;
}

void UISwipeGestureRecognizer::touchesBegan(const UITouchSet&, UIEvent* event) {
    if (state() != S::Possible) return;
    if (int(numberOfTouches()) > touchesRequired_) {
        setState(S::Failed);
        return;
    }
    start_ = centroid();
    startTime_ = event ? event->timestamp() : RunLoop::main().now();
    cancelTimer();
    // The timer holds a weak reference, so a pending timeout does not keep the recognizer alive.
    std::weak_ptr<UIGestureRecognizer> weak = weak_from_this();
    timer_ = RunLoop::main().after(kMaximumDuration, [weak] {
        auto self = std::static_pointer_cast<UISwipeGestureRecognizer>(weak.lock());
        if (!self) return;
        self->timer_ = 0;
        if (self->state() == S::Possible) self->setState(S::Failed);
    });
}

void UISwipeGestureRecognizer::touchesMoved(const UITouchSet&, UIEvent*) {
    if (state() != S::Possible || int(numberOfTouches()) != touchesRequired_) return;
    const CGPoint c = centroid();
    const CGFloat dx = c.x - start_.x, dy = c.y - start_.y;
    const bool horizontal = std::fabs(dx) >= std::fabs(dy);
    const CGFloat along = horizontal ? std::fabs(dx) : std::fabs(dy);
    const CGFloat across = horizontal ? std::fabs(dy) : std::fabs(dx);
    UISwipeGestureRecognizerDirection way;
    if (horizontal)
        way = dx > 0 ? UISwipeGestureRecognizerDirectionRight : UISwipeGestureRecognizerDirectionLeft;
    else
        way = dy > 0 ? UISwipeGestureRecognizerDirectionDown : UISwipeGestureRecognizerDirectionUp;
    // Below 10 points the direction is too uncertain to fail on.
    if (along < 10) return;
    // Moving 60 right and 20 down gives along 60 and across 20, within the limit of 30, so a
    // rightward swipe passes. With 20 right and 12 down, across exceeds 10 and the swipe fails.
    if (!(direction_ & way) || across > along / 2) {
        cancelTimer();
        setState(S::Failed);
        return;
    }
    if (along >= kMinimumDistance) {
        cancelTimer();
        setState(S::Recognized);
    }
}

void UISwipeGestureRecognizer::touchesEnded(const UITouchSet&, UIEvent*) {
    if (state() == S::Possible) {
        cancelTimer();
        setState(S::Failed);
    }
}

void UISwipeGestureRecognizer::reset() {
    UIGestureRecognizer::reset();
    cancelTimer();
}
