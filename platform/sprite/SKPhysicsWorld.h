#pragma once
// The physics of one scene, over Box2D. Each frame: bodies whose nodes were moved (by actions, code or a
// moving parent) follow their nodes, the world steps, dynamic bodies write their positions back, and the
// contacts that began and ended are handed to the delegate.
//
// Collision is one-sided as on the platform: a body is pushed only by bodies whose category is in its
// collision mask. When only one of two dynamic bodies should be pushed, Box2D's contact is switched off
// and the pushed body is moved out and its approach velocity removed after the step (the other is treated
// as infinitely heavy; friction is not applied there). A contact is reported when one body's category meets
// the other's contact test mask, whether or not the pair collides.

#include <memory>
#include <vector>

#include "platform/graphics/Geometry.h"

class SKNode;
class SKPhysicsBody;
class SKPhysicsContactDelegate;
class SKPhysicsJoint;
class SKScene;

class SKPhysicsWorld {
public:
    SKPhysicsWorld();
    ~SKPhysicsWorld();
    SKPhysicsWorld(const SKPhysicsWorld&) = delete;
    SKPhysicsWorld& operator=(const SKPhysicsWorld&) = delete;

    // Metres per second squared; (0, -9.8) by default.
    CGVector gravity() const;
    void setGravity(CGVector gravity);
    CGFloat speed() const { return speed_; }
    void setSpeed(CGFloat speed) { speed_ = speed; }
    std::shared_ptr<SKPhysicsContactDelegate> contactDelegate() const { return delegate_.lock(); }
    void setContactDelegate(const std::shared_ptr<SKPhysicsContactDelegate>& delegate) {
        delegate_ = delegate;
    }

    void addJoint(const std::shared_ptr<SKPhysicsJoint>& joint);
    void removeJoint(const std::shared_ptr<SKPhysicsJoint>& joint);
    void removeAllJoints();
    const std::vector<std::shared_ptr<SKPhysicsJoint>>& joints() const { return joints_; }

    // The first body whose shapes hold the scene point.
    std::shared_ptr<SKPhysicsBody> bodyAtPoint(CGPoint point) const;

    // One step of `dt` seconds for the bodies of the scene's tree (the scene's frame cycle calls it).
    void simulate(SKScene& scene, double dt);

    // Bodies in a reported contact with `body` now.
    std::vector<std::shared_ptr<SKPhysicsBody>> contactedBodies(const SKPhysicsBody& body) const;
    // Detaches a body from Box2D (its node left the scene, or moved to another world).
    void detach(SKPhysicsBody& body);

    struct Impl;

private:
    void collect(const std::shared_ptr<SKNode>& node, const CGAffineTransform& parentToRoot);
    void attach(SKPhysicsBody& body, CGPoint position, CGFloat angle);
    void follow(SKPhysicsBody& body, CGPoint position, CGFloat angle, double dt);
    void writeBack(SKPhysicsBody& body);
    void resolveOneSided();
    // The steps of simulate.
    void dropBodiesThatLeft();
    void attachPendingJoints();
    void applyPendingForces();
    void stepBodies(double step);
    void settleKinematicBodies();
    void deliverContacts();

    std::unique_ptr<Impl> impl_;
    CGFloat speed_ = 1;
    std::weak_ptr<SKPhysicsContactDelegate> delegate_;
    std::vector<std::shared_ptr<SKPhysicsJoint>> joints_;
    double currentDt_ = 0;
};
