/*
 * Takes one ad slot through load, show and close, and passes each stage to whichever event
 * functions its owner has set. load() takes a scripted outcome, loadDidFinish hands the result on,
 * and show() puts up the placeholder whose handlers lead back to the events. show() also keeps its
 * own copy of the outcome, so the closing events describe the ad on screen even if another load
 * has filled since.
 */
#include "platform/sdk/SimulatedVideoAd.h"

#include "platform/core/Log.h"
#include "platform/sdk/AdPlaceholderView.h"

SimulatedVideoAd::SimulatedVideoAd(std::string network, std::string kind, std::string adUnitID)
    : SimulatedFullScreenAd(std::move(network), std::move(kind), std::move(adUnitID)) {}

std::shared_ptr<SimulatedVideoAd> SimulatedVideoAd::create(std::string network, std::string kind,
                                                           std::string adUnitID) {
    return std::make_shared<SimulatedVideoAd>(std::move(network), std::move(kind), std::move(adUnitID));
}

bool SimulatedVideoAd::load() {
    // Checked before nextOutcome(), so a refused call takes no outcome from the script and
    // startLoad doesn't drop the load under way.
    if (isLoading()) return false;
    startLoad(nextOutcome());
    return true;
}

void SimulatedVideoAd::loadDidFinish(const AdOutcome& outcome) {
    if (events_.loaded) events_.loaded(outcome);
}

bool SimulatedVideoAd::show(const std::shared_ptr<UIViewController>& presenter) {
    const std::string title = AdPlaceholderView::title(network(), kind());
    if (isShowing() || !readyAnswer()) {
        TLOG_WARN("[AdSimulator] {}[{}] shown while not ready", title, adUnitID());
        return false;
    }
    // Asked before any state changes: a refused show leaves the ad loaded and shownOutcome_ as it
    // was.
    const std::string refusal = AdPlaceholderViewController::refusalToPresentFrom(presenter);
    if (!refusal.empty()) {
        TLOG_ERROR("[AdSimulator] {}[{}] can't be presented: {}", title, adUnitID(), refusal);
        return false;
    }
    shownOutcome_ = loadedOutcome();
    // The handlers run through weak references: the placeholder keeps this ad alive while it shows.
    std::weak_ptr<SimulatedFullScreenAd> weak = weak_from_this();
    // Each handler locks afresh, and its local `ad` then holds the object until the event returns,
    // even if the owner lets go of it during the call.
    auto self = [weak] { return std::static_pointer_cast<SimulatedVideoAd>(weak.lock()); };
    return showPlaceholder(presenter, {[self] {
                                           if (auto ad = self(); ad && ad->events_.clicked)
                                               ad->events_.clicked();
                                       },
                                       [self] {
                                           if (auto ad = self(); ad && ad->events_.willClose)
                                               ad->events_.willClose(ad->shownOutcome_);
                                       },
                                       [self] {
                                           if (auto ad = self(); ad && ad->events_.didClose)
                                               ad->events_.didClose(ad->shownOutcome_);
                                       }});
}

// The events and the ad unit ID stay set, so the slot can load again at once.
void SimulatedVideoAd::reset() {
    cancelLoad();
    forgetLoadedAd();
    shownOutcome_ = {};
}
