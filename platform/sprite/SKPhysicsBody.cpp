/*
 * Builds collision bodies from circles, rectangles, paths, textures, edges or other bodies, and
 * keeps their settings in step with a Box2D body while body_ is set. A builder gathers shapes in
 * points and hands them to one helper, which fixes the edge flag and the area. Setters store their
 * value first and then forward it if body_ exists, so they can be called before or after the Box2D
 * body is there. Mass is not stored on its own: it follows from density and area, so changes that
 * make Box2D weigh the fixtures again must go through applyDensity(). Lengths and velocities are
 * in points here and are converted to meters at the Box2D calls.
 */
#include "platform/sprite/SKPhysicsBody.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/core/Log.h"
#include "platform/graphics/UIImage.h"
#include "platform/sprite/SKConvexDecomposition.h"
#include "platform/sprite/SKNode.h"
#include "platform/sprite/SKPhysicsScale.h"
#include "platform/sprite/SKPhysicsWorld.h"
#include "platform/sprite/SKTexture.h"

namespace {
using namespace SKPhysicsScale;

// The first closed outline of a path (or its first outline when none is closed).
std::vector<CGPoint> outlineOf(const CGPath& path, bool wantClosed) {
    // With wantClosed false the first outline wins, closed or not. With it true an open outline is
    // still returned if no closed one exists, so callers must not take closure as given. A path
    // without outlines gives an empty vector, which callers turn into a null body.
    const auto lines = path.flattened();
    for (const auto& line : lines) {
        if (!wantClosed || line.closed) {
            return line.points;
        }
    }
    return lines.empty() ? std::vector<CGPoint>{} : lines.front().points;
}

} // namespace

// Builders set the private fields directly; this helper keeps them together.
struct SKPhysicsBodyBuilder {
    static std::shared_ptr<SKPhysicsBody> make(std::vector<SKPhysicsBody::Shape> shapes, bool edge) {
        auto body = std::make_shared<SKPhysicsBody>();
        body->shapes_ = std::move(shapes);
        body->edgeBased_ = edge;
        // An edge body starts out not dynamic, since edges enclose no area and so carry no mass.
        if (edge) {
            body->dynamic_ = false;
        }
        // Must follow the assignment of shapes_: setMass() divides by this area, and nothing else
        // in the code here recomputes it.
        body->computeArea();
        return body;
    }
};

SKPhysicsBody::SKPhysicsBody() = default;

SKPhysicsBody::~SKPhysicsBody() = default;

std::shared_ptr<SKPhysicsBody> SKPhysicsBody::bodyWithCircleOfRadius(CGFloat radius) {
    return bodyWithCircleOfRadius(radius, CGPointZero);
}

std::shared_ptr<SKPhysicsBody> SKPhysicsBody::bodyWithCircleOfRadius(CGFloat radius, CGPoint center) {
    Shape s;
    s.type = Shape::Type::Circle;
    s.center = center;
    // A negative radius counts by its size, and zero becomes 0.01 so that the circle keeps some
    // area.
    s.radius = std::max(CGFloat(0.01), std::fabs(radius));
    return SKPhysicsBodyBuilder::make({s}, false);
}

std::shared_ptr<SKPhysicsBody> SKPhysicsBody::bodyWithRectangleOfSize(CGSize size) {
    return bodyWithRectangleOfSize(size, CGPointZero);
}

std::shared_ptr<SKPhysicsBody> SKPhysicsBody::bodyWithRectangleOfSize(CGSize size, CGPoint center) {
    // Sides are taken without sign and are at least 1 point, then halved: a width of -20 gives w =
    // 10, and a width of 0 gives w = 0.5. The polygon therefore cannot collapse to a line.
    const CGFloat w = std::max(CGFloat(1), std::fabs(size.width)) / 2;
    const CGFloat h = std::max(CGFloat(1), std::fabs(size.height)) / 2;
    Shape s;
    s.type = Shape::Type::Polygon;
    s.points = {{center.x - w, center.y - h},
                {center.x + w, center.y - h},
                {center.x + w, center.y + h},
                {center.x - w, center.y + h}};
    return SKPhysicsBodyBuilder::make({s}, false);
}

