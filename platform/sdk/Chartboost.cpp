/*
 * Plays an ad network's client from one static state: the session, the delegate and a map of ad
 * slots. Calls for interstitials, rewarded videos and the more-apps page go through has, cache and
 * show, which take the delegate's methods from a KindCalls table; in-play ads have a path of their
 * own. A start must have reported success before ads load or show. After that a slot's events,
 * connected by wire, become delegate callbacks through sendChartboost. The delegate is looked up
 * anew for each callback, so it may go away between them.
 */
#include "platform/sdk/Chartboost.h"

#include <fmt/core.h>

#include <functional>
#include <map>
#include <utility>

#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/sdk/AdNetworkSimulator.h"
#include "platform/sdk/AdPlaceholderViewController.h"
#include "platform/sdk/SimulatedVideoAd.h"

namespace {

// The delegate's callbacks of one ad kind.
struct KindCalls {
    const char* kind;
    const char* name; // "Interstitial", as in the callbacks' names
    // Asked by show before anything is presented; false ends the show.
    bool (ChartboostDelegate::*shouldDisplay)(const CBLocation&);
    void (ChartboostDelegate::*didDisplay)(const CBLocation&);
    void (ChartboostDelegate::*didCache)(const CBLocation&);
    // Also carries the failures of a show and of a cache made before the session.
    void (ChartboostDelegate::*didFailToLoad)(const CBLocation&, CBLoadError);
    // Sent on the slot's willClose event, while didClose below waits for its didClose event.
    void (ChartboostDelegate::*didDismiss)(const CBLocation&);
    void (ChartboostDelegate::*didClose)(const CBLocation&);
    void (ChartboostDelegate::*didClick)(const CBLocation&);
};

// The initialisers must follow the order of the fields. Several fields have the same pointer type,
// so two swapped entries would still compile and send the wrong callback.
const KindCalls kInterstitial{AdKinds::Interstitial,
                              "Interstitial",
                              &ChartboostDelegate::shouldDisplayInterstitial,
                              &ChartboostDelegate::didDisplayInterstitial,
                              &ChartboostDelegate::didCacheInterstitial,
                              &ChartboostDelegate::didFailToLoadInterstitial,
                              &ChartboostDelegate::didDismissInterstitial,
                              &ChartboostDelegate::didCloseInterstitial,
                              &ChartboostDelegate::didClickInterstitial};
const KindCalls kRewardedVideo{AdKinds::RewardedVideo,
                               "RewardedVideo",
                               &ChartboostDelegate::shouldDisplayRewardedVideo,
                               &ChartboostDelegate::didDisplayRewardedVideo,
                               &ChartboostDelegate::didCacheRewardedVideo,
                               &ChartboostDelegate::didFailToLoadRewardedVideo,
                               &ChartboostDelegate::didDismissRewardedVideo,
                               &ChartboostDelegate::didCloseRewardedVideo,
                               &ChartboostDelegate::didClickRewardedVideo};
const KindCalls kMoreApps{AdKinds::MoreApps,
                          "MoreApps",
                          &ChartboostDelegate::shouldDisplayMoreApps,
                          &ChartboostDelegate::didDisplayMoreApps,
                          &ChartboostDelegate::didCacheMoreApps,
                          &ChartboostDelegate::didFailToLoadMoreApps,
                          &ChartboostDelegate::didDismissMoreApps,
                          &ChartboostDelegate::didCloseMoreApps,
                          &ChartboostDelegate::didClickMoreApps};

struct ChartboostState {
    std::string appId;
    std::weak_ptr<ChartboostDelegate> delegate;
    bool started = false;
    unsigned generation = 0; // bumped by each start and reset, so a stale start report is dropped
    // Keyed by kind and location, so one location can hold an interstitial and a rewarded video
    // side by side. Entries stay until resetForTesting.
    std::map<std::pair<std::string, CBLocation>, std::shared_ptr<SimulatedVideoAd>> slots;
};

ChartboostState& chartboostState() {
    static ChartboostState s;
    return s;
}

AdNetworkSimulator& chartboostSimulator() {
    return AdNetworkSimulator::sharedInstance();
}

// Reads the app id from the state at the time of the call, so startWithAppId stores the id before
// it records.
void recordChartboost(const std::string& call, std::string detail = {}, bool callback = false) {
    chartboostSimulator().record(AdNetworks::Chartboost, AdKinds::SDK, call, chartboostState().appId,
                                 callback, std::move(detail));
}

// Finds or creates a slot without connecting events; cacheInPlay sets its own. The reference
// points into the map: it survives insertions but not the clear in resetForTesting.
std::shared_ptr<SimulatedVideoAd>& slot(const std::string& kind, const CBLocation& location) {
    auto& ad = chartboostState().slots[{kind, location}];
    if (!ad) ad = SimulatedVideoAd::create(AdNetworks::Chartboost, kind, location);
    return ad;
}

void wire(const std::shared_ptr<SimulatedVideoAd>& ad, const KindCalls& calls, const CBLocation& loc);

// Events are connected once, when the slot is created, which a mere has call can trigger. The
// result is a copy of the pointer, so the ad outlives a reset made from inside a callback.
std::shared_ptr<SimulatedVideoAd> slot(const KindCalls& calls, const CBLocation& location) {
    auto& ad = chartboostState().slots[{calls.kind, location}];
    if (!ad) {
        ad = SimulatedVideoAd::create(AdNetworks::Chartboost, calls.kind, location);
        wire(ad, calls, location);
    }
    return ad;
}

// Sends one callback (recorded first) to the delegate, if it is still there.
template <class F>
void sendChartboost(SimulatedVideoAd& ad, const std::string& call, F&& invoke, std::string detail = {}) {
    // Recorded even when the delegate is gone, so the record shows the event either way.
    ad.callback(call, std::move(detail));
    if (auto delegate = chartboostState().delegate.lock()) invoke(*delegate);
}

// Negative codes become 0, CBLoadErrorInternal, and others pass unchanged: -1 gives 0, and 6 gives
// CBLoadErrorNoAdFound.
CBLoadError loadErrorOf(const AdOutcome& outcome) {
    return CBLoadError(static_cast<unsigned long long>(outcome.errorCode < 0 ? 0 : outcome.errorCode));
}

// Turns the slot's events into the delegate's callbacks of its kind.
void wire(const std::shared_ptr<SimulatedVideoAd>& ad, const KindCalls& calls, const CBLocation& loc) {
    // The ad keeps these events, so a strong pointer in them would keep the ad alive forever. The
    // location and the table are captured by copy because the events outlive this call.
    std::weak_ptr<SimulatedVideoAd> weak = ad;
    SimulatedVideoAd::Events events;
    events.loaded = [weak, loc, calls](const AdOutcome& outcome) {
        auto self = weak.lock();
        if (!self) return;
        // The slot's own state decides between success and failure; the outcome only supplies the
        // error code.
        if (self->isLoaded()) {
            sendChartboost(*self, fmt::format("didCache{}:", calls.name),
                           [&](ChartboostDelegate& d) { (d.*calls.didCache)(loc); });
        } else {
            const CBLoadError error = loadErrorOf(outcome);
            sendChartboost(
                *self, fmt::format("didFailToLoad{}:withError:", calls.name),
                [&](ChartboostDelegate& d) { (d.*calls.didFailToLoad)(loc, error); }, std::to_string(error));
        }
    };
    events.clicked = [weak, loc, calls] {
        if (auto self = weak.lock())
            sendChartboost(*self, fmt::format("didClick{}:", calls.name),
                           [&](ChartboostDelegate& d) { (d.*calls.didClick)(loc); });
    };
    events.willClose = [weak, loc, calls](const AdOutcome& shown) {
        auto self = weak.lock();
        if (!self) return;
        // The reward goes out before didDismiss, and only for a video that was watched. Making a
        // std::string compares the text of the kind rather than its address.
        if (std::string(calls.kind) == AdKinds::RewardedVideo && shown.watched) {
            const int reward = int(shown.rewardAmount);
            sendChartboost(
                *self, "didCompleteRewardedVideo:withReward:",
                [&](ChartboostDelegate& d) { d.didCompleteRewardedVideo(loc, reward); },
                std::to_string(reward));
        }
        sendChartboost(*self, fmt::format("didDismiss{}:", calls.name),
                       [&](ChartboostDelegate& d) { (d.*calls.didDismiss)(loc); });
    };
    events.didClose = [weak, loc, calls](const AdOutcome& shown) {
        auto self = weak.lock();
        if (!self) return;
        sendChartboost(*self, fmt::format("didClose{}:", calls.name),
                       [&](ChartboostDelegate& d) { (d.*calls.didClose)(loc); });
        // Comes after didClose, and only for an ad that was clicked through.
        if (shown.clickThrough)
            sendChartboost(*self, "didCompleteAppStoreSheetFlow",
                           [](ChartboostDelegate& d) { d.didCompleteAppStoreSheetFlow(); });
    };
    ad->setEvents(std::move(events));
}

bool has(const KindCalls& calls, const CBLocation& location) {
    auto ad = slot(calls, location);
    // Needs the session as well as the ad: after a later start that failed, a slot that is still
    // loaded answers NO.
    const bool ready = chartboostState().started && ad->ready();
    ad->call(fmt::format("has{}:", calls.name), ready ? "YES" : "NO");
    return ready;
}

void cache(const KindCalls& calls, const CBLocation& location, const std::string& callName) {
    auto ad = slot(calls, location);
    ad->call(callName);
    const std::string loc = location;
    if (!chartboostState().started) {
        // The network answers a cache before its session with a failure, a moment later.
        const unsigned generation = chartboostState().generation;
        // The answer comes from the run loop, so the caller gets no callback before cache has
        // returned. The lambda holds the ad itself, which keeps it alive until then.
        RunLoop::main().after(0, [ad, loc, calls, generation] {
            // A start or reset in between cancels the answer: a cache made at generation 0 stays
            // silent if startWithAppId has raised it to 1.
            if (generation != chartboostState().generation) return;
            sendChartboost(
                *ad, fmt::format("didFailToLoad{}:withError:", calls.name),
                [&](ChartboostDelegate& d) { (d.*calls.didFailToLoad)(loc, CBLoadErrorSessionNotStarted); },
                std::to_string(CBLoadErrorSessionNotStarted));
        });
        return;
    }
    // Repeated calls lead to one load; a call that finds the ad ready or loading gets no callback
    // of its own.
    if (ad->ready() || ad->isLoading()) return;
    // Interstitials are the only kind with a permission to request. A missing delegate counts as
    // consent, and a refusal is recorded without a failure callback.
    if (std::string(calls.kind) == AdKinds::Interstitial) {
        auto delegate = chartboostState().delegate.lock();
        if (delegate && !delegate->shouldRequestInterstitial(location)) {
            ad->callback("shouldRequestInterstitial:", "NO");
            return;
        }
    }
    ad->load();
}

void show(const KindCalls& calls, const CBLocation& location, const std::string& callName,
          std::shared_ptr<UIViewController> presenter) {
    auto ad = slot(calls, location);
    ad->call(callName);
    // The caller gets only a log line here, no delegate callback, so check has first.
    if (!chartboostState().started || !ad->ready()) {
        TLOG_WARN("[AdSimulator] Chartboost {} at [{}] shown while not cached", calls.name, location);
        return;
    }
    // The permission is asked once the ad is known to be ready. A refusal returns before anything
    // touches the ad, so it can be shown later; without a delegate the show goes ahead.
    if (auto delegate = chartboostState().delegate.lock();
        delegate && !(delegate.get()->*calls.shouldDisplay)(location)) {
        ad->callback(fmt::format("shouldDisplay{}:", calls.name), "NO");
        return;
    }
    // Copied, because the failure path resets the ad and still needs the error code.
    const AdOutcome outcome = ad->pendingOutcome();
    // A scripted show failure is reported as a load failure, since the delegate has no callback
    // for a failed show.
    if (outcome.result == AdOutcome::Result::FailShow) {
        ad->reset();
        const CBLoadError error = loadErrorOf(outcome);
        sendChartboost(
            *ad, fmt::format("didFailToLoad{}:withError:", calls.name),
            [&](ChartboostDelegate& d) { (d.*calls.didFailToLoad)(location, error); }, std::to_string(error));
        return;
    }
    // Sent before the presentation is tried, so it does not promise that didDisplay will follow.
    if (std::string(calls.kind) == AdKinds::RewardedVideo)
        sendChartboost(*ad,
                       "willDisplayVideo:", [&](ChartboostDelegate& d) { d.willDisplayVideo(location); });
    // Only showMoreApps can bring its own controller; the other kinds pass null and end up here.
    if (!presenter) presenter = AdPlaceholderViewController::keyWindowPresenter();
    if (!ad->show(presenter)) return;
    sendChartboost(*ad, fmt::format("didDisplay{}:", calls.name),
                   [&](ChartboostDelegate& d) { (d.*calls.didDisplay)(location); });
}

} // namespace

