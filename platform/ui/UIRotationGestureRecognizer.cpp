#include "platform/ui/UIRotationGestureRecognizer.h"

#include <cmath>
#include <numbers>

#include "platform/ui/UIEvent.h"
#include "platform/ui/UITouch.h"

using S = UIGestureRecognizerState;

namespace {
constexpr double kRotationVelocityWindow = 0.1;
} // namespace

bool UIRotationGestureRecognizer::measure(CGFloat& angle, CGFloat& span) const {
    const UITouch* fingers[2] = {nullptr, nullptr};
    int found = 0;
    for (const auto& touch : touches()) {
        if (touch->phase() == UITouchPhase::Ended || touch->phase() == UITouchPhase::Cancelled) continue;
        fingers[found++] = touch.get();
        if (found == 2) break;
    }
    if (found < 2) return false;
    const CGPoint a = fingers[0]->locationInWindow(), b = fingers[1]->locationInWindow();
    angle = std::atan2(b.y - a.y, b.x - a.x);
    span = std::hypot(b.x - a.x, b.y - a.y);
    return true;
}

void UIRotationGestureRecognizer::setRotation(CGFloat rotation) {
    base_ = rotation - turned_;
    rotation_ = rotation;
}

void UIRotationGestureRecognizer::touchesBegan(const UITouchSet& touches, UIEvent* event) {
    std::size_t down = numberOfTouches();
    for (const auto& touch : touches) {
        if (down <= 2) break;
        ignoreTouch(touch, event);
        --down;
    }
    CGFloat angle, span;
    if (state() == S::Possible && measure(angle, span)) {
        lastAngle_ = angle;
        turned_ = base_ = rotation_ = 0;
        samples_.clear();
    }
}

void UIRotationGestureRecognizer::touchesMoved(const UITouchSet&, UIEvent* event) {
    CGFloat angle, span;
    if (!measure(angle, span)) return;
    CGFloat step = angle - lastAngle_;
    while (step > std::numbers::pi)
        step -= 2 * std::numbers::pi;
    while (step < -std::numbers::pi)
        step += 2 * std::numbers::pi;
    lastAngle_ = angle;
    turned_ += step;
    rotation_ = base_ + turned_;
    const double time = event ? event->timestamp() : 0;
    samples_.push_back({time, rotation_});
    while (samples_.size() > 2 && time - samples_.front().first > kRotationVelocityWindow)
        samples_.pop_front();
    const double dt = time - samples_.front().first;
    if (dt > 0) velocity_ = (rotation_ - samples_.front().second) / dt;
    if (state() == S::Possible) {
        // The distance each finger has travelled round the centre.
        if (std::fabs(turned_) * span / 2 >= kHysteresis) setState(S::Began);
    } else if (state() == S::Began || state() == S::Changed) {
        setState(S::Changed);
    }
}

void UIRotationGestureRecognizer::touchesEnded(const UITouchSet&, UIEvent*) {
    if (state() == S::Began || state() == S::Changed) {
        if (numberOfTouches() < 2) setState(S::Ended);
    } else if (state() == S::Possible && numberOfTouches() == 0) {
        setState(S::Failed);
    }
}

void UIRotationGestureRecognizer::reset() {
    UIGestureRecognizer::reset();
    samples_.clear();
    velocity_ = 0;
}
