#include "platform/sdk/UnityAds.h"

#include <fmt/core.h>

#include <map>

#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/sdk/AdNetworkSimulator.h"
#include "platform/sdk/SimulatedVideoAd.h"

namespace {

struct State {
    std::string gameId;
    std::weak_ptr<UnityAdsDelegate> delegate;
    bool initialized = false;
    bool debugMode = false;
    unsigned generation = 0;
    std::map<std::string, std::shared_ptr<SimulatedVideoAd>> placements;
};

State& state() {
    static State s;
    return s;
}

AdNetworkSimulator& simulator() {
    return AdNetworkSimulator::sharedInstance();
}

void recordSDK(const std::string& call, std::string detail = {}, bool callback = false) {
    simulator().record(AdNetworks::UnityAds, AdKinds::SDK, call, state().gameId, callback, std::move(detail));
}

template <class F>
void send(const std::string& kind, const std::string& call, F&& invoke, std::string detail = {}) {
    simulator().record(AdNetworks::UnityAds, kind, call, state().gameId, true, std::move(detail));
    if (auto delegate = state().delegate.lock()) invoke(*delegate);
}

void sendError(const std::string& kind, UnityAdsError error, const std::string& message) {
    send(
        kind,
        "unityAdsDidError:withMessage:", [&](UnityAdsDelegate& d) { d.unityAdsDidError(error, message); },
        fmt::format("{} {}", long(error), message));
}

void finish(const std::string& placement, UnityAdsFinishState finishState) {
    send(
        placement, "unityAdsDidFinish:withFinishState:",
        [&](UnityAdsDelegate& d) { d.unityAdsDidFinish(placement, finishState); },
        std::to_string(long(finishState)));
}

std::shared_ptr<SimulatedVideoAd> placement(const std::string& id) {
    auto& ad = state().placements[id];
    if (ad) return ad;
    ad = SimulatedVideoAd::create(AdNetworks::UnityAds, id, state().gameId);
    std::weak_ptr<SimulatedVideoAd> weak = ad;
    SimulatedVideoAd::Events events;
    events.loaded = [weak, id](const AdOutcome& outcome) {
        auto self = weak.lock();
        if (!self) return;
        if (self->isLoaded()) {
            send(id, "unityAdsReady:", [&](UnityAdsDelegate& d) { d.unityAdsReady(id); });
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
        if (state().initialized) self->load();
    };
    ad->setEvents(std::move(events));
    return ad;
}

} // namespace

void UnityAds::initialize(const std::string& gameId, const std::shared_ptr<UnityAdsDelegate>& delegate) {
    auto& s = state();
    s.gameId = gameId;
    s.delegate = delegate;
    for (auto& [id, ad] : s.placements)
        ad->setID(gameId);
    recordSDK("initialize:delegate:");
    const AdOutcome outcome = simulator().nextOutcome(AdNetworks::UnityAds, AdKinds::SDK);
    const unsigned generation = ++s.generation;
    RunLoop::main().after(outcome.delay, [outcome, generation] {
        auto& s = state();
        if (generation != s.generation) return;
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
    return state().initialized;
}

void UnityAds::setDebugMode(bool enabled) {
    state().debugMode = enabled;
    recordSDK("setDebugMode:", enabled ? "YES" : "NO");
}

bool UnityAds::getDebugMode() {
    return state().debugMode;
}

bool UnityAds::isReady(const std::string& placementId) {
    auto ad = placement(placementId);
    const bool ready = state().initialized && ad->ready();
    ad->call("isReady:", ready ? "YES" : "NO");
    return ready;
}

void UnityAds::show(const std::shared_ptr<UIViewController>& viewController, const std::string& placementId) {
    auto ad = placement(placementId);
    ad->call("show:placementId:");
    if (!state().initialized || !ad->ready()) {
        sendError(placementId, UnityAdsError::ShowError,
                  fmt::format("Placement {} is not ready", placementId));
        return;
    }
    if (ad->pendingOutcome().result == AdOutcome::Result::FailShow) {
        const AdError error = AdNetworkSimulator::errorFor(AdNetworks::UnityAds, ad->pendingOutcome());
        ad->reset();
        sendError(placementId, UnityAdsError::ShowError, error.message);
        finish(placementId, UnityAdsFinishState::Error);
        ad->load();
        return;
    }
    if (!ad->show(viewController)) {
        sendError(placementId, UnityAdsError::ShowError, "No view controller to show from");
        return;
    }
    send(placementId, "unityAdsDidStart:", [&](UnityAdsDelegate& d) { d.unityAdsDidStart(placementId); });
}

void UnityAds::resetForTesting() {
    auto& s = state();
    for (auto& [id, ad] : s.placements)
        ad->reset();
    s.placements.clear();
    s.gameId.clear();
    s.delegate.reset();
    s.initialized = false;
    s.debugMode = false;
    ++s.generation;
}
