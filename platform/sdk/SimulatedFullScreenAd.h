#pragma once
// The common part of the simulated full-screen ads (interstitials, rewarded videos, splashes): a load
// through the simulator with its outcome delivered after its delay on the main run loop, readiness,
// the record of calls and callbacks, and showing the placeholder screen. Each network's class adds its
// own calls and turns these events into its delegate's callbacks, in the network's order.
//
// Callbacks are delivered only while the ad object lives; a shown ad keeps itself alive until closed.

#include <memory>
#include <string>

#include "platform/core/Weakly.h"
#include "platform/sdk/AdError.h"
#include "platform/sdk/AdOutcome.h"
#include "platform/sdk/AdPlaceholderViewController.h"

class UIViewController;

class SimulatedFullScreenAd : public std::enable_shared_from_this<SimulatedFullScreenAd> {
public:
    virtual ~SimulatedFullScreenAd();
    SimulatedFullScreenAd(const SimulatedFullScreenAd&) = delete;
    SimulatedFullScreenAd& operator=(const SimulatedFullScreenAd&) = delete;

    const std::string& network() const { return network_; }
    const std::string& kind() const { return kind_; }
    const std::string& adUnitID() const { return adUnitID_; }
    bool isLoading() const { return loading_; }
    // A filled load that has not been shown yet.
    bool isLoaded() const { return loaded_; }
    // The placeholder on screen now, if any.
    std::shared_ptr<AdPlaceholderViewController> placeholder() const;
    bool isShowing() const { return placeholder() != nullptr; }

protected:
    SimulatedFullScreenAd(std::string network, std::string kind, std::string adUnitID = {});
    void setAdUnitID(std::string adUnitID) { adUnitID_ = std::move(adUnitID); }

    void recordCall(const std::string& call, std::string detail = {});
    void recordCallback(const std::string& call, std::string detail = {});
    // What isReady answers: the script's override, else whether an ad is loaded.
    bool readyAnswer();
    // The next outcome of this network and kind from the simulator.
    AdOutcome nextOutcome();
    // Starts a load that ends with `outcome` after its delay; a load under way is dropped.
    void startLoad(AdOutcome outcome);
    void cancelLoad();
    // The end of a load; isLoaded() already tells whether it filled.
    virtual void loadDidFinish(const AdOutcome& outcome) = 0;
    // The outcome of the last filled load (what the user does with the shown ad).
    const AdOutcome& loadedOutcome() const { return loadedOutcome_; }
    void forgetLoadedAd() { loaded_ = false; }

    // The screen this network shows its ads in.
    virtual std::shared_ptr<AdPlaceholderViewController> makePlaceholder();
    // Shows the placeholder of the loaded ad from `presenter` with the handlers, which keep this ad alive
    // until it closes; the ad counts as no longer loaded. False, logged, when the platform refuses.
    bool showPlaceholder(const std::shared_ptr<UIViewController>& presenter,
                         AdPlaceholderViewController::Handlers handlers);
    // A block that runs `member` while this ad still lives.
    template <class T> std::function<void()> weakly(void (T::*member)()) {
        auto self = std::static_pointer_cast<T>(weak_from_this().lock());
        if (!self) return [] {};
        return ::weakly(self, member);
    }

private:
    std::string network_;
    std::string kind_;
    std::string adUnitID_;
    bool loading_ = false;
    bool loaded_ = false;
    AdOutcome loadedOutcome_;
    unsigned generation_ = 0;
    std::weak_ptr<AdPlaceholderViewController> placeholder_;
};
