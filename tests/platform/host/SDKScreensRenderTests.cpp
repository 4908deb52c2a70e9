// The simulated SDKs' screens drawn by the real renderer: the Game Center leaderboard screen and a video
// network's full-screen ad. With TAVIK_SHOT_DIR set, the frames are also written there as PNGs.

#include "HostTestSupport.h"

#include <cstdlib>
#include <filesystem>

#include "platform/core/FileSystem.h"
#include "platform/sdk/AdNetworkSimulator.h"
#include "platform/sdk/GKGameCenterViewController.h"
#include "platform/sdk/GKLocalPlayer.h"
#include "platform/sdk/GKScore.h"
#include "platform/sdk/GameCenterSimulator.h"
#include "platform/sdk/VungleSDK.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIViewController.h"
#include "support/PixelExpectations.h"

namespace {

// Does nothing unless the variable is set and there is an image, so an ordinary run writes no
// files. `name` is joined to the directory as a plain file name.
void keep(const std::shared_ptr<UIImage>& image, const std::string& name) {
    const char* dir = std::getenv("TAVIK_SHOT_DIR");
    if (!dir || !image) return;
    FileSystem::writeFileAtomically((std::filesystem::path(dir) / name).string(),
                                    UIImagePNGRepresentation(image));
}

} // namespace

class SDKScreensRenderTest : public HostTest {
protected:
    // These simulators are shared by the whole process, so scores, players or scripted ads from an
    // earlier test would otherwise still be there when this one starts.
    void SetUp() override {
        HostTest::SetUp();
        GameCenterSimulator::sharedInstance().resetForTesting();
        GKLocalPlayer::localPlayer()->resetForTesting();
        AdNetworkSimulator::sharedInstance().resetForTesting();
        VungleSDK::sharedSDK().resetForTesting();
    }
    // The same four are reset again afterwards, so that tests outside this fixture don't inherit
    // what these ones set up.
    void TearDown() override {
        HostTest::TearDown();
        GameCenterSimulator::sharedInstance().resetForTesting();
        GKLocalPlayer::localPlayer()->resetForTesting();
        VungleSDK::sharedSDK().resetForTesting();
        AdNetworkSimulator::sharedInstance().resetForTesting();
    }
    // A window of the driver's phone screen (320 x 480) whose root controller is `root`.
    std::shared_ptr<BlockAppDelegate> appWithRoot(const std::shared_ptr<UIViewController>& root) {
        auto app = std::make_shared<BlockAppDelegate>();
        app->frame = CGRectMake(0, 0, 320, 480);
        // The lambda holds its own shared pointer to `root`, which keeps the controller alive
        // until the window is built.
        app->build = [root](UIWindow& window) { window.setRootViewController(root); };
        return app;
    }
};

TEST_F(SDKScreensRenderTest, GameCenterLeaderboardScreen) {
    auto& simulator = GameCenterSimulator::sharedInstance();
    simulator.setDelay(0);
    simulator.setPlayer("G:1", "Ann");
    auto root = std::make_shared<UIViewController>();
    auto app = appWithRoot(root);
    LAUNCH_OR_SKIP(app, CGSizeMake(320, 480));
    // In GameKit, assigning the handler is what begins sign-in. It is null because the test has no
    // use for the outcome, and the step that follows gives sign-in time to run before scores are
    // reported.
    GKLocalPlayer::localPlayer()->setAuthenticateHandler(nullptr);
    driver->step(0.1);
    // The first element spells out `std::pair` because the list's type is deduced from it; the
    // second can then be bare braces.
    for (auto [board, value] :
         {std::pair{"com.tavik.gameset.DaroriraRava", 1280}, {"com.tavik.gameset.RarodUver", 42}}) {
        auto score = GKScore::initWithLeaderboardIdentifier(board);
        score->setValue(value);
        GKScore::reportScores({score}, nullptr);
    }
    simulator.storeAchievement("first.win", 100);
    driver->step(0.1);
    auto screen = GKGameCenterViewController::create();
    screen->setViewState(GKGameCenterViewControllerState::Default);
    root->presentViewController(screen, false);
    driver->step(0.5);
    auto image = driver->screenshot();
    ASSERT_NE(image, nullptr);
    // Kept before the colour and text checks, so the frame is still written when one of them
    // fails.
    keep(image, "gamecenter-leaderboards.png");
    // The bar is near-white, the list's background light grey, a row white.
    EXPECT_GT(pixelAt(image, 160, 30)[0], 240);
    // Rows count from 0, so this is the fourth; `at` throws if the list is shorter, which fails
    // the test.
    EXPECT_EQ(screen->rowTexts().at(3), "com.tavik.gameset.DaroriraRava   1280");
}

TEST_F(SDKScreensRenderTest, VideoAdPlaceholder) {
    // Scripted before the SDK starts, so the outcome is already waiting; the 0.2 step after the
    // start outlasts the 0.1 given here.
    AdNetworkSimulator::sharedInstance().script(AdNetworks::Vungle, AdKinds::Video, {AdOutcome::fill(0.1)});
    auto root = std::make_shared<UIViewController>();
    auto app = appWithRoot(root);
    LAUNCH_OR_SKIP(app, CGSizeMake(320, 480));
    auto& sdk = VungleSDK::sharedSDK();
    sdk.startWithAppId("vungle-app");
    driver->step(0.2);
    ASSERT_TRUE(sdk.isAdPlayable());
    AdError error;
    // An assertion, because without a playing ad the screenshot would only show the empty root
    // controller.
    ASSERT_TRUE(sdk.playAd(root, {{"incentivized", true}}, &error));
    driver->step(0.5);
    auto image = driver->screenshot();
    ASSERT_NE(image, nullptr);
    keep(image, "vungle-video.png");
    // Vungle's purple fills the screen.
    const auto middle = pixelAt(image, 20, 400);
    EXPECT_EQ(UIScreen::mainScreen().bounds().size.width, 320);
    // Blue and red are compared with green rather than with exact values: if green is 60, blue
    // must be above 120 and red above 100. White, grey or black has equal channels and fails both
    // checks.
    EXPECT_GT(middle[2], middle[1] + 60);
    EXPECT_GT(middle[0], middle[1] + 40);
}
