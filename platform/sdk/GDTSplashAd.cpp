/*
 * Runs a splash ad from one request to its end. loadAdAndShowInWindow settles the outcome before
 * the load starts, loadDidFinish turns it into a placeholder screen or a failure, and the
 * placeholder's handlers report taps and closing. The app key and placement id must be set before
 * that request, which is where they are checked. The window is held weakly in between and looked
 * up again when the load finishes.
 */
#include "platform/sdk/GDTSplashAd.h"

#include "platform/sdk/AdNetworkSimulator.h"
#include "platform/ui/UIWindow.h"

GDTSplashAd::GDTSplashAd() : SimulatedFullScreenAd(AdNetworks::GDT, AdKinds::Splash) {}

std::shared_ptr<GDTSplashAd> GDTSplashAd::create(std::string appkey, std::string placementId) {
    auto ad = std::make_shared<GDTSplashAd>();
    ad->initWithAppkey(std::move(appkey), std::move(placementId));
    return ad;
}

void GDTSplashAd::initWithAppkey(std::string appkey, std::string placementId) {
    appkey_ = std::move(appkey);
    setAdUnitID(std::move(placementId));
    recordCall("initWithAppkey:placementId:");
}

// The callback is recorded even when no delegate is left to hear it. The local pointer d keeps the
// delegate alive until the callback returns.
template <class F> void GDTSplashAd::send(const char* call, F callback, std::string detail) {
    recordCallback(call, std::move(detail));
    if (auto d = delegate()) callback(*d);
}

void GDTSplashAd::sendFailure(const AdOutcome& outcome) {
    const AdError error = AdNetworkSimulator::errorFor(network(), outcome);
    send(
        "splashAdFailToPresent:withError:",
        [this, &error](GDTSplashAdDelegate& d) { d.splashAdFailToPresent(*this, error); },
        error.description());
}

void GDTSplashAd::loadAdAndShowInWindow(const std::shared_ptr<UIWindow>& window) {
    recordCall("loadAdAndShowInWindow:", window ? "" : "nil");
    window_ = window;
    // Taken before the checks, so a setup failure keeps the outcome's delay and goes through
    // startLoad like any other result.
    AdOutcome outcome = nextOutcome();
    if (appkey_.empty() || adUnitID().empty() || !window) {
        outcome = AdOutcome::fail(
            kInvalidSetupErrorCode,
            window ? "Missing app key or placement id" : "No window to show the splash in", outcome.delay);
    } else if (fetchDelay_ > 0 && outcome.delay > fetchDelay_) {
        // The failure carries the fetch delay instead of the ad's own: with a fetch delay of 3, an
        // ad due after 5 seconds becomes a failure after 3, while one due after exactly 3 still
        // passes.
        outcome = AdOutcome::fail(kFetchTimeoutErrorCode,
                                  "The splash ad did not arrive within the fetch delay", fetchDelay_);
    }
    startLoad(std::move(outcome));
}

void GDTSplashAd::loadDidFinish(const AdOutcome& outcome) {
    // A splash has no separate show call, so a failed load and an outcome that fails at showing
    // end in the same delegate callback.
    if (!isLoaded() || outcome.result == AdOutcome::Result::FailShow) {
        forgetLoadedAd();
        sendFailure(outcome);
        return;
    }
    // The window may have gone since the request, which leaves the presenter null.
    auto window = window_.lock();
    auto presenter =
        window ? AdPlaceholderViewController::topPresentedController(window->rootViewController()) : nullptr;
    const std::string refusal = AdPlaceholderViewController::refusalToPresentFrom(presenter);
    // The refusal is tested first, so showPlaceholder is not called for a presenter that was
    // refused.
    if (!refusal.empty() ||
        !showPlaceholder(presenter, {weakly(&GDTSplashAd::clicked), weakly(&GDTSplashAd::willClose),
                                     weakly(&GDTSplashAd::closed)})) {
        forgetLoadedAd();
        sendFailure(AdOutcome::failShow(kInvalidSetupErrorCode, "The splash can't be shown: " + refusal));
        return;
    }
    send("splashAdSuccessPresentScreen:",
         [this](GDTSplashAdDelegate& d) { d.splashAdSuccessPresentScreen(*this); });
}

void GDTSplashAd::clicked() {
    send("splashAdClicked:", [this](GDTSplashAdDelegate& d) { d.splashAdClicked(*this); });
    send("splashAdApplicationWillEnterBackground:",
         [this](GDTSplashAdDelegate& d) { d.splashAdApplicationWillEnterBackground(*this); });
}

void GDTSplashAd::willClose() {
    send("splashAdWillClosed:", [this](GDTSplashAdDelegate& d) { d.splashAdWillClosed(*this); });
}

void GDTSplashAd::closed() {
    send("splashAdClosed:", [this](GDTSplashAdDelegate& d) { d.splashAdClosed(*this); });
}
