/*
 * Drives a zooming picture view with simulated touches and checks its zoom limits, centring and
 * hit testing. The fixture stacks the 400 by 400 view over a plain one in a 600 by 600 window and
 * puts the run loop on a manual clock, so gestures progress when a helper runs the loop. Most
 * tests set a 2000 by 1000 picture first, since the limits come from the picture's size, then read
 * zoom and offset from the inner scroll view.
 */
#include "editing/UIView/ScrollImageView.h"

#include "platform/core/RunLoop.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UIWindow.h"
#include "support/LogCapture.h"
#include "support/RectExpectations.h"

#include <gtest/gtest.h>

namespace {

std::shared_ptr<UIImage> picture(int width, int height) {
    // Four bytes a pixel, all 255. Widening width first keeps the product out of int arithmetic.
    return UIImage::imageWithPixels(width, height,
                                    std::vector<std::uint8_t>(std::size_t(width) * height * 4, 255));
}

class ScrollImageViewTest : public ::testing::Test {
protected:
    // The shared run loop and application are reset before the window exists, so no timer or touch
    // state leaks in from an earlier test. The zoom view is added last and so lies above the other
    // one.
    void SetUp() override {
        RunLoop::main().resetForTesting();
        RunLoop::main().useManualClock();
        UIApplication::sharedApplication().resetForTesting();
        window = UIWindow::create({{0, 0}, {600, 600}});
        window->makeKeyAndVisible();
        below = UIView::create({{0, 0}, {600, 600}});
        window->addSubview(below);
        zoom = ScrollImageView::create({{0, 0}, {400, 400}});
        window->addSubview(zoom);
    }
    void TearDown() override {
        RunLoop::main().resetForTesting();
        UIApplication::sharedApplication().resetForTesting();
    }
    // Two quick taps of one finger, 0.05 s down and 0.05 s up. The half second afterwards ends the
    // sequence, so the next call counts as a new double tap and the zoom is read after it has
    // settled.
    void doubleTap(CGPoint p) {
        for (int i = 0; i < 2; ++i) {
            window->sendTouches({{0, UITouchPhase::Began, p}});
            RunLoop::main().runFor(0.05);
            window->sendTouches({{0, UITouchPhase::Ended, p}});
            RunLoop::main().runFor(0.05);
        }
        RunLoop::main().runFor(0.5);
    }
    void twoFingerTap() {
        // Both fingers go down in one event and lift in one event without moving, which keeps this
        // a tap and not a pinch.
        window->sendTouches({{0, UITouchPhase::Began, {150, 200}}, {1, UITouchPhase::Began, {250, 200}}});
        RunLoop::main().runFor(0.05);
        window->sendTouches({{0, UITouchPhase::Ended, {150, 200}}, {1, UITouchPhase::Ended, {250, 200}}});
        RunLoop::main().runFor(0.5);
    }

    std::shared_ptr<UIWindow> window;
    std::shared_ptr<UIView> below;
    std::shared_ptr<ScrollImageView> zoom;
};

} // namespace

TEST_F(ScrollImageViewTest, TheFirstPictureFillsTheViewShowingItsMiddle) {
    zoom->setImage(picture(2000, 1000));
    const auto& scroll = *zoom->scrollView();
    // To cover the view the larger ratio counts: 400 / 2000 = 0.2 would leave bands, 400 / 1000 =
    // 0.4 fills it.
    EXPECT_DOUBLE_EQ(scroll.zoomScale(), 0.4);
    EXPECT_DOUBLE_EQ(scroll.minimumZoomScale(), 0.4);
    EXPECT_DOUBLE_EQ(scroll.maximumZoomScale(), 2);
    // The visible part of the picture: the offset and bounds at zoom 0.4.
    expectRect(zoom->imageView()->frame(), {{0, 0}, {800, 400}});
    // The scaled picture is 800 wide in a 400 wide view, so the middle lies at offset 200, which
    // is 200 / 0.4 = 500 in picture points.
    expectRect({{scroll.contentOffset().x / 0.4, scroll.contentOffset().y / 0.4}, {1000, 1000}},
               {{500, 0}, {1000, 1000}});

    // A later picture keeps size and zoom.
    auto second = picture(30, 30);
    zoom->setImage(second);
    EXPECT_EQ(zoom->image(), second);
    EXPECT_DOUBLE_EQ(scroll.zoomScale(), 0.4);
    expectRect(zoom->imageView()->frame(), {{0, 0}, {800, 400}});
}

