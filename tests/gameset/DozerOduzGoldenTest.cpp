// A running frame of the pixel runner as the host draws it, against its golden image: the game opened from
// the portal as the first game (the seed draws the batman), started and played by the seeded player for a
// few seconds, so obstacles, scenery and the running figure are all on screen; drawn at scale 1 on the
// iPhone 6 Plus screen. Set TAVIK_UPDATE_GOLDEN=1 to rewrite it.
#include <gtest/gtest.h>

#include "DozerOduzPlayer.h"
#include "GameSetRoadSupport.h"
#include "GameSetTestSupport.h"
#include "gameset/games/DozerOduz/DozerOduzScene.h"
#include "platform/host/HostTestDriver.h"
#include "support/GoldenImage.h"

namespace {

class DozerOduzGoldenTest : public gamesettest::FirstGameTest {};

// Pixel art drawn with nearest-neighbour filtering: edges are sharp, colours exact.
constexpr GoldenTolerance kTolerance{12, 0.005};

} // namespace

TEST_F(DozerOduzGoldenTest, TheFigureRunningThroughItsWorld) {
    auto game = openFirstGame<DozerOduzScene>(kGameSetGameTypeDozerOduz);
    if (!driver) GTEST_SKIP() << "No OpenGL ES 2 through EGL here";
    ASSERT_TRUE(game);
    EXPECT_EQ(game->currentCharacterIndex(), 2) << "the seed draws the batman";

    dozeroduz::Player player(5, 1000);
    for (int frame = 0; frame < 4 * 60; ++frame) {
        if (player.wantsTouch(*game)) {
            driver->touch(UITouchPhase::Began, CGPointMake(207, 700));
            driver->touch(UITouchPhase::Ended, CGPointMake(207, 700));
        }
        driver->step(1.0 / 60);
    }
    ASSERT_FALSE(game->isGameOver());
    EXPECT_GE(game->score(), 1);
    EXPECT_TRUE(matchesGoldenImage(driver->screenshot(), "dozer-oduz-running", kTolerance));
}
