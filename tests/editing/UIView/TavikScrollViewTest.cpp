/*
 * Checks how icons are placed in a scrolling grid, in horizontal pages or in one long column of
 * rows. Two records feed it: one for the panel and one for the first icon, both in the parent's
 * coordinates, with the gaps stored in the icon's record. The grid helper passes them on, and the
 * tests then read the frames of the scroll view and of its subviews in icon order.
 */
#include "editing/UIView/TavikScrollView.h"

#include "foundation/UIInfo.h"
#include "platform/core/DeviceProfile.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UIScreen.h"
#include "support/RectExpectations.h"

#include <gtest/gtest.h>

namespace {

std::shared_ptr<UIInfo> record(CGRect rect, double gap = 0, double lineGap = 0) {
    auto info = std::make_shared<UIInfo>();
    info->setImageRect(rect);
    info->setImageAdditionalInfo(gap);
    info->setImageAdditionalInfo1(lineGap);
    return info;
}

// A panel at (20, 100) with the first icon 10 points in, icons 50 × 40 with gaps 6 and 8.
const CGRect kPanel{{20, 100}, {300, 200}};
const CGRect kIcon{{30, 110}, {50, 40}};

std::shared_ptr<TavikScrollView> grid(long n, long lines, long total, bool vertical, bool withPanel = true) {
    return TavikScrollView::create(withPanel ? record(kPanel) : nullptr, record(kIcon, 6, 8), n, lines, total,
                                   vertical);
}

} // namespace

TEST(TavikScrollViewTest, HorizontalPagesLieSideBySide) {
    auto view = grid(4, 2, 10, false);
    EXPECT_EQ(view->frame(), kPanel);
    const auto& scroll = *view->scrollView();
    // The icon's position less the panel's gives (10, 10). The same 10 is kept on the right, 300 -
    // 20 = 280, and two rows take 40 + 8 + 40 = 88.
    expectRect(scroll.frame(), {{10, 10}, {280, 88}});
    // Eight icons fill the first page and two start the second, so 4 + 2 = 6 columns are in use;
    // the last gap of 6 is dropped.
    EXPECT_EQ(scroll.contentSize(), (CGSize{6 * 56 - 6, 88}));
    EXPECT_EQ(scroll.tag(), 5000);
    ASSERT_EQ(scroll.subviews().size(), 10u);
    for (int i : {0, 5, 8, 9}) {
        SCOPED_TRACE(i);
        auto icon = std::dynamic_pointer_cast<UIImageView>(scroll.subviews()[std::size_t(i)]);
        ASSERT_TRUE(icon);
        EXPECT_EQ(icon->tag(), i);
        EXPECT_EQ(icon->contentMode(), UIViewContentMode::ScaleAspectFit);
        EXPECT_TRUE(icon->isUserInteractionEnabled());
    }
    // Icons fill a page row by row: 5 is row 1, column 1 of the first page, while 8 opens the
    // second page at column 4.
    EXPECT_EQ(scroll.subviews()[5]->frame(), (CGRect{{56, 48}, {50, 40}}));
    EXPECT_EQ(scroll.subviews()[8]->frame(), (CGRect{{4 * 56, 0}, {50, 40}}));
    EXPECT_EQ(scroll.subviews()[9]->frame(), (CGRect{{5 * 56, 0}, {50, 40}}));
}

TEST(TavikScrollViewTest, VerticalWindowShowsLRowsOfALongerColumn) {
    auto view = grid(3, 2, 10, true);
    const auto& scroll = *view->scrollView();
    expectRect(scroll.frame(), {{10, 10}, {3 * 56 - 6, 48 + 40}});
    // Ten icons in threes need four rows. Unlike the width, the content height keeps the gap after
    // the last row: 4 * 48 = 192.
    EXPECT_EQ(scroll.contentSize(), (CGSize{3 * 56 - 6, 4 * 48}));
    EXPECT_EQ(scroll.subviews()[9]->frame(), (CGRect{{0, 3 * 48}, {50, 40}}));
    // Without a row count the window is the panel's height.
    EXPECT_EQ(grid(3, 0, 10, true)->scrollView()->frame().size.height, 200);
}

TEST(TavikScrollViewTest, NoIconsGiveZeroSizes) {
    const auto horizontal = grid(4, 2, 0, false)->scrollView();
    expectRect(horizontal->frame(), {{10, 10}, {280, 0}});
    EXPECT_EQ(horizontal->contentSize(), CGSizeZero);
    const auto vertical = grid(3, 2, 0, true)->scrollView();
    expectRect(vertical->frame(), {{10, 10}, {0, 0}});
    // With no rows the content height is still 8, the same as the icon record's line gap.
    EXPECT_EQ(vertical->contentSize(), (CGSize{0, 8}));
}

TEST(TavikScrollViewTest, WithoutAPanelRecordTheGridSpansTheScreen) {
    DeviceProfile::resetForTesting();
    // The screen size is read after the reset, so the expected frames hold for whatever profile
    // that leaves.
    const CGSize screen = UIScreen::mainScreen().bounds().size;
    auto horizontal = grid(4, 1, 10, false, false);
    EXPECT_EQ(horizontal->frame(), (CGRect{{0, 110}, {screen.width, 40}}));
    EXPECT_EQ(horizontal->scrollView()->frame().size.height, 40);
    auto vertical = grid(3, 2, 10, true, false);
    // The icon's left edge of 30 becomes the margin on both sides, and the height runs from 110 to
    // the bottom of the screen.
    EXPECT_EQ(vertical->frame(), (CGRect{{30, 110}, {screen.width - 60, screen.height - 110}}));
    // A parent given at creation receives the grid.
    auto parent = UIView::create({{0, 0}, {100, 100}});
    auto child = TavikScrollView::create(nullptr, record(kIcon), 1, 1, 1, false, parent);
    EXPECT_EQ(child->superview(), parent);
}
