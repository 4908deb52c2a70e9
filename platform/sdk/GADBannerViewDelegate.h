#pragma once
// The callbacks of an AdMob banner view, all optional.

#include "platform/sdk/AdError.h"

class GADBannerView;

class GADBannerViewDelegate {
public:
    virtual ~GADBannerViewDelegate() = default;
    // An ad arrived: the first one or a refresh.
    virtual void adViewDidReceiveAd(GADBannerView& bannerView) { (void)bannerView; }
    virtual void adView(GADBannerView& bannerView, const AdError& didFailToReceiveAdWithError) {
        (void)bannerView, (void)didFailToReceiveAdWithError;
    }
    // Around the landing page a tap on the ad shows.
    virtual void adViewWillPresentScreen(GADBannerView& bannerView) { (void)bannerView; }
    virtual void adViewWillDismissScreen(GADBannerView& bannerView) { (void)bannerView; }
    virtual void adViewDidDismissScreen(GADBannerView& bannerView) { (void)bannerView; }
    virtual void adViewWillLeaveApplication(GADBannerView& bannerView) { (void)bannerView; }
};
