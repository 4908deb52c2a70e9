#pragma once
// One contact between two bodies, as handed to the contact delegate. Points and normal in scene space;
// the normal points from body A to body B.

#include <memory>

#include "platform/graphics/Geometry.h"

class SKPhysicsBody;

class SKPhysicsContact {
public:
    SKPhysicsContact(std::shared_ptr<SKPhysicsBody> bodyA, std::shared_ptr<SKPhysicsBody> bodyB,
                     CGPoint point, CGVector normal, CGFloat impulse)
        : bodyA_(std::move(bodyA)), bodyB_(std::move(bodyB)), point_(point), normal_(normal),
          impulse_(impulse) {}

    const std::shared_ptr<SKPhysicsBody>& bodyA() const { return bodyA_; }
    const std::shared_ptr<SKPhysicsBody>& bodyB() const { return bodyB_; }
    CGPoint contactPoint() const { return point_; }
    CGVector contactNormal() const { return normal_; }
    CGFloat collisionImpulse() const { return impulse_; }

private:
    std::shared_ptr<SKPhysicsBody> bodyA_;
    std::shared_ptr<SKPhysicsBody> bodyB_;
    CGPoint point_;
    CGVector normal_;
    CGFloat impulse_ = 0;
};
