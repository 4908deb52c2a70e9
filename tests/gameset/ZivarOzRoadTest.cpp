// The seesaw through the real launch, headless: the portal's play button builds it through the registry,
// the seeded scripted player balances it with taps through a level into the next scene (one level up, the
// mode the process queue had next), then throws the level and the over scene shows the level reached. And
// running frames of the people and the bomb modes compared with their golden pictures. Set
// TAVIK_SCREENSHOT_DIR to keep the frames.
#include <gtest/gtest.h>

#include <cstdlib>

#include "GameSetRoadSupport.h"
#include "GameSetTestSupport.h"
#include "ZivarOzPlayer.h"
#include "gameset/OverSceneV2.h"
#include "gameset/games/ZivarOz/ZivarOzScene.h"
#include "platform/core/FileSystem.h"
#include "platform/graphics/UIImage.h"
#include "platform/host/HostTestDriver.h"
#include "platform/sprite/SKLabelNode.h"
#include "platform/sprite/SKView.h"
#include "support/GoldenImage.h"

namespace zivarozroadtest {

using gamesettest::shownScene;

namespace {

constexpr double kFrame = 1.0 / 60;

class ZivarOzRoadTest : public gamesettest::FirstGameTest {
protected:
    void SetUp() override {
        FirstGameTest::SetUp();
        // The run opens with the heavy ball, then the bomb.
        Random::seed(3);
    }
    std::shared_ptr<ZivarOzScene> open() { return openFirstGame<ZivarOzScene>(kGameSetGameTypeZivarOz); }
    std::shared_ptr<ZivarOzScene> shownGame() const {
        return std::dynamic_pointer_cast<ZivarOzScene>(shownScene());
    }
    void snapshot(const std::string& name) {
        if (const char* dir = std::getenv("TAVIK_SCREENSHOT_DIR"))
            FileSystem::writeFileAtomically(std::string(dir) + "/" + name + ".png",
                                            UIImagePNGRepresentation(driver->screenshot()));
    }
    // One frame with the player's tap, as a mouse click.
    void play(zivarozplayer::Player& player) {
        auto game = shownGame();
        if (game) {
            if (const auto at = player.tapPoint(*game)) {
                driver->tap(game->view()->convertPointToWindow(game->convertPointToView(*at)));
                return;
            }
        }
        driver->step(kFrame);
    }
    // A scene of `level` playing `mode`, shown in the games' view in place of the one there.
    std::shared_ptr<ZivarOzScene> showMode(std::int64_t mode, std::int64_t level) {
        auto shown = shownScene();
        if (!shown || !shown->view()) return nullptr;
        ZivarOzScene::levelQueue().push_front(mode);
        auto scene = std::make_shared<ZivarOzScene>();
        if (!scene->initWithSize(shown->size(), level)) return nullptr;
        shown->view()->presentScene(scene);
        return scene;
    }
};

} // namespace

TEST_F(ZivarOzRoadTest, TheSeededPlayerPassesALevelIntoTheNextSceneThenTheRunEndsAtTheLevelReached) {
    auto game = open();
    if (!driver) GTEST_SKIP() << "No OpenGL ES 2 through EGL here";
    ASSERT_TRUE(game);
    EXPECT_EQ(game->score(), 0);
    EXPECT_EQ(ZivarOzScene::levelQueue().size(), 11u) << "twelve queued, the first taken";
    const std::int64_t nextMode = ZivarOzScene::levelQueue().front();
    snapshot("zivaroz-1-start");

    zivarozplayer::Player player(5, 1);
    for (int frame = 0; frame < 60 * 60 && shownGame() == game; ++frame)
        play(player);
    ASSERT_TRUE(game->isPassed()) << "mode " << game->mode()
                                  << (game->isGameOver() ? ", lost" : ", still on");
    auto next = shownGame();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->score(), 1);
    EXPECT_EQ(next->scoreLabel()->text(), "1");
    EXPECT_EQ(next->mode(), nextMode);
    driver->step(1.0);
    snapshot("zivaroz-2-next-level");

    // From level 1 on the player throws the level.
    for (int frame = 0; frame < 60 * 60 && !std::dynamic_pointer_cast<OverSceneV2>(shownScene()); ++frame)
        play(player);
    auto over = std::dynamic_pointer_cast<OverSceneV2>(shownScene());
    ASSERT_TRUE(over);
    EXPECT_EQ(over->score(), 1);
    EXPECT_TRUE(next->isGameOver());
    snapshot("zivaroz-3-over");
}

TEST_F(ZivarOzRoadTest, RunningFramesOfThePeopleAndTheBombModesLookAsTheyShould) {
    if (!launchWithFirstGame(kGameSetGameTypeZivarOz)) GTEST_SKIP() << "No OpenGL ES 2 through EGL here";
    struct Row {
        std::int64_t mode;
        const char* golden;
        double seconds;
    };
    for (const Row& row : {Row{ZivarOzScene::kPeopleMode, "zivaroz-people", 5.0},
                           Row{ZivarOzScene::kBombMode, "zivaroz-bomb", 2.0}}) {
        SCOPED_TRACE(row.golden);
        Random::seed(5);
        auto scene = showMode(row.mode, 6);
        ASSERT_TRUE(scene);
        // Two bubbles on their way up, under either side.
        const CGPoint centre = scene->plankNode()->position();
        const double w = scene->plankNode()->size().width;
        driver->step(row.seconds - 0.5);
        for (const double side : {-0.3, 0.3})
            driver->tap(scene->view()->convertPointToWindow(scene->convertPointToView(
                CGPointMake(centre.x + side * w, scene->touchNode()->position().y))));
        driver->step(0.5);
        ASSERT_EQ(shownScene(), scene);
        EXPECT_FALSE(scene->isGameOver());
        const auto frame = driver->screenshot();
        snapshot(row.golden);
        EXPECT_TRUE(matchesGoldenImage(frame, row.golden, {16, 0.01}));
    }
}

} // namespace zivarozroadtest
