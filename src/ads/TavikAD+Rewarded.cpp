// The AdMob rewarded video kept loaded for the video-ad facade, with the device's count of earned rewards,
// and AdMob native express views that retry by themselves.

#include "ads/TavikAD.h"
#include "ads/TavikADDelegate.h"
#include "foundation/SaturatingCount.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Log.h"
#include "platform/core/UserDefaults.h"
#include "platform/core/Weakly.h"
#include "platform/sdk/GADAdSize.h"
#include "platform/sdk/GADNativeExpressAdView.h"
#include "platform/sdk/GADRequest.h"
#include "platform/sdk/GADRewardBasedVideoAd.h"

namespace {

// cacheVideoInterstitial logs this line also when the ad system has not started or no video ID is
// set, since one test covers all these cases.
constexpr const char* kExceedsMaxLine = "[RewardedVideo] Request rewarded video exceeds max show count...";

// A standard AdMob size when the size is one, else a custom one.
GADAdSize adSizeFor(CGSize size) {
    for (const GADAdSize& standard : {kGADAdSizeBanner, kGADAdSizeLargeBanner, kGADAdSizeMediumRectangle,
                                      kGADAdSizeFullBanner, kGADAdSizeLeaderboard, kGADAdSizeSkyscraper}) {
        // Both sides must match exactly: 320x50 gives the standard banner, while 320x51 goes on to
        // the custom size.
        if (standard.size.width == size.width && standard.size.height == size.height) return standard;
    }
    return GADAdSizeFromCGSize(size);
}

} // namespace

// --- Rewarded video ---

bool TavikAD::rewardedVideoReady() const {
    // Tells whether a video may be requested at all, not whether one is loaded;
    // videoInterstitialReady answers that. A maximum of -1 means no limit. With a maximum of 5,
    // counts 0 to 4 pass and 5 is refused.
    if (!googleRewardedVideoID_) return false;
    return googleRewardedVideoMaxShowCount_ == -1 ||
           googleRewardedVideoCurrentShowCount() < googleRewardedVideoMaxShowCount_;
}

long long TavikAD::googleRewardedVideoCurrentShowCount() const {
    // Read from the user defaults each time, so the count survives a restart and the maximum
    // applies across launches. A key that was never written reads as 0.
    return UserDefaults::standardUserDefaults().integerForKey(kRewardedVideoCurrentShowCountKey);
}

void TavikAD::setGoogleRewardedVideoCurrentShowCount(long long count) {
    auto& defaults = UserDefaults::standardUserDefaults();
    defaults.setInteger(kRewardedVideoCurrentShowCountKey, count);
    defaults.synchronize();
    TLOG_WARN("[RewardedVideo] Reflesh current show count to {}", count);
}

bool TavikAD::videoInterstitialReady() {
    return GADRewardBasedVideoAd::sharedInstance().isReady();
}

// Starts loading a video and returns true only if a load was begun. A video that is already loaded
// gives false, which is not a failure.
bool TavikAD::cacheVideoInterstitial() {
    auto self = sharedInstance();
    if (!self || !self->rewardedVideoReady()) {
        TLOG_ERROR("{}", kExceedsMaxLine);
        return false;
    }
    if (videoInterstitialReady()) {
        TLOG_ERROR("[RewardedVideo] No need to cache video...");
        return false;
    }
    // This load takes the place of the pending retry. Without the cancel the timer would start
    // another one later; without the 0, scheduleRewardedVideoRetry would believe a retry was still
    // waiting and never arm a new one.
    if (self->rewardedVideoRetryTimer_) {
        RunLoop::main().cancel(self->rewardedVideoRetryTimer_);
        self->rewardedVideoRetryTimer_ = 0;
    }
    // The ID can be dereferenced because rewardedVideoReady has already returned false for a
    // missing one.
    GADRewardBasedVideoAd::sharedInstance().loadRequest(self->createGADRequest(),
                                                        *self->googleRewardedVideoID_);
    return true;
}

