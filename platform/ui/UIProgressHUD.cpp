/*
 * Shows a progress box in the middle of a view, with an indicator, a title and details. The
 * spinner, labels and custom view are subviews, while the box and the determinate indicators are
 * painted in drawRect; boxFrame supplies the geometry to both layout and drawing, so they must
 * keep to the same sizes. The showing flag separates a wanted HUD from one fading out, and a
 * single timer handle covers a delayed hide. Immediate and animated hides both end in finishHide,
 * which hides the view, may detach it and runs the completion.
 */
#include "platform/ui/UIProgressHUD.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/graphics/CGContext.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/ui/UIActivityIndicatorView.h"
#include "platform/ui/UILabel.h"

namespace {
// Used inside the box around its content, and again in the width limit for the space outside the
// box.
constexpr CGFloat kHUDMargin = 20;
constexpr CGFloat kPadding = 4;
constexpr CGFloat kIndicatorSize = 37;
constexpr CGFloat kBarWidth = 120;
constexpr CGFloat kBarHeight = 10;
constexpr CGFloat kCornerRadius = 10;
} // namespace

UIProgressHUD::UIProgressHUD() {
    setOpaque(false);
    // Starts hidden until show is called. The parts are created here but attached in
    // initWithFrame, which showHUDAddedTo calls after make_shared has given the object an owner.
    UIView::setHidden(true);
    label_ = UILabel::create();
    label_->setFont(UIFont::boldSystemFontOfSize(16));
    label_->setTextColor(UIColor::whiteColor());
    label_->setTextAlignment(NSTextAlignment::Center);
    detailsLabel_ = UILabel::create();
    detailsLabel_->setFont(UIFont::boldSystemFontOfSize(12));
    detailsLabel_->setTextColor(UIColor::whiteColor());
    detailsLabel_->setTextAlignment(NSTextAlignment::Center);
    detailsLabel_->setNumberOfLines(0);
    spinner_ = UIActivityIndicatorView::create(UIActivityIndicatorViewStyle::WhiteLarge);
}

UIProgressHUD::~UIProgressHUD() {
    // Drops a pending timer together with the HUD.
    cancelDelayedHide();
}

void UIProgressHUD::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    for (const auto& part :
         {std::static_pointer_cast<UIView>(spinner_), std::static_pointer_cast<UIView>(label_),
          std::static_pointer_cast<UIView>(detailsLabel_)}) {
        // Lets initWithFrame run again without adding the parts twice.
        if (part->superview().get() != this) addSubview(part);
    }
}

std::shared_ptr<UIProgressHUD> UIProgressHUD::showHUDAddedTo(const std::shared_ptr<UIView>& view,
                                                             bool animated) {
    if (!view) return nullptr;
    auto hud = std::make_shared<UIProgressHUD>();
    hud->initWithFrame(view->bounds());
    // Keeps the HUD covering its parent when the parent changes size, as the box is centred in the
    // HUD's bounds.
    hud->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    // A HUD made this way detaches itself once hidden, so callers need no cleanup of their own.
    hud->removeOnHide_ = true;
    view->addSubview(hud);
    hud->show(animated);
    return hud;
}

std::vector<std::shared_ptr<UIProgressHUD>>
UIProgressHUD::allHUDsForView(const std::shared_ptr<UIView>& view) {
    std::vector<std::shared_ptr<UIProgressHUD>> huds;
    if (!view) return huds;
    // Looks at direct subviews, not deeper ones, and keeps their order.
    for (const auto& sub : view->subviews()) {
        if (auto hud = std::dynamic_pointer_cast<UIProgressHUD>(sub)) huds.push_back(hud);
    }
    return huds;
}

std::shared_ptr<UIProgressHUD> UIProgressHUD::HUDForView(const std::shared_ptr<UIView>& view) {
    auto huds = allHUDsForView(view);
    // Picks the last HUD in subview order when there are several.
    return huds.empty() ? nullptr : huds.back();
}

bool UIProgressHUD::hideHUDForView(const std::shared_ptr<UIView>& view, bool animated) {
    auto hud = HUDForView(view);
    if (!hud) return false;
    // Overrides the HUD's own setting, so one that was meant to stay attached is removed too.
    hud->setRemoveFromSuperViewOnHide(true);
    hud->hide(animated);
    return true;
}

void UIProgressHUD::setMode(UIProgressHUDMode mode) {
    mode_ = mode;
    updateIndicator();
}

