/*
 * Drives simulated AdMob banner and native express views under a hand-driven run loop and compares
 * the delegate's log with the exact order of callbacks. Outcomes are scripted per network and
 * format, and loads take them in turn, refreshes included, so the script has to be in place before
 * the load that uses it. Time passes only through runFor, which lets a test stop just before and
 * just at a deadline. The delegate, root controller and window come from SDKTest.
 */
#include "SDKTestSupport.h"

#include "platform/sdk/GADRequest.h"
#include "platform/ui/UILabel.h"
#include "support/LogCapture.h"

// Adds what a banner needs to be on screen and tappable; the native express test builds its own
// view instead.
class GADBannerViewTest : public SDKTest {
protected:
    // Puts the banner into the root's view, since a tap sent to the window can reach it only
    // through the view tree. The superview then shares ownership, so dropping the returned pointer
    // alone does not destroy the banner.
    std::shared_ptr<GADBannerView> makeBanner(GADAdSize size = kGADAdSizeBanner) {
        auto banner = GADBannerView::create(size, CGPointMake(0, 100));
        banner->setAdUnitID("ca-app-pub-1/1");
        banner->setRootViewController(root);
        banner->setDelegate(delegate);
        root->view()->addSubview(banner);
        return banner;
    }
    // Taps through the window rather than calling the banner, so hit testing is covered too. A
    // null target view converts to window coordinates: with the root's view at the window's
    // origin, a 320 x 50 banner at (0, 100) is tapped at (160, 125).
    void tapBanner(const std::shared_ptr<UIView>& banner) {
        const CGRect frame = banner->convertRectToView(banner->bounds(), nullptr);
        window->tapAt(CGPointMake(CGRectGetMidX(frame), CGRectGetMidY(frame)));
    }
};

TEST_F(GADBannerViewTest, SizesFollowTheDeviceAndInvalidSizesMakeNoView) {
    // iPhone 6 Plus: 414 x 736 points.
    EXPECT_EQ(CGSizeFromGADAdSize(kGADAdSizeSmartBannerPortrait), CGSizeMake(414, 50));
    EXPECT_EQ(CGSizeFromGADAdSize(kGADAdSizeSmartBannerLandscape), CGSizeMake(736, 32));
    EXPECT_EQ(CGSizeFromGADAdSize(kGADAdSizeLeaderboard), CGSizeMake(728, 90));
    EXPECT_EQ(NSStringFromGADAdSize(kGADAdSizeSmartBannerPortrait), "kGADAdSizeSmartBannerPortrait");
    // The origin puts the banner at the bottom edge: 736 - 50 = 686.
    auto banner = GADBannerView::create(kGADAdSizeSmartBannerPortrait, CGPointMake(0, 686));
    ASSERT_TRUE(banner);
    EXPECT_EQ(banner->frame(), CGRectMake(0, 686, 414, 50));
    EXPECT_EQ(banner->label()->text(), "AdMob banner");
    EXPECT_EQ(banner->backgroundColor(), AdPlaceholderView::colorForNetwork("AdMob"));

    LogCapture logs(true);
    EXPECT_EQ(GADBannerView::create(GADAdSizeFromCGSize(CGSizeMake(0, 50))), nullptr);
    EXPECT_EQ(GADBannerView::create(kGADAdSizeInvalid), nullptr);
    EXPECT_EQ(GADNativeExpressAdView::create(GADAdSizeFromCGSize(CGSizeMake(-1, 80))), nullptr);
    // Only one banner was made, yet three calls are counted, so refused creations are recorded as
    // well.
    EXPECT_EQ(simulator().count("AdMob", "banner", "initWithAdSize:"), 3);

    // Smart banner sizes are worked out from the current device, so the same constants give 90
    // points in both orientations after the switch.
    DeviceProfile::setCurrent(*DeviceProfile::named("ipad"));
    UIDevice::currentDevice().resetForTesting();
    EXPECT_EQ(CGSizeFromGADAdSize(kGADAdSizeSmartBannerPortrait).height, 90);
    EXPECT_EQ(CGSizeFromGADAdSize(kGADAdSizeSmartBannerLandscape).height, 90);
}

TEST_F(GADBannerViewTest, LoadsThenRefreshesOnItsOwn) {
    // The first answer takes 1 s; the other two use the default delay of 0.5 s. A single
    // loadRequest starts the sequence and refreshes consume the rest.
    simulator().script("AdMob", "banner",
                       {AdOutcome::fill(1), AdOutcome::fail(kGADErrorNoFill), AdOutcome::fill()});
    auto banner = makeBanner();
    banner->loadRequest(GADRequest::request());
    EXPECT_EQ(banner->label()->text(), "AdMob banner (loading)");
    RunLoop::main().runFor(0.99);
    EXPECT_TRUE(delegate->log.empty());
    RunLoop::main().runFor(0.01);
    EXPECT_EQ(delegate->log, CallLog{"adViewDidReceiveAd"});
    EXPECT_TRUE(banner->hasAd());
    EXPECT_EQ(banner->label()->text(), "AdMob banner");

    // 60 s after the ad the banner asks again; this one fails after its own 0.5 s.
    RunLoop::main().runFor(60.49);
    EXPECT_EQ(delegate->log, CallLog{"adViewDidReceiveAd"});
    RunLoop::main().runFor(0.01);
    EXPECT_EQ(delegate->log, (CallLog{"adViewDidReceiveAd", "adView:didFail(1)"}));
    EXPECT_FALSE(banner->hasAd());
    EXPECT_EQ(banner->label()->text(), "AdMob banner (no fill)");
    // A failure starts the next wait as well. It came at 61.5 s, so the banner asks again at 121.5
    // s and the fill arrives at 122 s.
    RunLoop::main().runFor(60.5);
    EXPECT_EQ(delegate->log, (CallLog{"adViewDidReceiveAd", "adView:didFail(1)", "adViewDidReceiveAd"}));
    EXPECT_EQ(banner->receivedAdCount(), 2);
    EXPECT_EQ(simulator().count("AdMob", "banner", "loadRequest:"), 1) << "refreshes are the network's own";

    // Without refresh, nothing more arrives.
    simulator().setRefreshInterval("AdMob", "banner", 0);
    // At 60.5 s a round, 300 s would have room for four more answers.
    RunLoop::main().runFor(300);
    EXPECT_EQ(delegate->log.size(), 3u);
}