std::shared_ptr<SKPhysicsBody> SKPhysicsBody::bodyWithPolygonFromPath(const CGPath& path) {
    // A Box2D polygon must be convex and has a vertex limit, so one outline may become several
    // shapes of the same body. The caller gets nullptr when nothing usable comes out, unlike the
    // texture builder, which falls back to a rectangle.
    const auto pieces = SKConvexDecomposition::decompose(outlineOf(path, true), b2_maxPolygonVertices);
    if (pieces.empty()) {
        TLOG_ERROR("SKPhysicsBody: the path gives no polygon...");
        return nullptr;
    }
    std::vector<Shape> shapes;
    for (const auto& piece : pieces) {
        Shape s;
        s.type = Shape::Type::Polygon;
        s.points = piece;
        shapes.push_back(std::move(s));
    }
    return SKPhysicsBodyBuilder::make(std::move(shapes), false);
}

std::shared_ptr<SKPhysicsBody> SKPhysicsBody::bodyWithTexture(const std::shared_ptr<SKTexture>& texture,
                                                              CGSize size) {
    return bodyWithTexture(texture, 0, size);
}

std::shared_ptr<SKPhysicsBody> SKPhysicsBody::bodyWithTexture(const std::shared_ptr<SKTexture>& texture,
                                                              float alphaThreshold, CGSize size) {
    auto image = texture ? texture->image() : nullptr;
    if (!image || image->pixelWidth() <= 0 || image->pixelHeight() <= 0) {
        return bodyWithRectangleOfSize(size);
    }
    const int w = image->pixelWidth();
    const int h = image->pixelHeight();
    const auto& pixels = image->pixels();
    // The comparison below is strict: a threshold of 0 accepts any pixel that is not fully
    // transparent, 0.5 becomes 127 and accepts alpha from 128 up, and 1 becomes 255, which no
    // pixel exceeds.
    const auto threshold = std::uint8_t(std::clamp(alphaThreshold, 0.0f, 1.0f) * 255);
    std::vector<CGPoint> corners;
    // Per row, the outer corners of the leftmost and rightmost pixels above the threshold.
    for (int y = 0; y < h; ++y) {
        int left = -1, right = -1;
        for (int x = 0; x < w; ++x) {
            // Pixels take four bytes each with alpha last. Only the outermost hits of a row are
            // kept, because gaps between them cannot change a convex hull.
            if (pixels[std::size_t(y * w + x) * 4 + 3] > threshold) {
                if (left < 0) {
                    left = x;
                }
                right = x;
            }
        }
        if (left < 0) {
            continue;
        }
        // Row 0 is the top of the image, so it maps to the highest y: with h = 4 it spans 1 down
        // to 0.75. Both edges of the row are used, and right + 1 below takes in the full width of
        // the last pixel: with w = 10, left 2 and right 5 give 0.2 and 0.6.
        const CGFloat top = CGFloat(h - y) / h, bottom = CGFloat(h - y - 1) / h; // y up, 0...1
        for (CGFloat fy : {top, bottom}) {
            corners.push_back({CGFloat(left) / w, fy});
            corners.push_back({CGFloat(right + 1) / w, fy});
        }
    }
    auto hull = SKConvexDecomposition::convexHull(corners);
    for (auto& p : hull) {
        // Moves the unit square's middle to the origin and scales it to the body's size. This
        // comes before the cleaning, so that its 0.5 applies to points and not to fractions of the
        // image.
        p = CGPointMake((p.x - 0.5) * size.width, (p.y - 0.5) * size.height);
    }
    hull = SKConvexDecomposition::clean(hull, 0.5);
    if (hull.size() < 3) {
        return bodyWithRectangleOfSize(size);
    }
    // Box2D takes at most 8 vertices per polygon: a fan of convex pieces covers the hull.
    std::vector<Shape> shapes;
    const std::size_t maxV = b2_maxPolygonVertices;
    // Each piece starts with hull[0] and repeats the last vertex of the piece before, so no gap is
    // left between them. With 10 vertices and a limit of 8, the first piece is 0 to 7; start then
    // moves by 6 to 7, and the second is 0, 7, 8, 9. The loop condition guarantees two vertices
    // besides hull[0], hence at least a triangle.
    for (std::size_t start = 1; start + 1 < hull.size(); start += maxV - 2) {
        Shape s;
        s.type = Shape::Type::Polygon;
        s.points.push_back(hull[0]);
        for (std::size_t i = start; i < hull.size() && s.points.size() < maxV; ++i) {
            s.points.push_back(hull[i]);
        }
        shapes.push_back(std::move(s));
    }
    return SKPhysicsBodyBuilder::make(std::move(shapes), false);
}

