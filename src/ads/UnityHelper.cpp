/*
 * Wraps the Unity Ads SDK for the rest of the ad code. Starting registers the shared instance as
 * the SDK's delegate and sets a flag that both the readiness test and showing check first. Whether
 * an ad can be shown is then asked of the SDK for the placement chosen by the rewarded flag. The
 * finish callback adds to the watch count for the rewarded placement.
 */
#include "ads/UnityHelper.h"

#include "ads/TavikAD.h"
#include "ads/VideoADDelegate.h"
#include "foundation/UIDeviceHardware.h"
#include "platform/core/Log.h"
#include "platform/sdk/UnityAds.h"

namespace {

const char* yesNo(bool flag) {
    return flag ? "YES" : "NO";
}

} // namespace

bool UnityHelper::hasRewardedVideo() {
    return isReady(true);
}

// The flag records that the start was requested, not that an ad has loaded; isReady asks the SDK
// for that.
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

// The SDK is asked last, once the local reasons for refusing are ruled out.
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
    // isReady repeats the start check; the one above makes the log name the right operation.
    if (isReady(rewarded)) {
        UnityAds::show(TavikAD::sharedInstance(), placement(rewarded));
        return true;
    }
    TLOG_INFO("[UnityAD] Video is not ready, rewarded={}", yesNo(rewarded));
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

// A finish of the "video" placement is only logged.
void UnityHelper::unityAdsDidFinish(const std::string& placementId, UnityAdsFinishState state) {
    TLOG_WARN("[UnityAD] Placement[{}] did finish with state[{}].", placementId, static_cast<long>(state));
    // Skipped counts as watched too: every end of the rewarded placement but an error.
    if (state != UnityAdsFinishState::Error && rewardedPlacement(placementId))
        increaseRewardedVideoWatchCount();
}
