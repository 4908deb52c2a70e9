/*
 * Hands an interstitial's load, presentation, click and dismissal events to its listener; the
 * handlers do nothing by default, so a delegate overrides just the ones it needs.
 */
#pragma once
// The callbacks of a GDT interstitial, all optional.

#include "platform/sdk/AdError.h"

// A forward declaration is enough because the handlers take the ad by reference, and including its
// header here would be circular, since that header includes this one.
class GDTMobInterstitial;

class GDTMobInterstitialDelegate {
public:
    virtual ~GDTMobInterstitialDelegate() = default;
    virtual void interstitialSuccessToLoadAd(GDTMobInterstitial& interstitial) { (void)interstitial; }
    virtual void interstitialFailToLoadAd(GDTMobInterstitial& interstitial, const AdError& error) {
        (void)interstitial, (void)error;
    }
    virtual void interstitialWillPresentScreen(GDTMobInterstitial& interstitial) { (void)interstitial; }
    virtual void interstitialDidPresentScreen(GDTMobInterstitial& interstitial) { (void)interstitial; }
    virtual void interstitialClicked(GDTMobInterstitial& interstitial) { (void)interstitial; }
    virtual void interstitialApplicationWillEnterBackground(GDTMobInterstitial& interstitial) {
        (void)interstitial;
    }
    virtual void interstitialDidDismissScreen(GDTMobInterstitial& interstitial) { (void)interstitial; }
};
