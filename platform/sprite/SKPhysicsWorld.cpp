/*
 * Runs a scene's bodies through Box2D and brings the results back to their nodes. simulate sets
 * the order: walk the node tree to attach new bodies and follow moved nodes, drop bodies that
 * left, create waiting joints, hand over forces, step, then deliver contacts. Impl owns the
 * b2World and, as its filter and listener, turns Box2D's callbacks into queued events, so the
 * delegate runs after stepping, when bodies may be added or removed again. A body and its Box2D
 * counterpart point at each other; attach and detach keep both sides consistent.
 */
#include "platform/sprite/SKPhysicsWorld.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>

#include "platform/core/Log.h"
#include "platform/sprite/SKConvexDecomposition.h"
#include "platform/sprite/SKNode.h"
#include "platform/sprite/SKPhysicsBody.h"
#include "platform/sprite/SKPhysicsContact.h"
#include "platform/sprite/SKPhysicsContactDelegate.h"
#include "platform/sprite/SKPhysicsJointPin.h"
#include "platform/sprite/SKPhysicsScale.h"
#include "platform/sprite/SKScene.h"

namespace {
using namespace SKPhysicsScale;
constexpr double kFrameStep = 1.0 / 60;
constexpr int kMaxSubsteps = 4;
// Beyond this a non-dynamic body jumps to its node instead of sweeping there (Box2D caps a step's travel).
constexpr double kMaxSweep = 100;

// Whether a body's own shapes (as the platform describes them, in its node's space) hold a point of that
// space. Box2D's fixtures are not asked: polygons there are moved in by their skin, and their rounded
// corners leave notches between neighbouring pieces.
bool shapesHold(const SKPhysicsBody& body, CGPoint p) {
    // Loops, chains and edges match neither case: they have no inside, so a body made of them
    // alone holds no point.
    for (const auto& shape : body.shapes()) {
        if (shape.type == SKPhysicsBody::Shape::Type::Circle) {
            if (std::hypot(p.x - shape.center.x, p.y - shape.center.y) <= shape.radius) {
                return true;
            }
        } else if (shape.type == SKPhysicsBody::Shape::Type::Polygon && shape.points.size() >= 3) {
            bool inside = true;
            for (std::size_t i = 0, n = shape.points.size(); i < n && inside; ++i) {
                const CGPoint a = shape.points[i], b = shape.points[(i + 1) % n];
                // The cross product is positive when p lies left of the side from a to b, which is
                // inside for counter-clockwise points; zero, on the side's line, passes too. For
                // the side (0, 0) to (10, 0) and p = (5, -1) it is 10 * -1 - 0 * 5 = -10, so p is
                // outside.
                inside = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x) >= 0;
            }
            if (inside) {
                return true;
            }
        }
    }
    return false;
}

// attach stores the body's address in the Box2D body's user data. It stays valid because active
// holds a reference until detach has destroyed the Box2D body.
SKPhysicsBody* bodyOf(b2Fixture* f) {
    return reinterpret_cast<SKPhysicsBody*>(f->GetBody()->GetUserData().pointer);
}

// Box2D keeps a skin of b2_polygonRadius around polygons; moving the sides in by it makes bodies touch
// where their outlines do. Polygons too small for that keep their outline (and the skin).
std::vector<b2Vec2> insetPolygon(const std::vector<CGPoint>& points) {
    const double r = double(b2_polygonRadius) * kPointsPerMeter;
    const std::size_t n = points.size();
    std::vector<CGPoint> inset(n);
    std::vector<CGVector> normals(n);
    for (std::size_t i = 0; i < n; ++i) {
        const CGPoint a = points[i], b = points[(i + 1) % n];
        const double len = std::hypot(b.x - a.x, b.y - a.y);
        // Outward unit normal of the side, given counter-clockwise points. Two equal neighbouring
        // points get a zero normal instead of a division by zero.
        normals[i] = len > 0 ? CGVectorMake((b.y - a.y) / len, -(b.x - a.x) / len) : CGVector{};
    }
    for (std::size_t i = 0; i < n; ++i) {
        const CGVector n0 = normals[(i + n - 1) % n], n1 = normals[i];
        // Moving a corner by r / d along the sum of its two normals shifts both sides in by
        // exactly r. With r = 1.5 the corner (50, -50) of a square has normals (0, -1) and (1, 0),
        // so d = 1 and it moves to (48.5, -48.5). At a very sharp corner d nears 0 and the shift
        // would grow without bound, so k falls back to r.
        const double d = 1 + n0.dx * n1.dx + n0.dy * n1.dy;
        const double k = d > 0.1 ? r / d : r;
        inset[i] = CGPointMake(points[i].x - k * (n0.dx + n1.dx), points[i].y - k * (n0.dy + n1.dy));
    }
    const double before = SKConvexDecomposition::signedArea2(points);
    const double after = SKConvexDecomposition::signedArea2(inset);
    // A small or thin piece can shrink too far or turn inside out. With r = 1.5 a 5 by 5 square
    // would become 2 by 2, 4 / 25 = 0.16 of its area, so it keeps its outline.
    bool usable = after > 0.25 * before && SKConvexDecomposition::isConvex(inset);
    for (std::size_t i = 0; usable && i < n; ++i) {
        const CGPoint a = inset[i], b = inset[(i + 1) % n];
        usable = std::hypot(b.x - a.x, b.y - a.y) > 1.0;
    }
    const auto& chosen = usable ? inset : points;
    std::vector<b2Vec2> v;
    for (const CGPoint& p : chosen) {
        v.push_back(toMeters(p));
    }
    return v;
}

