// The colour picker: where white puts the cross-hair and the indicator, what touches on the plane and the bar
// pick, greys, the reports only on a change, the layouts by device class, and the tinted indicator.

#include <gtest/gtest.h>

#include "editing/ColorPicker/UIImage+VTC.h"
#include "editing/ColorPicker/VTCBrightnessView.h"
#include "editing/ColorPicker/VTCColorPickerView.h"
#include "foundation/UIDeviceHardware.h"
#include "platform/core/Bundle.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/CALayer.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIWindow.h"
#include "support/PixelExpectations.h"
#include "support/TestPaths.h"
#include "support/UITestEnvironment.h"

namespace {

// Gives the tests a window, a picker shown in it and a record of its colour callbacks. Touches go
// through the window, so they pass the same hit testing and delivery as real ones.
class VTCColorPickerViewTest : public ::testing::Test {
protected:
    // The environment is reset before the bundle path and the window are set up, so that neither
    // is undone by it. The path points the main bundle at the test resources, from which pictures
    // can be loaded.
    void SetUp() override {
        uitest::resetEnvironment();
        UIDeviceHardware::resetForTesting();
        Bundle::mainBundle().setBundlePath(TAVIK_BUNDLE_DIR);
        window = UIWindow::create(CGRectMake(0, 0, 414, 736));
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        Bundle::mainBundle().resetForTesting();
        UIDeviceHardware::resetForTesting();
        DeviceProfile::resetForTesting();
        uitest::clearEnvironment();
    }

    // Copies the current profile so that its other fields survive. UIDeviceHardware is reset after
    // the new profile is in place, so nothing it holds from the previous machine is used. Call
    // this before creating a picker that should follow the machine.
    static void useMachine(const std::string& machine, const std::string& model = "iPhone") {
        DeviceProfile profile = DeviceProfile::current();
        profile.machine = machine;
        profile.model = model;
        DeviceProfile::setCurrent(profile);
        UIDeviceHardware::resetForTesting();
    }

    // A picker as the text screen's colour panel shows it: side by side, 400 x 200 at (0, 100).
    std::shared_ptr<VTCColorPickerView> showPicker(std::optional<UIColor> color) {
        // The callback captures the fixture, so the picker must not report after the fixture is
        // gone. The layout runs before returning, because the tests take touch points from the
        // frames of the plane and the bar.
        auto picker = VTCColorPickerView::create(CGRectMake(0, 100, 400, 200), color,
                                                 [this](const UIColor& c) { reports.push_back(c); });
        window->addSubview(picker);
        window->layoutIfNeeded();
        return picker;
    }
    void touch(UITouchPhase phase, CGPoint inPicker) {
        // Shifts from the picker's coordinates to the window's: the picker sits at (0, 100), so y
        // alone changes.
        window->sendTouches({{0, phase, CGPointMake(inPicker.x, inPicker.y + 100)}});
    }
    // Both phases carry the same point, so the lift picks the colour already stored and one tap
    // adds at most one report.
    void tap(CGPoint inPicker) {
        touch(UITouchPhase::Began, inPicker);
        touch(UITouchPhase::Ended, inPicker);
    }

