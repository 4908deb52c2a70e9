// UU running, as the host draws it at scale 1 on the iPhone 6 Plus screen, against a golden image: level 3
// with its start pens in the turning pineapple and the first group fading in on the ring. Set
// TAVIK_UPDATE_GOLDEN=1 to rewrite it.
#include <gtest/gtest.h>

#include "GameSetTestSupport.h"
#include "gameset/games/UU/UUScene.h"
#include "support/GoldenImage.h"

namespace uugoldentest {

namespace {

class UUGoldenTest : public gamesettest::AppRoadTest {};

constexpr GoldenTolerance kTolerance{12, 0.005};

TEST_F(UUGoldenTest, ALevelWithStartPensRunning) {
    if (!launch()) GTEST_SKIP() << "No OpenGL ES 2 through EGL here";
    BaseGameSetSharedObject::instance()->setScore(3, "UU");
    // The pens' colour is drawn as the scene is built.
    Random::seed(5);
    auto portal = shownScene();
    auto game = std::dynamic_pointer_cast<UUScene>(BaseMenuScene::getSceneByType(kGameSetGameTypeUU));
    ASSERT_TRUE(portal && portal->view() && game);
    portal->view()->presentScene(game);
    driver->step(0.5);
    EXPECT_TRUE(matchesGoldenImage(driver->screenshot(), "uu-level-3", kTolerance));
}

} // namespace

} // namespace uugoldentest
