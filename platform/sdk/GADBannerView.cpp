/*
 * Puts an ad-sized placeholder on screen, starts its loads and passes ad events on to a delegate.
 * Calls from the app are recorded and then handed to the base view; the overridden hooks come back
 * the other way, each going through send, which records the callback before making it. A view
 * needs a successful initWithAdSize, which create does for the caller, to get its size and
 * placeholder.
 */
#include "platform/sdk/GADBannerView.h"

#include "platform/core/Log.h"
#include "platform/sdk/AdNetworkSimulator.h"
#include "platform/sdk/GADRequest.h"

GADBannerView::GADBannerView() : AdPlaceholderView(AdNetworks::AdMob, AdKinds::Banner) {}

std::shared_ptr<GADBannerView> GADBannerView::create(GADAdSize adSize, CGPoint origin) {
    auto view = std::make_shared<GADBannerView>();
    // When the size is refused, the half-made view is released here and the caller gets nullptr.
    return view->initWithAdSize(adSize, origin) ? view : nullptr;
}

bool GADBannerView::initWithAdSize(GADAdSize adSize, CGPoint origin) {
    recordCall("initWithAdSize:", NSStringFromGADAdSize(adSize));
    // Checked before anything is stored, so a refused size leaves adSize_ and the placeholder as
    // they were.
    if (!IsGADAdSizeValid(adSize)) {
        TLOG_WARN("[AdSimulator] AdMob banner size {} is invalid", NSStringFromGADAdSize(adSize));
        return false;
    }
    adSize_ = adSize;
    const CGSize size = CGSizeFromGADAdSize(adSize);
    setUpPlaceholder(CGRect{origin, size});
    return true;
}

void GADBannerView::setAdSize(GADAdSize adSize) {
    if (!IsGADAdSizeValid(adSize)) {
        TLOG_WARN("[AdSimulator] AdMob banner size {} is invalid", NSStringFromGADAdSize(adSize));
        return;
    }
    adSize_ = adSize;
    // Starts from the current frame so that the origin survives and only the size changes.
    CGRect frame = this->frame();
    frame.size = CGSizeFromGADAdSize(adSize);
    setFrame(frame);
}

void GADBannerView::loadRequest(const std::shared_ptr<GADRequest>& request) {
    // The request only adds detail to the record; a null one is noted as "nil" and the load starts
    // all the same.
    recordCall("loadRequest:", request ? request->recordDetail() : "nil");
    startLoad();
}

template <class F> void GADBannerView::send(const char* call, F callback, std::string detail) {
    recordCallback(call, std::move(detail));
    // The delegate is held weakly, so it may be gone by now; the locked pointer keeps it alive
    // until the callback returns.
    if (auto d = delegate()) callback(*d);
}

void GADBannerView::adDidLoad() {
    send("adViewDidReceiveAd:", [this](GADBannerViewDelegate& d) { d.adViewDidReceiveAd(*this); });
}

void GADBannerView::adDidFail(const AdError& error) {
    send(
        "adView:didFailToReceiveAdWithError:",
        [this, &error](GADBannerViewDelegate& d) { d.adView(*this, error); }, error.description());
}

void GADBannerView::adWillPresentScreen() {
    send("adViewWillPresentScreen:", [this](GADBannerViewDelegate& d) { d.adViewWillPresentScreen(*this); });
}

void GADBannerView::adWillDismissScreen() {
    send("adViewWillDismissScreen:", [this](GADBannerViewDelegate& d) { d.adViewWillDismissScreen(*this); });
}

void GADBannerView::adDidDismissScreen() {
    send("adViewDidDismissScreen:", [this](GADBannerViewDelegate& d) { d.adViewDidDismissScreen(*this); });
}

void GADBannerView::adWillLeaveApplication() {
    send("adViewWillLeaveApplication:",
         [this](GADBannerViewDelegate& d) { d.adViewWillLeaveApplication(*this); });
}
