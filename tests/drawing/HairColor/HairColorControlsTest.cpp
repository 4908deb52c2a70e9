// The hair-colour controls: the tip's size, centre and softness, the swatch's colour and overlay, the brush
// panel's two types and its reports, and the largest alpha of a picture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drawing/HairColor/HairBrushSettingView.h"
#include "drawing/HairColor/HairColorButton.h"
#include "drawing/HairColor/HairColorDrawing.h"
#include "drawing/HairColor/HairColorTip.h"
#include "foundation/UIDeviceHardware.h"
#include "platform/core/Bundle.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UISlider.h"
#include "platform/ui/UIWindow.h"
#include "support/PixelExpectations.h"
#include "support/TestPaths.h"
#include "support/UITestEnvironment.h"

namespace {

// Every report, in order, as "began 0", "change 1 0.40", "ended 1".
class PanelReports : public HairBrushSettingViewDelegate {
public:
    std::vector<std::string> reports;
    void brushSettingViewSliderTouchesBegan(HairBrushSettingView&, std::int64_t type) override {
        reports.push_back("began " + std::to_string(type));
    }
    void brushSettingViewChangeValue(HairBrushSettingView& view, std::int64_t type) override {
        // The value is read back from the panel during the callback, so a report shows the new
        // value only if the panel has updated its property before it calls the delegate.
        const double value =
            type == HairBrushSettingView::kSizeSliderTag ? view.brushSize() : view.blendAlpha();
        char text[32];
        // The cast matches %d, since a 64-bit type must not be passed for an int. The longest
        // report expected here, "change 0 256.00", takes 16 bytes with its terminator, and
        // snprintf would cut a longer one short.
        std::snprintf(text, sizeof text, "change %d %.2f", int(type), value);
        reports.push_back(text);
    }
    void brushSettingViewSliderTouchesEnded(HairBrushSettingView&, std::int64_t type) override {
        reports.push_back("ended " + std::to_string(type));
    }
};

class HairColorControlsTest : public ::testing::Test {
protected:
    // The environment is reset first, because the window takes its size from the main screen. The
    // bundle path is in place before any test builds a panel, which loads its brush textures from
    // there.
    void SetUp() override {
        uitest::resetEnvironment();
        UIDeviceHardware::resetForTesting();
        Bundle::mainBundle().setBundlePath(TAVIK_BUNDLE_DIR);
        window = UIWindow::create(UIScreen::mainScreen().bounds());
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        // The window goes first, while the environment it was made in still stands.
        window.reset();
        Bundle::mainBundle().resetForTesting();
        UIDeviceHardware::resetForTesting();
        DeviceProfile::resetForTesting();
        uitest::clearEnvironment();
    }
    void touch(UITouchPhase phase, CGPoint point) { window->sendTouches({{0, phase, point}}); }
    // Grabs the slider's thumb and drags it to the window's x.
    void dragThumb(const std::shared_ptr<UISlider>& slider, CGFloat toX) {
        // The thumb's rectangle depends on the slider's current value and is in the slider's own
        // coordinates, while touches are sent in the window's, hence the conversion of its
        // midpoint.
        const CGRect b = slider->bounds();
        const CGRect thumb = slider->thumbRectForBounds(b, slider->trackRectForBounds(b), slider->value());
        const CGPoint from =
            slider->convertPointToView(CGPointMake(CGRectGetMidX(thumb), CGRectGetMidY(thumb)), window.get());
        touch(UITouchPhase::Began, from);
        // The drag goes through the halfway point first, so from x = 200 to -100 it passes 50. It
        // ends where the last move left it, so the release brings no new position. toX may lie
        // outside the window, which pushes the value to the end of its range.
        touch(UITouchPhase::Moved, CGPointMake((from.x + toX) / 2, from.y));
        touch(UITouchPhase::Moved, CGPointMake(toX, from.y));
        touch(UITouchPhase::Ended, CGPointMake(toX, from.y));
    }

