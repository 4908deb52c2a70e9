/*
 * Follows simulated AdMob interstitials from load to close, checking the delegate's log, the
 * root's presented controller and the simulator's own record of events. An ad is loaded, becomes
 * ready when its scripted delay has passed, can be presented once, and is then used up. Closing
 * may come from a tap on the ad, its close button or a timer, and each way must end in the same
 * will-dismiss, did-dismiss pair. Without a script a load fills after the default delay.
 */
#include "SDKTestSupport.h"

#include "platform/sdk/GADInterstitialViewController.h"
#include "platform/sdk/GADRequest.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UILabel.h"
#include "support/LogCapture.h"

class GADInterstitialTest : public SDKTest {
protected:
    // Runs the loop for the default delay only, so the ad is answered on return just when its
    // scripted delay is no longer than that. Callers that script a failure or a slower answer get
    // an ad that is not ready.
    std::shared_ptr<GADInterstitial> loadedAd() {
        auto ad = GADInterstitial::create("ca-app-pub-1/2");
        ad->setDelegate(delegate);
        ad->loadRequest(GADRequest::request());
        RunLoop::main().runFor(AdOutcome::kDefaultDelay);
        return ad;
    }
};

TEST_F(GADInterstitialTest, LoadCallsBackAfterTheScriptedDelay) {
    simulator().script("AdMob", "interstitial", {AdOutcome::fill(1.5)});
    auto ad = GADInterstitial::create("ca-app-pub-1/2");
    ad->setDelegate(delegate);
    ad->loadRequest(GADRequest::request());
    EXPECT_FALSE(ad->isReady());
    // Stops 0.01 s short of the scripted 1.5 s, so an early callback would be caught.
    RunLoop::main().runFor(1.49);
    EXPECT_TRUE(delegate->log.empty());
    RunLoop::main().runFor(0.01);
    EXPECT_EQ(delegate->log, CallLog{"interstitialDidReceiveAd"});
    EXPECT_TRUE(ad->isReady());
    EXPECT_FALSE(ad->hasBeenUsed());

    // An interstitial loads once.
    LogCapture logs(true);
    // The ad is already loaded, so this call is only logged; the 5 s that follow would expose a
    // second callback.
    ad->loadRequest(GADRequest::request());
    RunLoop::main().runFor(5);
    EXPECT_EQ(delegate->log, CallLog{"interstitialDidReceiveAd"});
    EXPECT_TRUE(logs.contains("loads only once"));
}

TEST_F(GADInterstitialTest, ScriptedFailuresReportTheirCodes) {
    simulator().script(
        "AdMob", "interstitial",
        {AdOutcome::fail(kGADErrorNoFill), AdOutcome::fail(kGADErrorNetworkError, "offline", 3)});
    auto first = loadedAd();
    EXPECT_FALSE(first->isReady());
    auto second = loadedAd();
    EXPECT_EQ(delegate->log, CallLog{"interstitial:didFail(1)"});
    // loadedAd already spent 0.5 s of the second ad's 3 s, so 2.5 s more brings its failure.
    RunLoop::main().runFor(2.5);
    EXPECT_EQ(delegate->log, (CallLog{"interstitial:didFail(1)", "interstitial:didFail(2)"}));
    ASSERT_EQ(delegate->errors.size(), 2u);
    // A failure scripted without a message gets a standard text for its code, while a given
    // message is passed on as it is.
    EXPECT_EQ(delegate->errors[0].localizedDescription(), "Request Error: No ad to show.");
    EXPECT_EQ(delegate->errors[1].localizedDescription(), "offline");
    EXPECT_EQ(simulator().events("AdMob", "interstitial").back().detail,
              "Error Domain=com.google.admob Code=2 \"offline\"");
}

TEST_F(GADInterstitialTest, PresentsAPlaceholderThatClosesOnATapInAdMobsOrder) {
    auto ad = loadedAd();
    ad->presentFromRootViewController(root);
    // The cast also checks that the root presents the ad's placeholder and not some other
    // controller.
    auto shown = std::dynamic_pointer_cast<GADInterstitialViewController>(root->presentedViewController());
    ASSERT_TRUE(shown);
    EXPECT_EQ(ad->placeholder(), shown);
    EXPECT_EQ(shown->titleLabel()->text(), "AdMob interstitial");
    EXPECT_EQ(shown->view()->window(), window);
    EXPECT_TRUE(ad->hasBeenUsed());
    // Presenting uses the ad up at once, before it is closed.
    EXPECT_FALSE(ad->isReady());
    EXPECT_EQ(delegate->log, (CallLog{"interstitialDidReceiveAd", "interstitialWillPresentScreen"}));

    // The screen under the ad is asked for while will-dismiss runs: the ad is still on it.
    bool onScreenAtWillDismiss = false;
    // The delegate runs the action when the named callback arrives, which lets the test look at
    // state in the middle of the dismissal. Afterwards the root presents nothing, so the order
    // could not be checked from outside.
    delegate->actionOn = "interstitialWillDismissScreen";
    delegate->action = [&] { onScreenAtWillDismiss = root->presentedViewController() == shown; };
    tapScreen();
    EXPECT_TRUE(onScreenAtWillDismiss);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(delegate->log, (CallLog{"interstitialDidReceiveAd", "interstitialWillPresentScreen",
                                      "interstitialWillDismissScreen", "interstitialDidDismissScreen"}));
    EXPECT_FALSE(ad->isShowing());

    // Used: a second presentation does nothing.
    LogCapture logs(true);
    ad->presentFromRootViewController(root);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_TRUE(logs.contains("presented while not ready"));
}