// The turn between two angles by the shorter way, from -pi to pi. From -3.1 to 3.1 it is 6.2 -
// 6.283 = -0.083, not nearly a full turn.
double angleDelta(double to, double from) {
    return std::remainder(to - from, 2 * std::numbers::pi);
}

// A contact noted while stepping and delivered afterwards. The shared pointers keep both bodies
// alive until then.
struct ContactEvent {
    bool begin = true;
    std::shared_ptr<SKPhysicsBody> a, b;
    CGPoint point;
    CGVector normal;
    CGFloat impulse = 0;
};
} // namespace

// Box2D calls these overrides in the middle of a step, when bodies must not be created or
// destroyed, so they only record what happened or switch a contact off.
struct SKPhysicsWorld::Impl : public b2ContactFilter, public b2ContactListener {
    b2World world{b2Vec2(0, -9.8f)};
    // Keeps a reference to the bodies in the world, in the order they were attached.
    std::vector<std::shared_ptr<SKPhysicsBody>> active;
    std::vector<SKPhysicsBody*> visited;
    std::uint64_t stepId = 0;
    // Touching contacts whose begin was counted. EndContact looks here instead of testing the
    // masks again, since they may have changed while the bodies touched.
    std::map<b2Contact*, std::pair<SKPhysicsBody*, SKPhysicsBody*>> reported;
    // Touching contacts per pair, as bodies of several shapes can touch in several places. When
    // two pieces land on a floor and lift off, the count goes 1, 2, 1, 0: one begin event at the
    // first 1 and one end event at 0.
    std::map<std::pair<SKPhysicsBody*, SKPhysicsBody*>, int> pairCounts;
    std::vector<ContactEvent> events;
    // Where in events the begins of the current substep are, so PostSolve can add their impulse.
    // An index stays right when events grows; a pointer would not.
    std::map<b2Contact*, std::size_t> newBegins;
    bool detaching = false;

    struct KinematicTarget {
        SKPhysicsBody* body;
        CGPoint position;
        double angle;
    };
    std::vector<KinematicTarget> kinematic;

    Impl() {
        world.SetContactFilter(this);
        world.SetContactListener(this);
        world.SetAllowSleeping(false);
    }

    // Box2D may name the two bodies in either order; sorting by address gives both orders the same
    // key.
    static std::pair<SKPhysicsBody*, SKPhysicsBody*> key(SKPhysicsBody* a, SKPhysicsBody* b) {
        return a < b ? std::make_pair(a, b) : std::make_pair(b, a);
    }

    bool ShouldCollide(b2Fixture* fa, b2Fixture* fb) override {
        SKPhysicsBody* a = bodyOf(fa);
        SKPhysicsBody* b = bodyOf(fb);
        if (!a || !b || a == b) {
            return false;
        }
        // A pair that merely reports contacts still needs a Box2D contact, so it passes here and
        // PreSolve takes away the push. reportsContactWith checks both directions, so one call is
        // enough.
        return a->collidesWith(*b) || b->collidesWith(*a) || a->reportsContactWith(*b);
    }

