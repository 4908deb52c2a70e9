/*
 * Checks the geometry helpers with small cases that can be worked out by hand. Points use screen
 * coordinates, with y growing downwards, and that decides which way a turn counts as positive.
 * Some lengths are computed in single precision, so angle checks allow a tolerance while cases
 * with whole-number results are compared exactly. The random helpers draw on a generator shared
 * through Random, which the tests seed first so that every run sees the same numbers.
 */
#include "foundation/GeometryMath.h"

#include "support/LogCapture.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <set>

namespace {

constexpr double kPi = std::numbers::pi;

} // namespace

TEST(GeometryMath, AnglesBetweenVectors) {
    struct Case {
        CGPoint u, v;
        // cross is the full turn from u to v, below two pi, and depends on their order; intersect
        // is the smaller angle between them, at most pi. From (1, 0) to (0, -1) they are three
        // quarters of a turn and one quarter.
        double cross, intersect;
    } cases[] = {
        {{1, 0}, {0, 1}, kPi / 2, kPi / 2},
        {{1, 0}, {0, -1}, 3 * kPi / 2, kPi / 2},
        {{1, 0}, {-1, 0}, kPi, kPi},
        {{2, 0}, {5, 0}, 0, 0},
        // Parallel vectors whose single-precision lengths would push the cosine past 1.
        {{1, 1}, {1, 1}, 0, 0},
        {{3, 7}, {-3, -7}, kPi, kPi},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "u=" << NSStringFromCGPoint(c.u) << " v=" << NSStringFromCGPoint(c.v));
        // Near 0 and pi the arc cosine magnifies the single-precision lengths' rounding.
        EXPECT_NEAR(GeometryMath::crossAngle(c.u, c.v), c.cross, 1e-3);
        EXPECT_NEAR(GeometryMath::intersectAngle(c.u, c.v), c.intersect, 1e-3);
    }
    // A zero vector has no direction. The result is NaN rather than an error, so callers must rule
    // out zero lengths themselves.
    EXPECT_TRUE(std::isnan(GeometryMath::intersectAngle({0, 0}, {1, 0})));
}

TEST(GeometryMath, PointAgainstSegment) {
    const CGPoint q{0, 0}, r{10, 0};
    EXPECT_TRUE(GeometryMath::isPointBetween(q, q, r));
    EXPECT_TRUE(GeometryMath::isPointBetween(r, q, r));
    // The point need not lie on the segment: only its position along q to r counts, here 5 of 10.
    // Both end points belong to the segment.
    EXPECT_TRUE(GeometryMath::isPointBetween({5, 7}, q, r));
    EXPECT_FALSE(GeometryMath::isPointBetween({11, 0}, q, r));
    EXPECT_FALSE(GeometryMath::isPointBetween({-1, 3}, q, r));

    // Limit q seen from reference r: at q or on the far side exceeds.
    EXPECT_TRUE(GeometryMath::isPointExceed(q, q, r));
    // Measured along the line from r, this point is 13 away and the limit q is 10 away, so it
    // exceeds. The point (1, 0) is only 9 away.
    EXPECT_TRUE(GeometryMath::isPointExceed({-3, 4}, q, r));
    EXPECT_FALSE(GeometryMath::isPointExceed({1, 0}, q, r));
}

TEST(GeometryMath, PointHelpers) {
    // The area is signed: half of 4 * 3 gives 6, and swapping the first two points turns it into
    // -6. Take the absolute value where only the size matters.
    EXPECT_DOUBLE_EQ(GeometryMath::areaForPointA({0, 0}, {4, 0}, {0, 3}), 6);
    EXPECT_DOUBLE_EQ(GeometryMath::areaForPointA({4, 0}, {0, 0}, {0, 3}), -6);
    EXPECT_DOUBLE_EQ(GeometryMath::distanceBetween({1, 1}, {4, 5}), 5);
    // Single precision: the root of 2 is the float one.
    EXPECT_EQ(GeometryMath::distanceBetween({0, 0}, {1, 1}), double(std::sqrt(2.0f)));
    EXPECT_EQ(GeometryMath::midPoint({1, 2}, {3, 6}), (CGPoint{2, 4}));
    EXPECT_EQ(GeometryMath::movePoint({1, 2}, -1, 3), (CGPoint{0, 5}));
    // Flips y within the height of 40, so 10 becomes 30; x is unchanged.
    EXPECT_EQ(GeometryMath::fromUItoQuartz({5, 10}, {100, 40}), (CGPoint{5, 30}));
    // Each axis scales on its own from the first size to the second: 10 * 50 / 100 is 5 and 20 *
    // 200 / 100 is 40.
    EXPECT_EQ(GeometryMath::scalePoint({10, 20}, {100, 100}, {50, 200}), (CGPoint{5, 40}));
    // A quarter turn clockwise on screen from the right of the centre to below it.
    EXPECT_NEAR(GeometryMath::rotationFromPoint({11, 5}, {10, 6}, {10, 5}), kPi / 2, 1e-6);
    EXPECT_NEAR(GeometryMath::rotationFromTransform(CGAffineTransformMakeRotation(0.5)), 0.5, 1e-6);
}

