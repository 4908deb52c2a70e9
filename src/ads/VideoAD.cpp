/*
 * Chooses which ad to show and which network serves it, and passes the request on to the root
 * controller or to a network wrapper. An interstitial request first goes through the hit or time
 * rule, then through a process-wide attempt counter that decides between a video and a static ad.
 * The chosen rule travels in the instance's timeBased_ flag, which the two final show steps read
 * and then set back to true. Rewarded videos bypass these counters and simply try one source after
 * another.
 */
#include "ads/VideoAD.h"

#include "ads/ADConfigInfo.h"
#include "ads/ChartboostHelper.h"
#include "ads/RecommendedAD.h"
#include "ads/TavikAD.h"
#include "ads/UnityHelper.h"
#include "ads/VideoADDelegate.h"
#include "ads/VungleHelper.h"
#include "foundation/UIInfo.h"
#include "platform/core/Log.h"

namespace {

std::shared_ptr<VideoAD>& singleVideoAD() {
    static std::shared_ptr<VideoAD> instance;
    return instance;
}

// Process-wide count of video-share attempts; the first one (0) is a video
// attempt.
std::uint64_t& attemptCounter() {
    static std::uint64_t counter = 0;
    return counter;
}

constexpr std::uint32_t kMoreAppsClickType = 4;

} // namespace

std::shared_ptr<VideoAD> VideoAD::instance() {
    auto& instance = singleVideoAD();
    if (!instance) instance = std::make_shared<VideoAD>();
    return instance;
}

// Dropping the instance also drops its delegate, hit count and flag; the next instance() call
// builds a fresh one. The attempt counter lives outside the instance, so it needs its own reset.
void VideoAD::resetForTesting() {
    singleVideoAD().reset();
    attemptCounter() = 0;
}

std::uint64_t VideoAD::videoAttemptCount() {
    return attemptCounter();
}

// The instance keeps only a weak reference, so the caller must keep the delegate alive.
void VideoAD::setDelegate(const std::shared_ptr<VideoADDelegate>& delegate) {
    instance()->delegate_ = delegate;
    ChartboostHelper::setDelegate(delegate);
    UnityHelper::setDelegate(delegate);
    VungleHelper::setDelegate(delegate);
}

void VideoAD::startWithChartboostAppId(const std::optional<std::string>& chartboostAppId,
                                       const std::optional<std::string>& chartboostAppSignature,
                                       const std::optional<std::string>& unityAppId,
                                       const std::optional<std::string>& vungleAppId) {
    // Chartboost needs both values; if either is absent it is not started. Each network is tested
    // on its own, so one left out does not stop the others.
    if (chartboostAppId && chartboostAppSignature) {
        // The signature is a secret: only the id goes to the log.
        TLOG_INFO("-----[VideoAD] Init Chartboost: id={}", *chartboostAppId);
        ChartboostHelper::startWithAppId(*chartboostAppId, *chartboostAppSignature);
    } else {
        TLOG_ERROR("-----[VideoAD] Init Chartboost: nil id...");
    }
    if (unityAppId) {
        TLOG_INFO("-----[VideoAD] Init Unity: id={}", *unityAppId);
        UnityHelper::startWithAppId(*unityAppId);
    } else {
        TLOG_ERROR("-----[VideoAD] Init Unity: nil id...");
    }
    if (vungleAppId) {
        TLOG_INFO("-----[VideoAD] Init Vungle: id={}", *vungleAppId);
        VungleHelper::startWithAppId(*vungleAppId);
    } else {
        TLOG_ERROR("-----[VideoAD] Init Vungle: nil id...");
    }
}

bool VideoAD::showConfigBasedInterstitial() {
    return ADConfigInfo::sharedInstance().hitCountBased() ? showHitCountBasedInterstitial()
                                                          : showTimeBasedInterstitial();
}

// Sets the flag explicitly, because the show steps further down read it to decide whether the
// interval and count limits apply.
bool VideoAD::showTimeBasedInterstitial() {
    instance()->timeBased_ = true;
    return showInterstitialWithConfigVideoModulo();
}

// With a modulo of 3, calls 1 and 2 return false and call 3 shows an ad. If that fails, the count
// drops back from 3 to 2, so call 4 reaches 3 again and tries at once instead of waiting for the
// next multiple.
bool VideoAD::showHitCountBasedInterstitial() {
    auto self = instance();
    self->timeBased_ = false;
    auto& config = ADConfigInfo::sharedInstance();
    const std::int64_t modulo =
        UIInfo::isChinese() ? config.interstitialChinaModulo() : config.interstitialModulo();
    // A modulo below 1 turns hit-based ads off, and it also keeps the remainder below from
    // dividing by zero.
    if (modulo < 1) return false;
    ++self->hitCount_;
    if (self->hitCount_ % modulo != 0) return false;
    if (showInterstitialWithConfigVideoModulo()) return true;
    // The next call tries again.
    --self->hitCount_;
    return false;
}

bool VideoAD::showInterstitialWithConfigVideoModulo() {
    auto& config = ADConfigInfo::sharedInstance();
    return showInterstitialWithVideoModulo(UIInfo::isChinese() ? config.videoInterstitialChinaModulo()
                                                               : config.videoInterstitialModulo());
}

