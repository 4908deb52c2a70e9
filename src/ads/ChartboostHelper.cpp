/*
 * Puts guarded show, query and cache calls in front of Chartboost and handles its callbacks on the
 * shared instance. Starting hands that instance over as delegate and stores which ad kinds to
 * preload; a successful didInitialize then opens the guard and issues those cache requests. Until
 * then the show, has and cache calls stop in checkInitialized. A show call that finds nothing
 * cached requests a load and answers false, so a later call can succeed. Display and completion
 * callbacks feed the interstitial statistic and the watch count.
 */
#include "ads/ChartboostHelper.h"

#include <fmt/format.h>

#include "ads/TavikAD.h"
#include "ads/VideoADDelegate.h"
#include "platform/core/Log.h"
#include "platform/sdk/Chartboost.h"

namespace {

void logCallback(const char* operation) {
    TLOG_INFO("[ChartboostAD] {}", operation);
}

} // namespace

// Reads the flag that didInitialize sets on the shared instance. The operation name serves only
// the log line, so each caller passes its own.
bool ChartboostHelper::checkInitialized(const char* operation) {
    if (sharedInstance()->initialized_) return true;
    TLOG_ERROR("[ChartboostAD] {}: not initialized...", operation);
    return false;
}

void ChartboostHelper::startWithAppId(const std::string& appId, const std::string& appSignature) {
    startWithAppId(appId, appSignature, true, true, true);
}

void ChartboostHelper::startWithAppId(const std::string& appId, const std::string& appSignature,
                                      bool cacheInterstitial, bool cacheRewardedVideo, bool cacheMoreApps) {
    auto self = sharedInstance();
    Chartboost::startWithAppId(appId, appSignature, self);
    self->cacheInterstitial_ = cacheInterstitial;
    self->cacheRewardedVideo_ = cacheRewardedVideo;
    self->cacheMoreApps_ = cacheMoreApps;
}

// Maps the numeric load error to a sentence with the ad kind filled in. The listed codes have
// gaps, and a code in a gap takes the default branch: 9 with "Video" gives "Failed to load Video,
// unknown error 9l!".
std::string ChartboostHelper::getErrorText(std::uint64_t code, const std::string& adType) {
    switch (code) {
    case 0:
        return fmt::format("Failed to load {}, internal error !", adType);
    case 1:
        return fmt::format("Failed to load {}, no Internet connection !", adType);
    case 2:
        return fmt::format("Failed to load {}, too many connections !", adType);
    case 3:
        return fmt::format("Failed to load {}, wrong orientation !", adType);
    case 4:
        return fmt::format("Failed to load {}, first session !", adType);
    case 5:
        return fmt::format("Failed to load {}, network error !", adType);
    case 6:
        return fmt::format("Failed to load {}, no ad found !", adType);
    case 7:
        return fmt::format("Failed to load {}, session not started !", adType);
    case 8:
        return fmt::format("Failed to load {}, impression already visible !", adType);
    case 10:
        return fmt::format("Failed to load {}, impression cancelled !", adType);
    // This text is fixed and does not use adType.
    case 11:
        return "Failed to load Interstitial, missing location parameter !";
    case 16:
        return fmt::format("Failed to load {}, asset download failed !", adType);
    case 21:
        return fmt::format("Failed to load {}, prefetching of video content is incomplete !", adType);
    default:
        return fmt::format("Failed to load {}, unknown error {}l!", adType, code);
    }
}

// Interstitials are the one kind with extra gates: after the start check, TavikAD must have them
// active and its interval and count check must pass. A refusal by either gate returns before the
// cache is looked at, so it requests no load. The other two show methods go straight from the
// start check to the cache.
bool ChartboostHelper::showInterstitial() {
    if (!checkInitialized("showInterstitial")) return false;
    if (!TavikAD::interstitialADActive() || !TavikAD::checkInterstitialIntervalAndCount()) return false;
    if (Chartboost::hasInterstitial(CBLocationHomeScreen)) {
        Chartboost::showInterstitial(CBLocationHomeScreen);
        return true;
    }
    // Loading is asked for but not waited for; this call still answers false, and the ad can be
    // shown by a later call once it is cached.
    Chartboost::cacheInterstitial(CBLocationHomeScreen);
    return false;
}

