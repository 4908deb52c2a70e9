#pragma once
// The delegate of the GDT splash and interstitial objects of the root navigation-and-ad controller: it
// presents a GDT interstitial as soon as it has loaded, counts it once shown and drops failed ads.

#include <memory>

#include "platform/sdk/GDTMobInterstitialDelegate.h"
#include "platform/sdk/GDTSplashAdDelegate.h"

class GDTHelper : public GDTSplashAdDelegate, public GDTMobInterstitialDelegate {
public:
    static std::shared_ptr<GDTHelper> instance();

    void interstitialSuccessToLoadAd(GDTMobInterstitial& interstitial) override;
    void interstitialFailToLoadAd(GDTMobInterstitial& interstitial, const AdError& error) override;
    void interstitialWillPresentScreen(GDTMobInterstitial& interstitial) override;
    void interstitialDidPresentScreen(GDTMobInterstitial& interstitial) override;
    void interstitialDidDismissScreen(GDTMobInterstitial& interstitial) override;
    void interstitialApplicationWillEnterBackground(GDTMobInterstitial& interstitial) override;

    void splashAdSuccessPresentScreen(GDTSplashAd& splashAd) override;
    void splashAdFailToPresent(GDTSplashAd& splashAd, const AdError& withError) override;
    void splashAdClicked(GDTSplashAd& splashAd) override;
    void splashAdApplicationWillEnterBackground(GDTSplashAd& splashAd) override;
    void splashAdWillClosed(GDTSplashAd& splashAd) override;
    void splashAdClosed(GDTSplashAd& splashAd) override;
    void splashAdWillPresentFullScreenModal(GDTSplashAd& splashAd) override;
    void splashAdDidPresentFullScreenModal(GDTSplashAd& splashAd) override;
    void splashAdWillDismissFullScreenModal(GDTSplashAd& splashAd) override;
    void splashAdDidDismissFullScreenModal(GDTSplashAd& splashAd) override;
};