// Presents a video that cacheVideoInterstitial has loaded before; it starts no load itself. True
// means that the presentation was requested. The reward arrives later in rewardBasedVideoAd, or
// the video is closed without one.
bool TavikAD::__loadVideoInterstitial(const std::shared_ptr<TavikADDelegate>& requester) {
    auto self = sharedInstance();
    if (!self) return false;
    // One requester at a time. It is held weakly, so a screen that was destroyed during its video
    // does not block the next request.
    if (self->videoADDelegate_.lock()) {
        TLOG_ERROR("[RewardedVideo] Request rewarded video while last user has not done...");
        return false;
    }
    if (!self->rewardedVideoReady()) {
        TLOG_ERROR("{}", kExceedsMaxLine);
        return false;
    }
    if (!videoInterstitialReady()) {
        TLOG_WARN("[RewardedVideo] Request rewarded video while ad is not ready...");
        return false;
    }
    self->videoADDelegate_ = requester;
    // Set before presenting, so that a close callback finds it. It tells
    // rewardBasedVideoAdDidClose whether the reward has already been handled.
    self->awaitingReward_ = true;
    GADRewardBasedVideoAd::sharedInstance().presentFromRootViewController(self);
    return true;
}

long long TavikAD::__rewardedVideoWatchCount() {
    auto self = sharedInstance();
    return self ? self->googleRewardedVideoCurrentShowCount() : 0;
}

// Counts earned rewards, not starts: a video closed early leaves this false.
bool TavikAD::__hasWatchedRewardedVideo() {
    return __rewardedVideoWatchCount() > 0;
}

void TavikAD::scheduleRewardedVideoRetry() {
    // At most one retry waits at a time, however many load failures are reported.
    if (rewardedVideoRetryTimer_) return;
    rewardedVideoRetryTimer_ =
        RunLoop::main().after(kRewardedVideoRetryDelay, weakly(strongSelf(), [](TavikAD& self) {
                                  // Cleared first, because this timer has fired:
                                  // cacheVideoInterstitial must not cancel it, and a new failure
                                  // must be able to schedule the next retry.
                                  self.rewardedVideoRetryTimer_ = 0;
                                  // cacheVideoInterstitial works on the shared instance, so the
                                  // retry of an object that is no longer the shared one is
                                  // ignored.
                                  if (&self == sharedInstance().get()) cacheVideoInterstitial();
                              }));
}

void TavikAD::rewardBasedVideoAd(GADRewardBasedVideoAd&, const GADAdReward& didRewardUserWithReward) {
    TLOG_WARN("[RewardedVideo] Reward finished: currency={}, amount={:f}", didRewardUserWithReward.type,
              didRewardUserWithReward.amount);
    // The requester is told before it is forgotten. If it asks for another video from within this
    // call, it is refused as still busy. A requester that no longer exists gets no call, but the
    // reward is counted all the same.
    auto requester = videoADDelegate_.lock();
    if (!(requester && requester->rewardedVideoHasFinished(true)))
        TLOG_ERROR("[RewardedVideo] Please implement |rewardedVideoHasFinished:|");
    videoADDelegate_.reset();
    awaitingReward_ = false;
    // The count must rise before the next load is tried. With a maximum of 5, the fifth reward
    // raises it from 4 to 5 and cacheVideoInterstitial then refuses; in the other order one video
    // too many would be loaded.
    setGoogleRewardedVideoCurrentShowCount(SaturatingCount::increment(googleRewardedVideoCurrentShowCount()));
    cacheVideoInterstitial();
}

void TavikAD::rewardBasedVideoAdDidReceiveAd(GADRewardBasedVideoAd&) {
    TLOG_WARN("[RewardedVideo] Reward based video ad is received...");
}

void TavikAD::rewardBasedVideoAd(GADRewardBasedVideoAd&, const AdError& didFailToLoadWithError) {
    TLOG_ERROR("[RewardedVideo] Reward based video ad failed to load: {}",
               didFailToLoadWithError.localizedDescription());
    // Without a retry no video would ever load again in this process.
    scheduleRewardedVideoRetry();
}

void TavikAD::rewardBasedVideoAdDidOpen(GADRewardBasedVideoAd&) {
    TLOG_WARN("[RewardedVideo] Opened reward based video ad...");
}

void TavikAD::rewardBasedVideoAdDidStartPlaying(GADRewardBasedVideoAd&) {
    TLOG_WARN("[RewardedVideo] Reward based video ad started playing...");
}

