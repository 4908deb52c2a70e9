/*
 * Keeps a page-sized scroll view centred in a clipping host view and fills it with the page views
 * near the visible stretch. A layout pass with a reload pending takes the page count and size from
 * the data source and the delegate, then does the work of a scroll step: the content offset gives
 * a range of pages, missing ones are loaded, the others queued for reuse, and opacity and scale
 * set by distance. `cells_` has one slot per page; `visibleRange_` holds the last range. When
 * deceleration ends, the offset becomes a page index for the page control and the delegate.
 */
#include "editing/CorvaneView.h"

#include "platform/core/Log.h"
#include "platform/core/Weakly.h"
#include "platform/ui/UIPageControl.h"
#include "platform/ui/UITapGestureRecognizer.h"

#include <algorithm>
#include <cmath>

// The view needs a shared owner before `initWithFrame` runs, because that calls
// `shared_from_this()`, which throws without one.
std::shared_ptr<CorvaneView> CorvaneView::create(CGRect frame) {
    auto view = std::make_shared<CorvaneView>();
    view->initWithFrame(frame);
    return view;
}

void CorvaneView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    setClipsToBounds(true);
    auto tap = std::make_shared<UITapGestureRecognizer>();
    tap->addTarget(this, weakly(std::static_pointer_cast<CorvaneView>(shared_from_this()),
                                [](CorvaneView& self, UIGestureRecognizer& recognizer) {
                                    self.handleTapGesture(static_cast<UITapGestureRecognizer&>(recognizer));
                                }));
    addGestureRecognizer(tap);

    needsReload_ = true;
    pageSize_ = bounds().size;
    pageCount_ = 0;
    currentPageIndex_ = 0;
    minimumPageAlpha_ = 1;
    minimumPageScale_ = 1;
    visibleRange_ = NSMakeRange(0, 0);
    cells_.clear();
    reusableCells_.clear();

    scrollView_ = UIScrollView::create();
    scrollView_->setDelegate(std::static_pointer_cast<CorvaneView>(shared_from_this()));
    // Paging moves by the scroll view's own size, which a reload makes one page. With its clipping
    // off, the neighbours stay visible beside it up to the flow view's edge.
    scrollView_->setPagingEnabled(true);
    scrollView_->setClipsToBounds(false);
    scrollView_->setShowsHorizontalScrollIndicator(false);
    scrollView_->setShowsVerticalScrollIndicator(false);

    auto container = UIView::create(bounds());
    container->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    container->setBackgroundColor(UIColor::clearColor());
    container->addSubview(scrollView_);
    addSubview(container);
}

void CorvaneView::reloadData() {
    needsReload_ = true;
    setNeedsLayout();
}

std::shared_ptr<UIView> CorvaneView::dequeueReusableCell() {
    if (reusableCells_.empty()) {
        return nullptr;
    }
    auto cell = reusableCells_.back();
    reusableCells_.pop_back();
    return cell;
}

void CorvaneView::queueReusableCell(const std::shared_ptr<UIView>& cell) {
    reusableCells_.push_back(cell);
}

// Moves a loaded view from its slot to the reuse queue. An empty slot or an index out of range
// does nothing, so callers can sweep whole stretches of indexes without checking.
void CorvaneView::removeCellAtIndex(long index) {
    if (index < 0 || index >= long(cells_.size()) || !cells_[index]) {
        return;
    }
    auto cell = cells_[index];
    queueReusableCell(cell);
    if (cell->superview()) {
        cell->setTransform(CGAffineTransformIdentity);
        cell->removeFromSuperview();
    }
    cells_[index] = nullptr;
}

// Fills an empty slot; a filled one is left alone, so pages that stay in range keep their views.
// If no view comes, the slot stays null and is tried again only after the range changes or is
// reset.
void CorvaneView::setPageAtIndex(long index) {
    if (index < 0 || index >= long(cells_.size()) || cells_[index]) {
        return;
    }
    auto source = dataSource();
    auto cell = source ? source->flowViewCellForPageAtIndex(*this, index) : nullptr;
    if (!cell) {
        TLOG_ERROR("[CorvaneView] No page view for index {}", index);
        return;
    }
    cells_[index] = cell;
    const CGFloat w = pageSize_.width, h = pageSize_.height;
    cell->setTransform(CGAffineTransformIdentity);
    cell->setFrame(orientation_ == 0 ? CGRectMake(index * w, 0, w, h) : CGRectMake(0, index * h, w, h));
    if (!cell->superview()) {
        scrollView_->addSubview(cell);
    }
}

