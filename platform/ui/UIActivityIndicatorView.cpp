/*
 * Draws a still wheel of spokes and leaves the turning to a rotation animation on the layer. The
 * view starts hidden; startAnimating shows it and adds the animation, and stopAnimating removes
 * the animation and hides the view again unless that is turned off. Style and colour setters store
 * the value and then call contentChanged.
 */
#include "platform/ui/UIActivityIndicatorView.h"

#include <cmath>
#include <numbers>

#include "platform/graphics/CGContext.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/ui/CABasicAnimation.h"

namespace {}

UIActivityIndicatorView::UIActivityIndicatorView() {
    setOpaque(false);
    setUserInteractionEnabled(false);
    UIView::setHidden(true);
}

std::shared_ptr<UIActivityIndicatorView> UIActivityIndicatorView::create(UIActivityIndicatorViewStyle style) {
    auto view = std::make_shared<UIActivityIndicatorView>();
    // The style must be set first, since sizeThatFits picks the frame's size from it.
    view->style_ = style;
    const CGSize size = view->sizeThatFits(CGSizeZero);
    view->initWithFrame({CGPointZero, size});
    return view;
}

void UIActivityIndicatorView::setActivityIndicatorViewStyle(UIActivityIndicatorViewStyle style) {
    style_ = style;
    contentChanged();
}

void UIActivityIndicatorView::setColor(std::optional<UIColor> color) {
    color_ = color;
    contentChanged();
}

void UIActivityIndicatorView::setHidesWhenStopped(bool hides) {
    hidesWhenStopped_ = hides;
    // A running wheel stays visible; stopAnimating applies the stored flag later.
    if (!animating_) setHidden(hides);
}

void UIActivityIndicatorView::startAnimating() {
    if (animating_) return;
    animating_ = true;
    setHidden(false);
    auto spin = CABasicAnimation::animationWithKeyPath("transform.rotation.z");
    spin->setFromValue(0.0);
    // A full turn ends where it began, so the repeats join without a jump.
    spin->setToValue(2 * std::numbers::pi);
    spin->setDuration(1);
    spin->setRepeatCount(HUGE_REPEAT_COUNT);
    layer().addAnimation(spin, "spin");
}

void UIActivityIndicatorView::stopAnimating() {
    if (!animating_) return;
    animating_ = false;
    layer().removeAnimationForKey("spin");
    if (hidesWhenStopped_) setHidden(true);
}

CGSize UIActivityIndicatorView::sizeThatFits(CGSize) const {
    return style_ == UIActivityIndicatorViewStyle::WhiteLarge ? CGSize{37, 37} : CGSize{20, 20};
}

void UIActivityIndicatorView::drawRect(CGRect) {
    CGContextRef c = UIGraphicsGetCurrentContext();
    const CGRect b = bounds();
    const UIColor base = color_.value_or(
        style_ == UIActivityIndicatorViewStyle::Gray ? UIColor::grayColor() : UIColor::whiteColor());
    const CGPoint centre{CGRectGetMidX(b), CGRectGetMidY(b)};
    const CGFloat outer = std::min(b.size.width, b.size.height) / 2;
    CGContextSetLineCap(c, kCGLineCapRound);
    // For a 20 point view outer is 10: the line is 2 wide and runs from 5 to 9, and its round cap
    // adds 1, just reaching the edge.
    CGContextSetLineWidth(c, outer / 5);
    for (int i = 0; i < 12; ++i) {
        const double a = i * std::numbers::pi / 6;
        // Opacity climbs from 0.25 of the base colour's alpha at spoke 0 to all of it at spoke 11,
        // which gives the wheel its fading tail.
        CGContextSetStrokeColorWithColor(
            c, base.colorWithAlphaComponent(base.alpha() * (0.25 + 0.75 * i / 11.0)));
        CGContextMoveToPoint(c, centre.x + std::cos(a) * outer * 0.5, centre.y + std::sin(a) * outer * 0.5);
        CGContextAddLineToPoint(c, centre.x + std::cos(a) * outer * 0.9,
                                centre.y + std::sin(a) * outer * 0.9);
        CGContextStrokePath(c);
    }
}