    ContactEvent eventFor(b2Contact* c, bool begin) {
        ContactEvent e;
        e.begin = begin;
        e.a = bodyOf(c->GetFixtureA())->shared_from_this();
        e.b = bodyOf(c->GetFixtureB())->shared_from_this();
        b2WorldManifold wm;
        c->GetWorldManifold(&wm);
        const int n = c->GetManifold()->pointCount;
        b2Vec2 sum(0, 0);
        for (int i = 0; i < n; ++i) {
            sum += wm.points[i];
        }
        // The event's point is the mean of the contact points; the check avoids dividing by zero
        // when there are none.
        if (n > 0) {
            sum *= 1.0f / float(n);
        }
        e.point = toPoints(sum);
        e.normal = CGVectorMake(wm.normal.x, wm.normal.y);
        return e;
    }

    void BeginContact(b2Contact* c) override {
        SKPhysicsBody* a = bodyOf(c->GetFixtureA());
        SKPhysicsBody* b = bodyOf(c->GetFixtureB());
        if (detaching || !a || !b || !a->reportsContactWith(*b)) {
            return;
        }
        const auto k = key(a, b);
        reported[c] = k;
        if (++pairCounts[k] == 1) {
            newBegins[c] = events.size();
            events.push_back(eventFor(c, true));
        }
    }

    void EndContact(b2Contact* c) override {
        auto it = reported.find(c);
        if (it == reported.end()) {
            return;
        }
        const auto k = it->second;
        reported.erase(it);
        // Box2D may reuse the address of a destroyed contact, so neither map may keep it past this
        // call.
        newBegins.erase(c);
        auto count = pairCounts.find(k);
        if (count != pairCounts.end() && --count->second <= 0) {
            pairCounts.erase(count);
            if (!detaching) {
                events.push_back(eventFor(c, false));
            }
        }
    }

    void PreSolve(b2Contact* c, const b2Manifold*) override {
        SKPhysicsBody* a = bodyOf(c->GetFixtureA());
        SKPhysicsBody* b = bodyOf(c->GetFixtureB());
        // If both bodies are dynamic and A alone is to be pushed, the contact is disabled here and
        // resolveOneSided moves A by itself. Box2D enables a contact again at its next update, so
        // the choice has to be made every time.
        const bool aPushed = a->isDynamic() && a->collidesWith(*b);
        const bool bPushed = b->isDynamic() && b->collidesWith(*a);
        // Box2D solves symmetrically; it may do so only when every dynamic side is to be pushed.
        const bool solve =
            (aPushed && bPushed) || (aPushed && !b->isDynamic()) || (bPushed && !a->isDynamic());
        if (!solve) {
            c->SetEnabled(false);
        }
    }

    void PostSolve(b2Contact* c, const b2ContactImpulse* impulse) override {
        auto it = newBegins.find(c);
        if (it == newBegins.end()) {
            return;
        }
        // The sum over the contact's points, turned from metres to points: 0.02 becomes 3. A
        // contact disabled by PreSolve is not solved, so its event keeps impulse 0.
        float total = 0;
        for (int i = 0; i < impulse->count; ++i) {
            total += impulse->normalImpulses[i];
        }
        events[it->second].impulse = double(total) * kPointsPerMeter;
    }
};

SKPhysicsWorld::SKPhysicsWorld() : impl_(std::make_unique<Impl>()) {}

// Bodies and joints can outlive the world, but their Box2D counterparts go with it, so the raw
// pointers are cleared here.
SKPhysicsWorld::~SKPhysicsWorld() {
    for (const auto& joint : joints_) {
        joint->joint_ = nullptr;
    }
    for (const auto& body : impl_->active) {
        body->body_ = nullptr;
        body->world_ = nullptr;
    }
}

CGVector SKPhysicsWorld::gravity() const {
    const b2Vec2 g = impl_->world.GetGravity();
    return CGVectorMake(g.x, g.y);
}

void SKPhysicsWorld::setGravity(CGVector gravity) {
    impl_->world.SetGravity(b2Vec2(float(gravity.dx), float(gravity.dy)));
}

// The joint waits in the list until a later simulate finds both bodies in this world. Null and
// repeated joints are ignored.
void SKPhysicsWorld::addJoint(const std::shared_ptr<SKPhysicsJoint>& joint) {
    if (joint && std::find(joints_.begin(), joints_.end(), joint) == joints_.end()) {
        joints_.push_back(joint);
    }
}

