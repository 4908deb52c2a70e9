// The vertical jumper as the host draws it: opened from the portal as the first game (through the
// registry), one jump under level 0's 60-degree crosses, then a running frame on the iPhone 6 Plus screen
// against its golden image: mode 0 in the stick-man skin, and the dark mode's window. Set
// TAVIK_UPDATE_GOLDEN=1 to rewrite them, TAVIK_SCREENSHOT_DIR to keep them.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "GameSetRoadSupport.h"
#include "GameSetTestSupport.h"
#include "gameset/games/VovAzar/VovAzarScene.h"
#include "platform/host/HostTestDriver.h"
#include "support/GoldenImage.h"
#include "support/HostDriving.h"

namespace vovazargoldentest {

namespace {

// A mode of the game, the checks that the game opened in it, and its running frame's golden.
struct Mode {
    const char* name;
    GameSetGameType type;
    void (*expectMode)(const VovAzarScene&);
    const char* golden;
    friend void PrintTo(const Mode& c, std::ostream* out) { *out << c.name; }
};

const Mode kModes[] = {
    // Mode 0 in the stick-man skin, under level 0's 60-degree crosses.
    {"StickManRunning", kGameSetGameTypeVovAzar,
     [](const VovAzarScene& game) {
         EXPECT_EQ(game.skinType(), 1);
         ASSERT_FALSE(game.prevBlockTypes().empty());
         EXPECT_EQ(game.prevBlockTypes().back(), VovAzarScene::kCross60);
     },
     "vovazar-stick-running"},
    // The dark mode's window.
    {"DarkWindow", kGameSetGameTypeVovAzarDark,
     [](const VovAzarScene& game) { EXPECT_TRUE(game.cropNode()); }, "vovazar-dark-window"},
};

class VovAzarGoldenTest : public gamesettest::FirstGameTest, public ::testing::WithParamInterface<Mode> {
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

TEST_P(VovAzarGoldenTest, AfterTheFirstJump) {
    const Mode& mode = GetParam();
    auto game = jumped(mode.type);
    if (!driver) GTEST_SKIP() << "No OpenGL ES 2 through EGL here";
    ASSERT_TRUE(game);
    mode.expectMode(*game);
    ASSERT_FALSE(HasFailure());
    ASSERT_FALSE(game->isGameOver());
    const auto frame = driver->screenshot();
    hostdriving::snapshot(*driver, mode.golden);
    EXPECT_TRUE(matchesGoldenImage(frame, mode.golden, kTolerance));
}

// The death shake moves the whole game view sideways: the edge it uncovers shows the game's backdrop, not a
// black band.
TEST_F(VovAzarGoldenTest, MidShakeTheUncoveredEdgeShowsTheBackdrop) {
    auto game = jumped(kGameSetGameTypeVovAzar);
    if (!driver) GTEST_SKIP() << "No OpenGL ES 2 through EGL here";
    ASSERT_TRUE(game);
    game->onGameOver();
    // A frame in: the view is at the right end of its swing, its left 10 points uncovered.
    driver->step(1.0 / 60);
    const auto frame = driver->screenshot();
    hostdriving::snapshot(*driver, "vovazar-shake");
    EXPECT_TRUE(matchesGoldenImage(frame, "vovazar-shake", kTolerance));
}

INSTANTIATE_TEST_SUITE_P(Modes, VovAzarGoldenTest, ::testing::ValuesIn(kModes),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

} // namespace vovazargoldentest