    std::shared_ptr<UIWindow> window;
    // Filled in the order of the callbacks; its size is what shows whether a step reported at all.
    std::vector<UIColor> reports;
};

// Compares channel by channel, so a monochrome colour can match an RGB one, and allows for
// rounding in the hue conversions.
void expectColor(const UIColor& actual, const UIColor& expected, const std::string& what) {
    EXPECT_NEAR(actual.red(), expected.red(), 1e-6) << what;
    EXPECT_NEAR(actual.green(), expected.green(), 1e-6) << what;
    EXPECT_NEAR(actual.blue(), expected.blue(), 1e-6) << what;
    EXPECT_NEAR(actual.alpha(), expected.alpha(), 1e-6) << what;
}

TEST_F(VTCColorPickerViewTest, WhiteSitsAtThePlanesBottomLeftAndTheBarsBrightEnd) {
    auto picker = showPicker(UIColor::whiteColor());
    const CGRect plane = picker->hueSatImage()->frame();
    const CGRect bar = picker->gradientView()->frame();
    // The plane maps hue to x and saturation to y with 1 at the top. White has hue 0 and
    // saturation 0, hence the left edge and the bottom.
    EXPECT_EQ(picker->crossHairs()->center(), CGPointMake(plane.origin.x, CGRectGetMaxY(plane)));
    // Brightness runs from 1 at the bar's left end down to 0 at the right, so white's brightness
    // of 1 puts the indicator at the left edge.
    EXPECT_EQ(picker->brightnessIndicator()->center(), CGPointMake(bar.origin.x, CGRectGetMidY(bar)));
    const auto& stops = picker->gradientView()->gradient().colors;
    ASSERT_EQ(stops.size(), 2u);
    expectColor(stops[0], UIColor::whiteColor(), "the bar's left end");
    expectColor(stops[1], UIColor::blackColor(), "the bar's right end");
    EXPECT_TRUE(reports.empty()) << "the initial colour and the refresh report nothing";
    // The parts lie in order: the plane, the cross-hair over it, the bar, the indicator over it.
    EXPECT_FALSE(picker->crossHairs()->isHidden());
    EXPECT_EQ(picker->crossHairs()->bounds().size, CGSizeMake(38, 38));
    EXPECT_EQ(picker->brightnessIndicator()->bounds().size, CGSizeMake(16, 48));
}

TEST_F(VTCColorPickerViewTest, TouchesOnThePlaneAndTheBarPickHueSaturationAndBrightness) {
    auto picker = showPicker(UIColor::whiteColor());
    const CGRect plane = picker->hueSatImage()->frame();
    const CGRect bar = picker->gradientView()->frame();

    // The plane's top-left corner: hue 0, saturation 1, at the stored brightness 1.
    tap(plane.origin);
    // One report for two touch events: the touch down changes the colour and the lift at the same
    // point does not. The check also guards the back() calls below.
    ASSERT_EQ(reports.size(), 1u);
    expectColor(reports.back(), UIColor(1, 0, 0, 1), "top-left of the plane");
    EXPECT_EQ(picker->crossHairs()->center(), plane.origin);
    expectColor(picker->crossHairs()->backgroundColor(), UIColor(1, 0, 0, 1), "the cross-hair");

    // A third across, half way down: hue 1/3 (green) at saturation 1/2.
    tap(CGPointMake(plane.origin.x + plane.size.width / 3, CGRectGetMidY(plane)));
    expectColor(reports.back(), UIColor::colorWithHue(1.0 / 3, 0.5, 1, 1), "a third across, half way down");
    // The bar's left stop follows hue and saturation but leaves brightness out, so it equals the
    // picked colour here just because the stored brightness is still 1.
    expectColor(picker->gradientView()->gradient().colors[0], UIColor::colorWithHue(1.0 / 3, 0.5, 1, 1),
                "the bar shows the colour at full brightness");

    // The bar's ends: brightness 1 and near 0.
    const std::size_t before = reports.size();
    tap(CGPointMake(bar.origin.x, CGRectGetMidY(bar)));
    EXPECT_EQ(reports.size(), before) << "brightness 1 is the colour already stored";
    // Half a point inside, since a rectangle does not contain its right edge. The brightness is
    // the distance left to that edge over the width; a bar 146 wide would give 0.5 / 146 = 0.0034.
    tap(CGPointMake(CGRectGetMaxX(bar) - 0.5, CGRectGetMidY(bar)));
    EXPECT_NEAR(picker->currentBrightness(), 0.5 / bar.size.width, 1e-9);
    // Hue 1/3 and saturation 0.5 survive the touch on the bar, which changes brightness alone.
    expectColor(reports.back(), UIColor::colorWithHue(1.0 / 3, 0.5, 0.5 / bar.size.width, 1), "the dark end");
    EXPECT_EQ(picker->brightnessIndicator()->center(),
              CGPointMake(CGRectGetMaxX(bar) - 0.5, CGRectGetMidY(bar)));

    // Outside both: nothing.
    const std::size_t count = reports.size();
    // The first point is left of the plane and above it, the second right of the bar and above it.
    // Neither may be clamped to the nearest colour.
    tap(CGPointMake(plane.origin.x - 5, 2));
    tap(CGPointMake(CGRectGetMaxX(bar) + 2, bar.origin.y - 3));
    EXPECT_EQ(reports.size(), count);
}

TEST_F(VTCColorPickerViewTest, AGreyIsStoredAndReportedAsHueAndSaturationZeroAndOpaque) {
    auto picker = showPicker(UIColor::whiteColor());
    picker->setColor(UIColor::colorWithWhite(0.25, 0.4));
    ASSERT_EQ(reports.size(), 1u);
    // The alpha of 0.4 is dropped and the white level of 0.25 becomes the brightness, so the
    // report is an opaque RGB colour with three equal channels.
    expectColor(reports[0], UIColor(0.25, 0.25, 0.25, 1), "a grey");
    EXPECT_FALSE(reports[0].isMonochrome());
    EXPECT_NEAR(picker->currentBrightness(), 0.25, 1e-9);
    // A colour of the RGB space keeps its alpha; the same colour again reports nothing.
    picker->setColor(UIColor(0.2, 0.4, 0.6, 0.5));
    expectColor(reports.back(), UIColor(0.2, 0.4, 0.6, 0.5), "an RGB colour");
    picker->setColor(UIColor(0.2, 0.4, 0.6, 0.5));
    // Two reports in all, the grey and the first RGB colour. Setting an equal colour stays silent,
    // which keeps a caller that feeds the reported colour back from looping.
    EXPECT_EQ(reports.size(), 2u);
}

TEST_F(VTCColorPickerViewTest, WithOnlyUpdateWhenFinishedTheFingerIsFollowedAndTheLiftReports) {
    auto picker = showPicker(UIColor::whiteColor());
    picker->setOnlyUpdateColorWhenFinished(true);
    const CGRect plane = picker->hueSatImage()->frame();
    // Touch down and move shift the cross-hair without calling back, so the report list is still
    // empty while the finger is on the plane.
    touch(UITouchPhase::Began, CGPointMake(plane.origin.x + 10, plane.origin.y + 10));
    touch(UITouchPhase::Moved, CGPointMake(plane.origin.x + 40, plane.origin.y + 20));
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(picker->crossHairs()->center(), CGPointMake(plane.origin.x + 40, plane.origin.y + 20));
    touch(UITouchPhase::Ended, CGPointMake(plane.origin.x + 50, plane.origin.y + 20));
    ASSERT_EQ(reports.size(), 1u);
    // The lift is 10 points beyond the last move, so the result shows that the colour comes from
    // the lift's own position: on a plane 209 wide, 50 / 209 is about 0.239.
    EXPECT_NEAR(picker->currentHue(), 50 / plane.size.width, 1e-9);
}

TEST_F(VTCColorPickerViewTest, TheSideBySideLayoutFollowsTheDeviceClass) {
    struct Case {
        const char* machine;
        const char* model;
        double barRatio;
        float margin;
    };
    // The bar's share of the plane's height falls from 0.9 to 0.3 over the device classes; the
    // first machine also has a vertical margin of 5 instead of 10.
    const Case cases[] = {{"iPhone3,1", "iPhone", 0.9, 5},
                          {"iPhone5,1", "iPhone", 0.7, 10},
                          {"iPhone7,2", "iPhone", 0.6, 10},
                          {"iPhone8,1", "iPhone", 0.5, 10},
                          {"iPad4,1", "iPad", 0.3, 10}};
    for (const Case& c : cases) {
        // The machine is switched before the picker is created, so its ratios and margins are
        // chosen for this case.
        useMachine(c.machine, c.model);
        auto picker = VTCColorPickerView::create(CGRectMake(0, 0, 400, 200), UIColor::whiteColor(), nullptr);
        picker->layoutIfNeeded();
        EXPECT_EQ(picker->gradientHeightRatio(), c.barRatio) << c.machine;
        // 0.55f widened to double is not the same number as 0.55, so the expected value takes the
        // same path through float.
        EXPECT_EQ(picker->hueSatWidthRatio(), double(0.55f));
        // Of the 400 points 10 are kept free at both sides, which leaves 380, and the plane takes
        // 55 percent, 209. These values are floats because the frames are compared without a
        // tolerance.
        const float planeWidth = 380 * 0.55f;
        const float planeHeight = 200 - 2 * c.margin;
        const float barHeight = planeHeight * float(c.barRatio);
        EXPECT_EQ(picker->hueSatImage()->frame(), CGRectMake(10, c.margin, planeWidth, planeHeight))
            << c.machine;
        // For iPhone7,2 the plane is 180 high and the bar 180 * 0.6 = 108, so it starts at y =
        // (200 - 108) / 2 = 46. It runs from x = 10 + 209 + 25 = 244 over 171 - 25 = 146 points
        // and ends at 390, 10 short of the edge.
        EXPECT_EQ(picker->gradientView()->frame(),
                  CGRectMake(10 + planeWidth + 25, (200 - barHeight) / 2, 380 * (1 - 0.55f) - 25, barHeight))
            << c.machine;
    }
}

TEST_F(VTCColorPickerViewTest, TheStackedLayoutUsesItsRectanglesOrTheDefaults) {
    auto picker = VTCColorPickerView::create(CGRectMake(0, 0, 300, 400), UIColor::whiteColor(), nullptr);
    picker->setUseOriginalLayout(true);
    picker->layoutIfNeeded();
    // The defaults stack the parts with 10 points around and between them: 10 + 330 + 10 = 350 is
    // the bar's top, and 350 + 40 + 10 = 400 the full height.
    EXPECT_EQ(picker->hueSatImage()->frame(), CGRectMake(10, 10, 280, 330));
    EXPECT_EQ(picker->gradientView()->frame(), CGRectMake(10, 350, 280, 40));

    picker->adjustLeftHueRightGradient();
    // The first layout has already been done, so it is marked as stale again; layoutIfNeeded could
    // otherwise leave the old frames.
    picker->setNeedsLayout();
    picker->layoutIfNeeded();
    // The plane takes the left half at full height. The bar starts 20 points after it and fills
    // the rest, 300 - 170 = 130, from y = 120 with a height of 160.
    EXPECT_EQ(picker->hueSatImage()->frame(), CGRectMake(0, 0, 150, 400));
    EXPECT_EQ(picker->gradientView()->frame(), CGRectMake(170, 0.3f * 400, 130, 0.4f * 400));
}

TEST_F(VTCColorPickerViewTest, TheTintColoursTheFramesAndTheIndicatorButNotTheView) {
    auto picker = showPicker(UIColor::whiteColor());
    // Read before the tint is set, to show that tintColor() still answers with the inherited
    // colour afterwards.
    const UIColor inherited = picker->tintColor();
    picker->setTintColor(UIColor::redColor());
    EXPECT_EQ(picker->hueSatImage()->layer().borderColor(), UIColor::redColor());
    EXPECT_EQ(picker->gradientView()->layer().borderColor(), UIColor::redColor());
    EXPECT_EQ(picker->tintColor(), inherited);
    auto indicator = picker->brightnessIndicator()->image();
    ASSERT_TRUE(indicator);
    // The guide is white inside a grey rim: tinted, its middle is the tint.
    expectPixelNear(pixelAt(indicator, indicator->pixelWidth() / 2, indicator->pixelHeight() / 2),
                    {255, 0, 0, 255}, 3);
}

TEST_F(VTCColorPickerViewTest, TintingKeepsTransparencyAndMultipliesTheShades) {
    // Not opaque and at scale 1: column 0 is painted white, column 1 grey, and columns 2 and 3
    // stay transparent.
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(4, 2), false, 1);
    auto context = UIGraphicsGetCurrentContext();
    CGContextSetFillColorWithColor(context, UIColor::whiteColor());
    CGContextFillRect(context, CGRectMake(0, 0, 1, 2));
    CGContextSetFillColorWithColor(context, UIColor::grayColor());
    CGContextFillRect(context, CGRectMake(1, 0, 1, 2));
    // The picture has to be taken before the context is ended, as the end call drops the bitmap.
    auto source = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();

    auto tinted = UIImageVTC::vtc_tintImageWithColor(source, UIColor(0, 0.5, 1, 1));
    ASSERT_TRUE(tinted);
    EXPECT_EQ(tinted->size(), CGSizeMake(4, 2));
    // The tinted picture may have another scale than its source, so points are turned into pixels
    // with its own scale. Column 1 at scale 2 is sampled at pixel 2 + 1 = 3, the middle of that
    // point.
    const int scale = int(tinted->scale());
    expectPixelNear(pixelAt(tinted, scale / 2, scale / 2), {0, 128, 255, 255}, 3);
    // Grey at about 128 times the tint (0, 0.5, 1) gives (0, 64, 128); the tolerance of 3 absorbs
    // rounding.
    expectPixelNear(pixelAt(tinted, scale + scale / 2, scale / 2), {0, 64, 128, 255}, 3);
    // A transparent pixel must stay exactly empty, hence no tolerance: the tint must not fill the
    // picture's whole rectangle.
    expectPixelNear(pixelAt(tinted, 3 * scale + scale / 2, scale / 2), {0, 0, 0, 0}, 0);
    EXPECT_EQ(UIImageVTC::vtc_tintImageWithColor(nullptr, UIColor::redColor()), nullptr);
}

} // namespace