bool ChartboostHelper::showMoreApps() {
    if (!checkInitialized("showMoreApps")) return false;
    if (Chartboost::hasMoreApps(CBLocationHomeScreen)) {
        Chartboost::showMoreApps(TavikAD::sharedInstance(), CBLocationHomeScreen);
        return true;
    }
    Chartboost::cacheMoreApps(CBLocationHomeScreen);
    return false;
}

// True means that the network was asked to show the video, not that it was watched. The watch
// count rises later, in didCompleteRewardedVideo.
bool ChartboostHelper::showRewardedVideo() {
    if (!checkInitialized("showRewardedVideo")) return false;
    if (Chartboost::hasRewardedVideo(CBLocationHomeScreen)) {
        Chartboost::showRewardedVideo(CBLocationHomeScreen);
        return true;
    }
    Chartboost::cacheRewardedVideo(CBLocationHomeScreen);
    return false;
}

// The short circuit keeps the network from being queried before it has started. False can
// therefore mean either "not started" or "nothing cached", and only the first leaves an error
// line.
bool ChartboostHelper::hasInterstitial() {
    return checkInitialized("hasInterstitial") && Chartboost::hasInterstitial(CBLocationHomeScreen);
}

bool ChartboostHelper::hasMoreApps() {
    return checkInitialized("hasMoreApps") && Chartboost::hasMoreApps(CBLocationHomeScreen);
}

bool ChartboostHelper::hasRewardedVideo() {
    return checkInitialized("hasRewardedVideo") && Chartboost::hasRewardedVideo(CBLocationHomeScreen);
}

// Before a successful start the request is dropped, not queued; the preload flags are what bring
// requests forward to the moment of the start.
void ChartboostHelper::cacheInterstitial() {
    if (checkInitialized("cacheInterstitial")) Chartboost::cacheInterstitial(CBLocationHomeScreen);
}

void ChartboostHelper::cacheMoreApps() {
    if (checkInitialized("cacheMoreApps")) Chartboost::cacheMoreApps(CBLocationHomeScreen);
}

void ChartboostHelper::cacheRewardedVideo() {
    if (checkInitialized("cacheRewardedVideo")) Chartboost::cacheRewardedVideo(CBLocationHomeScreen);
}

// --- Callbacks ---

void ChartboostHelper::didInitialize(bool status) {
    // A failed start issues no cache requests and leaves the flag as it was, so after a first
    // failure the guard stays closed.
    if (!status) {
        TLOG_ERROR("[ChartboostAD] Init Chartboost fail...");
        return;
    }
    TLOG_WARN("[ChartboostAD] Init Chartboost success...");
    // Must be set before the cache calls below: they go through checkInitialized and would
    // otherwise log an error and request nothing.
    initialized_ = true;
    if (cacheInterstitial_) cacheInterstitial();
    if (cacheRewardedVideo_) cacheRewardedVideo();
    if (cacheMoreApps_) cacheMoreApps();
}

// This and the three answers below never veto the network. The limits on interstitials are applied
// earlier, in showInterstitial.
bool ChartboostHelper::shouldRequestInterstitial(const CBLocation&) {
    return true;
}
bool ChartboostHelper::shouldDisplayInterstitial(const CBLocation&) {
    return true;
}
bool ChartboostHelper::shouldDisplayMoreApps(const CBLocation&) {
    return true;
}
bool ChartboostHelper::shouldDisplayRewardedVideo(const CBLocation&) {
    return true;
}

// The statistic is added when the network reports the display, not when showInterstitial asks for
// it, so a request that never reaches the screen is not counted.
void ChartboostHelper::didDisplayInterstitial(const CBLocation&) {
    logCallback("didDisplayInterstitial:");
    TavikAD::addAnInterstitialStat();
}

// Each completion triggers one increase of the watch count whatever the reward; the amount itself
// is only logged. Dismissing or closing a video does not touch the count.
void ChartboostHelper::didCompleteRewardedVideo(const CBLocation&, int reward) {
    TLOG_INFO("[ChartboostAD] {}: reward={}", "didCompleteRewardedVideo:withReward:", reward);
    increaseRewardedVideoWatchCount();
}

