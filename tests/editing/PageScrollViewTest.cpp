// The small pager: page layout, the 80% page rule, the page control over the pages, and the reports.

#include <gtest/gtest.h>

#include "editing/PageScrollView.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIPageControl.h"
#include "platform/ui/UIWindow.h"
#include "support/UITestEnvironment.h"

namespace {

// Drives the pager through a window and checks the layout of its pages, its offset and dots, and
// its reports. The fixture builds a fresh 300 x 200 window, pager and listener for each test; the
// test then sets the pages and moves the pager by code or by touches. After a touch sequence or a
// page set by code, the main run loop runs before results are read, as scrolling takes time. The
// listener only records, so a missing, extra or repeated report shows up in the comparison.
class Listener : public PageScrollViewDelegate {
public:
    std::vector<long> pages;
    int drags = 0;
    void pageScrollViewDidChangeCurrentPage(PageScrollView&, long currentPage) override {
        pages.push_back(currentPage);
    }
    void pageScrollViewWillBeginDragging(PageScrollView&) override { ++drags; }
};

class PageScrollViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        uitest::resetEnvironment();
        window = UIWindow::create(CGRectMake(0, 0, 300, 200));
        window->makeKeyAndVisible();
        pager = PageScrollView::create(CGRectMake(0, 0, 300, 200));
        listener = std::make_shared<Listener>();
        pager->setDelegate(listener);
        window->addSubview(pager);
    }
    void TearDown() override { uitest::clearEnvironment(); }

    // Far smaller than the 300 x 200 slot, so a page stretched to its slot can be told from one
    // centred in it.
    static std::vector<std::shared_ptr<UIView>> makePages(int count) {
        std::vector<std::shared_ptr<UIView>> pages;
        for (int i = 0; i < count; ++i)
            pages.push_back(UIView::create(CGRectMake(0, 0, 10, 10)));
        return pages;
    }
    // One frame passes between touch down and touch up; the second after it lets a page turn
    // finish, so callers can check the result at once.
    void tap(CGPoint point) {
        window->sendTouches({{0, UITouchPhase::Began, point}});
        RunLoop::main().runFor(1.0 / 60);
        window->sendTouches({{0, UITouchPhase::Ended, point}});
        RunLoop::main().runFor(1);
    }

    std::shared_ptr<UIWindow> window;
    std::shared_ptr<PageScrollView> pager;
    std::shared_ptr<Listener> listener;
};

TEST_F(PageScrollViewTest, PagesLieSideBySideUnderThePageControl) {
    pager->setPages(makePages(3));
    // Three pages of 300 give the width; the height of 0 leaves nothing to scroll vertically.
    EXPECT_EQ(pager->scrollView()->contentSize(), CGSizeMake(900, 0));
    for (int i = 0; i < 3; ++i) {
        // Placed in its slot by frame, with its own bounds put back: centred there at its own size.
        EXPECT_EQ(pager->pages()[std::size_t(i)]->center(), CGPointMake(300 * i + 150, 100));
        EXPECT_EQ(pager->pages()[std::size_t(i)]->bounds(), CGRectMake(0, 0, 10, 10));
        EXPECT_EQ(pager->pages()[std::size_t(i)]->superview(), pager->scrollView());
    }
    EXPECT_EQ(pager->pageControl()->numberOfPages(), 3);
    EXPECT_EQ(pager->pageControl()->currentPage(), 0);
    // A strip 35 high along the bottom edge: 200 - 35 = 165.
    EXPECT_EQ(pager->pageControl()->frame(), CGRectMake(0, 165, 300, 35));
    // The control lies over the pages.
    EXPECT_EQ(pager->subviews().back(), pager->pageControl());
    // The regions stay as they were made.
    pager->setFrame(CGRectMake(0, 0, 100, 50));
    EXPECT_EQ(pager->scrollView()->frame(), CGRectMake(0, 0, 300, 200));
    EXPECT_TRUE(listener->pages.empty()) << "a new list resets to page 0 silently";
}