    std::shared_ptr<UIWindow> window;
};

TEST_F(HairColorControlsTest, TheTipTakesTwiceItsRadiusAroundItsCentreAndIgnoresTheSameRadius) {
    // The frame's centre is (40 + 10 / 2, 60 + 10 / 2) = (45, 65). Setting the radius to 12 must
    // grow the bounds to 24 on each side around that point.
    auto tip = HairColorTip::create(CGRectMake(40, 60, 10, 10));
    EXPECT_EQ(tip->color(), UIColor::whiteColor());
    EXPECT_EQ(tip->tipAlpha(), 0.5);
    tip->setRadius(12);
    EXPECT_EQ(tip->bounds(), CGRectMake(0, 0, 24, 24));
    EXPECT_EQ(tip->center(), CGPointMake(45, 65));
    // The three setters below repeat the values already held. The new colour after them must
    // change the version, which proves that the counter does move.
    const auto version = tip->contentVersion();
    tip->setRadius(12);
    tip->setColor(UIColor::whiteColor());
    tip->setTipAlpha(0.5);
    EXPECT_EQ(tip->contentVersion(), version) << "nothing changed, nothing redrawn";
    tip->setColor(UIColor::redColor());
    EXPECT_NE(tip->contentVersion(), version);
}

TEST_F(HairColorControlsTest, TheTipIsASolidDiscAtSoftnessZeroAndFadesAtSoftnessOne) {
    auto tip = HairColorTip::create();
    // At scale 1 this gives a picture 40 pixels wide with its centre at (20, 20). The point (35,
    // 20) is 15 away and so inside the disc, while (1, 1) is about 26 away and outside.
    tip->setRadius(20);
    tip->setColor(UIColor(0, 0, 1, 1));
    tip->setTipAlpha(1);
    auto solid = tip->renderContent(1);
    ASSERT_NE(solid, nullptr);
    // Inside the disc every pixel is the colour in full; outside the circle nothing.
    EXPECT_EQ(pixelAt(solid, 20, 20), (std::array<int, 4>{0, 0, 255, 255}));
    EXPECT_EQ(pixelAt(solid, 35, 20), (std::array<int, 4>{0, 0, 255, 255}));
    EXPECT_EQ(pixelAt(solid, 1, 1)[3], 0);

    tip->setSoftness(1);
    auto soft = tip->renderContent(1);
    EXPECT_EQ(pixelAt(soft, 20, 20)[3], 255) << "full within a tenth of the radius";
    // The two points lie 9 and 15 pixels from the centre, so the alpha has to fall with distance,
    // and to less than half by the outer one.
    EXPECT_GT(pixelAt(soft, 29, 20)[3], pixelAt(soft, 35, 20)[3]);
    EXPECT_LT(pixelAt(soft, 35, 20)[3], 128);

    tip->setTipAlpha(0.5);
    // Half of 255 is 127.5, so the tolerance of 1 allows rounding either way.
    EXPECT_NEAR(pixelAt(tip->renderContent(1), 20, 20)[3], 128, 1);
}

TEST_F(HairColorControlsTest, ASwatchWithoutAColourIsARedCircleAndKeepsOneOverlay) {
    auto swatch = HairColorButton::create(CGRectMake(0, 0, 40, 40));
    auto picture = swatch->renderContent(1);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(pixelAt(picture, 20, 20), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(pixelAt(picture, 1, 1)[3], 0) << "a circle, not the square";
    swatch->setColor(UIColor(0, 1, 0, 1));
    EXPECT_EQ(pixelAt(swatch->renderContent(1), 20, 20), (std::array<int, 4>{0, 255, 0, 255}));

    auto first = UIImage::imageWithPixels(1, 1, {255, 255, 255, 255});
    auto second = UIImage::imageWithPixels(1, 1, {0, 0, 0, 255});
    swatch->setMaskImage(first);
    swatch->setMaskImage(second);
    // Checked with ASSERT because the next line indexes the first subview. Two masks were set, so
    // a count of 1 means that the second did not add another overlay.
    ASSERT_EQ(swatch->subviews().size(), 1u);
    auto overlay = std::dynamic_pointer_cast<UIImageView>(swatch->subviews()[0]);
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->tag(), HairColorButton::kMaskImageTag);
    EXPECT_EQ(overlay->image(), second);
    EXPECT_EQ(swatch->maskImage(), second);
}

TEST_F(HairColorControlsTest, TheRoundedRectStartsAtTheTopMiddleAndStaysInItsRect) {
    const CGRect square = CGRectMake(10, 20, 40, 40);
    // A radius of 20 is half the side of 40, so the rounded square becomes a circle around (30,
    // 40). The point (12, 22) is about 25 from that centre and falls in the cut corner.
    const CGPath circle = HairColorCreateRoundedRectPath(square, 20);
    EXPECT_TRUE(CGPathContainsPoint(circle, nullptr, CGPointMake(30, 40), false));
    EXPECT_FALSE(CGPathContainsPoint(circle, nullptr, CGPointMake(12, 22), false)) << "the corner is cut";
    const CGRect box = CGPathGetPathBoundingBox(circle);
    EXPECT_NEAR(box.origin.x, 10, 0.01);
    EXPECT_NEAR(box.size.width, 40, 0.01);
    EXPECT_NEAR(box.size.height, 40, 0.01);
}

TEST_F(HairColorControlsTest, AStrengthDraggedToItsLeftEndReportsTheMinimumWithItsTag) {
    auto reports = std::make_shared<PanelReports>();
    auto panel = HairBrushSettingView::initWithSuperview(window, 0);
    panel->setDelegate(reports);
    EXPECT_EQ(panel->tag(), 0);
    EXPECT_EQ(panel->brushSize(), 128);
    EXPECT_EQ(panel->blendAlpha(), 1.0);
    EXPECT_EQ(panel->brushTextures().size(), 3u);
    ASSERT_NE(panel->brushTextures()[0], nullptr) << "the bundle's Particle";
    ASSERT_NE(panel->alphaSlider(), nullptr);
    EXPECT_EQ(panel->alphaSlider()->tag(), HairBrushSettingView::kAlphaSliderTag);
    EXPECT_NE(panel->alphaSlider()->minimumValueImage(), nullptr);
    // The panel sits where its background record puts it, the sliders inside it.
    EXPECT_TRUE(CGRectContainsRect(CGRectInset(window->bounds(), -1e-3, -1e-3), panel->frame()));
    EXPECT_TRUE(CGRectContainsRect(panel->bounds(), panel->sizeSlider()->frame()));
    EXPECT_TRUE(CGRectContainsRect(panel->bounds(), panel->alphaSlider()->frame()));

    // -100 lies left of the window, so the thumb is pulled past the end of its track and the
    // strength stops at its minimum of 0.4.
    dragThumb(panel->alphaSlider(), -100);
    EXPECT_FLOAT_EQ(float(panel->blendAlpha()), 0.4f);
    ASSERT_GE(reports->reports.size(), 3u);
    EXPECT_EQ(reports->reports.front(), "began 1");
    // The report before the last is the final change. The number of changes before it is left
    // open, since the halfway move may report one too.
    EXPECT_EQ(reports->reports[reports->reports.size() - 2], "change 1 0.40");
    EXPECT_EQ(reports->reports.back(), "ended 1");

    reports->reports.clear();
    dragThumb(panel->sizeSlider(), window->bounds().size.width + 100);
    EXPECT_EQ(panel->brushSize(), 256);
    EXPECT_EQ(reports->reports[reports->reports.size() - 2], "change 0 256.00");

    panel->setMinimumTrackTintColor(UIColor::redColor());
    EXPECT_EQ(panel->minimumTrackTintColor(), UIColor::redColor());
    EXPECT_EQ(panel->alphaSlider()->minimumTrackTintColor(), UIColor::redColor());
}

TEST_F(HairColorControlsTest, ATypeOnePanelHasTheSizeSliderAloneMidwayBetweenTheTwoPlaces) {
    auto both = HairBrushSettingView::initWithSuperview(window, 0);
    auto single = HairBrushSettingView::initWithSuperview(window, 1);
    EXPECT_EQ(single->tag(), 1);
    EXPECT_EQ(single->alphaSlider(), nullptr);
    // A view fails only if it has the strength slider's tag and is also a slider, so another kind
    // of subview may carry the same number.
    for (const auto& view : single->subviews())
        EXPECT_NE(view->tag() == HairBrushSettingView::kAlphaSliderTag && dynamic_cast<UISlider*>(view.get()),
                  true);
    const CGFloat midway = (both->sizeSlider()->center().y + both->alphaSlider()->center().y) / 2;
    EXPECT_NEAR(single->sizeSlider()->center().y, midway, 1e-9);
    EXPECT_EQ(single->sizeSlider()->center().x, both->sizeSlider()->center().x);
}

TEST_F(HairColorControlsTest, TheLargestAlphaOfAPicture) {
    EXPECT_EQ(
        HairBrushSettingView::getMaxAlpha(UIImage::imageWithPixels(2, 2, std::vector<std::uint8_t>(16, 0))),
        0);
    std::vector<std::uint8_t> onePixel(16, 0);
    // Byte 4 * 3 + 3 = 15 is the alpha of the fourth and last pixel, so the search has to reach
    // the end of the picture. The answer is a fraction, with 255 giving 1.
    onePixel[4 * 3 + 3] = 255;
    EXPECT_EQ(HairBrushSettingView::getMaxAlpha(UIImage::imageWithPixels(2, 2, onePixel)), 1);
    EXPECT_EQ(HairBrushSettingView::getMaxAlpha(nullptr), 0);
}

} // namespace
