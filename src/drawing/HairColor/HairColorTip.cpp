#include "drawing/HairColor/HairColorTip.h"

#include "drawing/HairColor/HairColorDrawing.h"
#include "foundation/UIColor+Tavik.h"
#include "platform/graphics/UIGraphics.h"

std::shared_ptr<HairColorTip> HairColorTip::create(CGRect frame) {
    auto tip = std::make_shared<HairColorTip>();
    tip->initWithFrame(frame);
    return tip;
}

void HairColorTip::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    color_ = UIColor::whiteColor();
    tipAlpha_ = 0.5;
    setOpaque(false);
    setBackgroundColor(UIColor::clearColor());
    setUserInteractionEnabled(false);
}

void HairColorTip::setRadius(double radius) {
    if (radius == radius_) return;
    radius_ = radius;
    setBounds(CGRectMake(0, 0, 2 * radius, 2 * radius));
    setNeedsDisplay();
}

void HairColorTip::setColor(const UIColor& color) {
    if (color == color_) return;
    color_ = color;
    setNeedsDisplay();
}

void HairColorTip::setSoftness(double softness) {
    if (softness == softness_) return;
    softness_ = softness;
    setNeedsDisplay();
}

void HairColorTip::setTipAlpha(double alpha) {
    if (alpha == tipAlpha_) return;
    tipAlpha_ = alpha;
    setNeedsDisplay();
}

void HairColorTip::drawRect(CGRect) {
    CGContextRef context = UIGraphicsGetCurrentContext();
    CGContextClearRect(context, bounds());
    CGContextSaveGState(context);
    // The whole spot at tipAlpha, however its gradient overlaps itself.
    CGContextSetAlpha(context, tipAlpha_);
    CGContextBeginTransparencyLayer(context);
    CGContextSetFillColorWithColor(context, color_);
    // The chosen colour inside, so the preview shows the colour that will be painted; it fades to the same
    // colour, clear (a fade to clear black would darken the rim).
    HairColorDrawRadialGradient(context, color_, UIColorTavik::colorWithColor(color_, 0), bounds(),
                                softness_);
    CGContextEndTransparencyLayer(context);
    CGContextRestoreGState(context);
}
