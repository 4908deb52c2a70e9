#pragma once
// Taps: the required number of fingers down and up without moving more than 10 points, the required
// number of times, each tap beginning within 0.35 s of the last. Discrete.

#include "platform/core/RunLoop.h"
#include "platform/ui/UIGestureRecognizer.h"

#include <map>

class UITapGestureRecognizer : public UIGestureRecognizer {
public:
    static constexpr CGFloat kAllowableMovement = 10;
    static constexpr double kMaximumTapInterval = 0.35;
    static constexpr CGFloat kMaximumTapDistance = 45;

    ~UITapGestureRecognizer() override;

    int numberOfTapsRequired() const { return tapsRequired_; }
    void setNumberOfTapsRequired(int taps) { tapsRequired_ = taps < 1 ? 1 : taps; }
    int numberOfTouchesRequired() const { return touchesRequired_; }
    void setNumberOfTouchesRequired(int touches) { touchesRequired_ = touches < 1 ? 1 : touches; }

    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
    void touchesMoved(const UITouchSet& touches, UIEvent* event) override;
    void touchesEnded(const UITouchSet& touches, UIEvent* event) override;
    void reset() override;
    bool awaitsMoreTouches() const override { return taps_ > 0 && taps_ < tapsRequired_; }

private:
    bool movedTooFar(const UITouchSet& touches) const;
    void cancelTimer();

    int tapsRequired_ = 1;
    int touchesRequired_ = 1;
    int taps_ = 0;
    int down_ = 0;
    int mostDown_ = 0;
    CGPoint firstTapLocation_;
    std::map<const UITouch*, CGPoint> starts_;
    TimerId timer_ = 0;
};
