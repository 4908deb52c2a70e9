#pragma once
// The callbacks of an AdMob interstitial, all optional.

#include "platform/sdk/AdError.h"

class GADInterstitial;

class GADInterstitialDelegate {
public:
    virtual ~GADInterstitialDelegate() = default;
    virtual void interstitialDidReceiveAd(GADInterstitial& ad) { (void)ad; }
    virtual void interstitial(GADInterstitial& ad, const AdError& didFailToReceiveAdWithError) {
        (void)ad, (void)didFailToReceiveAdWithError;
    }
    virtual void interstitialWillPresentScreen(GADInterstitial& ad) { (void)ad; }
    virtual void interstitialWillDismissScreen(GADInterstitial& ad) { (void)ad; }
    virtual void interstitialDidDismissScreen(GADInterstitial& ad) { (void)ad; }
    // The user clicked through; the ad stays on screen until it is closed.
    virtual void interstitialWillLeaveApplication(GADInterstitial& ad) { (void)ad; }
};