TEST_F(GADBannerViewTest, ANewLoadDropsTheOneUnderWayAndADroppedBannerIsSilent) {
    simulator().setRefreshInterval("AdMob", "banner", 0);
    // The first load would fail at 1 s. The second starts at 0.5 s and fills 2 s later, so the
    // only callback comes at 2.5 s.
    simulator().script("AdMob", "banner", {AdOutcome::fail(2, {}, 1), AdOutcome::fill(2)});
    auto banner = makeBanner();
    banner->loadRequest(GADRequest::request());
    RunLoop::main().runFor(0.5);
    banner->loadRequest(GADRequest::request());
    RunLoop::main().runFor(5);
    EXPECT_EQ(delegate->log, CallLog{"adViewDidReceiveAd"});
    EXPECT_DOUBLE_EQ(simulator().events("AdMob", "banner").back().time, 2.5);

    banner->loadRequest(GADRequest::request());
    // Both owners must let go, the superview and the local pointer, before the pending load loses
    // its banner.
    banner->removeFromSuperview();
    banner.reset();
    RunLoop::main().runFor(5);
    EXPECT_EQ(delegate->log, CallLog{"adViewDidReceiveAd"});
}

TEST_F(GADBannerViewTest, ATapOpensALandingPageOrLeavesTheApp) {
    AdOutcome leaving = AdOutcome::fill();
    leaving.clickThrough = true;
    simulator().setRefreshInterval("AdMob", "banner", 0);
    simulator().script("AdMob", "banner", {AdOutcome::fill(), leaving});
    auto banner = makeBanner();
    // The banner is on screen but has no ad, so the tap must have no effect.
    tapBanner(banner);
    EXPECT_TRUE(delegate->log.empty()) << "no ad yet";
    banner->loadRequest(GADRequest::request());
    RunLoop::main().runFor(0.5);

    tapBanner(banner);
    auto page = banner->landingPage();
    ASSERT_TRUE(page);
    EXPECT_EQ(root->presentedViewController(), page);
    EXPECT_EQ(page->titleLabel()->text(), "AdMob landing page");
    EXPECT_EQ(delegate->log, (CallLog{"adViewDidReceiveAd", "adViewWillPresentScreen"}));
    // Closes the landing page, which brings the will-dismiss and did-dismiss pair.
    tapScreen();
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(delegate->log, (CallLog{"adViewDidReceiveAd", "adViewWillPresentScreen",
                                      "adViewWillDismissScreen", "adViewDidDismissScreen"}));

    delegate->log.clear();
    banner->loadRequest(GADRequest::request());
    RunLoop::main().runFor(0.5);
    tapBanner(banner);
    // With clickThrough set, the tap reports leaving the app and presents no page, so no present
    // or dismiss callbacks appear.
    EXPECT_EQ(delegate->log, (CallLog{"adViewDidReceiveAd", "adViewWillLeaveApplication"}));
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(GADBannerViewTest, NativeExpressViewsLoadAndFail) {
    simulator().script("AdMob", "nativeExpress", {AdOutcome::fail(kGADErrorNoFill), AdOutcome::fill()});
    auto native =
        GADNativeExpressAdView::create(GADAdSizeFromCGSize(CGSizeMake(320, 150)), CGPointMake(10, 20));
    ASSERT_TRUE(native);
    EXPECT_EQ(native->frame(), CGRectMake(10, 20, 320, 150));
    native->setAdUnitID("ca-app-pub-1/4");
    native->setDelegate(delegate);
    native->loadRequest(GADRequest::request());
    RunLoop::main().runFor(0.5);
    native->loadRequest(GADRequest::request());
    // Longer than a banner's 60 s refresh interval, so a refresh would show up as a third log
    // entry.
    RunLoop::main().runFor(100);
    EXPECT_EQ(delegate->log, (CallLog{"native:didFail(1)", "nativeDidReceiveAd"}))
        << "native views do not refresh";
    EXPECT_EQ(native->label()->text(), "AdMob native express");
    // Both loads were asked for by the test. The list holds calls made on the view and leaves out
    // the callbacks.
    EXPECT_EQ(simulator().calls("AdMob", "nativeExpress", false),
              (CallLog{"initWithAdSize:origin:", "loadRequest:", "loadRequest:"}));
}
