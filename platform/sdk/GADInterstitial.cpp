/*
 * Runs a one-shot full-screen ad: one load, one presentation, with each step recorded and told to
 * a weakly held delegate. The load goes to the base class, which reports back through
 * loadDidFinish; presenting hands the base three handlers for the click and the two stages of
 * dismissal. Two flags carry the one-shot rule, loadRequested_ and used_, and nothing here clears
 * them, so another ad needs another object.
 */
#include "platform/sdk/GADInterstitial.h"

#include "platform/core/Log.h"
#include "platform/sdk/AdNetworkSimulator.h"
#include "platform/sdk/GADInterstitialViewController.h"
#include "platform/sdk/GADRequest.h"

GADInterstitial::GADInterstitial() : SimulatedFullScreenAd(AdNetworks::AdMob, AdKinds::Interstitial) {}

std::shared_ptr<GADInterstitial> GADInterstitial::create(std::string adUnitID) {
    auto ad = std::make_shared<GADInterstitial>();
    ad->initWithAdUnitID(std::move(adUnitID));
    return ad;
}

void GADInterstitial::initWithAdUnitID(std::string adUnitID) {
    setAdUnitID(std::move(adUnitID));
    recordCall("initWithAdUnitID:");
}

template <class F> void GADInterstitial::send(const char* call, F callback, std::string detail) {
    recordCallback(call, std::move(detail));
    // With no live delegate the callback is still recorded, just not delivered.
    if (auto d = delegate()) callback(*d);
}

void GADInterstitial::loadRequest(const std::shared_ptr<GADRequest>& request) {
    recordCall("loadRequest:", request ? request->recordDetail() : "nil");
    // The flag is not cleared by a failed load, so a retry on the same object also ends here.
    if (loadRequested_) {
        TLOG_WARN("[AdSimulator] AdMob interstitial[{}] loads only once; make a new one", adUnitID());
        return;
    }
    loadRequested_ = true;
    startLoad(nextOutcome());
}

bool GADInterstitial::isReady() {
    // Once the ad has been used the answer is NO without asking readyAnswer.
    const bool ready = !used_ && readyAnswer();
    recordCall("isReady", ready ? "YES" : "NO");
    return ready;
}

bool GADInterstitial::hasBeenUsed() {
    recordCall("hasBeenUsed", used_ ? "YES" : "NO");
    return used_;
}

void GADInterstitial::loadDidFinish(const AdOutcome& outcome) {
    // Success is read from the loaded state; the outcome serves only to build the error of a
    // failed load.
    if (isLoaded()) {
        send("interstitialDidReceiveAd:",
             [this](GADInterstitialDelegate& d) { d.interstitialDidReceiveAd(*this); });
    } else {
        const AdError error = AdNetworkSimulator::errorFor(network(), outcome);
        send(
            "interstitial:didFailToReceiveAdWithError:",
            [this, &error](GADInterstitialDelegate& d) { d.interstitial(*this, error); },
            error.description());
    }
}

std::shared_ptr<AdPlaceholderViewController> GADInterstitial::makePlaceholder() {
    return std::make_shared<GADInterstitialViewController>();
}

void GADInterstitial::presentFromRootViewController(
    const std::shared_ptr<UIViewController>& rootViewController) {
    recordCall("presentFromRootViewController:");
    // Repeats the test of isReady instead of calling it, since that would add an "isReady" entry
    // the app never asked for to the record.
    if (used_ || !readyAnswer()) {
        TLOG_WARN("[AdSimulator] AdMob interstitial[{}] presented while not ready", adUnitID());
        return;
    }
    // An empty string means the controller can present. This comes before used_ is set, so a
    // refused ad stays unused and can be presented again from another controller.
    const std::string refusal = AdPlaceholderViewController::refusalToPresentFrom(rootViewController);
    if (!refusal.empty()) {
        TLOG_ERROR("[AdSimulator] AdMob interstitial[{}] can't be presented: {}", adUnitID(), refusal);
        return;
    }
    // Set before the delegate is told, so a delegate that calls isReady or presents again from
    // inside will-present finds the ad used.
    used_ = true;
    send("interstitialWillPresentScreen:",
         [this](GADInterstitialDelegate& d) { d.interstitialWillPresentScreen(*this); });
    // The handlers go in the order click, will-dismiss, did-dismiss.
    showPlaceholder(rootViewController,
                    {weakly(&GADInterstitial::clicked), weakly(&GADInterstitial::willDismiss),
                     weakly(&GADInterstitial::didDismiss)});
}

// Only announces the click; the dismissal callbacks come from their own handlers.
void GADInterstitial::clicked() {
    send("interstitialWillLeaveApplication:",
         [this](GADInterstitialDelegate& d) { d.interstitialWillLeaveApplication(*this); });
}

void GADInterstitial::willDismiss() {
    send("interstitialWillDismissScreen:",
         [this](GADInterstitialDelegate& d) { d.interstitialWillDismissScreen(*this); });
}

void GADInterstitial::didDismiss() {
    send("interstitialDidDismissScreen:",
         [this](GADInterstitialDelegate& d) { d.interstitialDidDismissScreen(*this); });
}
