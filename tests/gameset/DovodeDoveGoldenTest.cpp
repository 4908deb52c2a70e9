// A running frame of the ring game as the host draws it, against its golden image: the game opened from
// the portal as the first game, played by the seeded player for a few seconds, then drawn at scale 1 on
// the iPhone 6 Plus screen. Set TAVIK_UPDATE_GOLDEN=1 to rewrite it.
#include <gtest/gtest.h>

#include "DovodeDovePlayer.h"
#include "GameSetRoadSupport.h"
#include "GameSetTestSupport.h"
#include "appshell/AppShellTestSupport.h"
#include "gameset/games/DovodeDove/DovodeDoveScene.h"
#include "platform/host/HostTestDriver.h"
#include "support/GoldenImage.h"

namespace dovodedovegoldentest {

namespace {

class DovodeDoveGoldenTest : public gamesettest::FirstGameTest {
protected:
};

// The edges of the ring and the slanted boards are soft.
constexpr GoldenTolerance kTolerance{16, 0.01};

} // namespace

TEST_F(DovodeDoveGoldenTest, TheCircleRidingTheChain) {
    auto game = openFirstGame<DovodeDoveScene>(18);
    if (!driver) GTEST_SKIP() << "No OpenGL ES 2 through EGL here";
    ASSERT_TRUE(game);

    dovodedove::Player player(5, 1000);
    for (int frame = 0; frame < 4 * 60; ++frame) {
        if (player.wantsTap(*game)) {
            driver->touch(UITouchPhase::Began, CGPointMake(207, 600));
            driver->touch(UITouchPhase::Ended, CGPointMake(207, 600));
        }
        driver->step(1.0 / 60);
    }
    ASSERT_FALSE(game->isGameOver());
    EXPECT_GT(game->tapTimes(), 3);
    EXPECT_TRUE(matchesGoldenImage(driver->screenshot(), "dovode-dove-running", kTolerance));
}

} // namespace dovodedovegoldentest
