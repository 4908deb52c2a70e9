/*
 * Lays out page dots in a 160 by 40 control and checks their origins, line counts and touch
 * handling. laidOut runs the layout before a dot is read, and origins gathers the dot positions so
 * that a whole row compares as one vector. The touch cases share one control, whose current page
 * carries over from case to case.
 */
#include "editing/UIView/MultiLineUIPageControl.h"

#include "platform/ui/UIWindow.h"
#include "support/RectExpectations.h"

#include <gtest/gtest.h>

namespace {

std::shared_ptr<MultiLineUIPageControl> laidOut(long pages, CGRect frame = {{0, 0}, {160, 40}}) {
    auto control = MultiLineUIPageControl::create(frame);
    control->setNumberOfPages(pages);
    control->layoutIfNeeded();
    return control;
}

std::vector<CGPoint> origins(const MultiLineUIPageControl& control) {
    std::vector<CGPoint> out;
    for (const auto& dot : control.dots())
        out.push_back(dot->frame().origin);
    return out;
}

} // namespace

TEST(MultiLineUIPageControlTest, OneLineIsCentredAndLongerRowsWrapFromTheLeftEdge) {
    auto five = laidOut(5);
    EXPECT_EQ(five->numberOfLines(), 1);
    // A dot is 7 wide with a gap of 9, so five take 5 * 16 - 9 = 71 and start at (160 - 71) / 2 =
    // 44.5. The 16 point line is centred on y = 20.
    const std::vector<CGPoint> row{
        {44.5, 20 - 8 + 4.5}, {60.5, 16.5}, {76.5, 16.5}, {92.5, 16.5}, {108.5, 16.5}};
    EXPECT_EQ(origins(*five), row);

    auto twenty = laidOut(20);
    // On one line twenty dots need 20 * 16 - 9 = 311; a width of 160 holds ten, so the rest wrap.
    EXPECT_EQ(twenty->sizeForNumberOfPages(0).width, 311);
    EXPECT_EQ(twenty->numberOfLines(), 2);
    EXPECT_EQ(twenty->heightThatFits(), 32);
    const auto dots = origins(*twenty);
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(dots[i].x, 16 * (i % 10));
        EXPECT_EQ(dots[i].y, 20 - 16 + 4.5 + 16 * (i / 10));
    }
    // The platform's own colours: red dots, the current page yellow.
    EXPECT_EQ(twenty->dots()[0]->backgroundColor(), UIColor::yellowColor());
    EXPECT_EQ(twenty->dots()[1]->backgroundColor(), UIColor::redColor());
}

TEST(MultiLineUIPageControlTest, AZeroWidthPutsEachDotOnALineOfItsOwn) {
    auto control = laidOut(3, {{0, 0}, {0, 40}});
    EXPECT_EQ(control->numberOfLines(), 3);
    for (const auto& origin : origins(*control))
        EXPECT_EQ(origin.x, 0);
    // Centring one dot in no width would give (0 - 7) / 2 = -3.5; the row is held at 0 instead.
    EXPECT_EQ(origins(*laidOut(1, {{0, 0}, {0, 40}}))[0].x, 0);
    EXPECT_EQ(laidOut(0)->numberOfLines(), 0);
}

TEST(MultiLineUIPageControlTest, DotsTakeTouchesInTheirGrownAreaAndGapsPassThrough) {
    auto control = laidOut(5);
    struct Case {
        const char* name;
        CGPoint point;
        bool hit;
        long page;
    };
    // The order matters: hitTest itself moves myCurrentPage, so both misses expect the 4 left by
    // the third case.
    const Case cases[] = {
        {"on a dot", {80, 20}, true, 2},
        {"two points left of a dot", {60.5 - 2, 20}, true, 1},
        {"two points above a dot", {111, 16.5 - 2}, true, 4},
        {"halfway between two dots", {51.5 + 4.5, 20}, false, 4},
        {"far off", {5, 5}, false, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(control->hitTest(c.point, nullptr) != nullptr, c.hit);
        EXPECT_EQ(control->myCurrentPage(), c.page);
    }
    control->setAlpha(0.005);
    EXPECT_EQ(control->hitTest({80, 20}, nullptr), nullptr);
    control->setAlpha(1);
    control->setHidden(true);
    EXPECT_EQ(control->hitTest({80, 20}, nullptr), nullptr);
    control->setHidden(false);
    control->setUserInteractionEnabled(false);
    EXPECT_EQ(control->hitTest({80, 20}, nullptr), nullptr);
}
