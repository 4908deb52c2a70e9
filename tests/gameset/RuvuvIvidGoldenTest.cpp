// The Santa tower as the host draws it: opened from the portal as the first game (through the registry),
// climbed three levels by the seeded scripted player, then a running frame at scale 1 on the iPhone 6 Plus
// screen against its golden image. Set TAVIK_UPDATE_GOLDEN=1 to rewrite it, TAVIK_SCREENSHOT_DIR to keep it.
#include <gtest/gtest.h>

#include "GameSetRoadSupport.h"
#include "GameSetTestSupport.h"
#include "RuvuvIvidPlayer.h"
#include "appshell/AppShellTestSupport.h"
#include "gameset/games/RuvuvIvid/RuvuvIvidScene.h"
#include "platform/host/HostTestDriver.h"
#include "support/GoldenImage.h"

namespace ruvuvividgoldentest {

namespace {

class RuvuvIvidGoldenTest : public gamesettest::FirstGameTest {
protected:
};

// Particles of the trail and soft edges move a little between builds.
constexpr GoldenTolerance kTolerance{16, 0.01};

} // namespace

TEST_F(RuvuvIvidGoldenTest, SantaThreeLevelsUp) {
    auto game = openFirstGame<RuvuvIvidScene>(32);
    if (!driver) GTEST_SKIP() << "No OpenGL ES 2 through EGL here";
    ASSERT_TRUE(game);

    for (int frame = 0; frame < 60 * 30 && game->score() < 3 && !game->isGameOver(); ++frame) {
        if (ruvuvividplayer::wantsJump(*game, 3)) driver->tap(CGPointMake(207, 400));
        driver->step(1.0 / 60);
    }
    ASSERT_EQ(game->score(), 3);
    driver->step(0.3); // the world has scrolled its row
    ASSERT_FALSE(game->isGameOver());
    const auto frame = driver->screenshot();
    hostdriving::snapshot(*driver, "ruvuv-ivid-running");
    EXPECT_TRUE(matchesGoldenImage(frame, "ruvuv-ivid-running", kTolerance));
}

} // namespace ruvuvividgoldentest
