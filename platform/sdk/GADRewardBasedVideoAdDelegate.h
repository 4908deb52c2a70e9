/*
 * Lets an app object follow a rewarded video from load to close. Each callback is handed the ad it
 * concerns; the optional ones do nothing by default, while the reward is pure virtual, so a
 * concrete delegate has to handle it.
 */
#pragma once
// The callbacks of AdMob's rewarded-video singleton; all optional but the reward.

#include "platform/sdk/AdError.h"
#include "platform/sdk/GADAdReward.h"

class GADRewardBasedVideoAd;

class GADRewardBasedVideoAdDelegate {
public:
    virtual ~GADRewardBasedVideoAdDelegate() = default;
    // The video was watched: the user earns the reward.
    virtual void rewardBasedVideoAd(GADRewardBasedVideoAd& rewardBasedVideoAd,
                                    const GADAdReward& didRewardUserWithReward) = 0;
    virtual void rewardBasedVideoAdDidReceiveAd(GADRewardBasedVideoAd& rewardBasedVideoAd) {
        (void)rewardBasedVideoAd;
    }
    // Shares its name with the reward callback and differs only in the second parameter. A
    // subclass that overrides just one of them hides the other for calls made through the subclass
    // type; calls through this base find both.
    virtual void rewardBasedVideoAd(GADRewardBasedVideoAd& rewardBasedVideoAd,
                                    const AdError& didFailToLoadWithError) {
        (void)rewardBasedVideoAd, (void)didFailToLoadWithError;
    }
    virtual void rewardBasedVideoAdDidOpen(GADRewardBasedVideoAd& rewardBasedVideoAd) {
        (void)rewardBasedVideoAd;
    }
    virtual void rewardBasedVideoAdDidStartPlaying(GADRewardBasedVideoAd& rewardBasedVideoAd) {
        (void)rewardBasedVideoAd;
    }
    // Sent whether or not a reward was given.
    virtual void rewardBasedVideoAdDidClose(GADRewardBasedVideoAd& rewardBasedVideoAd) {
        (void)rewardBasedVideoAd;
    }
    virtual void rewardBasedVideoAdWillLeaveApplication(GADRewardBasedVideoAd& rewardBasedVideoAd) {
        (void)rewardBasedVideoAd;
    }
};
