// A running frame of the road crossing as the host draws it, against its golden image: the game opened from
// the portal as the first game, walked by the seeded player for three seconds, then drawn at scale 1 on the
// iPhone 6 Plus screen. Set TAVIK_UPDATE_GOLDEN=1 to rewrite it.
#include <gtest/gtest.h>

#include "AcrossRoadsPlayer.h"
#include "GameSetTestSupport.h"
#include "gameset/games/AcrossRoads/AcrossRoadsScene.h"
#include "support/GoldenImage.h"

namespace acrossroadsgoldentest {

namespace {

class AcrossRoadsGoldenTest : public gamesettest::FirstGameTest {};

// Mirrored cars and the figure's limbs have soft edges.
constexpr GoldenTolerance kTolerance{16, 0.01};

TEST_F(AcrossRoadsGoldenTest, TheFigureWalkingAcrossTheRoads) {
    auto game = openFirstGame<AcrossRoadsScene>(kGameSetGameTypeRovuzuRava);
    if (!driver) GTEST_SKIP() << "No OpenGL ES 2 through EGL here";
    ASSERT_TRUE(game);
    for (int frame = 0; frame < 3 * 60; ++frame) {
        acrossroads::play(*driver, frame);
        driver->step(1.0 / 60);
    }
    ASSERT_FALSE(game->isGameOver());
    EXPECT_GT(game->score(), 0);
    EXPECT_TRUE(matchesGoldenImage(driver->screenshot(), "across-roads-running", kTolerance));
    acrossroads::lift(*driver);
}

} // namespace

} // namespace acrossroadsgoldentest
