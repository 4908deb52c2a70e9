#pragma once
// The inertial glide of a scrolled layer after the finger lifts: it decelerates inside the range, may
// overshoot an end by a limit and is then pulled back until it rests exactly on that end. Used with a
// duration of 1, so the progress handed to update() is the time in seconds since the release.
#include <memory>

#include "platform/graphics/Geometry.h"
#include "platform/sprite/SKTEffect.h"

class QTNScrollEffect : public SKTEffect {
public:
    static std::shared_ptr<QTNScrollEffect> effectWithNode(const std::shared_ptr<SKNode>& node,
                                                           double duration, CGPoint oneSide, CGPoint theOther,
                                                           CGPoint currPosition, CGPoint velocity,
                                                           double limit);

    QTNScrollEffect(const std::shared_ptr<SKNode>& node, double duration, CGPoint oneSide, CGPoint theOther,
                    CGPoint currPosition, CGPoint velocity, double limit);

    void update(float t) override;

    // The pull-back after a side is crossed: a constant acceleration that brings the node back to the side
    // in `remainingTime`, at least as strong as before; a speed too high for that is capped.
    void setCoefAfterCrossed(double remainingTime, CGPoint offset);
    // The larger root of a x^2 + b x + c = 0 (a > 0).
    static double solveWithA(double a, double b, double c);

    CGPoint targetSide() const { return targetSide_; }
    CGPoint exceedPosition() const { return exceedPosition_; }
    CGPoint velocity() const { return velocity_; }
    CGPoint direction() const { return direction_; }
    bool sideCrossed() const { return sideCrossed_; }
    bool finished() const { return finished_; }
    double coef1() const { return coef1_; }

private:
    void finish();
    void updateAcceleration();

    double ownDuration_ = 0;
    CGPoint targetSide_ = CGPointZero;
    CGPoint exceedPosition_ = CGPointZero;
    CGPoint velocity_ = CGPointZero;
    CGPoint direction_ = CGPointZero;
    bool sideCrossed_ = false;
    bool finished_ = false;
    double lastTime_ = 0;
    CGPoint acceleration_ = CGPointZero;
    double coef0_ = 800;
    double coef1_ = 1000;
    double maxDistanceToExceed_ = 0;
};
