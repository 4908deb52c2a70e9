/*
 * Simulates the ads client as one process-wide state with a slot for each placement. initialize()
 * waits for a scripted outcome on the main run loop and then loads the two standard placements;
 * each slot's events become delegate callbacks, and closing an ad starts the next load. Callbacks
 * go through sendUnityAds, which records them before it calls the delegate. The state has no lock
 * of its own.
 */
#include "platform/sdk/UnityAds.h"

#include <fmt/core.h>

#include <map>

#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/sdk/AdNetworkSimulator.h"
#include "platform/sdk/SimulatedVideoAd.h"

namespace {

struct UnityAdsState {
    std::string gameId;
    std::weak_ptr<UnityAdsDelegate> delegate;
    bool initialized = false;
    bool debugMode = false;
    // Raised by each initialize and each reset, so a delayed start can tell that it is out of
    // date.
    unsigned generation = 0;
    std::map<std::string, std::shared_ptr<SimulatedVideoAd>> placements;
};

UnityAdsState& unityAdsState() {
    static UnityAdsState s;
    return s;
}

AdNetworkSimulator& unityAdsSimulator() {
    return AdNetworkSimulator::sharedInstance();
}

// Reads the game ID from the state, so initialize must store the new ID before it records its own
// call.
void recordUnityAds(const std::string& call, std::string detail = {}, bool callback = false) {
    unityAdsSimulator().record(AdNetworks::UnityAds, AdKinds::SDK, call, unityAdsState().gameId, callback,
                               std::move(detail));
}

// The callback is recorded even when the delegate is gone; the weak reference only decides whether
// it is also delivered.
template <class F>
void sendUnityAds(const std::string& kind, const std::string& call, F&& invoke, std::string detail = {}) {
    unityAdsSimulator().record(AdNetworks::UnityAds, kind, call, unityAdsState().gameId, true,
                               std::move(detail));
    if (auto delegate = unityAdsState().delegate.lock()) invoke(*delegate);
}

void sendError(const std::string& kind, UnityAdsError error, const std::string& message) {
    sendUnityAds(
        kind,
        "unityAdsDidError:withMessage:", [&](UnityAdsDelegate& d) { d.unityAdsDidError(error, message); },
        fmt::format("{} {}", long(error), message));
}

void finish(const std::string& placement, UnityAdsFinishState finishState) {
    sendUnityAds(
        placement, "unityAdsDidFinish:withFinishState:",
        [&](UnityAdsDelegate& d) { d.unityAdsDidFinish(placement, finishState); },
        std::to_string(long(finishState)));
}

// Creates the slot on first use, for whatever ID is asked, and returns the same one afterwards.
// The placement ID serves as the ad's kind, so outcomes are scripted per placement, while the game
// ID takes the place of the ad unit ID.
std::shared_ptr<SimulatedVideoAd> placement(const std::string& id) {
    auto& ad = unityAdsState().placements[id];
    if (ad) return ad;
    ad = SimulatedVideoAd::create(AdNetworks::UnityAds, id, unityAdsState().gameId);
    // The ad owns its events, so a strong pointer captured in them would keep it alive for good.
    std::weak_ptr<SimulatedVideoAd> weak = ad;
    SimulatedVideoAd::Events events;
    events.loaded = [weak, id](const AdOutcome& outcome) {
        auto self = weak.lock();
        if (!self) return;
        if (self->isLoaded()) {
            sendUnityAds(id, "unityAdsReady:", [&](UnityAdsDelegate& d) { d.unityAdsReady(id); });
        } else {
            const AdError error = AdNetworkSimulator::errorFor(AdNetworks::UnityAds, outcome);
            sendError(id, UnityAdsError::InternalError, error.message);
        }
    };
    events.didClose = [weak, id](const AdOutcome& shown) {
        auto self = weak.lock();
        if (!self) return;
        finish(id, shown.watched ? UnityAdsFinishState::Completed : UnityAdsFinishState::Skipped);
        // The client keeps its placements filled.
        if (unityAdsState().initialized) self->load();
    };
    ad->setEvents(std::move(events));
    return ad;
}

} // namespace