void UIProgressHUD::setLabelText(std::string text) {
    labelText_ = std::move(text);
    label_->setText(labelText_);
    setNeedsLayout();
    contentChanged();
}

void UIProgressHUD::setDetailsLabelText(std::string text) {
    detailsText_ = std::move(text);
    detailsLabel_->setText(detailsText_);
    setNeedsLayout();
    contentChanged();
}

void UIProgressHUD::setLabelAdjustsFontSizeToFitWidth(bool adjusts) {
    labelAdjusts_ = adjusts;
    label_->setAdjustsFontSizeToFitWidth(adjusts);
    // With adjusting on, the 16-point title may shrink to 0.3 of its size, about 4.8 points.
    label_->setMinimumScaleFactor(adjusts ? 0.3 : 0);
    setNeedsLayout();
}

void UIProgressHUD::setProgress(float progress) {
    // Out-of-range values are held, so 1.2 counts as 1. The arcs and the bar in drawRect rely on
    // this range.
    progress_ = std::clamp(progress, 0.0f, 1.0f);
    contentChanged();
}

void UIProgressHUD::setCustomView(std::shared_ptr<UIView> view) {
    // The old view has to leave first, or it would remain a subview with nothing pointing to it.
    // Passing null just removes it.
    if (customView_) customView_->removeFromSuperview();
    customView_ = std::move(view);
    if (customView_) addSubview(customView_);
    updateIndicator();
}

void UIProgressHUD::updateIndicator() {
    // Reads the showing flag as well as the mode, so changing the mode of a hidden HUD does not
    // start the spinner.
    if (mode_ == UIProgressHUDMode::Indeterminate && showing_)
        spinner_->startAnimating();
    else
        spinner_->stopAnimating();
    if (customView_) customView_->setHidden(mode_ != UIProgressHUDMode::CustomView);
    setNeedsLayout();
    contentChanged();
}

void UIProgressHUD::cancelDelayedHide() {
    if (hideTimer_) RunLoop::main().cancel(hideTimer_);
    // Zero stands for no pending timer, which makes repeated cancels harmless.
    hideTimer_ = 0;
}

void UIProgressHUD::show(bool animated) {
    // A delayed hide left from an earlier showing would otherwise close this one.
    cancelDelayedHide();
    // Must come before updateIndicator, which starts the spinner only if this is set.
    showing_ = true;
    setHidden(false);
    updateIndicator();
    if (animated) {
        // Puts the starting alpha in place at once, even inside a caller's animation, so the fade
        // runs from 0 to 1.
        UIView::performWithoutAnimation([&] { setAlpha(0); });
        UIView::animateWithDuration(kFadeDuration, [this] { setAlpha(1); });
    } else {
        setAlpha(1);
    }
}

void UIProgressHUD::hide(bool animated) {
    // Runs before the early return, so hiding a HUD that is not showing still drops its pending
    // timer, though no completion is run.
    cancelDelayedHide();
    if (!showing_) return;
    showing_ = false;
    spinner_->stopAnimating();
    if (!animated) {
        finishHide();
        return;
    }
    // The weak pointer lets the HUD be destroyed during the fade; the completion then finds
    // nothing to do.
    std::weak_ptr<UIView> weak = weak_from_this();
    UIView::animateWithDuration(
        kFadeDuration, [this] { setAlpha(0); },
        [weak](bool) {
            auto hud = std::static_pointer_cast<UIProgressHUD>(weak.lock());
            // If show was called during the fade, the flag is set again and this outdated
            // completion must not hide the HUD.
            if (hud && !hud->showing_) hud->finishHide();
        });
}

void UIProgressHUD::hide(bool animated, double afterDelay) {
    // A new delay replaces the previous one, so two calls with 5 and then 2 seconds hide it after
    // 2.
    cancelDelayedHide();
    std::weak_ptr<UIView> weak = weak_from_this();
    hideTimer_ = RunLoop::main().after(afterDelay, [weak, animated] {
        auto hud = std::static_pointer_cast<UIProgressHUD>(weak.lock());
        if (!hud) return;
        // The timer has fired, so its handle is cleared before hide would try to cancel it.
        hud->hideTimer_ = 0;
        hud->hide(animated);
    });
}

