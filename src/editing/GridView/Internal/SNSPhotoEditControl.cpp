/*
 * Sizes a view to its fitted photo and draws the editing guides in two shape layers. The photo
 * size is not stored: setPhotoSize writes it into the bounds with the band added, and photoSize
 * takes the band off again. The show calls pass down to showAuxiliaryWithBounds, and only the
 * outer two ask needShowAuxiliary_. Guide paths are built from the bounds at the time of the call,
 * so they have to be shown again after a size change. The layers exist only once initWithFrame has
 * run, which create takes care of.
 */
#include "editing/GridView/Internal/SNSPhotoEditControl.h"

#include "editing/GridView/Internal/SLBitmapDataUtil.h"
#include "platform/core/Log.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/CALayer.h"
#include "platform/ui/CAShapeLayer.h"
#include "platform/ui/UIImageView.h"

namespace {

// The band kept around the photo on every side, in points.
constexpr CGFloat kPhotoBorderBand = 1;

} // namespace

std::shared_ptr<SNSPhotoEditControl> SNSPhotoEditControl::create(CGRect frame) {
    auto control = std::make_shared<SNSPhotoEditControl>();
    control->initWithFrame(frame);
    return control;
}

void SNSPhotoEditControl::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    // While this view tracks a touch, other views in the window receive none.
    setExclusiveTouch(true);
    // The grid first, the border above it; both without a path until shown.
    for (auto* slot : {&auxiliaryLayer_, &highlightedBordeLayer_}) {
        *slot = std::make_shared<CAShapeLayer>();
        (*slot)->setFillColor(UIColor::clearColor());
        layer().addSublayer(*slot);
    }
}

void SNSPhotoEditControl::setEditingPhoto(const std::shared_ptr<UIImage>& image) {
    if (!image) return;
    // With its own size as the area the divisor is 1, so the photo keeps its size.
    setEditingPhoto(image, image->size());
}

void SNSPhotoEditControl::setEditingPhoto(const std::shared_ptr<UIImage>& image, CGSize canvasSize) {
    if (!image) {
        TLOG_ERROR("The photo cell was given no photo");
        return;
    }
    // A photo of 400 by 300 in an area of 200 by 200 is fitted to 200 by 150, which makes the
    // bounds 202 by 152.
    setPhotoSize(SLBitmapDataUtil::thumbnailSizeFromContentSize(image->size(), canvasSize,
                                                                SLBitmapDataUtil::kThumbnailFit));
    image_ = image;
    // The photo is kept in image_ even when there is no image view in front to show it.
    if (!subviews().empty()) {
        if (auto imageView = std::dynamic_pointer_cast<UIImageView>(subviews().front()))
            imageView->setImage(image);
    }
}

void SNSPhotoEditControl::setPhotoSize(CGSize size) {
    TLOG_INFO("Before set photo: bounds={}", NSStringFromCGRect(bounds()));
    // Setting the bounds leaves the view's centre where it is, so the cell grows or shrinks around
    // it.
    setBounds(CGRectMake(0, 0, size.width + 2 * kPhotoBorderBand, size.height + 2 * kPhotoBorderBand));
    TLOG_INFO("After set photo: bounds={}", NSStringFromCGRect(bounds()));
}

CGSize SNSPhotoEditControl::photoSize() const {
    return CGSizeMake(bounds().size.width - 2 * kPhotoBorderBand,
                      bounds().size.height - 2 * kPhotoBorderBand);
}

void SNSPhotoEditControl::hideAuxiliary() {
    auxiliaryLayer_->setHidden(true);
    highlightedBordeLayer_->setHidden(true);
}

void SNSPhotoEditControl::showAuxiliary() {
    if (needShowAuxiliary_) showAuxiliaryWithHighlighted(false);
}

void SNSPhotoEditControl::showAuxiliaryWithHighlighted(bool highlighted) {
    if (needShowAuxiliary_) showAuxiliaryWithBounds(bounds(), highlighted);
}

void SNSPhotoEditControl::showAuxiliaryWithBounds(CGRect outline, bool highlighted) {
    // The shape layers draw in the view's bounds coordinates, which is the frame the grid takes.
    const CGFloat w = bounds().size.width, h = bounds().size.height;
    CGPath grid = CGPathCreateMutable();
    // The lines stand at one and two thirds of the bounds, whatever outline was passed: a width of
    // 300 puts them at x = 100 and 200.
    for (CGFloat y : {h / 3, 2 * h / 3}) {
        CGPathMoveToPoint(grid, nullptr, 0, y);
        CGPathAddLineToPoint(grid, nullptr, w, y);
    }
    for (CGFloat x : {w / 3, 2 * w / 3}) {
        CGPathMoveToPoint(grid, nullptr, x, 0);
        CGPathAddLineToPoint(grid, nullptr, x, h);
    }
    CGPathAddRect(grid, nullptr, outline);
    auxiliaryLayer_->setHidden(false);
    auxiliaryLayer_->setStrokeColor(normalColor_);
    auxiliaryLayer_->setLineWidth(1);
    auxiliaryLayer_->setPath(grid);

    // Hidden first, so that a call without the highlight removes the border left by an earlier
    // one.
    highlightedBordeLayer_->setHidden(true);
    if (!highlighted) return;
    highlightedBordeLayer_->setHidden(false);
    highlightedBordeLayer_->setStrokeColor(highlightedColor_);
    highlightedBordeLayer_->setLineWidth(2);
    highlightedBordeLayer_->setPath(CGPathCreateWithRect(bounds()));
}
