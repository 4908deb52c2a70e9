/*
 * Set-up clears the process-wide singletons, then puts a fresh window on screen and makes a new
 * recorder; teardown clears the same singletons so that no state leaks into the next test. A test
 * hands the recorder to an ad client, runs the main loop, and compares the recorded strings with
 * an expected list, so the order of callbacks is checked as well as their presence. The callback
 * overrides end in one of two private helpers, which makes the log one timeline shared by all the
 * networks.
 */
#pragma once
// Shared set-up of the simulated ad-network tests: the manual clock, fresh simulator and clients, a
// visible key window with a root controller, and a delegate that writes down every callback it hears.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/DeviceProfile.h"
#include "platform/core/RunLoop.h"
#include "platform/sdk/AdNetworkSimulator.h"
#include "platform/sdk/GADBannerView.h"
#include "platform/sdk/GADErrorCode.h"
#include "platform/sdk/GADInterstitial.h"
#include "platform/sdk/GADNativeExpressAdView.h"
#include "platform/sdk/GADRequest.h"
#include "platform/sdk/GADRewardBasedVideoAd.h"
#include "platform/sdk/GDTMobInterstitial.h"
#include "platform/sdk/GDTSplashAd.h"
#include "platform/sdk/STAStartAppSDK.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIViewController.h"
#include "platform/ui/UIWindow.h"
#include "support/UITestEnvironment.h"

using CallLog = std::vector<std::string>;

// Hears every network's callbacks; each writes its name (and the error code or reward) into `log`.
class RecordingAdDelegate : public GADBannerViewDelegate,
                            public GADNativeExpressAdViewDelegate,
                            public GADInterstitialDelegate,
                            public GADRewardBasedVideoAdDelegate,
                            public STADelegateProtocol,
                            public GDTSplashAdDelegate,
                            public GDTMobInterstitialDelegate {
public:
    // Entries stand in the order heard. A test that loops over cases must clear this itself
    // between them, as nothing here does.
    CallLog log;
    // Holds the whole error where the log holds only its code. It is filled before the matching
    // log entry, and clearing the log leaves it as it was.
    std::vector<AdError> errors;
    // Filled before "didRewardUser" is logged, so an action hooked on that name can already read
    // the reward.
    std::vector<GADAdReward> rewards;
    // Run inside the named callback (to drop an ad, start a load...).
    std::string actionOn;
    // Runs each time the logged text equals actionOn, not just the first time; an empty function
    // turns it off. For a failure, actionOn must include the code, as in "failedLoadAd(3)",
    // because the comparison is made on the finished text.
    std::function<void()> action;

    void adViewDidReceiveAd(GADBannerView&) override { add("adViewDidReceiveAd"); }
    void adView(GADBannerView&, const AdError& e) override { fail("adView:didFail", e); }
    void adViewWillPresentScreen(GADBannerView&) override { add("adViewWillPresentScreen"); }
    void adViewWillDismissScreen(GADBannerView&) override { add("adViewWillDismissScreen"); }
    void adViewDidDismissScreen(GADBannerView&) override { add("adViewDidDismissScreen"); }
    void adViewWillLeaveApplication(GADBannerView&) override { add("adViewWillLeaveApplication"); }

    void nativeExpressAdViewDidReceiveAd(GADNativeExpressAdView&) override { add("nativeDidReceiveAd"); }
    void nativeExpressAdView(GADNativeExpressAdView&, const AdError& e) override {
        fail("native:didFail", e);
    }

    void interstitialDidReceiveAd(GADInterstitial&) override { add("interstitialDidReceiveAd"); }
    void interstitial(GADInterstitial&, const AdError& e) override { fail("interstitial:didFail", e); }
    void interstitialWillPresentScreen(GADInterstitial&) override { add("interstitialWillPresentScreen"); }
    void interstitialWillDismissScreen(GADInterstitial&) override { add("interstitialWillDismissScreen"); }
    void interstitialDidDismissScreen(GADInterstitial&) override { add("interstitialDidDismissScreen"); }
    void interstitialWillLeaveApplication(GADInterstitial&) override {
        add("interstitialWillLeaveApplication");
    }

    // The reward and failure callbacks of this protocol share one name and differ only in their
    // second parameter, so the logged names are what tells them apart in a test.
    void rewardBasedVideoAd(GADRewardBasedVideoAd&, const GADAdReward& reward) override {
        rewards.push_back(reward);
        add("didRewardUser");
    }
    void rewardBasedVideoAdDidReceiveAd(GADRewardBasedVideoAd&) override { add("rewardedDidReceiveAd"); }
    void rewardBasedVideoAd(GADRewardBasedVideoAd&, const AdError& e) override {
        fail("rewarded:didFail", e);
    }
    void rewardBasedVideoAdDidOpen(GADRewardBasedVideoAd&) override { add("rewardedDidOpen"); }
    void rewardBasedVideoAdDidStartPlaying(GADRewardBasedVideoAd&) override {
        add("rewardedDidStartPlaying");
    }
    void rewardBasedVideoAdDidClose(GADRewardBasedVideoAd&) override { add("rewardedDidClose"); }
    void rewardBasedVideoAdWillLeaveApplication(GADRewardBasedVideoAd&) override { add("rewardedWillLeave"); }

    void didLoadAd(STAAbstractAd&) override { add("didLoadAd"); }
    void failedLoadAd(STAAbstractAd&, const AdError& e) override { fail("failedLoadAd", e); }
    void didShowAd(STAAbstractAd&) override { add("didShowAd"); }
    void failedShowAd(STAAbstractAd&, const AdError& e) override { fail("failedShowAd", e); }
    void didCloseAd(STAAbstractAd&) override { add("didCloseAd"); }
    void didClickAd(STAAbstractAd&) override { add("didClickAd"); }

    void splashAdSuccessPresentScreen(GDTSplashAd&) override { add("splashAdSuccessPresentScreen"); }
    void splashAdFailToPresent(GDTSplashAd&, const AdError& e) override { fail("splashAdFailToPresent", e); }
    void splashAdClicked(GDTSplashAd&) override { add("splashAdClicked"); }
    // The logged text is shorter than the method name here, and an expected list must use the
    // logged text.
    void splashAdApplicationWillEnterBackground(GDTSplashAd&) override { add("splashAdWillEnterBackground"); }
    void splashAdWillClosed(GDTSplashAd&) override { add("splashAdWillClosed"); }
    void splashAdClosed(GDTSplashAd&) override { add("splashAdClosed"); }

    void interstitialSuccessToLoadAd(GDTMobInterstitial&) override { add("gdtSuccessToLoad"); }
    void interstitialFailToLoadAd(GDTMobInterstitial&, const AdError& e) override {
        fail("gdtFailToLoad", e);
    }
    // Two networks declare a callback of this name, chosen by the parameter type. The "gdt" prefix
    // keeps their entries distinct in the shared log.
    void interstitialWillPresentScreen(GDTMobInterstitial&) override { add("gdtWillPresent"); }
    void interstitialDidPresentScreen(GDTMobInterstitial&) override { add("gdtDidPresent"); }
    void interstitialClicked(GDTMobInterstitial&) override { add("gdtClicked"); }
    void interstitialApplicationWillEnterBackground(GDTMobInterstitial&) override {
        add("gdtWillEnterBackground");
    }
    void interstitialDidDismissScreen(GDTMobInterstitial&) override { add("gdtDidDismiss"); }

private:
    // The name goes in before the action runs, so callbacks that the action sets off appear after
    // the one that caused them.
    void add(const std::string& name) {
        log.push_back(name);
        if (action && name == actionOn) action();
    }
    // Passes the composed text through add(), so failures can trigger the action too: name
    // "failedLoadAd" with code 3 is logged as "failedLoadAd(3)".
    void fail(const std::string& name, const AdError& error) {
        errors.push_back(error);
        add(name + "(" + std::to_string(error.code) + ")");
    }
};

