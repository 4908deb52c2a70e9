#pragma once
// Vungle behind a few class-level operations: start with the app id, normal and incentivized (rewarded)
// ads shown from the root controller, and the count of rewarded videos watched on this device. A hidden
// instance is the SDK's delegate; a rewarded ad counts as watched whenever it closes.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/sdk/VungleSDKDelegate.h"

class VideoADDelegate;

class VungleHelper : public VungleSDKDelegate {
public:
    static constexpr const char* kRewardedVideoWatchCountKey = "Tavik+Vungle+kRewardedVideoWatchCountKey";

    static void setDelegate(const std::shared_ptr<VideoADDelegate>& delegate);
    static std::int64_t rewardedVideoWatchCount();
    static bool hasWatchedRewardedVideo();
    static void increaseRewardedVideoWatchCount();
    static bool hasRewardedVideo();

    static void startWithAppId(const std::string& appId);
    static bool showVideoAD(bool rewarded);
    static bool isReady();

    static std::shared_ptr<VungleHelper> sharedInstance();
    static void resetForTesting();

    bool initialized() const { return initialized_; }
    bool rewardedVideo() const { return rewardedVideo_; }
    std::shared_ptr<VideoADDelegate> delegate() const { return delegate_.lock(); }

    // Play from the root controller; NO, logged, when the SDK reports an error.
    bool showAd();
    bool showIncentivizedAd();
    bool showAdWithOptions();

    // --- The SDK's callbacks ---
    void vungleSDKAdPlayableChanged(bool isAdPlayable) override;
    void vungleSDKwillShowAd() override;
    void vungleSDKwillCloseAdWithViewInfo(const ValueDictionary& viewInfo,
                                          bool willPresentProductSheet) override;
    void vungleSDKwillCloseProductSheet() override;

private:
    bool play(const ValueDictionary& options);

    bool initialized_ = false;
    bool rewardedVideo_ = false;
    std::weak_ptr<VideoADDelegate> delegate_;
};
