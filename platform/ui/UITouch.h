#pragma once
// One finger on the screen: its phase, where it is in its window, how many taps it makes, the view it
// began in and the gesture recognizers that receive it.

#include <memory>
#include <vector>

#include "platform/graphics/Geometry.h"

class UIView;
class UIWindow;
class UIGestureRecognizer;

enum class UITouchPhase { Began, Moved, Stationary, Ended, Cancelled };

class UITouch {
public:
    UITouchPhase phase() const { return phase_; }
    double timestamp() const { return timestamp_; }
    int tapCount() const { return tapCount_; }
    // The view hit at touch-down; it keeps the touch when the finger leaves it.
    const std::shared_ptr<UIView>& view() const { return view_; }
    std::shared_ptr<UIWindow> window() const { return window_.lock(); }
    std::vector<std::shared_ptr<UIGestureRecognizer>> gestureRecognizers() const;

    // In the view's coordinates; the window's when view is null.
    CGPoint locationInView(const UIView* view) const;
    CGPoint previousLocationInView(const UIView* view) const;
    CGPoint locationInWindow() const { return location_; }
    CGPoint previousLocationInWindow() const { return previousLocation_; }

private:
    friend class UIWindow;
    friend class UIGestureEnvironment;
    friend class UIGestureRecognizer;

    UITouchPhase phase_ = UITouchPhase::Began;
    double timestamp_ = 0;
    int tapCount_ = 1;
    CGPoint location_;
    CGPoint previousLocation_;
    std::shared_ptr<UIView> view_;
    std::weak_ptr<UIWindow> window_;
    std::vector<std::weak_ptr<UIGestureRecognizer>> recognizers_;

    // Delivery to the view, decided by the recognizers.
    bool beganDelivered_ = false;
    bool endDelivered_ = false;
    bool cancelledInView_ = false;
    bool ignoredByView_ = false;
    bool beganPending_ = false;
    bool endPending_ = false;
};
