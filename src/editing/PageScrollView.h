#pragma once
// A small horizontal pager: page views side by side in a paging scroll view, with a page control over the
// bottom 35 points of the pages. The page and control regions are fixed when the view is created; a later
// frame change moves neither. A new page list resets the pager to page 0 without telling the delegate.

#include <memory>
#include <vector>

#include "editing/PageScrollViewDelegate.h"
#include "platform/ui/UIScrollView.h"

class UIPageControl;

class PageScrollView : public UIView, public UIScrollViewDelegate {
public:
    static constexpr CGFloat kPageControlHeight = 35;

    static std::shared_ptr<PageScrollView> create(CGRect frame);
    void initWithFrame(CGRect frame) override;

    // Takes the old pages off the screen, even when the new list is empty.
    void setPages(std::vector<std::shared_ptr<UIView>> pages);
    const std::vector<std::shared_ptr<UIView>>& pages() const { return pages_; }
    // Scrolls there (animated), shows it on the page control and tells the delegate.
    void setCurrentPage(long page);
    // The page of the current offset: whole pages, plus one from 80% of a page on.
    long currentPage() const;
    void setPageControlHidden(bool hidden);
    void setPageControlActive(bool active);
    void setPageControlColor(UIColor color, UIColor currentPageIndicatorColor);

    std::shared_ptr<PageScrollViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<PageScrollViewDelegate>& delegate) { delegate_ = delegate; }

    const std::shared_ptr<UIScrollView>& scrollView() const { return scrollView_; }
    const std::shared_ptr<UIPageControl>& pageControl() const { return pageControl_; }

    void scrollViewDidEndDecelerating(UIScrollView& scrollView) override;
    void scrollViewWillBeginDragging(UIScrollView& scrollView) override;

private:
    void layoutViews();
    void notifyPageChange();
    void pageControlDidChange(UIPageControl& control);

    std::shared_ptr<UIScrollView> scrollView_;
    std::shared_ptr<UIPageControl> pageControl_;
    CGRect pageRegion_;
    CGRect controlRegion_;
    std::weak_ptr<PageScrollViewDelegate> delegate_;
    std::vector<std::shared_ptr<UIView>> pages_;
};