void Chartboost::startWithAppId(const std::string& appId, const std::string& appSignature,
                                const std::shared_ptr<ChartboostDelegate>& delegate) {
    auto& s = chartboostState();
    s.appId = appId;
    s.delegate = delegate;
    // The signature is a secret: the record says only whether one was given.
    recordChartboost("startWithAppId:appSignature:delegate:",
                     appSignature.empty() ? "no signature" : "signature set");
    const AdOutcome outcome = chartboostSimulator().nextOutcome(AdNetworks::Chartboost, AdKinds::SDK);
    // Each start takes a new number. If a second start makes it 2 before the first has reported,
    // the first finds its 1 outdated and does nothing. Until the new report arrives, started keeps
    // its previous value.
    const unsigned generation = ++s.generation;
    RunLoop::main().after(outcome.delay, [outcome, generation] {
        auto& s = chartboostState();
        if (generation != s.generation) return;
        // An empty app id fails the start even when the outcome fills.
        const bool ok = outcome.fills() && !s.appId.empty();
        // Set before the delegate hears of it, so that it can cache ads from within didInitialize.
        s.started = ok;
        recordChartboost("didInitialize:", ok ? "YES" : "NO", true);
        if (auto d = s.delegate.lock()) d->didInitialize(ok);
        if (ok) {
            recordChartboost("didPrefetchVideos", {}, true);
            // Looked up again, because didInitialize may have dropped or replaced the delegate.
            if (auto d = s.delegate.lock()) d->didPrefetchVideos();
        }
    });
}