void UnityAds::initialize(const std::string& gameId, const std::shared_ptr<UnityAdsDelegate>& delegate) {
    auto& s = unityAdsState();
    s.gameId = gameId;
    s.delegate = delegate;
    // Slots made before this call, for example by an early isReady, still carry the previous game
    // ID.
    for (auto& [id, ad] : s.placements)
        ad->setID(gameId);
    recordUnityAds("initialize:delegate:");
    const AdOutcome outcome = unityAdsSimulator().nextOutcome(AdNetworks::UnityAds, AdKinds::SDK);
    const unsigned generation = ++s.generation;
    RunLoop::main().after(outcome.delay, [outcome, generation] {
        auto& s = unityAdsState();
        // If initialize runs twice before the delay is over, the first block holds 1 while the
        // counter is 2, so only the second goes on.
        if (generation != s.generation) return;
        // An empty game ID fails even when the scripted outcome fills.
        if (!outcome.fills() || s.gameId.empty()) {
            sendError(AdKinds::SDK, UnityAdsError::InitializedFailed,
                      AdNetworkSimulator::errorFor(AdNetworks::UnityAds, outcome).message);
            return;
        }
        s.initialized = true;
        placement(kVideoPlacement)->load();
        placement(kRewardedVideoPlacement)->load();
    });
}

bool UnityAds::isInitialized() {
    return unityAdsState().initialized;
}

void UnityAds::setDebugMode(bool enabled) {
    unityAdsState().debugMode = enabled;
    recordUnityAds("setDebugMode:", enabled ? "YES" : "NO");
}

bool UnityAds::getDebugMode() {
    return unityAdsState().debugMode;
}

bool UnityAds::isReady(const std::string& placementId) {
    auto ad = placement(placementId);
    // Before initialisation the answer is no, and the slot's scripted readiness isn't asked.
    const bool ready = unityAdsState().initialized && ad->ready();
    ad->call("isReady:", ready ? "YES" : "NO");
    return ready;
}

void UnityAds::show(const std::shared_ptr<UIViewController>& viewController, const std::string& placementId) {
    auto ad = placement(placementId);
    ad->call("show:placementId:");
    if (!unityAdsState().initialized || !ad->ready()) {
        sendError(placementId, UnityAdsError::ShowError,
                  fmt::format("Placement {} is not ready", placementId));
        return;
    }
    // This outcome fills the load but fails the show, so it is caught before any screen appears.
    // The ad is dropped first, so a delegate that asks about readiness inside the callbacks
    // doesn't find it still loaded. The error comes before the finish, and the new load starts
    // after both.
    if (ad->pendingOutcome().result == AdOutcome::Result::FailShow) {
        const AdError error = AdNetworkSimulator::errorFor(AdNetworks::UnityAds, ad->pendingOutcome());
        ad->reset();
        sendError(placementId, UnityAdsError::ShowError, error.message);
        finish(placementId, UnityAdsFinishState::Error);
        ad->load();
        return;
    }
    // A refusal brings an error but no finish callback, and it starts no new load.
    if (!ad->show(viewController)) {
        sendError(placementId, UnityAdsError::ShowError, "No view controller to show from");
        return;
    }
    sendUnityAds(placementId,
                 "unityAdsDidStart:", [&](UnityAdsDelegate& d) { d.unityAdsDidStart(placementId); });
}

void UnityAds::resetForTesting() {
    auto& s = unityAdsState();
    // Clearing the map may not destroy an ad, since one on screen keeps itself alive, so each is
    // reset first. When such an ad closes later, it finds the client uninitialised and doesn't
    // load again.
    for (auto& [id, ad] : s.placements)
        ad->reset();
    s.placements.clear();
    s.gameId.clear();
    s.delegate.reset();
    s.initialized = false;
    s.debugMode = false;
    // Raised rather than set to zero: from zero, the next initialize would reach 1 again and could
    // match a block still waiting from before the reset.
    ++s.generation;
}
