// The colour dot as the host draws it, against golden images at scale 1 on the iPhone 6 Plus screen: opened
// from the portal as the first game, played by the scripted player to a few points (a running frame), then
// kicked up into a wrong tile (a frame early in the 500-dot burst), then the over scene. Set
// TAVIK_UPDATE_GOLDEN=1 to rewrite them and TAVIK_SCREENSHOT_DIR to keep the frames.
#include <gtest/gtest.h>

#include "GameSetRoadSupport.h"
#include "GameSetTestSupport.h"
#include "RuvoviRezaPlayer.h"
#include "appshell/AppShellTestSupport.h"
#include "gameset/GameSetPortalScene.h"
#include "gameset/games/RuvoviReza/RuvoviRezaScene.h"
#include "platform/host/HostTestDriver.h"
#include "support/GoldenImage.h"
#include "support/HostDriving.h"

using gamesettest::shownScene;

namespace {

constexpr double kRuvoviRezaGoldenFrame = 1.0 / 60;
// The flicker and the dots' soft edges move a little between builds.
constexpr GoldenTolerance kTolerance{12, 0.004};

class RuvoviRezaGoldenTest : public gamesettest::FirstGameTest {
protected:
    void SetUp() override {
        FirstGameTest::SetUp();
        Random::seed(7);
    }

    // The game behind the portal's play button; nullptr without OpenGL ES.
    std::shared_ptr<RuvoviRezaScene> open() {
        if (!launchWithFirstGame(kGameSetGameTypeRuvoviReza)) return nullptr;
        auto portal = std::dynamic_pointer_cast<GameSetPortalScene>(shownScene());
        if (!portal) return nullptr;
        hostdriving::tapNode(*driver, portal->rateNode());
        driver->step(0.5);
        return std::dynamic_pointer_cast<RuvoviRezaScene>(shownScene());
    }

    // A frame with the player's touch (if it wants one) first.
    void play(const RuvoviRezaPlayer& player, const RuvoviRezaScene& game) {
        if (player.wantsTouch(game)) driver->tap(CGPointMake(207, 368));
        driver->step(kRuvoviRezaGoldenFrame);
    }
};

} // namespace

TEST_F(RuvoviRezaGoldenTest, ARunningFrameAndTheBurst) {
    auto game = open();
    if (!driver) GTEST_SKIP() << "No OpenGL ES 2 through EGL here";
    ASSERT_TRUE(game);
    hostdriving::snapshot(*driver, "ruvovi-1-waiting");

    const RuvoviRezaPlayer player(100);
    for (int frame = 0; frame < 60 * 30 && game->score() < 3; ++frame)
        play(player, *game);
    ASSERT_EQ(game->score(), 3);
    // On until the next column is about halfway across the screen.
    for (int frame = 0; frame < 40; ++frame)
        play(player, *game);
    ASSERT_EQ(game->score(), 3);
    ASSERT_FALSE(game->isGameOver());
    EXPECT_TRUE(matchesGoldenImage(driver->screenshot(), "ruvovi-reza-running", kTolerance));
    hostdriving::snapshot(*driver, "ruvovi-2-running");

    // Kicked up against the upper bar until a column's top tile of another colour ends the game there,
    // where the burst shows.
    for (int frame = 0; frame < 60 * 10 && !game->isGameOver(); ++frame) {
        if (game->dotNode()->physicsBody()->velocity().dy < 100) driver->tap(CGPointMake(207, 368));
        driver->step(kRuvoviRezaGoldenFrame);
    }
    ASSERT_TRUE(game->isGameOver());
    // A fifth of a second in, while the kicked, hidden dot falls through the corridor.
    driver->step(0.2);
    EXPECT_TRUE(matchesGoldenImage(driver->screenshot(), "ruvovi-reza-burst", kTolerance));
    hostdriving::snapshot(*driver, "ruvovi-3-burst");

    driver->step(2.9);
    auto over = std::dynamic_pointer_cast<OverSceneV2>(shownScene());
    ASSERT_TRUE(over);
    EXPECT_EQ(over->score(), game->score());
    hostdriving::snapshot(*driver, "ruvovi-4-over");
}
