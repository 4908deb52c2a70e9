/*
 * Tests simulated GDT splash ads and interstitials. A splash loads and shows itself in one call
 * and must do so within its fetch delay, while an interstitial is loaded and presented in separate
 * steps. Both report to the shared delegate, whose log is compared after each stretch of simulated
 * time.
 */
#include "SDKTestSupport.h"

#include "support/LogCapture.h"

using GDTTest = SDKTest;

TEST_F(GDTTest, TheSplashShowsInTheWindowAndClosesOnATap) {
    // Fills after 1 s, well inside the 5 s fetch delay set below.
    AdOutcome clicking = AdOutcome::fill(1);
    clicking.clickThrough = true;
    simulator().script("GDT", "splash", {clicking});
    auto splash = GDTSplashAd::create("1105344611", "9040714184494018");
    splash->setDelegate(delegate);
    splash->setFetchDelay(5);
    splash->loadAdAndShowInWindow(window);
    RunLoop::main().runFor(1);
    EXPECT_EQ(delegate->log, CallLog{"splashAdSuccessPresentScreen"});
    splash.reset(); // a shown splash keeps itself alive until it has closed
    ASSERT_TRUE(root->presentedViewController());
    // One tap both clicks and closes: the click and the move to the background are reported before
    // the two closing callbacks.
    tapScreen();
    EXPECT_EQ(delegate->log,
              (CallLog{"splashAdSuccessPresentScreen", "splashAdClicked", "splashAdWillEnterBackground",
                       "splashAdWillClosed", "splashAdClosed"}));
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(simulator().events("GDT", "splash").front().adUnitID, "9040714184494018");
}

TEST_F(GDTTest, ASplashSlowerThanItsFetchDelayFailsWhenTheDelayRunsOut) {
    // The first answer would need 6 s, so the 5 s fetch delay ends it with code 4001 at exactly 5
    // s. The next splash takes the second outcome and fails with its scripted code 7 after 1 s.
    simulator().script("GDT", "splash", {AdOutcome::fill(6), AdOutcome::fail(7, "no ad", 1)});
    auto splash = GDTSplashAd::create("1105344611", "9040714184494018");
    splash->setDelegate(delegate);
    splash->setFetchDelay(5);
    splash->loadAdAndShowInWindow(window);
    RunLoop::main().runFor(4.99);
    EXPECT_TRUE(delegate->log.empty());
    RunLoop::main().runFor(0.01);
    EXPECT_EQ(delegate->log, CallLog{"splashAdFailToPresent(4001)"});
    EXPECT_EQ(root->presentedViewController(), nullptr);

    auto second = GDTSplashAd::create("1105344611", "9040714184494018");
    second->setDelegate(delegate);
    second->loadAdAndShowInWindow(window);
    RunLoop::main().runFor(1);
    EXPECT_EQ(delegate->log.back(), "splashAdFailToPresent(7)");

    auto unkeyed = GDTSplashAd::create("", "9040714184494018");
    unkeyed->setDelegate(delegate);
    unkeyed->loadAdAndShowInWindow(window);
    RunLoop::main().runFor(1);
    EXPECT_EQ(delegate->log.back(), "splashAdFailToPresent(4002)");
}

TEST_F(GDTTest, InterstitialsLoadPresentDismissAndLoadAgain) {
    simulator().script("GDT", "interstitial", {AdOutcome::fill(), AdOutcome::fail(6)});
    auto ad = GDTMobInterstitial::create("1105344611", "2030814134092814");
    ad->setDelegate(delegate);
    ad->loadAd();
    RunLoop::main().runFor(0.5);
    EXPECT_TRUE(ad->isReady());
    ad->presentFromRootViewController(root);
    EXPECT_EQ(delegate->log, (CallLog{"gdtSuccessToLoad", "gdtWillPresent", "gdtDidPresent"}));
    // The placeholder is what the root presents, so the tap below reaches the ad.
    EXPECT_EQ(root->presentedViewController(), ad->placeholder());
    tapScreen();
    EXPECT_EQ(delegate->log.back(), "gdtDidDismiss");
    EXPECT_EQ(root->presentedViewController(), nullptr);

    // The same object may load again after it was dismissed, unlike the AdMob interstitial, which
    // loads once. This load takes the scripted failure, which leaves the ad not ready.
    ad->loadAd();
    RunLoop::main().runFor(0.5);
    EXPECT_EQ(delegate->log.back(), "gdtFailToLoad(6)");
    EXPECT_FALSE(ad->isReady());

    auto unkeyed = GDTMobInterstitial::create("", "2030814134092814");
    unkeyed->setDelegate(delegate);
    unkeyed->loadAd();
    RunLoop::main().runFor(0.5);
    EXPECT_EQ(delegate->log.back(), "gdtFailToLoad(4002)");
}
