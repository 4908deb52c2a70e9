#pragma once
// A paged cover-flow strip: one page in the middle, its neighbours at the sides, smaller and fainter the
// farther they are from the middle; the user swipes page by page. Pages come from a data source and are
// recycled through a reuse queue, so only the pages near the visible area exist. A tap on the middle page
// and the arrival on a new page go to the delegate; an optional page control follows the current page.

#include "editing/CorvaneViewDataSource.h"
#include "editing/CorvaneViewDelegate.h"
#include "platform/ui/NSRange.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UIView.h"

#include <cstdint>
#include <memory>
#include <vector>

class UIPageControl;
class UITapGestureRecognizer;

class CorvaneView : public UIView, public UIScrollViewDelegate {
public:
    static std::shared_ptr<CorvaneView> create(CGRect frame);
    void initWithFrame(CGRect frame) override;

    // Reloads everything at the next layout pass.
    void reloadData();
    // The page view queued last for reuse, taken off the queue; null when it is empty.
    std::shared_ptr<UIView> dequeueReusableCell();
    // Scrolls (animated) to a page below the count and makes it the current index; the page control and
    // the delegate are not told.
    void scrollToPage(std::uint64_t pageNumber);

    long currentPageIndex() const { return currentPageIndex_; }
    const std::shared_ptr<UIView>& currentPage() const { return currentPage_; }
    std::shared_ptr<CorvaneViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(const std::shared_ptr<CorvaneViewDataSource>& dataSource) { dataSource_ = dataSource; }
    std::shared_ptr<CorvaneViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<CorvaneViewDelegate>& delegate) { delegate_ = delegate; }
    const std::shared_ptr<UIPageControl>& pageControl() const { return pageControl_; }
    void setPageControl(std::shared_ptr<UIPageControl> pageControl) { pageControl_ = std::move(pageControl); }
    // A page's opacity and scale fall linearly from 1 in the middle to these one page width away and beyond.
    double minimumPageAlpha() const { return minimumPageAlpha_; }
    void setMinimumPageAlpha(double alpha) { minimumPageAlpha_ = alpha; }
    double minimumPageScale() const { return minimumPageScale_; }
    void setMinimumPageScale(double scale) { minimumPageScale_ = scale; }
    // 0 horizontal paging, 1 vertical; any other value lays out nothing.
    std::uint32_t orientation() const { return orientation_; }
    void setOrientation(std::uint32_t orientation) { orientation_ = orientation; }

    // Read-only views of the state, for hosts and tests.
    CGSize pageSize() const { return pageSize_; }
    long pageCount() const { return pageCount_; }
    NSRange visibleRange() const { return visibleRange_; }
    // One entry per page: its view when loaded, null otherwise.
    const std::vector<std::shared_ptr<UIView>>& cells() const { return cells_; }
    const std::shared_ptr<UIScrollView>& scrollView() const { return scrollView_; }
    std::size_t reusableCellCount() const { return reusableCells_.size(); }

    void layoutSubviews() override;
    std::shared_ptr<UIView> hitTest(CGPoint point, const UIEvent* event) override;

    void scrollViewDidScroll(UIScrollView& scrollView) override;
    void scrollViewDidEndDecelerating(UIScrollView& scrollView) override;
    long calcCurrentPageIndex(UIScrollView& scrollView) const;

private:
    void handleTapGesture(UITapGestureRecognizer& recognizer);
    void queueReusableCell(const std::shared_ptr<UIView>& cell);
    void removeCellAtIndex(long index);
    void refreshVisibleCellAppearance();
    void setPageAtIndex(long index);
    void setPagesAtContentOffset(CGPoint offset);

    std::shared_ptr<UIScrollView> scrollView_;
    bool needsReload_ = true;
    CGSize pageSize_;
    long pageCount_ = 0;
    NSRange visibleRange_{0, 0};
    std::vector<std::shared_ptr<UIView>> cells_;
    std::vector<std::shared_ptr<UIView>> reusableCells_;
    std::uint32_t orientation_ = 0;
    std::weak_ptr<CorvaneViewDataSource> dataSource_;
    std::weak_ptr<CorvaneViewDelegate> delegate_;
    std::shared_ptr<UIPageControl> pageControl_;
    double minimumPageAlpha_ = 1;
    double minimumPageScale_ = 1;
    long currentPageIndex_ = 0;
    std::shared_ptr<UIView> currentPage_;
};
