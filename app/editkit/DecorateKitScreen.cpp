#include "DecorateKitScreen.h"

#include "EditKitSample.h"

#include <algorithm>

#include "editing/GridView/Internal/SLBitmapDataUtil.h"
#include "platform/core/Log.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIScreen.h"

namespace {

// The white gap between cells and around them, in points.
constexpr CGFloat kDecorateCellGap = 4;
// Zoom limits relative to a photo's size when first fitted.
constexpr double kDecorateMinFactor = 0.5;
constexpr double kDecorateMaxFactor = 3;
// How long the canvas takes to settle into place when the screen appears, in seconds.
constexpr double kDecorateFirstShowDuration = 0.3;

// Each cell its own photo: a part of the sample of the cell's proportions, the parts stepping down and across
// the sample so that no two are alike.
std::shared_ptr<UIImage> partOfPhoto(const std::shared_ptr<UIImage>& photo, CGSize cell, std::size_t index) {
    const CGSize whole = photo->size();
    CGFloat height = whole.height * 0.7;
    CGFloat width = height * cell.width / cell.height;
    if (width > whole.width) {
        width = whole.width;
        height = width * cell.height / cell.width;
    }
    const CGFloat step = CGFloat(index) / 2;
    return SLBitmapDataUtil::cropImage(
        photo, CGRectMake((whole.width - width) * step, (whole.height - height) * step, width, height));
}

} // namespace

std::shared_ptr<UIViewController> DecorateKitScreen::make(const std::vector<std::string>& arguments) {
    auto screen = std::make_shared<DecorateKitScreen>();
    if (!arguments.empty() && arguments.front() == "2") screen->cellCount_ = 2;
    return screen;
}

void DecorateKitScreen::viewDidLoad() {
    view()->setBackgroundColor(UIColor::colorWithWhite(0.15, 1));
    container_ = PSDecorateCanvasContainerView::create(CGRectZero);
    container_->setBackgroundColor(UIColor::whiteColor());
    container_->setDelegate(std::dynamic_pointer_cast<DecorateKitScreen>(shared_from_this()));
    container_->adjustToDevice(0);
    canvasArea_ = UIView::create(view()->bounds());
    canvasArea_->addSubview(container_);
    view()->addSubview(canvasArea_);

    auto photo = EditKitSample::photo();
    const auto frames = cellFrames(container_->bounds().size);
    auto self = std::dynamic_pointer_cast<DecorateKitScreen>(shared_from_this());
    for (std::size_t i = 0; i < frames.size(); ++i) {
        auto cell = GridView::create(frames[i]);
        cell->setCanvasColor(UIColor::colorWithWhite(0.9, 1));
        cell->setNormalColor(UIColor::whiteColor());
        cell->setHeightedColor(UIColor(1, 0.45, 0.1, 1));
        cell->setDelegate(self);
        if (photo)
            cell->setImage(partOfPhoto(photo, frames[i].size, i), cell->bounds(), kDecorateMinFactor,
                           kDecorateMaxFactor);
        container_->addSubview(cell);
        cells_.push_back(cell);
    }
    auto back = EditKitSample::addBackButton(*view());
    keepCanvasBelow(CGRectGetMaxY(back->frame()));
}

void DecorateKitScreen::keepCanvasBelow(CGFloat barBottom) {
    // The container lays itself out from the top of the area that holds it: on most screens below the bar
    // already, but an iPhone 4-class phone gets a fixed-height canvas at the very top. That one moves down
    // as far as the screen's bottom allows.
    const CGRect canvas = container_->frame();
    const CGFloat room = view()->bounds().size.height - CGRectGetMaxY(canvas);
    const CGFloat drop =
        std::clamp(barBottom - CGRectGetMinY(canvas), CGFloat(0), std::max(room, CGFloat(0)));
    CGRect area = view()->bounds();
    area.origin.y += drop;
    area.size.height -= drop;
    canvasArea_->setFrame(area);
}

void DecorateKitScreen::viewDidAppear(bool animated) {
    UIViewController::viewDidAppear(animated);
    container_->readyToShowWithDeviceType(0);
    container_->doFirstShowWithDeviceType(0, kDecorateFirstShowDuration);
}

std::vector<CGRect> DecorateKitScreen::cellFrames(CGSize canvas) const {
    const CGFloat g = kDecorateCellGap;
    const CGFloat halfWidth = (canvas.width - 3 * g) / 2;
    const CGFloat fullHeight = canvas.height - 2 * g;
    if (cellCount_ == 2)
        return {CGRectMake(g, g, halfWidth, fullHeight),
                CGRectMake(2 * g + halfWidth, g, halfWidth, fullHeight)};
    const CGFloat halfHeight = (canvas.height - 3 * g) / 2;
    return {CGRectMake(g, g, halfWidth, fullHeight), CGRectMake(2 * g + halfWidth, g, halfWidth, halfHeight),
            CGRectMake(2 * g + halfWidth, 2 * g + halfHeight, halfWidth, halfHeight)};
}

long DecorateKitScreen::indexOf(const GridView& gridView) const {
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        if (cells_[i].get() == &gridView) return long(i);
    }
    return -1;
}

void DecorateKitScreen::gridViewDidTapped(GridView& gridView) {
    TLOG_INFO("editkit: cell {} was tapped", indexOf(gridView));
}

void DecorateKitScreen::gridViewDidStartEditing(GridView& gridView) {
    // A pinch reports a start at every step: log the first only.
    if (editing_) return;
    editing_ = true;
    TLOG_INFO("editkit: cell {} started editing", indexOf(gridView));
}

void DecorateKitScreen::gridViewDidEndEditing(GridView& gridView) {
    editing_ = false;
    TLOG_INFO("editkit: cell {} ended editing: centre {}, size {}, turned {:.3f} rad", indexOf(gridView),
              NSStringFromCGPoint(gridView.photoCenterInCanvas()),
              NSStringFromCGSize(gridView.photoSizeInCanvas()), gridView.rotationOfPhoto());
}

void DecorateKitScreen::decorateContainerViewDidLongPressed(PSDecorateCanvasContainerView&) {
    TLOG_INFO("editkit: the canvas was long-pressed");
}
