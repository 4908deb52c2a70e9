/*
 * Draws a filled circle in the button's colour and keeps an optional picture above it in a tagged
 * subview. A colour change only requests a redraw, while a new picture goes straight to the
 * subview.
 */
#include "drawing/HairColor/HairColorButton.h"

#include "drawing/HairColor/HairColorDrawing.h"
#include "foundation/UIView+Tavik.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/ui/UIImageView.h"

std::shared_ptr<HairColorButton> HairColorButton::create(CGRect frame) {
    auto button = std::make_shared<HairColorButton>();
    button->initWithFrame(frame);
    return button;
}

void HairColorButton::setMaskImage(const std::shared_ptr<UIImage>& image) {
    // The search leaves out the button itself, which could carry the same tag. Finding the earlier
    // overlay keeps repeated calls from stacking views.
    auto overlay = std::dynamic_pointer_cast<UIImageView>(UIViewTavik::viewWithTagExcludeSelf(
        std::static_pointer_cast<UIView>(shared_from_this()), kMaskImageTag));
    if (!overlay) {
        overlay = UIImageView::create(bounds());
        overlay->setTag(kMaskImageTag);
        addSubview(overlay);
    }
    overlay->setImage(image);
    maskImage_ = image;
}

void HairColorButton::setColor(const UIColor& color) {
    color_ = color;
    setNeedsDisplay();
}

const UIColor& HairColorButton::color() {
    if (!color_) color_ = UIColor::redColor();
    return *color_;
}

void HairColorButton::drawRect(CGRect) {
    CGContextRef context = UIGraphicsGetCurrentContext();
    const CGRect square = bounds();
    // Half the width as corner radius makes a circle only while the bounds are square.
    CGContextAddPath(context, HairColorCreateRoundedRectPath(square, square.size.width / 2));
    CGContextSetFillColorWithColor(context, color());
    CGContextFillPath(context);
}