void TavikAD::rewardBasedVideoAdDidClose(GADRewardBasedVideoAd&) {
    TLOG_WARN("[RewardedVideo] Reward based video ad is closed...");
    // Closed before its reward: the requester is done all the same, and the next video is loaded, or every
    // later request of the process would be refused.
    if (awaitingReward_) {
        // After a normal reward the flag is already false, so closing the video changes nothing
        // and no second load is started. Only a close without reward gets here, and it leaves the
        // count as it is.
        awaitingReward_ = false;
        videoADDelegate_.reset();
        cacheVideoInterstitial();
    }
}

void TavikAD::rewardBasedVideoAdWillLeaveApplication(GADRewardBasedVideoAd&) {
    TLOG_WARN("[RewardedVideo] Reward based video ad will leave application...");
}

// --- Native express ---

std::shared_ptr<GADNativeExpressAdView>
TavikAD::getNativeADView(const std::shared_ptr<UIViewController>& rootViewController, CGSize size,
                         CGPoint origin) {
    // Returns the view at once, before any ad has arrived. Its tag tells the owner the state:
    // kNativeTagLoading until nativeExpressAdViewDidReceiveAd sets kNativeTagReceived.
    auto self = sharedInstance();
    if (!self) return nullptr;
    if (!self->googleNativeID_) {
        TLOG_ERROR("[NativeAD] Please config native ad id...");
        return nullptr;
    }
    // The banner switch governs native views too, so disabling banners also stops new ones from
    // being created.
    if (self->bannerADDisabled_) {
        TLOG_WARN("[NativeAD] Banner AD disabled...");
        return nullptr;
    }
    auto view = GADNativeExpressAdView::create(adSizeFor(size), origin);
    if (!view) return nullptr;
    view->setTag(kNativeTagLoading);
    view->setAdUnitID(*self->googleNativeID_);
    view->setDelegate(self);
    view->setRootViewController(rootViewController);
    view->loadRequest(self->createGADRequest());
    TLOG_WARN("[NativeAD] Create new Banner AD...");
    return view;
}

void TavikAD::nativeExpressAdViewDidReceiveAd(GADNativeExpressAdView& adView) {
    TLOG_WARN("[NativeAD] {}", "nativeExpressAdViewDidReceiveAd:");
    adView.setTag(kNativeTagReceived);
}

void TavikAD::nativeExpressAdView(GADNativeExpressAdView& adView,
                                  const AdError& didFailToReceiveAdWithError) {
    TLOG_ERROR("[NativeAD] {}: {}",
               "nativeExpressAdView:didFailToReceiveAdWithError:", didFailToReceiveAdWithError.description());
    // A failed refresh puts a view that had shown an ad back to the loading state, so the tag
    // reflects the latest result.
    adView.setTag(kNativeTagLoading);
    // Held weakly: a view its owner has let go of stops retrying.
    std::weak_ptr<UIView> weak = adView.weak_from_this();
    // Each failure schedules one more attempt after the same delay, so the view keeps trying until
    // an ad arrives or the view is gone. The request is built when the delay ends.
    DispatchQueue::main().asyncAfter(kNativeRetryDelay, weakly(strongSelf(), [weak](TavikAD& root) {
                                         auto view =
                                             std::static_pointer_cast<GADNativeExpressAdView>(weak.lock());
                                         if (!view) return;
                                         view->loadRequest(root.createGADRequest());
                                         TLOG_WARN("[NativeAD] Create new request...");
                                     }));
}

void TavikAD::nativeExpressAdViewWillPresentScreen(GADNativeExpressAdView&) {
    TLOG_WARN("[NativeAD] {}", "nativeExpressAdViewWillPresentScreen:");
}

void TavikAD::nativeExpressAdViewWillDismissScreen(GADNativeExpressAdView&) {
    TLOG_WARN("[NativeAD] {}", "nativeExpressAdViewWillDismissScreen:");
}

void TavikAD::nativeExpressAdViewDidDismissScreen(GADNativeExpressAdView&) {
    TLOG_WARN("[NativeAD] {}", "nativeExpressAdViewDidDismissScreen:");
}

void TavikAD::nativeExpressAdViewWillLeaveApplication(GADNativeExpressAdView&) {
    TLOG_WARN("[NativeAD] {}", "nativeExpressAdViewWillLeaveApplication:");
}
