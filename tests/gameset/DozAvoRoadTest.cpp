// DozAvo through the real launch, headless: the portal's play button builds it through the registry; the
// seeded player takes circles and dodges obstacles until it lets one by, and the over scene comes once with
// the best stored; the lanes sit above the banner's space; after a replay, a tap where the over scene's
// replay button was only changes a lane; and a running frame against its golden picture (set
// TAVIK_UPDATE_GOLDEN=1 to rewrite it).
#include <gtest/gtest.h>

#include <set>

#include "GamePlayers.h"
#include "GameSetTestSupport.h"
#include "ads/TavikAD.h"
#include "foundation/UIFont+Tavik.h"
#include "gameset/OverSceneV2.h"
#include "gameset/games/DozAvo/DozAvoScene.h"
#include "platform/sprite/SKLabelNode.h"
#include "support/GoldenImage.h"

using gamesettest::shownScene;

namespace {

constexpr double kDozAvoRoadFrame = 1.0 / 60;

class DozAvoRoadTest : public gamesettest::FirstGameTest {
protected:
    std::shared_ptr<DozAvoScene> open() { return openFirstGame<DozAvoScene>(kGameSetGameTypeDozAvo); }
    std::shared_ptr<DozAvoScene> shownGame() const {
        return std::dynamic_pointer_cast<DozAvoScene>(shownScene());
    }
    std::shared_ptr<OverSceneV2> shownOver() const {
        return std::dynamic_pointer_cast<OverSceneV2>(shownScene());
    }
    CGPoint windowPointOf(const std::shared_ptr<SKNode>& node) const {
        auto scene = node->scene();
        const CGRect frame = node->calculateAccumulatedFrame();
        CGPoint centre = CGPointMake(CGRectGetMidX(frame), CGRectGetMidY(frame));
        if (auto parent = node->parent()) centre = scene->convertPointFromNode(centre, *parent);
        return scene->view()->convertPointToWindow(scene->convertPointToView(centre));
    }
    // The hint's play button pressed, and half a second for its panel to close.
    void pressPlay(const std::shared_ptr<DozAvoScene>& game) {
        auto hint = game->alertNode();
        ASSERT_TRUE(hint);
        driver->tap(windowPointOf(hint->nodes().front()));
        driver->step(0.5);
        ASSERT_TRUE(game->isGameStart());
    }
    // An obstacle of the red half put on the red car: the game ends, and the over scene follows.
    void crash(const std::shared_ptr<DozAvoScene>& game) {
        for (int pair = 0; pair < 50; ++pair) {
            for (const auto& child : game->bgLayer()->children()) {
                if (child->name() != DozAvoScene::kItemName || DozAvoScene::isAward(*child)) continue;
                child->setPosition(game->bgLayer()->convertPointFromNode(game->redCar()->position(), *game));
                driver->step(1.5);
                return;
            }
            game->drawObstacle();
        }
    }
};

} // namespace

TEST_F(DozAvoRoadTest, TheSeededPlayerChangesLanesForEveryItemUntilItMisses) {
    BaseGameSetSharedObject::instance()->setScore(10, "DozAvos");
    auto game = open();
    if (!driver) GTEST_SKIP() << "No OpenGL ES 2 through EGL here";
    ASSERT_TRUE(game);
    std::set<SKScene*> overScenes;
    std::int64_t lanesChanged = 0;
    bool wasLeft = DozAvoScene::isLeft(*game->redCar());
    for (int frame = 0; frame < 60 * 120 && !shownOver(); ++frame) {
        gameplayers::playDozAvoToTwenty(*driver, frame);
        if (DozAvoScene::isLeft(*game->redCar()) != wasLeft) {
            wasLeft = !wasLeft;
            ++lanesChanged;
        }
        driver->step(kDozAvoRoadFrame);
    }
    ASSERT_TRUE(shownOver()) << "the player let a circle by";
    EXPECT_GE(game->score(), 20);
    EXPECT_GT(lanesChanged, 5);
    const auto score = game->score();
    for (int frame = 0; frame < 60 * 3; ++frame) {
        if (auto over = shownOver()) overScenes.insert(over.get());
        driver->step(kDozAvoRoadFrame);
    }
    EXPECT_EQ(overScenes.size(), 1u);
    EXPECT_EQ(shownOver()->score(), score);
    EXPECT_EQ(BaseGameSetSharedObject::instance()->scoreForKey("DozAvos"), score) << "higher: stored";
}

TEST_F(DozAvoRoadTest, TheLanesSitAboveTheBannersSpace) {
    if (!launchWithFirstGame(kGameSetGameTypeDozAvo)) GTEST_SKIP() << "No OpenGL ES 2 through EGL here";
    auto build = [] {
        return std::dynamic_pointer_cast<DozAvoScene>(BaseMenuScene::getSceneByType(kGameSetGameTypeDozAvo));
    };
    TavikAD::enableBannerAD();
    ASSERT_EQ(TavikAD::bannerADHeightConsiderPay(), 50);
    auto with = build();
    TavikAD::disableBannerAD();
    auto without = build();
    ASSERT_TRUE(with && without);
    for (const auto& car : {with->redCar(), with->blueCar()})
        EXPECT_EQ(car->position().y - without->redCar()->position().y, 50);
}

TEST_F(DozAvoRoadTest, AfterAReplayATapWhereReplayWasOnlyChangesALane) {
    auto game = open();
    if (!driver) GTEST_SKIP() << "No OpenGL ES 2 through EGL here";
    ASSERT_TRUE(game);
    pressPlay(game);
    crash(game);
    auto over = shownOver();
    ASSERT_TRUE(over);
    auto replay = over->buttonNamed("replay");
    ASSERT_TRUE(replay);
    const CGPoint replayPoint = windowPointOf(replay);
    driver->tap(replayPoint);
    driver->step(0.5);
    auto next = shownGame();
    ASSERT_TRUE(next);
    ASSERT_NE(next, game);
    pressPlay(next);
    auto host = gameplayers::host();
    ASSERT_TRUE(host);
    EXPECT_NE(host->sceneDelegate(), std::dynamic_pointer_cast<TavikSceneDelegate>(over))
        << "the over scene let go of the host";
    EXPECT_TRUE(next->view()->gestureRecognizers().empty()) << "and took its recognizers along";

    const bool redLeft = DozAvoScene::isLeft(*next->redCar());
    const bool blueLeft = DozAvoScene::isLeft(*next->blueCar());
    driver->tap(replayPoint);
    driver->step(0.5);
    EXPECT_EQ(shownScene(), next) << "no second replay";
    const int changed = int(DozAvoScene::isLeft(*next->redCar()) != redLeft) +
                        int(DozAvoScene::isLeft(*next->blueCar()) != blueLeft);
    EXPECT_EQ(changed, 1);
}

TEST_F(DozAvoRoadTest, ARunningFrameMatchesItsGolden) {
    UIFontTavik::registerAppFonts();
    auto game = open();
    if (!driver) GTEST_SKIP() << "No OpenGL ES 2 through EGL here";
    ASSERT_TRUE(game);
    for (int frame = 0; frame < 60 * 20 && game->score() < 3; ++frame) {
        gameplayers::playDozAvo(*driver, frame);
        driver->step(kDozAvoRoadFrame);
    }
    ASSERT_GE(game->score(), 3);
    ASSERT_FALSE(game->isGameOver());
    // Soft edges: the exhaust's particles and the tilting cars.
    EXPECT_TRUE(matchesGoldenImage(driver->screenshot(), "dozavo-running", {16, 0.01}));
}
