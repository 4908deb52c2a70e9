// A running frame of the rising colour strips as the host draws it, against its golden image: the game
// opened from the portal as the first game, played by the seeded player through a few pairs, then drawn at
// scale 1 on the iPhone 6 Plus screen with the strips rising under the tiles and the tile copies streaming
// up. Set TAVIK_UPDATE_GOLDEN=1 to rewrite it.
#include <gtest/gtest.h>

#include "GameSetRoadSupport.h"
#include "GameSetTestSupport.h"
#include "ZavizOzezorPlayer.h"
#include "gameset/games/ZavizOzezor/ZavizOzezor.h"
#include "platform/host/HostTestDriver.h"
#include "support/GoldenImage.h"

namespace {

class ZavizOzezorGoldenTest : public gamesettest::FirstGameTest {};

// The strips' and tiles' rounded corners and the copies' fading edges are soft.
constexpr GoldenTolerance kZavizOzezorTolerance{16, 0.01};

} // namespace

TEST_F(ZavizOzezorGoldenTest, TheStripsRisingUnderTheTiles) {
    auto game = openFirstGame<ZavizOzezor>(kGameSetGameTypeZavizOzezor);
    if (!driver) GTEST_SKIP() << "No OpenGL ES 2 through EGL here";
    ASSERT_TRUE(game);

    const ZavizOzezorPlayer player;
    for (int frame = 0; frame < 8 * 60 + 20; ++frame) {
        if (player.wantsTouch(*game)) {
            driver->touch(UITouchPhase::Began, CGPointMake(207, 500));
            driver->touch(UITouchPhase::Ended, CGPointMake(207, 500));
        }
        driver->step(1.0 / 60);
    }
    ASSERT_FALSE(game->isGameOver());
    EXPECT_GE(game->score(), 3);
    EXPECT_TRUE(matchesGoldenImage(driver->screenshot(), "zavizozezor-running", kZavizOzezorTolerance));
}