class SDKTest : public ::testing::Test {
protected:
    // The resets come before the window is built, so that it is made in a clean environment. A
    // derived fixture that overrides this must call it first; otherwise delegate, window and root
    // stay null and tapScreen() has no window to tap.
    void SetUp() override {
        uitest::resetEnvironment();
        AdNetworkSimulator::sharedInstance().resetForTesting();
        GADRewardBasedVideoAd::sharedInstance().resetForTesting();
        STAStartAppSDK::sharedInstance().resetForTesting();
        delegate = std::make_shared<RecordingAdDelegate>();
        window = UIWindow::create(UIScreen::mainScreen().bounds());
        root = std::make_shared<UIViewController>();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
    }
    // Roughly the reverse of set-up: the fixture gives up its window and controller first, then
    // the clients and the simulator are reset, and the environment they ran in goes last.
    void TearDown() override {
        window.reset();
        root.reset();
        GADRewardBasedVideoAd::sharedInstance().resetForTesting();
        STAStartAppSDK::sharedInstance().resetForTesting();
        AdNetworkSimulator::sharedInstance().resetForTesting();
        uitest::clearEnvironment();
    }

    AdNetworkSimulator& simulator() { return AdNetworkSimulator::sharedInstance(); }
    // Taps the middle of the screen (the placeholder, away from its close button).
    void tapScreen() {
        // Computed from the window's own bounds, so it holds for any screen size: a 320 by 480
        // window is tapped at (160, 240).
        window->tapAt(CGPointMake(window->bounds().size.width / 2, window->bounds().size.height / 2));
    }

    // The fixture shares ownership of the recorder, so it stays alive until the test ends,
    // whatever the clients do with their references.
    std::shared_ptr<RecordingAdDelegate> delegate;
    std::shared_ptr<UIWindow> window;
    std::shared_ptr<UIViewController> root;
};
