// AABB's first level running in each skin, as the host draws it at scale 1 on the iPhone 6 Plus screen,
// against golden images. Set TAVIK_UPDATE_GOLDEN=1 to rewrite them.
#include <gtest/gtest.h>

#include "GameSetTestSupport.h"
#include "gameset/games/AABB/AABBScene.h"
#include "support/GoldenImage.h"

namespace {

class AABBGoldenTest : public gamesettest::AppRoadTest {
protected:
    // Level 1 shown in the skin, the guide already seen, after half a second of turning.
    std::shared_ptr<AABBScene> open(bool stickMan) {
        if (!launch()) return nullptr;
        BaseGameSetSharedObject::instance()->setGuided(true);
        BaseMenuScene::setUseStickManSkin(stickMan);
        auto portal = shownScene();
        auto game = std::dynamic_pointer_cast<AABBScene>(BaseMenuScene::getSceneByType(kGameSetGameTypeAABB));
        if (!portal || !portal->view() || !game) return nullptr;
        portal->view()->presentScene(game);
        driver->step(0.5);
        return game;
    }
};

constexpr GoldenTolerance kTolerance{12, 0.005};

TEST_F(AABBGoldenTest, FirstLevelInTheStickManSkin) {
    auto game = open(true);
    if (!driver) GTEST_SKIP() << "No OpenGL ES 2 through EGL here";
    ASSERT_TRUE(game);
    EXPECT_TRUE(matchesGoldenImage(driver->screenshot(), "aabb-stick-level-1", kTolerance));
}

TEST_F(AABBGoldenTest, FirstLevelInTheBallSet) {
    auto game = open(false);
    if (!driver) GTEST_SKIP() << "No OpenGL ES 2 through EGL here";
    ASSERT_TRUE(game);
    EXPECT_TRUE(matchesGoldenImage(driver->screenshot(), "aabb-ball-level-1", kTolerance));
}

} // namespace
