#pragma once
// Shared set-up of the root controller's ad tests: a fresh sandbox and user defaults, the manual clock
// with a pinned wall time, fresh simulated networks, the launch of the root controller in a visible
// window with a first screen, and screens that write down the banner statuses they hear.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ads/ADConfigClient.h"
#include "ads/ADConfigInfo.h"
#include "ads/TavikAD.h"
#include "ads/TavikADDelegate.h"
#include "foundation/ControllerHooks.h"
#include "foundation/UIDeviceHardware.h"
#include "platform/core/Bundle.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"
#include "platform/core/Settings.h"
#include "platform/core/UserDefaults.h"
#include "platform/sdk/AdNetworkSimulator.h"
#include "platform/sdk/GADBannerView.h"
#include "platform/sdk/GADInterstitial.h"
#include "platform/sdk/GADRewardBasedVideoAd.h"
#include "platform/sdk/STAStartAppSDK.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UITransitioningViewController.h"
#include "platform/ui/UIView.h"
#include "platform/ui/UIWindow.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"

namespace tavikadtest {

// 2001-01-01 plus 500,000,000 seconds, so absolute times are easy to read.
inline constexpr double kWallTime = 978307200.0 + 5e8;
inline constexpr double kAbsoluteStart = 5e8;

// A screen that may hold the banner; with `listens` it implements ADStatusChange and keeps the statuses.
class BannerScreen : public UITransitioningViewController, public TavikADDelegate {
public:
    explicit BannerScreen(bool listens = true) : listens_(listens) {}
    bool ADStatusChange(long status) override {
        if (!listens_) return false;
        statuses.push_back(status);
        return true;
    }
    std::vector<long> statuses;

private:
    bool listens_;
};

// A rewarded-video requester; with `listens` it implements rewardedVideoHasFinished.
class VideoRequester : public TavikADDelegate {
public:
    explicit VideoRequester(bool listens = true) : listens_(listens) {}
    bool rewardedVideoHasFinished(bool finished) override {
        if (!listens_) return false;
        rewards.push_back(finished);
        return true;
    }
    std::vector<bool> rewards;

private:
    bool listens_;
};

struct LaunchOptions {
    bool cacheInterstitial = false;
    std::optional<std::string> startAppID = std::nullopt;
    long long rewardedMax = -1;
    std::optional<std::string> rewardedID = "ca-app-pub-1/video";
    std::optional<std::string> nativeID = "ca-app-pub-1/native";
};

class TavikADAdTest : public ::testing::Test {
protected:
    void SetUp() override {
        temp.emplace("tavik-ads");
        sandbox = temp->path();
        ASSERT_TRUE(Sandbox::setDataDirectory(sandbox));
        Bundle::mainBundle().setBundlePath(TAVIK_BUNDLE_DIR);
        Settings::shared().resetForTesting();
        UserDefaults::standardUserDefaults().resetForTesting();
        loop().resetForTesting();
        loop().useManualClock();
        loop().setWallTime(kWallTime);
        DeviceProfile::resetForTesting();
        UIApplication::sharedApplication().resetForTesting();
        UIDevice::currentDevice().resetForTesting();
        UIDeviceHardware::resetForTesting();
        NotificationCenter::defaultCenter().resetForTesting();
        ControllerHooks::sharedInstance().resetForTesting();
        TavikAD::resetForTesting();
        ADConfigInfo::resetForTesting();
        ADConfigClient::resetForTesting();
        AdNetworkSimulator::sharedInstance().resetForTesting();
        GADRewardBasedVideoAd::sharedInstance().resetForTesting();
        STAStartAppSDK::sharedInstance().resetForTesting();
        // Not the first launch, and the store has this version: splashes are allowed by these two.
        TavikAD::hooks() = {};
        TavikAD::hooks().hasUsedApp = [this] { return hasUsedApp; };
        TavikAD::hooks().setHasUsedApp = [this](bool used) { hasUsedApp = used; };
        TavikAD::hooks().offlineRelease = [this] { return offlineRelease; };
    }
    void TearDown() override {
        TavikAD::resetForTesting();
        TavikAD::hooks() = {};
        ControllerHooks::sharedInstance().resetForTesting();
        ADConfigClient::resetForTesting();
        ADConfigClient::hooks() = {};
        ADConfigInfo::resetForTesting();
        GADRewardBasedVideoAd::sharedInstance().resetForTesting();
        STAStartAppSDK::sharedInstance().resetForTesting();
        AdNetworkSimulator::sharedInstance().resetForTesting();
        NotificationCenter::defaultCenter().resetForTesting();
        window.reset();
        loop().resetForTesting();
        UIApplication::sharedApplication().resetForTesting();
        UserDefaults::standardUserDefaults().resetForTesting();
        Settings::shared().resetForTesting();
        temp.reset();
    }

    static RunLoop& loop() { return RunLoop::main(); }
    static AdNetworkSimulator& simulator() { return AdNetworkSimulator::sharedInstance(); }
    static ADConfigInfo& config() { return ADConfigInfo::sharedInstance(); }
    // Seconds since the pinned start on the absolute-time clock.
    static double elapsed() { return TavikAD::absoluteTimeNow() - kAbsoluteStart; }

    // The factory, the root in a visible window of the device's size and a first screen on it.
    std::shared_ptr<TavikAD> launch(const LaunchOptions& options = {}) {
        root = TavikAD::initADNavigation("ca-app-pub-1/banner", "ca-app-pub-1/inter",
                                         options.cacheInterstitial, options.rewardedID, options.rewardedMax,
                                         options.nativeID, options.startAppID);
        window = UIWindow::create(UIScreen::mainScreen().bounds());
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        first = std::make_shared<BannerScreen>();
        root->UINavigationController::pushViewController(first, false);
        loop().runPending();
        return root;
    }

    int adMobInterstitialsMade() const {
        return simulator().count(AdNetworks::AdMob, AdKinds::Interstitial, "initWithAdUnitID:");
    }
    // The controller presented from the root now, if any.
    std::shared_ptr<UIViewController> presentedAd() const {
        return root ? root->presentedViewController() : nullptr;
    }
    // Closes the full-screen ad on show, as its close button does.
    void closeAd() {
        if (auto ad = std::dynamic_pointer_cast<AdPlaceholderViewController>(presentedAd())) ad->closeAd();
        loop().runPending();
    }

    // Made afresh by each SetUp and removed by its TearDown: a test may run both again for another case.
    std::optional<TempDir> temp;
    std::string sandbox;
    bool hasUsedApp = true;
    bool offlineRelease = false;
    std::shared_ptr<TavikAD> root;
    std::shared_ptr<UIWindow> window;
    std::shared_ptr<BannerScreen> first;
};

} // namespace tavikadtest
