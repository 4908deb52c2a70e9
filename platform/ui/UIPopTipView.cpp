/*
 * Draws a message bubble with an arrow and places it beside a target view inside a container.
 * Presenting measures the text, picks the side, and stores the arrow's direction and position,
 * which drawing later reads, so the geometry is settled before the redraw is requested. A flag
 * marks the bubble as presented; taps and dismissals do nothing once it is cleared.
 */
#include "platform/ui/UIPopTipView.h"

#include <algorithm>

#include "platform/graphics/CGContext.h"
#include "platform/graphics/CGPath.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/ui/UILabel.h"

namespace {

constexpr CGFloat kPopTipArrow = 10;   // arrow height in points
constexpr CGFloat kPopTipPadding = 10; // between the bubble's edge and the text
constexpr CGFloat kPopTipMaxWidth = 240;
constexpr CGFloat kPopTipMargin = 4; // the bubble keeps this far from the container's sides
constexpr double kPopTipFade = 0.3;

} // namespace

std::shared_ptr<UIPopTipView> UIPopTipView::createWithMessage(const std::string& message) {
    auto tip = std::make_shared<UIPopTipView>();
    tip->initWithFrame(CGRectZero);
    tip->message_ = message;
    tip->setBackgroundColor(UIColor::clearColor());
    tip->setUserInteractionEnabled(true);
    tip->label_ = UILabel::create();
    tip->label_->setText(message);
    tip->label_->setFont(UIFont::systemFontOfSize(15));
    tip->label_->setTextColor(UIColor::whiteColor());
    tip->label_->setNumberOfLines(0);
    tip->label_->setUserInteractionEnabled(false);
    tip->addSubview(tip->label_);
    return tip;
}

void UIPopTipView::setBubbleColor(UIColor color) {
    bubbleColor_ = color;
    setNeedsDisplay();
}

void UIPopTipView::presentPointingAtView(const UIView& target, UIView& containerView, bool animated) {
    const CGRect container = containerView.bounds();
    const CGRect targetRect = target.convertRectToView(target.bounds(), &containerView);
    // Leaves room for margin and padding on both sides. A container 200 wide allows 200 - 28 = 172
    // for text, while one 320 wide is held to 240.
    const CGFloat maxText =
        std::min(kPopTipMaxWidth, container.size.width - 2 * (kPopTipMargin + kPopTipPadding));
    const CGSize text = label_->sizeThatFits(CGSizeMake(std::max<CGFloat>(maxText, 1), 10000));
    const CGSize bubble{std::min(text.width, maxText) + 2 * kPopTipPadding, text.height + 2 * kPopTipPadding};
    const CGFloat height = bubble.height + kPopTipArrow;
    // The bubble goes below when its top would cross the container's top. A target at y 50 and a
    // total height of 60 give -10, so it flips.
    pointsUp_ = CGRectGetMinY(targetRect) - height < CGRectGetMinY(container);
    const CGFloat centreX = CGRectGetMidX(targetRect);
    // The inner max keeps the upper bound from dropping below the lower one, which std::clamp
    // requires. A bubble too wide for the container then starts at the left margin.
    const CGFloat x = std::clamp(centreX - bubble.width / 2, CGRectGetMinX(container) + kPopTipMargin,
                                 std::max(CGRectGetMinX(container) + kPopTipMargin,
                                          CGRectGetMaxX(container) - kPopTipMargin - bubble.width));
    const CGFloat y = pointsUp_ ? CGRectGetMaxY(targetRect) : CGRectGetMinY(targetRect) - height;
    setFrame(CGRectMake(x, y, bubble.width, height));
    // Measured in the bubble's own coordinates. With the target's centre at 10 and x held at 4,
    // the difference of 6 is raised to 10, so the arrow's base stays inside the left edge.
    arrowX_ = std::clamp(centreX - x, kPopTipArrow, std::max(kPopTipArrow, bubble.width - kPopTipArrow));
    label_->setFrame(CGRectMake(kPopTipPadding, (pointsUp_ ? kPopTipArrow : 0) + kPopTipPadding,
                                bubble.width - 2 * kPopTipPadding, text.height));
    containerView.addSubview(shared_from_this());
    presented_ = true;
    setNeedsDisplay();
    if (!animated) {
        setAlpha(1);
        return;
    }
    setAlpha(0);
    UIView::animateWithDuration(kPopTipFade, [this] { setAlpha(1); });
}

void UIPopTipView::dismissAnimated(bool animated) {
    if (!presented_) return;
    // Cleared before the fade starts, so a tap or a second call during it returns early.
    presented_ = false;
    if (!animated) {
        removeFromSuperview();
        return;
    }
    // Both blocks hold this pointer, so the view outlives the fade even if its other owners let
    // go.
    auto self = shared_from_this();
    UIView::animateWithDuration(
        kPopTipFade, 0, 0, [self] { self->setAlpha(0); }, [self](bool) { self->removeFromSuperview(); });
}

void UIPopTipView::touchesEnded(const UITouchSet&, UIEvent*) {
    if (!presented_) return;
    // With a delegate the bubble stays up until something calls dismissAnimated.
    if (auto delegate = delegate_.lock()) {
        delegate->popTipViewWasDismissedByUser(*this);
    } else {
        dismissAnimated(true);
    }
}

void UIPopTipView::drawRect(CGRect) {
    CGContextRef context = UIGraphicsGetCurrentContext();
    if (!context) return;
    const CGSize size = bounds().size;
    const CGRect bubble = CGRectMake(0, pointsUp_ ? kPopTipArrow : 0, size.width, size.height - kPopTipArrow);
    // Bubble and arrow share one path and one fill, so the translucent colour is laid down in a
    // single pass.
    CGPath path = CGPathCreateWithRoundedRect(bubble, 8, 8);
    if (pointsUp_) {
        CGPathMoveToPoint(path, nullptr, arrowX_ - kPopTipArrow, kPopTipArrow);
        CGPathAddLineToPoint(path, nullptr, arrowX_, 0);
        CGPathAddLineToPoint(path, nullptr, arrowX_ + kPopTipArrow, kPopTipArrow);
    } else {
        CGPathMoveToPoint(path, nullptr, arrowX_ - kPopTipArrow, CGRectGetMaxY(bubble));
        CGPathAddLineToPoint(path, nullptr, arrowX_, size.height);
        CGPathAddLineToPoint(path, nullptr, arrowX_ + kPopTipArrow, CGRectGetMaxY(bubble));
    }
    CGPathCloseSubpath(path);
    CGContextSetFillColorWithColor(context, bubbleColor_);
    CGContextAddPath(context, path);
    CGContextFillPath(context);
}
