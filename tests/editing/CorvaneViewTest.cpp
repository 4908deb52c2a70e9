/*
 * Drives the paging flow view with a scripted source of nine pages and checks which pages it
 * loads, how it reuses and styles them, and what it reports. Pages serves as both data source and
 * delegate, records what it is told and counts the views it had to create. The first layout after
 * the sources are set asks for count and size and loads the pages near the view; scrolling then
 * loads new ones and queues those left behind. Several tests set the content offset directly,
 * while the last one sends touches and runs the run loop so that paging and taps play out in time.
 */
#include "editing/CorvaneView.h"

#include "platform/core/DeviceProfile.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIPageControl.h"
#include "platform/ui/UIWindow.h"
#include "support/LogCapture.h"
#include "support/UITestEnvironment.h"

#include <gtest/gtest.h>

namespace {

class Pages : public CorvaneViewDataSource, public CorvaneViewDelegate {
public:
    long count = 9;
    CGSize size{200, 100};
    // Counts only the views made because the queue was empty, so an unchanged number proves reuse.
    int created = 0;
    std::vector<long> scrolledTo;
    std::vector<long> tapped;

    std::optional<long> numberOfPagesInFlowView(CorvaneView&) override { return count; }
    std::shared_ptr<UIView> flowViewCellForPageAtIndex(CorvaneView& flow, long index) override {
        auto cell = flow.dequeueReusableCell();
        if (!cell) {
            ++created;
            cell = UIView::create();
        }
        // Set on reused views too, since they still carry the tag of their former page.
        cell->setTag(int(index) + 10000);
        return cell;
    }
    std::optional<CGSize> sizeForPageInFlowView(CorvaneView&) override { return size; }
    void flowViewDidScrollToPageAtIndex(CorvaneView&, long index) override { scrolledTo.push_back(index); }
    void flowViewDidTapPageAtIndex(CorvaneView&, long index) override { tapped.push_back(index); }
};

class CorvaneViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        uitest::resetEnvironment();
        pages = std::make_shared<Pages>();
    }
    void TearDown() override { uitest::clearEnvironment(); }

    // Sources and minimums are set before the layout, because that layout already loads and styles
    // the pages.
    std::shared_ptr<CorvaneView> make(CGRect frame, double alpha = 1, double scale = 1) {
        auto flow = CorvaneView::create(frame);
        flow->setDataSource(pages);
        flow->setDelegate(pages);
        flow->setMinimumPageAlpha(alpha);
        flow->setMinimumPageScale(scale);
        flow->layoutIfNeeded();
        return flow;
    }
    // The loaded pages' indexes.
    static std::vector<long> loaded(const CorvaneView& flow) {
        std::vector<long> out;
        // cells() has a place per page, with null where the page is not loaded, so the position is
        // the page index.
        for (long i = 0; i < long(flow.cells().size()); ++i)
            if (flow.cells()[i]) out.push_back(i);
        return out;
    }
    // Moves the content to x and reloads, so that the pages are chosen and styled afresh for that
    // offset. The layout comes last so that everything is in place when a test looks.
    static void settleAt(CorvaneView& flow, CGFloat x) {
        flow.scrollView()->setContentOffset({x, 0});
        flow.reloadData();
        flow.layoutIfNeeded();
    }

    std::shared_ptr<Pages> pages;
};

} // namespace

TEST_F(CorvaneViewTest, StartsEmptyWithItsOwnSize) {
    auto flow = CorvaneView::create({{0, 0}, {300, 120}});
    // Until a delegate gives a size, a page is as large as the flow itself.
    EXPECT_EQ(flow->pageSize(), CGSizeMake(300, 120));
    EXPECT_EQ(flow->pageCount(), 0);
    EXPECT_EQ(flow->currentPageIndex(), 0);
    EXPECT_EQ(flow->minimumPageAlpha(), 1);
    EXPECT_EQ(flow->minimumPageScale(), 1);
    EXPECT_TRUE(flow->clipsToBounds());
    EXPECT_EQ(flow->dequeueReusableCell(), nullptr);
    EXPECT_FALSE(flow->scrollView()->showsHorizontalScrollIndicator());
    EXPECT_TRUE(flow->scrollView()->isPagingEnabled());
}

