// AABB's first level running in each skin, as the host draws it at scale 1 on the iPhone 6 Plus screen,
// against golden images. Set TAVIK_UPDATE_GOLDEN=1 to rewrite them.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "GameSetTestSupport.h"
#include "gameset/games/AABB/AABBScene.h"
#include "support/GoldenImage.h"

namespace aabbgoldentest {

namespace {

// A skin and the golden image of its first level.
struct Skin {
    const char* name;
    bool stickMan;
    const char* golden;
    friend void PrintTo(const Skin& c, std::ostream* out) { *out << c.name; }
};

const Skin kSkins[] = {
    {"StickMan", true, "aabb-stick-level-1"},
    {"BallSet", false, "aabb-ball-level-1"},
};

class AABBGoldenTest : public gamesettest::AppRoadTest, public ::testing::WithParamInterface<Skin> {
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

TEST_P(AABBGoldenTest, FirstLevel) {
    auto game = open(GetParam().stickMan);
    if (!driver) GTEST_SKIP() << "No OpenGL ES 2 through EGL here";
    ASSERT_TRUE(game);
    EXPECT_TRUE(matchesGoldenImage(driver->screenshot(), GetParam().golden, kTolerance));
}

INSTANTIATE_TEST_SUITE_P(Skins, AABBGoldenTest, ::testing::ValuesIn(kSkins),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

} // namespace aabbgoldentest