void SKPhysicsWorld::removeJoint(const std::shared_ptr<SKPhysicsJoint>& joint) {
    auto it = std::find(joints_.begin(), joints_.end(), joint);
    if (it == joints_.end()) {
        return;
    }
    if ((*it)->joint_) {
        impl_->world.DestroyJoint((*it)->joint_);
        (*it)->joint_ = nullptr;
    }
    joints_.erase(it);
}

void SKPhysicsWorld::removeAllJoints() {
    while (!joints_.empty()) {
        // The argument refers to the element being removed, so removeJoint must not read it after
        // its erase.
        removeJoint(joints_.back());
    }
}

std::shared_ptr<SKPhysicsBody> SKPhysicsWorld::bodyAtPoint(CGPoint point) const {
    const b2Vec2 p = toMeters(point);
    for (const auto& body : impl_->active) {
        // Box2D supplies the body's position and angle, while the test uses the unshrunk shapes in
        // points. Where bodies overlap, the one attached first is returned.
        if (shapesHold(*body, toPoints(body->body_->GetLocalPoint(p)))) {
            return body;
        }
    }
    return nullptr;
}

std::vector<std::shared_ptr<SKPhysicsBody>> SKPhysicsWorld::contactedBodies(const SKPhysicsBody& body) const {
    std::vector<std::shared_ptr<SKPhysicsBody>> result;
    // pairCounts holds pairs whose masks asked for reports, so bodies that collide without
    // reporting are not listed.
    for (const auto& [pair, count] : impl_->pairCounts) {
        SKPhysicsBody* other = pair.first == &body    ? pair.second
                               : pair.second == &body ? pair.first
                                                      : nullptr;
        if (other && count > 0) {
            result.push_back(other->shared_from_this());
        }
    }
    return result;
}

// Expects a body that is in no world and is owned by a shared_ptr, and the place of its node in
// scene space.
void SKPhysicsWorld::attach(SKPhysicsBody& body, CGPoint position, CGFloat angle) {
    b2BodyDef def;
    // Kinematic rather than static, because a body that is not dynamic may still be moved by its
    // node and must then push others with a velocity.
    def.type = body.isDynamic() ? b2_dynamicBody : b2_kinematicBody;
    def.position = toMeters(position);
    def.angle = float(angle);
    def.linearDamping = float(body.linearDamping_);
    def.angularDamping = float(body.angularDamping_);
    def.fixedRotation = !body.allowsRotation_;
    def.bullet = body.precise_;
    def.gravityScale = body.affectedByGravity_ ? 1.0f : 0.0f;
    def.userData.pointer = reinterpret_cast<uintptr_t>(&body);
    // Other bodies start at rest; with a velocity a kinematic body would drift away from its node.
    if (body.isDynamic()) {
        def.linearVelocity =
            b2Vec2(float(body.velocity_.dx / kPointsPerMeter), float(body.velocity_.dy / kPointsPerMeter));
        def.angularVelocity = float(body.angularVelocity_);
    }
    b2Body* b = impl_->world.CreateBody(&def);

    b2FixtureDef fd;
    fd.density = float(body.density_);
    fd.friction = float(body.friction_);
    fd.restitution = float(body.restitution_);
    auto chainPoints = [](const std::vector<CGPoint>& points) {
        // Box2D wants chain vertices farther apart than its slop (0.75 points).
        std::vector<b2Vec2> v;
        CGPoint last{};
        for (const CGPoint& p : points) {
            // Measured from the last point kept, not the last one seen: of x = 0, 0.5 and 1.2 the
            // middle one is dropped and 1.2 stays.
            if (v.empty() || std::hypot(p.x - last.x, p.y - last.y) > 1.0) {
                v.push_back(toMeters(p));
                last = p;
            }
        }
        return v;
    };
    for (const auto& s : body.shapes_) {
        switch (s.type) {
        case SKPhysicsBody::Shape::Type::Circle: {
            b2CircleShape circle;
            circle.m_p = toMeters(s.center);
            circle.m_radius = float(s.radius / kPointsPerMeter);
            // CreateFixture copies the shape, so a local one will do and fd can serve the next
            // shape.
            fd.shape = &circle;
            b->CreateFixture(&fd);
            break;
        }
        case SKPhysicsBody::Shape::Type::Polygon: {
            if (s.points.size() < 3 || s.points.size() > b2_maxPolygonVertices) {
                break;
            }
            const std::vector<b2Vec2> v = insetPolygon(s.points);
            b2PolygonShape polygon;
            polygon.Set(v.data(), int32(v.size()));
            fd.shape = &polygon;
            b->CreateFixture(&fd);
            break;
        }
        case SKPhysicsBody::Shape::Type::Loop:
        case SKPhysicsBody::Shape::Type::Chain: {
            // Box2D's chains collide on one side only; the platform's edges stop bodies from both sides,
            // so each segment becomes a two-sided edge.
            auto v = chainPoints(s.points);
            const bool loop = s.type == SKPhysicsBody::Shape::Type::Loop;
            // A path often closes by repeating its first point. That point is dropped when within
            // two slops (1.5 points) of the start, as the wrap-around below already closes the
            // loop.
            while (loop && v.size() > 2 &&
                   b2DistanceSquared(v.front(), v.back()) <= 4 * b2_linearSlop * b2_linearSlop) {
                v.pop_back();
            }
            // Four points give four segments in a loop and three in a chain. A loop reduced to two
            // points gets one segment, not the same one twice, and fewer than two points give
            // none.
            const std::size_t segments = loop && v.size() > 2 ? v.size() : (v.size() >= 2 ? v.size() - 1 : 0);
            for (std::size_t i = 0; i < segments; ++i) {
                b2EdgeShape edge;
                edge.SetTwoSided(v[i], v[(i + 1) % v.size()]);
                fd.shape = &edge;
                b->CreateFixture(&fd);
            }
            break;
        }
        case SKPhysicsBody::Shape::Type::Edge: {
            auto v = chainPoints(s.points);
            // Ends no more than one point apart leave a single vertex, and the edge gets no
            // fixture.
            if (v.size() < 2) {
                break;
            }
            b2EdgeShape edge;
            edge.SetTwoSided(v[0], v[1]);
            fd.shape = &edge;
            b->CreateFixture(&fd);
            break;
        }
        }
    }
    body.body_ = b;
    body.world_ = this;
    body.applyDensity();
    // Noting the place now makes follow see no move until the node really changes.
    body.lastPosition_ = position;
    body.lastAngle_ = angle;
    impl_->active.push_back(body.shared_from_this());
}

