// Where two games place their pieces on the device profiles, launched through the real app: the stick game's
// column borders run along the columns on every profile, and on the iPhone 4 AABB's needles stay clear of
// the level number while the dial turns them past the top. Set TAVIK_SCREENSHOT_DIR to keep the pictures.
#include <gtest/gtest.h>

#include <string>

#include "GameSetTestSupport.h"
#include "gameset/games/AABB/AABBScene.h"
#include "gameset/games/RarodUver/RarodUverScene.h"
#include "platform/sprite/SKLabelNode.h"
#include "platform/sprite/SKSpriteNode.h"

namespace gameprofilegeometrytest {

namespace {

constexpr double kFrame = 1.0 / 60;

// The bounding box in the scene of what the node draws, the turns of its parents included.
CGRect drawnRectInScene(const SKNode& node) {
    const CGRect r = node.contentRect();
    auto scene = node.scene();
    if (CGRectIsNull(r) || !scene) return CGRectNull;
    CGRect box = CGRectNull;
    for (const CGPoint corner :
         {CGPointMake(CGRectGetMinX(r), CGRectGetMinY(r)), CGPointMake(CGRectGetMaxX(r), CGRectGetMinY(r)),
          CGPointMake(CGRectGetMinX(r), CGRectGetMaxY(r)), CGPointMake(CGRectGetMaxX(r), CGRectGetMaxY(r))}) {
        const CGPoint p = scene->convertPointFromNode(corner, node);
        box = CGRectUnion(box, CGRectMake(p.x, p.y, 0, 0));
    }
    return box;
}

class GameProfileGeometryTest : public gamesettest::AppRoadTest {
protected:
    // The game on the profile as the menu opens it, the guide already seen.
    template <class Scene> std::shared_ptr<Scene> open(const std::string& device, GameSetGameType type) {
        if (!launch(device)) return nullptr;
        BaseGameSetSharedObject::instance()->setGuided(true);
        auto portal = shownScene();
        auto game = std::dynamic_pointer_cast<Scene>(BaseMenuScene::getSceneByType(type));
        if (!portal || !portal->view() || !game) return nullptr;
        portal->view()->presentScene(game);
        driver->step(0.5);
        return game;
    }
};

class StickGameBordersTest : public GameProfileGeometryTest,
                             public ::testing::WithParamInterface<const char*> {};

// A border hugs one side of its column from outside, from the column's foot to its top, never above it.
TEST_P(StickGameBordersTest, BordersRunAlongTheirColumns) {
    auto game = open<RarodUverScene>(GetParam(), kGameSetGameTypeRarodUver);
    if (!driver) GTEST_SKIP() << "No OpenGL ES 2 through EGL here";
    ASSERT_TRUE(game);
    ASSERT_EQ(game->blockNodeArray().size(), 2u);
    for (const auto& block : game->blockNodeArray()) {
        const CGRect column = drawnRectInScene(*block);
        ASSERT_GT(column.size.height, 0);
        int borders = 0;
        for (const auto& child : block->children()) {
            if (child == RarodUverScene::awardNodeOf(*block)) continue;
            const CGRect border = drawnRectInScene(*child);
            SCOPED_TRACE(testing::Message() << "border " << NSStringFromCGRect(border) << " of column "
                                            << NSStringFromCGRect(column));
            EXPECT_NEAR(CGRectGetMinY(border), CGRectGetMinY(column), 1e-6);
            EXPECT_NEAR(CGRectGetMaxY(border), CGRectGetMaxY(column), 1e-6);
            const bool left = CGRectGetMidX(border) < CGRectGetMidX(column);
            EXPECT_NEAR(left ? CGRectGetMaxX(border) : CGRectGetMinX(border),
                        left ? CGRectGetMinX(column) : CGRectGetMaxX(column), 1e-6);
            ++borders;
        }
        EXPECT_EQ(borders, 2);
    }
    hostdriving::snapshot(*driver, std::string("rarod-") + GetParam());
}

INSTANTIATE_TEST_SUITE_P(Profiles, StickGameBordersTest, ::testing::Values("iphone6plus", "ipad", "iphone4"),
                         [](const auto& info) { return std::string(info.param); });

// Level 1 turns four needles a quarter turn a second: within two seconds each points straight up once.
TEST_F(GameProfileGeometryTest, AABBNeedlesPassTheTopClearOfTheLevelNumberOnTheIPhone4) {
    auto game = open<AABBScene>("iphone4", kGameSetGameTypeAABB);
    if (!driver) GTEST_SKIP() << "No OpenGL ES 2 through EGL here";
    ASSERT_TRUE(game && game->levelLabel() && game->star());
    ASSERT_EQ(game->supportNodes().size(), 4u);
    const CGRect level = drawnRectInScene(*game->levelLabel());
    for (int frame = 0; frame < 120; ++frame) {
        for (const auto& needle : game->supportNodes()) {
            const CGRect pin = drawnRectInScene(*needle);
            ASSERT_FALSE(CGRectIntersectsRect(pin, level))
                << "frame " << frame << ": the needle " << NSStringFromCGRect(pin)
                << " over the level number " << NSStringFromCGRect(level);
        }
        // The picture with a needle straight up, as the turn started there half a second before the first
        // frame.
        if (frame == 30) hostdriving::snapshot(*driver, "aabb-iphone4");
        driver->step(kFrame);
    }
}

} // namespace

} // namespace gameprofilegeometrytest
