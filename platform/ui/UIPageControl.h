#pragma once
// A row of page dots: the current page is highlighted; a tap left or right of the middle moves one page
// back or forward and sends value changed. The dots are round views, the control's subviews in page order
// (they take no touches), centred in a row by layoutSubviews; subclasses may place them otherwise.

#include <optional>

#include "platform/ui/UIControl.h"

class UIPageControl : public UIControl {
public:
    static constexpr CGFloat kDotSize = 7;
    static constexpr CGFloat kDotSpacing = 9;

    UIPageControl();
    static std::shared_ptr<UIPageControl> create(CGRect frame = CGRectZero);

    long numberOfPages() const { return numberOfPages_; }
    void setNumberOfPages(long pages);
    // Kept within 0 ... numberOfPages - 1.
    long currentPage() const { return currentPage_; }
    void setCurrentPage(long page);
    bool hidesForSinglePage() const { return hidesForSinglePage_; }
    void setHidesForSinglePage(bool hides);
    bool defersCurrentPageDisplay() const { return defersCurrentPageDisplay_; }
    void setDefersCurrentPageDisplay(bool defers) { defersCurrentPageDisplay_ = defers; }
    void updateCurrentPageDisplay();
    std::optional<UIColor> pageIndicatorTintColor() const { return pageTint_; }
    void setPageIndicatorTintColor(std::optional<UIColor> color);
    std::optional<UIColor> currentPageIndicatorTintColor() const { return currentTint_; }
    void setCurrentPageIndicatorTintColor(std::optional<UIColor> color);

    virtual CGSize sizeForNumberOfPages(long pages) const;
    CGSize sizeThatFits(CGSize size) const override;
    void endTrackingWithTouch(UITouch* touch, UIEvent* event) override;
    void layoutSubviews() override;

private:
    void updateVisibility();
    // One dot view per page, coloured for the displayed page.
    void updateDots();

    long numberOfPages_ = 0;
    long currentPage_ = 0;
    long displayedPage_ = 0;
    bool hidesForSinglePage_ = false;
    bool defersCurrentPageDisplay_ = false;
    bool hiddenBySinglePage_ = false;
    std::optional<UIColor> pageTint_;
    std::optional<UIColor> currentTint_;
};