void SKPhysicsWorld::detach(SKPhysicsBody& body) {
    if (body.world_ != this || !body.body_) {
        return;
    }
    // Box2D destroys a body's joints along with it, which would leave joint_ dangling. The joint
    // stays in joints_, so it is made anew once both bodies are in the world again.
    for (const auto& joint : joints_) {
        if (joint->joint_ && (joint->bodyA().get() == &body || joint->bodyB().get() == &body)) {
            impl_->world.DestroyJoint(joint->joint_);
            joint->joint_ = nullptr;
        }
    }
    // Keep the velocity the body had, as the platform keeps it on a body that leaves its scene.
    const b2Vec2 v = body.body_->GetLinearVelocity();
    body.velocity_ = CGVectorMake(double(v.x) * kPointsPerMeter, double(v.y) * kPointsPerMeter);
    body.angularVelocity_ = body.body_->GetAngularVelocity();
    // DestroyBody ends the body's touching contacts through EndContact. With the flag set the
    // counts are still cleared, but no end event is queued.
    impl_->detaching = true;
    impl_->world.DestroyBody(body.body_);
    impl_->detaching = false;
    body.body_ = nullptr;
    body.world_ = nullptr;
    // These entries hold raw pointers and are read later in the same simulate.
    std::erase_if(impl_->kinematic, [&](const auto& k) { return k.body == &body; });
    // This may release the last reference, so body must not be used afterwards unless the caller
    // holds one.
    std::erase_if(impl_->active, [&](const auto& b) { return b.get() == &body; });
}

void SKPhysicsWorld::follow(SKPhysicsBody& body, CGPoint position, CGFloat angle, double dt) {
    const bool moved =
        std::hypot(position.x - body.lastPosition_.x, position.y - body.lastPosition_.y) > 1e-6 ||
        std::fabs(angleDelta(angle, body.lastAngle_)) > 1e-9;
    if (!moved) {
        return;
    }
    // Without time to move in, a sweep has no velocity, so a paused world moves bodies straight to
    // their nodes.
    const bool jump = dt <= 0 || std::hypot(position.x - body.lastPosition_.x,
                                            position.y - body.lastPosition_.y) > kMaxSweep;
    if (body.isDynamic() || jump) {
        // A dynamic body whose node was moved by other code is placed there and keeps its
        // velocity.
        body.body_->SetTransform(toMeters(position), float(angle));
        body.body_->SetAwake(true);
    } else {
        // A body moved by its node sweeps there during the step, so it pushes what it meets.
        impl_->kinematic.push_back({&body, position, angle});
    }
    body.lastPosition_ = position;
    body.lastAngle_ = angle;
}