TEST_F(GADInterstitialTest, ClickThroughLeavesTheAppThenCloses) {
    // A lambda called on the spot builds the outcome, because clickThrough is set as a field after
    // fill().
    simulator().script("AdMob", "interstitial", {[] {
                           AdOutcome o = AdOutcome::fill();
                           o.clickThrough = true;
                           return o;
                       }()});
    auto ad = loadedAd();
    ad->presentFromRootViewController(root);
    // The owner drops its interstitial when the user leaves; the shown ad still finishes.
    delegate->actionOn = "interstitialWillLeaveApplication";
    // Releases the test's pointer from inside the ad's own callback. The two dismiss callbacks
    // must still follow, so the ad has to stay alive until it has closed.
    delegate->action = [&] { ad.reset(); };
    tapScreen();
    EXPECT_EQ(delegate->log, (CallLog{"interstitialDidReceiveAd", "interstitialWillPresentScreen",
                                      "interstitialWillLeaveApplication", "interstitialWillDismissScreen",
                                      "interstitialDidDismissScreen"}));
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(GADInterstitialTest, TheCloseButtonClosesWithoutClickingAndAutoCloseEndsTheAd) {
    // clickThrough makes a missed button visible: a tap landing on the ad itself would add
    // interstitialWillLeaveApplication to the log.
    AdOutcome clicking = AdOutcome::fill();
    clicking.clickThrough = true;
    AdOutcome timed = AdOutcome::fill();
    timed.autoCloseAfter = 5;
    simulator().script("AdMob", "interstitial", {clicking, timed});

    auto ad = loadedAd();
    ad->presentFromRootViewController(root);
    auto shown = ad->placeholder();
    ASSERT_TRUE(shown);
    auto button = shown->closeButton();
    // Goes through the window at the button's centre, so the button must win hit testing over the
    // ad around it.
    const CGRect frame = button->convertRectToView(button->bounds(), nullptr);
    window->tapAt(CGPointMake(CGRectGetMidX(frame), CGRectGetMidY(frame)));
    EXPECT_EQ(delegate->log, (CallLog{"interstitialDidReceiveAd", "interstitialWillPresentScreen",
                                      "interstitialWillDismissScreen", "interstitialDidDismissScreen"}));

    delegate->log.clear();
    auto timedAd = loadedAd();
    timedAd->presentFromRootViewController(root);
    // The timer starts at presentation and ends the ad after 5 s: it still shows at 4.9 s and is
    // gone at 5.1 s. No tap is involved, yet the callbacks match those of a tap.
    RunLoop::main().runFor(4.9);
    EXPECT_TRUE(timedAd->isShowing());
    RunLoop::main().runFor(0.2);
    EXPECT_FALSE(timedAd->isShowing());
    EXPECT_EQ(delegate->log, (CallLog{"interstitialDidReceiveAd", "interstitialWillPresentScreen",
                                      "interstitialWillDismissScreen", "interstitialDidDismissScreen"}));
}

TEST_F(GADInterstitialTest, ReadinessOverrideAndRefusedPresentation) {
    auto ad = loadedAd();
    simulator().setReady("AdMob", "interstitial", false);
    EXPECT_FALSE(ad->isReady()) << "the script says not ready though an ad was loaded";
    // An empty optional removes the override, and readiness follows the loaded ad again.
    simulator().setReady("AdMob", "interstitial", std::nullopt);
    EXPECT_TRUE(ad->isReady());

    // A root that already presents refuses: no callbacks, the ad stays unused.
    auto other = std::make_shared<UIViewController>();
    root->presentViewController(other, false);
    LogCapture logs(true);
    ad->presentFromRootViewController(root);
    EXPECT_EQ(root->presentedViewController(), other);
    EXPECT_EQ(delegate->log, CallLog{"interstitialDidReceiveAd"});
    // The refusal must come before the ad is marked used, otherwise a loaded ad would be lost
    // without having been shown.
    EXPECT_FALSE(ad->hasBeenUsed());
    EXPECT_TRUE(logs.contains("can't be presented: it is already presenting a controller", LogFlagError));
}

TEST_F(GADInterstitialTest, ADroppedInterstitialCallsNothingBack) {
    auto ad = GADInterstitial::create("ca-app-pub-1/2");
    ad->setDelegate(delegate);
    ad->loadRequest(GADRequest::request());
    // Dropped before the answer is due, so the load must not keep the ad alive or call back
    // through it.
    ad.reset();
    RunLoop::main().runFor(1);
    EXPECT_TRUE(delegate->log.empty());
    EXPECT_EQ(simulator().count("AdMob", "interstitial", "interstitialDidReceiveAd:"), 0);

    // A gone delegate hears nothing; the callback is still recorded.
    auto loaded = GADInterstitial::create("ca-app-pub-1/2");
    loaded->setDelegate(delegate);
    loaded->loadRequest(GADRequest::request());
    delegate.reset();
    RunLoop::main().runFor(1);
    // The count was 0 above, so this one callback belongs to the second ad.
    EXPECT_EQ(simulator().count("AdMob", "interstitial", "interstitialDidReceiveAd:"), 1);
}
