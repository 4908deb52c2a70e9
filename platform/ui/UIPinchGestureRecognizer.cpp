#include "platform/ui/UIPinchGestureRecognizer.h"

#include <cmath>

#include "platform/ui/UIEvent.h"
#include "platform/ui/UITouch.h"

using S = UIGestureRecognizerState;

namespace {
constexpr double kPinchVelocityWindow = 0.1;
}

bool UIPinchGestureRecognizer::span(CGFloat& span) const {
    const UITouch* fingers[2] = {nullptr, nullptr};
    int found = 0;
    for (const auto& touch : touches()) {
        if (touch->phase() == UITouchPhase::Ended || touch->phase() == UITouchPhase::Cancelled) continue;
        fingers[found++] = touch.get();
        if (found == 2) break;
    }
    if (found < 2) return false;
    const CGPoint a = fingers[0]->locationInWindow(), b = fingers[1]->locationInWindow();
    span = std::hypot(b.x - a.x, b.y - a.y);
    return true;
}

void UIPinchGestureRecognizer::setScale(CGFloat scale) {
    // Later moves measure from here, so the next change is relative to the scale set.
    if (scale > 0 && currentSpan_ > 0) initialSpan_ = currentSpan_ / scale;
    scale_ = scale;
}

void UIPinchGestureRecognizer::touchesBegan(const UITouchSet& touches, UIEvent* event) {
    // Only two fingers take part.
    std::size_t down = numberOfTouches();
    for (const auto& touch : touches) {
        if (down <= 2) break;
        ignoreTouch(touch, event);
        --down;
    }
    CGFloat s;
    if (state() == S::Possible && span(s)) {
        initialSpan_ = currentSpan_ = s;
        scale_ = 1;
        samples_.clear();
    }
}

void UIPinchGestureRecognizer::touchesMoved(const UITouchSet&, UIEvent* event) {
    CGFloat s;
    if (!span(s) || initialSpan_ <= 0) return;
    currentSpan_ = s;
    const double time = event ? event->timestamp() : 0;
    if (state() == S::Possible) {
        if (std::fabs(s - initialSpan_) < kHysteresis) return;
        scale_ = s / initialSpan_;
        samples_.push_back({time, scale_});
        setState(S::Began);
        return;
    }
    if (state() != S::Began && state() != S::Changed) return;
    scale_ = s / initialSpan_;
    samples_.push_back({time, scale_});
    while (samples_.size() > 2 && time - samples_.front().first > kPinchVelocityWindow)
        samples_.pop_front();
    const double dt = time - samples_.front().first;
    if (dt > 0) velocity_ = (scale_ - samples_.front().second) / dt;
    setState(S::Changed);
}

void UIPinchGestureRecognizer::touchesEnded(const UITouchSet&, UIEvent*) {
    if (state() == S::Began || state() == S::Changed) {
        if (numberOfTouches() < 2) setState(S::Ended);
    } else if (state() == S::Possible && numberOfTouches() == 0) {
        setState(S::Failed);
    }
}

void UIPinchGestureRecognizer::reset() {
    UIGestureRecognizer::reset();
    samples_.clear();
    velocity_ = 0;
}
