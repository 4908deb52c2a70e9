#pragma once
// What a page scroll view tells its listener: the page shown after a swipe settles, a tap on the page
// control or a page set by code, and the start of a drag.

class PageScrollView;

class PageScrollViewDelegate {
public:
    virtual ~PageScrollViewDelegate() = default;
    virtual void pageScrollViewDidChangeCurrentPage(PageScrollView& pageScrollView, long currentPage) {
        (void)pageScrollView, (void)currentPage;
    }
    virtual void pageScrollViewWillBeginDragging(PageScrollView& pageScrollView) { (void)pageScrollView; }
};
