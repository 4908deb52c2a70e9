#pragma once
// Two fingers moving apart or together: begins once their distance has changed by 10 points; the
// scale is the distance over the distance at touch-down (settable, so handlers can apply it in
// steps); ends when a finger lifts. Continuous. Extra fingers are ignored. The velocity is scale per
// second.

#include "platform/ui/TwoFingerGestureRecognizer.h"

class UIPinchGestureRecognizer : public TwoFingerGestureRecognizer {
public:
    CGFloat scale() const { return scale_; }
    void setScale(CGFloat scale);

    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
    void touchesMoved(const UITouchSet& touches, UIEvent* event) override;

private:
    bool span(CGFloat& span) const;

    CGFloat initialSpan_ = 0;
    CGFloat currentSpan_ = 0;
    CGFloat scale_ = 1;
};