TEST_F(ScrollImageViewTest, ASmallPictureIsCentredAndAZeroSideIsRefused) {
    LogCapture log(true);
    zoom->setImage(picture(100, 50));
    // At the smallest zoom (8) the picture covers the view; zoomed below the cover it would be centred.
    EXPECT_DOUBLE_EQ(zoom->scrollView()->zoomScale(), 8);
    // 400 / 50 = 8 exceeds the usual upper limit of 2, so the upper limit rises to meet the lower
    // one.
    EXPECT_DOUBLE_EQ(zoom->scrollView()->maximumZoomScale(), 8);
    // Zooming leaves a scale on the image view, and a frame is not reliable under a transform; the
    // identity goes in before the frame is set.
    zoom->imageView()->setTransform(CGAffineTransformIdentity);
    zoom->imageView()->setFrame({{0, 0}, {100, 50}});
    zoom->centerScrollViewContents();
    // Half of the free space on both axes: (400 - 100) / 2 = 150 and (400 - 50) / 2 = 175.
    expectRect(zoom->imageView()->frame(), {{150, 175}, {100, 50}});

    auto fresh = ScrollImageView::create({{0, 0}, {400, 400}});
    auto kept = picture(10, 10);
    // A good picture goes in first, so the refusals can be shown to leave image and frame as they
    // were. A side of 0 would give no finite covering scale.
    fresh->setImage(kept);
    const CGRect before = fresh->imageView()->frame();
    for (auto flat :
         {std::make_shared<UIImage>(0, 10, std::vector<std::uint8_t>{}, 1.0, UIImageOrientation::Up),
          std::make_shared<UIImage>(10, 0, std::vector<std::uint8_t>{}, 1.0, UIImageOrientation::Up)})
        fresh->setImage(flat);
    EXPECT_EQ(log.count("Refused a picture", LogFlagError), 2);
    EXPECT_EQ(fresh->image(), kept);
    EXPECT_EQ(fresh->imageView()->frame(), before);
}

TEST_F(ScrollImageViewTest, TapsStepTheZoomByOneAndAHalfWithinTheLimits) {
    zoom->setImage(picture(2000, 1000));
    const auto& scroll = *zoom->scrollView();
    std::vector<double> up;
    for (int i = 0; i < 5; ++i) {
        // The tap hits the middle of the view, where the picture's x = 1000 lies, so at scale 2
        // that point is at 2000 and the offset is 1800.
        doubleTap({200, 200});
        up.push_back(scroll.zoomScale());
    }
    // From 0.4 the factor 1.5 gives 0.6, 0.9 and 1.35; the next step, 2.025, is cut to 2 and stays
    // there.
    const std::vector<double> expectedUp{0.6, 0.9, 1.35, 2, 2};
    for (std::size_t i = 0; i < up.size(); ++i)
        EXPECT_NEAR(up[i], expectedUp[i], 1e-9) << i;
    // The tapped point of the picture stays in the middle while the content allows.
    EXPECT_NEAR(scroll.contentOffset().x + 200, 1000 * scroll.zoomScale(), 1e-6);

    std::vector<double> down;
    for (int i = 0; i < 6; ++i) {
        twoFingerTap();
        down.push_back(scroll.zoomScale());
    }
    // Going down from 2 the steps are about 1.333, 0.889 and 0.593; the fourth, 0.395, is raised
    // to the lower limit 0.4.
    const std::vector<double> expectedDown{2 / 1.5, 2 / 2.25, 2 / 3.375, 0.4, 0.4, 0.4};
    for (std::size_t i = 0; i < down.size(); ++i)
        EXPECT_NEAR(down[i], expectedDown[i], 1e-9) << i;
    // Back at the smallest zoom the content still covers the view.
    EXPECT_GE(scroll.contentOffset().x, 0);
    EXPECT_LE(scroll.contentOffset().x, scroll.contentSize().width - 400 + 1e-9);
}

