#include <gtest/gtest.h>

#include "engine/TavikPhysics.h"
#include "support/LogCapture.h"

TEST(TavikPhysics, GravityAndImpulseIn150PointsPerMetre) {
    struct Row {
        double height, duration, gravity;
    };
    const Row rows[] = {{300, 1, 4.0}, {150, 0.5, 8.0}, {75, 1, 1.0}, {0, 2, 0}};
    for (const auto& r : rows)
        EXPECT_DOUBLE_EQ(TavikPhysics::gravityForHeight(r.height, r.duration), r.gravity);
    EXPECT_DOUBLE_EQ(TavikPhysics::impulseForMass(2, 4, 0.5), 600);
    // A jump of 300 points in 1 s: rising for 1 s under its gravity needs speed g * t (in points).
    const double g = TavikPhysics::gravityForHeight(300, 1);
    EXPECT_DOUBLE_EQ(TavikPhysics::impulseForMass(1, g, 1), 2 * 300.0);
}

TEST(TavikPhysics, NoDurationHasNoGravity) {
    LogCapture log(true);
    EXPECT_EQ(TavikPhysics::gravityForHeight(300, 0), 0);
    EXPECT_EQ(TavikPhysics::gravityForHeight(300, -1), 0);
    EXPECT_EQ(log.count("invalid duration", LogFlagError), 2);
}
