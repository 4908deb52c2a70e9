/*
 * Shows a native express ad as a placeholder view of a given ad size and reports its events to a
 * delegate. Set-up checks the size and builds the placeholder, loadRequest starts the base view's
 * load, and the overridden hooks turn what happens next into delegate callbacks. Those all pass
 * through send, so the record and the delegate see the same events in the same order.
 */
#include "platform/sdk/GADNativeExpressAdView.h"

#include "platform/core/Log.h"
#include "platform/sdk/AdNetworkSimulator.h"
#include "platform/sdk/GADRequest.h"

GADNativeExpressAdView::GADNativeExpressAdView()
    : AdPlaceholderView(AdNetworks::AdMob, AdKinds::NativeExpress) {}

std::shared_ptr<GADNativeExpressAdView> GADNativeExpressAdView::create(GADAdSize adSize, CGPoint origin) {
    auto view = std::make_shared<GADNativeExpressAdView>();
    // A refused size drops the new view, so callers must check for nullptr.
    return view->initWithAdSize(adSize, origin) ? view : nullptr;
}

bool GADNativeExpressAdView::initWithAdSize(GADAdSize adSize, CGPoint origin) {
    recordCall("initWithAdSize:origin:", NSStringFromGADAdSize(adSize));
    // Nothing is stored before this check; on failure the view has no placeholder set up by this
    // call.
    if (!IsGADAdSizeValid(adSize)) {
        TLOG_WARN("[AdSimulator] AdMob native ad size {} is invalid", NSStringFromGADAdSize(adSize));
        return false;
    }
    // Keeps the size as given, flags included, while the frame below gets points. For a smart
    // banner size, adSize() therefore still reports 0 by 0 with its flag, and the view itself has
    // the measured size.
    adSize_ = adSize;
    setUpPlaceholder(CGRect{origin, CGSizeFromGADAdSize(adSize)});
    return true;
}

void GADNativeExpressAdView::loadRequest(const std::shared_ptr<GADRequest>& request) {
    // A null request is allowed: it is recorded as "nil" and does not stop the load.
    recordCall("loadRequest:", request ? request->recordDetail() : "nil");
    startLoad();
}

template <class F> void GADNativeExpressAdView::send(const char* call, F callback, std::string detail) {
    recordCallback(call, std::move(detail));
    // Recording comes first, so an event is noted even when the delegate has already been
    // destroyed.
    if (auto d = delegate()) callback(*d);
}

void GADNativeExpressAdView::adDidLoad() {
    send("nativeExpressAdViewDidReceiveAd:",
         [this](GADNativeExpressAdViewDelegate& d) { d.nativeExpressAdViewDidReceiveAd(*this); });
}

void GADNativeExpressAdView::adDidFail(const AdError& error) {
    send(
        "nativeExpressAdView:didFailToReceiveAdWithError:",
        [this, &error](GADNativeExpressAdViewDelegate& d) { d.nativeExpressAdView(*this, error); },
        error.description());
}

void GADNativeExpressAdView::adWillPresentScreen() {
    send("nativeExpressAdViewWillPresentScreen:",
         [this](GADNativeExpressAdViewDelegate& d) { d.nativeExpressAdViewWillPresentScreen(*this); });
}

void GADNativeExpressAdView::adWillDismissScreen() {
    send("nativeExpressAdViewWillDismissScreen:",
         [this](GADNativeExpressAdViewDelegate& d) { d.nativeExpressAdViewWillDismissScreen(*this); });
}

void GADNativeExpressAdView::adDidDismissScreen() {
    send("nativeExpressAdViewDidDismissScreen:",
         [this](GADNativeExpressAdViewDelegate& d) { d.nativeExpressAdViewDidDismissScreen(*this); });
}

void GADNativeExpressAdView::adWillLeaveApplication() {
    send("nativeExpressAdViewWillLeaveApplication:",
         [this](GADNativeExpressAdViewDelegate& d) { d.nativeExpressAdViewWillLeaveApplication(*this); });
}
