/*
 * Keeps a two-stop gradient in step with the colour it is given and paints it across the view's
 * width; setting an equal colour does no work.
 */
#include "editing/ColorPicker/VTCBrightnessView.h"

#include "platform/graphics/CGContext.h"
#include "platform/graphics/UIGraphics.h"

std::shared_ptr<VTCBrightnessView> VTCBrightnessView::create(CGRect frame) {
    auto view = std::make_shared<VTCBrightnessView>();
    view->initWithFrame(frame);
    return view;
}

void VTCBrightnessView::setColor(UIColor color) {
    if (color_ && *color_ == color) return;
    color_ = color;
    setupGradient();
    setNeedsDisplay();
}

// The colour's alpha is replaced by 1, so the bar is opaque even for a translucent colour.
void VTCBrightnessView::setupGradient() {
    const UIColor bright =
        color_ ? UIColor(color_->red(), color_->green(), color_->blue(), 1) : UIColor::whiteColor();
    gradient_ = CGGradientCreateWithColors({bright, UIColor(0, 0, 0, 1)}, {0, 1});
}

void VTCBrightnessView::drawRect(CGRect) {
    // Only setColor builds the gradient, so nothing is painted before its first call.
    if (gradient_.colors.empty()) return;
    auto context = UIGraphicsGetCurrentContext();
    const CGSize size = bounds().size;
    CGContextSaveGState(context);
    CGContextClipToRect(context, CGRectMake(0, 0, size.width, size.height));
    CGContextDrawLinearGradient(context, gradient_, CGPointMake(0, 0), CGPointMake(size.width, 0), 0);
    CGContextRestoreGState(context);
}
