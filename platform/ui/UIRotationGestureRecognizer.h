#pragma once
// Two fingers turning: begins once the fingers have travelled 10 points round their centre; the
// rotation (radians, clockwise on screen positive) is measured from touch-down and is settable;
// ends when a finger lifts. Continuous. Extra fingers are ignored. The velocity is radians per second.

#include "platform/ui/TwoFingerGestureRecognizer.h"

class UIRotationGestureRecognizer : public TwoFingerGestureRecognizer {
public:
    CGFloat rotation() const { return rotation_; }
    void setRotation(CGFloat rotation);

    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
    void touchesMoved(const UITouchSet& touches, UIEvent* event) override;

private:
    bool measure(CGFloat& angle, CGFloat& span) const;

    CGFloat lastAngle_ = 0;
    CGFloat turned_ = 0; // unwrapped turn since touch-down
    CGFloat base_ = 0;   // what setRotation added
    CGFloat rotation_ = 0;
};
