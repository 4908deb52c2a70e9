/*
 * Receives the ad SDK's events for one interstitial and one splash ad and acts on the objects the
 * root controller holds. A loaded interstitial is presented at once and counted when it is on
 * screen, while a failed one is released by emptying the root's pointer. The splash events are
 * logged, and both ways a splash can end, failure and closing, release it the same way. The root
 * controller may be gone when an event arrives, so its pointer is tested before each use.
 */
#include "ads/GDTHelper.h"

#include <mutex>

#include "ads/TavikAD.h"
#include "platform/core/Log.h"
#include "platform/sdk/GDTMobInterstitial.h"
#include "platform/sdk/GDTSplashAd.h"

// The helper is created on the first call, and call_once keeps that to a single creation even when
// several threads ask at the same time.
std::shared_ptr<GDTHelper> GDTHelper::instance() {
    static std::once_flag once;
    static std::shared_ptr<GDTHelper> helper;
    std::call_once(once, [] { helper = std::make_shared<GDTHelper>(); });
    return helper;
}

// --- Interstitial ---

void GDTHelper::interstitialSuccessToLoadAd(GDTMobInterstitial&) {
    auto root = TavikAD::sharedInstance();
    // The root may have dropped its interstitial before loading finished, so both pointers are
    // tested before presenting.
    if (root && root->gdtInterstitial_) root->gdtInterstitial_->presentFromRootViewController(root);
}

void GDTHelper::interstitialFailToLoadAd(GDTMobInterstitial&, const AdError& error) {
    TLOG_ERROR("interstitial fail to load, Error : {}", error.description());
    if (auto root = TavikAD::sharedInstance()) root->gdtInterstitial_.reset();
}

void GDTHelper::interstitialWillPresentScreen(GDTMobInterstitial&) {}

void GDTHelper::interstitialDidPresentScreen(GDTMobInterstitial&) {
    // Counted here and not on loading, because a loaded interstitial may still never reach the
    // screen.
    TavikAD::addAnInterstitialStat();
}

void GDTHelper::interstitialDidDismissScreen(GDTMobInterstitial&) {}

void GDTHelper::interstitialApplicationWillEnterBackground(GDTMobInterstitial&) {}

// --- Splash ---

void GDTHelper::splashAdSuccessPresentScreen(GDTSplashAd&) {
    TLOG_INFO("{}", "-[GDTHelper splashAdSuccessPresentScreen:]");
}

void GDTHelper::splashAdFailToPresent(GDTSplashAd&, const AdError& withError) {
    TLOG_ERROR("{}{}", "-[GDTHelper splashAdFailToPresent:withError:]", withError.description());
    if (auto root = TavikAD::sharedInstance()) root->gdtSplash_.reset();
}

void GDTHelper::splashAdClicked(GDTSplashAd&) {
    TLOG_INFO("{}", "-[GDTHelper splashAdClicked:]");
}

void GDTHelper::splashAdApplicationWillEnterBackground(GDTSplashAd&) {
    TLOG_INFO("{}", "-[GDTHelper splashAdApplicationWillEnterBackground:]");
}

void GDTHelper::splashAdWillClosed(GDTSplashAd&) {
    TLOG_INFO("{}", "-[GDTHelper splashAdWillClosed:]");
}

void GDTHelper::splashAdClosed(GDTSplashAd&) {
    TLOG_INFO("{}", "-[GDTHelper splashAdClosed:]");
    // Releases the splash only after it has closed; the earlier will-close event leaves the
    // pointer alone.
    if (auto root = TavikAD::sharedInstance()) root->gdtSplash_.reset();
}

void GDTHelper::splashAdWillPresentFullScreenModal(GDTSplashAd&) {
    TLOG_INFO("{}", "-[GDTHelper splashAdWillPresentFullScreenModal:]");
}

void GDTHelper::splashAdDidPresentFullScreenModal(GDTSplashAd&) {
    TLOG_INFO("{}", "-[GDTHelper splashAdDidPresentFullScreenModal:]");
}

void GDTHelper::splashAdWillDismissFullScreenModal(GDTSplashAd&) {
    TLOG_INFO("{}", "-[GDTHelper splashAdWillDismissFullScreenModal:]");
}

void GDTHelper::splashAdDidDismissFullScreenModal(GDTSplashAd&) {
    TLOG_INFO("{}", "-[GDTHelper splashAdDidDismissFullScreenModal:]");
}