// Walks the tree depth first with the node's transform to the root, so bodies under moved or
// turned parents get scene coordinates. The visit mark set here is what dropBodiesThatLeft checks.
void SKPhysicsWorld::collect(const std::shared_ptr<SKNode>& node, const CGAffineTransform& toRoot) {
    if (const auto& body = node->physicsBody()) {
        const CGPoint position = CGPointMake(toRoot.tx, toRoot.ty);
        const CGFloat angle = std::atan2(toRoot.b, toRoot.a);
        // A body that comes from another world has to leave that one first, since it has room for
        // one world_ and one body_.
        if (body->world_ != this) {
            if (body->world_) {
                body->world_->detach(*body);
            }
            attach(*body, position, angle);
        } else if (body->visitedStep_ != impl_->stepId) {
            // A newly attached body already stands at its node, and one visited earlier in this
            // step is not moved twice.
            follow(*body, position, angle, currentDt_);
        }
        if (body->visitedStep_ != impl_->stepId) {
            body->visitedStep_ = impl_->stepId;
            impl_->visited.push_back(body.get());
        }
    }
    for (const auto& child : node->children()) {
        // A child with neither body nor children has nothing to collect, which saves computing its
        // transform.
        if (child->physicsBody() || !child->children().empty()) {
            collect(child, CGAffineTransformConcat(child->nodeToParentTransform(), toRoot));
        }
    }
}

void SKPhysicsWorld::writeBack(SKPhysicsBody& body) {
    auto node = body.node();
    auto parent = node ? node->parent() : nullptr;
    const b2Vec2 p = body.body_->GetPosition();
    const CGPoint position = toPoints(p);
    const double angle = body.body_->GetAngle();
    if (!parent) {
        return; // a scene's own body stays where the scene is
    }
    const CGAffineTransform parentToRoot = parent->nodeToRootTransform();
    // Box2D gives scene coordinates, but a node's position is in its parent's space, hence the
    // inverse.
    node->setPosition(CGPointApplyAffineTransform(position, CGAffineTransformInvert(parentToRoot)));
    if (body.allowsRotation_) {
        // The parent's turn is taken off: a body at 90 degrees under a parent turned by 30 gives
        // its node 60.
        node->setZRotation(angle - std::atan2(parentToRoot.b, parentToRoot.a));
    }
    // Without this the next follow would take the position just written for a move made by other
    // code and reset the body to it.
    body.lastPosition_ = position;
    body.lastAngle_ = body.allowsRotation_ ? angle : body.lastAngle_;
}

// Handles the dynamic pairs PreSolve left out because one side alone is to be pushed: that side is
// moved out of the overlap and its velocity corrected, while the other is left as it is.
void SKPhysicsWorld::resolveOneSided() {
    for (b2Contact* c = impl_->world.GetContactList(); c; c = c->GetNext()) {
        if (!c->IsTouching()) {
            continue;
        }
        SKPhysicsBody* a = bodyOf(c->GetFixtureA());
        SKPhysicsBody* b = bodyOf(c->GetFixtureB());
        if (!a->isDynamic() || !b->isDynamic()) {
            continue;
        }
        const bool aPushed = a->collidesWith(*b);
        const bool bPushed = b->collidesWith(*a);
        // If both are pushed Box2D has solved the contact; if neither is, there is nothing to do.
        if (aPushed == bPushed) {
            continue;
        }
        SKPhysicsBody* pushed = aPushed ? a : b;
        SKPhysicsBody* other = aPushed ? b : a;
        b2WorldManifold wm;
        c->GetWorldManifold(&wm);
        const int n = c->GetManifold()->pointCount;
        if (n == 0) {
            continue;
        }
        // The normal points from A to B; the pushed body moves away from the other.
        const b2Vec2 dir = aPushed ? -wm.normal : wm.normal;
        float deepest = 0;
        for (int i = 0; i < n; ++i) {
            deepest = std::min(deepest, wm.separations[i]);
        }
        // Separations are negative in an overlap. One slop of it is left so that the bodies stay
        // in touch: -0.02 m with a slop of 0.005 moves the body by 0.015 m, or 2.25 points.
        const float depth = -deepest - b2_linearSlop;
        b2Body* body = pushed->body_;
        if (depth > 0) {
            body->SetTransform(body->GetPosition() + depth * dir, body->GetAngle());
        }
        const b2Vec2 relative = body->GetLinearVelocity() - other->body_->GetLinearVelocity();
        // Negative means the pushed body is closing in. At approach = -2 and e = 0.5 it gains 1.5
        // * 2 = 3 along dir and leaves at a relative speed of 1. Slow approaches get e = 0, so a
        // resting body does not keep bouncing.
        const float approach = b2Dot(relative, dir);
        if (approach < 0) {
            const float e = -approach > c->GetRestitutionThreshold() ? c->GetRestitution() : 0.0f;
            body->SetLinearVelocity(body->GetLinearVelocity() - (1 + e) * approach * dir);
        }
    }
}

