#pragma once
// Chartboost behind a few class-level operations: start with the app's id and signature, interstitials,
// rewarded videos and the more-apps page at the home-screen location, and the count of rewarded videos
// watched on this device. A hidden instance is the network's delegate; the network is usable only after
// it has reported a successful start, and every operation before that answers NO with an error line.

#include <cstdint>
#include <memory>
#include <string>

#include "ads/VideoNetworkHelper.h"
#include "platform/sdk/ChartboostDelegate.h"

class ChartboostHelper : public ChartboostDelegate, public VideoNetworkHelper<ChartboostHelper> {
public:
    static constexpr const char* kRewardedVideoWatchCountKey = "Tavik+Chartboost+kRewardedVideoWatchCountKey";

    // Caches all three kinds once started.
    static void startWithAppId(const std::string& appId, const std::string& appSignature);
    static void startWithAppId(const std::string& appId, const std::string& appSignature,
                               bool cacheInterstitial, bool cacheRewardedVideo, bool cacheMoreApps);
    // The log text of a load error of one ad kind ("Interstitial", "MoreApps", "Video", "InPlay").
    static std::string getErrorText(std::uint64_t code, const std::string& adType);

    // Shown: YES. Nothing cached: asks for one and answers NO.
    static bool showInterstitial();
    static bool showMoreApps();
    static bool showRewardedVideo();
    static bool hasInterstitial();
    static bool hasMoreApps();
    static bool hasRewardedVideo();
    static void cacheInterstitial();
    static void cacheMoreApps();
    static void cacheRewardedVideo();

    // The hidden instance, made at first use.
    // Drops the hidden instance (flags and delegate); the stored count stays.

    bool initialized() const { return initialized_; }

    // --- The network's callbacks ---
    void didInitialize(bool status) override;
    bool shouldRequestInterstitial(const CBLocation& location) override;
    bool shouldDisplayInterstitial(const CBLocation& location) override;
    void didDisplayInterstitial(const CBLocation& location) override;
    void didCacheInterstitial(const CBLocation& location) override;
    void didFailToLoadInterstitial(const CBLocation& location, CBLoadError error) override;
    void didDismissInterstitial(const CBLocation& location) override;
    void didCloseInterstitial(const CBLocation& location) override;
    void didClickInterstitial(const CBLocation& location) override;
    bool shouldDisplayMoreApps(const CBLocation& location) override;
    void didDisplayMoreApps(const CBLocation& location) override;
    void didCacheMoreApps(const CBLocation& location) override;
    void didFailToLoadMoreApps(const CBLocation& location, CBLoadError error) override;
    void didDismissMoreApps(const CBLocation& location) override;
    void didCloseMoreApps(const CBLocation& location) override;
    void didClickMoreApps(const CBLocation& location) override;
    bool shouldDisplayRewardedVideo(const CBLocation& location) override;
    void didDisplayRewardedVideo(const CBLocation& location) override;
    void didCacheRewardedVideo(const CBLocation& location) override;
    void didFailToLoadRewardedVideo(const CBLocation& location, CBLoadError error) override;
    void didDismissRewardedVideo(const CBLocation& location) override;
    void didCloseRewardedVideo(const CBLocation& location) override;
    void didClickRewardedVideo(const CBLocation& location) override;
    void didCompleteRewardedVideo(const CBLocation& location, int reward) override;
    void didCacheInPlay(const CBLocation& location) override;
    void didFailToLoadInPlay(const CBLocation& location, CBLoadError error) override;
    void didFailToRecordClick(const CBLocation& location, CBClickError error) override;
    void didPrefetchVideos() override;
    void willDisplayVideo(const CBLocation& location) override;
    void didCompleteAppStoreSheetFlow() override;
    void didPauseClickForConfirmation() override;

private:
    // False, with the not-initialised line for `operation`, before a successful start.
    static bool checkInitialized(const char* operation);

    bool initialized_ = false;
    bool cacheInterstitial_ = false;
    bool cacheRewardedVideo_ = false;
    bool cacheMoreApps_ = false;
};
