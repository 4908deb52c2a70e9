// ZovorIvi running, as the host draws it at scale 1 on the iPhone 6 Plus screen, against a golden image:
// opened from the portal as the first game with the app's fonts, played by the seeded player until two
// white segments are knocked out, then caught with the next ball in flight and the ring turning. Set
// TAVIK_UPDATE_GOLDEN=1 to rewrite it.
#include <gtest/gtest.h>

#include "GamePlayers.h"
#include "GameSetTestSupport.h"
#include "foundation/UIFont+Tavik.h"
#include "gameset/games/ZovorIvi/ZovorIviScene.h"
#include "support/GoldenImage.h"

namespace {

class ZovorIviGoldenTest : public gamesettest::FirstGameTest {
protected:
    void SetUp() override {
        FirstGameTest::SetUp();
        // As the program does before its entry point.
        UIFontTavik::registerAppFonts();
    }
};

TEST_F(ZovorIviGoldenTest, ABallFlyingAtTheRingWithTwoSegmentsOut) {
    auto game = openFirstGame<ZovorIviScene>(kGameSetGameTypeZovorIvi);
    if (!driver) GTEST_SKIP() << "No OpenGL ES 2 through EGL here";
    ASSERT_TRUE(game);
    const std::size_t full = game->segments().size();
    for (int frame = 0; frame < 60 * 20 && game->segments().size() + 2 > full; ++frame) {
        gameplayers::playZovorIviWithoutEnd(*driver, frame);
        driver->step(1.0 / 60);
    }
    ASSERT_EQ(game->segments().size() + 2, full);
    for (int frame = 0; frame < 60 * 10 && game->shootCircles().empty(); ++frame) {
        gameplayers::playZovorIviWithoutEnd(*driver, frame);
        driver->step(1.0 / 60);
    }
    driver->step(0.2);
    ASSERT_EQ(game->shootCircles().size(), 1u);
    ASSERT_FALSE(game->isGameOver());
    EXPECT_TRUE(matchesGoldenImage(driver->screenshot(), "zovorivi-running"));
}

} // namespace
