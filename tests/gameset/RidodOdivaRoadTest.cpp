// The arrow swipe through the real launch, headless: the registry's scene shown in the host on a fresh
// install, its hint and a running frame compared with their golden pictures, the hint closed and the game
// swiped by the seeded player with the host's finger to the over scene. Set TAVIK_SCREENSHOT_DIR to keep the
// frames.
#include <gtest/gtest.h>

#include "GameSetRoadSupport.h"
#include "GameSetTestSupport.h"
#include "RidodOdivaPlayer.h"
#include "appshell/AppShellTestSupport.h"
#include "gameset/GameSetSharedObject.h"
#include "gameset/games/RidodOdiva/RidodOdivaScene.h"
#include "platform/host/HostTestDriver.h"
#include "platform/sprite/SKLabelNode.h"
#include "support/GoldenImage.h"
#include "support/HostDriving.h"

using ridodplayer::RidodOdivaPlayer;

namespace {

class RidodOdivaRoadTest : public gamesettest::FirstGameTest {
protected:
    void SetUp() override {
        FirstGameTest::SetUp();
        Random::seed(3);
    }

    bool launch() { return launchWithFirstGame(kGameSetGameTypeDaroriraRava); }
};

} // namespace

TEST_F(RidodOdivaRoadTest, HintThenSwipesToTheOverScene) {
    if (!launch()) GTEST_SKIP() << "No OpenGL ES 2 through EGL here";
    auto host =
        std::dynamic_pointer_cast<GameSetGameViewController>(GameSetSharedObject::instance()->delegate());
    ASSERT_TRUE(host);
    auto game = std::dynamic_pointer_cast<RidodOdivaScene>(BaseMenuScene::getSceneByType(30));
    ASSERT_TRUE(game);
    host->skView()->presentScene(game);
    driver->step(0.6);
    ASSERT_TRUE(game->hintNode());
    const auto hint = driver->screenshot();
    hostdriving::snapshot(*driver, "ridod-1-hint");
    EXPECT_TRUE(matchesGoldenImage(hint, "ridod-odiva-hint", {12, 0.004}));

    RidodOdivaPlayer player(7);
    auto finger = RidodOdivaPlayer::hostFinger(*driver);
    ASSERT_TRUE(player.swipeRight(finger, *game, 5));
    EXPECT_FALSE(game->hintNode());
    EXPECT_EQ(game->scoreLabel()->text(), "5");
    // The queue settled and the current arrow half faded.
    driver->step(RidodOdivaScene::kShiftDuration + 1.0);
    ASSERT_TRUE(game->canTouch());
    const auto running = driver->screenshot();
    hostdriving::snapshot(*driver, "ridod-2-running");
    EXPECT_TRUE(matchesGoldenImage(running, "ridod-odiva-running", {12, 0.004}));

    ASSERT_TRUE(player.playToTheOverScene(finger, *game, 3));
    auto over = std::dynamic_pointer_cast<OverSceneV2>(gamesettest::shownScene());
    ASSERT_TRUE(over);
    EXPECT_EQ(over->score(), 8);
    hostdriving::snapshot(*driver, "ridod-3-over");
}
