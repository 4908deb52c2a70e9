// ZododozuvEdo's first level running, as the host draws it at scale 1 on the iPhone 6 Plus screen, against a
// golden image: the pineapple with its crown and four pens, turning, and the next pen come up from the
// bottom. Set TAVIK_UPDATE_GOLDEN=1 to rewrite it.
#include <gtest/gtest.h>

#include "GameSetTestSupport.h"
#include "gameset/games/ZododozuvEdo/ZododozuvEdoScene.h"
#include "support/GoldenImage.h"

namespace {

class ZododozuvEdoGoldenTest : public gamesettest::AppRoadTest {};

TEST_F(ZododozuvEdoGoldenTest, FirstLevelRunning) {
    if (!launch()) GTEST_SKIP() << "No OpenGL ES 2 through EGL here";
    BaseGameSetSharedObject::instance()->setGuided(true);
    auto portal = shownScene();
    auto game = std::dynamic_pointer_cast<ZododozuvEdoScene>(
        BaseMenuScene::getSceneByType(kGameSetGameTypeZododozuvEdo));
    ASSERT_TRUE(portal && portal->view() && game);
    portal->view()->presentScene(game);
    driver->step(0.5);
    EXPECT_TRUE(matchesGoldenImage(driver->screenshot(), "zododozuvedo-level-1", GoldenTolerance{12, 0.005}));
}

} // namespace
