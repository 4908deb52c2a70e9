#pragma once
// Receives the contacts of a physics world, after each step and before didSimulatePhysics.

#include <memory>

class SKPhysicsContact;

class SKPhysicsContactDelegate {
public:
    virtual ~SKPhysicsContactDelegate() = default;
    virtual void didBeginContact(const std::shared_ptr<SKPhysicsContact>& contact) { (void)contact; }
    virtual void didEndContact(const std::shared_ptr<SKPhysicsContact>& contact) { (void)contact; }
};