TEST(GeometryMath, AspectRects) {
    // A 2:1 shape is limited by the width: 100 by 50, centred with (100 - 50) / 2 = 25 above it.
    // The tall shape below is limited by the height and centred sideways, at 10 + 25 = 35.
    EXPECT_EQ(GeometryMath::makeRectWithAspectRatioInsideRect({2, 1}, {{0, 0}, {100, 100}}),
              CGRectMake(0, 25, 100, 50));
    EXPECT_EQ(GeometryMath::makeRectWithAspectRatioInsideRect({1, 2}, {{10, 10}, {100, 100}}),
              CGRectMake(35, 10, 50, 100));

    // The outside rect is the smallest one of the given ratio that covers the inner rect, so it
    // sticks out evenly on two sides. Around 100 x 50 a square needs side 100 and starts at (50 -
    // 100) / 2 = -25.
    LogCapture log(true);
    EXPECT_EQ(GeometryMath::makeRectWithAspectRatioOutsideRect({1, 1}, {{0, 0}, {100, 50}}),
              CGRectMake(0, -25, 100, 100));
    EXPECT_EQ(GeometryMath::makeRectWithAspectRatioOutsideRect({1, 1}, {{0, 0}, {50, 100}}),
              CGRectMake(-25, 0, 100, 100));
    // The inner rect is made integral first.
    EXPECT_EQ(GeometryMath::makeRectWithAspectRatioOutsideRect({2, 1}, {{0.5, 0.5}, {99, 99}}),
              CGRectMake(-50, 0, 200, 100));
    Log::flush();
    EXPECT_TRUE(log.hasMessage(
        "ratio=1.000000, innerRect={{0, 0}, {100, 50}}, outsideRect={{0, -25}, {100, 100}}", LogFlagInfo));
}

TEST(GeometryMath, FitOrFillSize) {
    struct Case {
        CGSize source, target;
        // fit takes the smaller of the two scale factors and fill the larger. For 100 x 50 into
        // 200 x 200 the factors are 2 and 4, giving 200 x 100 or 400 x 200. With scaleSmall false
        // a source smaller on both sides keeps its size, but 400 x 100 is still enlarged to fill,
        // by 2.
        bool fit, scaleSmall;
        CGSize expected;
    } cases[] = {
        {{100, 50}, {200, 200}, true, false, {100, 50}},    {{100, 50}, {200, 200}, true, true, {200, 100}},
        {{100, 50}, {200, 200}, false, true, {400, 200}},   {{400, 100}, {200, 200}, true, false, {200, 50}},
        {{400, 100}, {200, 200}, false, false, {800, 200}}, {{100, 400}, {200, 200}, true, false, {50, 200}},
        {{100, 400}, {200, 200}, false, false, {200, 800}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GeometryMath::scaleOriginalSize(c.source, c.target, c.fit, c.scaleSmall), c.expected)
            << NSStringFromCGSize(c.source) << " fit=" << c.fit << " small=" << c.scaleSmall;
    }
}

