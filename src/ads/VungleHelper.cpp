/*
 * Starts the Vungle SDK, asks it whether an ad is playable and plays normal or rewarded ads, all
 * through one shared instance. startWithAppId has to run first: until it sets initialized_,
 * isReady and showVideoAD log an error and return false. showVideoAD notes the kind of ad in
 * rewardedVideo_ and hands over to play; when the ad closes, the SDK's callback reads that flag to
 * decide whether the watch count grows.
 */
#include "ads/VungleHelper.h"

#include "ads/TavikAD.h"
#include "ads/VideoADDelegate.h"
#include "platform/core/Log.h"
#include "platform/sdk/VungleSDK.h"

namespace {

const char* yesNo(bool flag) {
    return flag ? "YES" : "NO";
}

} // namespace

bool VungleHelper::hasRewardedVideo() {
    return isReady();
}

void VungleHelper::startWithAppId(const std::string& appId) {
    auto self = sharedInstance();
    auto& sdk = VungleSDK::sharedSDK();
    sdk.startWithAppId(appId);
    // The instance becomes the delegate before initialized_ is set, so by the time showVideoAD
    // lets an ad through, the closing callback has a receiver.
    sdk.setDelegate(self);
    self->initialized_ = true;
}

bool VungleHelper::isReady() {
    if (!sharedInstance()->initialized_) {
        TLOG_ERROR("[VungleAD] {}: not initialized...", "isReady");
        return false;
    }
    return VungleSDK::sharedSDK().isAdPlayable();
}

bool VungleHelper::showVideoAD(bool rewarded) {
    auto self = sharedInstance();
    if (!self->initialized_) {
        TLOG_ERROR("[VungleAD] {}: not initialized...", "showVideoAD:");
        return false;
    }
    // A missing start was logged as an error above; having no ad to play is an ordinary state and
    // is logged as information.
    if (!isReady()) {
        TLOG_INFO("[VungleAD] Video is not ready, rewarded={}", yesNo(rewarded));
        return false;
    }
    // Stored before playing, because the closing callback takes the kind of ad from this flag.
    self->rewardedVideo_ = rewarded;
    return rewarded ? self->showIncentivizedAd() : self->showAd();
}

// The show methods differ just in the options they pass here. Neither initialized_ nor readiness
// is checked at this level; showVideoAD does both before it gets here.
bool VungleHelper::play(const ValueDictionary& options) {
    AdError error;
    if (!VungleSDK::sharedSDK().playAd(TavikAD::sharedInstance(), options, &error)) {
        TLOG_ERROR("[VungleAD] Error encountered playing ad: {}", error.description());
        return false;
    }
    return true;
}

bool VungleHelper::showAd() {
    return play({{"incentivized", false}});
}

bool VungleHelper::showIncentivizedAd() {
    return play(
        {{"incentivized", true},
         {"incentivizedTitle", "Careful!"},
         {"incentivizedBody", "If the video isn't completed you won't get your reward! Are you sure you "
                              "want to close early?"},
         {"incentivizedClose", "Close"},
         {"incentivizedContinue", "Keep Watching"}});
}

bool VungleHelper::showAdWithOptions() {
    return play({{"orientations", 24},
                 {"user", "user"},
                 {"placement", "StoreFront"},
                 {"extraInfo", ValueDictionary{{"extra1", "21"}, {"extra2", "Female"}}}});
}

void VungleHelper::vungleSDKAdPlayableChanged(bool isAdPlayable) {
    if (isAdPlayable) TLOG_WARN("[VungleAD] An ad is available for playback");
}

void VungleHelper::vungleSDKwillShowAd() {
    TLOG_WARN("[VungleAD] An ad is about to be played!");
}

void VungleHelper::vungleSDKwillCloseAdWithViewInfo(const ValueDictionary& viewInfo,
                                                    bool willPresentProductSheet) {
    if (willPresentProductSheet)
        TLOG_WARN(
            "[VungleAD] The ad presented was tapped and the user is now being shown the App Product Sheet");
    else
        TLOG_WARN("[VungleAD] The ad presented was not tapped - the user has returned to the app");
    TLOG_WARN("[VungleAD] ViewInfo Dictionary ==========");
    for (const auto& [key, value] : viewInfo)
        TLOG_WARN("[VungleAD] {} : {}", key, value.description());
    TLOG_WARN("[VungleAD] ViewInfo Dictionary ==========");
    if (rewardedVideo_) increaseRewardedVideoWatchCount();
}

void VungleHelper::vungleSDKwillCloseProductSheet() {
    TLOG_WARN(
        "[VungleAD] The user has downloaded an advertised application and is now returning to the main app");
}
