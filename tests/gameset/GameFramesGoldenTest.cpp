// Running frames of the games as the host draws them, against golden images: each game opened from the
// portal as the first game, played a little by a seeded script, then drawn at scale 1 on the iPhone 6 Plus
// screen. Set TAVIK_UPDATE_GOLDEN=1 to rewrite them.
#include <gtest/gtest.h>

#include "GameSetRoadSupport.h"
#include "GameSetTestSupport.h"
#include "RuvevoDavarTestSupport.h"
#include "ads/ADConfigClient.h"
#include "appshell/AppShellTestSupport.h"
#include "gameset/GameSetPortalScene.h"
#include "gameset/GameSetSharedObject.h"
#include "gameset/games/RarodUver/RarodUverScene.h"
#include "gameset/games/RuvevoDavar/RuvevoDavarScene.h"
#include "platform/host/HostTestDriver.h"
#include "platform/sprite/SKSpriteNode.h"
#include "support/GoldenImage.h"

namespace gameframesgoldentest {

using gamesettest::shownScene;

namespace {

class GameFramesGoldenTest : public gamesettest::FirstGameTest {
protected:
    std::shared_ptr<SKScene> open(GameSetGameType type) { return openFirstGame<SKScene>(type); }
};

// Looser than the default: clouds and particles drift across soft edges.
constexpr GoldenTolerance kTolerance{16, 0.01};

} // namespace

TEST_F(GameFramesGoldenTest, RarodUverWithAStickGrowing) {
    auto scene = open(23);
    if (!driver) GTEST_SKIP() << "No OpenGL ES 2 through EGL here";
    auto game = std::dynamic_pointer_cast<RarodUverScene>(scene);
    ASSERT_TRUE(game);
    // One pass on the middle of the target, then a second stick held halfway.
    const auto& target = *game->blockNodeArray()[1];
    driver->touch(UITouchPhase::Began, CGPointMake(200, 400));
    while (game->stickNodeArray().empty() ||
           game->stickNodeArray().front()->position().x + game->stickNodeArray().front()->size().height <
               target.position().x + target.size().width / 2)
        driver->step(1.0 / 60);
    driver->touch(UITouchPhase::Ended, CGPointMake(200, 400));
    driver->step(1.2);
    ASSERT_GT(game->score(), 0);
    driver->touch(UITouchPhase::Began, CGPointMake(200, 400));
    driver->step(0.4);
    EXPECT_TRUE(game->isLongPress());
    EXPECT_TRUE(matchesGoldenImage(driver->screenshot(), "rarod-uver-running", kTolerance));
    driver->touch(UITouchPhase::Ended, CGPointMake(200, 400));
}

TEST_F(GameFramesGoldenTest, RuvevoDavarAfterAFewChops) {
    auto scene = open(16);
    if (!driver) GTEST_SKIP() << "No OpenGL ES 2 through EGL here";
    auto game = std::dynamic_pointer_cast<RuvevoDavarScene>(scene);
    ASSERT_TRUE(game);
    for (int i = 0; i < 6; ++i) {
        const bool left = gamesettest::freeSide(game->treeDirection()) == RuvevoDavarScene::kLeft;
        driver->tap(CGPointMake(left ? 60 : 354, 600));
        driver->step(0.2);
    }
    ASSERT_FALSE(game->isGameOver());
    EXPECT_EQ(game->score(), 6);
    EXPECT_TRUE(matchesGoldenImage(driver->screenshot(), "ruvevo-davar-running", kTolerance));
}

} // namespace gameframesgoldentest
