/*
 * Keeps the settings of a pin joint and passes them to Box2D's revolute joint while there is one.
 * The setters store a value and call apply, which does nothing until SKPhysicsWorld has created
 * the joint; the world then calls apply itself, so values set early are not lost.
 */
#include "platform/sprite/SKPhysicsJointPin.h"

#include <box2d/box2d.h>

SKPhysicsJointPin::SKPhysicsJointPin(std::shared_ptr<SKPhysicsBody> bodyA,
                                     std::shared_ptr<SKPhysicsBody> bodyB, CGPoint anchor)
    : SKPhysicsJoint(std::move(bodyA), std::move(bodyB)), anchor_(anchor) {}

std::shared_ptr<SKPhysicsJointPin>
SKPhysicsJointPin::jointWithBodyA(const std::shared_ptr<SKPhysicsBody>& bodyA,
                                  const std::shared_ptr<SKPhysicsBody>& bodyB, CGPoint anchor) {
    if (!bodyA || !bodyB) {
        return nullptr;
    }
    return std::make_shared<SKPhysicsJointPin>(bodyA, bodyB, anchor);
}

void SKPhysicsJointPin::setShouldEnableLimits(bool enable) {
    limits_ = enable;
    apply();
}

void SKPhysicsJointPin::setLowerAngleLimit(CGFloat radians) {
    lower_ = radians;
    apply();
}

void SKPhysicsJointPin::setUpperAngleLimit(CGFloat radians) {
    upper_ = radians;
    apply();
}

void SKPhysicsJointPin::setFrictionTorque(CGFloat torque) {
    frictionTorque_ = torque;
    apply();
}

void SKPhysicsJointPin::setRotationSpeed(CGFloat speed) {
    rotationSpeed_ = speed;
    apply();
}

void SKPhysicsJointPin::apply() {
    auto* joint = static_cast<b2RevoluteJoint*>(SKPhysicsJoint::joint_);
    if (!joint) {
        return;
    }
    joint->EnableLimit(limits_);
    // Box2D requires lower <= upper, so limits given as 1 and -1 are swapped here.
    joint->SetLimits(float(std::min(lower_, upper_)), float(std::max(lower_, upper_)));
    // Friction is a motor with target speed 0 and frictionTorque_ as its strength. A rotation
    // speed takes over the motor and replaces that torque with 1e6.
    const bool motor = frictionTorque_ > 0 || rotationSpeed_ != 0;
    joint->EnableMotor(motor);
    joint->SetMotorSpeed(float(rotationSpeed_));
    joint->SetMaxMotorTorque(float(rotationSpeed_ != 0 ? 1e6 : frictionTorque_));
}
