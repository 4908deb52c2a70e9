/*
 * Hands a splash ad's presentation, failure, click and closing events to its listener; the
 * handlers do nothing by default, so a delegate overrides just the ones it needs.
 */
#pragma once
// The callbacks of a GDT splash ad, all optional.

#include "platform/sdk/AdError.h"

class GDTSplashAd;

class GDTSplashAdDelegate {
public:
    virtual ~GDTSplashAdDelegate() = default;
    virtual void splashAdSuccessPresentScreen(GDTSplashAd& splashAd) { (void)splashAd; }
    // Covers a failed load as well as a fetch timeout, a missing app key, placement id or window,
    // and a refused presentation; the cause is in withError.
    virtual void splashAdFailToPresent(GDTSplashAd& splashAd, const AdError& withError) {
        (void)splashAd, (void)withError;
    }
    virtual void splashAdClicked(GDTSplashAd& splashAd) { (void)splashAd; }
    virtual void splashAdApplicationWillEnterBackground(GDTSplashAd& splashAd) { (void)splashAd; }
    virtual void splashAdWillClosed(GDTSplashAd& splashAd) { (void)splashAd; }
    virtual void splashAdClosed(GDTSplashAd& splashAd) { (void)splashAd; }
    virtual void splashAdWillPresentFullScreenModal(GDTSplashAd& splashAd) { (void)splashAd; }
    virtual void splashAdDidPresentFullScreenModal(GDTSplashAd& splashAd) { (void)splashAd; }
    virtual void splashAdWillDismissFullScreenModal(GDTSplashAd& splashAd) { (void)splashAd; }
    virtual void splashAdDidDismissFullScreenModal(GDTSplashAd& splashAd) { (void)splashAd; }
};
