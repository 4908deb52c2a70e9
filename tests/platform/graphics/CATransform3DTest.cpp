#include "platform/graphics/CATransform3D.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>

namespace {

// p · M for a point (x, y, z, 1), before the perspective divide.
std::array<double, 4> transformPoint(const CATransform3D& t, double x, double y, double z) {
    const CGFloat* m = &t.m11;
    std::array<double, 4> out{};
    const double p[4] = {x, y, z, 1};
    for (int j = 0; j < 4; ++j)
        for (int k = 0; k < 4; ++k)
            out[size_t(j)] += p[k] * m[k * 4 + j];
    return out;
}

TEST(CATransform3DTest, RotationsTurnTheAxesTheRightWay) {
    // A quarter turn about z takes x to y; about y, z to x; about x, y to z.
    auto about = [](double x, double y, double z) {
        return CATransform3DMakeRotation(std::numbers::pi / 2, x, y, z);
    };
    auto p = transformPoint(about(0, 0, 1), 1, 0, 0);
    EXPECT_NEAR(p[0], 0, 1e-12);
    EXPECT_NEAR(p[1], 1, 1e-12);
    p = transformPoint(about(0, 1, 0), 0, 0, 1);
    EXPECT_NEAR(p[0], 1, 1e-12);
    p = transformPoint(about(1, 0, 0), 0, 1, 0);
    EXPECT_NEAR(p[2], 1, 1e-12);
    EXPECT_EQ(CATransform3DMakeRotation(1, 0, 0, 0), CATransform3DIdentity);
}

TEST(CATransform3DTest, ScaleAndRotateApplyBeforeTheTransform) {
    CATransform3D moved = CATransform3DIdentity;
    moved.m41 = 10; // a translation by 10 on x
    auto scaled = CATransform3DScale(moved, 2, 2, 2);
    EXPECT_NEAR(transformPoint(scaled, 1, 0, 0)[0], 12, 1e-12); // scaled first, then moved
    auto turned = CATransform3DRotate(moved, std::numbers::pi / 2, 0, 0, 1);
    auto p = transformPoint(turned, 1, 0, 0);
    EXPECT_NEAR(p[0], 10, 1e-12);
    EXPECT_NEAR(p[1], 1, 1e-12);
}

} // namespace