std::shared_ptr<SKPhysicsBody>
SKPhysicsBody::bodyWithBodies(const std::vector<std::shared_ptr<SKPhysicsBody>>& bodies) {
    std::vector<Shape> shapes;
    bool edge = true;
    for (const auto& b : bodies) {
        if (!b) {
            continue;
        }
        // Only the shapes are copied. Density, masks and other settings of the source bodies are
        // not carried over, and the sources stay independent of the result.
        shapes.insert(shapes.end(), b->shapes_.begin(), b->shapes_.end());
        // One body that is not edge based makes the whole compound a volume body; its edge shapes
        // then add nothing to the area.
        edge = edge && b->edgeBased_;
    }
    if (shapes.empty()) {
        return nullptr;
    }
    return SKPhysicsBodyBuilder::make(std::move(shapes), edge);
}

std::shared_ptr<SKPhysicsBody> SKPhysicsBody::bodyWithEdgeLoopFromRect(CGRect rect) {
    // Standardizing turns negative sizes into positive ones, so the corners below run in the same
    // order for any input. The first corner is not repeated at the end.
    rect = CGRectStandardize(rect);
    Shape s;
    s.type = Shape::Type::Loop;
    s.points = {{CGRectGetMinX(rect), CGRectGetMinY(rect)},
                {CGRectGetMaxX(rect), CGRectGetMinY(rect)},
                {CGRectGetMaxX(rect), CGRectGetMaxY(rect)},
                {CGRectGetMinX(rect), CGRectGetMaxY(rect)}};
    return SKPhysicsBodyBuilder::make({s}, true);
}

std::shared_ptr<SKPhysicsBody> SKPhysicsBody::bodyWithEdgeLoopFromPath(const CGPath& path) {
    Shape s;
    s.type = Shape::Type::Loop;
    s.points = SKConvexDecomposition::clean(outlineOf(path, true), 0.5);
    if (s.points.size() < 3) {
        TLOG_ERROR("SKPhysicsBody: the path gives no edge loop...");
        return nullptr;
    }
    return SKPhysicsBodyBuilder::make({s}, true);
}

std::shared_ptr<SKPhysicsBody> SKPhysicsBody::bodyWithEdgeChainFromPath(const CGPath& path) {
    Shape s;
    s.type = Shape::Type::Chain;
    for (const CGPoint& p : outlineOf(path, false)) {
        // Drops points within 0.5 of the last one kept, as Box2D does not accept chain vertices
        // that nearly coincide. The distance is measured from the kept point, so small steps add
        // up: x = 0, 0.3, 0.6 keeps 0 and 0.6.
        if (s.points.empty() || std::hypot(p.x - s.points.back().x, p.y - s.points.back().y) > 0.5) {
            s.points.push_back(p);
        }
    }
    if (s.points.size() < 2) {
        TLOG_ERROR("SKPhysicsBody: the path gives no edge chain...");
        return nullptr;
    }
    return SKPhysicsBodyBuilder::make({s}, true);
}

std::shared_ptr<SKPhysicsBody> SKPhysicsBody::bodyWithEdgeFromPoint(CGPoint from, CGPoint to) {
    Shape s;
    s.type = Shape::Type::Edge;
    s.points = {from, to};
    return SKPhysicsBodyBuilder::make({s}, true);
}

// Sums the area in square meters, so that density times area gives Box2D's mass unit. Edges, loops
// and chains count as zero, and overlapping shapes are counted in full each.
void SKPhysicsBody::computeArea() {
    area_ = 0;
    const CGFloat m2 = kPointsPerMeter * kPointsPerMeter;
    for (const auto& s : shapes_) {
        if (s.type == Shape::Type::Circle) {
            area_ += std::numbers::pi * s.radius * s.radius / m2;
        } else if (s.type == Shape::Type::Polygon) {
            // The helper gives twice the area with a sign for the winding, hence fabs and the
            // halving: a 30 by 20 rectangle gives 1200, so 600 square points before the
            // conversion.
            area_ += std::fabs(SKConvexDecomposition::signedArea2(s.points)) / 2 / m2;
        }
    }
}

