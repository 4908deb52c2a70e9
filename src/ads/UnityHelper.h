#pragma once
// Unity Ads behind a few class-level operations: start with the game id, normal ("video") and rewarded
// ("rewardedVideo") placements shown from the root controller, and the count of rewarded videos watched
// on this device. A hidden instance is the network's delegate. Never ready on an iPod touch.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/sdk/UnityAdsDelegate.h"

class VideoADDelegate;

class UnityHelper : public UnityAdsDelegate {
public:
    static constexpr const char* kRewardedVideoWatchCountKey = "Tavik+Unity+kRewardedVideoWatchCountKey";

    static void setDelegate(const std::shared_ptr<VideoADDelegate>& delegate);
    static std::int64_t rewardedVideoWatchCount();
    static bool hasWatchedRewardedVideo();
    static void increaseRewardedVideoWatchCount();
    static bool hasRewardedVideo();

    static void startWithAppId(const std::string& appId);
    static bool showVideoAD(bool rewarded);
    static bool isReady(bool rewarded);
    static std::string placement(bool rewarded);
    static bool rewardedPlacement(const std::string& placementId);

    static std::shared_ptr<UnityHelper> sharedInstance();
    static void resetForTesting();

    bool initialized() const { return initialized_; }
    std::shared_ptr<VideoADDelegate> delegate() const { return delegate_.lock(); }

    // --- The network's callbacks ---
    void unityAdsReady(const std::string& placementId) override;
    void unityAdsDidError(UnityAdsError error, const std::string& message) override;
    void unityAdsDidStart(const std::string& placementId) override;
    void unityAdsDidFinish(const std::string& placementId, UnityAdsFinishState state) override;

private:
    bool initialized_ = false;
    std::weak_ptr<VideoADDelegate> delegate_;
};