void UIProgressHUD::finishHide() {
    // Removal from the parent may release the last owner, and the members below are still needed
    // after it.
    auto keep = shared_from_this();
    UIView::performWithoutAnimation([&] { setAlpha(0); });
    setHidden(true);
    if (removeOnHide_) removeFromSuperview();
    // The callback is taken out before it runs, so it runs once and may store a new one or show
    // the HUD again without this method clearing it afterwards.
    if (auto completion = std::move(completion_)) {
        completion_ = nullptr;
        completion();
    }
}

// Stacks indicator, title and details with a gap between those present, then adds the margins. A
// spinner with a 60 by 20 title gives 60 + 40 = 100 wide and 37 + 4 + 20 + 40 = 101 high, so the
// width is raised to 101. In bounds 320 wide the box then starts at x 109.5.
CGRect UIProgressHUD::boxFrame() const {
    const CGRect b = bounds();
    CGFloat width = 0, height = 0;
    CGSize indicator{0, 0};
    switch (mode_) {
    case UIProgressHUDMode::Indeterminate:
    case UIProgressHUDMode::Determinate:
    case UIProgressHUDMode::AnnularDeterminate:
        indicator = {kIndicatorSize, kIndicatorSize};
        break;
    case UIProgressHUDMode::DeterminateHorizontalBar:
        indicator = {kBarWidth, kBarHeight};
        break;
    case UIProgressHUDMode::CustomView:
        indicator = customView_ ? customView_->bounds().size : CGSizeZero;
        break;
    case UIProgressHUDMode::Text:
        break;
    }
    // Two margins lie inside the box and two outside. Bounds 320 wide leave 240 for content, which
    // makes a box of 280 with 20 free on each side.
    const CGFloat maxWidth = b.size.width - 4 * kHUDMargin;
    // An empty text counts as no size, so it adds neither height nor gap.
    const CGSize labelSize = labelText_.empty() ? CGSizeZero : label_->sizeThatFits(CGSizeZero);
    const CGSize detailsSize = detailsText_.empty() ? CGSizeZero : detailsLabel_->sizeThatFits({maxWidth, 0});
    width = std::max(
        {indicator.width, std::min(labelSize.width, maxWidth), std::min(detailsSize.width, maxWidth)});
    height = indicator.height;
    if (labelSize.height > 0) height += (height > 0 ? kPadding : 0) + labelSize.height;
    if (detailsSize.height > 0) height += (height > 0 ? kPadding : 0) + detailsSize.height;
    width += 2 * kHUDMargin;
    height += 2 * kHUDMargin;
    width = std::max(width, height); // never narrower than tall
    return {{b.origin.x + (b.size.width - width) / 2, b.origin.y + (b.size.height - height) / 2},
            {width, height}};
}

// Walks down the box in the order boxFrame added the heights, so a change to the stacking has to
// be made in both.
void UIProgressHUD::layoutSubviews() {
    const CGRect box = boxFrame();
    CGFloat y = box.origin.y + kHUDMargin;
    const CGFloat innerWidth = box.size.width - 2 * kHUDMargin;
    auto centreX = [&](CGFloat width) { return box.origin.x + (box.size.width - width) / 2; };
    CGFloat indicatorHeight = 0;
    if (mode_ == UIProgressHUDMode::Indeterminate) {
        spinner_->setFrame({{centreX(kIndicatorSize), y}, {kIndicatorSize, kIndicatorSize}});
        indicatorHeight = kIndicatorSize;
    } else if (mode_ == UIProgressHUDMode::Determinate || mode_ == UIProgressHUDMode::AnnularDeterminate) {
        // These modes have no subview to place; the height is reserved for what drawRect paints
        // there.
        indicatorHeight = kIndicatorSize;
    } else if (mode_ == UIProgressHUDMode::DeterminateHorizontalBar) {
        indicatorHeight = kBarHeight;
    } else if (mode_ == UIProgressHUDMode::CustomView && customView_) {
        const CGSize size = customView_->bounds().size;
        customView_->setFrame({{centreX(size.width), y}, size});
        indicatorHeight = size.height;
    }
    y += indicatorHeight;
    if (!labelText_.empty()) {
        if (indicatorHeight > 0) y += kPadding;
        const CGFloat h = label_->font().lineHeight();
        label_->setFrame({{box.origin.x + kHUDMargin, y}, {innerWidth, h}});
        y += h;
    }
    if (!detailsText_.empty()) {
        // The gap is added if an indicator or title has already moved y below the top margin.
        if (y > box.origin.y + kHUDMargin) y += kPadding;
        const CGSize size = detailsLabel_->sizeThatFits({innerWidth, 0});
        detailsLabel_->setFrame({{box.origin.x + kHUDMargin, y}, {innerWidth, size.height}});
    }
    contentChanged();
}