void SKPhysicsBody::setNode(SKNode* node) {
    if (node) {
        // Held weakly, so the body does not keep its node alive. The node must already be owned by
        // a shared_ptr; inside a node's constructor this would yield an empty pointer.
        node_ = node->weak_from_this();
    } else {
        node_.reset();
    }
}

void SKPhysicsBody::applyDensity() {
    if (!body_) {
        return;
    }
    for (b2Fixture* f = body_->GetFixtureList(); f; f = f->GetNext()) {
        // Box2D only stores the density here; the mass stays as it was until ResetMassData()
        // below. Bodies that are not dynamic stop after this, but keep the density for a later
        // switch.
        f->SetDensity(float(density_));
    }
    if (body_->GetType() != b2_dynamicBody) {
        return;
    }
    body_->ResetMassData();
    // Box2D weighs the (inset) fixtures; the platform's mass is density times the outline's area.
    b2MassData data;
    body_->GetMassData(&data);
    const float wanted = float(mass());
    if (data.mass > 0 && wanted > 0) {
        const float factor = wanted / data.mass;
        data.mass = wanted;
        // Inertia grows in proportion to mass when the shape stays the same, so both take one
        // factor: fixtures weighing 0.8 with a wanted mass of 1 give 1.25. The center of mass is
        // left alone. With a wanted mass of 0, Box2D's own result stands.
        data.I *= factor;
        body_->SetMassData(&data);
    }
}

void SKPhysicsBody::refilter() {
    if (!body_) {
        return;
    }
    // The masks live in this object and are not written to the fixtures here. Refiltering makes
    // Box2D decide again about pairs already in contact, which would otherwise keep the outcome of
    // the old masks.
    for (b2Fixture* f = body_->GetFixtureList(); f; f = f->GetNext()) {
        f->Refilter();
    }
}

void SKPhysicsBody::setDynamic(bool dynamic) {
    dynamic_ = dynamic;
    if (body_) {
        // The type comes from isDynamic(), the same test the impulse methods use, and not straight
        // from the argument.
        const b2BodyType type = isDynamic() ? b2_dynamicBody : b2_kinematicBody;
        if (body_->GetType() != type) {
            body_->SetType(type);
            if (type == b2_kinematicBody) {
                // A kinematic body keeps moving at its last velocity in Box2D, so it has to be
                // stopped explicitly.
                body_->SetLinearVelocity(b2Vec2_zero);
                body_->SetAngularVelocity(0);
            } else {
                // SetType() computed the mass from the fixtures, so the outline's mass must be put
                // back.
                applyDensity();
            }
        }
    }
}

void SKPhysicsBody::setAffectedByGravity(bool affected) {
    affectedByGravity_ = affected;
    if (body_) {
        body_->SetGravityScale(affected ? 1.0f : 0.0f);
    }
}

void SKPhysicsBody::setAllowsRotation(bool allows) {
    allowsRotation_ = allows;
    if (body_) {
        body_->SetFixedRotation(!allows);
        applyDensity(); // Box2D recomputed the mass from the fixtures
    }
}

void SKPhysicsBody::setUsesPreciseCollisionDetection(bool precise) {
    precise_ = precise;
    if (body_) {
        body_->SetBullet(precise);
    }
}

void SKPhysicsBody::setMass(CGFloat mass) {
    // Bodies without area, such as edges, ignore the call; dividing by zero would follow
    // otherwise. For the others the mass is kept as a density: 2 on an area of 0.5 becomes 4.
    if (area_ <= 0) {
        return;
    }
    setDensity(std::max(CGFloat(0), mass) / area_);
}

void SKPhysicsBody::setDensity(CGFloat density) {
    density_ = std::max(CGFloat(0), density);
    applyDensity();
}

void SKPhysicsBody::setFriction(CGFloat friction) {
    friction_ = friction;
    if (body_) {
        for (b2Fixture* f = body_->GetFixtureList(); f; f = f->GetNext()) {
            // Box2D mixes friction when a contact begins, so contacts that already exist keep
            // their old value. The same holds for restitution.
            f->SetFriction(float(friction));
        }
    }
}

void SKPhysicsBody::setRestitution(CGFloat restitution) {
    restitution_ = restitution;
    if (body_) {
        for (b2Fixture* f = body_->GetFixtureList(); f; f = f->GetNext()) {
            f->SetRestitution(float(restitution));
        }
    }
}

void SKPhysicsBody::setLinearDamping(CGFloat damping) {
    linearDamping_ = damping;
    if (body_) {
        body_->SetLinearDamping(float(damping));
    }
}