// With a modulo of 3, attempts 0, 3 and 6 are videos and the others static; with 1 every attempt
// is a video. Below 1 all are static and the counter does not move.
bool VideoAD::showInterstitialWithVideoModulo(std::int64_t modulo) {
    if (modulo >= 1) {
        // Counted before anything is shown, so a failed attempt uses up its number too: after a
        // failed video at attempt 0 with a modulo of 3, the next request is attempt 1 and static.
        const std::uint64_t attempt = attemptCounter()++;
        if (attempt % static_cast<std::uint64_t>(modulo) == 0) {
            // A failed video does not fall back to a static ad within the same call; the caller
            // just gets false.
            if (!showVideoInterstitial()) return false;
            TavikAD::addAnInterstitialStat();
            return true;
        }
    }
    return showStaticInterstitial();
}

bool VideoAD::showStaticInterstitial() {
    auto self = instance();
    // Only the time rule uses the normal call; after a hit-based request the hit count has already
    // decided the pace, so the unlimited one is used.
    const bool shown =
        self->timeBased_ ? TavikAD::__showNormalInterstitial() : TavikAD::__showUnlimitedInterstitial();
    // Back to the default, so a later direct call does not inherit the hit-based rule.
    self->timeBased_ = true;
    return shown;
}

// Under the time rule the video must pass the root controller's active check and then its interval
// and count check, because the networks are called directly here. The second check is made only if
// the first passes. Under the hit rule both are skipped.
bool VideoAD::showVideoInterstitial() {
    auto self = instance();
    bool shown = false;
    if (self->timeBased_) {
        const bool active = TavikAD::interstitialADActive();
        if (!active) TLOG_WARN("-----[VideoAD] |interstitialADActive| fail...");
        bool withinLimits = false;
        if (active) {
            withinLimits = TavikAD::checkInterstitialIntervalAndCount();
            if (!withinLimits) TLOG_WARN("-----[VideoAD] |checkInterstitialIntervalAndCount| fail...");
        }
        shown = active && withinLimits && showVideoAD(false);
    } else {
        shown = showVideoAD(false);
    }
    self->timeBased_ = true;
    return shown;
}

// An unknown type is logged and gives false, so callers can treat it like a network with no ad.
bool VideoAD::showVideoADWithType(long long type, bool rewarded) {
    switch (type) {
    case kVungle:
        TLOG_WARN("-----[VideoAD] Show Vungle Video...");
        return VungleHelper::showVideoAD(rewarded);
    case kUnity:
        TLOG_WARN("-----[VideoAD] Show Unity Video...");
        return UnityHelper::showVideoAD(rewarded);
    case kChartboost:
        if (!rewarded) {
            TLOG_ERROR("-----[VideoAD] Chartboost Video has no normal video...");
            return false;
        }
        TLOG_WARN("-----[VideoAD] Show Chartboost Video...");
        return ChartboostHelper::showRewardedVideo();
    default:
        TLOG_ERROR("-----[VideoAD] Video AD type error: {}", type);
        return false;
    }
}

// Stops at the first network that accepts. The order is fixed, Vungle, then Unity, then
// Chartboost, although the log text calls the first one random. For a normal video Chartboost
// always refuses, so only the first two can serve it.
bool VideoAD::showVideoAD(bool rewarded) {
    constexpr long long first = kVungle;
    if (showVideoADWithType(first, rewarded)) {
        TLOG_WARN("-----[VideoAD] random-ad-type={}, success", first);
        return true;
    }
    for (long long type : {kUnity, kChartboost}) {
        if (showVideoADWithType(type, rewarded)) {
            TLOG_WARN("-----[VideoAD] random-ad-type={}, loop-ad-type={}, success", first, type);
            return true;
        }
        TLOG_ERROR("-----[VideoAD] random-ad-type={}, loop-ad-type={}, fail", first, type);
    }
    TLOG_ERROR("-----[VideoAD] random-ad-type={}, all fail", first);
    return false;
}

bool VideoAD::showRewardedVideo() {
    // The instance is handed over as the TavikADDelegate, whose rewardedVideoHasFinished is
    // implemented below. The video networks are tried only if this returns false.
    if (TavikAD::__loadVideoInterstitial(instance())) {
        TLOG_WARN("-----[VideoAD] Use AdMob to load rewarded video...");
        return true;
    }
    if (showVideoAD(true)) {
        TLOG_WARN("-----[VideoAD] Use VideoAD to load rewarded video...");
        return true;
    }
    TLOG_WARN("-----[VideoAD] Can't show rewarded video...");
    return false;
}

bool VideoAD::hasRewardedVideo() {
    return ChartboostHelper::hasRewardedVideo() || UnityHelper::hasRewardedVideo() ||
           VungleHelper::hasRewardedVideo();
}

bool VideoAD::showMoreApps() {
    if (ChartboostHelper::showMoreApps()) return true;
    return RecommendedAD::requestAD(kMoreAppsClickType);
}

// Tells the delegate only when finished is true; an unfinished video passes silently. The weak
// reference is locked first because the delegate may already be gone. The result is true in both
// cases.
bool VideoAD::rewardedVideoHasFinished(bool finished) {
    if (finished) {
        TLOG_WARN("-----[VideoAD] Come back from AdMob, normal close...");
        if (auto delegate = delegate_.lock()) delegate->didCompleteVideoAD();
    }
    return true;
}

// Adds the root controller's own count to those of the three networks, so this total covers a
// source that hasRewardedVideo leaves out.
std::int64_t VideoAD::rewardedVideoWatchCount() {
    return VungleHelper::rewardedVideoWatchCount() + UnityHelper::rewardedVideoWatchCount() +
           ChartboostHelper::rewardedVideoWatchCount() + TavikAD::__rewardedVideoWatchCount();
}

bool VideoAD::hasWatchedRewardedVideo() {
    return rewardedVideoWatchCount() > 0;
}
