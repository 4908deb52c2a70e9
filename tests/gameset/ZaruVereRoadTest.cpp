// The ring game through the real launch, headless: the portal's play button opens it as the first game, the
// seeded scripted player fires through the gaps by mouse-style taps, a running frame with two rings and a
// ball in flight is compared with its golden picture, then a shot into a ring, the shake and the over
// scene. Set TAVIK_SCREENSHOT_DIR to keep the frames.
#include <gtest/gtest.h>

#include <cstdlib>

#include "GameSetRoadSupport.h"
#include "GameSetTestSupport.h"
#include "ZaruVerePlayer.h"
#include "appshell/AppShellTestSupport.h"
#include "gameset/GameSetPortalScene.h"
#include "gameset/GameSetSharedObject.h"
#include "gameset/games/ZaruVere/ZaruVereScene.h"
#include "platform/core/FileSystem.h"
#include "platform/graphics/UIImage.h"
#include "platform/host/HostTestDriver.h"
#include "platform/sprite/SKLabelNode.h"
#include "support/GoldenImage.h"

using gamesettest::shownScene;

namespace {

class ZaruVereRoadTest : public gamesettest::FirstGameTest {
protected:
    std::shared_ptr<ZaruVereScene> open() { return openFirstGame<ZaruVereScene>(kGameSetGameTypeZaruVere); }
    void snapshot(const std::string& name) {
        if (const char* dir = std::getenv("TAVIK_SCREENSHOT_DIR"))
            FileSystem::writeFileAtomically(std::string(dir) + "/" + name + ".png",
                                            UIImagePNGRepresentation(driver->screenshot()));
    }
    // The player's touches, as a mouse click low on the screen.
    void play(zaruvereplayer::Player& player, const ZaruVereScene& scene) {
        if (player.wantsToFire(scene))
            driver->tap(CGPointMake(207, 700));
        else
            driver->step(1.0 / 60);
    }
};

} // namespace

TEST_F(ZaruVereRoadTest, ThroughTheGapsToLevelSevenThenIntoARing) {
    auto game = open();
    if (!driver) GTEST_SKIP() << "No OpenGL ES 2 through EGL here";
    ASSERT_TRUE(game);
    snapshot("zaruvere-1-start");
    // Through the gaps up to level 7, into a ring at level 8.
    zaruvereplayer::Player player(21, 7);
    for (int frame = 0; frame < 60 * 60 && game->score() < 7; ++frame)
        play(player, *game);
    ASSERT_EQ(game->score(), 7);
    EXPECT_EQ(game->scoreLabel()->text(), "6");
    ASSERT_EQ(game->circles().size(), 2u);

    // Let the rings settle, then catch a clear shot a few frames into its flight.
    driver->step(1.0);
    for (int frame = 0; frame < 60 * 20 && !game->ball()->hasActions(); ++frame)
        play(player, *game);
    ASSERT_TRUE(game->ball()->hasActions());
    driver->step(5.0 / 60);
    const auto running = driver->screenshot();
    snapshot("zaruvere-2-running");
    EXPECT_TRUE(matchesGoldenImage(running, "zaruvere-running", {16, 0.01}));
    driver->step(0.4);
    ASSERT_EQ(game->score(), 8) << "touched a ring: " << game->hitMiss();

    for (int frame = 0; frame < 60 * 20 && !game->inMiss(); ++frame)
        play(player, *game);
    ASSERT_TRUE(game->inMiss());
    driver->step(0.5);
    snapshot("zaruvere-3-shake");
    driver->step(0.8);
    auto over = std::dynamic_pointer_cast<OverSceneV2>(shownScene());
    ASSERT_TRUE(over);
    EXPECT_EQ(over->score(), 7);
    EXPECT_EQ(game->score(), 7);
    snapshot("zaruvere-4-over");
}

// The layout on every device: a ball resting on the target touches no ring, a ball at the launcher lies
// outside the outermost (fourth) ring, and no frame's step of the ball is longer than its diameter plus a
// ring's thickness, so no shot passes a ring's solid part unseen. The step holds with a banner too: it
// shortens the scene, which brings the launcher's end of the flight (placed from the top) nearer the bottom
// while the rings stay where they are.
TEST_F(ZaruVereRoadTest, TheLayoutKeepsTheBallClearOfTheRingsAtBothEndsAndNeverStepsOverOne) {
    struct Row {
        const char* device;
        double banner; // points
    };
    for (const Row& row : {Row{"iphone6plus", 50}, Row{"ipad", 90}, Row{"iphone4", 50}}) {
        const char* device = row.device;
        SCOPED_TRACE(device);
        HostTestDriver::Options options;
        options.device = device;
        driver = HostTestDriver::launch(
            std::make_shared<gamesettest::FirstGameDelegate>(kGameSetGameTypeZaruVere), options);
        if (!driver) GTEST_SKIP() << "No OpenGL ES 2 through EGL here";
        driver->step(0.5);
        auto game =
            std::dynamic_pointer_cast<ZaruVereScene>(BaseMenuScene::getSceneByType(kGameSetGameTypeZaruVere));
        ASSERT_TRUE(game);
        std::dynamic_pointer_cast<GameSetGameViewController>(GameSetSharedObject::instance()->delegate())
            ->skView()
            ->presentScene(game);
        driver->step(0.1);
        const CGPoint centre = game->circleCentre();
        const CGPoint target = game->target()->position();
        const CGPoint ball = game->ball()->position();
        const double radius = game->ballInfo()->imageRect().size.width / 2;
        const double outermost = game->innerRadius(ZaruVereScene::kMaxRings - 1) + game->ringThickness();
        EXPECT_LT(std::hypot(target.x - centre.x, target.y - centre.y) + radius, game->innerRadius(0));
        EXPECT_GT(std::hypot(ball.x - centre.x, ball.y - centre.y) - radius, outermost);
        const double flight = std::hypot(target.x - ball.x, target.y - ball.y) + row.banner;
        const double lastFraction = 1.0 / (60 * game->ballDuration());
        const double longestStep = flight * (1 - (1 - lastFraction) * (1 - lastFraction));
        EXPECT_GT(2 * radius + game->ringThickness(), longestStep);
        // Everything on the screen.
        for (const auto& node :
             {std::shared_ptr<SKNode>(game->ball()), std::shared_ptr<SKNode>(game->launcher()),
              std::shared_ptr<SKNode>(game->scoreLabel())}) {
            const CGRect frame = node->calculateAccumulatedFrame();
            EXPECT_TRUE(CGRectContainsRect(CGRectMake(0, 0, game->size().width, game->size().height), frame));
        }
        EXPECT_GT(centre.y - outermost, game->launcher()->calculateAccumulatedFrame().origin.y +
                                            game->launcher()->calculateAccumulatedFrame().size.height);
        EXPECT_LT(centre.y + outermost, game->scoreLabel()->calculateAccumulatedFrame().origin.y);
        driver.reset();
        gamesettest::resetGameSet();
    }
}
