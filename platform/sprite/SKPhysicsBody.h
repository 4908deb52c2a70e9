#pragma once
// A physics body as the platform describes it: shapes in the node's space (points), masses, bit masks and
// velocities. The world turns it into a Box2D body while its node is in a scene. Units as the platform's:
// 150 points make a metre; velocities in points per second; an impulse I on mass m adds I/m points per
// second; mass defaults to density (1) times the area in square metres.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/graphics/CGPath.h"
#include "platform/graphics/Geometry.h"

class SKNode;
class SKPhysicsJoint;
class SKPhysicsWorld;
class SKTexture;
class b2Body;

class SKPhysicsBody : public std::enable_shared_from_this<SKPhysicsBody> {
public:
    struct Shape {
        enum class Type { Circle, Polygon, Loop, Chain, Edge };
        Type type = Type::Polygon;
        CGPoint center;              // circles
        CGFloat radius = 0;          // circles
        std::vector<CGPoint> points; // convex polygons (counter-clockwise, at most 8), loops, chains, edges
    };

    static std::shared_ptr<SKPhysicsBody> bodyWithCircleOfRadius(CGFloat radius);
    static std::shared_ptr<SKPhysicsBody> bodyWithCircleOfRadius(CGFloat radius, CGPoint center);
    static std::shared_ptr<SKPhysicsBody> bodyWithRectangleOfSize(CGSize size);
    static std::shared_ptr<SKPhysicsBody> bodyWithRectangleOfSize(CGSize size, CGPoint center);
    // The path's first closed outline; a non-convex outline is split into convex pieces.
    static std::shared_ptr<SKPhysicsBody> bodyWithPolygonFromPath(const CGPath& path);
    // The convex hull of the texture's pixels above the alpha threshold, stretched to `size`.
    static std::shared_ptr<SKPhysicsBody> bodyWithTexture(const std::shared_ptr<SKTexture>& texture,
                                                          CGSize size);
    static std::shared_ptr<SKPhysicsBody> bodyWithTexture(const std::shared_ptr<SKTexture>& texture,
                                                          float alphaThreshold, CGSize size);
    static std::shared_ptr<SKPhysicsBody>
    bodyWithBodies(const std::vector<std::shared_ptr<SKPhysicsBody>>& bodies);
    // Edge bodies never move (dynamic is always false).
    static std::shared_ptr<SKPhysicsBody> bodyWithEdgeLoopFromRect(CGRect rect);
    static std::shared_ptr<SKPhysicsBody> bodyWithEdgeLoopFromPath(const CGPath& path);
    static std::shared_ptr<SKPhysicsBody> bodyWithEdgeChainFromPath(const CGPath& path);
    static std::shared_ptr<SKPhysicsBody> bodyWithEdgeFromPoint(CGPoint from, CGPoint to);

    SKPhysicsBody();
    ~SKPhysicsBody();

    std::shared_ptr<SKNode> node() const { return node_.lock(); }
    const std::vector<Shape>& shapes() const { return shapes_; }
    bool isEdgeBased() const { return edgeBased_; }

    bool isDynamic() const { return dynamic_ && !edgeBased_; }
    void setDynamic(bool dynamic);
    bool affectedByGravity() const { return affectedByGravity_; }
    void setAffectedByGravity(bool affected);
    bool allowsRotation() const { return allowsRotation_; }
    void setAllowsRotation(bool allows);
    bool usesPreciseCollisionDetection() const { return precise_; }
    void setUsesPreciseCollisionDetection(bool precise);
    // Area in square metres.
    CGFloat area() const { return area_; }
    CGFloat mass() const { return density_ * area_; }
    // Keeps the shape: the density becomes mass / area.
    void setMass(CGFloat mass);
    CGFloat density() const { return density_; }
    void setDensity(CGFloat density);
    CGFloat friction() const { return friction_; }
    void setFriction(CGFloat friction);
    CGFloat restitution() const { return restitution_; }
    void setRestitution(CGFloat restitution);
    CGFloat linearDamping() const { return linearDamping_; }
    void setLinearDamping(CGFloat damping);
    CGFloat angularDamping() const { return angularDamping_; }
    void setAngularDamping(CGFloat damping);
    std::uint32_t categoryBitMask() const { return categoryBitMask_; }
    void setCategoryBitMask(std::uint32_t mask);
    std::uint32_t collisionBitMask() const { return collisionBitMask_; }
    void setCollisionBitMask(std::uint32_t mask);
    std::uint32_t contactTestBitMask() const { return contactTestBitMask_; }
    void setContactTestBitMask(std::uint32_t mask);

    // Points per second.
    CGVector velocity() const;
    void setVelocity(CGVector velocity);
    CGFloat angularVelocity() const;
    void setAngularVelocity(CGFloat radiansPerSecond);
    bool isResting() const;

    // Newton-seconds in the platform's units (see above). Before the body is in a world, impulses change
    // the velocity it starts with.
    void applyImpulse(CGVector impulse);
    void applyImpulse(CGVector impulse, CGPoint atPoint);
    void applyAngularImpulse(CGFloat impulse);
    // Acts during the next physics step only.
    void applyForce(CGVector force);
    void applyForce(CGVector force, CGPoint atPoint);
    void applyTorque(CGFloat torque);

    // Bodies whose contacts with this one are being reported right now.
    std::vector<std::shared_ptr<SKPhysicsBody>> allContactedBodies() const;

    // Whether this body is pushed by `other` (its collision mask holds the other's category), and whether
    // a contact between the two is reported (one's category meets the other's contact test mask).
    bool collidesWith(const SKPhysicsBody& other) const {
        return (collisionBitMask_ & other.categoryBitMask_) != 0;
    }
    bool reportsContactWith(const SKPhysicsBody& other) const {
        return (categoryBitMask_ & other.contactTestBitMask_) != 0 ||
               (other.categoryBitMask_ & contactTestBitMask_) != 0;
    }

    // The node holding this body (SKNode::setPhysicsBody calls it).
    void setNode(SKNode* node);

private:
    friend class SKPhysicsWorld;
    friend struct SKPhysicsBodyBuilder;
    void computeArea();
    void refilter();
    void applyDensity();

    std::weak_ptr<SKNode> node_;
    std::vector<Shape> shapes_;
    bool edgeBased_ = false;
    bool dynamic_ = true;
    bool affectedByGravity_ = true;
    bool allowsRotation_ = true;
    bool precise_ = false;
    CGFloat area_ = 0;
    CGFloat density_ = 1;
    CGFloat friction_ = 0.2;
    CGFloat restitution_ = 0.2;
    CGFloat linearDamping_ = 0.1;
    CGFloat angularDamping_ = 0.1;
    std::uint32_t categoryBitMask_ = 0xFFFFFFFFu;
    std::uint32_t collisionBitMask_ = 0xFFFFFFFFu;
    std::uint32_t contactTestBitMask_ = 0;
    CGVector velocity_;
    CGFloat angularVelocity_ = 0;
    CGVector pendingForce_;
    CGFloat pendingTorque_ = 0;
    std::vector<std::pair<CGVector, CGPoint>> pendingForcesAtPoints_;

    // While in a world.
    SKPhysicsWorld* world_ = nullptr;
    b2Body* body_ = nullptr;
    CGPoint lastPosition_; // scene points, as last set or written back
    CGFloat lastAngle_ = 0;
    std::uint64_t visitedStep_ = 0;
};
