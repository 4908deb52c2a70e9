/*
 * Builds a full-screen app promotion from layout records that must be set before the view loads,
 * and wires its two buttons to going back and to opening the app's store page. The button handlers
 * refer to the screen weakly, so the buttons it owns do not keep it alive.
 */
#include "appshell/AppRecommendAdViewController.h"

#include "ads/SKStoreProductViewController+Tavik.h"
#include "foundation/UIButton+Tavik.h"
#include "foundation/UIImageView+Tavik.h"
#include "platform/core/Weakly.h"

void AppRecommendAdViewController::viewDidLoad() {
    TavikViewController::viewDidLoad();
    auto self = std::dynamic_pointer_cast<AppRecommendAdViewController>(selfPtr());
    setSubVCDelegate(self);
    setDisplayBannerAD(false);
    const auto& root = view();
    UIImageViewTavik::imageViewWithBGImagePrefix(contentImageUI, root);
    closeButton_ = UIButtonTavik::buttonWithBGImagePrefix(
        closeButtonUI, root, this,
        weakly(self, [](AppRecommendAdViewController& s, UIControl&, UIEvent*) { s.onBack(); }));
    downloadButton_ = UIButtonTavik::buttonWithBGImagePrefix(
        downloadButtonUI, root, this,
        weakly(self, [](AppRecommendAdViewController& s, UIControl&, UIEvent*) { s.onDownloadApp(); }));
}

void AppRecommendAdViewController::onDownloadApp() {
    auto self = std::dynamic_pointer_cast<AppRecommendAdViewController>(selfPtr());
    SKStoreProductViewControllerTavik::presentWithRoot(self, 1, self, adAppId);
}

void AppRecommendAdViewController::productViewControllerDidFinish(SKStoreProductViewController& controller) {
    // The base class takes a shared pointer, so one is recovered from the reference; the
    // controller must already be owned by a shared_ptr.
    TavikViewController::productViewControllerDidFinish(controller.shared_from_this());
}