TEST_F(CorvaneViewTest, FirstLayoutAsksCountAndSizeAndCentresOnePageScroller) {
    LogCapture capture(true);
    auto pageControl = UIPageControl::create();
    auto flow = CorvaneView::create({{0, 0}, {300, 120}});
    flow->setDataSource(pages);
    flow->setDelegate(pages);
    // Attached before the layout, in which the count of 9 is fetched and passed on to the control.
    flow->setPageControl(pageControl);
    flow->layoutIfNeeded();
    EXPECT_TRUE(
        capture.hasMessage("***###@@@$$$ [CorvaneView]: Get page count(9) from delegate", LogFlagInfo));
    EXPECT_TRUE(capture.hasMessage("***###@@@$$$ [CorvaneView]: Get page size({200, 100}) from delegate",
                                   LogFlagInfo));
    EXPECT_EQ(pageControl->numberOfPages(), 9);
    // The page is centred in the flow: (300 - 200) / 2 = 50 and (120 - 100) / 2 = 10. Nine pages
    // of 200 make the content 1800 wide, and page 1 starts at 200.
    EXPECT_EQ(flow->scrollView()->frame(), CGRectMake(50, 10, 200, 100));
    EXPECT_EQ(flow->scrollView()->contentSize(), CGSizeMake(1800, 100));
    EXPECT_EQ(flow->cells()[1]->frame(), CGRectMake(200, 0, 200, 100));
}

TEST_F(CorvaneViewTest, PageLooksFollowTheDistanceFromTheMiddle) {
    struct Case {
        CGFloat offset; // content offset
        long page;      // the page looked at, at (offset - page x) = distance
        double alpha;
        double scale;
    };
    // Distances 0, 1/2, 1 and 2 page widths.
    const Case cases[] = {{0, 0, 1, 1}, {100, 0, 0.75, 0.9}, {200, 0, 0.5, 0.8}, {0, 2, 0.5, 0.8}};
    // Both looks fall in a straight line over one page width and then stay at the minimum. At
    // offset 100, page 0 is 100 / 200 = 0.5 away: alpha 1 - 0.5 × 0.5 = 0.75, scale 1 - 0.5 × 0.2
    // = 0.9. Page 2 starts at 400, two widths from offset 0, and gets the same 0.5 and 0.8 as a
    // page one width away.
    auto flow = make({{0, 0}, {300, 100}}, 0.5, 0.8);
    for (const auto& c : cases) {
        // One number that tells the cases apart in a failure: the case with page 2 shows 2000.
        SCOPED_TRACE(c.offset + c.page * 1000);
        settleAt(*flow, c.offset);
        const auto& cell = flow->cells().at(c.page);
        ASSERT_NE(cell, nullptr);
        EXPECT_NEAR(cell->alpha(), c.alpha, 1e-9);
        EXPECT_NEAR(cell->transform().a, c.scale, 1e-9);
        EXPECT_NEAR(cell->transform().d, c.scale, 1e-9);
    }
    // At 1 and 1 nothing is touched.
    auto plain = make({{0, 0}, {300, 100}});
    settleAt(*plain, 100);
    for (const auto& cell : plain->cells()) {
        if (!cell) continue;
        EXPECT_EQ(cell->alpha(), 1);
        EXPECT_TRUE(CGAffineTransformIsIdentity(cell->transform()));
    }
}

TEST_F(CorvaneViewTest, OnlyPagesNearTheViewAreLoaded) {
    auto flow = make({{0, 0}, {300, 100}});
    settleAt(*flow, 800);
    // The scroller begins 50 points inside the flow, so at offset 800 the flow shows 750 to 1050
    // of the content, which is pages 3, 4 and 5. One more on either side gives 2 to 6, as a range
    // location 2 and length 5.
    EXPECT_EQ(loaded(*flow), (std::vector<long>{2, 3, 4, 5, 6}));
    EXPECT_EQ(flow->visibleRange(), NSMakeRange(2, 5));

    // Page as wide as the view, resting on page 3: every page from 2 to the last.
    pages->size = {300, 100};
    settleAt(*flow, 900);
    EXPECT_EQ(loaded(*flow), (std::vector<long>{2, 3, 4, 5, 6, 7, 8}));
}

TEST_F(CorvaneViewTest, ReloadQueuesTheLoadedPagesForReuse) {
    auto flow = make({{0, 0}, {300, 100}});
    ASSERT_EQ(loaded(*flow), (std::vector<long>{0, 1, 2}));
    const int createdFirst = pages->created;
    flow->reloadData();
    flow->layoutIfNeeded();
    // Taken before the jump, which empties place 2.
    auto lastLoaded = flow->cells()[2];
    // The same three views came back from the queue.
    EXPECT_EQ(pages->created, createdFirst);
    EXPECT_EQ(flow->reusableCellCount(), 0u);

    // A jump loads the new pages before it queues the old ones: queued last, handed out first.
    flow->scrollView()->setContentOffset({1600, 0});
    EXPECT_EQ(loaded(*flow), (std::vector<long>{6, 7, 8}));
    EXPECT_EQ(flow->cells()[6]->tag(), 10006);
    // The queue was empty when the jump asked for pages 6 to 8, so three more views had to be
    // made.
    EXPECT_EQ(pages->created, createdFirst + 3);
    // The view queued last comes out first. Here that is the one that showed page 2, and the views
    // of pages 0 and 1 remain.
    EXPECT_EQ(flow->dequeueReusableCell(), lastLoaded);
    EXPECT_EQ(flow->reusableCellCount(), 2u);
}

