#pragma once
// Shared set-up of the game-set tests: a fresh sandbox and defaults, the built bundle, the manual clock, an
// English store-listed app, and a window with the games' SpriteKit view at the iPhone 6 Plus point size;
// and the roads: the app's own delegate launched through the host, as the program runs it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "AppDelegate.h"
#include "GameSetRoadSupport.h"
#include "ads/ADConfigInfo.h"
#include "ads/TavikAD.h"
#include "ads/VideoAD.h"
#include "appshell/AppShellTestSupport.h"
#include "appshell/Lauvio.h"
#include "engine/BaseGameViewControllerDelegate.h"
#include "engine/GameKitHelper.h"
#include "engine/TavikSKView.h"
#include "engine/TavikScene.h"
#include "engine/TavikSpriteNode.h"
#include "gameset/BaseGameSetSharedObject.h"
#include "gameset/BaseMenuScene.h"
#include "gameset/GameSetCategoryPortalScene.h"
#include "gameset/GameSetConfig.h"
#include "gameset/GameSetGameViewController.h"
#include "gameset/GameSetPortalScene.h"
#include "gameset/GameSetSharedObject.h"
#include "gameset/OverSceneV2.h"
#include "gameset/games/AABB/AABBScene.h"
#include "gameset/games/RavavuRev/RavavuRevScene.h"
#include "gameset/games/ReredazeDuro/ReredazeDuroScene.h"
#include "gameset/games/RuvuvIvid/RuvuvIvidScene.h"
#include "gameset/games/VovAzar/VovAzarScene.h"
#include "gameset/games/ZadeDaduvAdar/ZadeDaduvAdarScene.h"
#include "gameset/games/ZivarOz/ZivarOzScene.h"
#include "gameset/games/ZododozuvEdo/ZododozuvEdoScene.h"
#include "gameset/games/ZovorIvi/ZovorIviConfig.h"
#include "platform/core/Bundle.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/FileSystem.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Random.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"
#include "platform/core/Settings.h"
#include "platform/core/UserDefaults.h"
#include "platform/host/Host.h"
#include "platform/host/HostTestDriver.h"
#include "platform/sdk/AdNetworkSimulator.h"
#include "platform/sprite/SKAudioSink.h"
#include "platform/sprite/SKNode.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIWindow.h"
#include "support/HostDriving.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"

namespace gamesettest {

inline UserDefaults& defaults() {
    return UserDefaults::standardUserDefaults();
}

inline void setChinese(bool chinese) {
    defaults().setObject("AppleLanguages", Value(ValueArray{Value(chinese ? "zh-Hans" : "en")}));
}

// A game host that counts the scenes' requests to go home.
struct HomeHost : BaseGameViewControllerDelegate {
    int homes = 0;
    void showMoreGame() override {}
    void showLeaderboards() override {}
    void showAchievements() override {}
    void onRate() override {}
    void onShare(const std::shared_ptr<UIImage>&, const std::string&) override {}
    void onFeedback() override {}
    void backToHome() override { ++homes; }
    void turnOnBackgroundMusic() override {}
    void turnOffBackgroundMusic() override {}
};

// Writes down the sounds the scenes start.
struct RecordingSink : SKAudioSink {
    std::vector<std::string> played;
    double playSoundFileNamed(const std::string& name) override {
        played.push_back(name);
        return 0;
    }
};

inline void resetGameSet() {
    BaseGameSetSharedObject::resetForTesting();
    OverSceneV2::resetForTesting();
    ReredazeDuroScene::resetForTesting();
    RuvuvIvidScene::resetForTesting();
    RavavuRevScene::resetForTesting();
    BaseMenuScene::resetForTesting();
    GameSetConfig::resetForTesting();
    GameSetGameViewController::resetForTesting();
    GameSetCategoryPortalScene::resetForTesting();
    TavikScene::resetForTesting();
    TavikSpriteNode::resetForTesting();
    VideoAD::resetForTesting();
    ADConfigInfo::resetForTesting();
    GameKitHelper::resetForTesting();
    Lauvio::resetForTesting();
    TavikAD::resetForTesting();
    AABBScene::resetForTesting();
    ZododozuvEdoScene::resetForTesting();
    VovAzarScene::resetForTesting();
    ZivarOzScene::resetForTesting();
    ZadeDaduvAdarScene::resetForTesting();
    ZovorIviConfig::resetForTesting();
    AdNetworkSimulator::sharedInstance().resetForTesting();
}

class GameSetTest : public ::testing::Test {
public:
    static constexpr CGFloat kWidth = 414;
    static constexpr CGFloat kHeight = 736;

protected:
    void SetUp() override {
        ASSERT_TRUE(Sandbox::setDataDirectory(root + "/data"));
        Bundle::mainBundle().setBundlePath(TAVIK_BUNDLE_DIR);
        RunLoop::main().resetForTesting();
        RunLoop::main().useManualClock();
        UIApplication::sharedApplication().resetForTesting();
        NotificationCenter::defaultCenter().resetForTesting();
        DeviceProfile::resetForTesting();
        defaults().resetForTesting();
        resetGameSet();
        Random::seed(11);
        setChinese(false);
        // Nothing reaches a network: no store lookups.
        ASSERT_TRUE(Settings::shared().override("AppStoreLookupBaseURL", "http://127.0.0.1:9/"));
        defaults().setBool("LauvioDetectOnline", true);
        // Listed in the store: games show their own names.
        Lauvio::sharedInstance().setOnline(true);
        sink = std::make_shared<RecordingSink>();
        SKAudioSink::setShared(sink);
    }