bool Chartboost::isStarted() {
    return chartboostState().started;
}

bool Chartboost::hasInterstitial(const CBLocation& location) {
    return has(kInterstitial, location);
}
void Chartboost::cacheInterstitial(const CBLocation& location) {
    cache(kInterstitial, location, "cacheInterstitial:");
}
void Chartboost::showInterstitial(const CBLocation& location) {
    // The call name is the text that goes into the record, and the null presenter selects the key
    // window's top controller.
    show(kInterstitial, location, "showInterstitial:", nullptr);
}

bool Chartboost::hasRewardedVideo(const CBLocation& location) {
    return has(kRewardedVideo, location);
}
void Chartboost::cacheRewardedVideo(const CBLocation& location) {
    cache(kRewardedVideo, location, "cacheRewardedVideo:");
}
void Chartboost::showRewardedVideo(const CBLocation& location) {
    show(kRewardedVideo, location, "showRewardedVideo:", nullptr);
}

bool Chartboost::hasMoreApps(const CBLocation& location) {
    return has(kMoreApps, location);
}
void Chartboost::cacheMoreApps(const CBLocation& location) {
    cache(kMoreApps, location, "cacheMoreApps:");
}
void Chartboost::showMoreApps(const std::shared_ptr<UIViewController>& viewController,
                              const CBLocation& location) {
    show(kMoreApps, location, "showMoreApps:location:", viewController);
}

