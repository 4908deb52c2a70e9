/*
 * Keeps a paging scroll view and a page control in step. A swipe runs from the end of the
 * deceleration to the page control and then to the delegate; a tap on the control or a call of
 * setCurrentPage scrolls, sets the control and then reports. Both paths end in notifyPageChange,
 * which reads the page from the control, so the control must be set first. The view has to be
 * owned by a shared pointer before initWithFrame runs, as create arranges, because
 * shared_from_this is used there.
 */
#include "editing/PageScrollView.h"

#include "foundation/UIScrollView+Tavik.h"
#include "platform/core/Weakly.h"
#include "platform/ui/UIPageControl.h"

std::shared_ptr<PageScrollView> PageScrollView::create(CGRect frame) {
    auto view = std::make_shared<PageScrollView>();
    view->initWithFrame(frame);
    return view;
}

void PageScrollView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    const CGSize size = frame.size;
    pageRegion_ = CGRectMake(0, 0, size.width, size.height);
    // In the view's own coordinates: a frame of 320 by 200 puts the control at y = 165.
    controlRegion_ = CGRectMake(0, size.height - kPageControlHeight, size.width, kPageControlHeight);

    scrollView_ = UIScrollView::create(pageRegion_);
    scrollView_->setPagingEnabled(true);
    scrollView_->setShowsHorizontalScrollIndicator(false);
    scrollView_->setShowsVerticalScrollIndicator(false);
    scrollView_->setDelegate(std::static_pointer_cast<PageScrollView>(shared_from_this()));
    addSubview(scrollView_);

    pageControl_ = UIPageControl::create(controlRegion_);
    // The view owns the control, so a handler holding a strong pointer to the view would keep both
    // alive; weakly is used instead.
    pageControl_->addTarget(this,
                            weakly(std::static_pointer_cast<PageScrollView>(shared_from_this()),
                                   [](PageScrollView& self, UIControl& sender, UIEvent*) {
                                       self.pageControlDidChange(static_cast<UIPageControl&>(sender));
                                   }),
                            UIControlEventValueChanged);
    addSubview(pageControl_);
}

void PageScrollView::setPages(std::vector<std::shared_ptr<UIView>> pages) {
    // Done before the list is replaced, since afterwards the old pages could no longer be reached.
    // A page in both lists is added again by layoutViews.
    for (const auto& page : pages_)
        page->removeFromSuperview();
    pages_ = std::move(pages);
    scrollView_->setContentOffset(CGPointZero);
    // Three pages of 320 points give a width of 960; the zero height leaves nothing to scroll
    // vertically.
    scrollView_->setContentSize(CGSizeMake(pageRegion_.size.width * CGFloat(pages_.size()), 0));
    pageControl_->setNumberOfPages(long(pages_.size()));
    pageControl_->setCurrentPage(0);
    layoutViews();
}

void PageScrollView::layoutViews() {
    const CGSize page = pageRegion_.size;
    for (std::size_t i = 0; i < pages_.size(); ++i) {
        // Placed by frame, with the page's own bounds kept (a page may show a part of itself).
        const CGRect bounds = pages_[i]->bounds();
        pages_[i]->setFrame(CGRectMake(CGFloat(i) * page.width, 0, page.width, page.height));
        // Must follow setFrame, which changes the bounds' size. Bounds of another size stay
        // centred on the page's slot.
        pages_[i]->setBounds(bounds);
        scrollView_->addSubview(pages_[i]);
    }
}

void PageScrollView::setCurrentPage(long page) {
    // Pages count from 0, so page 2 of a 320-point pager lies at x = 640. While the animation
    // runs, currentPage() still answers from the moving offset.
    scrollView_->setContentOffset(
        CGPointMake(CGFloat(page) * pageRegion_.size.width, scrollView_->contentOffset().y), true);
    pageControl_->setCurrentPage(page);
    // An animated scroll set by code ends without a deceleration callback, so the delegate is told
    // here.
    notifyPageChange();
}

long PageScrollView::currentPage() const {
    return UIScrollViewTavik::getAccurateCurrentPage(scrollView_, pageRegion_.size.width, true);
}

void PageScrollView::setPageControlHidden(bool hidden) {
    pageControl_->setHidden(hidden);
}

void PageScrollView::setPageControlActive(bool active) {
    pageControl_->setUserInteractionEnabled(active);
}

void PageScrollView::setPageControlColor(UIColor color, UIColor currentPageIndicatorColor) {
    pageControl_->setPageIndicatorTintColor(color);
    pageControl_->setCurrentPageIndicatorTintColor(currentPageIndicatorColor);
}

void PageScrollView::notifyPageChange() {
    if (auto delegate = delegate_.lock())
        delegate->pageScrollViewDidChangeCurrentPage(*this, pageControl_->currentPage());
}

void PageScrollView::scrollViewDidEndDecelerating(UIScrollView&) {
    pageControl_->setCurrentPage(currentPage());
    notifyPageChange();
}

void PageScrollView::scrollViewWillBeginDragging(UIScrollView&) {
    if (auto delegate = delegate_.lock()) delegate->pageScrollViewWillBeginDragging(*this);
}

void PageScrollView::pageControlDidChange(UIPageControl& control) {
    // The control already holds the new page when this event arrives; the call brings the scroll
    // view to it and reports.
    setCurrentPage(control.currentPage());
}
