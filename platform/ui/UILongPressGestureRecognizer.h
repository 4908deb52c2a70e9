#pragma once
// A press: the required fingers held for minimumPressDuration (0.5 s) without moving more than
// allowableMovement (10 points). Continuous: began when the time is up, changed on every move after,
// ended when a finger lifts.

#include <map>

#include "platform/core/RunLoop.h"
#include "platform/ui/UIGestureRecognizer.h"

class UILongPressGestureRecognizer : public UIGestureRecognizer {
public:
    ~UILongPressGestureRecognizer() override;

    double minimumPressDuration() const { return minimumPressDuration_; }
    void setMinimumPressDuration(double seconds) { minimumPressDuration_ = seconds < 0 ? 0 : seconds; }
    CGFloat allowableMovement() const { return allowableMovement_; }
    void setAllowableMovement(CGFloat points) { allowableMovement_ = points; }
    int numberOfTouchesRequired() const { return touchesRequired_; }
    void setNumberOfTouchesRequired(int touches) { touchesRequired_ = touches < 1 ? 1 : touches; }

    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
    void touchesMoved(const UITouchSet& touches, UIEvent* event) override;
    void touchesEnded(const UITouchSet& touches, UIEvent* event) override;
    void reset() override;

private:
    void cancelTimer();

    double minimumPressDuration_ = 0.5;
    CGFloat allowableMovement_ = 10;
    int touchesRequired_ = 1;
    int down_ = 0;
    std::map<const UITouch*, CGPoint> starts_;
    TimerId timer_ = 0;
};
