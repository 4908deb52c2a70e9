/*
 * Stores the two bodies; SKPhysicsWorld makes and destroys the Box2D joint itself.
 */
#include "platform/sprite/SKPhysicsJoint.h"

SKPhysicsJoint::SKPhysicsJoint(std::shared_ptr<SKPhysicsBody> bodyA, std::shared_ptr<SKPhysicsBody> bodyB)
    : bodyA_(std::move(bodyA)), bodyB_(std::move(bodyB)) {}

SKPhysicsJoint::~SKPhysicsJoint() = default;
