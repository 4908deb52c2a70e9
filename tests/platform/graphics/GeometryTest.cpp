/*
 * Checks rectangle, point and affine transform functions, and their text forms, against results
 * worked out by hand. The rectangle table stores results already computed, while the transform
 * table stores matrices that its loop applies to one shared point and then undoes through the
 * inverse.
 */
#include "platform/graphics/Geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "support/RectExpectations.h"

namespace {

TEST(GeometryTest, RectFunctions) {
    struct Case {
        const char* what;
        CGRect result;
        CGRect expected;
    };
    const CGRect r = CGRectMake(10, 20, 30, 40);
    // Integral rounds the edges outward, not the size: x from 0.5 to 2.5 becomes 0 to 3, and y
    // from 1.2 to 4.1 becomes 1 to 5. The quarter turn maps (x, y) to (-y, x), so the bounds reach
    // left to -20. Parsing keeps a negative width as written.
    const Case cases[] = {
        {"standardize", CGRectStandardize(CGRectMake(10, 20, -5, -6)), CGRectMake(5, 14, 5, 6)},
        {"intersection", CGRectIntersection(r, CGRectMake(30, 50, 100, 100)), CGRectMake(30, 50, 10, 10)},
        {"union", CGRectUnion(r, CGRectMake(0, 0, 5, 5)), CGRectMake(0, 0, 40, 60)},
        {"union with null", CGRectUnion(CGRectNull, r), r},
        {"inset", CGRectInset(r, 5, 10), CGRectMake(15, 30, 20, 20)},
        {"offset", CGRectOffset(r, -10, 5), CGRectMake(0, 25, 30, 40)},
        {"integral", CGRectIntegral(CGRectMake(0.5, 1.2, 2.0, 2.9)), CGRectMake(0, 1, 3, 4)},
        {"rotated bounds",
         CGRectApplyAffineTransform(CGRectMake(0, 0, 10, 20),
                                    CGAffineTransformMakeRotation(std::numbers::pi / 2)),
         CGRectMake(-20, 0, 20, 10)},
        {"from string", CGRectFromString("{{1, 2.5}, {-3, 4e1}}"), CGRectMake(1, 2.5, -3, 40)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        expectRect(c.result, c.expected);
    }
    // Rectangles that don't meet give the null rectangle, not a zero-sized one.
    EXPECT_TRUE(CGRectIsNull(CGRectIntersection(r, CGRectMake(100, 100, 1, 1))));
    // Taking 20 off both sides of a width of 30 would leave -10, which also gives null.
    EXPECT_TRUE(CGRectIsNull(CGRectInset(r, 20, 0)));
    EXPECT_EQ(CGRectGetMaxX(r), 40);
    EXPECT_EQ(CGRectGetMidY(r), 40);
    // The getters standardize first: a width of -4 from 10 puts the left edge at 6.
    EXPECT_EQ(CGRectGetMinX(CGRectMake(10, 0, -4, 1)), 6);
}

TEST(GeometryTest, Predicates) {
    const CGRect r = CGRectMake(0, 0, 10, 10);
    EXPECT_TRUE(CGRectContainsPoint(r, CGPointMake(0, 0)));
    EXPECT_FALSE(CGRectContainsPoint(r, CGPointMake(10, 5))); // the far edges are outside
    // Unlike a point, a contained rectangle may touch the far edges: 2 + 8 is 10, while a width of
    // 9 reaches 11.
    EXPECT_TRUE(CGRectContainsRect(r, CGRectMake(2, 2, 8, 8)));
    EXPECT_FALSE(CGRectContainsRect(r, CGRectMake(2, 2, 9, 8)));
    EXPECT_TRUE(CGRectIntersectsRect(r, CGRectMake(9, 9, 5, 5)));
    // Sharing only an edge is no intersection.
    EXPECT_FALSE(CGRectIntersectsRect(r, CGRectMake(10, 0, 5, 5)));
    EXPECT_TRUE(CGRectIsEmpty(CGRectMake(1, 1, 0, 5)));
    EXPECT_TRUE(CGRectIsEmpty(CGRectNull));
    EXPECT_FALSE(CGRectIsEmpty(r));
    // Equality compares standardized forms, so both describe 0 to 10 on each axis.
    EXPECT_TRUE(CGRectEqualToRect(CGRectMake(0, 0, 10, 10), CGRectMake(10, 10, -10, -10)));
}

TEST(GeometryTest, Transforms) {
    const CGPoint p = CGPointMake(2, 3);
    struct Case {
        const char* what;
        CGAffineTransform t;
        CGPoint expected;
    };
    const auto half = std::numbers::pi / 2;
    // With p at (2, 3), the later rotate acts on the point first: (-3, 2), then 10 added to x
    // gives (7, 2). Concat applies its first argument first: (4, 6), then (5, 7).
    const Case cases[] = {
        {"translation", CGAffineTransformMakeTranslation(10, -1), {12, 2}},
        {"scale", CGAffineTransformMakeScale(2, -1), {4, -3}},
        {"rotation", CGAffineTransformMakeRotation(half), {-3, 2}},
        // Translate then rotate: the translation happens in the rotated space.
        {"rotate after translate",
         CGAffineTransformRotate(CGAffineTransformMakeTranslation(10, 0), half),
         {7, 2}},
        {"concat: t1 then t2",
         CGAffineTransformConcat(CGAffineTransformMakeScale(2, 2), CGAffineTransformMakeTranslation(1, 1)),
         {5, 7}},
        {"scale of translation",
         CGAffineTransformScale(CGAffineTransformMakeTranslation(1, 1), 2, 3),
         {5, 10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CGPoint q = CGPointApplyAffineTransform(p, c.t);
        // The sine and cosine of a rounded pi / 2 are inexact, hence the tolerance.
        EXPECT_NEAR(q.x, c.expected.x, 1e-9);
        EXPECT_NEAR(q.y, c.expected.y, 1e-9);
        // The inverse brings the point back.
        const CGPoint back = CGPointApplyAffineTransform(q, CGAffineTransformInvert(c.t));
        EXPECT_NEAR(back.x, p.x, 1e-9);
        EXPECT_NEAR(back.y, p.y, 1e-9);
    }
    // A zero x scale makes the determinant zero, so there is no inverse and the input comes back
    // unchanged.
    const CGAffineTransform singular = CGAffineTransformMakeScale(0, 1);
    EXPECT_EQ(CGAffineTransformInvert(singular), singular);
    EXPECT_TRUE(CGAffineTransformIsIdentity(CGAffineTransformIdentity));
    EXPECT_FALSE(CGAffineTransformIsIdentity(CGAffineTransformMakeTranslation(0, 1)));
}

TEST(GeometryTest, Strings) {
    EXPECT_EQ(NSStringFromCGPoint(CGPointMake(1, 2.5)), "{1, 2.5}");
    EXPECT_EQ(NSStringFromCGSize(CGSizeMake(1280, 849)), "{1280, 849}");
    EXPECT_EQ(NSStringFromCGRect(CGRectMake(0, -1, 2, 3)), "{{0, -1}, {2, 3}}");
    EXPECT_EQ(CGPointFromString("{3, -4}"), CGPointMake(3, -4));
    // Text that can't be parsed yields zero.
    EXPECT_EQ(CGSizeFromString("nonsense"), CGSizeZero);
}

} // namespace
