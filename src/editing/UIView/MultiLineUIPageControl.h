#pragma once
// A page control whose dots wrap onto several lines when they do not fit its width, with its own gaps
// between dots and lines and a touch area per dot: a touch on a dot records that dot's page in
// myCurrentPage (read it in the value-changed action), a touch between dots passes through to the views
// beneath. Only a single line is centred; every line of a wrapped layout starts at the left edge. Dots of
// other pages are red, the current page's yellow.

#include "platform/ui/UIPageControl.h"

#include <memory>
#include <vector>

class MultiLineUIPageControl : public UIPageControl {
public:
    static constexpr double kDefaultDotsSpace = 9.0;

    static std::shared_ptr<MultiLineUIPageControl> create(CGRect frame);
    void initWithFrame(CGRect frame) override;

    void layoutSubviews() override;
    // The control when a dot's area (grown by a quarter gap on each side) holds the point, else nil; nil too
    // when the control takes no touches, is hidden or nearly transparent.
    std::shared_ptr<UIView> hitTest(CGPoint point, const UIEvent* event) override;

    // The dot views, in page order.
    const std::vector<std::shared_ptr<UIView>>& dots() const { return subviews(); }
    // All dots in one row, the gaps included; the argument is ignored for the control's own page count.
    CGSize sizeForNumberOfPages(long pages) const override;
    // Lines needed for all pages at the control's width (one per dot at a zero width).
    long numberOfLines() const;
    // numberOfLines × (dot height + vertical gap).
    double heightThatFits() const;

    double dotsHorizontalSpace() const { return dotsHorizontalSpace_; }
    void setDotsHorizontalSpace(double space) { dotsHorizontalSpace_ = space; }
    double dotsVerticalSpace() const { return dotsVerticalSpace_; }
    void setDotsVerticalSpace(double space) { dotsVerticalSpace_ = space; }
    long myCurrentPage() const { return myCurrentPage_; }
    void setMyCurrentPage(long page) { myCurrentPage_ = page; }

private:
    CGSize dotSize() const;

    double dotsHorizontalSpace_ = kDefaultDotsSpace;
    double dotsVerticalSpace_ = kDefaultDotsSpace;
    long myCurrentPage_ = 0;
};
