/*
 * Follows the direction of the line between two fingers. Touch-down records it, and each move adds
 * the change since the last one to a running turn. The rotation reported is that turn plus an
 * offset.
 */
#include "platform/ui/UIRotationGestureRecognizer.h"

#include <cmath>
#include <numbers>

using S = UIGestureRecognizerState;

bool UIRotationGestureRecognizer::measure(CGFloat& angle, CGFloat& span) const {
    CGPoint a, b;
    if (!fingers(a, b)) return false;
    angle = std::atan2(b.y - a.y, b.x - a.x);
    span = std::hypot(b.x - a.x, b.y - a.y);
    return true;
}

void UIRotationGestureRecognizer::setRotation(CGFloat rotation) {
    // With 0.5 turned so far, setting 0 makes base_ -0.5, so a turn of 0.6 then reads 0.1.
    base_ = rotation - turned_;
    rotation_ = rotation;
}

void UIRotationGestureRecognizer::touchesBegan(const UITouchSet& touches, UIEvent* event) {
    ignoreExtraFingers(touches, event);
    CGFloat angle, span;
    if (state() == S::Possible && measure(angle, span)) {
        lastAngle_ = angle;
        turned_ = base_ = rotation_ = 0;
        clearSamples();
    }
}

void UIRotationGestureRecognizer::touchesMoved(const UITouchSet&, UIEvent* event) {
    CGFloat angle, span;
    if (!measure(angle, span)) return;
    // atan2 jumps at half a turn: from 3.1 to -3.1 the step is -6.2, which becomes about 0.08.
    CGFloat step = angle - lastAngle_;
    while (step > std::numbers::pi)
        step -= 2 * std::numbers::pi;
    while (step < -std::numbers::pi)
        step += 2 * std::numbers::pi;
    lastAngle_ = angle;
    turned_ += step;
    rotation_ = base_ + turned_;
    addSample(event, rotation_);
    if (state() == S::Possible) {
        // The distance each finger has travelled round the centre.
        if (std::fabs(turned_) * span / 2 >= kHysteresis) setState(S::Began);
    } else if (state() == S::Began || state() == S::Changed) {
        setState(S::Changed);
    }
}