void SKPhysicsWorld::deliverContacts() {
    // The queue is taken over first, so a delegate that changes the world cannot disturb the loop.
    // Without a delegate the events are dropped, not saved for a later one.
    auto events = std::move(impl_->events);
    impl_->events.clear();
    auto delegate = delegate_.lock();
    if (!delegate) {
        return;
    }
    for (auto& e : events) {
        auto contact = std::make_shared<SKPhysicsContact>(e.a, e.b, e.point, e.normal, e.impulse);
        if (e.begin) {
            delegate->didBeginContact(contact);
        } else {
            delegate->didEndContact(contact);
        }
    }
}

void SKPhysicsWorld::simulate(SKScene& scene, double dt) {
    auto root = std::static_pointer_cast<SKNode>(scene.weak_from_this().lock());
    if (!root) {
        return;
    }
    Impl& im = *impl_;
    ++im.stepId;
    im.visited.clear();
    im.kinematic.clear();
    // A negative speed counts as 0, which pauses the world; speed 2 makes a 1/60 s frame a step of
    // 1/30 s.
    const double step = dt * std::max(CGFloat(0), speed_);
    // Has to be set before collect, whose calls to follow read it.
    currentDt_ = step;
    collect(root, CGAffineTransformIdentity);
    // Must come after collect, which marks the bodies still in the tree, and before joints are
    // made, so that none is tied to a body about to leave.
    dropBodiesThatLeft();
    attachPendingJoints();
    applyPendingForces();
    if (step > 0) {
        stepBodies(step);
    } else {
        for (const auto& k : im.kinematic) {
            k.body->body_->SetTransform(toMeters(k.position), float(k.angle));
        }
    }
    deliverContacts();
}

// Bodies whose nodes left the scene (or that a node dropped) leave the world.
void SKPhysicsWorld::dropBodiesThatLeft() {
    Impl& im = *impl_;
    // detach erases from active, so the bodies are gathered first; these references also keep them
    // alive until it returns.
    std::vector<std::shared_ptr<SKPhysicsBody>> gone;
    for (const auto& body : im.active) {
        if (body->visitedStep_ != im.stepId || body->node() == nullptr ||
            body->node()->physicsBody().get() != body.get()) {
            gone.push_back(body);
        }
    }
    for (const auto& body : gone) {
        detach(*body);
    }
}

void SKPhysicsWorld::attachPendingJoints() {
    for (const auto& joint : joints_) {
        if (joint->joint_ || !joint->bodyA() || !joint->bodyB()) {
            continue;
        }
        SKPhysicsBody& a = *joint->bodyA();
        SKPhysicsBody& b = *joint->bodyB();
        // The joint stays in the list and is tried again on the next simulate. A joint from a body
        // to itself is skipped.
        if (a.world_ != this || b.world_ != this || &a == &b) {
            continue;
        }
        if (auto pin = std::dynamic_pointer_cast<SKPhysicsJointPin>(joint)) {
            b2RevoluteJointDef def;
            // Initialize works out the anchor in each body's space from where the bodies are now,
            // so they must already stand at their nodes.
            def.Initialize(a.body_, b.body_, toMeters(pin->anchor()));
            pin->joint_ = impl_->world.CreateJoint(&def);
            pin->apply();
        }
    }
}

