#pragma once
// Shared set-up of the app shell's tests: a fresh sandbox, a bundle folder with the app's settings and a
// chosen Info.plist (the built bundle's by default), the manual clock with a pinned wall time, and every
// singleton the launch touches reset before and after. Nothing reaches a network: the service addresses
// point at closed local ports and the store presence counts as already detected.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "ads/ADConfigClient.h"
#include "ads/ADConfigInfo.h"
#include "ads/MaterialHTTPClient.h"
#include "ads/RecommendedAD.h"
#include "ads/TavikAD.h"
#include "ads/TavikBackend.h"
#include "appshell/Lauvio.h"
#include "appshell/SocialShareModule.h"
#include "appshell/TavikAppDelegate.h"
#include "appshell/TavikViewController.h"
#include "appshell/XGPushWrapper.h"
#include "foundation/ControllerHooks.h"
#include "foundation/UIDeviceHardware.h"
#include "foundation/UIImage+Encryption.h"
#include "foundation/UIInfo.h"
#include "platform/core/Bundle.h"
#include "platform/core/CoreDataStack.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/FileSystem.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/PropertyList.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"
#include "platform/core/Settings.h"
#include "platform/core/UserDefaults.h"
#include "platform/sdk/AdNetworkSimulator.h"
#include "platform/sdk/FBSDKAppEvents.h"
#include "platform/sdk/FBSDKApplicationDelegate.h"
#include "platform/sdk/GDTTrack.h"
#include "platform/sdk/MFMessageComposeViewController.h"
#include "platform/sdk/UMSocialSnsService.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/UIWindow.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"

namespace appshelltest {

// 2001-01-01 plus 500,000,000 seconds.
inline constexpr double kWallTime = 978307200.0 + 5e8;

inline RunLoop& loop() {
    return RunLoop::main();
}
inline UserDefaults& defaults() {
    return UserDefaults::standardUserDefaults();
}

// The interface language is the first preferred language.
inline void setChinese(bool chinese) {
    defaults().setObject("AppleLanguages", Value(ValueArray{Value(chinese ? "zh-Hans" : "en")}));
}

class AppShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        temp.emplace("tavik-appshell");
        root = temp->path();
        ASSERT_TRUE(Sandbox::setDataDirectory(root + "/data"));
        bundleDir = root + "/bundle";
        ASSERT_TRUE(FileSystem::createDirectories(bundleDir));
        for (const char* name : {"Settings.plist", "Info.plist", "en-glsl-QuadEffects.vsh"})
            std::filesystem::copy_file(std::string(TAVIK_BUNDLE_DIR) + "/" + name, bundleDir + "/" + name);
        Bundle::mainBundle().setBundlePath(bundleDir);
        resetAll();
        // The drawing engine's reader is tested with it; here the shader is simply there.
        TavikAppDelegate::hooks().readShaderFile = [](const std::string&) {
            return std::optional<std::string>("");
        };
        loop().useManualClock();
        loop().setWallTime(kWallTime);
        // Nothing listens on these: every fetch fails at once, without a network.
        ASSERT_TRUE(Settings::shared().override("ADConfigBaseURL", "http://127.0.0.1:9/release"));
        ASSERT_TRUE(Settings::shared().override("AppStoreLookupBaseURL", "http://127.0.0.1:9/"));
        ASSERT_TRUE(Settings::shared().override("PromotionServerPort", "9"));
        // A later launch of the installation: the first lookup and the first configuration were had.
        defaults().setBool("LauvioDetectOnline", true);
        defaults().setBool("hasGotConfig", true);
    }

    void TearDown() override {
        // Alerts are closed and running animations end: one cut short by the reset keeps its views.
        for (const auto& alert : UIAlertView::shownForTesting())
            if (alert->isVisible()) alert->tapButtonAtIndex(0);
        // On the manual clock: a test that went back to the real one would otherwise wait out a real second.
        if (!loop().usesManualClock()) loop().useManualClock(loop().now());
        loop().runFor(1);
        // Lets lookups and fetches under way end before their owners go.
        Lauvio::resetForTesting();
        UIApplication::sharedApplication().resetForTesting();
        resetAll();
        Bundle::mainBundle().resetForTesting();
        temp.reset();
    }

    static void resetAll() {
        CoreDataStack::cleanUp();
        loop().resetForTesting();
        Settings::shared().resetForTesting();
        defaults().resetForTesting();
        NotificationCenter::defaultCenter().resetForTesting();
        UIApplication::sharedApplication().resetForTesting();
        UIDevice::currentDevice().resetForTesting();
        UIAlertView::resetForTesting();
        DeviceProfile::resetForTesting();
        UIDeviceHardware::resetForTesting();
        ControllerHooks::sharedInstance().resetForTesting();
        Lauvio::resetForTesting();
        TavikAD::resetForTesting();
        TavikAD::hooks() = {};
        ADConfigClient::resetForTesting();
        ADConfigClient::hooks() = {};
        ADConfigInfo::resetForTesting();
        TavikBackend::resetForTesting();
        RecommendedAD::resetForTesting();
        MaterialHTTPClient::resetForTesting();
        AdNetworkSimulator::sharedInstance().resetForTesting();
        FBSDKAppEvents::resetForTesting();
        FBSDKApplicationDelegate::sharedInstance().resetForTesting();
        GDTTrack::resetForTesting();
        XGPushWrapper::resetForTesting();
        UMSocialSnsService::resetForTesting();
        MFMessageComposeViewController::resetForTesting();
        SocialShareModule::resetForTesting();
        TavikViewController::resetForTesting();
        TavikAppDelegate::resetForTesting();
        TavikAppDelegate::hooks() = {};
        UIImageEncryption::resetForTesting();
    }

    // Writes the dictionary as the bundle's property list of that name.
    void writePlist(const std::string& name, const ValueDictionary& content) {
        ASSERT_TRUE(PropertyList::writeXMLFile(bundleDir + "/" + name + ".plist", Value(content)));
        Bundle::mainBundle().setBundlePath(bundleDir);
    }

    // Made afresh by each SetUp and removed by its TearDown: a test may run both again for another case.
    std::optional<TempDir> temp;
    std::string root;
    std::string bundleDir;
};

// A game's delegate with the two ad unit ids it needs, whose first screen is a plain controller that screens
// under test are pushed or presented on.
class RootScreenAppDelegate : public TavikAppDelegate {
public:
    std::shared_ptr<TavikViewController> root = std::make_shared<TavikViewController>();
    void preConfigure() override { ADConfigClient::setIsGame(true); }
    void applicationDidFinishLaunchingPre() override {
        setGoogleBannerID("ca-app-pub-1/banner");
        setGoogleInterstitialID("ca-app-pub-1/interstitial");
        setFirstAPPController(root);
    }
};

} // namespace appshelltest
