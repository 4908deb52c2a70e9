// A running frame of pong in a ring as the host draws it, against its golden image: the game opened from the
// portal as the first game, played by the seeded player through a few hits, then drawn at scale 1 on the
// iPhone 6 Plus screen with the ball in flight and its tail behind it. Set TAVIK_UPDATE_GOLDEN=1 to rewrite
// it.
#include <gtest/gtest.h>

#include "GameSetRoadSupport.h"
#include "GameSetTestSupport.h"
#include "SprinkleOfPongPlayer.h"
#include "gameset/games/SprinkleOfPong/SprinkleOfPongScene.h"
#include "platform/host/HostTestDriver.h"
#include "support/GoldenImage.h"

namespace sprinkleofponggoldentest {

namespace {

class SprinkleOfPongGoldenTest : public gamesettest::FirstGameTest {};

// The ball's rim, the racquet's arc and the tail's faint cells are soft.
constexpr GoldenTolerance kTolerance{16, 0.01};

} // namespace

TEST_F(SprinkleOfPongGoldenTest, TheBallInFlightWithItsTail) {
    auto game = openFirstGame<SprinkleOfPongScene>(kGameSetGameTypeSprinkleOfPong);
    if (!driver) GTEST_SKIP() << "No OpenGL ES 2 through EGL here";
    ASSERT_TRUE(game);

    sprinkleofpong::Player player(1000);
    for (int frame = 0; frame < 4 * 60 + 20; ++frame) {
        if (player.wantsTouch(*game)) {
            driver->touch(UITouchPhase::Began, CGPointMake(207, 700));
            driver->touch(UITouchPhase::Ended, CGPointMake(207, 700));
        }
        driver->step(1.0 / 60);
    }
    ASSERT_FALSE(game->isGameOver());
    EXPECT_GE(game->score(), 2);
    EXPECT_TRUE(matchesGoldenImage(driver->screenshot(), "sprinkle-of-pong-running", kTolerance));
}

} // namespace sprinkleofponggoldentest