// Forces and torques asked for since the last step act on this step only.
void SKPhysicsWorld::applyPendingForces() {
    for (const auto& body : impl_->active) {
        // On bodies that are not dynamic the requests are thrown away below, so they do not build
        // up until the body becomes dynamic.
        if (body->body_->GetType() == b2_dynamicBody) {
            b2Body* b = body->body_;
            if (body->pendingForce_.dx != 0 || body->pendingForce_.dy != 0) {
                b->ApplyForceToCenter(b2Vec2(float(body->pendingForce_.dx / kPointsPerMeter),
                                             float(body->pendingForce_.dy / kPointsPerMeter)),
                                      true);
            }
            for (const auto& [force, at] : body->pendingForcesAtPoints_) {
                b->ApplyForce(b2Vec2(float(force.dx / kPointsPerMeter), float(force.dy / kPointsPerMeter)),
                              toMeters(at), true);
            }
            if (body->pendingTorque_ != 0) {
                b->ApplyTorque(float(body->pendingTorque_), true);
            }
        }
        body->pendingForce_ = CGVector{};
        body->pendingForcesAtPoints_.clear();
        body->pendingTorque_ = 0;
    }
}

void SKPhysicsWorld::stepBodies(double step) {
    Impl& im = *impl_;
    for (const auto& k : im.kinematic) {
        b2Body* b = k.body->body_;
        const b2Vec2 target = toMeters(k.position);
        // The velocity that covers the whole way in the full step, over all substeps together. A
        // platform moved 30 points (0.2 m) in 1/60 s gets 12 m/s and carries that speed into what
        // it hits.
        b->SetLinearVelocity(b2Vec2((target.x - b->GetPosition().x) / float(step),
                                    (target.y - b->GetPosition().y) / float(step)));
        b->SetAngularVelocity(float(angleDelta(k.angle, b->GetAngle()) / step));
    }
    struct Before {
        SKPhysicsBody* body;
        b2Vec2 position;
        float angle;
    };
    // Places before the step, by which bodies at rest are told apart below.
    std::vector<Before> before;
    for (const auto& body : im.active) {
        if (body->body_->GetType() == b2_dynamicBody) {
            before.push_back({body.get(), body->body_->GetPosition(), body->body_->GetAngle()});
        }
    }
    // As many substeps of about 1/60 s as the step needs: 1/30 s gives 2, while 0.1 s would need 6
    // and gets 4 of 0.025 s. Taking off 1e-6 keeps a rounding error on exactly 1/60 s from adding
    // a second one.
    const int substeps = std::clamp(int(std::ceil(step / kFrameStep - 1e-6)), 1, kMaxSubsteps);
    const float h = float(step / substeps);
    for (int i = 0; i < substeps; ++i) {
        im.world.Step(h, 8, 3);
        // An event's impulse comes from the substep in which its contact began. Clearing the map
        // keeps later substeps from overwriting it.
        im.newBegins.clear();
        // Runs after every substep, so that a one-sided overlap is undone before the next one can
        // deepen it.
        resolveOneSided();
    }
    im.world.ClearForces();
    settleKinematicBodies();
    for (const auto& entry : before) {
        b2Body* b = entry.body->body_;
        if (!b) {
            continue;
        }
        // A body at rest keeps its node's exact position: Box2D's single precision would otherwise
        // nudge it a little on every step.
        const bool still = b->GetLinearVelocity() == b2Vec2_zero && b->GetAngularVelocity() == 0 &&
                           b2DistanceSquared(b->GetPosition(), entry.position) < 1e-10f &&
                           std::fabs(b->GetAngle() - entry.angle) < 1e-6f;
        if (!still) {
            writeBack(*entry.body);
        }
    }
}

// After a step, bodies that follow their nodes stand exactly where their nodes are, at rest.
void SKPhysicsWorld::settleKinematicBodies() {
    Impl& im = *impl_;
    for (const auto& k : im.kinematic) {
        b2Body* b = k.body->body_;
        if (!b) {
            continue;
        }
        // The sweep ends near the target but not exactly on it, because of single precision; this
        // removes the remainder.
        b->SetTransform(toMeters(k.position), float(k.angle));
        // Otherwise the body would keep moving in the next step, since a node that stands still
        // sets no new target.
        b->SetLinearVelocity(b2Vec2_zero);
        b->SetAngularVelocity(0);
    }
    // Bodies that only follow their nodes sleep between moves: awake, Box2D would solve each as an island
    // of its own on every step (a tower of hundreds of blocks cost a millisecond a frame). An island of a
    // dynamic body wakes the ones it touches, and a move wakes one, so collisions and contacts stay the
    // same.
    for (const auto& body : im.active) {
        if (body->body_ && body->body_->GetType() == b2_kinematicBody) {
            body->body_->SetAwake(false);
        }
    }
}
