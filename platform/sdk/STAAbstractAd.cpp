/*
 * Turns the steps of a simulated ad into StartApp's delegate calls. loadUnderAppID starts a load,
 * loadDidFinish reports its result, and showLoadedAd presents the ad or reports why it can't. Each
 * event passes through send, which records it before the delegate hears it, so the record is kept
 * even without a delegate. Subclasses join in through didFinishLoad and didClose, which run after
 * the delegate's call.
 */
#include "platform/sdk/STAAbstractAd.h"

#include "platform/sdk/AdNetworkSimulator.h"
#include "platform/sdk/STAAdViewController.h"
#include "platform/sdk/STAStartAppSDK.h"

STAAbstractAd::STAAbstractAd(std::string kind)
    : SimulatedFullScreenAd(AdNetworks::StartApp, std::move(kind)) {}

void STAAbstractAd::loadUnderAppID() {
    const std::string appID = STAStartAppSDK::sharedInstance().appID();
    setAdUnitID(appID);
    // The outcome is asked for before the app id is checked because the failure below reuses its
    // delay, so the delegate hears of a missing id through the same delayed path as any other
    // result.
    AdOutcome outcome = nextOutcome();
    if (appID.empty()) {
        outcome = AdOutcome::fail(kNotInitializedErrorCode, "StartApp SDK is not initialized: no app id",
                                  outcome.delay);
    }
    startLoad(std::move(outcome));
}

void STAAbstractAd::loadDidFinish(const AdOutcome& outcome) {
    // startLoad has already set the loaded flag from this outcome. The lambda may hold the error
    // by reference because send calls it before returning.
    if (!isLoaded()) {
        const AdError error = AdNetworkSimulator::errorFor(network(), outcome);
        send(
            "failedLoadAd:withError:",
            [this, &error](STADelegateProtocol& d) { d.failedLoadAd(*this, error); }, error.description());
        didFinishLoad(false);
        return;
    }
    send("didLoadAd:", [this](STADelegateProtocol& d) { d.didLoadAd(*this); });
    didFinishLoad(true);
}

void STAAbstractAd::sendFailedShow(const AdError& error) {
    send(
        "failedShowAd:withError:", [this, &error](STADelegateProtocol& d) { d.failedShowAd(*this, error); },
        error.description());
}

bool STAAbstractAd::showLoadedAd() {
    if (loadedOutcome().result == AdOutcome::Result::FailShow) {
        // On both failure paths the ad is forgotten before the delegate is told, so the forgetting
        // cannot touch a load that the callback starts at once.
        forgetLoadedAd();
        sendFailedShow(AdNetworkSimulator::errorFor(network(), loadedOutcome()));
        return false;
    }
    auto presenter = AdPlaceholderViewController::keyWindowPresenter();
    const std::string refusal = AdPlaceholderViewController::refusalToPresentFrom(presenter);
    // showPlaceholder runs only when the presenter raised no objection. The empty middle handler
    // is willDismiss, for which the delegate protocol has no call.
    if (!refusal.empty() || !showPlaceholder(presenter, {weakly(&STAAbstractAd::clicked), nullptr,
                                                         weakly(&STAAbstractAd::closed)})) {
        forgetLoadedAd();
        AdOutcome refused = AdOutcome::failShow(kShowRefusedErrorCode, "The ad can't be shown: " + refusal);
        sendFailedShow(AdNetworkSimulator::errorFor(network(), refused));
        return false;
    }
    send("didShowAd:", [this](STADelegateProtocol& d) { d.didShowAd(*this); });
    return true;
}

std::shared_ptr<AdPlaceholderViewController> STAAbstractAd::makePlaceholder() {
    return std::make_shared<STAAdViewController>(network(), kind());
}

void STAAbstractAd::clicked() {
    send("didClickAd:", [this](STADelegateProtocol& d) { d.didClickAd(*this); });
}

void STAAbstractAd::closed() {
    send("didCloseAd:", [this](STADelegateProtocol& d) { d.didCloseAd(*this); });
    didClose();
}