    void TearDown() override {
        SKAudioSink::setShared(nullptr);
        view.reset();
        window.reset();
        resetGameSet();
        Settings::shared().resetForTesting();
        RunLoop::main().resetForTesting();
        UIApplication::sharedApplication().resetForTesting();
        defaults().resetForTesting();
        Bundle::mainBundle().resetForTesting();
    }

    // A window with the games' view.
    void makeView() {
        window = UIWindow::create({{0, 0}, {kWidth, kHeight}});
        window->makeKeyAndVisible();
        view = TavikSKView::viewWithFrame({{0, 0}, {kWidth, kHeight}});
        window->addSubview(view);
    }

    // A tap on a node of the shown scene, at its centre; then a few frames.
    void tapNode(const std::shared_ptr<SKNode>& node) {
        ASSERT_TRUE(node);
        auto scene = view->scene();
        ASSERT_TRUE(scene);
        const CGRect frame = node->calculateAccumulatedFrame();
        CGPoint centre =
            CGPointMake(frame.origin.x + frame.size.width / 2, frame.origin.y + frame.size.height / 2);
        if (auto parent = node->parent()) centre = scene->convertPointFromNode(centre, *parent);
        window->tapAt(CGPointMake(centre.x, kHeight - centre.y));
        RunLoop::main().runFor(1.0 / 60);
    }

    TempDir temp{"tavik-gameset"};
    const std::string root = temp.path();
    std::shared_ptr<RecordingSink> sink;
    std::shared_ptr<UIWindow> window;
    std::shared_ptr<TavikSKView> view;
};

// A road through the app: the program's own delegate (app/AppDelegate, with every class-load hook the
// program runs) launched headless on the manual clock, or in a window, with the full bundle and fresh
// game-set state. Set TAVIK_SCREENSHOT_DIR to keep the snapshots.
class AppRoadTest : public appshelltest::AppShellTest {
protected:
    void SetUp() override {
        AppShellTest::SetUp();
        Bundle::mainBundle().setBundlePath(TAVIK_BUNDLE_DIR);
        resetGameSet();
        appshelltest::setChinese(false);
        // No ad covers the road: every load fails, as the README's "ads off" file makes it.
        const std::string adsOff = std::string(TAVIK_FIXTURES_DIR) + "/ad-sim-off.json";
        const auto script = FileSystem::readFile(adsOff);
        ASSERT_TRUE(script);
        ASSERT_TRUE(FileSystem::writeFileAtomically(AdNetworkSimulator::scriptFilePath(), *script));
        ASSERT_TRUE(AdNetworkSimulator::sharedInstance().loadScriptFile(adsOff)) << "every entry is read";
    }
    void TearDown() override {
        driver.reset();
        resetGameSet();
        appshelltest::setChinese(false);
        AppShellTest::TearDown();
    }

    // False (the test skips) where nothing can be drawn with, or no window opens.
    bool launch(HostTestDriver::Options options) {
        driver = HostTestDriver::launch(AppDelegate::hostApp(), options);
        if (!driver) return false;
        driver->step(0.5);
        return true;
    }
    bool launch(const std::string& device = "iphone6plus") {
        HostTestDriver::Options options;
        options.device = device;
        return launch(options);
    }

    // The scene the game-set host shows.
    std::shared_ptr<SKScene> shownScene() {
        auto host =
            std::dynamic_pointer_cast<GameSetGameViewController>(GameSetSharedObject::instance()->delegate());
        return host && host->skView() ? host->skView()->scene() : nullptr;
    }
    void tapNode(const std::shared_ptr<SKNode>& node) { hostdriving::tapNode(*driver, node); }
    void snapshot(const std::string& name) { hostdriving::snapshot(*driver, name); }

    std::unique_ptr<HostTestDriver> driver;
};

// The frame and road tests of one game: the app launched headless on the iPhone 6 Plus with the game as its
// first game, fresh game-set state, English, the random source seeded with 5 (a test reseeds in its own
// SetUp when it needs another sequence).
class FirstGameTest : public appshelltest::AppShellTest {
protected:
    void SetUp() override {
        AppShellTest::SetUp();
        Bundle::mainBundle().setBundlePath(TAVIK_BUNDLE_DIR);
        resetGameSet();
        appshelltest::setChinese(false);
        Random::seed(5);
    }
    void TearDown() override {
        driver.reset();
        resetGameSet();
        AppShellTest::TearDown();
    }

    // The app showing its portal, `type` behind the play button; false where nothing can be drawn with.
    bool launchWithFirstGame(GameSetGameType type) {
        HostTestDriver::Options options;
        options.device = "iphone6plus";
        driver = HostTestDriver::launch(std::make_shared<FirstGameDelegate>(type), options);
        if (!driver) return false;
        driver->step(0.5);
        return true;
    }

    // The game behind the portal's play button, half a second after the tap; nullptr without OpenGL ES.
    template <class Scene> std::shared_ptr<Scene> openFirstGame(GameSetGameType type) {
        if (!launchWithFirstGame(type)) return nullptr;
        auto portal = std::dynamic_pointer_cast<GameSetPortalScene>(gamesettest::shownScene());
        if (!portal) return nullptr;
        const CGRect frame = portal->rateNode()->calculateAccumulatedFrame();
        driver->tap(portal->view()->convertPointToWindow(
            portal->convertPointToView(CGPointMake(CGRectGetMidX(frame), CGRectGetMidY(frame)))));
        driver->step(0.5);
        return std::dynamic_pointer_cast<Scene>(gamesettest::shownScene());
    }

    std::unique_ptr<HostTestDriver> driver;
};

} // namespace gamesettest
