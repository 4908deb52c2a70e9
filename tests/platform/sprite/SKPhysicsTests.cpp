/*
 * Lets bodies fall, collide, hang on joints and take forces in a scene's physics world, then
 * checks where their nodes end up and which contacts were reported. Box nodes come from the
 * fixture, a delegate logs contact begins and ends with names and frame numbers, and the driver
 * steps the scene. Positions are in points while masses and areas use 150 points as the unit of
 * length, so a 150 by 150 box has mass 1. Collision masks decide who is pushed and contact test
 * masks who is reported, independently of each other. The split of non-convex outlines into convex
 * pieces is tested both on its own and through bodies in the world.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "SpriteTestSupport.h"
#include "platform/graphics/CGPath.h"
#include "platform/sprite/SKAction.h"
#include "platform/sprite/SKConvexDecomposition.h"
#include "platform/sprite/SKPhysicsBody.h"
#include "platform/sprite/SKPhysicsContact.h"
#include "platform/sprite/SKPhysicsContactDelegate.h"
#include "platform/sprite/SKPhysicsJointPin.h"
#include "platform/sprite/SKPhysicsWorld.h"
#include "platform/sprite/SKSpriteNode.h"

namespace {
// Contact delegate that keeps a record of each begin and end in the order they arrive.
struct ContactLog : SKPhysicsContactDelegate {
    struct Entry {
        bool begin;
        std::string a, b;
        CGVector normal;
        int frame;
    };
    std::vector<Entry> entries;
    const FrameDriver* driver = nullptr;
    // Copies what the tests need while the callback runs, so an entry does not depend on the
    // contact afterwards. Both bodies must belong to a node, since its name is read; without a
    // driver the frame is recorded as -1.
    void record(bool begin, const std::shared_ptr<SKPhysicsContact>& c) {
        entries.push_back({begin, c->bodyA()->node()->name(), c->bodyB()->node()->name(), c->contactNormal(),
                           driver ? driver->frame : -1});
    }
    void didBeginContact(const std::shared_ptr<SKPhysicsContact>& c) override { record(true, c); }
    void didEndContact(const std::shared_ptr<SKPhysicsContact>& c) override { record(false, c); }
    int count(bool begin) const {
        return int(
            std::count_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.begin == begin; }));
    }
};

struct PhysicsFixture : ::testing::Test {
    std::shared_ptr<SKScene> scene = SKScene::sceneWithSize({400, 400});
    std::shared_ptr<ContactLog> contacts = std::make_shared<ContactLog>();
    FrameDriver driver{scene};

    void SetUp() override {
        // Set before a test adds its bodies, so that contacts are logged from the first step on.
        scene->physicsWorld().setContactDelegate(contacts);
        contacts->driver = &driver;
    }
    // The body is as large as the sprite and centred on it, and it is attached before the node
    // enters the scene. Masks keep their defaults, so a test that wants contacts reported has to
    // set a contact test mask.
    std::shared_ptr<SKSpriteNode> box(const std::string& name, CGPoint at, CGSize size) {
        auto node = SKSpriteNode::spriteNodeWithColor(UIColor::whiteColor(), size);
        node->setName(name);
        node->setPosition(at);
        node->setPhysicsBody(SKPhysicsBody::bodyWithRectangleOfSize(size));
        scene->addChild(node);
        return node;
    }
};
} // namespace

TEST_F(PhysicsFixture, FallingBoxRestsOnAStaticOneWithOneContact) {
    auto ground = box("ground", {200, 50}, {200, 20});
    ground->physicsBody()->setDynamic(false);
    ground->physicsBody()->setCategoryBitMask(2);
    ground->physicsBody()->setRestitution(0); // no bounce, so the box lands once
    auto falling = box("box", {200, 200}, {20, 20});
    falling->physicsBody()->setRestitution(0);
    falling->physicsBody()->setCategoryBitMask(1);
    // One side asking is enough: the ground sets no contact test mask, and the pair is still
    // reported.
    falling->physicsBody()->setContactTestBitMask(2);
    driver.runUntil(3);
    // The ground's top is at 60 and the box's half height is 10, so it rests at 70, with slack for
    // the gap the solver keeps.
    EXPECT_NEAR(falling->position().y, 70, 2);
    EXPECT_NEAR(falling->position().x, 200, 0.5);
    EXPECT_EQ(ground->position(), CGPointMake(200, 50));
    EXPECT_LT(std::fabs(falling->physicsBody()->velocity().dy), 1);
    ASSERT_EQ(contacts->count(true), 1);
    // A resting box stays in touch, so the contact begins once and does not end.
    EXPECT_EQ(contacts->count(false), 0);
    const auto& c = contacts->entries[0];
    // The normal points from A to B, whichever body Box2D calls A.
    const CGFloat expectedDy = c.a == "ground" ? 1 : -1;
    EXPECT_NEAR(c.normal.dx, 0, 1e-3);
    EXPECT_NEAR(c.normal.dy, expectedDy, 1e-3);
    EXPECT_EQ(falling->physicsBody()->allContactedBodies().size(), 1u);
}

TEST_F(PhysicsFixture, ABodyNotPushedByTheOtherPassesThroughAndBothContactsAreReported) {
    scene->physicsWorld().setGravity({0, -10});
    auto floor = box("floor", {200, 100}, {200, 20});
    floor->physicsBody()->setDynamic(false);
    floor->physicsBody()->setCategoryBitMask(2);
    auto ghost = box("ghost", {200, 200}, {20, 20});
    ghost->physicsBody()->setCategoryBitMask(1);
    // The empty collision mask keeps the ghost from being pushed, while the contact test mask
    // below still gets the overlap reported.
    ghost->physicsBody()->setCollisionBitMask(0);
    ghost->physicsBody()->setContactTestBitMask(2);
    driver.runUntil(1);
    // Gravity of 10 is 1500 points per second squared, which would drop a free body 750 points in
    // one second.
    EXPECT_LT(ghost->position().y, 0);
    EXPECT_EQ(contacts->count(true), 1);
    EXPECT_EQ(contacts->count(false), 1);
    EXPECT_EQ(floor->position(), CGPointMake(200, 100));
}

TEST_F(PhysicsFixture, CollisionIsOneSidedBetweenDynamicBodies) {
    scene->physicsWorld().setGravity({0, -10});
    // The platform is dynamic but floats; the faller is pushed by it, it is not pushed by the faller.
    auto platform = box("platform", {200, 100}, {100, 20});
    platform->physicsBody()->setAffectedByGravity(false);
    platform->physicsBody()->setCategoryBitMask(2);
    // Neither body here has category 4, so nothing pushes the platform, while the faller's mask
    // matches the platform's category.
    platform->physicsBody()->setCollisionBitMask(4);
    auto faller = box("faller", {200, 160}, {20, 20});
    faller->physicsBody()->setCategoryBitMask(1);
    faller->physicsBody()->setCollisionBitMask(2);
    driver.runUntil(2);
    // The platform's top is at 110 and the faller's half height is 10.
    EXPECT_NEAR(faller->position().y, 120, 2);
    // Held to a much tighter tolerance than the faller, because the platform must not yield at
    // all.
    EXPECT_NEAR(platform->position().y, 100, 1e-6);
    EXPECT_NEAR(platform->physicsBody()->velocity().dy, 0, 1e-6);

    // The other way round: the faller is not pushed and falls on, pushing the platform down on its way.
    faller->physicsBody()->setCollisionBitMask(0);
    platform->physicsBody()->setCollisionBitMask(1);
    // Starting from rest on the platform, the faller now sinks through it, and the platform, free
    // of gravity, gets its movement from that passage alone.
    driver.runUntil(3);
    EXPECT_LT(faller->position().y, 60);
    EXPECT_LT(platform->position().y, 99);
}

TEST_F(PhysicsFixture, BodiesMovedByActionsReportOverlapBeginAndEnd) {
    auto mover = box("mover", {0, 100}, {20, 20});
    auto still = box("still", {200, 100}, {20, 20});
    // With gravity and collisions switched off on both, nothing but the action can move a box, and
    // the overlap has no effect except the reports.
    for (const auto& n : {mover, still}) {
        n->physicsBody()->setAffectedByGravity(false);
        n->physicsBody()->setCollisionBitMask(0);
    }
    mover->physicsBody()->setCategoryBitMask(1);
    still->physicsBody()->setCategoryBitMask(2);
    mover->physicsBody()->setContactTestBitMask(2);
    // 400 points in 2 s is 200 points per second. Boxes 20 wide overlap while their centres are
    // less than 20 apart.
    mover->runAction(SKAction::moveToX(400, 2));
    driver.runUntil(2);
    EXPECT_EQ(mover->position(), CGPointMake(400, 100)); // physics leaves an action-moved node alone
    EXPECT_EQ(still->position(), CGPointMake(200, 100));
    ASSERT_EQ(contacts->entries.size(), 2u);
    EXPECT_TRUE(contacts->entries[0].begin);
    EXPECT_FALSE(contacts->entries[1].begin);
    // Overlap from x = 180 (t = 0.9 s) to x = 220 (t = 1.1 s), give or take Box2D's skin and a frame.
    EXPECT_NEAR(contacts->entries[0].frame, 54, 2);
    EXPECT_NEAR(contacts->entries[1].frame, 66, 2);
}

TEST_F(PhysicsFixture, ImpulseOnAKnownMassRisesToTheExpectedHeight) {
    scene->physicsWorld().setGravity({0, -10});
    auto ball = SKSpriteNode::spriteNodeWithColor(UIColor::whiteColor(), {10, 10});
    ball->setPosition({200, 100});
    auto body = SKPhysicsBody::bodyWithCircleOfRadius(5);
    body->setMass(0.1);
    // Damping would take speed away during the climb and lower the peak checked below.
    body->setLinearDamping(0);
    ball->setPhysicsBody(body);
    scene->addChild(ball);
    body->applyImpulse({0, 64}); // before the body is in the world: it starts with 640 points per second
    EXPECT_NEAR(body->velocity().dy, 640, 1e-9);
    CGFloat top = 0;
    // The peak comes after 640 / 1500 = 0.43 s, about frame 26, so 60 frames include it.
    while (driver.frame < 60) {
        driver.step();
        // Height is measured from the starting y of 100, and the maximum is kept because the ball
        // is falling again by the last frame.
        top = std::max(top, ball->position().y - 100);
    }
    // v^2 / 2g = 640^2 / (2 * 10 * 150) = 136.5 points; stepping at 60 Hz reaches about 131 of them.
    EXPECT_NEAR(top, 136.5, 6);
}

TEST(SKPhysicsBodyProperties, DefaultsAndMassFromDensityAndArea) {
    auto body = SKPhysicsBody::bodyWithRectangleOfSize({75, 150});
    // 75 / 150 * 150 / 150 = 0.5, and the starting density of 1 makes the mass equal to the area.
    EXPECT_NEAR(body->area(), 0.5, 1e-12);
    EXPECT_NEAR(body->mass(), 0.5, 1e-12);
    body->setMass(2);
    // Setting the mass changes the density and leaves the area as it was: 2 / 0.5 = 4.
    EXPECT_NEAR(body->density(), 4, 1e-12);
    EXPECT_TRUE(body->isDynamic());
    EXPECT_TRUE(body->affectedByGravity());
    EXPECT_EQ(body->categoryBitMask(), 0xFFFFFFFFu);
    EXPECT_EQ(body->collisionBitMask(), 0xFFFFFFFFu);
    // Bodies collide with everything by default but report nothing until a contact test mask asks
    // for it.
    EXPECT_EQ(body->contactTestBitMask(), 0u);
    auto circle = SKPhysicsBody::bodyWithCircleOfRadius(150);
    EXPECT_NEAR(circle->area(), std::numbers::pi, 1e-12);
    auto edge = SKPhysicsBody::bodyWithEdgeLoopFromRect({{0, 0}, {100, 100}});
    // An edge has no area and so no mass; the request to make it dynamic is ignored.
    edge->setDynamic(true);
    EXPECT_FALSE(edge->isDynamic());
    EXPECT_EQ(edge->mass(), 0);
}

TEST(SKPhysicsBodyProperties, NonConvexPathsSplitIntoConvexPiecesCoveringTheOutline) {
    // A ring sector: outer arc 100, inner arc 50, a quarter turn.
    CGPath sector = CGPathCreateMutable();
    CGPathAddArc(sector, nullptr, 0, 0, 100, 0, std::numbers::pi / 2, false);
    CGPathAddLineToPoint(sector, nullptr, 0, 50);
    // The inner arc runs back clockwise, so the outline goes once round the band without crossing
    // itself.
    CGPathAddArc(sector, nullptr, 0, 0, 50, std::numbers::pi / 2, 0, true);
    CGPathCloseSubpath(sector);
    auto body = SKPhysicsBody::bodyWithPolygonFromPath(sector);
    ASSERT_NE(body, nullptr);
    EXPECT_GT(body->shapes().size(), 1u);
    for (const auto& shape : body->shapes()) {
        // Box2D accepts at most eight vertices in a polygon, so larger pieces could not become
        // shapes.
        EXPECT_LE(shape.points.size(), 8u);
        EXPECT_TRUE(SKConvexDecomposition::isConvex(shape.points));
    }
    // A quarter of the ring's area, divided by 150 squared to get from points to the body's units:
    // about 0.262.
    const double expected = std::numbers::pi / 4 * (100 * 100 - 50 * 50) / (150.0 * 150.0);
    // The arcs are replaced by straight chords, which changes the area a little, hence the 1
    // percent.
    EXPECT_NEAR(body->area(), expected, expected * 0.01);

    // An L shape.
    auto pieces = SKConvexDecomposition::decompose({{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 30}, {0, 30}});
    double area = 0;
    for (const auto& p : pieces) {
        EXPECT_TRUE(SKConvexDecomposition::isConvex(p));
        // The function gives twice the area, signed by direction. No absolute value is taken, so a
        // clockwise piece would lower the sum and fail the check of 20 * 10 + 10 * 20 = 400.
        area += SKConvexDecomposition::signedArea2(p) / 2;
    }
    EXPECT_NEAR(area, 400, 1e-9);
    // Points on one line enclose nothing, so there are no pieces, and an empty path gives no body
    // at all.
    EXPECT_TRUE(SKConvexDecomposition::decompose({{0, 0}, {1, 0}, {2, 0}}).empty());
    EXPECT_EQ(SKPhysicsBody::bodyWithPolygonFromPath(CGPathCreateMutable()), nullptr);
}

TEST_F(PhysicsFixture, PinJointTurnsAPlankAboutItsPivotWithinLimits) {
    auto pivot = box("pivot", {150, 300}, {10, 10});
    pivot->physicsBody()->setDynamic(false);
    auto plank = box("plank", {200, 300}, {200, 10});
    // The plank lies across the pivot box, so without these empty masks the two would push each
    // other apart.
    pivot->physicsBody()->setCollisionBitMask(0);
    plank->physicsBody()->setCollisionBitMask(0);
    // The anchor is a point in the scene. It is 50 to the left of the plank's centre, which leaves
    // 50 of the plank on one side and 150 on the other.
    auto pin = SKPhysicsJointPin::jointWithBodyA(pivot->physicsBody(), plank->physicsBody(), {150, 300});
    pin->setShouldEnableLimits(true);
    pin->setLowerAngleLimit(-std::numbers::pi / 4);
    pin->setUpperAngleLimit(std::numbers::pi / 4);
    scene->physicsWorld().addJoint(pin);
    driver.runUntil(2);
    const CGFloat dx = plank->position().x - 150, dy = plank->position().y - 300;
    // The pin holds the distance between the anchor and the plank's centre, however far the plank
    // has turned.
    EXPECT_NEAR(std::hypot(dx, dy), 50, 0.5);
    // The long side falls and stops at the lower limit.
    EXPECT_NEAR(plank->zRotation(), -std::numbers::pi / 4, 0.02);
    // The centre lies on the plank's own axis, so its direction from the pivot must agree with the
    // plank's rotation.
    EXPECT_NEAR(std::atan2(dy, dx), -std::numbers::pi / 4, 0.02);
    scene->physicsWorld().removeJoint(pin);
    driver.runUntil(3);
    // At the limit the centre hangs at 300 - 35.4 = 264.6, so a y below 200 can be reached only
    // after the joint is gone.
    EXPECT_LT(plank->position().y, 200); // falls free
}

TEST_F(PhysicsFixture, EdgeLoopKeepsBodiesInsideAndRemovedNodesLeaveTheWorld) {
    scene->setPhysicsBody(SKPhysicsBody::bodyWithEdgeLoopFromRect(scene->frame()));
    auto ball = box("ball", {200, 200}, {20, 20});
    // At this speed the box covers 33 points per step, more than its own height of 20, so it could
    // skip over a thin edge if only the end positions were compared.
    ball->physicsBody()->setVelocity({0, -2000});
    driver.runUntil(2);
    EXPECT_GT(ball->position().y, 5);
    EXPECT_EQ(scene->physicsWorld().bodyAtPoint(ball->position()), ball->physicsBody());
    ball->removeFromParent();
    // The world is asked again after one more step, at the place the removed node still reports.
    driver.step();
    EXPECT_EQ(scene->physicsWorld().bodyAtPoint(ball->position()), nullptr);
}

TEST_F(PhysicsFixture, ForcesActForOneStep) {
    scene->physicsWorld().setGravity({0, 0});
    auto puck = box("puck", {100, 100}, {150, 150}); // mass 1
    puck->physicsBody()->setLinearDamping(0);
    driver.step();
    puck->physicsBody()->applyForce({600, 0}); // 600 points/s^2 for one 1/60 s step
    driver.step();
    // 600 / 60 = 10 points per second from a single step on mass 1.
    EXPECT_NEAR(puck->physicsBody()->velocity().dx, 10, 0.01);
    driver.steps(10);
    // The speed stays the same for ten more steps, so the force was cleared after its step and not
    // applied again.
    EXPECT_NEAR(puck->physicsBody()->velocity().dx, 10, 0.01);
}

TEST_F(PhysicsFixture, BodiesThatFollowTheirNodesCatchAndCarryAfterLongRests) {
    // Many resting blocks (the world skips them between moves), one of them the landing place.
    for (int i = 0; i < 50; ++i)
        box("block" + std::to_string(i), {10 + 7.0 * i, 380}, {5, 5})->physicsBody()->setDynamic(false);
    auto ledge = box("ledge", {200, 50}, {200, 20});
    ledge->physicsBody()->setDynamic(false);
    ledge->physicsBody()->setRestitution(0);
    // The ledge does the asking this time; its mask matches the category 1 given to the box
    // further down.
    ledge->physicsBody()->setContactTestBitMask(1);
    // Two seconds without movement let the world treat these bodies as resting before anything
    // comes near them.
    driver.runUntil(2);
    // Dropped on it only now, a box lands, is reported once, and rests.
    auto falling = box("box", {200, 200}, {20, 20});
    falling->physicsBody()->setRestitution(0);
    falling->physicsBody()->setCategoryBitMask(1);
    driver.runUntil(4);
    EXPECT_NEAR(falling->position().y, 70, 2);
    // Still one begin after about two seconds, so neither the landing nor the rest counted as a
    // fresh contact.
    EXPECT_EQ(contacts->count(true), 1);
    // After another rest, the ledge moved by an action carries the box up with it.
    driver.runUntil(6);
    ledge->runAction(SKAction::moveByX(0, 60, 1.0));
    // The move ends a second in, and the half second after it lets the box settle again.
    driver.runUntil(7.5);
    EXPECT_NEAR(ledge->position().y, 110, 1e-6);
    // The box keeps its distance of 20 above the ledge's centre: 110 + 20. The ledge is held to a
    // tight tolerance, since its action alone sets its position.
    EXPECT_NEAR(falling->position().y, 130, 2);
}

namespace {
// A ring sector of the sizes the ring game uses and a few extremes: band from inner to outer radius, the arc
// from 0 counter-clockwise.
struct RingSector {
    CGFloat inner, outer;
    double degrees;

    double arc() const { return degrees * std::numbers::pi / 180; }
    // The outer arc runs counter-clockwise and the inner one back clockwise. Adding an arc draws a
    // line to its start from the current point, which makes one straight side, and closing the
    // subpath makes the other.
    CGPath path() const {
        CGPath sector = CGPathCreateMutable();
        CGPathAddArc(sector, nullptr, 0, 0, outer, 0, arc(), false);
        CGPathAddArc(sector, nullptr, 0, 0, inner, arc(), 0, true);
        CGPathCloseSubpath(sector);
        return sector;
    }
};
// The second line has the extremes: a gap of just 30 degrees, a band 100 wide around a small hole,
// and a band 4 wide at a large radius.
const RingSector kRingSectors[] = {{60, 74, 270}, {84, 98, 180}, {108, 122, 90}, {132, 146, 60},
                                   {46, 56, 270}, {80, 98, 330}, {20, 120, 200}, {150, 154, 300}};
} // namespace

// Ring sectors of every arc up to nearly a full turn, thin and thick: the pieces tile the flattened outline
// exactly, and every point of the band inside the arc lies in a piece while no point of the gap does.
TEST(SKPhysicsBodyProperties, RingSectorsOfAnyArcSplitIntoPiecesCoveringTheBandAndNotTheGap) {
    // Tells whether a point lies in at least one piece. This relies on the pieces being convex and
    // counter-clockwise.
    const auto inPiece = [](const std::vector<std::vector<CGPoint>>& pieces, CGPoint p) {
        for (const auto& piece : pieces) {
            bool inside = true;
            for (std::size_t i = 0; i < piece.size() && inside; ++i) {
                const CGPoint a = piece[i], b = piece[(i + 1) % piece.size()];
                // The cross product is positive when p is left of the edge: for (0, 0) to (10, 0),
                // the point (5, 1) gives 10 and (5, -1) gives -10. The small negative limit lets
                // points on an edge shared by two pieces count as inside.
                inside = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x) >= -1e-9;
            }
            if (inside) return true;
        }
        return false;
    };
    for (const auto& row : kRingSectors) {
        SCOPED_TRACE(testing::Message()
                     << row.inner << "-" << row.outer << " over " << row.degrees << " degrees");
        const double arc = row.arc();
        const CGPath sector = row.path();
        // The comparison uses the flattened outline rather than the true arcs, so the pieces can
        // be held to its area almost exactly.
        const auto outline = sector.flattened().front().points;
        const auto pieces = SKConvexDecomposition::decompose(outline, 8);
        ASSERT_FALSE(pieces.empty());
        double area = 0;
        for (const auto& piece : pieces) {
            EXPECT_LE(piece.size(), 8u);
            EXPECT_TRUE(SKConvexDecomposition::isConvex(piece));
            area += SKConvexDecomposition::signedArea2(piece) / 2;
        }
        // The outline may run in either direction, so its sign is dropped, while the pieces are
        // summed with theirs.
        const double outlineArea = std::fabs(SKConvexDecomposition::signedArea2(outline)) / 2;
        EXPECT_NEAR(area, outlineArea, outlineArea * 1e-6);
        const double band = row.outer - row.inner;
        // Stays a tenth of the band away from both arcs, where the chords differ from the true
        // circle.
        for (double f : {0.1, 0.5, 0.9}) {
            const double r = row.inner + f * band;
            // Starting half a degree in keeps the samples off the straight sides, where inside and
            // outside would depend on rounding.
            for (double a = 0.5 * std::numbers::pi / 180; a < arc; a += std::numbers::pi / 180) {
                EXPECT_TRUE(inPiece(pieces, CGPointMake(r * std::cos(a), r * std::sin(a))))
                    << r << " at " << a;
            }
            for (double a = arc + 0.5 * std::numbers::pi / 180; a < 2 * std::numbers::pi;
                 a += std::numbers::pi / 180)
                EXPECT_FALSE(inPiece(pieces, CGPointMake(r * std::cos(a), r * std::sin(a))))
                    << r << " at " << a;
        }
    }
}

// The same ring sectors as bodies in a world, turned: each band point finds the body, skin included; the gap,
// the middle and the space just inside and outside the band do not.
TEST_F(PhysicsFixture, RingSectorBodiesAnswerForTheirBandOnly) {
    // Without gravity the bodies stay where they are put, so the sampled points keep matching
    // them.
    scene->physicsWorld().setGravity({0, 0});
    const CGPoint c = CGPointMake(200, 200);
    // An angle that matches none of the arcs, so a body left unturned would answer in the wrong
    // places.
    const double turn = 0.7;
    for (const auto& row : kRingSectors) {
        SCOPED_TRACE(testing::Message()
                     << row.inner << "-" << row.outer << " over " << row.degrees << " degrees");
        const double arc = row.arc();
        const CGPath sector = row.path();
        auto node = SKNode::node();
        node->setPosition(c);
        node->setZRotation(turn);
        node->setPhysicsBody(SKPhysicsBody::bodyWithPolygonFromPath(sector));
        ASSERT_TRUE(node->physicsBody());
        node->physicsBody()->setAffectedByGravity(false);
        scene->addChild(node);
        // A step is taken with the new node in the scene before the world is asked about its body.
        driver.step();
        // Asks the world about a point given as radius and angle in the sector's own frame, turned
        // and moved like the node. Radius 67 at angle 0 becomes about (251.2, 243.2).
        const auto at = [&](double r, double a) {
            return scene->physicsWorld().bodyAtPoint(
                CGPointMake(c.x + r * std::cos(turn + a), c.y + r * std::sin(turn + a)));
        };
        const double degree = std::numbers::pi / 180;
        // Samples 0.6 inside each arc and in the middle; in the narrowest band, 150 to 154, these
        // are 150.6, 152 and 153.4.
        for (double r : {row.inner + 0.6, (row.inner + row.outer) / 2, row.outer - 0.6}) {
            for (double a = 0.5 * degree; a < arc; a += degree)
                ASSERT_EQ(at(r, a), node->physicsBody()) << r << " at " << a;
            for (double a = arc + 0.5 * degree; a < 2 * std::numbers::pi; a += degree)
                ASSERT_EQ(at(r, a), nullptr) << r << " at " << a;
        }
        // Goes all the way round, the gap included, since 3 points beyond either arc nothing may
        // answer at any angle.
        for (double a = 0; a < 2 * std::numbers::pi; a += degree) {
            ASSERT_EQ(at(row.inner - 3, a), nullptr) << a;
            ASSERT_EQ(at(row.outer + 3, a), nullptr) << a;
        }
        EXPECT_EQ(at(0, 0), nullptr);
        node->removeFromParent();
        // The sectors share one centre, so the old body must be gone before the next is checked,
        // or it would answer in the new one's gap.
        driver.step();
    }
}

TEST_F(PhysicsFixture, ForceActionsPushOnEveryStepOfTheirDurationOnly) {
    scene->physicsWorld().setGravity({0, 0});
    auto puck = box("puck", {100, 100}, {150, 150}); // mass 1
    puck->physicsBody()->setLinearDamping(0);
    auto push = SKAction::applyForce({300, 0}, 0.5);
    puck->runAction(push);
    driver.steps(30); // 300 points/s^2 for 30 steps of 1/60 s
    // 300 / 60 = 5 points per second gained in each of 30 steps, on mass 1 and without damping.
    EXPECT_NEAR(puck->physicsBody()->velocity().dx, 150, 0.05);
    driver.steps(30);
    EXPECT_NEAR(puck->physicsBody()->velocity().dx, 150, 0.05) << "no push after the duration";
    EXPECT_FALSE(puck->hasActions());

    // The reverse pushes the other way; an action removed halfway pushes no more.
    puck->runAction(push->reversedAction(), "back");
    driver.steps(15);
    puck->removeActionForKey("back");
    driver.steps(15);
    // Fifteen of the thirty reversed steps took off 15 * 5 = 75 from the 150; the steps after the
    // removal took nothing.
    EXPECT_NEAR(puck->physicsBody()->velocity().dx, 75, 0.05);

    // A node without a body runs it to its end and is left alone.
    auto plain = SKSpriteNode::spriteNodeWithColor(UIColor::whiteColor(), {10, 10});
    scene->addChild(plain);
    plain->runAction(SKAction::applyForce({0, 80}, 0.1));
    // The action lasts six frames, so ten steps are enough for it to end even though it has
    // nothing to push.
    driver.steps(10);
    EXPECT_FALSE(plain->hasActions());
    EXPECT_EQ(plain->position().y, 0);
}