// The load failure callbacks only log and do not request the ad again; the next show or cache call
// does that.
void ChartboostHelper::didFailToLoadInterstitial(const CBLocation&, CBLoadError error) {
    TLOG_ERROR("[ChartboostAD] {}: {}",
               "didFailToLoadInterstitial:withError:", getErrorText(error, "Interstitial"));
}

void ChartboostHelper::didFailToLoadMoreApps(const CBLocation&, CBLoadError error) {
    TLOG_ERROR("[ChartboostAD] {}: {}", "didFailToLoadMoreApps:withError:", getErrorText(error, "MoreApps"));
}

void ChartboostHelper::didFailToLoadRewardedVideo(const CBLocation&, CBLoadError error) {
    TLOG_ERROR("[ChartboostAD] {}: {}",
               "didFailToLoadRewardedVideo:withError:", getErrorText(error, "Video"));
}

void ChartboostHelper::didFailToLoadInPlay(const CBLocation&, CBLoadError error) {
    TLOG_ERROR("[ChartboostAD] {}: {}", "didFailToLoadInPlay:withError:", getErrorText(error, "InPlay"));
}

// A click error is not a load error, so the texts of getErrorText do not apply and the bare number
// is logged.
void ChartboostHelper::didFailToRecordClick(const CBLocation&, CBClickError error) {
    TLOG_ERROR("[ChartboostAD] {}: {}", "didFailToRecordClick:withError:", static_cast<std::uint64_t>(error));
}

// From here to the end the callbacks only write their name to the log; none of them changes a flag
// or a count.
void ChartboostHelper::didCacheInterstitial(const CBLocation&) {
    logCallback("didCacheInterstitial:");
}
void ChartboostHelper::didDismissInterstitial(const CBLocation&) {
    logCallback("didDismissInterstitial:");
}
void ChartboostHelper::didCloseInterstitial(const CBLocation&) {
    logCallback("didCloseInterstitial:");
}
void ChartboostHelper::didClickInterstitial(const CBLocation&) {
    logCallback("didClickInterstitial:");
}
void ChartboostHelper::didDisplayMoreApps(const CBLocation&) {
    logCallback("didDisplayMoreApps:");
}
void ChartboostHelper::didCacheMoreApps(const CBLocation&) {
    logCallback("didCacheMoreApps:");
}
void ChartboostHelper::didDismissMoreApps(const CBLocation&) {
    logCallback("didDismissMoreApps:");
}
void ChartboostHelper::didCloseMoreApps(const CBLocation&) {
    logCallback("didCloseMoreApps:");
}
void ChartboostHelper::didClickMoreApps(const CBLocation&) {
    logCallback("didClickMoreApps:");
}
void ChartboostHelper::didPrefetchVideos() {
    logCallback("didPrefetchVideos");
}
void ChartboostHelper::didDisplayRewardedVideo(const CBLocation&) {
    logCallback("didDisplayRewardedVideo:");
}
void ChartboostHelper::didCacheRewardedVideo(const CBLocation&) {
    logCallback("didCacheRewardedVideo:");
}
void ChartboostHelper::didDismissRewardedVideo(const CBLocation&) {
    logCallback("didDismissRewardedVideo:");
}
void ChartboostHelper::didCloseRewardedVideo(const CBLocation&) {
    logCallback("didCloseRewardedVideo:");
}
void ChartboostHelper::didClickRewardedVideo(const CBLocation&) {
    logCallback("didClickRewardedVideo:");
}
void ChartboostHelper::didCacheInPlay(const CBLocation&) {
    logCallback("didCacheInPlay:");
}
void ChartboostHelper::willDisplayVideo(const CBLocation&) {
    logCallback("willDisplayVideo:");
}
void ChartboostHelper::didCompleteAppStoreSheetFlow() {
    logCallback("didCompleteAppStoreSheetFlow");
}
void ChartboostHelper::didPauseClickForConfirmation() {
    logCallback("didPauseClickForConfirmation");
}
