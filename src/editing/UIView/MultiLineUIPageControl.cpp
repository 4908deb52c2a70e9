/*
 * Places the dots of a page control in rows and turns a touch into a page number. Layout and the
 * size methods all measure with dotSize and the two gaps, so line count, total height and dot
 * positions come from the same numbers. The hit test then works on the frames that layoutSubviews
 * has set.
 */
#include "editing/UIView/MultiLineUIPageControl.h"

#include <cmath>

namespace {
// Below this alpha the control takes no touches, as any view.
constexpr double kMultiLinePageControlMinAlpha = 0.01;
} // namespace

std::shared_ptr<MultiLineUIPageControl> MultiLineUIPageControl::create(CGRect frame) {
    auto view = std::make_shared<MultiLineUIPageControl>();
    view->initWithFrame(frame);
    return view;
}

void MultiLineUIPageControl::initWithFrame(CGRect frame) {
    UIPageControl::initWithFrame(frame);
    dotsHorizontalSpace_ = kDefaultDotsSpace;
    dotsVerticalSpace_ = kDefaultDotsSpace;
    myCurrentPage_ = 0;
    setPageIndicatorTintColor(UIColor::redColor());
    setCurrentPageIndicatorTintColor(UIColor::yellowColor());
}

// The last dot stands for all of them; with no dots the size is zero and only the gaps count.
CGSize MultiLineUIPageControl::dotSize() const {
    return subviews().empty() ? CGSizeZero : subviews().back()->frame().size;
}

// The width drops the gap after the last dot: 5 dots of 7 with gaps of 9 give 5 × 16 − 9 = 71.
CGSize MultiLineUIPageControl::sizeForNumberOfPages(long) const {
    const CGSize dot = dotSize();
    const double n = double(numberOfPages());
    return {n * (dot.width + dotsHorizontalSpace_) - dotsHorizontalSpace_,
            n * (dot.height + dotsVerticalSpace_)};
}

long MultiLineUIPageControl::numberOfLines() const {
    const double width = bounds().size.width;
    // Without a width every dot takes a line of its own.
    if (width <= 0) return numberOfPages();
    // Rounds up, so a row of 71 in a width of 40 takes 2 lines.
    return long(std::ceil(sizeForNumberOfPages(numberOfPages()).width / width));
}

double MultiLineUIPageControl::heightThatFits() const {
    return double(numberOfLines()) * (dotSize().height + dotsVerticalSpace_);
}

void MultiLineUIPageControl::layoutSubviews() {
    UIPageControl::layoutSubviews();
    const CGSize size = bounds().size;
    const double n = double(numberOfPages());
    const CGSize dot = dotSize();
    double x = 0;
    // Half a gap is added back because the last dot has none after it: at width 200 the 71 wide
    // row starts at 100 − 40 + 4.5 = 64.5 and ends at 135.5.
    if (numberOfLines() == 1 && size.width > 0)
        x = size.width / 2 - n * (dot.width + dotsHorizontalSpace_) / 2 + dotsHorizontalSpace_ / 2;
    double y = size.height / 2 - heightThatFits() / 2 + dotsVerticalSpace_ / 2;
    for (const auto& view : subviews()) {
        const CGSize own = view->frame().size;
        view->setFrame({{x, y}, own});
        x += own.width + dotsHorizontalSpace_;
        // Wraps as soon as the next dot would cross the right edge, judging it by the width of the
        // dot just placed.
        if (x + own.width > size.width) {
            y += own.height + dotsVerticalSpace_;
            x = 0;
        }
    }
}

std::shared_ptr<UIView> MultiLineUIPageControl::hitTest(CGPoint point, const UIEvent*) {
    if (!isUserInteractionEnabled() || isHidden() || alpha() < kMultiLinePageControlMinAlpha) return nullptr;
    const auto& views = subviews();
    for (std::size_t i = 0; i < views.size(); ++i) {
        const CGRect area =
            CGRectInset(views[i]->frame(), -dotsHorizontalSpace_ / 4, -dotsVerticalSpace_ / 4);
        if (CGRectContainsPoint(area, point)) {
            // Recorded during the hit test, before the touch is delivered, so an action fired by
            // that touch already reads the new page.
            myCurrentPage_ = long(i);
            return shared_from_this();
        }
    }
    return nullptr;
}
