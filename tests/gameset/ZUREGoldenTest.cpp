// ZURE running, as the host draws it at scale 1 on the iPhone 6 Plus screen, against a golden image: opened
// from the portal as the first game with the app's fonts, played by the seeded player to its first points,
// then 0.7 s on: the hit fruit falling with the pen stuck in it, its pop-up fading, the next fruit moving
// and the next pen waiting. Set TAVIK_UPDATE_GOLDEN=1 to rewrite it.
#include <gtest/gtest.h>

#include "GamePlayers.h"
#include "GameSetTestSupport.h"
#include "foundation/UIFont+Tavik.h"
#include "gameset/games/ZURE/ZUREScene.h"
#include "support/GoldenImage.h"

namespace zuregoldentest {

namespace {

class ZUREGoldenTest : public gamesettest::FirstGameTest {
protected:
    void SetUp() override {
        FirstGameTest::SetUp();
        // As the program does before its entry point.
        UIFontTavik::registerAppFonts();
    }
};

// Looser than the default: the burst's particles and the pop-up fade over soft edges.
constexpr GoldenTolerance kTolerance{16, 0.01};

TEST_F(ZUREGoldenTest, TheNextFruitMovingAfterAHit) {
    auto game = openFirstGame<ZUREScene>(kGameSetGameTypeZURE);
    if (!driver) GTEST_SKIP() << "No OpenGL ES 2 through EGL here";
    ASSERT_TRUE(game);
    for (int frame = 0; frame < 60 * 20 && game->score() < 2; ++frame) {
        gameplayers::playZURE(*driver, frame);
        driver->step(1.0 / 60);
    }
    ASSERT_GE(game->score(), 2);
    driver->step(0.7);
    ASSERT_FALSE(game->hasMissed());
    EXPECT_TRUE(matchesGoldenImage(driver->screenshot(), "zure-running", kTolerance));
}

} // namespace

} // namespace zuregoldentest