TEST(GeometryMath, RectHelpers) {
    const CGRect r = CGRectMake(1, 2, 30, 40);
    EXPECT_EQ(GeometryMath::swapWidthAndHeight(r), CGRectMake(1, 2, 40, 30));
    // Both helpers keep the size of the second rect and change only its origin. The subtraction
    // takes the first origin from the second: 1 - 10 is -9 and 2 - 20 is -18.
    EXPECT_EQ(GeometryMath::addOriginWithSource(CGRectMake(10, 20, 5, 5), r), CGRectMake(11, 22, 30, 40));
    EXPECT_EQ(GeometryMath::subOriginWithSource(CGRectMake(10, 20, 5, 5), r), CGRectMake(-9, -18, 30, 40));
    // The point is the centre of the square, so half the side comes off each coordinate: 10 - 3
    // and 20 - 3.
    EXPECT_EQ(GeometryMath::makeSquare(10, 20, 6), CGRectMake(7, 17, 6, 6));
    EXPECT_EQ(GeometryMath::makeSquare(CGPoint{10, 20}, 6), CGRectMake(7, 17, 6, 6));
    EXPECT_DOUBLE_EQ(GeometryMath::getHypotenuse(r), 50);
    // Each rate is a side divided by the diagonal: 30 / 50 and 40 / 50.
    EXPECT_DOUBLE_EQ(GeometryMath::getWidthRate(r), 0.6);
    EXPECT_DOUBLE_EQ(GeometryMath::getHeightRate(r), 0.8);
    // Min x and y of a rect with negative width are its left and top edges.
    EXPECT_EQ(GeometryMath::changeRectWidth(CGRectMake(10, 0, -4, 3), 7), CGRectMake(6, 0, 7, 3));
    EXPECT_EQ(GeometryMath::changeRectHeight(r, 7), CGRectMake(1, 2, 30, 7));
}

TEST(GeometryMath, CircleIsAFullTurn) {
    CGPath path = GeometryMath::makeCircleAtLocation({50, 40}, 10);
    const CGRect box = CGPathGetPathBoundingBox(path);
    EXPECT_NEAR(box.origin.x, 40, 1e-6);
    EXPECT_NEAR(box.origin.y, 30, 1e-6);
    EXPECT_NEAR(box.size.width, 20, 1e-6);
    EXPECT_NEAR(box.size.height, 20, 1e-6);
    ASSERT_FALSE(path.elements().empty());
    EXPECT_EQ(path.elements().front().type, CGPathElementType::MoveToPoint);
    // The path starts at the rightmost point, the centre's 50 plus the radius 10.
    EXPECT_NEAR(path.elements().front().points[0].x, 60, 1e-9);
    // Growing angles first: the path turns downwards on screen.
    ASSERT_GE(path.elements().size(), 2u);
    EXPECT_GT(path.elements()[1].points[0].y, 40);
}

// Both bounds are included. From INT32_MIN to INT32_MAX that makes 2 to the power 32 values, a
// count that wraps to 0 in 32 bits.
TEST(GeometryMath, RandomNumbers) {
    Random::seed(7);
    EXPECT_EQ(GeometryMath::getRandomNumber(3, 3), 3);
    std::set<int> seen;
    for (int i = 0; i < 500; ++i) {
        const int n = GeometryMath::getRandomNumber(-2, 2);
        ASSERT_GE(n, -2);
        ASSERT_LE(n, 2);
        seen.insert(n);
    }
    // All five values from -2 to 2 must turn up, both ends included; 500 draws make a gap very
    // unlikely, and the fixed seed keeps the outcome the same.
    EXPECT_EQ(seen.size(), 5u);
    // The full 32-bit range must not divide by zero.
    for (int i = 0; i < 20; ++i)
        (void)GeometryMath::getRandomNumber(INT32_MIN, INT32_MAX);
}

TEST(GeometryMath, RandomArrayIsAPermutation) {
    Random::seed(11);
    const std::vector<int> items{1, 2, 3, 4, 5, 6, 7, 8};
    auto shuffled = GeometryMath::randomArray(items);
    // A shuffle may by chance return the original order, so this check depends on the seed chosen
    // above.
    EXPECT_NE(shuffled, items);
    // Sorting the shuffled copy shows that no element was lost or doubled.
    std::sort(shuffled.begin(), shuffled.end());
    EXPECT_EQ(shuffled, items);
    EXPECT_TRUE(GeometryMath::randomArray(std::vector<std::string>{}).empty());

    // Same seed, same order.
    Random::seed(3);
    auto a = GeometryMath::randomArray(items);
    // The first shuffle moved the generator on, so it must be seeded again before the second.
    Random::seed(3);
    EXPECT_EQ(GeometryMath::randomArray(items), a);
}
