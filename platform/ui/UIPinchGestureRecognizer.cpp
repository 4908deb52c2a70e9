/*
 * Measures the distance between two fingers and turns it into a ratio. Touch-down stores the
 * starting distance, moves divide the current one by it, and setScale shifts that start. Reads of
 * the fingers go through span, which returns false when there is no pair.
 */
#include "platform/ui/UIPinchGestureRecognizer.h"

#include <cmath>

using S = UIGestureRecognizerState;

bool UIPinchGestureRecognizer::span(CGFloat& span) const {
    CGPoint a, b;
    if (!fingers(a, b)) return false;
    span = std::hypot(b.x - a.x, b.y - a.y);
    return true;
}

void UIPinchGestureRecognizer::setScale(CGFloat scale) {
    // Later moves measure from here, so the next change is relative to the scale set.
    if (scale > 0 && currentSpan_ > 0) initialSpan_ = currentSpan_ / scale;
    scale_ = scale;
}

void UIPinchGestureRecognizer::touchesBegan(const UITouchSet& touches, UIEvent* event) {
    ignoreExtraFingers(touches, event);
    CGFloat s;
    if (state() == S::Possible && span(s)) {
        initialSpan_ = currentSpan_ = s;
        scale_ = 1;
        clearSamples();
    }
}

void UIPinchGestureRecognizer::touchesMoved(const UITouchSet&, UIEvent* event) {
    CGFloat s;
    if (!span(s) || initialSpan_ <= 0) return;
    currentSpan_ = s;
    if (state() == S::Possible) {
        // Small changes leave the state at Possible. Starting from 100 points, 109 is ignored,
        // while 110 begins the gesture with scale 1.1.
        if (std::fabs(s - initialSpan_) < kHysteresis) return;
        scale_ = s / initialSpan_;
        addSample(event, scale_);
        setState(S::Began);
        return;
    }
    if (state() != S::Began && state() != S::Changed) return;
    scale_ = s / initialSpan_;
    addSample(event, scale_);
    setState(S::Changed);
}
