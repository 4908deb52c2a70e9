#pragma once
// Unity Ads behind a few class-level operations: start with the game id, normal ("video") and rewarded
// ("rewardedVideo") placements shown from the root controller, and the count of rewarded videos watched
// on this device. A hidden instance is the network's delegate. Never ready on an iPod touch.

#include <cstdint>
#include <memory>
#include <string>

#include "ads/VideoNetworkHelper.h"
#include "platform/sdk/UnityAdsDelegate.h"

class UnityHelper : public UnityAdsDelegate, public VideoNetworkHelper<UnityHelper> {
public:
    static constexpr const char* kRewardedVideoWatchCountKey = "Tavik+Unity+kRewardedVideoWatchCountKey";

    static bool hasRewardedVideo();

    static void startWithAppId(const std::string& appId);
    static bool showVideoAD(bool rewarded);
    static bool isReady(bool rewarded);
    static std::string placement(bool rewarded);
    static bool rewardedPlacement(const std::string& placementId);

    bool initialized() const { return initialized_; }

    // --- The network's callbacks ---
    void unityAdsReady(const std::string& placementId) override;
    void unityAdsDidError(UnityAdsError error, const std::string& message) override;
    void unityAdsDidStart(const std::string& placementId) override;
    void unityAdsDidFinish(const std::string& placementId, UnityAdsFinishState state) override;

private:
    bool initialized_ = false;
};
