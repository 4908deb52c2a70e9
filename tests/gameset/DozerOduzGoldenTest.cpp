// A running frame of the pixel runner as the host draws it, against its golden image: the game opened from
// the portal as the first game (the seed draws the ninja), started and played by the seeded player for a
// few seconds until obstacles come at the running figure past the scenery; drawn at scale 1 on the
// iPhone 6 Plus screen. Set TAVIK_UPDATE_GOLDEN=1 to rewrite it.
#include <gtest/gtest.h>

#include <algorithm>

#include "DozerOduzPlayer.h"
#include "GameSetRoadSupport.h"
#include "GameSetTestSupport.h"
#include "gameset/games/DozerOduz/DozerOduzScene.h"
#include "platform/host/HostTestDriver.h"
#include "support/GoldenImage.h"

namespace {

class DozerOduzGoldenTest : public gamesettest::FirstGameTest {
protected:
    void SetUp() override {
        FirstGameTest::SetUp();
        // This seed draws the ninja.
        Random::seed(2);
    }
};

// Pixel art drawn with nearest-neighbour filtering: edges are sharp, colours exact.
constexpr GoldenTolerance kDozerOduzTolerance{12, 0.005};

} // namespace

TEST_F(DozerOduzGoldenTest, TheFigureRunningThroughItsWorld) {
    auto game = openFirstGame<DozerOduzScene>(kGameSetGameTypeDozerOduz);
    if (!driver) GTEST_SKIP() << "No OpenGL ES 2 through EGL here";
    ASSERT_TRUE(game);
    EXPECT_EQ(game->currentCharacterIndex(), 1) << "the seed draws the ninja";

    // Seven seconds of play, then on until an obstacle group is on its way to the figure.
    const auto groupComing = [&game] {
        const auto& obstacles = game->barrierLayer()->children();
        return std::any_of(obstacles.begin(), obstacles.end(), [&game](const auto& node) {
            return node->position().x > game->man()->position().x + 80 &&
                   node->position().x < game->size().width - 40;
        });
    };
    dozeroduz::Player player(5, 1000);
    for (int frame = 0; frame < 7 * 60 || (frame < 12 * 60 && !groupComing()); ++frame) {
        if (player.wantsTouch(*game)) {
            driver->touch(UITouchPhase::Began, CGPointMake(207, 700));
            driver->touch(UITouchPhase::Ended, CGPointMake(207, 700));
        }
        driver->step(1.0 / 60);
    }
    EXPECT_TRUE(groupComing());
    ASSERT_FALSE(game->isGameOver());
    EXPECT_GE(game->score(), 1);
    EXPECT_TRUE(matchesGoldenImage(driver->screenshot(), "dozer-oduz-running", kDozerOduzTolerance));
}