TEST_F(ScrollImageViewTest, ALowUpperLimitMeetsTheLowerOneAndTapsChangeNothing) {
    // Set before the picture, because setImage works out the limits. With 0.1 below the covering
    // scale 0.4 both limits become 0.4, which leaves the taps no range.
    zoom->setMaxScaleFactor(0.1);
    zoom->setImage(picture(2000, 1000));
    EXPECT_DOUBLE_EQ(zoom->scrollView()->maximumZoomScale(), 0.4);
    doubleTap({200, 200});
    twoFingerTap();
    EXPECT_DOUBLE_EQ(zoom->scrollView()->zoomScale(), 0.4);
}

TEST_F(ScrollImageViewTest, TouchesOutsideTheScrollViewFallThrough) {
    zoom->setImage(picture(2000, 1000));
    // The view grows past its scroll view, which keeps the size it was made with.
    zoom->setFrame({{0, 0}, {500, 500}});
    // The point is inside the grown view but outside the 400 by 400 scroll view. Returning null
    // rather than itself lets the window go on to the view underneath.
    EXPECT_EQ(zoom->hitTest({450, 450}, nullptr), nullptr);
    EXPECT_EQ(window->hitTest({450, 450}, nullptr), below);
    EXPECT_NE(zoom->hitTest({100, 100}, nullptr), nullptr);
    EXPECT_TRUE(window->hitTest({100, 100}, nullptr)->isDescendantOfView(zoom.get()));
}

TEST_F(ScrollImageViewTest, APinchZoomsBetweenTheLimits) {
    zoom->setImage(picture(2000, 1000));
    const auto& scroll = *zoom->scrollView();
    // The arguments are half the finger distance at the start and the end. The fingers stay
    // symmetric about (200, 200) and move in ten frames of 1/60 s.
    auto pinch = [&](CGFloat from, CGFloat to) {
        window->sendTouches(
            {{0, UITouchPhase::Began, {200 - from, 200}}, {1, UITouchPhase::Began, {200 + from, 200}}});
        for (int i = 1; i <= 10; ++i) {
            RunLoop::main().runFor(1.0 / 60);
            const CGFloat half = from + (to - from) * i / 10;
            window->sendTouches(
                {{0, UITouchPhase::Moved, {200 - half, 200}}, {1, UITouchPhase::Moved, {200 + half, 200}}});
        }
        window->sendTouches(
            {{0, UITouchPhase::Ended, {200 - to, 200}}, {1, UITouchPhase::Ended, {200 + to, 200}}});
        RunLoop::main().runFor(0.5);
    };
    pinch(50, 100);
    // Doubling the distance aims at 0.4 * 2 = 0.8; the loose bound leaves room for movement used
    // up before the pinch is recognised.
    EXPECT_GT(scroll.zoomScale(), 0.6);
    EXPECT_LE(scroll.zoomScale(), 2);
    pinch(150, 10);
    // Shrinking the distance to 10 / 150 would take even a zoom of 2 to about 0.13, so the lower
    // limit must hold exactly.
    EXPECT_DOUBLE_EQ(scroll.zoomScale(), 0.4);
    // Back at the lower limit the picture still covers the view from its top left.
    expectRect(zoom->imageView()->frame(), {{0, 0}, {800, 400}});
}
