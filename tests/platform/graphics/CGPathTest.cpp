/*
 * Builds paths with the CGPath functions and checks them in three ways: the list of elements they
 * store, the straight lines they flatten to, and the points they contain. Expected positions come
 * from plain geometry, such as the distance to a circle's centre, so the curve checks do not
 * depend on how many segments flattening makes. Each test builds its own paths.
 */
#include "platform/graphics/CGPath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using T = CGPathElementType;

std::vector<T> typesOf(const CGPath& path) {
    std::vector<T> types;
    for (const auto& e : path.elements())
        types.push_back(e.type);
    return types;
}

TEST(CGPathTest, ElementsOfBuiltPaths) {
    CGPath path = CGPathCreateMutable();
    EXPECT_TRUE(CGPathIsEmpty(path));
    CGPathMoveToPoint(path, nullptr, 1, 2);
    CGPathAddLineToPoint(path, nullptr, 3, 4);
    CGPathAddQuadCurveToPoint(path, nullptr, 5, 6, 7, 8);
    CGPathAddCurveToPoint(path, nullptr, 9, 10, 11, 12, 13, 14);
    CGPathCloseSubpath(path);
    CGPathCloseSubpath(path); // closing twice adds nothing
    // A segment after a close starts a new subpath at the closed one's start.
    CGPathAddLineToPoint(path, nullptr, 20, 20);
    // Seven elements from seven calls, though not one for one: the second close added none, and
    // the line after it brought a move of its own.
    EXPECT_EQ(typesOf(path),
              (std::vector<T>{T::MoveToPoint, T::AddLineToPoint, T::AddQuadCurveToPoint, T::AddCurveToPoint,
                              T::CloseSubpath, T::MoveToPoint, T::AddLineToPoint}));
    // A quadratic curve stores its control point first and its end second, so index 1 is where the
    // curve arrives.
    EXPECT_EQ(path.elements()[2].points[1], CGPointMake(7, 8));
    EXPECT_EQ(path.elements()[5].points[0], CGPointMake(1, 2));
    EXPECT_EQ(CGPathGetCurrentPoint(path), CGPointMake(20, 20));

    const CGAffineTransform shift = CGAffineTransformMakeTranslation(10, 0);
    const CGPath rect = CGPathCreateWithRect(CGRectMake(0, 0, 4, 2), &shift);
    EXPECT_EQ(typesOf(rect), (std::vector<T>{T::MoveToPoint, T::AddLineToPoint, T::AddLineToPoint,
                                             T::AddLineToPoint, T::CloseSubpath}));
    // Element 2 is the corner opposite the origin, (4, 2), moved 10 to the right. The transform is
    // applied as the points are stored.
    EXPECT_EQ(rect.elements()[2].points[0], CGPointMake(14, 2));
    EXPECT_EQ(CGPathGetBoundingBox(rect), CGRectMake(10, 0, 4, 2));
    // An empty path has no bounds at all, which differs from an empty rectangle at the origin.
    EXPECT_TRUE(CGRectIsNull(CGPathGetBoundingBox(CGPath())));
}

TEST(CGPathTest, CurvesFlattenCloseToTheTrueShape) {
    const CGPath circle = CGPathCreateWithEllipseInRect(CGRectMake(-10, -10, 20, 20));
    const auto lines = circle.flattened(0.01);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].closed);
    EXPECT_GT(lines[0].points.size(), 16u);
    // The circle is centred on the origin, so each point's distance from it is the radius. The
    // margin is twice the flattening tolerance of 0.01.
    for (const auto& p : lines[0].points)
        EXPECT_NEAR(std::hypot(p.x, p.y), 10, 0.02);
    const CGRect box = CGPathGetPathBoundingBox(circle);
    EXPECT_NEAR(box.origin.x, -10, 0.02);
    EXPECT_NEAR(box.size.width, 20, 0.04);

    // A half turn counter-clockwise (growing angle) passes through +y; clockwise through -y.
    for (bool clockwise : {false, true}) {
        CGPath arc;
        CGPathAddArc(arc, nullptr, 0, 0, 5, 0, std::numbers::pi, clockwise);
        const auto pts = arc.flattened(0.01)[0].points;
        EXPECT_NEAR(pts.front().x, 5, 1e-9);
        EXPECT_NEAR(pts.back().x, -5, 1e-6);
        // Both half turns start at (5, 0) and end at (-5, 0), so only a point halfway along can
        // show which way the arc went.
        const CGPoint middle = pts[pts.size() / 2];
        EXPECT_NEAR(middle.y, clockwise ? -5 : 5, 0.1);
        for (const auto& p : pts)
            EXPECT_NEAR(std::hypot(p.x, p.y), 5, 0.02);
    }

    // A rounded corner tangent to both edges.
    CGPath corner;
    CGPathMoveToPoint(corner, nullptr, 0, 0);
    // The edges meet at a right angle in (10, 0), so a radius of 4 touches them 4 away from it, at
    // (6, 0) and (10, 4), around the centre (6, 4). Point 0 is the starting move, which is why the
    // distance check begins at 1.
    CGPathAddArcToPoint(corner, nullptr, 10, 0, 10, 10, 4);
    const auto pts = corner.flattened(0.01)[0].points;
    EXPECT_NEAR(pts[1].x, 6, 1e-9);
    EXPECT_NEAR(pts[1].y, 0, 1e-9);
    EXPECT_NEAR(pts.back().x, 10, 1e-6);
    EXPECT_NEAR(pts.back().y, 4, 1e-6);
    for (std::size_t i = 1; i < pts.size(); ++i)
        EXPECT_NEAR(std::hypot(pts[i].x - 6, pts[i].y - 4), 4, 0.02);
}

TEST(CGPathTest, ContainsPointWithBothFillRules) {
    CGPath ring = CGPathCreateWithRect(CGRectMake(0, 0, 10, 10));
    CGPathAddRect(ring, nullptr, CGRectMake(3, 3, 4, 4));
    struct Case {
        CGPoint point;
        bool nonZero, evenOdd;
    };
    const Case cases[] = {
        {{1, 1}, true, true}, {{5, 5}, true, false}, {{11, 5}, false, false}, {{-1, -1}, false, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(CGPathContainsPoint(ring, nullptr, c.point, false), c.nonZero)
            << NSStringFromCGPoint(c.point);
        EXPECT_EQ(CGPathContainsPoint(ring, nullptr, c.point, true), c.evenOdd)
            << NSStringFromCGPoint(c.point);
    }
    const CGAffineTransform far = CGAffineTransformMakeTranslation(100, 0);
    // The transform moves the path, not the point: the outer square now spans x 100 to 110, and
    // 101 falls inside it.
    EXPECT_TRUE(CGPathContainsPoint(ring, &far, CGPointMake(101, 1), false));
    const CGPath rounded = CGPathCreateWithRoundedRect(CGRectMake(0, 0, 10, 10), 4, 4);
    // The corner's circle is centred on (4, 4), and this point is 3.7 * 1.414 = 5.2 away, more
    // than the radius of 4. The next point is just as near the top edge but on its straight part,
    // so it is inside.
    EXPECT_FALSE(CGPathContainsPoint(rounded, nullptr, CGPointMake(0.3, 0.3), false));
    EXPECT_TRUE(CGPathContainsPoint(rounded, nullptr, CGPointMake(5, 0.3), false));
}

} // namespace
