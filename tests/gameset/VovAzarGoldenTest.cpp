// The vertical jumper as the host draws it: opened from the portal as the first game (through the
// registry), one jump under level 0's 60-degree crosses, then a running frame on the iPhone 6 Plus screen
// against its golden image: mode 0 in the stick-man skin, and the dark mode's window. Set
// TAVIK_UPDATE_GOLDEN=1 to rewrite them, TAVIK_SCREENSHOT_DIR to keep them.
#include <gtest/gtest.h>

#include "GameSetRoadSupport.h"
#include "GameSetTestSupport.h"
#include "gameset/games/VovAzar/VovAzarScene.h"
#include "platform/host/HostTestDriver.h"
#include "support/GoldenImage.h"
#include "support/HostDriving.h"

namespace vovazargoldentest {

namespace {

class VovAzarGoldenTest : public gamesettest::FirstGameTest {
protected:
    // Level 0 draws the 60-degree crosses.
    void SetUp() override {
        FirstGameTest::SetUp();
        Random::seed(1);
    }
    // The game a little after its first jump; nullptr without OpenGL ES.
    std::shared_ptr<VovAzarScene> jumped(GameSetGameType type) {
        auto game = openFirstGame<VovAzarScene>(type);
        if (!game) return nullptr;
        driver->tap(CGPointMake(207, 400));
        driver->step(0.25);
        return game;
    }
};

// Edges of turned sticks move a little between rasterisers.
constexpr GoldenTolerance kTolerance{16, 0.01};

} // namespace

TEST_F(VovAzarGoldenTest, StickManRunning) {
    auto game = jumped(kGameSetGameTypeVovAzar);
    if (!driver) GTEST_SKIP() << "No OpenGL ES 2 through EGL here";
    ASSERT_TRUE(game);
    ASSERT_EQ(game->skinType(), 1);
    ASSERT_EQ(game->prevBlockTypes().back(), VovAzarScene::kCross60);
    ASSERT_FALSE(game->isGameOver());
    const auto frame = driver->screenshot();
    hostdriving::snapshot(*driver, "vovazar-stick-running");
    EXPECT_TRUE(matchesGoldenImage(frame, "vovazar-stick-running", kTolerance));
}

TEST_F(VovAzarGoldenTest, DarkWindow) {
    auto game = jumped(kGameSetGameTypeVovAzarDark);
    if (!driver) GTEST_SKIP() << "No OpenGL ES 2 through EGL here";
    ASSERT_TRUE(game);
    ASSERT_TRUE(game->cropNode());
    ASSERT_FALSE(game->isGameOver());
    const auto frame = driver->screenshot();
    hostdriving::snapshot(*driver, "vovazar-dark-window");
    EXPECT_TRUE(matchesGoldenImage(frame, "vovazar-dark-window", kTolerance));
}

} // namespace vovazargoldentest