void UIProgressHUD::drawRect(CGRect) {
    CGContextRef c = UIGraphicsGetCurrentContext();
    const CGRect box = boxFrame();
    CGContextSetFillColorWithColor(c, UIColor(0, 0, 0, 0.8));
    CGContextAddPath(c, CGPathCreateWithRoundedRect(box, kCornerRadius, kCornerRadius));
    CGContextFillPath(c);
    // Repeats the centring and top margin of layoutSubviews, so painted indicators land where the
    // spinner would be.
    const CGRect indicator{{box.origin.x + (box.size.width - kIndicatorSize) / 2, box.origin.y + kHUDMargin},
                           {kIndicatorSize, kIndicatorSize}};
    const CGPoint centre{CGRectGetMidX(indicator), CGRectGetMidY(indicator)};
    const CGFloat radius = kIndicatorSize / 2 - 2;
    const UIColor white = UIColor::whiteColor();
    switch (mode_) {
    case UIProgressHUDMode::Determinate:
        CGContextSetStrokeColorWithColor(c, white);
        CGContextSetLineWidth(c, 2);
        CGContextStrokeEllipseInRect(c, CGRectInset(indicator, 2, 2));
        CGContextSetFillColorWithColor(c, white);
        CGContextMoveToPoint(c, centre.x, centre.y);
        // The pie starts at the top and grows with the angle: progress 0.25 ends at angle 0, the
        // right-hand side. Its radius of 14.5 leaves a gap inside the ring, whose radius is 16.5.
        CGContextAddArc(c, centre.x, centre.y, radius - 2, -std::numbers::pi / 2,
                        -std::numbers::pi / 2 + 2 * std::numbers::pi * progress_, false);
        CGContextClosePath(c);
        CGContextFillPath(c);
        break;
    case UIProgressHUDMode::AnnularDeterminate:
        CGContextSetLineWidth(c, 4);
        CGContextSetStrokeColorWithColor(c, white.colorWithAlphaComponent(0.1));
        CGContextStrokeEllipseInRect(c, CGRectInset(indicator, 2, 2));
        CGContextSetStrokeColorWithColor(c, white);
        CGContextSetLineCap(c, kCGLineCapButt);
        // Follows the same circle as the faint track. A 4-point line on radius 16.5 reaches 18.5,
        // exactly half of the 37-point square, so nothing spills over.
        CGContextAddArc(c, centre.x, centre.y, radius, -std::numbers::pi / 2,
                        -std::numbers::pi / 2 + 2 * std::numbers::pi * progress_, false);
        CGContextStrokePath(c);
        break;
    case UIProgressHUDMode::DeterminateHorizontalBar: {
        const CGRect bar{{box.origin.x + (box.size.width - kBarWidth) / 2, box.origin.y + kHUDMargin},
                         {kBarWidth, kBarHeight}};
        CGContextSetStrokeColorWithColor(c, white);
        CGContextSetLineWidth(c, 2);
        // The inset of half the line width keeps the 2-point outline inside the bar.
        CGContextAddPath(
            c, CGPathCreateWithRoundedRect(CGRectInset(bar, 1, 1), kBarHeight / 2 - 1, kBarHeight / 2 - 1));
        CGContextStrokePath(c);
        // The fill sits inside the outline: half progress gives (120 - 4) * 0.5 = 58 wide and 6
        // high.
        const CGRect fill{{bar.origin.x + 2, bar.origin.y + 2},
                          {(kBarWidth - 4) * progress_, kBarHeight - 4}};
        if (fill.size.width > 0) {
            CGContextSetFillColorWithColor(c, white);
            // Halving the smaller side keeps the corners valid for a short fill. At 0.02 the width
            // is 2.32, so the radius is 1.16 and not 3.
            const CGFloat r = std::min(fill.size.width, fill.size.height) / 2;
            CGContextAddPath(c, CGPathCreateWithRoundedRect(fill, r, r));
            CGContextFillPath(c);
        }
        break;
    }
    // The remaining modes show subviews or text, so the box is enough here.
    default:
        break;
    }
}
