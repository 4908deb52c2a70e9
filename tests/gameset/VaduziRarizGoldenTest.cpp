// The turning globe as the host draws it: opened from the portal as the first game (through the registry),
// played to three strikes by the seeded scripted player, then a running frame at scale 1 on the iPhone 6
// Plus screen against its golden image. Set TAVIK_UPDATE_GOLDEN=1 to rewrite it, TAVIK_SCREENSHOT_DIR to
// keep it.
#include <gtest/gtest.h>

#include "GameSetRoadSupport.h"
#include "GameSetTestSupport.h"
#include "VaduziRarizPlayer.h"
#include "gameset/GameSetPortalScene.h"
#include "gameset/games/VaduziRariz/VaduziRarizScene.h"
#include "platform/host/HostTestDriver.h"
#include "support/GoldenImage.h"

using gamesettest::shownScene;

namespace {

class VaduziRarizGoldenTest : public gamesettest::FirstGameTest {};

// Soft edges of the turned sprites move a little between builds.
constexpr GoldenTolerance kTolerance{16, 0.01};

} // namespace

TEST_F(VaduziRarizGoldenTest, TheGlobeAfterThreeStrikes) {
    auto game = openFirstGame<VaduziRarizScene>(kGameSetGameTypeVezuzAdor);
    if (!driver) GTEST_SKIP() << "No OpenGL ES 2 through EGL here";
    ASSERT_TRUE(game);
    for (int frame = 0; frame < 60 * 30 && game->score() < 3 && !game->isGameOver(); ++frame) {
        if (vaduzirarizplayer::wantsTap(*game, 3)) driver->tap(CGPointMake(207, 400));
        driver->step(1.0 / 60);
    }
    ASSERT_EQ(game->score(), 3);
    driver->step(1.0); // the strike's zoom is over; the next characters ride
    ASSERT_FALSE(game->isGameOver());
    const auto frame = driver->screenshot();
    hostdriving::snapshot(*driver, "vaduzirariz-running");
    EXPECT_TRUE(matchesGoldenImage(frame, "vaduzirariz-running", kTolerance));
}
