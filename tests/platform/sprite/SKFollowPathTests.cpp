/*
 * Moves a node along paths and compares its position with points worked out by hand or with the
 * curves' own formulas. The fixture places the node away from the paths with an odd rotation, so a
 * jump to the path's start and an unwanted turn both show. Distance along a path is shared out by
 * length, not by segment: the fraction of time, shaped by the timing mode, is the fraction of the
 * total length covered. Positions on lines are held to a tight tolerance and those on curves to a
 * wider one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

#include "SpriteTestSupport.h"
#include "platform/graphics/CGPath.h"
#include "platform/sprite/SKAction.h"
#include "platform/sprite/SKSpriteNode.h"

namespace {
constexpr double kPi = std::numbers::pi;

struct FollowPathFixture : ::testing::Test {
    std::shared_ptr<SKScene> scene = SKScene::sceneWithSize(CGSizeMake(400, 400));
    std::shared_ptr<SKSpriteNode> node =
        SKSpriteNode::spriteNodeWithColor(UIColor::redColor(), CGSizeMake(10, 10));
    FrameDriver driver{scene};

    void SetUp() override {
        scene->addChild(node);
        node->setPosition(CGPointMake(-50, -50));
        node->setZRotation(0.3);
    }
    // Compares the axes separately and names the driver's frame, so a failure inside a sampling
    // loop can be placed.
    void expectAt(CGPoint p, double tolerance = 1e-6) const {
        EXPECT_NEAR(node->position().x, p.x, tolerance) << "frame " << driver.frame;
        EXPECT_NEAR(node->position().y, p.y, tolerance) << "frame " << driver.frame;
    }
};

// The distance from p to a curve given by its parametric form, sampled finely.
double distanceToCurve(CGPoint p, const std::function<CGPoint(double)>& curve) {
    double best = INFINITY;
    // Both ends are included. On the curves used here neighbouring samples are about 0.02 points
    // apart or less, fine enough for the 0.05 the caller allows.
    for (int i = 0; i <= 20000; ++i) {
        const CGPoint c = curve(i / 20000.0);
        best = std::min(best, std::hypot(c.x - p.x, c.y - p.y));
    }
    return best;
}

// Point on a cubic Bézier curve: t = 0 gives a, t = 1 gives d, and at t = 0.5 the four points
// weigh 1/8, 3/8, 3/8 and 1/8.
CGPoint cubic(CGPoint a, CGPoint b, CGPoint c, CGPoint d, double t) {
    const double u = 1 - t;
    return CGPointMake(u * u * u * a.x + 3 * u * u * t * b.x + 3 * u * t * t * c.x + t * t * t * d.x,
                       u * u * u * a.y + 3 * u * u * t * b.y + 3 * u * t * t * c.y + t * t * t * d.y);
}

// The quadratic counterpart; at t = 0.5 the weights are 1/4, 1/2 and 1/4.
CGPoint quad(CGPoint a, CGPoint b, CGPoint c, double t) {
    const double u = 1 - t;
    return CGPointMake(u * u * a.x + 2 * u * t * b.x + t * t * c.x,
                       u * u * a.y + 2 * u * t * b.y + t * t * c.y);
}
} // namespace

TEST_F(FollowPathFixture, LinesAreWalkedAtConstantSpeedFromThePathsStartNotTheNodes) {
    // Two legs of 30 and 10 points: a quarter of the time is a quarter of the length.
    CGMutablePath path = CGPathCreateMutable();
    CGPathMoveToPoint(path, nullptr, 100, 100);
    CGPathAddLineToPoint(path, nullptr, 130, 100);
    CGPathAddLineToPoint(path, nullptr, 130, 110);
    node->runAction(SKAction::followPath(path, false, false, 1.0));
    // At 40 points per second, frame 45 is exactly the corner at 30 points, and frame 54 is 36
    // points along, 6 up the second leg.
    const struct {
        int frame;
        CGPoint at;
    } samples[] = {{0, {100, 100}}, {15, {110, 100}}, {45, {130, 100}}, {54, {130, 106}}, {60, {130, 110}}};
    for (const auto& s : samples) {
        driver.runUntil(s.frame / 60.0);
        expectAt(s.at);
        EXPECT_DOUBLE_EQ(node->zRotation(), 0.3) << "not oriented";
    }
    // Stepping on past the end shows that the finished action leaves the node where the path
    // ended.
    driver.steps(10);
    expectAt(CGPointMake(130, 110));
    EXPECT_FALSE(node->hasActions());
}

TEST_F(FollowPathFixture, AClockwiseCircleFromItsTopRunsRightThenDownAndBack) {
    const CGPoint centre = CGPointMake(200, 260);
    const double radius = 100;
    CGMutablePath path = CGPathCreateMutable();
    // The angle falls from a quarter turn to minus three quarters, one full clockwise turn with y
    // pointing up. At 2 s a lap, a quarter takes 30 frames.
    CGPathAddArc(path, nullptr, centre.x, centre.y, radius, kPi / 2, -3 * kPi / 2, true);
    node->runAction(SKAction::repeatActionForever(SKAction::followPath(path, false, false, 2.0)));
    const struct {
        int frame;
        CGPoint at;
    } quarters[] = {{0, {200, 360}},  {30, {300, 260}},  {60, {200, 160}},
                    {90, {100, 260}}, {120, {200, 360}}, {150, {300, 260}}};
    // Frame 120 ends one lap and begins the next at the same point, and frame 150 checks that the
    // second lap keeps the pace.
    for (const auto& q : quarters) {
        driver.runUntil(q.frame / 60.0);
        expectAt(q.at, 0.05);
    }
    // Every frame in between lies on the circle.
    for (int i = 0; i < 120; ++i) {
        driver.step();
        const CGPoint p = node->position();
        EXPECT_NEAR(std::hypot(p.x - centre.x, p.y - centre.y), radius, 0.02) << "frame " << driver.frame;
    }
}

TEST_F(FollowPathFixture, ClosedCurvesStayOnTheirCurvesAndEndWhereTheyBegan) {
    // The shapes a moving target takes: a loop of two cubic curves and two quadratic arches.
    const CGPoint a{80, 300}, b{320, 300};
    struct Piece {
        const char* name;
        CGMutablePath path;
        // The same curves as in path, written as formulas; their control points have to be changed
        // together with those of the path.
        std::vector<std::function<CGPoint(double)>> curves;
        CGPoint halfway; // where half the length lies, when the loop is symmetric; else the start
        bool symmetric;
    };
    std::vector<Piece> pieces;
    {
        Piece loop{"two cubics", CGPathCreateMutable(), {}, b, true};
        CGPathMoveToPoint(loop.path, nullptr, a.x, a.y);
        // The control heights are 420 and 210. The second curve mirrors this one about x = 200, so
        // both are equally long and half the length ends exactly at b.
        CGPathAddCurveToPoint(loop.path, nullptr, a.x, 1.4 * a.y, b.x, 0.7 * a.y, b.x, b.y);
        CGPathAddCurveToPoint(loop.path, nullptr, b.x, 1.4 * a.y, a.x, 0.7 * a.y, a.x, a.y);
        CGPathCloseSubpath(loop.path);
        loop.curves = {[=](double t) {
                           return cubic(a, {a.x, 1.4 * a.y}, {b.x, 0.7 * a.y}, b, t);
                       },
                       [=](double t) {
                           return cubic(b, {b.x, 1.4 * a.y}, {a.x, 0.7 * a.y}, a, t);
                       }};
        pieces.push_back(loop);
    }
    {
        // The arches rise towards control points at different heights, so their lengths differ and
        // b is not the halfway point.
        Piece arches{"two quadratics", CGPathCreateMutable(), {}, a, false};
        CGPathMoveToPoint(arches.path, nullptr, a.x, a.y);
        CGPathAddQuadCurveToPoint(arches.path, nullptr, 200, a.y + 40, b.x, b.y);
        CGPathAddQuadCurveToPoint(arches.path, nullptr, 200, a.y + 80, a.x, a.y);
        CGPathCloseSubpath(arches.path);
        arches.curves = {[=](double t) {
                             return quad(a, {200, a.y + 40}, b, t);
                         },
                         [=](double t) {
                             return quad(b, {200, a.y + 80}, a, t);
                         }};
        pieces.push_back(arches);
    }
    for (const auto& piece : pieces) {
        SCOPED_TRACE(piece.name);
        node->removeAllActions();
        node->setPosition(CGPointMake(-50, -50));
        // The driver runs on from one shape to the next, so elapsed frames are counted from here.
        const int start = driver.frame;
        node->runAction(SKAction::followPath(piece.path, false, false, 1.0));
        double worst = 0;
        // Sixty-one steps, because the first one is time zero and the last must land on the full
        // second.
        for (int i = 0; i <= 60; ++i) {
            driver.step();
            double nearest = INFINITY;
            for (const auto& curve : piece.curves) {
                // The node may be on either curve of the loop, so the closer one counts.
                nearest = std::min(nearest, distanceToCurve(node->position(), curve));
            }
            worst = std::max(worst, nearest);
            // After a step the driver's frame is one past the frame just run, hence the 1 taken
            // off; 30 elapsed frames are half the duration.
            if (piece.symmetric && driver.frame - 1 - start == 30) {
                expectAt(piece.halfway, 0.05);
            }
        }
        EXPECT_LT(worst, 0.05);
        expectAt(a);
        EXPECT_DOUBLE_EQ(node->zRotation(), 0.3);
    }
}

TEST_F(FollowPathFixture, OffsetsOrientationTimingJumpsAndReversal) {
    // Subpaths (0,0)-(10,0) and (100,0)-(100,30): 40 points long, the jump between them takes no time.
    CGMutablePath path = CGPathCreateMutable();
    CGPathMoveToPoint(path, nullptr, 0, 0);
    CGPathAddLineToPoint(path, nullptr, 10, 0);
    CGPathMoveToPoint(path, nullptr, 100, 0);
    CGPathAddLineToPoint(path, nullptr, 100, 30);

    node->setPosition(CGPointMake(20, 20));
    // Used as an offset, the path is added to the node's position at the start, so the walk begins
    // at (20, 20) instead of at the path's own origin.
    node->runAction(SKAction::followPath(path, true, true, 1.0));
    driver.runUntil(0.1); // 4 points along
    expectAt(CGPointMake(24, 20));
    EXPECT_NEAR(node->zRotation(), 0, 1e-9);
    driver.runUntil(0.5); // 20 points along: 10 past the jump
    // Ten points finish the first subpath and ten climb the second: (100, 10) plus the offset (20,
    // 20).
    expectAt(CGPointMake(120, 30));
    EXPECT_NEAR(node->zRotation(), kPi / 2, 1e-9);
    driver.runUntil(1.0);
    expectAt(CGPointMake(120, 50));

    // Eased in, 0.4 of the time covers 0.16 of the length; the reversed walk eases out, so 0.2 of its time
    // takes it 0.36 of the way back.
    auto eased = SKAction::followPath(path, false, false, 1.0);
    eased->setTimingMode(SKActionTimingMode::EaseIn);
    node->runAction(SKAction::sequence({eased, eased->reversedAction()}));
    driver.steps(1); // the frame it starts on
    driver.steps(24);
    // 24 frames are 0.4 s, and 0.4 squared of the 40 points is 6.4.
    expectAt(CGPointMake(6.4, 0));
    driver.steps(48);
    // 72 frames in, the reversed walk has had 0.2 s and gone back 0.36 * 40 = 14.4 of the 40
    // points, which leaves 25.6: the first 10, then 15.6 up the second subpath.
    expectAt(CGPointMake(100, 15.6));
    driver.steps(48);
    expectAt(CGPointMake(0, 0));
    EXPECT_FALSE(node->hasActions());
}

TEST_F(FollowPathFixture, AnEmptyPathTakesItsTimeAndMovesNothing) {
    bool done = false;
    // Orientation is asked for, yet with no direction to follow the rotation must stay at 0.3. The
    // completion still waits for the full duration.
    node->runAction(SKAction::followPath(CGPathCreateMutable(), false, true, 0.5), [&] { done = true; });
    driver.runUntil(0.25);
    expectAt(CGPointMake(-50, -50));
    EXPECT_FALSE(done);
    driver.runUntil(0.5);
    EXPECT_TRUE(done);
    EXPECT_DOUBLE_EQ(node->zRotation(), 0.3);
}
