// The "zoom" and "icons" screens of `editkit` driven as a user would: double taps on the photo, dots and a
// swipe on the grid, with goldens of what they show.

#include <gtest/gtest.h>

#include "EditKitTestSupport.h"
#include "IconsKitScreen.h"
#include "ZoomKitScreen.h"
#include "editing/UIView/MultiLineUIPageControl.h"
#include "editing/UIView/ScrollImageView.h"
#include "editing/UIView/TavikScrollView.h"
#include "support/GoldenImage.h"
#include "support/LogCapture.h"

namespace {

class SmallViewsKitScreensTest : public editkittest::EditKitHostTest {
protected:
    // The screen shown, as its class, on the small iPhone 4 screen; null where nothing can be drawn with.
    template <class Screen> std::shared_ptr<Screen> open(const std::string& name) {
        if (!launch(name, "iphone4")) return nullptr;
        return std::dynamic_pointer_cast<Screen>(shownScreen());
    }
    void doubleTap(CGPoint point) {
        driver->tap(point);
        driver->step(0.1);
        driver->tap(point);
        driver->step(0.5);
    }

    LogCapture log{true};
};

} // namespace

TEST_F(SmallViewsKitScreensTest, TwoDoubleTapsZoomThePhotoInTwice) {
    auto screen = open<ZoomKitScreen>("zoom");
    if (!driver) GTEST_SKIP() << "no OpenGL ES";
    ASSERT_TRUE(screen);
    const auto& scroll = *screen->zoomView()->scrollView();
    // The 750 x 1000 photo covers the 320 x 480 screen at its smallest zoom.
    EXPECT_DOUBLE_EQ(scroll.minimumZoomScale(), 0.48);
    EXPECT_DOUBLE_EQ(scroll.zoomScale(), 0.48);
    doubleTap({160, 190});
    doubleTap({160, 190});
    EXPECT_NEAR(scroll.zoomScale(), 0.48 * 1.5 * 1.5, 1e-9);
    EXPECT_TRUE(matchesGoldenImage(driver->screenshot(), "editkit-zoom-two-double-taps"));
}

TEST_F(SmallViewsKitScreensTest, DotsTurnTheGridAndTheDotsFollowASwipe) {
    auto screen = open<IconsKitScreen>("icons");
    if (!driver) GTEST_SKIP() << "no OpenGL ES";
    ASSERT_TRUE(screen);
    const auto& control = *screen->pageControl();
    // 30 pages of 8 icons: two lines of dots on the 320-point screen.
    EXPECT_EQ(control.numberOfPages(), 30);
    EXPECT_EQ(control.numberOfLines(), 2);
    EXPECT_TRUE(matchesGoldenImage(driver->screenshot(), "editkit-icons-first-page"));

    auto scroll = screen->grid()->scrollView();
    const CGFloat page = scroll->bounds().size.width;
    // The fourth dot of the second line.
    const auto& dot = control.dots()[std::size_t(control.numberOfPages() / 2 + 3)];
    const long wanted = control.numberOfPages() / 2 + 3;
    driver->tap(dot->convertPointToWindow({3.5, 3.5}));
    driver->step(1);
    EXPECT_EQ(control.myCurrentPage(), wanted);
    EXPECT_EQ(control.currentPage(), wanted);
    EXPECT_DOUBLE_EQ(scroll->contentOffset().x, wanted * page);
    EXPECT_TRUE(log.contains("editkit: dot " + std::to_string(wanted) + " was tapped"));

    // A swipe to the left turns one page on, and the dots follow.
    const CGPoint middle = scroll->convertPointToWindow({scroll->contentOffset().x + page / 2, 40});
    driver->drag(middle, {middle.x - page / 2, middle.y});
    driver->step(1);
    EXPECT_DOUBLE_EQ(scroll->contentOffset().x, (wanted + 1) * page);
    EXPECT_EQ(control.currentPage(), wanted + 1);
}
