#pragma once
// The one entry point for an interstitial now, a rewarded video and the
// more-apps page, whatever network serves them: the root controller's AdMob
// interstitials and rewarded video, and the video networks Vungle, Unity Ads
// and Chartboost through their wrappers. The ad settings choose the rule:
// counted by hits (every N-th call) or by time (the root controller's interval
// and count limits), and within it every M-th attempt of the process is a video
// instead of a static interstitial. Main thread only; the class-level
// operations act on the single instance.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "ads/TavikADDelegate.h"

class VideoADDelegate;

class VideoAD : public TavikADDelegate {
public:
    // Network types of showVideoADWithType.
    static constexpr long long kVungle = 0;
    static constexpr long long kUnity = 1;
    static constexpr long long kChartboost = 2;

    static std::shared_ptr<VideoAD> instance();
    // Hands the delegate to the instance and to the three wrappers.
    static void setDelegate(const std::shared_ptr<VideoADDelegate>& delegate);
    // Starts each network whose ids are given; logs the ones left out.
    static void startWithChartboostAppId(const std::optional<std::string>& chartboostAppId,
                                         const std::optional<std::string>& chartboostAppSignature,
                                         const std::optional<std::string>& unityAppId,
                                         const std::optional<std::string>& vungleAppId);

    // YES when an ad was shown or requested for showing.
    static bool showConfigBasedInterstitial();
    static bool showTimeBasedInterstitial();
    static bool showHitCountBasedInterstitial();
    static bool showInterstitialWithConfigVideoModulo();
    static bool showInterstitialWithVideoModulo(std::int64_t modulo);
    static bool showStaticInterstitial();
    static bool showVideoInterstitial();
    // AdMob first, then Vungle, Unity Ads, Chartboost.
    static bool showRewardedVideo();
    // From the three video networks only (an AdMob video does not count).
    static bool hasRewardedVideo();
    static bool showVideoAD(bool rewarded);
    static bool showVideoADWithType(long long type, bool rewarded);
    // Chartboost's page when cached, else the cross-promotion screen.
    static bool showMoreApps();
    static bool hasWatchedRewardedVideo();
    static std::int64_t rewardedVideoWatchCount();

    // The counters and flags start again, as in a new process.
    static void resetForTesting();

    std::shared_ptr<VideoADDelegate> delegate() const { return delegate_.lock(); }
    std::int64_t hitCount() const { return hitCount_; }
    bool timeBased() const { return timeBased_; }
    // Video-share attempts of this process.
    static std::uint64_t videoAttemptCount();

    bool rewardedVideoHasFinished(bool finished) override;

private:
    std::weak_ptr<VideoADDelegate> delegate_;
    std::int64_t hitCount_ = 0;
    bool timeBased_ = true;
};
