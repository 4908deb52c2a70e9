#pragma once
// One full-screen ad slot of the video networks (Chartboost, Unity Ads, Vungle), simulated: loads through
// AdNetworkSimulator and shows the placeholder screen. The network's client turns its events into the
// network's own delegate callbacks, in the network's order.

#include <functional>
#include <memory>
#include <string>

#include "platform/sdk/SimulatedFullScreenAd.h"

class UIViewController;

class SimulatedVideoAd : public SimulatedFullScreenAd {
public:
    struct Events {
        // A load ended; isLoaded() tells whether it filled.
        std::function<void(const AdOutcome&)> loaded;
        // A tap on the shown ad that clicks through.
        std::function<void()> clicked;
        // The shown ad is closing (before and after its screen goes), with what the user did.
        std::function<void(const AdOutcome&)> willClose;
        std::function<void(const AdOutcome&)> didClose;
    };

    SimulatedVideoAd(std::string network, std::string kind, std::string adUnitID = {});
    static std::shared_ptr<SimulatedVideoAd> create(std::string network, std::string kind,
                                                    std::string adUnitID = {});

    void setEvents(Events events) { events_ = std::move(events); }
    void setID(std::string id) { setAdUnitID(std::move(id)); }

    // Starts a load with the next scripted outcome; false when one is under way already.
    bool load();
    // The script's readiness override, else whether an ad is loaded.
    bool ready() { return readyAnswer(); }
    // Shows the loaded ad from `presenter`; false, logged, when none is ready or the platform refuses.
    bool show(const std::shared_ptr<UIViewController>& presenter);
    // What the user does with the ad on screen (or shown last).
    const AdOutcome& shownOutcome() const { return shownOutcome_; }
    // The outcome the next show will use.
    const AdOutcome& pendingOutcome() const { return loadedOutcome(); }
    // Drops a loaded ad and any load under way.
    void reset();

    void call(const std::string& name, std::string detail = {}) { recordCall(name, std::move(detail)); }
    void callback(const std::string& name, std::string detail = {}) {
        recordCallback(name, std::move(detail));
    }

protected:
    void loadDidFinish(const AdOutcome& outcome) override;

private:
    Events events_;
    AdOutcome shownOutcome_;
};
