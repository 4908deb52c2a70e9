/*
 * Keeps a swipe's settings apart from the state of one attempt: direction and finger count stay
 * until changed, while start point and timer are renewed at touch-down.
 */
#pragma once
// A swipe: the required fingers travel 50 points in a permitted direction within 0.5 s, staying within
// about 27 degrees of it. Discrete: recognized while the fingers are still moving.

#include "platform/core/RunLoop.h"
#include "platform/ui/UIGestureRecognizer.h"

using UISwipeGestureRecognizerDirection = unsigned;
// One bit per direction, so values combine into a mask: Right | Left is 3 and permits both.
enum : UISwipeGestureRecognizerDirection {
    UISwipeGestureRecognizerDirectionRight = 1 << 0,
    UISwipeGestureRecognizerDirectionLeft = 1 << 1,
    UISwipeGestureRecognizerDirectionUp = 1 << 2,
    UISwipeGestureRecognizerDirectionDown = 1 << 3,
};

class UISwipeGestureRecognizer : public UIGestureRecognizer {
public:
    static constexpr CGFloat kMinimumDistance = 50;
    static constexpr double kMaximumDuration = 0.5;

    ~UISwipeGestureRecognizer() override;

    UISwipeGestureRecognizerDirection direction() const { return direction_; }
    void setDirection(UISwipeGestureRecognizerDirection direction) { direction_ = direction; }
    int numberOfTouchesRequired() const { return touchesRequired_; }
    // Counts below 1 become 1, since a swipe needs at least one finger.
    void setNumberOfTouchesRequired(int touches) { touchesRequired_ = touches < 1 ? 1 : touches; }

    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
    void touchesMoved(const UITouchSet& touches, UIEvent* event) override;
    void touchesEnded(const UITouchSet& touches, UIEvent* event) override;
    void reset() override;

private:
    CGPoint centroid() const;
    void cancelTimer();

    UISwipeGestureRecognizerDirection direction_ = UISwipeGestureRecognizerDirectionRight;
    int touchesRequired_ = 1;
    // Average finger position at the latest accepted touch-down, in window coordinates.
    CGPoint start_;
    double startTime_ = 0;
    // Zero means that no timeout is pending.
    TimerId timer_ = 0;
};
