#pragma once
// Vungle behind a few class-level operations: start with the app id, normal and incentivized (rewarded)
// ads shown from the root controller, and the count of rewarded videos watched on this device. A hidden
// instance is the SDK's delegate; a rewarded ad counts as watched whenever it closes.

#include <cstdint>
#include <memory>
#include <string>

#include "ads/VideoNetworkHelper.h"
#include "platform/sdk/VungleSDKDelegate.h"

class VungleHelper : public VungleSDKDelegate, public VideoNetworkHelper<VungleHelper> {
public:
    static constexpr const char* kRewardedVideoWatchCountKey = "Tavik+Vungle+kRewardedVideoWatchCountKey";

    static bool hasRewardedVideo();

    static void startWithAppId(const std::string& appId);
    static bool showVideoAD(bool rewarded);
    static bool isReady();

    bool initialized() const { return initialized_; }
    bool rewardedVideo() const { return rewardedVideo_; }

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
};