TEST_F(PageScrollViewTest, TheCurrentPageCountsFromEightyPercentOfAPage) {
    pager->setPages(makePages(3));
    struct Case {
        CGFloat offset;
        long page;
    };
    // The next page counts once 80% of a width is passed: 240 / 300 is exactly 0.8. Rounding to
    // the nearest page would fail here, as 510 is 1.7 pages and still page 1, while 555 is 1.85
    // and page 2.
    for (const Case& c : {Case{0, 0}, Case{239, 0}, Case{240, 1}, Case{510, 1}, Case{555, 2}, Case{600, 2}}) {
        pager->scrollView()->setContentOffset(CGPointMake(c.offset, 0));
        EXPECT_EQ(pager->currentPage(), c.page) << "offset " << c.offset;
    }
}

TEST_F(PageScrollViewTest, SettingThePageScrollsShowsAndReportsIt) {
    pager->setPages(makePages(3));
    pager->setCurrentPage(2);
    RunLoop::main().runFor(1);
    EXPECT_EQ(pager->scrollView()->contentOffset(), CGPointMake(600, 0));
    EXPECT_EQ(pager->pageControl()->currentPage(), 2);
    // Page 1 lies on the way to page 2 but must not be reported.
    EXPECT_EQ(listener->pages, std::vector<long>{2});
}

TEST_F(PageScrollViewTest, ASwipeSettlesOnTheNextPageAndReportsTheDragAndThePage) {
    pager->setPages(makePages(3));
    // The finger travels 6 x 30 = 180 points, only 60% of a page, yet the release must settle on
    // the full page at 300.
    window->sendTouches({{0, UITouchPhase::Began, {250, 80}}});
    for (int i = 1; i <= 6; ++i) {
        RunLoop::main().runFor(1.0 / 60);
        window->sendTouches({{0, UITouchPhase::Moved, {250 - 30.0 * i, 80}}});
    }
    window->sendTouches({{0, UITouchPhase::Ended, {70, 80}}});
    RunLoop::main().runFor(1);
    EXPECT_EQ(listener->drags, 1);
    EXPECT_EQ(pager->scrollView()->contentOffset().x, 300);
    EXPECT_EQ(pager->pageControl()->currentPage(), 1);
    EXPECT_EQ(listener->pages, std::vector<long>{1});
}

TEST_F(PageScrollViewTest, TheDotsTurnPagesOnlyWhileTheControlIsActive) {
    pager->setPages(makePages(3));
    // Right of the dots' middle: one page on.
    const CGPoint right = CGPointMake(200, 182);
    pager->setPageControlActive(false);
    // The same point is tapped in both states, so only the active flag can explain the different
    // outcome.
    tap(right);
    EXPECT_EQ(pager->pageControl()->currentPage(), 0);
    EXPECT_TRUE(listener->pages.empty());

    pager->setPageControlActive(true);
    tap(right);
    EXPECT_EQ(pager->pageControl()->currentPage(), 1);
    EXPECT_EQ(pager->scrollView()->contentOffset().x, 300);
    EXPECT_EQ(listener->pages, std::vector<long>{1});
}

TEST_F(PageScrollViewTest, ANewListTakesTheOldPagesOffTheScreenEvenWhenEmpty) {
    pager->setPages(makePages(2));
    // A copy of the list, so the old pages can still be asked for their superview after the pager
    // has dropped them.
    const auto old = pager->pages();
    // Leaving page 0 first makes the zero offset below prove a reset.
    pager->setCurrentPage(1);
    RunLoop::main().runFor(1);
    pager->setPages({});
    for (const auto& page : old)
        EXPECT_EQ(page->superview(), nullptr);
    EXPECT_EQ(pager->scrollView()->contentOffset(), CGPointZero);
    EXPECT_EQ(pager->scrollView()->contentSize(), CGSizeMake(0, 0));
    EXPECT_EQ(pager->pageControl()->numberOfPages(), 0);
}

TEST_F(PageScrollViewTest, ThePageControlsLookAndVisibility) {
    pager->setPageControlColor(UIColor::grayColor(), UIColor::redColor());
    EXPECT_EQ(pager->pageControl()->pageIndicatorTintColor(), UIColor::grayColor());
    EXPECT_EQ(pager->pageControl()->currentPageIndicatorTintColor(), UIColor::redColor());
    pager->setPageControlHidden(true);
    EXPECT_TRUE(pager->pageControl()->isHidden());
}

} // namespace
