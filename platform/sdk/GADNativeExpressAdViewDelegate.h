#pragma once
// The callbacks of an AdMob native express ad view, all optional.

#include "platform/sdk/AdError.h"

class GADNativeExpressAdView;

class GADNativeExpressAdViewDelegate {
public:
    virtual ~GADNativeExpressAdViewDelegate() = default;
    // An ad arrived.
    virtual void nativeExpressAdViewDidReceiveAd(GADNativeExpressAdView& adView) { (void)adView; }
    virtual void nativeExpressAdView(GADNativeExpressAdView& adView,
                                     const AdError& didFailToReceiveAdWithError) {
        (void)adView, (void)didFailToReceiveAdWithError;
    }
    // Around the landing page a tap on the ad shows.
    virtual void nativeExpressAdViewWillPresentScreen(GADNativeExpressAdView& adView) { (void)adView; }
    virtual void nativeExpressAdViewWillDismissScreen(GADNativeExpressAdView& adView) { (void)adView; }
    virtual void nativeExpressAdViewDidDismissScreen(GADNativeExpressAdView& adView) { (void)adView; }
    virtual void nativeExpressAdViewWillLeaveApplication(GADNativeExpressAdView& adView) { (void)adView; }
};
