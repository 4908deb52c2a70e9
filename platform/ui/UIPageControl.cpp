/*
 * Keeps one dot view per page and turns taps into page changes. The subviews themselves are the
 * list of dots: updateDots adds, removes and colours them, and layoutSubviews places them.
 * currentPage_ is the real page and displayedPage_ the highlighted one; they differ only after a
 * tap with deferred display.
 */
#include "platform/ui/UIPageControl.h"

#include <algorithm>

#include "platform/ui/UITouch.h"

UIPageControl::UIPageControl() {
    setOpaque(false);
}

std::shared_ptr<UIPageControl> UIPageControl::create(CGRect frame) {
    auto view = std::make_shared<UIPageControl>();
    view->initWithFrame(frame);
    return view;
}

void UIPageControl::setNumberOfPages(long pages) {
    numberOfPages_ = std::max(0L, pages);
    // Clamps the page again to the new count and rebuilds the dots: going from 5 pages on page 4
    // to 3 pages selects page 2. It also ends a pending deferral.
    setCurrentPage(currentPage_);
    updateVisibility();
    setNeedsLayout();
}

void UIPageControl::setCurrentPage(long page) {
    currentPage_ = std::clamp(page, 0L, std::max(0L, numberOfPages_ - 1));
    displayedPage_ = currentPage_;
    updateDots();
}

void UIPageControl::setHidesForSinglePage(bool hides) {
    hidesForSinglePage_ = hides;
    updateVisibility();
}

void UIPageControl::updateVisibility() {
    const bool hide = hidesForSinglePage_ && numberOfPages_ <= 1;
    // Calls setHidden only when the rule's outcome changes, so a hidden state set by the caller is
    // not overwritten on every update.
    if (hide != hiddenBySinglePage_) {
        hiddenBySinglePage_ = hide;
        setHidden(hide);
    }
}

void UIPageControl::updateCurrentPageDisplay() {
    displayedPage_ = currentPage_;
    updateDots();
}

void UIPageControl::setPageIndicatorTintColor(std::optional<UIColor> color) {
    pageTint_ = color;
    updateDots();
}

void UIPageControl::setCurrentPageIndicatorTintColor(std::optional<UIColor> color) {
    currentTint_ = color;
    updateDots();
}

CGSize UIPageControl::sizeForNumberOfPages(long pages) const {
    // Five pages take 5 * 7 + 4 * 9 = 71 points; the check for 0 avoids a negative width.
    const CGFloat width = pages > 0 ? pages * kDotSize + (pages - 1) * kDotSpacing : 0;
    return {width, 37};
}

CGSize UIPageControl::sizeThatFits(CGSize) const {
    return sizeForNumberOfPages(numberOfPages_);
}

void UIPageControl::endTrackingWithTouch(UITouch* touch, UIEvent* event) {
    // Without pages the clamp below would have an upper bound of -1, under its lower bound, which
    // std::clamp does not allow.
    if (!touch || !isTouchInside() || numberOfPages_ == 0) return;
    const CGFloat x = touch->locationInView(this).x;
    const long page =
        std::clamp(currentPage_ + (x < CGRectGetMidX(bounds()) ? -1 : 1), 0L, numberOfPages_ - 1);
    // A tap to the left on the first page or to the right on the last one sends no event.
    if (page == currentPage_) return;
    currentPage_ = page;
    // When deferred, the old dot stays lit until updateCurrentPageDisplay() or setCurrentPage() is
    // called.
    if (!defersCurrentPageDisplay_) displayedPage_ = page;
    updateDots();
    sendActions(UIControlEventValueChanged, event);
}

void UIPageControl::updateDots() {
    // Every subview counts as a dot, so adding any other view to the control would upset the count
    // and the colours.
    while (long(subviews().size()) > numberOfPages_)
        subviews().back()->removeFromSuperview();
    while (long(subviews().size()) < numberOfPages_) {
        auto dot = UIView::create({{0, 0}, {kDotSize, kDotSize}});
        dot->setCornerRadius(kDotSize / 2);
        dot->setUserInteractionEnabled(false);
        addSubview(dot);
    }
    for (long i = 0; i < numberOfPages_; ++i)
        subviews()[std::size_t(i)]->setBackgroundColor(i == displayedPage_
                                                           ? currentTint_.value_or(UIColor::whiteColor())
                                                           : pageTint_.value_or(UIColor(1, 1, 1, 0.2)));
}

void UIPageControl::layoutSubviews() {
    UIControl::layoutSubviews();
    const CGRect b = bounds();
    // The qualified call skips subclass overrides, so the width matches the fixed dot size and
    // spacing used here. Three pages in 100 points need 39, giving x positions 30.5, 46.5 and
    // 62.5.
    const CGSize size = UIPageControl::sizeForNumberOfPages(numberOfPages_);
    CGFloat x = b.origin.x + (b.size.width - size.width) / 2;
    const CGFloat y = b.origin.y + (b.size.height - kDotSize) / 2;
    for (const auto& dot : subviews()) {
        dot->setFrame({{x, y}, {kDotSize, kDotSize}});
        x += kDotSize + kDotSpacing;
    }
}
