/*
 * Runs one simulated ad from load to screen. startLoad waits out the outcome's delay on the main
 * run loop, keeps the result and calls loadDidFinish; showPlaceholder later presents a screen from
 * that kept outcome and uses the load up. The ad must be owned by a shared_ptr, as a load finds
 * its way back through a weak pointer and would otherwise never finish.
 */
#include "platform/sdk/SimulatedFullScreenAd.h"

#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/sdk/AdNetworkSimulator.h"

SimulatedFullScreenAd::SimulatedFullScreenAd(std::string network, std::string kind, std::string adUnitID)
    : network_(std::move(network)), kind_(std::move(kind)), adUnitID_(std::move(adUnitID)) {}

SimulatedFullScreenAd::~SimulatedFullScreenAd() = default;

std::shared_ptr<AdPlaceholderViewController> SimulatedFullScreenAd::placeholder() const {
    auto shown = placeholder_.lock();
    // A closed screen may still be held by someone, so being alive is not enough to count as
    // shown.
    return shown && !shown->isClosed() ? shown : nullptr;
}

void SimulatedFullScreenAd::recordCall(const std::string& call, std::string detail) {
    AdNetworkSimulator::sharedInstance().record(network_, kind_, call, adUnitID_, false, std::move(detail));
}

void SimulatedFullScreenAd::recordCallback(const std::string& call, std::string detail) {
    AdNetworkSimulator::sharedInstance().record(network_, kind_, call, adUnitID_, true, std::move(detail));
}

bool SimulatedFullScreenAd::readyAnswer() {
    // An override wins in both directions; without one the answer is whether a load has filled.
    return AdNetworkSimulator::sharedInstance().readyOverride(network_, kind_).value_or(loaded_);
}

AdOutcome SimulatedFullScreenAd::nextOutcome() {
    return AdNetworkSimulator::sharedInstance().nextOutcome(network_, kind_);
}

void SimulatedFullScreenAd::startLoad(AdOutcome outcome) {
    loading_ = true;
    loaded_ = false;
    // Each load remembers its number, and a result whose number is out of date is ignored. If load
    // 1 is cancelled, the counter moves to 2 and the result of load 1 returns without effect.
    const unsigned generation = ++generation_;
    std::weak_ptr<SimulatedFullScreenAd> weak = weak_from_this();
    const double delay = outcome.delay;
    RunLoop::main().after(delay, [weak, generation, outcome = std::move(outcome)] {
        auto self = weak.lock();
        if (!self || generation != self->generation_) return;
        // The state is settled before loadDidFinish runs, because a subclass may show the ad from
        // inside that call. A load that doesn't fill leaves the earlier kept outcome in place.
        self->loading_ = false;
        self->loaded_ = outcome.fills();
        if (self->loaded_) self->loadedOutcome_ = outcome;
        self->loadDidFinish(outcome);
    });
}

void SimulatedFullScreenAd::cancelLoad() {
    // The scheduled block still fires, but its number no longer matches.
    ++generation_;
    loading_ = false;
}

std::shared_ptr<AdPlaceholderViewController> SimulatedFullScreenAd::makePlaceholder() {
    return std::make_shared<AdPlaceholderViewController>(network_, kind_);
}

bool SimulatedFullScreenAd::showPlaceholder(const std::shared_ptr<UIViewController>& presenter,
                                            AdPlaceholderViewController::Handlers handlers) {
    auto shown = makePlaceholder();
    shown->setClickThrough(loadedOutcome_.clickThrough);
    // The handlers hold the ad, so it outlives the owner that may drop it while it is on screen.
    auto self = shared_from_this();
    auto keep = [self](std::function<void()> block) -> std::function<void()> {
        // An absent handler still becomes a block that holds the ad, so ownership doesn't depend
        // on which handlers the caller gave.
        if (!block) return [self] {};
        return [self, block = std::move(block)] { block(); };
    };
    shown->setHandlers({keep(std::move(handlers.clicked)), keep(std::move(handlers.willDismiss)),
                        keep(std::move(handlers.didDismiss))});
    // A refused presentation returns before the loaded flag is cleared, so the caller decides what
    // becomes of the ad. The automatic close is set only for a screen that was presented.
    if (!shown->presentFrom(presenter)) return false;
    loaded_ = false;
    placeholder_ = shown;
    shown->closeAfter(loadedOutcome_.autoCloseAfter);
    return true;
}
