// The falling stick men through the real launch, headless: type 28 opened from the portal as the first game,
// played by the seeded player with several fingers at once on the window, a running frame compared with its
// golden picture (scale 1), then hands off until a block hits and the over scene. Set TAVIK_SCREENSHOT_DIR to
// keep the frames, TAVIK_UPDATE_GOLDEN=1 to rewrite the golden.
#include <gtest/gtest.h>

#include "GameSetRoadSupport.h"
#include "GameSetTestSupport.h"
#include "ReredazeDuroPlayer.h"
#include "appshell/AppShellTestSupport.h"
#include "gameset/GameSetPortalScene.h"
#include "gameset/games/ReredazeDuro/ReredazeDuroScene.h"
#include "platform/host/HostTestDriver.h"
#include "platform/ui/UIWindow.h"
#include "support/GoldenImage.h"
#include "support/HostDriving.h"

using gamesettest::shownScene;

namespace {

class ReredazeDuroRoadTest : public gamesettest::FirstGameTest {
protected:
    void SetUp() override {
        FirstGameTest::SetUp();
        Random::seed(27);
    }

    // The game behind the portal's play button; nullptr without OpenGL ES.
    std::shared_ptr<ReredazeDuroScene> open(GameSetGameType type) {
        if (!launchWithFirstGame(type)) return nullptr;
        auto portal = std::dynamic_pointer_cast<GameSetPortalScene>(shownScene());
        if (!portal) return nullptr;
        hostdriving::tapNode(*driver, portal->rateNode());
        driver->step(0.5);
        return std::dynamic_pointer_cast<ReredazeDuroScene>(shownScene());
    }

    // The player's look every 12 frames, its lanes touched together, one finger each.
    void play(const std::shared_ptr<ReredazeDuroScene>& game, double seconds) {
        const reredazeduro::Player player;
        auto window = game->view()->window();
        ASSERT_TRUE(window);
        for (int frame = 0; frame < int(seconds * 60); ++frame) {
            ASSERT_FALSE(game->isGameOver()) << "hit at score " << game->score();
            const auto lanes = frame % 12 == 0 ? player.lanesToJump(*game) : std::vector<std::int64_t>{};
            reredazeduro::Player::touchLanes(*window, *game, lanes);
            driver->step(1.0 / 60);
        }
    }
};

} // namespace

TEST_F(ReredazeDuroRoadTest, FourLanesPlayedToARunningFrameThenTheOverScene) {
    auto game = open(kGameSetGameTypeDiviZodiPlus);
    if (!driver) GTEST_SKIP() << "No OpenGL ES 2 through EGL here";
    ASSERT_TRUE(game);
    play(game, 6.3);
    ASSERT_GT(game->score(), 5);
    hostdriving::snapshot(*driver, "reredaze-duro-running");
    EXPECT_TRUE(matchesGoldenImage(driver->screenshot(), "reredaze-duro-running", {16, 0.01}));

    for (int frame = 0; frame < 60 * 20 && !game->isGameOver(); ++frame)
        driver->step(1.0 / 60);
    ASSERT_TRUE(game->isGameOver());
    driver->step(0.2);
    hostdriving::snapshot(*driver, "reredaze-duro-flash");
    driver->step(0.6);
    auto over = std::dynamic_pointer_cast<OverSceneV2>(shownScene());
    ASSERT_TRUE(over);
    EXPECT_EQ(over->score(), game->score());
    hostdriving::snapshot(*driver, "reredaze-duro-over");
}
