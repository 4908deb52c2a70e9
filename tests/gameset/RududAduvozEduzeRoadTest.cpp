// The colour wheel through the real launch, headless: the registry's scene shown in the host, started and
// played by mouse-style taps, a running frame compared with its golden picture, then the needle let pass and
// the over scene. Set TAVIK_SCREENSHOT_DIR to keep the frames.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>

#include "GameSetTestSupport.h"
#include "ads/ADConfigClient.h"
#include "appshell/AppShellTestSupport.h"
#include "gameset/GameSetSharedObject.h"
#include "gameset/games/RududAduvozEduze/RududAduvozEduzeScene.h"
#include "platform/core/FileSystem.h"
#include "platform/graphics/UIImage.h"
#include "platform/host/HostTestDriver.h"
#include "platform/sprite/SKLabelNode.h"
#include "support/GoldenImage.h"

namespace {

// Plays through the launched host and its driver, so the taps and the screenshots take the same
// way as in the running program. The test reads the needle and the target from the scene to choose
// when to tap.
class RududAduvozEduzeRoadTest : public gamesettest::FirstGameTest {
protected:
    void SetUp() override {
        FirstGameTest::SetUp();
        // Seeded before anything launches, so that a run repeats and the running frame can match
        // its stored picture.
        Random::seed(3);
    }

    bool launch() { return launchWithFirstGame(kGameSetGameTypeDaroriraRava); }
    std::shared_ptr<GameSetGameViewController> host() {
        return std::dynamic_pointer_cast<GameSetGameViewController>(
            GameSetSharedObject::instance()->delegate());
    }
    std::shared_ptr<SKScene> shownScene() { return host() ? host()->skView()->scene() : nullptr; }
    void snapshot(const std::string& name, const std::shared_ptr<UIImage>& image) {
        if (const char* dir = std::getenv("TAVIK_SCREENSHOT_DIR"))
            FileSystem::writeFileAtomically(std::string(dir) + "/" + name + ".png",
                                            UIImagePNGRepresentation(image));
    }
    // One fixed point will do, because a tap is judged by where the needle is, not by where the
    // tap lands.
    void click() { driver->tap(CGPointMake(207, 690)); }
};

} // namespace

TEST_F(RududAduvozEduzeRoadTest, StartTapAroundTheWheelAndLetTheNeedlePass) {
    if (!launch()) GTEST_SKIP() << "No OpenGL ES 2 through EGL here";
    ASSERT_TRUE(host());
    auto game = std::dynamic_pointer_cast<RududAduvozEduzeScene>(BaseMenuScene::getSceneByType(1));
    ASSERT_TRUE(game);
    host()->skView()->presentScene(game);
    driver->step(0.2);
    snapshot("wheel-1-waiting", driver->screenshot());

    click();
    ASSERT_FALSE(game->tip());
    int scored = 0;
    for (int frame = 0; frame < 1200 && scored < 3; ++frame) {
        const double centre = double(game->colorIndex()) * game->anglePerRotation();
        // The remainder folds whole turns away. With four sectors and target 3 the centre is 1.5π;
        // a needle at −0.5π gives −2π, which folds to 0.
        const double off = std::remainder(game->needle()->zRotation() - centre, 2 * std::numbers::pi);
        if (std::fabs(off) < game->anglePerRotation() / 4) {
            click();
            // No frame is stepped after a tap, so the next pass measures the same needle against
            // the newly chosen target.
            ++scored;
        } else {
            driver->step(1.0 / 60);
        }
    }
    ASSERT_EQ(game->score(), 3);
    EXPECT_EQ(game->scoreLabel()->text(), "3");
    driver->step(0.25);
    ASSERT_FALSE(game->isGameOver());
    const auto running = driver->screenshot();
    snapshot("wheel-2-running", running);
    EXPECT_TRUE(matchesGoldenImage(running, "gameset_wheel_running", {12, 0.004}));

    // 240 frames are four seconds. Even at the slowest starting speed, 1.2π a second, a turn takes
    // 1.67 s, so the needle must cross its target and leave it.
    for (int frame = 0; frame < 240 && !game->isGameOver(); ++frame)
        driver->step(1.0 / 60);
    ASSERT_TRUE(game->isGameOver());
    driver->step(1.2);
    auto over = std::dynamic_pointer_cast<OverSceneV2>(shownScene());
    ASSERT_TRUE(over);
    EXPECT_EQ(over->score(), 3);
    snapshot("wheel-3-over", driver->screenshot());
}
