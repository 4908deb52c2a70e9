// The filter catalogue: its table of 121 rows, the slider rules and the delegate callbacks.

#include "drawing/FilterCatalogue/GPUShowcaseFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "drawing/FilterCatalogue/GPUShowcaseFilterDelegate.h"
#include "platform/core/Log.h"
#include "platform/graphics/CATransform3D.h"
#include "platform/graphics/UIImage.h"
#include "platform/imagefilter/ShaderFilter.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UISlider.h"
#include "support/LogCapture.h"
#include "support/PixelExpectations.h"

namespace {

// How the slider's value reaches the filter: as it is, rounded to a count, as an (x, y) pair, by a rule of
// its own (checked one by one below), or not at all.
enum class Drive { Plain, Rounded, Pair, Special, None };

// What one type must produce once set up. The slider has two flags because being visible and
// having numbers are separate: types 35, 88 and 121 get a range while their slider stays hidden.
struct Row {
    GPUShowcaseFilterType type;
    // The title "None" also tells the table test that no filter may exist for the type.
    const char* title;
    bool shown;
    // When false, the three numbers below are ignored and the slider must still have its own
    // defaults: 0 to 1, standing at 0.
    bool setsSlider;
    float minimum;
    float maximum;
    float initial;
    // Kept as 0 or 1 rather than a bool because it is compared as text with the end of the
    // "NeedSecondImage=" log line.
    int needsSecondImage;
    Drive drive;
    // The filter parameter read back after the slider moves. It is used for Plain, Rounded and
    // Pair rows; the other two kinds leave it empty.
    const char* parameter;
};

// One row per type from 1 to 121. Titles don't identify a type, since 63 and 90 share one, as do
// 68 and 69, so failures are traced by number. A row that changes from Special to another drive
// also needs a parameter name, because the table test then reads it back.
const Row kRows[] = {
    {1, "Saturation", true, true, 0, 2, 1, 0, Drive::Plain, "saturation"},
    {2, "Contrast", true, true, 0, 4, 1, 0, Drive::Plain, "contrast"},
    {3, "Brightness", true, true, -1, 1, 0, 0, Drive::Plain, "brightness"},
    {4, "Levels", true, true, 0, 1, 0, 0, Drive::Special, ""},
    {5, "Exposure", true, true, -4, 4, 0, 0, Drive::Plain, "exposure"},
    {6, "RGB", true, true, 0, 2, 1, 0, Drive::Plain, "green"},
    {7, "Hue", true, true, 0, 360, 90, 0, Drive::Plain, "hue"},
    {8, "White Balance", true, true, 2500, 7500, 5000, 0, Drive::Plain, "temperature"},
    {9, "Monochrome", true, true, 0, 1, 1, 0, Drive::Plain, "intensity"},
    {10, "False Color", false, false, 0, 0, 0, 0, Drive::None, ""},
    {11, "Sharpen", true, true, -10, 15, 6, 0, Drive::Plain, "sharpness"},
    {12, "Unsharp Mask", true, true, 0, 5, 1, 0, Drive::Plain, "intensity"},
    {13, "Transform (2-D)", true, true, 0, 6.28f, 2, 0, Drive::Special, ""},
    {14, "Transform (3-D)", true, true, 0, 6.28f, 0.75f, 0, Drive::Special, ""},
    {15, "Crop", true, true, 0.2f, 1, 0.5f, 0, Drive::Special, ""},
    {16, "Mask", false, false, 0, 0, 0, 1, Drive::None, ""},
    {17, "Gamma", true, true, 0, 3, 1, 0, Drive::Plain, "gamma"},
    {18, "Tone curve", true, true, 0, 1, 0.5f, 0, Drive::Special, ""},
    {19, "Highlights and Shadows", true, true, 0, 1, 1, 0, Drive::Plain, "highlights"},
    {20, "Haze / UV", true, true, -0.2f, 0.2f, 0.2f, 0, Drive::Plain, "distance"},
    {21, "Sepia Tone", true, true, 0, 1, 1, 0, Drive::Plain, "intensity"},
    {22, "Amatorka (Lookup)", false, false, 0, 0, 0, 0, Drive::None, ""},
    {23, "Miss Etikate (Lookup)", false, false, 0, 0, 0, 0, Drive::None, ""},
    {24, "Soft Elegance (Lookup)", false, false, 0, 0, 0, 0, Drive::None, ""},
    {25, "Color Invert", false, false, 0, 0, 0, 0, Drive::None, ""},
    {26, "Grayscale", false, false, 0, 0, 0, 0, Drive::None, ""},
    {27, "Histogram", true, true, 4, 32, 16, 0, Drive::Rounded, "downsamplingFactor"},
    {28, "Histogram Equalization", true, true, 4, 32, 16, 0, Drive::Rounded, "downsamplingFactor"},
    {29, "Average Color", false, false, 0, 0, 0, 0, Drive::None, ""},
    {30, "Luminosity", false, false, 0, 0, 0, 0, Drive::None, ""},
    {31, "Luminance Threshold", true, true, 0, 1, 0.5f, 0, Drive::Plain, "threshold"},
    {32, "Adaptive Threshold", true, true, 1, 20, 5, 0, Drive::Plain, "blurRadiusInPixels"},
    {33, "Avg. Lum. Threshold", true, true, 0, 2, 1, 0, Drive::Plain, "thresholdMultiplier"},
    {34, "Pixellate", true, true, 0.005f, 0.04f, 0.02f, 0, Drive::Plain, "fractionalWidthOfAPixel"},
    {35, "Polar Pixellate", false, true, -0.1f, 0.1f, 0.05f, 0, Drive::Pair, "pixelSize"},
    {36, "Pixellate (position)", true, true, 0, 0.5f, 0.25f, 0, Drive::Plain, "radius"},
    {37, "Polka Dot", true, true, 0.005f, 0.04f, 0.02f, 0, Drive::Plain, "fractionalWidthOfAPixel"},
    {38, "Halftone", true, true, 0.002f, 0.02f, 0.01f, 0, Drive::Plain, "fractionalWidthOfAPixel"},
    {39, "Crosshatch", true, true, 0.01f, 0.06f, 0.03f, 0, Drive::Plain, "crossHatchSpacing"},
    {40, "Sobel Edge Detection", true, true, 0, 1, 0.25f, 0, Drive::Plain, "edgeStrength"},
    {41, "Prewitt Edge Detection", true, true, 0, 1, 1, 0, Drive::Plain, "edgeStrength"},
    {42, "Canny Edge Detection", true, true, 0, 1, 1, 0, Drive::Plain, "blurTexelSpacingMultiplier"},
    {43, "Threshold Edge Detection", true, true, 0, 1, 0.25f, 0, Drive::Plain, "threshold"},
    {44, "XY Derivative", false, false, 0, 0, 0, 0, Drive::None, ""},
    {45, "Harris Corner Detection", true, true, 0.01f, 0.7f, 0.2f, 0, Drive::Plain, "threshold"},
    {46, "Noble Corner Detection", true, true, 0.01f, 0.7f, 0.2f, 0, Drive::Plain, "threshold"},
    {47, "Shi-Tomasi Feature Detection", true, true, 0.01f, 0.7f, 0.2f, 0, Drive::Plain, "threshold"},
    {48, "Line Detection", true, true, 0.2f, 1, 0.6f, 0, Drive::Plain, "lineDetectionThreshold"},
    {49, "Image Buffer", false, false, 0, 0, 0, 0, Drive::None, ""},
    {50, "Low Pass", true, true, 0, 1, 0.5f, 0, Drive::Plain, "filterStrength"},
    {51, "High Pass", true, true, 0, 1, 0.5f, 0, Drive::Plain, "filterStrength"},
    {52, "Motion Detector", true, true, 0, 0.5f, 0.1f, 0, Drive::Plain, "lowPassFilterStrength"},
    {53, "Sketch", true, true, 0, 1, 0.25f, 0, Drive::Plain, "edgeStrength"},
    {54, "Threshold Sketch", true, true, 0, 1, 0.25f, 0, Drive::Plain, "threshold"},
    {55, "Toon", false, false, 0, 0, 0, 0, Drive::None, ""},
    {56, "Smooth Toon", true, true, 1, 6, 1, 0, Drive::Plain, "blurRadiusInPixels"},
    {57, "Tilt Shift", true, true, 0.2f, 0.8f, 0.5f, 0, Drive::Special, ""},
    {58, "CGA Colorspace", false, false, 0, 0, 0, 0, Drive::None, ""},
    {59, "Posterize", true, true, 1, 20, 10, 0, Drive::Rounded, "colorLevels"},
    {60, "3x3 Convolution", false, false, 0, 0, 0, 0, Drive::None, ""},
    {61, "Emboss", true, true, 0, 8, 1, 0, Drive::Plain, "intensity"},
    {62, "Laplacian", false, false, 0, 0, 0, 0, Drive::None, ""},
    {63, "Chroma Key (Green)", true, true, 0, 1, 0.4f, 1, Drive::Plain, "thresholdSensitivity"},
    {64, "Kuwahara", true, true, 3, 12, 3, 0, Drive::Rounded, "radius"},
    {65, "Kuwahara (Radius 3)", false, false, 0, 0, 0, 0, Drive::None, ""},
    {66, "Vignette", true, true, 0.5f, 0.9f, 0.75f, 0, Drive::Plain, "vignetteEnd"},
    {67, "Gaussian Blur", true, true, 5, 30, 17, 0, Drive::Plain, "blurRadiusInPixels"},
    {68, "Selective Blur", true, true, 0, 0.75f, 0.125f, 0, Drive::Plain, "excludeCircleRadius"},
    {69, "Selective Blur", true, true, 0, 0.75f, 0.125f, 0, Drive::Plain, "blurCircleRadius"},
    {70, "Box Blur", true, true, 0, 24, 2, 0, Drive::Plain, "blurRadiusInPixels"},
    {71, "Median", false, false, 0, 0, 0, 0, Drive::None, ""},
    {72, "Bilateral Blur", true, true, 0, 4, 1, 0, Drive::Plain, "distanceNormalizationFactor"},
    {73, "Motion Blur", true, true, 0, 180, 90, 0, Drive::Plain, "blurAngle"},
    {74, "Zoom Blur", true, true, 0, 2.5f, 1, 0, Drive::Plain, "blurSize"},
    {75, "iOS 7 Blur", false, false, 0, 0, 0, 0, Drive::None, ""},
    {76, "Swirl", true, true, 0.05f, 1.5f, 0.5f, 0, Drive::Plain, "angle"},
    {77, "Bulge", true, true, -1, 1, 0.5f, 0, Drive::Plain, "scale"},
    {78, "Pinch", true, true, -2, 2, 0.5f, 0, Drive::Plain, "scale"},
    {79, "Sphere Refraction", true, true, 0, 1, 0.15f, 0, Drive::Plain, "radius"},
    {80, "Glass Sphere", true, true, 0, 1, 0.15f, 0, Drive::Plain, "radius"},
    {81, "Stretch", false, false, 0, 0, 0, 0, Drive::None, ""},
    {82, "Dilation", false, false, 0, 0, 0, 0, Drive::None, ""},
    {83, "Erosion", false, false, 0, 0, 0, 0, Drive::None, ""},
    {84, "Opening", false, false, 0, 0, 0, 0, Drive::None, ""},
    {85, "Closing", false, false, 0, 0, 0, 0, Drive::None, ""},
    {86, "Perlin Noise", true, true, 1, 30, 8, 0, Drive::Plain, "scale"},
    {87, "Voronoi", false, false, 0, 0, 0, 1, Drive::None, ""},
    {88, "Mosaic", false, true, 0.002f, 0.05f, 0.025f, 0, Drive::Pair, "displayTileSize"},
    {89, "Local Binary Pattern", true, true, 0.5f, 5, 1, 0, Drive::Special, ""},
    {90, "Chroma Key (Green)", true, true, 0, 1, 0.4f, 1, Drive::Plain, "thresholdSensitivity"},
    {91, "Normal Blend", false, false, 0, 0, 0, 1, Drive::None, ""},
    {92, "None", false, false, 0, 0, 0, 0, Drive::None, ""},
    {93, "Alpha Blend", true, true, 0, 1, 1, 1, Drive::Plain, "mix"},
    {94, "None", false, false, 0, 0, 0, 0, Drive::None, ""},
    {95, "Add Blend", false, false, 0, 0, 0, 1, Drive::None, ""},
    {96, "Divide Blend", false, false, 0, 0, 0, 1, Drive::None, ""},
    {97, "Multiply Blend", false, false, 0, 0, 0, 1, Drive::None, ""},
    {98, "Overlay Blend", false, false, 0, 0, 0, 1, Drive::None, ""},
    {99, "Lighten Blend", false, false, 0, 0, 0, 1, Drive::None, ""},
    {100, "Darken Blend", false, false, 0, 0, 0, 1, Drive::None, ""},
    {101, "Dissolve Blend", true, true, 0, 1, 0.5f, 1, Drive::Plain, "mix"},
    {102, "Screen Blend", false, false, 0, 0, 0, 1, Drive::None, ""},
    {103, "Color Burn Blend", false, false, 0, 0, 0, 1, Drive::None, ""},
    {104, "Color Dodge Blend", false, false, 0, 0, 0, 1, Drive::None, ""},
    {105, "Linear Burn Blend", false, false, 0, 0, 0, 1, Drive::None, ""},
    {106, "Difference Blend", false, false, 0, 0, 0, 1, Drive::None, ""},
    {107, "Subtract Blend", false, false, 0, 0, 0, 1, Drive::None, ""},
    {108, "Exclusion Blend", false, false, 0, 0, 0, 1, Drive::None, ""},
    {109, "Hard Light Blend", false, false, 0, 0, 0, 1, Drive::None, ""},
    {110, "Soft Light Blend", false, false, 0, 0, 0, 1, Drive::None, ""},
    {111, "Color Blend", false, false, 0, 0, 0, 1, Drive::None, ""},
    {112, "Hue Blend", false, false, 0, 0, 0, 1, Drive::None, ""},
    {113, "Saturation Blend", false, false, 0, 0, 0, 1, Drive::None, ""},
    {114, "Luminosity Blend", false, false, 0, 0, 0, 1, Drive::None, ""},
    {115, "Poisson Blend", true, true, 0, 1, 0.5f, 1, Drive::Plain, "mix"},
    {116, "Opacity Adjustment", true, true, 0, 1, 1, 1, Drive::Plain, "opacity"},
    {117, "Custom", false, false, 0, 0, 0, 0, Drive::None, ""},
    {118, "UI Element", false, false, 0, 0, 0, 0, Drive::None, ""},
    {119, "None", false, false, 0, 0, 0, 0, Drive::None, ""},
    {120, "Filter Group", true, true, 0, 0.3f, 0.05f, 0, Drive::Special, ""},
    {121, "Face Detection", false, true, 0, 2, 1, 0, Drive::None, ""},
};

// A delegate that writes both callbacks into one list, so a test can check their order as well as
// whether they came.
class Recorder : public GPUShowcaseFilterDelegate {
public:
    // Lets a test make the delegate decline the first callback while still answering the second.
    bool respondsToFilterSettingsSliderValueChanged() const override { return answersChanged; }
    void filterSettingsSliderValueChanged() override { calls.push_back("changed"); }
    bool respondsToRefilterWithResult() const override { return true; }
    // Notes the call and keeps the result, so its pixels can be read after the slider action has
    // returned.
    void refilterWithResult(const std::shared_ptr<UIImage>& result) override {
        calls.push_back("refilter");
        last = result;
    }
    bool answersChanged = true;
    std::vector<std::string> calls;
    // A strong reference: the refiltered picture lives on here even when the catalogue lets go of
    // it.
    std::shared_ptr<UIImage> last;
};

// Finds the first Info message that begins with "NeedSecondImage=". Searching backwards from
// position 0 can match only at the start, so a message with the words further in is passed over.
std::string needLine(const LogCapture& log) {
    for (const auto& m : log.messages(LogFlagInfo))
        if (m.rfind("NeedSecondImage=", 0) == 0) return m;
    // With no such line the result is empty, which can't equal the expected text, so a missing log
    // line fails the test.
    return "";
}

TEST(GPUShowcaseFilterTest, EveryTypeSetsUpItsTitleSliderAndParameter) {
    // Copied so that three types outside the table can be added: one below zero, zero itself and
    // one past the end. They must behave like the "None" rows.
    std::vector<Row> rows(std::begin(kRows), std::end(kRows));
    for (GPUShowcaseFilterType type : {-1, 0, 122})
        rows.push_back({type, "None", false, false, 0, 0, 0, 0, Drive::None, ""});
    for (const Row& row : rows) {
        // Names the type in a failure, since the checks below are shared by the whole table.
        SCOPED_TRACE(testing::Message() << "type " << row.type);
        // A new catalogue and slider per row, because a slider that already has numbers keeps them
        // and would carry one row's range into the next.
        auto catalogue = GPUShowcaseFilter::create();
        auto slider = UISlider::create();
        // Has to exist before the set-up, which writes the line that needLine looks for.
        LogCapture log(true);
        catalogue->setupFilterWithType(row.type, slider);
        EXPECT_EQ(catalogue->filterName(), row.title);
        EXPECT_EQ(catalogue->filterType(), row.type);
        EXPECT_EQ(slider->isHidden(), !row.shown);
        EXPECT_EQ(needLine(log), "NeedSecondImage=" + std::to_string(row.needsSecondImage));
        // Holds both ways: a "None" row must have no filter, and a row with another title must
        // have one.
        EXPECT_EQ(catalogue->filter() == nullptr, std::string(row.title) == "None");
        // For a row without slider numbers these three checks expect an untouched slider, with
        // range 0 to 1 and value 0.
        EXPECT_FLOAT_EQ(slider->minimumValue(), row.setsSlider ? row.minimum : 0);
        EXPECT_FLOAT_EQ(slider->maximumValue(), row.setsSlider ? row.maximum : 1);
        EXPECT_FLOAT_EQ(slider->value(), row.setsSlider ? row.initial : 0);
        // None rows have nothing to read back and Special rows are checked in the next test.
        // Leaving here also keeps the "None" types, whose filter is null, away from the
        // dereference below.
        if (row.drive == Drive::None || row.drive == Drive::Special) continue;
        // A value between the row's numbers that rounds up, so that rounding is seen.
        float v = row.minimum + 0.37f * (row.maximum - row.minimum);
        slider->setValue(v);
        // Reads the value back so that the checks compare with what the slider really holds, not
        // with what was asked of it.
        v = slider->value();
        // Carries the slider's value into the filter directly, without a touch event and without
        // the delegate.
        catalogue->updateFilterFromSliderWithoutCallback(slider.get());
        auto& filter = *catalogue->filter();
        if (row.drive == Drive::Plain) {
            EXPECT_FLOAT_EQ(filter.floatValue(row.parameter), v);
        }
        if (row.drive == Drive::Rounded) {
            // For type 27 the slider stands at 4 + 0.37 * 28 = 14.36 and the filter must hold 14.
            // A filter given the plain value would fail.
            EXPECT_FLOAT_EQ(filter.floatValue(row.parameter), std::round(v));
        }
        if (row.drive == Drive::Pair) {
            // One slider value fills both x and y. For type 35 that is -0.1 + 0.37 * 0.2 = -0.026
            // twice.
            EXPECT_EQ(filter.vectorValue(row.parameter), (std::vector<float>{v, v}));
        }
    }
}

// The rows whose slider drives a rule of its own, at a value v, against the value read back.
TEST(GPUShowcaseFilterTest, SpecialRowsDriveTheirParameterByTheirRule) {
    auto catalogue = GPUShowcaseFilter::create();
    // Sets up a type, moves its slider to v and hands back the catalogue's current filter. The
    // reference belongs to the catalogue, so each block below finishes reading before driveAt is
    // called again.
    auto driveAt = [&](GPUShowcaseFilterType type, float v) -> ImageFilter& {
        auto slider = UISlider::create(); // fresh, so that it takes the row's range
        catalogue->setupFilterWithType(type, slider);
        slider->setValue(v);
        catalogue->updateFilterFromSliderWithoutCallback(slider.get());
        return *catalogue->filter();
    };
    auto& levels = driveAt(4, 0.3f);
    // The slider moves the lower level of the three channels together; the middle level and the
    // top output stay at 1.
    EXPECT_EQ(levels.vectorValue("levelMinimum"), (std::vector<float>{0.3f, 0.3f, 0.3f}));
    EXPECT_EQ(levels.vectorValue("levelMiddle"), (std::vector<float>{1, 1, 1}));
    EXPECT_EQ(levels.vectorValue("maxOutput"), (std::vector<float>{1, 1, 1}));

    auto& rotation = driveAt(13, 1.5f);
    auto r = rotation.vectorValue("affineTransform");
    // Stops the test before the indexing below if the transform has another size.
    ASSERT_EQ(r.size(), 6u);
    // The value is an angle in radians, which fits the row's range of 0 to 6.28, about one full
    // turn. The first entries of a rotation are cos, sin and -sin; the sign of the third shows the
    // direction of the turn.
    EXPECT_NEAR(r[0], std::cos(1.5), 1e-6);
    EXPECT_NEAR(r[1], std::sin(1.5), 1e-6);
    EXPECT_NEAR(r[2], -std::sin(1.5), 1e-6);

    // T(v): perspective entries 0.4, scaled by 0.75, then turned about y.
    auto& perspective = driveAt(14, 1.0f);
    CATransform3D t = CATransform3DIdentity;
    t.m33 = 0.4;
    t.m34 = 0.4;
    // The order matters. Each call puts its step in front of what t already holds, so a point is
    // turned first, then scaled, then given perspective. Swapping the steps with the perspective
    // would change the fourth column.
    t = CATransform3DRotate(CATransform3DScale(t, 0.75, 0.75, 0.75), 1.0, 0, 1, 0);
    auto m = perspective.vectorValue("transform3D");
    // Both the loop and the check of entry 3 index into m, so its size is settled first.
    ASSERT_EQ(m.size(), 16u);
    // Goes row by row from m11 to m44, which makes entry 3 the field m14.
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(m[size_t(i)], (&t.m11)[i], 1e-6) << "entry " << i;
    // Turning puts -sin(1) into m13, the scale makes it 0.75 times that, and m34 = 0.4 carries it
    // into m14: about -0.841 * 0.75 * 0.4 = -0.252. Without the turn this entry would be 0.
    EXPECT_NEAR(m[3], -std::sin(1.0) * 0.4 * 0.75, 1e-6); // the perspective that turning brings in

    // The crop keeps its origin and full width; the slider sets the height alone.
    EXPECT_EQ(driveAt(15, 0.6f).vectorValue("cropRegion"), (std::vector<float>{0, 0, 1, 0.6f}));
    // The six numbers are three (x, y) points. The slider lifts the middle one, at x = 0.5, while
    // the ends stay at (0, 0) and (1, 0.75).
    EXPECT_EQ(driveAt(18, 0.2f).vectorValue("blueControlPoints"),
              (std::vector<float>{0, 0, 0.5f, 0.2f, 1, 0.75f}));

    auto& tilt = driveAt(57, 0.5f);
    // The slider is the middle of the sharp band, which reaches 0.1 to either side: 0.5 gives 0.4
    // and 0.6.
    EXPECT_FLOAT_EQ(tilt.floatValue("topFocusLevel"), 0.4f);
    EXPECT_FLOAT_EQ(tilt.floatValue("bottomFocusLevel"), 0.6f);

    auto& pattern = driveAt(89, 2.0f);
    // The expected steps are worked out from the main screen at run time, so the test holds for
    // whatever size the host reports.
    CGRect screen = UIScreen::mainScreen().bounds();
    // The value is divided by the screen's width and height separately, so on a screen that isn't
    // square the two steps differ.
    EXPECT_FLOAT_EQ(pattern.floatValue("texelWidth"), float(2.0 / screen.size.width));
    EXPECT_FLOAT_EQ(pattern.floatValue("texelHeight"), float(2.0 / screen.size.height));

    // A cast to a reference throws when the filter is not a group, which fails the test here
    // rather than at a later index.
    auto& group = dynamic_cast<FilterGroup&>(driveAt(120, 0.2f));
    // The slider reaches through the group to its second filter; the first stays the sepia one.
    EXPECT_FLOAT_EQ(group.filterAtIndex(1)->floatValue("fractionalWidthOfAPixel"), 0.2f);
    EXPECT_EQ(group.filterAtIndex(0)->name(), "sepia");
}

TEST(GPUShowcaseFilterTest, SliderRulesOfTheSetUp) {
    auto catalogue = GPUShowcaseFilter::create();
    // A fresh slider takes the row's numbers.
    auto fresh = UISlider::create();
    catalogue->setupFilterWithType(8, fresh);
    EXPECT_FLOAT_EQ(fresh->minimumValue(), 2500);
    EXPECT_FLOAT_EQ(fresh->maximumValue(), 7500);
    EXPECT_FLOAT_EQ(fresh->value(), 5000);
    EXPECT_FALSE(fresh->isHidden());
    // The set-up itself passes the initial value to the filter; no slider event or update call has
    // happened yet.
    EXPECT_FLOAT_EQ(catalogue->filter()->floatValue("temperature"), 5000);
    // A configured slider keeps its range and value, and the filter follows it.
    auto configured = UISlider::create();
    // Changing the maximum before the set-up is what makes this slider differ from a fresh one.
    // Type 1 would otherwise give it 0 to 2 at 1.
    configured->setMaximumValue(10);
    configured->setValue(3);
    catalogue->setupFilterWithType(1, configured);
    EXPECT_FLOAT_EQ(configured->minimumValue(), 0);
    EXPECT_FLOAT_EQ(configured->maximumValue(), 10);
    EXPECT_FLOAT_EQ(configured->value(), 3);
    // The filter takes 3 although the row's own maximum is 2: a configured slider's value isn't
    // clamped to the row.
    EXPECT_FLOAT_EQ(catalogue->filter()->floatValue("saturation"), 3);
    // The range stays across types: white balance then saturation on one slider gives saturation 5000.
    catalogue->setupFilterWithType(1, fresh);
    EXPECT_FLOAT_EQ(catalogue->filter()->floatValue("saturation"), 5000);
    // Hidden rows still set their numbers; 121's slider drives nothing.
    for (auto [type, value] : {std::pair<int, float>{35, 0.05f}, {88, 0.025f}, {121, 1.0f}}) {
        auto slider = UISlider::create();
        catalogue->setupFilterWithType(type, slider);
        EXPECT_TRUE(slider->isHidden()) << type;
        EXPECT_FLOAT_EQ(slider->value(), value) << type;
    }
    // This is the slider of type 121 from the loop's last pass. The loop's own variable is gone,
    // so the catalogue must have kept it alive for this call to give something usable.
    auto slider = catalogue->filterSettingsSlider();
    slider->setValue(1.8f);
    catalogue->updateFilterFromSliderWithoutCallback(slider.get());
    // The filter of type 121 has a saturation, and the slider's 1.8 lies within its range, so a
    // value still at 1 shows that the update left it alone.
    EXPECT_FLOAT_EQ(catalogue->filter()->floatValue("saturation"), 1);
    // Colour levels are rounded halves away from zero.
    for (auto [v, levels] : {std::pair<float, float>{10.5f, 11}, {10.49f, 10}, {1.5f, 2}}) {
        auto posterize = UISlider::create();
        catalogue->setupFilterWithType(59, posterize);
        posterize->setValue(v);
        catalogue->updateFilterFromSliderWithoutCallback(posterize.get());
        EXPECT_FLOAT_EQ(catalogue->filter()->floatValue("colorLevels"), levels) << v;
    }
}

TEST(GPUShowcaseFilterTest, TypesWithoutAFilterGiveTheImageBack) {
    auto catalogue = GPUShowcaseFilter::create();
    auto image = solidImage(4, 4, {10, 20, 30, 255});
    // Types 92, 94 and 119 are "None" rows inside the table; the other three lie outside it. Both
    // kinds must behave alike.
    for (GPUShowcaseFilterType type : {0, 92, 94, 119, -5, 200}) {
        auto slider = UISlider::create();
        // Compares pointers: the caller gets its own picture back, not a copy.
        EXPECT_EQ(catalogue->filterImage(image, type, slider), image) << type;
        EXPECT_EQ(catalogue->filterName(), "None");
        EXPECT_TRUE(slider->isHidden());
        slider->setValue(0.7f);
        slider->sendActionsForControlEvents(UIControlEventTouchUpInside); // changes nothing, fails nothing
    }
    // A missing picture with a type that does have a filter, and no slider either: the answer is
    // null rather than a failure.
    EXPECT_EQ(catalogue->filterImage(nullptr, 21, nullptr), nullptr);
}

TEST(GPUShowcaseFilterTest, LiftingTheSliderUpdatesThenCallsBackInOrder) {
    auto catalogue = GPUShowcaseFilter::create();
    // The test keeps its own reference to the recorder, so the calls can be read whatever the
    // catalogue does with the delegate.
    auto recorder = std::make_shared<Recorder>();
    catalogue->setDelegate(recorder);
    auto slider = UISlider::create();
    auto image = solidImage(8, 8, {200, 100, 50, 255});
    // Besides filtering, this call hands the catalogue the picture that a later lift of the slider
    // filters again.
    catalogue->filterImage(image, 1, slider);
    // Set up twice with the same slider: the action is still registered once.
    catalogue->filterImage(image, 1, slider);
    slider->setValue(0);
    slider->sendActionsForControlEvents(UIControlEventValueChanged); // moving without lifting
    // The slider stands at 0 while the filter still has the initial 1, so dragging alone costs no
    // filter pass.
    EXPECT_FLOAT_EQ(catalogue->filter()->floatValue("saturation"), 1);
    EXPECT_TRUE(recorder->calls.empty());
    slider->sendActionsForControlEvents(UIControlEventTouchUpInside);
    // The filter has the new value by the time the action returns, and the picture recorded by the
    // delegate was made with it.
    EXPECT_FLOAT_EQ(catalogue->filter()->floatValue("saturation"), 0);
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"changed", "refilter"}));
    ASSERT_NE(recorder->last, nullptr);
    // Saturation 0: the luminance grey of (200, 100, 50).
    int grey = int(std::lround(0.2125 * 200 + 0.7154 * 100 + 0.0721 * 50));
    const auto& p = recorder->last->pixels();
    // The grey is 42.5 + 71.54 + 3.605 = 117.645, rounded to 118. One step either way is allowed
    // for rounding inside the filter.
    EXPECT_NEAR(p[0], grey, 1);
    EXPECT_NEAR(p[1], grey, 1);
    // Emptied so that the next comparison sees the calls of the next lift alone.
    recorder->calls.clear();
    slider->setValue(2);
    // Lifting the finger away from the slider has to count as well, or the picture would keep an
    // older value than the slider shows.
    slider->sendActionsForControlEvents(UIControlEventTouchUpOutside);
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"changed", "refilter"}));
    // Once the picture is gone, nothing is refiltered.
    recorder->calls.clear();
    // This was the last strong reference, so the null answer below shows that the catalogue holds
    // the picture weakly. A caller that wants refiltering must keep its picture alive.
    image.reset();
    EXPECT_EQ(catalogue->image(), nullptr);
    slider->sendActionsForControlEvents(UIControlEventTouchUpInside);
    // The first callback tells of the slider and needs no picture; the second has nothing to
    // deliver and is left out.
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"changed"}));
}

TEST(GPUShowcaseFilterTest, ADelegateOfRefilterOnlyWithoutImageHearsNothing) {
    auto catalogue = GPUShowcaseFilter::create();
    auto recorder = std::make_shared<Recorder>();
    // With the first callback declined, the second is the only one that could still arrive.
    recorder->answersChanged = false;
    catalogue->setDelegate(recorder);
    auto slider = UISlider::create();
    // Only sets the filter up, so the catalogue has no picture, unlike after filterImage.
    catalogue->setupFilterWithType(21, slider);
    slider->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_TRUE(recorder->calls.empty());
}

TEST(GPUShowcaseFilterTest, SharedInstancesAreOnePerClass) {
    EXPECT_EQ(GPUShowcaseFilter::sharedInstance(), GPUShowcaseFilter::sharedInstance());
    // Objects from create() are separate from the shared one, which is why the tests above can't
    // disturb it.
    EXPECT_NE(GPUShowcaseFilter::sharedInstance(), GPUShowcaseFilter::create());
}

} // namespace
