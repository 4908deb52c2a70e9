/*
 * Checks a strip that spreads overlapping items over a fixed width and slides by changing its own
 * frame. The interval between items follows from the strip width, the item width and the count;
 * padding, slot offsets and the move rate derive from it. The background is the first subview, so
 * items are looked for from index 1 on.
 */
#include "editing/UIView/TavikSwitchView.h"

#include "foundation/UIInfo.h"
#include "platform/ui/UIImageView.h"
#include "support/LogCapture.h"
#include "support/RectExpectations.h"

#include <gtest/gtest.h>

namespace tavikswitchviewtest {

namespace {

std::shared_ptr<UIInfo> record(CGRect rect) {
    auto info = std::make_shared<UIInfo>();
    info->setImageRect(rect);
    info->setColor(UIColor::grayColor());
    return info;
}

} // namespace

TEST(TavikSwitchViewTest, ThreeItemsShareTheWidthWithAMarginOfPointOneNineOneIntervals) {
    auto strip = TavikSwitchView::create(record({{10, 50}, {320, 80}}), 100, 3);
    // (320 - 100) / (3 - 1 + 2 * 0.191) = 220 / 2.382 = 92.36. The padding is 0.191 of that,
    // 17.64, and the move rate is 92.36 / 100.
    EXPECT_NEAR(strip->itemInterval(), 92.36, 0.005);
    EXPECT_NEAR(strip->padding(), 17.64, 0.005);
    EXPECT_NEAR(strip->moveRate(), 0.924, 0.0005);
    expectRect(strip->frame(), {{10 - strip->padding(), 50}, {320, 80}});
    // The background lies at the record's rect inside the strip.
    ASSERT_EQ(strip->subviews().size(), 1u);
    expectRect(strip->subviews()[0]->frame(), {{10, 50}, {320, 80}});

    strip->moveToIndex(2);
    // Slot 2 starts at 17.64 + 2 * 92.36 = 202.36. A move sets x to its negative, without the
    // record's 10.
    EXPECT_NEAR(strip->frame().origin.x, -202.36, 0.005);
    EXPECT_EQ(strip->offsetAtIndex(2), -strip->offsetOfItem(2));
    strip->moveToIndex(1, {10, 0});
    // The extra offset is scaled by the move rate: -(17.64 + 92.36) + 10 * 0.924 = -100.76.
    EXPECT_NEAR(strip->frame().origin.x, -100.76, 0.005);
    EXPECT_EQ(strip->frame().origin.y, 50);
}

TEST(TavikSwitchViewTest, ItemsGoToTheirSlotsOnlyBelowTheCount) {
    LogCapture log(true);
    auto strip = TavikSwitchView::create(record({{0, 0}, {320, 80}}), 100, 3);
    strip->addItemWithInfo(record({{0, 5}, {100, 70}}), 1);
    ASSERT_EQ(strip->subviews().size(), 2u);
    // The slot decides x, while y and size come from the record.
    expectRect(strip->subviews()[1]->frame(), {{strip->offsetOfItem(1), 5}, {100, 70}});
    EXPECT_TRUE(log.hasMessage("image item frame=" + NSStringFromCGRect(strip->subviews()[1]->frame())));

    // Indices 3 and 7 are past the last slot, 2, and an empty list has nothing to add, so the
    // count stays at 2.
    strip->addItemWithInfo(record({{0, 5}, {100, 70}}), 3);
    strip->setItemWithInfos({}, 0);
    strip->setItemWithInfos({record({{0, 5}, {100, 70}})}, 7);
    EXPECT_EQ(strip->subviews().size(), 2u);
    // A list stacks its images in one slot.
    strip->setItemWithInfos({record({{0, 0}, {100, 70}}), record({{0, 10}, {100, 60}})}, 2);
    ASSERT_EQ(strip->subviews().size(), 4u);
    EXPECT_EQ(strip->subviews()[2]->frame().origin.x, strip->offsetOfItem(2));
    EXPECT_EQ(strip->subviews()[3]->frame().origin.x, strip->offsetOfItem(2));
}

TEST(TavikSwitchViewTest, ACountBelowOneIsTakenAsOne) {
    struct Case {
        std::int64_t count;
        bool logged;
    };
    for (const Case c : {Case{1, false}, Case{0, true}, Case{-4, true}}) {
        SCOPED_TRACE(c.count);
        LogCapture log(true);
        auto strip = TavikSwitchView::create(record({{0, 0}, {320, 80}}), 100, c.count);
        EXPECT_EQ(strip->itemCount(), 1);
        // One item leaves just the two margins in the divisor, 2 * 0.191 = 0.382. An uncorrected 0
        // would make it -0.618 and the interval negative.
        EXPECT_NEAR(strip->itemInterval(), 220 / 0.382, 1e-9);
        EXPECT_EQ(log.count("below 1", LogFlagError), c.logged ? 1 : 0);
    }
}

} // namespace tavikswitchviewtest
