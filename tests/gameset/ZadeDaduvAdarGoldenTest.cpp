// A running frame of the two-column hop as the host draws it, against its golden image: the game opened as
// the first game in the stick-man skin, climbed by the seeded player at the column's pace for three seconds,
// then drawn at scale 1 on the iPhone 6 Plus screen with the column sinking under the figure. Set
// TAVIK_UPDATE_GOLDEN=1 to rewrite it.
#include <gtest/gtest.h>

#include "GameSetRoadSupport.h"
#include "GameSetTestSupport.h"
#include "ZadeDaduvAdarPlayer.h"
#include "foundation/UIFont+Tavik.h"
#include "gameset/games/ZadeDaduvAdar/ZadeDaduvAdarScene.h"
#include "platform/host/HostTestDriver.h"
#include "support/GoldenImage.h"

namespace zadedaduvadargoldentest {

namespace {

class ZadeDaduvAdarGoldenTest : public gamesettest::FirstGameTest {
protected:
    void SetUp() override {
        FirstGameTest::SetUp();
        // As the program does before its entry point.
        UIFontTavik::registerAppFonts();
    }
};

// The figure's strokes and the boards' rounded ends are soft.
constexpr GoldenTolerance kTolerance{16, 0.01};

} // namespace

TEST_F(ZadeDaduvAdarGoldenTest, TheStickManClimbingTheSinkingColumn) {
    auto game = openFirstGame<ZadeDaduvAdarScene>(kGameSetGameTypeZadeDaduvAdar);
    if (!driver) GTEST_SKIP() << "No OpenGL ES 2 through EGL here";
    ASSERT_TRUE(game);
    ASSERT_EQ(game->skinType(), 2);

    for (int frame = 0; frame < 3 * 60 + 5; ++frame) {
        zadedaduvadar::playAtPace(*driver, frame);
        driver->step(1.0 / 60);
    }
    ASSERT_FALSE(game->isGameOver());
    EXPECT_GE(game->score(), 4);
    EXPECT_TRUE(matchesGoldenImage(driver->screenshot(), "zade-daduv-adar-running", kTolerance));
}

} // namespace zadedaduvadargoldentest
