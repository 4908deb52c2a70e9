// Running frames of the two ring games as the host draws them, against their golden images: each opened
// from the portal as the first game and played by its seeded player for a few catches, then drawn on the
// iPhone 6 Plus screen: the four-block swirl with balls falling onto it, and the seven-block ring with its
// ball bouncing inside. Set TAVIK_UPDATE_GOLDEN=1 to rewrite them.
#include <gtest/gtest.h>

#include "GameSetRoadSupport.h"
#include "GameSetTestSupport.h"
#include "RodorErezaPlayer.h"
#include "gameset/games/DizedeVazore/DizedeVazoreScene.h"
#include "gameset/games/RodorEreza/RodorErezaScene.h"
#include "platform/host/HostTestDriver.h"
#include "support/GoldenImage.h"

namespace {

class RodorErezaGoldenTest : public gamesettest::FirstGameTest {};

// The blocks' slanted edges and the balls' rims are soft.
constexpr GoldenTolerance kRingTolerance{16, 0.01};

} // namespace

TEST_F(RodorErezaGoldenTest, TheFourBlockSwirlWithBallsFalling) {
    auto game = openFirstGame<RodorErezaScene>(kGameSetGameTypeRodorErezaPlus);
    if (!driver) GTEST_SKIP() << "No OpenGL ES 2 through EGL here";
    ASSERT_TRUE(game);
    for (int frame = 0; frame < 5 * 60 + 10; ++frame) {
        gameplayers::playRodorErezaForever(*driver, frame);
        driver->step(1.0 / 60);
    }
    ASSERT_FALSE(game->isGameOver());
    EXPECT_GE(game->score(), 3);
    EXPECT_TRUE(matchesGoldenImage(driver->screenshot(), "crazy-swirl-running", kRingTolerance));
}

TEST_F(RodorErezaGoldenTest, TheSevenBlockRingWithItsBallBouncing) {
    auto game = openFirstGame<DizedeVazoreScene>(kGameSetGameTypeDizedeVazore7);
    if (!driver) GTEST_SKIP() << "No OpenGL ES 2 through EGL here";
    ASSERT_TRUE(game);
    for (int frame = 0; frame < 4 * 60 + 20; ++frame) {
        gameplayers::playDizedeVazoreForever(*driver, frame);
        driver->step(1.0 / 60);
    }
    ASSERT_FALSE(game->isGameOver());
    EXPECT_GE(game->score(), 3);
    EXPECT_TRUE(matchesGoldenImage(driver->screenshot(), "twisty-bounce-running", kRingTolerance));
}
