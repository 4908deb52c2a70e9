#pragma once
// Two fingers moving apart or together: begins once their distance has changed by 10 points; the
// scale is the distance over the distance at touch-down (settable, so handlers can apply it in
// steps); ends when a finger lifts. Continuous. Extra fingers are ignored.

#include <deque>

#include "platform/ui/UIGestureRecognizer.h"

class UIPinchGestureRecognizer : public UIGestureRecognizer {
public:
    static constexpr CGFloat kHysteresis = 10;

    CGFloat scale() const { return scale_; }
    void setScale(CGFloat scale);
    // Scale per second.
    CGFloat velocity() const { return velocity_; }

    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
    void touchesMoved(const UITouchSet& touches, UIEvent* event) override;
    void touchesEnded(const UITouchSet& touches, UIEvent* event) override;
    void reset() override;

private:
    bool span(CGFloat& span) const;

    CGFloat initialSpan_ = 0;
    CGFloat currentSpan_ = 0;
    CGFloat scale_ = 1;
    CGFloat velocity_ = 0;
    std::deque<std::pair<double, CGFloat>> samples_;
};
