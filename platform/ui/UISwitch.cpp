/*
 * Draws a two-state switch from its on flag and optional tints, and flips that flag when a touch
 * ends inside. Setters mark the content as changed, so the next drawing shows the new state.
 */
#include "platform/ui/UISwitch.h"

#include "platform/graphics/CGContext.h"
#include "platform/graphics/UIGraphics.h"

UISwitch::UISwitch() {
    setOpaque(false);
}

std::shared_ptr<UISwitch> UISwitch::create(CGRect frame) {
    auto view = std::make_shared<UISwitch>();
    view->initWithFrame(frame);
    return view;
}

void UISwitch::initWithFrame(CGRect frame) {
    // Keeps the origin but replaces the requested size with the fixed one.
    UIControl::initWithFrame({frame.origin, kSize});
}

void UISwitch::setOn(bool on) {
    setOn(on, false);
}

void UISwitch::setOn(bool on, bool) {
    if (on == on_) return;
    on_ = on;
    contentChanged();
}

void UISwitch::setOnTintColor(std::optional<UIColor> color) {
    onTint_ = color;
    contentChanged();
}

void UISwitch::setThumbTintColor(std::optional<UIColor> color) {
    thumbTint_ = color;
    contentChanged();
}

void UISwitch::endTrackingWithTouch(UITouch*, UIEvent* event) {
    if (!isTouchInside()) return;
    setOn(!on_, true);
    // The event is sent here and not in setOn, so setting the value in code does not notify
    // targets.
    sendActions(UIControlEventValueChanged, event);
}

void UISwitch::drawRect(CGRect) {
    CGContextRef c = UIGraphicsGetCurrentContext();
    const CGRect b = bounds();
    const CGFloat radius = b.size.height / 2;
    CGContextSetFillColorWithColor(c, on_ ? onTint_.value_or(UIColor(0.3, 0.85, 0.39, 1))
                                          : UIColor(0.9, 0.9, 0.9, 1));
    CGContextAddPath(c, CGPathCreateWithRoundedRect(b, radius, radius));
    CGContextFillPath(c);
    const CGFloat knob = b.size.height - 4;
    // In bounds of 51 x 31 the knob is 27 wide, with x at 2 when off and 51 - 2 - 27 = 22 when on.
    const CGRect thumb{{on_ ? CGRectGetMaxX(b) - 2 - knob : b.origin.x + 2, b.origin.y + 2}, {knob, knob}};
    CGContextSetFillColorWithColor(c, thumbTint_.value_or(UIColor::whiteColor()));
    CGContextFillEllipseInRect(c, thumb);
}
