/*
 * Turns touch events into a drag with translation and velocity, all held in window coordinates and
 * converted to a view only when read. The translation is centroid_ - start_ + offset_. Each move
 * updates the centroid and adds a sample before the state is decided, so the values are current
 * when the state changes; rebase absorbs the jump when the set of fingers changes during a drag.
 */
#include "platform/ui/UIPanGestureRecognizer.h"

#include <cmath>

#include "platform/ui/UIEvent.h"
#include "platform/ui/UITouch.h"
#include "platform/ui/UIView.h"

using S = UIGestureRecognizerState;

namespace {

constexpr double kVelocityWindow = 0.1;

// A vector in window coordinates seen from a view (rotation and scale apply, translation does not).
CGPoint vectorToView(CGPoint v, const UIView* view) {
    if (!view) return v;
    // Converting the origin as well as the tip and subtracting cancels the view's position.
    const CGPoint a = view->convertPointFromWindow({0, 0});
    const CGPoint b = view->convertPointFromWindow(v);
    return {b.x - a.x, b.y - a.y};
}

CGPoint vectorFromView(CGPoint v, const UIView* view) {
    if (!view) return v;
    const CGPoint a = view->convertPointToWindow({0, 0});
    const CGPoint b = view->convertPointToWindow(v);
    return {b.x - a.x, b.y - a.y};
}

} // namespace

CGPoint UIPanGestureRecognizer::currentCentroid() const {
    CGPoint sum{};
    std::size_t count = 0;
    for (const auto& touch : touches()) {
        if (touch->phase() == UITouchPhase::Ended || touch->phase() == UITouchPhase::Cancelled) continue;
        sum.x += touch->locationInWindow().x;
        sum.y += touch->locationInWindow().y;
        ++count;
    }
    // With no finger left the last centroid is kept, which also avoids dividing by zero.
    return count ? CGPoint{sum.x / count, sum.y / count} : centroid_;
}

CGPoint UIPanGestureRecognizer::translationInView(const UIView* view) const {
    return vectorToView({centroid_.x - start_.x + offset_.x, centroid_.y - start_.y + offset_.y}, view);
}

void UIPanGestureRecognizer::setTranslation(CGPoint translation, const UIView* view) {
    const CGPoint inWindow = vectorFromView(translation, view);
    // Chosen so that translationInView returns the given value now: after a drag of 30, setting 0
    // stores an offset of -30, and 5 more points read as 5.
    offset_ = {inWindow.x - (centroid_.x - start_.x), inWindow.y - (centroid_.y - start_.y)};
}

CGPoint UIPanGestureRecognizer::velocityInView(const UIView* view) const {
    return vectorToView(velocity_, view);
}

void UIPanGestureRecognizer::rebase() {
    // The centroid jumps when a finger comes or goes; the translation must not.
    const CGPoint next = currentCentroid();
    // If a second finger moves the centroid from 100 to 150, the offset drops by 50 and the sum is
    // unchanged.
    offset_.x += centroid_.x - next.x;
    offset_.y += centroid_.y - next.y;
    centroid_ = next;
    // Samples from before the jump would make it look like speed.
    samples_.clear();
}

void UIPanGestureRecognizer::sample(double time) {
    samples_.push_back({time, centroid_});
    // Keeps at least two samples, so a move after a long pause is still measured against the
    // previous one. With samples at 0, 0.05 and 0.12 the first is dropped and the span is 0.07.
    while (samples_.size() > 2 && time - samples_.front().first > kVelocityWindow)
        samples_.pop_front();
    const auto& [t0, p0] = samples_.front();
    const double dt = time - t0;
    // A lone sample or an equal timestamp leaves the previous velocity in place.
    if (dt > 0) velocity_ = {(centroid_.x - p0.x) / dt, (centroid_.y - p0.y) / dt};
}

void UIPanGestureRecognizer::touchesBegan(const UITouchSet&, UIEvent* event) {
    const std::size_t count = numberOfTouches();
    if (count > maximumTouches_) {
        if (state() == S::Possible) setState(S::Failed);
        return;
    }
    if (state() == S::Possible) {
        // Before the drag begins, another finger restarts the measurement, so the distance is
        // counted from the new centroid.
        centroid_ = start_ = currentCentroid();
        offset_ = {};
    } else {
        rebase();
    }
    samples_.clear();
    sample(event ? event->timestamp() : 0);
}

void UIPanGestureRecognizer::touchesMoved(const UITouchSet&, UIEvent* event) {
    centroid_ = currentCentroid();
    sample(event ? event->timestamp() : 0);
    if (state() == S::Possible) {
        if (numberOfTouches() < minimumTouches_) return;
        // A move of 6 across and 8 down is exactly 10 and begins the drag. start_ stays put, so
        // the first translation reported already includes that distance.
        if (std::hypot(centroid_.x - start_.x, centroid_.y - start_.y) >= kHysteresis) setState(S::Began);
    } else if (state() == S::Began || state() == S::Changed) {
        setState(S::Changed);
    }
}

void UIPanGestureRecognizer::touchesEnded(const UITouchSet&, UIEvent*) {
    const std::size_t remaining = numberOfTouches();
    if (state() == S::Began || state() == S::Changed) {
        if (remaining < minimumTouches_)
            setState(S::Ended);
        else
            rebase();
    } else if (state() == S::Possible) {
        if (remaining == 0)
            setState(S::Failed);
        else
            start_ = centroid_ = currentCentroid();
    }
}

// Leaves translation and velocity alone, so they can still be read afterwards.
void UIPanGestureRecognizer::reset() {
    UIGestureRecognizer::reset();
    samples_.clear();
}
