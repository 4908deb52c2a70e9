/*
 * Shows the sample photo in a zoomable view that fills the screen, and logs the zoom range the
 * view reports once it has the image.
 */
#include "ZoomKitScreen.h"

#include "EditKitSample.h"

#include "editing/UIView/ScrollImageView.h"
#include "platform/core/Log.h"
#include "platform/ui/UIScreen.h"

std::shared_ptr<UIViewController> ZoomKitScreen::make(const std::vector<std::string>&) {
    return std::make_shared<ZoomKitScreen>();
}

void ZoomKitScreen::viewDidLoad() {
    view()->setBackgroundColor(UIColor::blackColor());
    zoomView_ = ScrollImageView::create(UIScreen::mainScreen().bounds());
    zoomView_->setImage(EditKitSample::photo());
    view()->addSubview(zoomView_);
    const auto& scroll = *zoomView_->scrollView();
    TLOG_INFO("editkit: the zoom view shows the photo at zoom {:.3f}, between {:.3f} and {:.3f}",
              scroll.zoomScale(), scroll.minimumZoomScale(), scroll.maximumZoomScale());
    // Added after the zoom view, which covers the whole screen, so that the button lies above it.
    EditKitSample::addBackButton(*view());
}
