#pragma once
// A joint between two bodies; it takes effect once both bodies' nodes are in the world's scene.

#include <memory>

class SKPhysicsBody;
class b2Joint;

class SKPhysicsJoint {
public:
    virtual ~SKPhysicsJoint();

    const std::shared_ptr<SKPhysicsBody>& bodyA() const { return bodyA_; }
    const std::shared_ptr<SKPhysicsBody>& bodyB() const { return bodyB_; }

protected:
    SKPhysicsJoint(std::shared_ptr<SKPhysicsBody> bodyA, std::shared_ptr<SKPhysicsBody> bodyB);

    b2Joint* joint_ = nullptr; // while in effect

private:
    friend class SKPhysicsWorld;
    std::shared_ptr<SKPhysicsBody> bodyA_;
    std::shared_ptr<SKPhysicsBody> bodyB_;
};
