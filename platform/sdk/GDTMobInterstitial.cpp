/*
 * Runs a GDT full-screen ad that can be loaded and presented repeatedly, since it keeps no used
 * flag. The app key and placement id are set first, loadAd picks an outcome and starts the load,
 * and loadDidFinish reports the result. Presenting wraps the placeholder between a will-present
 * and a did-present callback, after which the click and dismissal handlers take over. Every
 * callback goes through send, which records it and then calls the delegate if it is still alive.
 */
#include "platform/sdk/GDTMobInterstitial.h"

#include "platform/core/Log.h"
#include "platform/sdk/AdNetworkSimulator.h"

GDTMobInterstitial::GDTMobInterstitial() : SimulatedFullScreenAd(AdNetworks::GDT, AdKinds::Interstitial) {}

std::shared_ptr<GDTMobInterstitial> GDTMobInterstitial::create(std::string appkey, std::string placementId) {
    auto ad = std::make_shared<GDTMobInterstitial>();
    ad->initWithAppkey(std::move(appkey), std::move(placementId));
    return ad;
}

void GDTMobInterstitial::initWithAppkey(std::string appkey, std::string placementId) {
    appkey_ = std::move(appkey);
    // The placement id takes the base class's ad unit id slot, which is why the log lines print
    // adUnitID().
    setAdUnitID(std::move(placementId));
    recordCall("initWithAppkey:placementId:");
}

template <class F> void GDTMobInterstitial::send(const char* call, F callback, std::string detail) {
    recordCallback(call, std::move(detail));
    if (auto d = delegate()) callback(*d);
}

bool GDTMobInterstitial::isReady() {
    // An ad on screen counts as not ready, matching the check made when presenting.
    const bool ready = !isShowing() && readyAnswer();
    recordCall("isReady", ready ? "YES" : "NO");
    return ready;
}

void GDTMobInterstitial::loadAd() {
    recordCall("loadAd");
    // A second call during a load is recorded but otherwise dropped, leaving the first load to
    // finish.
    if (isLoading()) {
        TLOG_WARN("[AdSimulator] GDT interstitial[{}] is loading already", adUnitID());
        return;
    }
    AdOutcome outcome = nextOutcome();
    // An empty app key or placement id replaces whatever outcome was picked with a failure, but
    // keeps its delay. The error thus arrives through loadDidFinish like that of any failed load,
    // not from inside this check.
    if (appkey_.empty() || adUnitID().empty())
        outcome = AdOutcome::fail(kInvalidSetupErrorCode, "Missing app key or placement id", outcome.delay);
    startLoad(std::move(outcome));
}

void GDTMobInterstitial::loadDidFinish(const AdOutcome& outcome) {
    // Goes by the loaded state; the outcome is needed only to describe a failure.
    if (isLoaded()) {
        send("interstitialSuccessToLoadAd:",
             [this](GDTMobInterstitialDelegate& d) { d.interstitialSuccessToLoadAd(*this); });
    } else {
        const AdError error = AdNetworkSimulator::errorFor(network(), outcome);
        send(
            "interstitialFailToLoadAd:error:",
            [this, &error](GDTMobInterstitialDelegate& d) { d.interstitialFailToLoadAd(*this, error); },
            error.description());
    }
}

void GDTMobInterstitial::presentFromRootViewController(
    const std::shared_ptr<UIViewController>& rootViewController) {
    recordCall("presentFromRootViewController:");
    // Uses readyAnswer rather than isReady so that presenting does not also record an "isReady"
    // call.
    if (isShowing() || !readyAnswer()) {
        TLOG_WARN("[AdSimulator] GDT interstitial[{}] presented while not ready", adUnitID());
        return;
    }
    // A non-empty text is the reason the controller can't present; it is logged and the delegate
    // hears nothing.
    const std::string refusal = AdPlaceholderViewController::refusalToPresentFrom(rootViewController);
    if (!refusal.empty()) {
        TLOG_ERROR("[AdSimulator] GDT interstitial[{}] can't be presented: {}", adUnitID(), refusal);
        return;
    }
    send("interstitialWillPresentScreen:",
         [this](GDTMobInterstitialDelegate& d) { d.interstitialWillPresentScreen(*this); });
    // The will-dismiss slot is left null because this class has no callback for that stage; only
    // the click and the finished dismissal are handled.
    if (!showPlaceholder(rootViewController, {weakly(&GDTMobInterstitial::clicked), nullptr,
                                              weakly(&GDTMobInterstitial::didDismiss)}))
        return;
    // Reached only when the placeholder was shown, so will-present alone does not prove that the
    // ad appeared.
    send("interstitialDidPresentScreen:",
         [this](GDTMobInterstitialDelegate& d) { d.interstitialDidPresentScreen(*this); });
}

// One click gives two callbacks, the click itself and then the move to the background, in that
// order.
void GDTMobInterstitial::clicked() {
    send("interstitialClicked:", [this](GDTMobInterstitialDelegate& d) { d.interstitialClicked(*this); });
    send("interstitialApplicationWillEnterBackground:",
         [this](GDTMobInterstitialDelegate& d) { d.interstitialApplicationWillEnterBackground(*this); });
}

void GDTMobInterstitial::didDismiss() {
    send("interstitialDidDismissScreen:",
         [this](GDTMobInterstitialDelegate& d) { d.interstitialDidDismissScreen(*this); });
}
