#pragma once
// What the video-network helpers (Chartboost, Unity Ads, Vungle) share: the hidden instance, made on first
// use, that is the network's delegate; the app's video delegate it reports to, held weakly; and the count
// of rewarded videos watched on this device, kept under the helper's own kRewardedVideoWatchCountKey.
//
//     class UnityHelper : public UnityAdsDelegate, public VideoNetworkHelper<UnityHelper> { ... };

#include <cstdint>
#include <memory>

#include "ads/RewardedVideoWatchCount.h"

class VideoADDelegate;

template <class Helper> class VideoNetworkHelper {
public:
    static std::shared_ptr<Helper> sharedInstance() {
        auto& instance = hidden();
        if (!instance) instance = std::make_shared<Helper>();
        return instance;
    }
    static void resetForTesting() { hidden().reset(); }

    static void setDelegate(const std::shared_ptr<VideoADDelegate>& delegate) {
        sharedInstance()->delegate_ = delegate;
    }
    std::shared_ptr<VideoADDelegate> delegate() const { return delegate_.lock(); }

    static std::int64_t rewardedVideoWatchCount() {
        return RewardedVideoWatchCount::value(Helper::kRewardedVideoWatchCountKey);
    }
    static bool hasWatchedRewardedVideo() { return rewardedVideoWatchCount() > 0; }
    // Stores the count + 1 at once, then tells the delegate.
    static void increaseRewardedVideoWatchCount() {
        RewardedVideoWatchCount::increase(Helper::kRewardedVideoWatchCountKey, sharedInstance()->delegate());
    }

private:
    static std::shared_ptr<Helper>& hidden() {
        static std::shared_ptr<Helper> instance;
        return instance;
    }

    std::weak_ptr<VideoADDelegate> delegate_;
};
