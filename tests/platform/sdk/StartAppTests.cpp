/*
 * Drives the StartApp client through the simulator and checks both sides: what the delegate hears
 * and which calls the simulator records. Splash and interstitial ads are loaded on the manual
 * clock, shown over the root controller and closed by a tap. Outcomes are scripted before the load
 * that uses them, and the app ID is set first except where its absence is the case under test.
 */
#include "SDKTestSupport.h"

#include "platform/sdk/STAAdViewController.h"
#include "platform/sdk/STASplashAd.h"
#include "platform/sdk/STAStartAppAd.h"
#include "platform/ui/UILabel.h"
#include "support/LogCapture.h"

class StartAppTest : public SDKTest {
protected:
    STAStartAppSDK& sdk() { return STAStartAppSDK::sharedInstance(); }
    // Sets only the mode and the image name, leaving the other preferences at their defaults,
    // which the recorded splash detail then shows.
    STASplashPreferences preferences() {
        STASplashPreferences prefs;
        prefs.splashMode = 1;
        prefs.splashUserDefinedImageName = "startapp-launch";
        return prefs;
    }
};

TEST_F(StartAppTest, TheClientRecordsItsIdsAndSwitches) {
    sdk().setDevID("123456789");
    sdk().setAppID("208000000");
    sdk().setReturnAdEnabled(false);
    EXPECT_FALSE(sdk().returnAdEnabled());
    EXPECT_EQ(simulator().calls("StartApp", "sdk"),
              (CallLog{"setDevID:", "setAppID:", "setReturnAdEnabled:"}));
    // Events follow call order, so index 1 is setAppID and index 2 is the switch, whose false is
    // recorded as "NO".
    const auto events = simulator().events("StartApp", "sdk");
    EXPECT_EQ(events[1].adUnitID, "208000000");
    EXPECT_EQ(events[2].detail, "NO");
}

TEST_F(StartAppTest, TheSplashLoadsShowsAndClosesOnATap) {
    sdk().setAppID("208000000");
    sdk().showSplashAdWithDelegate(delegate, preferences());
    EXPECT_EQ(sdk().splashAd()->preferences().splashUserDefinedImageName, "startapp-launch");
    // Brackets the load delay: nothing is heard at 0.49 seconds, and 0.01 more reaches 0.5, where
    // the load and the show are both reported.
    RunLoop::main().runFor(0.49);
    EXPECT_TRUE(delegate->log.empty());
    RunLoop::main().runFor(0.01);
    EXPECT_EQ(delegate->log, (CallLog{"didLoadAd", "didShowAd"}));
    auto shown = std::dynamic_pointer_cast<STAAdViewController>(root->presentedViewController());
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->titleLabel()->text(), "StartApp splash");

    tapScreen();
    EXPECT_EQ(delegate->log, (CallLog{"didLoadAd", "didShowAd", "didCloseAd"}));
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(simulator().events("StartApp", "splash").front().detail,
              "isLandscape=NO splashMode=1 image=startapp-launch indicator=0");
}

TEST_F(StartAppTest, SplashFailuresCarryTheirCodes) {
    struct Case {
        AdOutcome outcome;
        bool withAppID;
        bool withWindow;
        CallLog expected;
    };
    // The first three cases pass the scripted code through. The last two script a fill and fail
    // anyway: without an app ID the load fails with 2, and with a hidden window the ad loads but
    // showing it fails with 1.
    const Case cases[] = {
        {AdOutcome::fail(3), true, true, {"failedLoadAd(3)"}},
        {AdOutcome::failShow(0, "user left"), true, true, {"didLoadAd", "failedShowAd(0)"}},
        {AdOutcome::failShow(5), true, true, {"didLoadAd", "failedShowAd(5)"}},
        {AdOutcome::fill(), false, true, {"failedLoadAd(2)"}},
        {AdOutcome::fill(), true, false, {"didLoadAd", "failedShowAd(1)"}},
    };
    LogCapture logs(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected.back());
        delegate->log.clear();
        // Forgets the app ID set by the case before; otherwise the case without one would still
        // find it.
        sdk().resetForTesting();
        if (c.withAppID) sdk().setAppID("208000000");
        if (!c.withWindow) window->setHidden(true);
        simulator().script("StartApp", "splash", {c.outcome});
        sdk().showSplashAdWithDelegate(delegate, preferences());
        RunLoop::main().runFor(1);
        EXPECT_EQ(delegate->log, c.expected);
        EXPECT_EQ(root->presentedViewController(), nullptr);
        // Brings back a window that this case may have hidden, so the cases do not depend on their
        // order.
        window->makeKeyAndVisible();
    }
}

TEST_F(StartAppTest, InterstitialsLoadShowAndLoadAgain) {
    sdk().setAppID("208000000");
    // The fill is given 2, and the ad is ready once the loop has run for two seconds below. The
    // click-through makes the closing tap report "didClickAd" before "didCloseAd".
    AdOutcome clicking = AdOutcome::fill(2);
    clicking.clickThrough = true;
    simulator().script("StartApp", "interstitial", {clicking});
    auto ad = STAStartAppAd::create();
    ad->loadAdWithDelegate(delegate);
    EXPECT_FALSE(ad->isReady());
    LogCapture logs(true);
    // Showing before the load has finished is refused and tells the delegate nothing, yet the
    // attempt still appears in the recorded calls.
    EXPECT_FALSE(ad->showAd());
    RunLoop::main().runFor(2);
    EXPECT_TRUE(ad->isReady());
    EXPECT_TRUE(ad->showAd());
    EXPECT_TRUE(std::dynamic_pointer_cast<STAAdViewController>(root->presentedViewController()));
    // Showing uses up the loaded ad, so the same object has to load again before its next show.
    EXPECT_FALSE(ad->isReady());
    tapScreen();
    EXPECT_EQ(delegate->log, (CallLog{"didLoadAd", "didShowAd", "didClickAd", "didCloseAd"}));

    ad->loadAd();
    RunLoop::main().runFor(0.5);
    EXPECT_TRUE(ad->isReady());
    // The test's own isReady queries are recorded too, so adding or moving one above changes this
    // list.
    EXPECT_EQ(simulator().calls("StartApp", "interstitial", false),
              (CallLog{"loadAdWithDelegate:", "isReady", "showAd", "isReady", "showAd", "isReady", "loadAd",
                       "isReady"}));
}
