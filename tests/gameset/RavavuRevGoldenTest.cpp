// The sliding staircase as the host draws it: opened from the portal as the first game (through the
// registry, with the stick-man skin), climbed five steps by the seeded scripted player, then a running frame
// at scale 1 on the iPhone 6 Plus screen against its golden image. Set TAVIK_UPDATE_GOLDEN=1 to rewrite it,
// TAVIK_SCREENSHOT_DIR to keep it.
#include <gtest/gtest.h>

#include "GameSetRoadSupport.h"
#include "GameSetTestSupport.h"
#include "RavavuRevPlayer.h"
#include "appshell/AppShellTestSupport.h"
#include "gameset/GameSetPortalScene.h"
#include "gameset/games/RavavuRev/RavavuRevScene.h"
#include "platform/host/HostTestDriver.h"
#include "support/GoldenImage.h"

using gamesettest::shownScene;

namespace {

class RavavuRevGoldenTest : public gamesettest::FirstGameTest {};

// The landing dust moves a little between builds.
constexpr GoldenTolerance kTolerance{16, 0.01};

} // namespace

TEST_F(RavavuRevGoldenTest, StickManFiveStepsUp) {
    HostTestDriver::Options options;
    options.device = "iphone6plus";
    driver = HostTestDriver::launch(std::make_shared<gamesettest::FirstGameDelegate>(17), options);
    if (!driver) GTEST_SKIP() << "No OpenGL ES 2 through EGL here";
    driver->step(0.5);
    auto portal = std::dynamic_pointer_cast<GameSetPortalScene>(shownScene());
    ASSERT_TRUE(portal);
    hostdriving::tapNode(*driver, portal->rateNode());
    driver->step(0.5);
    auto game = std::dynamic_pointer_cast<RavavuRevScene>(shownScene());
    ASSERT_TRUE(game);
    ASSERT_EQ(game->skinType(), 1);

    for (int frame = 0; frame < 60 * 10 && game->currentScore() < 5 && !game->isGameOver(); ++frame) {
        gameplayers::playRavavuRevTo(*driver, 5);
        driver->step(1.0 / 60);
    }
    ASSERT_GE(game->currentScore(), 5);
    driver->step(0.1);
    ASSERT_FALSE(game->isGameOver());
    const auto frame = driver->screenshot();
    hostdriving::snapshot(*driver, "ravavu-rev-running");
    EXPECT_TRUE(matchesGoldenImage(frame, "ravavu-rev-running", kTolerance));
}