void SKPhysicsBody::setAngularDamping(CGFloat damping) {
    angularDamping_ = damping;
    if (body_) {
        body_->SetAngularDamping(float(damping));
    }
}

void SKPhysicsBody::setCategoryBitMask(std::uint32_t mask) {
    categoryBitMask_ = mask;
    refilter();
}

void SKPhysicsBody::setCollisionBitMask(std::uint32_t mask) {
    collisionBitMask_ = mask;
    refilter();
}

void SKPhysicsBody::setContactTestBitMask(std::uint32_t mask) {
    contactTestBitMask_ = mask;
    refilter();
}

CGVector SKPhysicsBody::velocity() const {
    // Once body_ exists the simulated value is the one reported, and velocity_ only holds what was
    // last set or gathered before that.
    if (body_) {
        const b2Vec2 v = body_->GetLinearVelocity();
        return CGVectorMake(CGFloat(v.x) * kPointsPerMeter, CGFloat(v.y) * kPointsPerMeter);
    }
    return velocity_;
}

void SKPhysicsBody::setVelocity(CGVector velocity) {
    velocity_ = velocity;
    if (body_ && body_->GetType() == b2_dynamicBody) {
        body_->SetLinearVelocity(toMeters(velocity));
    }
}

CGFloat SKPhysicsBody::angularVelocity() const {
    return body_ ? CGFloat(body_->GetAngularVelocity()) : angularVelocity_;
}

void SKPhysicsBody::setAngularVelocity(CGFloat radiansPerSecond) {
    angularVelocity_ = radiansPerSecond;
    if (body_ && body_->GetType() == b2_dynamicBody) {
        body_->SetAngularVelocity(float(radiansPerSecond));
    }
}

bool SKPhysicsBody::isResting() const {
    const CGVector v = velocity();
    // Both limits are per second, in points and radians. Going through the getters makes this work
    // with or without a Box2D body.
    return std::hypot(v.dx, v.dy) < 1e-3 && std::fabs(angularVelocity()) < 1e-3;
}

void SKPhysicsBody::applyImpulse(CGVector impulse) {
    if (!isDynamic()) {
        return;
    }
    if (body_) {
        // The true flag wakes a sleeping body, which would otherwise ignore the impulse.
        body_->ApplyLinearImpulseToCenter(toMeters(impulse), true);
        return;
    }
    const CGFloat m = mass();
    if (m > 0) {
        // Without a Box2D body the impulse turns directly into velocity: 10 on a mass of 2 adds 5
        // points per second. A body without mass ignores it.
        velocity_.dx += impulse.dx / m;
        velocity_.dy += impulse.dy / m;
    }
}

void SKPhysicsBody::applyImpulse(CGVector impulse, CGPoint atPoint) {
    if (body_ && isDynamic()) {
        // Box2D expects atPoint in world coordinates, not relative to the node; off the center of
        // mass it also causes spin. Without a Box2D body the point is dropped and the impulse acts
        // as a central one.
        body_->ApplyLinearImpulse(toMeters(impulse), toMeters(atPoint), true);
        return;
    }
    applyImpulse(impulse);
}

void SKPhysicsBody::applyAngularImpulse(CGFloat impulse) {
    if (!isDynamic()) {
        return;
    }
    if (body_) {
        body_->ApplyAngularImpulse(float(impulse), true);
    }
}

void SKPhysicsBody::applyForce(CGVector force) {
    // Forces are only summed here and not passed to Box2D, so several calls add up: 3 and then 4
    // leave 7 pending.
    pendingForce_.dx += force.dx;
    pendingForce_.dy += force.dy;
}

void SKPhysicsBody::applyForce(CGVector force, CGPoint atPoint) {
    // Kept one by one, since each force has its own lever arm and a plain sum would lose the
    // torque.
    pendingForcesAtPoints_.emplace_back(force, atPoint);
}

void SKPhysicsBody::applyTorque(CGFloat torque) {
    pendingTorque_ += torque;
}

std::vector<std::shared_ptr<SKPhysicsBody>> SKPhysicsBody::allContactedBodies() const {
    // A body outside a world has no contacts, so the result is empty rather than an error.
    return world_ ? world_->contactedBodies(*this) : std::vector<std::shared_ptr<SKPhysicsBody>>{};
}