bool Chartboost::hasInPlay(const CBLocation& location) {
    auto& ad = slot(AdKinds::InPlay, location);
    // Asking does not use up the ad, so repeated calls give the same answer while it stays ready.
    const bool ready = chartboostState().started && ad->ready();
    ad->call("getInPlay:", ready ? "YES" : "NO");
    return ready;
}

void Chartboost::cacheInPlay(const CBLocation& location) {
    auto ad = slot(AdKinds::InPlay, location);
    ad->call("cacheInPlay:");
    // Before the session the call is only recorded: unlike cache, it sends no failure.
    if (!chartboostState().started || ad->isLoading()) return;
    std::weak_ptr<SimulatedVideoAd> weak = ad;
    SimulatedVideoAd::Events events;
    events.loaded = [weak, location](const AdOutcome& outcome) {
        auto self = weak.lock();
        if (!self) return;
        if (self->isLoaded()) {
            sendChartboost(*self,
                           "didCacheInPlay:", [&](ChartboostDelegate& d) { d.didCacheInPlay(location); });
        } else {
            const CBLoadError error = loadErrorOf(outcome);
            sendChartboost(
                *self, "didFailToLoadInPlay:withError:",
                [&](ChartboostDelegate& d) { d.didFailToLoadInPlay(location, error); },
                std::to_string(error));
        }
    };
    // Set on each call, replacing the events of the previous one. Only the load is connected, as
    // in-play ads have no show here.
    ad->setEvents(std::move(events));
    ad->load();
}

void Chartboost::resetForTesting() {
    auto& s = chartboostState();
    // Each ad is reset before the map lets go of it, since a pending callback may still hold one.
    for (auto& [key, ad] : s.slots)
        ad->reset();
    s.slots.clear();
    s.appId.clear();
    s.delegate.reset();
    s.started = false;
    // Raised rather than set to zero: with a start pending at 1, zero would let the next start
    // reach 1 again and revive the old report.
    ++s.generation;
}
