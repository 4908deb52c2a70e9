/*
 * Drives the shared rewarded video through loading, showing, rewarding and closing, recording each
 * step and telling a weakly held delegate. A finished load arrives in loadDidFinish; presenting
 * copies the loaded outcome into shownOutcome_ and gives the base class handlers for the click and
 * the close. The reward is decided from that copy when the video is about to close. Unlike a
 * one-shot ad, the object is reused for one video after another.
 */
#include "platform/sdk/GADRewardBasedVideoAd.h"

#include <fmt/core.h>

#include "platform/core/Log.h"
#include "platform/sdk/AdNetworkSimulator.h"
#include "platform/sdk/GADRequest.h"

GADRewardBasedVideoAd::GADRewardBasedVideoAd()
    : SimulatedFullScreenAd(AdNetworks::AdMob, AdKinds::RewardedVideo) {}

GADRewardBasedVideoAd& GADRewardBasedVideoAd::sharedInstance() {
    // Callbacks reach it through weak references, so it lives in a shared_ptr; never freed.
    static auto* instance =
        new std::shared_ptr<GADRewardBasedVideoAd>(std::make_shared<GADRewardBasedVideoAd>());
    return **instance;
}

void GADRewardBasedVideoAd::setDelegate(const std::shared_ptr<GADRewardBasedVideoAdDelegate>& delegate) {
    recordCall("setDelegate:");
    // Does not keep the delegate alive; its owner must, or later callbacks are recorded and reach
    // nobody.
    delegate_ = delegate;
}

template <class F> void GADRewardBasedVideoAd::send(const char* call, F callback, std::string detail) {
    recordCallback(call, std::move(detail));
    if (auto d = delegate()) callback(*d);
}

void GADRewardBasedVideoAd::loadRequest(const std::shared_ptr<GADRequest>& request,
                                        const std::string& withAdUnitID) {
    setAdUnitID(withAdUnitID);
    recordCall("loadRequest:withAdUnitID:", request ? request->recordDetail() : "nil");
    // Only a load in progress blocks a new one; a video that is already loaded does not.
    if (isLoading()) {
        TLOG_WARN("[AdSimulator] AdMob rewarded video[{}] is loading already", withAdUnitID);
        return;
    }
    startLoad(nextOutcome());
}

bool GADRewardBasedVideoAd::isReady() {
    const bool ready = readyAnswer();
    recordCall("isReady", ready ? "YES" : "NO");
    return ready;
}

void GADRewardBasedVideoAd::loadDidFinish(const AdOutcome& outcome) {
    // The loaded state decides which callback is sent, and the outcome supplies the error when
    // there is no ad.
    if (isLoaded()) {
        send("rewardBasedVideoAdDidReceiveAd:",
             [this](GADRewardBasedVideoAdDelegate& d) { d.rewardBasedVideoAdDidReceiveAd(*this); });
    } else {
        const AdError error = AdNetworkSimulator::errorFor(network(), outcome);
        send(
            "rewardBasedVideoAd:didFailToLoadWithError:",
            [this, &error](GADRewardBasedVideoAdDelegate& d) { d.rewardBasedVideoAd(*this, error); },
            error.description());
    }
}

void GADRewardBasedVideoAd::presentFromRootViewController(
    const std::shared_ptr<UIViewController>& rootViewController) {
    recordCall("presentFromRootViewController:");
    // Asks readyAnswer directly, which keeps an extra "isReady" out of the record, and also
    // refuses a second presentation while a video is on screen.
    if (isShowing() || !readyAnswer()) {
        TLOG_WARN("[AdSimulator] AdMob rewarded video[{}] presented while not ready", adUnitID());
        return;
    }
    // Checked before any state changes, so a refusal leaves the loaded video in place and sends
    // the delegate nothing.
    const std::string refusal = AdPlaceholderViewController::refusalToPresentFrom(rootViewController);
    if (!refusal.empty()) {
        TLOG_ERROR("[AdSimulator] AdMob rewarded video[{}] can't be presented: {}", adUnitID(), refusal);
        return;
    }
    // A copy, because a new load may be started while this video is showing and the reward must
    // still come from the one being watched.
    shownOutcome_ = loadedOutcome();
    send("rewardBasedVideoAdDidOpen:",
         [this](GADRewardBasedVideoAdDelegate& d) { d.rewardBasedVideoAdDidOpen(*this); });
    // The middle handler, willClose, is where the reward is given. If the placeholder can't be
    // shown, did-start-playing is not sent.
    if (!showPlaceholder(rootViewController,
                         {weakly(&GADRewardBasedVideoAd::clicked), weakly(&GADRewardBasedVideoAd::willClose),
                          weakly(&GADRewardBasedVideoAd::didClose)}))
        return;
    send("rewardBasedVideoAdDidStartPlaying:",
         [this](GADRewardBasedVideoAdDelegate& d) { d.rewardBasedVideoAdDidStartPlaying(*this); });
}

void GADRewardBasedVideoAd::clicked() {
    send("rewardBasedVideoAdWillLeaveApplication:",
         [this](GADRewardBasedVideoAdDelegate& d) { d.rewardBasedVideoAdWillLeaveApplication(*this); });
}

void GADRewardBasedVideoAd::willClose() {
    // A video closed before it was watched earns nothing; the delegate then hears only did-close.
    if (!shownOutcome_.watched) return;
    // The record puts the amount first: 2.5 of type "coins" is noted as "2.5 coins".
    const GADAdReward reward{shownOutcome_.rewardType, shownOutcome_.rewardAmount};
    send(
        "rewardBasedVideoAd:didRewardUserWithReward:",
        [this, &reward](GADRewardBasedVideoAdDelegate& d) { d.rewardBasedVideoAd(*this, reward); },
        fmt::format("{} {}", reward.amount, reward.type));
}

void GADRewardBasedVideoAd::didClose() {
    send("rewardBasedVideoAdDidClose:",
         [this](GADRewardBasedVideoAdDelegate& d) { d.rewardBasedVideoAdDidClose(*this); });
}

// The singleton lives as long as the process, so its state would otherwise carry over from one
// test to the next. The delegate goes first, so none of the later steps can reach it.
void GADRewardBasedVideoAd::resetForTesting() {
    delegate_.reset();
    cancelLoad();
    forgetLoadedAd();
    shownOutcome_ = {};
    setAdUnitID({});
}
