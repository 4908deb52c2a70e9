// A running frame of the grid of tiles as the host draws it, against its golden image: the game opened from
// the portal as the first game, played by the seeded player for three seconds, then drawn at scale 1 on the
// iPhone 6 Plus screen. Set TAVIK_UPDATE_GOLDEN=1 to rewrite it.
#include <gtest/gtest.h>

#include "FillGridPlayer.h"
#include "GameSetTestSupport.h"
#include "gameset/games/FillGrid/FillGridScene.h"
#include "support/GoldenImage.h"

namespace fillgridgoldentest {

namespace {

class FillGridGoldenTest : public gamesettest::FirstGameTest {};

// The pieces may stand mid-hop by a fraction of a point; their round edges are soft.
constexpr GoldenTolerance kTolerance{16, 0.01};

TEST_F(FillGridGoldenTest, TheCharacterLayingBoardsBetweenTheOctopuses) {
    auto game = openFirstGame<FillGridScene>(kGameSetGameTypeDareDizu);
    if (!driver) GTEST_SKIP() << "No OpenGL ES 2 through EGL here";
    ASSERT_TRUE(game);
    for (int frame = 0; frame < 3 * 60; ++frame) {
        fillgrid::play(*driver, frame);
        driver->step(1.0 / 60);
    }
    ASSERT_FALSE(game->isGameOver());
    EXPECT_GT(game->finishNum(), 1);
    EXPECT_TRUE(matchesGoldenImage(driver->screenshot(), "fill-grid-running", kTolerance));
}

} // namespace

} // namespace fillgridgoldentest
