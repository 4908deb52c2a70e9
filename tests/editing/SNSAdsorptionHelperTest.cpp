// Rotation snapping: where the two tolerances end, quarter turns, the nearest quarter turn and the decision
// by magnitudes. Edges snapping within 5 points: PSDecoratePhotoControllerTest.

#include <gtest/gtest.h>

#include <numbers>
#include <optional>

#include "editing/StickerView/SNSAdsorptionHelper.h"

namespace {

constexpr double kPi = std::numbers::pi;

TEST(SNSAdsorptionHelperTest, EachToleranceEndsAtItsSinglePrecisionValue) {
    // Both tolerances are single-precision values compared in double precision. The quarter-turn one is a
    // hair below a millionth of a radian, so a millionth off a quarter turn is not on it; the snap one is a
    // hair above 0.05, so a step of exactly 0.05 radian is still withheld on a quarter turn, and a step
    // ending exactly 0.05 radian from the nearest quarter turn lands on it.
    EXPECT_TRUE(SNSAdsorptionHelper::isRotationIntegral(kPi / 2 + 0.99e-6));
    EXPECT_FALSE(SNSAdsorptionHelper::isRotationIntegral(kPi / 2 + 1e-6));
    EXPECT_FALSE(SNSAdsorptionHelper::isRotationIntegral(1e-6));

    struct Case {
        double current;
        double delta;
        bool prevented;
        double turn;
    };
    const Case cases[] = {
        // On a quarter turn: steps up to 0.05 either way are withheld, a longer one is taken as it is.
        {0, 0.05, true, 0},
        {0, -0.05, true, 0},
        {0, 0.0501, false, 0.0501},
        {kPi / 2, 0.05, true, 0},
        {-kPi, -0.0501, false, -0.0501},
        // Off one: a step ending within 0.05 of the nearest quarter turn, short of it or past it, lands on
        // it.
        {1.0, kPi / 2 - 0.05 - 1.0, false, kPi / 2 - 1.0},
        {1.0, kPi / 2 + 0.05 - 1.0, false, kPi / 2 - 1.0},
        {1.0, kPi / 2 - 0.0501 - 1.0, false, kPi / 2 - 0.0501 - 1.0},
        {-0.3, 0.3 - 0.05, false, 0.3},
        {-0.3, 0.3 - 0.0501, false, 0.3 - 0.0501},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.current << " by " << c.delta);
        bool prevented = false;
        std::optional<double> turn;
        SNSAdsorptionHelper::rotateWithCurrentRotation(
            c.current, c.delta, [&] { prevented = true; }, [&](bool, double by) { turn = by; });
        EXPECT_EQ(prevented, c.prevented);
        if (!c.prevented) {
            ASSERT_TRUE(turn);
            EXPECT_NEAR(*turn, c.turn, 1e-12);
        }
    }
}

TEST(SNSAdsorptionHelperTest, QuarterTurnsAndTheNearestOne) {
    struct Case {
        double rotation;
        bool integral;
        double nearest;
    };
    const Case cases[] = {
        {0, true, 0},
        {0.0000005, true, 0},
        {0.00001, false, 0},
        {kPi / 2, true, kPi / 2},
        {-kPi / 2, true, -kPi / 2},
        {kPi, true, kPi},
        {-kPi, true, kPi},
        {3 * kPi / 2, false, kPi},
        {-0.7, false, 0},
        {kPi / 4, false, 0},
        {-kPi / 4, false, 0},
        {3 * kPi / 4, false, kPi / 2},
        {-3 * kPi / 4, false, -kPi / 2},
        {-1.0, false, -kPi / 2},
        {-3.1, false, kPi},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rotation);
        EXPECT_EQ(SNSAdsorptionHelper::isRotationIntegral(c.rotation), c.integral);
        EXPECT_EQ(SNSAdsorptionHelper::nearestInteralRotateWithRotation(c.rotation), c.nearest);
    }
}

TEST(SNSAdsorptionHelperTest, EachStepIsPreventedOrTurnedByExactlyOneCallback) {
    struct Case {
        double current;
        double delta;
        bool prevented;
        bool fixed;
        double turn;
    };
    const Case cases[] = {
        {0, 0.03, true, false, 0},
        {0, -0.049, true, false, 0},
        {0, 0.06, false, false, 0.06},
        {kPi / 2, -0.06, false, false, -0.06},
        {1.55, 0.01, false, true, kPi / 2 - 1.55},
        {1.0, 0.01, false, true, 0.01},
        {-1.0, -0.1, false, true, -0.1},
        {-1.0, -0.55, false, true, 1.0 - kPi / 2},
        {-3.1, -0.01, false, true, kPi + 3.1},
        {0.00001, 0.01, false, true, -0.00001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.current << " by " << c.delta);
        int calls = 0;
        bool prevented = false;
        std::optional<std::pair<bool, double>> fixed;
        SNSAdsorptionHelper::rotateWithCurrentRotation(
            c.current, c.delta, [&] { ++calls, prevented = true; },
            [&](bool flag, double turn) { ++calls, fixed = std::pair(flag, turn); });
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(prevented, c.prevented);
        if (!c.prevented) {
            ASSERT_TRUE(fixed);
            EXPECT_EQ(fixed->first, c.fixed);
            EXPECT_NEAR(fixed->second, c.turn, 1e-12);
        }
    }
}

TEST(SNSAdsorptionHelperTest, AMissingCallbackDropsTheStep) {
    int calls = 0;
    SNSAdsorptionHelper::rotateWithCurrentRotation(1.0, 0.01, nullptr, [&](bool, double) { ++calls; });
    SNSAdsorptionHelper::rotateWithCurrentRotation(
        0, 0.01, [&] { ++calls; }, nullptr);
    EXPECT_EQ(calls, 0);
}

} // namespace
