/*
 * Keeps one simulated video ad in ad_, made on first use by ad(), and turns its events into
 * delegate calls. Starting loads the ad, the loaded event marks it playable, playAd shows it and
 * clears that mark, and didClose loads the next one. The willClose handler reads lastOptions_ and
 * shownAt_, so playAd has to set both before it shows the ad. The delegate is locked afresh for
 * each call, so one that has gone away is skipped.
 */
#include "platform/sdk/VungleSDK.h"

#include <fmt/core.h>

#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/sdk/AdNetworkSimulator.h"
#include "platform/sdk/SimulatedVideoAd.h"

namespace {

AdError vungleError(int code, std::string message) {
    return AdError{"VungleErrorDomain", code, std::move(message)};
}

// A missing key or a value that isn't a bool counts as false, so options of the wrong type never
// throw the caller off.
bool flag(const ValueDictionary& options, const char* key) {
    auto it = options.find(key);
    return it != options.end() && it->second.isBool() && it->second.asBool();
}

// A missing key or a value that isn't a string gives empty text.
std::string text(const ValueDictionary& options, const char* key) {
    auto it = options.find(key);
    return it != options.end() && it->second.isString() ? it->second.string() : std::string();
}

} // namespace

VungleSDK& VungleSDK::sharedSDK() {
    static VungleSDK sdk;
    return sdk;
}

// Creates the ad and wires its events the first time it is asked for, also after a reset; later
// calls return the same one. It may be created before the start, while appId_ is still empty.
std::shared_ptr<SimulatedVideoAd> VungleSDK::ad() {
    if (ad_) return ad_;
    ad_ = SimulatedVideoAd::create(AdNetworks::Vungle, AdKinds::Video, appId_);
    // Events of an ad dropped by a reset (one still on screen) are ignored.
    std::weak_ptr<SimulatedVideoAd> weak = ad_;
    // The expired() test is needed because after a reset both weak.lock() and ad_ are null and
    // would compare equal.
    auto current = [this, weak] { return !weak.expired() && weak.lock() == ad_; };
    SimulatedVideoAd::Events events;
    events.loaded = [this, current](const AdOutcome&) {
        // A load event that leaves no loaded ad doesn't make the SDK playable.
        if (current() && ad_->isLoaded()) setPlayable(true);
    };
    events.willClose = [this, current](const AdOutcome& shown) {
        if (!current()) return;
        const bool incentivized = flag(lastOptions_, "incentivized");
        if (incentivized && !shown.watched)
            ad_->callback("closeEarlyDialog",
                          fmt::format("{} | {} | {} | {}", text(lastOptions_, "incentivizedTitle"),
                                      text(lastOptions_, "incentivizedBody"),
                                      text(lastOptions_, "incentivizedClose"),
                                      text(lastOptions_, "incentivizedContinue")));
        // playTime runs from the moment playAd noted just before showing, on the main run loop's
        // clock.
        const ValueDictionary viewInfo{{"completedView", shown.watched},
                                       {"playTime", RunLoop::main().now() - shownAt_},
                                       {"didDownload", shown.clickThrough}};
        ad_->callback("vungleSDKwillCloseAdWithViewInfo:willPresentProductSheet:",
                      fmt::format("completedView={} productSheet={}", shown.watched ? "YES" : "NO",
                                  shown.clickThrough ? "YES" : "NO"));
        if (auto d = delegate()) d->vungleSDKwillCloseAdWithViewInfo(viewInfo, shown.clickThrough);
    };
    events.didClose = [this, current](const AdOutcome& shown) {
        if (!current()) return;
        // The sheet has no screen of its own here: its closing is reported straight after the
        // ad's, so the delegate hears willCloseAd first and willCloseProductSheet second.
        if (shown.clickThrough) {
            ad_->callback("vungleSDKwillCloseProductSheet:");
            if (auto d = delegate()) d->vungleSDKwillCloseProductSheet();
        }
        if (started_) ad_->load();
    };
    ad_->setEvents(std::move(events));
    return ad_;
}

// Passes on changes only. playable_ holds what the delegate was last told, so a second load that
// ends the same way stays silent.
void VungleSDK::setPlayable(bool playable) {
    if (playable == playable_) return;
    playable_ = playable;
    ad()->callback("vungleSDKAdPlayableChanged:", playable ? "YES" : "NO");
    if (auto d = delegate()) d->vungleSDKAdPlayableChanged(playable);
}

// An empty app id leaves the SDK unstarted, so a later call with a real id can still start it.
// Once started, another call changes the id but begins no second load.
void VungleSDK::startWithAppId(const std::string& appId) {
    appId_ = appId;
    // The ad may already exist with an older or empty id, for example when setDelegate came first,
    // so the id is handed over again.
    ad()->setID(appId);
    ad()->call("startWithAppId:");
    if (started_) return;
    started_ = !appId.empty();
    if (started_) ad()->load();
}

void VungleSDK::setDelegate(const std::shared_ptr<VungleSDKDelegate>& delegate) {
    ad()->call("setDelegate:");
    delegate_ = delegate;
}

bool VungleSDK::isAdPlayable() {
    // Asks the ad itself instead of playable_, which only remembers the last value announced.
    const bool playable = started_ && ad()->ready();
    ad()->call("isAdPlayable", playable ? "YES" : "NO");
    return playable;
}

// Refusals are checked in order: not started, no ad, an ad whose outcome is to fail, then a
// controller that can't present. The call is recorded before them, so refused plays are in the
// record too.
bool VungleSDK::playAd(const std::shared_ptr<UIViewController>& viewController,
                       const ValueDictionary& options, AdError* error) {
    ad()->call("playAd:withOptions:error:", Value(options).description());
    // Logs the message before moving it into the error, and returns false so that a check can
    // refuse in one statement.
    auto fail = [&](int code, std::string message) {
        TLOG_WARN("[AdSimulator] Vungle can't play: {}", message);
        if (error) *error = vungleError(code, std::move(message));
        return false;
    };
    if (!started_) return fail(kErrorNotStarted, "The SDK has not been started");
    if (!ad()->ready()) return fail(kErrorNoAdAvailable, "No ad is available for playback");
    if (ad()->pendingOutcome().result == AdOutcome::Result::FailShow) {
        // The error is built before reset(), while the pending outcome it describes is still
        // there.
        const AdError failure = AdNetworkSimulator::errorFor(AdNetworks::Vungle, ad()->pendingOutcome());
        ad()->reset();
        // Announced before the new load, so that the next loaded event is a real change from false
        // to true and reaches the delegate.
        setPlayable(false);
        ad()->load();
        return fail(kErrorPlayback, failure.message);
    }
    if (!AdPlaceholderViewController::refusalToPresentFrom(viewController).empty())
        return fail(kErrorNoViewController, "The view controller can't present");
    // Stored only after the checks above, so a play refused by them leaves the options of the
    // earlier play in place.
    lastOptions_ = options;
    ad()->callback("vungleSDKwillShowAd");
    if (auto d = delegate()) d->vungleSDKwillShowAd();
    shownAt_ = RunLoop::main().now();
    if (!ad()->show(viewController)) return fail(kErrorNoViewController, "The view controller can't present");
    setPlayable(false);
    return true;
}

// The ad is reset before it is let go, and its late events then fail the current() test. playable_
// is cleared directly, without setPlayable, so the delegate isn't told.
void VungleSDK::resetForTesting() {
    if (ad_) ad_->reset();
    ad_.reset();
    appId_.clear();
    started_ = false;
    playable_ = false;
    delegate_.reset();
    lastOptions_.clear();
    shownAt_ = 0;
}