TEST_F(CorvaneViewTest, PageIndexCountsEightyPercentAsTheNextPage) {
    struct Case {
        CGFloat offset;
        long index;
    };
    // Offsets are measured in page widths of 200: 159 is 0.795 and still page 0, 160 is 0.8 and
    // already page 1, 359 is 1.795 and page 1, 360 is 1.8 and page 2. Content pulled back before
    // the start, at -30, counts as page 0 and not as -1.
    const Case cases[] = {{-30, 0}, {0, 0},   {140, 0}, {159, 0}, {160, 1},
                          {170, 1}, {200, 1}, {359, 1}, {360, 2}};
    auto flow = make({{0, 0}, {300, 100}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offset);
        flow->scrollView()->setContentOffset({c.offset, 0});
        EXPECT_EQ(flow->calcCurrentPageIndex(*flow->scrollView()), c.index);
    }
}

TEST_F(CorvaneViewTest, PageControlAndDelegateFollowAScriptedSwipeAndTaps) {
    auto window = UIWindow::create({{0, 0}, {300, 200}});
    window->makeKeyAndVisible();
    auto pageControl = UIPageControl::create({{0, 150}, {300, 20}});
    auto flow = CorvaneView::create({{0, 0}, {300, 100}});
    flow->setDataSource(pages);
    flow->setDelegate(pages);
    flow->setMinimumPageAlpha(0.5);
    flow->setMinimumPageScale(0.8);
    flow->setPageControl(pageControl);
    window->addSubview(flow);
    window->addSubview(pageControl);
    window->layoutIfNeeded();

    // Six moves a sixtieth of a second apart give the drag a speed, and the second after the lift
    // leaves time for the paging to come to rest.
    auto swipe = [&](CGFloat fromX, CGFloat toX) {
        window->sendTouches({{0, UITouchPhase::Began, {fromX, 50}}});
        for (int i = 1; i <= 6; ++i) {
            RunLoop::main().runFor(1.0 / 60);
            window->sendTouches({{0, UITouchPhase::Moved, {fromX + (toX - fromX) * i / 6, 50}}});
        }
        window->sendTouches({{0, UITouchPhase::Ended, {toX, 50}}});
        RunLoop::main().runFor(1);
    };
    auto tap = [&](CGFloat x) {
        window->sendTouches({{0, UITouchPhase::Began, {x, 50}}});
        // A short hold without movement, so that the touch counts as a tap and not as a drag.
        RunLoop::main().runFor(1.0 / 60);
        window->sendTouches({{0, UITouchPhase::Ended, {x, 50}}});
        RunLoop::main().runFor(0.5);
    };

    // The 140 points are 0.7 of a page, which would still count as page 0 if the scroller stopped
    // there; the paging after the lift carries it on to 200. The delegate hears of the new page
    // once.
    swipe(200, 60);
    EXPECT_EQ(flow->scrollView()->contentOffset().x, 200);
    EXPECT_EQ(pages->scrolledTo, std::vector<long>{1});
    EXPECT_EQ(pageControl->currentPage(), 1);
    EXPECT_EQ(flow->currentPageIndex(), 1);
    EXPECT_EQ(flow->currentPage(), flow->cells()[1]);
    // The middle page closes in on full size; the right neighbour, a page width or more away as
    // displayed, sits at the minimum.
    EXPECT_NEAR(flow->cells()[1]->alpha(), 1, 1e-3);
    EXPECT_NEAR(flow->cells()[1]->transform().a, 1, 1e-3);
    EXPECT_EQ(flow->cells()[2]->alpha(), 0.5);
    EXPECT_NEAR(flow->cells()[2]->transform().a, 0.8, 1e-12);

    // The side pages at x < 50 and x >= 250 are not the middle page.
    tap(20);
    tap(280);
    EXPECT_TRUE(pages->tapped.empty());
    tap(150);
    EXPECT_EQ(pages->tapped, std::vector<long>{1});

    // Scrolling in code moves the index but tells nobody.
    flow->scrollToPage(3);
    // Page 99 lies past the last page, 8, and the request leaves the index at 3.
    flow->scrollToPage(99);
    RunLoop::main().runFor(1);
    EXPECT_EQ(flow->currentPageIndex(), 3);
    // The control and the delegate's list still hold what the swipe left there, although the flow
    // itself is on page 3.
    EXPECT_EQ(pageControl->currentPage(), 1);
    EXPECT_EQ(pages->scrolledTo, std::vector<long>{1});
}
