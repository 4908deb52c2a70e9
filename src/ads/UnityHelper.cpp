#include "ads/UnityHelper.h"

#include "ads/RewardedVideoWatchCount.h"
#include "ads/TavikAD.h"
#include "ads/VideoADDelegate.h"
#include "foundation/UIDeviceHardware.h"
#include "platform/core/Log.h"
#include "platform/sdk/UnityAds.h"

namespace {

std::shared_ptr<UnityHelper>& hiddenUnityHelper() {
    static std::shared_ptr<UnityHelper> instance;
    return instance;
}

const char* unityYesNo(bool flag) {
    return flag ? "YES" : "NO";
}

} // namespace

std::shared_ptr<UnityHelper> UnityHelper::sharedInstance() {
    auto& instance = hiddenUnityHelper();
    if (!instance) instance = std::make_shared<UnityHelper>();
    return instance;
}

void UnityHelper::resetForTesting() {
    hiddenUnityHelper().reset();
}

void UnityHelper::setDelegate(const std::shared_ptr<VideoADDelegate>& delegate) {
    sharedInstance()->delegate_ = delegate;
}

std::int64_t UnityHelper::rewardedVideoWatchCount() {
    return RewardedVideoWatchCount::value(kRewardedVideoWatchCountKey);
}

bool UnityHelper::hasWatchedRewardedVideo() {
    return rewardedVideoWatchCount() > 0;
}

void UnityHelper::increaseRewardedVideoWatchCount() {
    RewardedVideoWatchCount::increase(kRewardedVideoWatchCountKey, sharedInstance()->delegate());
}

bool UnityHelper::hasRewardedVideo() {
    return isReady(true);
}

void UnityHelper::startWithAppId(const std::string& appId) {
    auto self = sharedInstance();
    UnityAds::initialize(appId, self);
    UnityAds::setDebugMode(false);
    self->initialized_ = true;
}

std::string UnityHelper::placement(bool rewarded) {
    return rewarded ? "rewardedVideo" : "video";
}

bool UnityHelper::rewardedPlacement(const std::string& placementId) {
    return placementId == "rewardedVideo";
}

bool UnityHelper::isReady(bool rewarded) {
    if (!sharedInstance()->initialized_) {
        TLOG_ERROR("[UnityAD] {}: not initialized...", "isReady:");
        return false;
    }
    if (UIDeviceHardware::isPod()) {
        TLOG_ERROR("[UnityAD] Unity ad does not support Pod...");
        return false;
    }
    return UnityAds::isReady(placement(rewarded));
}

bool UnityHelper::showVideoAD(bool rewarded) {
    if (!sharedInstance()->initialized_) {
        TLOG_ERROR("[UnityAD] {}: not initialized...", "showVideoAD:");
        return false;
    }
    if (isReady(rewarded)) {
        UnityAds::show(TavikAD::sharedInstance(), placement(rewarded));
        return true;
    }
    TLOG_INFO("[UnityAD] Video is not ready, rewarded={}", unityYesNo(rewarded));
    return false;
}

void UnityHelper::unityAdsReady(const std::string& placementId) {
    TLOG_WARN("[UnityAD] Placement[{}] is ready.", placementId);
}

void UnityHelper::unityAdsDidError(UnityAdsError error, const std::string& message) {
    TLOG_ERROR("[UnityAD] ErrorCode={} ErrorMessage={}", static_cast<long>(error), message);
}

void UnityHelper::unityAdsDidStart(const std::string& placementId) {
    TLOG_WARN("[UnityAD] Placement[{}] did start.", placementId);
}

void UnityHelper::unityAdsDidFinish(const std::string& placementId, UnityAdsFinishState state) {
    TLOG_WARN("[UnityAD] Placement[{}] did finish with state[{}].", placementId, static_cast<long>(state));
    // Skipped counts as watched too: every end of the rewarded placement but an error.
    if (state != UnityAdsFinishState::Error && rewardedPlacement(placementId))
        increaseRewardedVideoWatchCount();
}