// Loads the pages the flow view shows plus one on each side, and releases the rest. With ten pages
// 100 wide, a flow view 300 wide and an offset of 200, the scroll view's frame starts at x = 100,
// so the visible stretch is 100 to 400. That gives start 1 and end 3, and pages 0 to 4 are kept.
void CorvaneView::setPagesAtContentOffset(CGPoint offset) {
    if (cells_.empty() || orientation_ > 1) {
        return;
    }
    const bool horizontal = orientation_ == 0;
    const CGRect frame = scrollView_->frame();
    const double s = horizontal ? offset.x - frame.origin.x : offset.y - frame.origin.y;
    const double e = std::max(s, 0.0) + (horizontal ? bounds().size.width : bounds().size.height);
    const double w = horizontal ? pageSize_.width : pageSize_.height;
    const long n = pageCount_;

    long start = 0;
    for (long i = 0; i < n; ++i) {
        if ((i + 1) * w > s) {
            start = i;
            break;
        }
    }
    long end = start;
    // Finds the page whose span holds `e`; an edge exactly on a boundary counts to the page before
    // it. If no span matches, `end` is the last page.
    for (long i = start; i < n; ++i) {
        if ((i + 1) * w < e && e <= (i + 2) * w) {
            end = i + 1;
            break;
        }
        if (i + 2 == n) {
            end = i + 1;
            break;
        }
    }
    const long first = std::max(start - 1, 0L);
    const long last = std::min(end + 1, n - 1);
    const NSRange range = NSMakeRange(std::size_t(first), std::size_t(last - first + 1));
    // A move within the same range needs no loading. A reload resets the range to length 0, which
    // no range computed here has, so it gets past this test.
    if (visibleRange_ == range) {
        return;
    }
    visibleRange_ = range;
    for (long i = first; i <= last; ++i) {
        setPageAtIndex(i);
    }
    for (long i = 0; i < first; ++i) {
        removeCellAtIndex(i);
    }
    for (long i = last + 1; i < n; ++i) {
        removeCellAtIndex(i);
    }
}

// Sets opacity and scale by distance from the content offset. With a page width of 200 and a
// minimum of 0.5, a page 50 away gets 1 - 50 / 200 * 0.5 = 0.875.
void CorvaneView::refreshVisibleCellAppearance() {
    if (minimumPageAlpha_ == 1.0 && minimumPageScale_ == 1.0) {
        return;
    }
    const bool horizontal = orientation_ == 0;
    const CGPoint offset = scrollView_->contentOffset();
    const double w = horizontal ? pageSize_.width : pageSize_.height;
    for (std::size_t i = visibleRange_.location; i < visibleRange_.location + visibleRange_.length; ++i) {
        if (i >= cells_.size() || !cells_[i]) {
            continue;
        }
        const auto& cell = cells_[i];
        UIView::beginAnimations("CellAnimation");
        const CGRect frame = cell->frame();
        const double d = std::fabs(horizontal ? frame.origin.x - offset.x : frame.origin.y - offset.y);
        double alpha = minimumPageAlpha_;
        double scale = minimumPageScale_;
        if (d < w) {
            alpha = 1 - d / w * (1 - minimumPageAlpha_);
            scale = 1 - d / w * (1 - minimumPageScale_);
        }
        cell->setAlpha(alpha);
        cell->setTransform(CGAffineTransformMakeScale(scale, scale));
        UIView::commitAnimations();
    }
}

void CorvaneView::layoutSubviews() {
    UIView::layoutSubviews();
    if (needsReload_) {
        if (auto source = dataSource()) {
            if (auto count = source->numberOfPagesInFlowView(*this)) {
                pageCount_ = *count;
                TLOG_INFO("***###@@@$$$ [CorvaneView]: Get page count({}) from delegate", pageCount_);
                if (pageControl_) {
                    pageControl_->setNumberOfPages(pageCount_);
                }
            }
        }
        if (auto del = delegate()) {
            if (auto size = del->sizeForPageInFlowView(*this)) {
                pageSize_ = *size;
                TLOG_INFO("***###@@@$$$ [CorvaneView]: Get page size({}) from delegate",
                          NSStringFromCGSize(pageSize_));
            }
        }
        // The queue is emptied first, so afterwards it holds just the views this reload takes off.
        // They must be released before `cells_` is reassigned, or they would lose their slots
        // while still in the scroll view.
        reusableCells_.clear();
        visibleRange_ = NSMakeRange(0, 0);
        for (long i = 0; i < long(cells_.size()); ++i) {
            removeCellAtIndex(i);
        }
        cells_.assign(std::size_t(std::max(pageCount_, 0L)), nullptr);

        const CGRect b = bounds();
        scrollView_->setFrame(CGRectMake(0, 0, pageSize_.width, pageSize_.height));
        scrollView_->setCenter(CGPointMake(CGRectGetMidX(b), CGRectGetMidY(b)));
        if (orientation_ == 0) {
            scrollView_->setContentSize(CGSizeMake(pageSize_.width * pageCount_, pageSize_.height));
        } else if (orientation_ == 1) {
            scrollView_->setContentSize(CGSizeMake(pageSize_.width, pageSize_.height * pageCount_));
        }
    }
    setPagesAtContentOffset(scrollView_->contentOffset());
    refreshVisibleCellAppearance();
}

