#pragma once
// Pins two bodies together at an anchor (scene space) about which they may turn, within limits if set.

#include <memory>

#include "platform/graphics/Geometry.h"
#include "platform/sprite/SKPhysicsJoint.h"

class SKPhysicsJointPin : public SKPhysicsJoint {
public:
    static std::shared_ptr<SKPhysicsJointPin> jointWithBodyA(const std::shared_ptr<SKPhysicsBody>& bodyA,
                                                             const std::shared_ptr<SKPhysicsBody>& bodyB,
                                                             CGPoint anchor);

    CGPoint anchor() const { return anchor_; }
    bool shouldEnableLimits() const { return limits_; }
    void setShouldEnableLimits(bool enable);
    // Radians, of B's turn relative to A from when the joint took effect.
    CGFloat lowerAngleLimit() const { return lower_; }
    void setLowerAngleLimit(CGFloat radians);
    CGFloat upperAngleLimit() const { return upper_; }
    void setUpperAngleLimit(CGFloat radians);
    CGFloat frictionTorque() const { return frictionTorque_; }
    void setFrictionTorque(CGFloat torque);
    // Radians per second driven by a motor; 0 with no friction torque: free.
    CGFloat rotationSpeed() const { return rotationSpeed_; }
    void setRotationSpeed(CGFloat speed);

    SKPhysicsJointPin(std::shared_ptr<SKPhysicsBody> bodyA, std::shared_ptr<SKPhysicsBody> bodyB,
                      CGPoint anchor);

private:
    friend class SKPhysicsWorld;
    void apply();

    CGPoint anchor_;
    bool limits_ = false;
    CGFloat lower_ = 0;
    CGFloat upper_ = 0;
    CGFloat frictionTorque_ = 0;
    CGFloat rotationSpeed_ = 0;
};