std::shared_ptr<UIView> CorvaneView::hitTest(CGPoint point, const UIEvent* event) {
    if (!pointInside(point, event)) {
        return nullptr;
    }
    // The scroll view's frame is in its container, which has the flow view's geometry.
    const CGRect frame = scrollView_->frame();
    // A scroll view's bounds start at its content offset, hence the addition. With a frame at x =
    // 100, width 100 and offset 200, a touch at 150 becomes 250, inside 200 to 300; one at 50
    // becomes 150, on a side page.
    const CGPoint offset = scrollView_->contentOffset();
    const CGPoint inScroll =
        CGPointMake(point.x - frame.origin.x + offset.x, point.y - frame.origin.y + offset.y);
    if (CGRectContainsPoint(scrollView_->bounds(), inScroll)) {
        return UIView::hitTest(point, event);
    }
    // A finger on a side page drags the strip.
    return scrollView_;
}

void CorvaneView::scrollViewDidScroll(UIScrollView& scrollView) {
    setPagesAtContentOffset(scrollView.contentOffset());
    refreshVisibleCellAppearance();
}

// The page control is set even when the page is unchanged. The new index and page view are stored
// before the delegate is called, so it can already read them from the flow view.
void CorvaneView::scrollViewDidEndDecelerating(UIScrollView& scrollView) {
    const long page = calcCurrentPageIndex(scrollView);
    TLOG_INFO("***###@@@$$$ [CorvaneView][Scroll]: from[# {}] to[# {}]", currentPageIndex_, page);
    if (pageControl_) {
        pageControl_->setCurrentPage(page);
    }
    if (page != currentPageIndex_) {
        currentPageIndex_ = page;
        currentPage_ = page >= 0 && page < long(cells_.size()) ? cells_[page] : nullptr;
        if (auto del = delegate()) {
            del->flowViewDidScrollToPageAtIndex(*this, page);
        }
    }
}

// Counts whole pages in the offset and adds one if the rest reaches 80 percent of a page. At a
// width of 100, an offset of 370 leaves 70 and gives page 3, while 385 leaves 85 and gives page 4.
// A negative offset gives 0.
long CorvaneView::calcCurrentPageIndex(UIScrollView& scrollView) const {
    const bool horizontal = orientation_ == 0;
    const double w = horizontal ? pageSize_.width : pageSize_.height;
    if (w <= 0) {
        return 0;
    }
    const long t = horizontal ? long(0.8 * w) : long(double(0.8f) * w);
    long r = long(horizontal ? scrollView.contentOffset().x : scrollView.contentOffset().y);
    long n = 0;
    while (r >= w) {
        ++n;
        r = long(r - w);
    }
    return n + (r >= t ? 1 : 0);
}

void CorvaneView::scrollToPage(std::uint64_t pageNumber) {
    // A negative count is raised to 0 before the cast; otherwise it would turn into a huge
    // unsigned limit.
    if (pageNumber >= std::uint64_t(std::max(pageCount_, 0L))) {
        return;
    }
    const CGPoint target = orientation_ == 0 ? CGPointMake(pageNumber * pageSize_.width, 0)
                                             : CGPointMake(0, pageNumber * pageSize_.height);
    scrollView_->setContentOffset(target, true);
    currentPageIndex_ = long(pageNumber);
    setPagesAtContentOffset(scrollView_->contentOffset());
    refreshVisibleCellAppearance();
}

// The recognizer sits on the whole flow view, so taps on side pages arrive too; in the scroll
// view's coordinates they lie outside its bounds and are dropped.
void CorvaneView::handleTapGesture(UITapGestureRecognizer& recognizer) {
    const CGPoint point = recognizer.locationInView(scrollView_.get());
    if (CGRectContainsPoint(scrollView_->bounds(), point)) {
        TLOG_INFO("***###@@@$$$ [CorvaneView][Tap]: index={}", currentPageIndex_);
        if (auto del = delegate()) {
            del->flowViewDidTapPageAtIndex(*this, currentPageIndex_);
        }
    }
}
