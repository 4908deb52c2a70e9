/*
 * Turns a numeric filter type into a ready image filter and ties a slider to one of its
 * parameters. A static table gives a type its title, maker, slider numbers and slider action.
 * Set-up finds the row, builds the filter, decides whose numbers the slider keeps and pushes the
 * slider's value into the filter. A later touch-up runs the action of the current row again and
 * then calls the delegate, which may also receive the held image filtered anew. Type, filter,
 * slider and image are shared state, so a set-up replaces what the previous caller of the same
 * object was using.
 */
#include "drawing/FilterCatalogue/GPUShowcaseFilter.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

#include "drawing/FilterCatalogue/GPUShowcaseFilterDelegate.h"
#include "drawing/GLUtility.h"
#include "platform/core/Bundle.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"
#include "platform/graphics/CATransform3D.h"
#include "platform/graphics/UIImage.h"
#include "platform/imagefilter/FilterOperations.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UISlider.h"

namespace {

using namespace FilterOperations;

// How a row's filter is made, and how the slider's value reaches it once made.
using FilterMaker = std::function<std::shared_ptr<ImageFilter>()>;
using SliderAction = std::function<void(ImageFilter&, float value)>;

// The numbers set-up gives the slider.
struct Slider {
    float minimum;
    float maximum;
    float initial;
    bool shown = true; // false: the numbers are set, yet the slider stays hidden
};

// One catalogue type: its title, its filter, its slider and what the slider drives.
struct CatalogueRow {
    // The lookup key. The search compares this number, so a row's place in the table carries no
    // meaning and gaps are allowed.
    GPUShowcaseFilterType type;
    const char* title;
    // nullptr for the Voronoi row, which the catalogue builds itself to keep its seed picture.
    FilterMaker build;
    // None: set-up hides the slider and leaves its numbers alone.
    std::optional<Slider> slider = std::nullopt;
    // None: moving the slider changes nothing.
    SliderAction apply = nullptr;
};

// The types that blend the picture with a second one.
bool needsSecondImage(GPUShowcaseFilterType type) {
    // The answer goes into set-up's log line and attaches no input. 92 and 94 fall into the gaps
    // and give false.
    return type == 16 || type == 63 || type == 87 || type == 90 || type == 91 || type == 93 ||
           (type >= 95 && type <= 116);
}

// Rounds halves away from zero, as a count: negative values count as none.
float roundedCount(float v) {
    // 16.5 gives 17; -2.5 rounds to -3 and so gives 0.
    long rounded = std::lround(v);
    return float(rounded < 0 ? 0UL : static_cast<unsigned long>(rounded));
}

// The 3-D transform of type 14: perspective entries set, scaled by 0.75, turned by `angle` about y.
std::vector<float> catalogueTransform3D(double angle) {
    // Scale and rotate each put their step in front of t, so a point is turned first, then scaled,
    // and meets the m33 and m34 entries last. The scaling also reaches those two entries: 0.4 *
    // 0.75 leaves 0.3 in both, before the rotation spreads them.
    CATransform3D t = CATransform3DIdentity;
    t.m33 = 0.4;
    t.m34 = 0.4;
    t = CATransform3DScale(t, 0.75, 0.75, 0.75);
    t = CATransform3DRotate(t, angle, 0, 1, 0);
    // Reads the struct as an array, which relies on its sixteen CGFloat entries lying one after
    // another from m11 to m44, row by row. The vector narrows them to float.
    const CGFloat* m = &t.m11;
    return std::vector<float>(m, m + 16);
}

// The angle is in radians and the order is a, b, c, d, tx, ty. Angle 0 gives 1, 0, 0, 1, 0, 0, the
// identity; the last two stay 0 because nothing is shifted.
std::vector<float> rotation2D(double angle) {
    CGAffineTransform t = CGAffineTransformMakeRotation(angle);
    return {float(t.a), float(t.b), float(t.c), float(t.d), float(t.tx), float(t.ty)};
}

// Reads the shader from the bundle again at each build. When the file is missing or unreadable the
// result is null: set-up then still shows the title "Custom", but there is no filter, and
// filterImage hands the picture back unfiltered.
std::shared_ptr<ShaderFilter> customFilter() {
    auto path = Bundle::mainBundle().pathForResource("CustomFilter", "fsh");
    if (!path) {
        TLOG_ERROR("Custom filter shader CustomFilter.fsh not in the bundle");
        return nullptr;
    }
    std::string reason;
    auto text = FileSystem::readTextFile(*path, GLUtility::kMaxShaderFileSize, &reason);
    if (!text) {
        TLOG_ERROR("Custom filter shader[{}] unreadable: {}", *path, reason);
        return nullptr;
    }
    return ShaderFilter::createWithFragmentShader("custom", *text);
}

// Returns a maker and builds nothing yet, so filling the static table creates no filters. The
// closure copies the parameter's pointer and not its text: pass a literal or another string that
// lives as long as the table. The value set here is what the filter keeps when set-up runs without
// a slider.
FilterMaker withFloat(std::shared_ptr<ShaderFilter> (*make)(), const char* parameter, float value) {
    return [=] {
        std::shared_ptr<ImageFilter> filter = make();
        if (filter) filter->setFloat(parameter, value);
        return filter;
    };
}

// The mode is held as a bare pointer too, so the same lifetime rule applies as for withFloat.
FilterMaker blendOf(const char* mode) {
    return [mode] { return blend(mode); };
}

// The slider's value as the float parameter, as a count (rounded, never below 0), or as both halves of a
// vec2.
SliderAction sets(const char* parameter) {
    return [parameter](ImageFilter& f, float v) { f.setFloat(parameter, v); };
}

SliderAction setsCount(const char* parameter) {
    return [parameter](ImageFilter& f, float v) { f.setFloat(parameter, roundedCount(v)); };
}

SliderAction setsPair(const char* parameter) {
    return [parameter](ImageFilter& f, float v) { f.setVector(parameter, {v, v}); };
}

// Like withFloat, but the closure owns its own copy of the numbers, so the caller's vector may be
// a temporary, as it is in the table.
FilterMaker withVector(std::shared_ptr<ShaderFilter> (*make)(), const char* parameter,
                       std::vector<float> values) {
    return [=] {
        std::shared_ptr<ImageFilter> filter = make();
        if (filter) filter->setVector(parameter, values);
        return filter;
    };
}

// A lookup filter of the bundle's table (and, for two, the second table).
FilterMaker lookupOf(const char* table, const char* second = nullptr) {
    // The images are loaded when the row is built, not while the static table is being filled at
    // program start. Moving imageNamed out of the closure would load the lookup pictures before
    // any filter is asked for.
    return [=] {
        return second ? lookup(UIImage::imageNamed(table), UIImage::imageNamed(second))
                      : lookup(UIImage::imageNamed(table));
    };
}

// The band from 0.4 to 0.6 is what setFocusBand computes for 0.5, the row's initial slider value,
// so the filter starts out the same with and without a slider. Change the two together.
std::shared_ptr<ImageFilter> tiltShiftBand() {
    auto f = tiltShift();
    f->setFloat("topFocusLevel", 0.4f);
    f->setFloat("bottomFocusLevel", 0.6f);
    f->setFloat("focusFallOffRate", 0.2f);
    return f;
}

std::shared_ptr<ImageFilter> squaresMosaic() {
    auto f = mosaic(UIImage::imageNamed("squares.png"));
    f->setFloat("colorOn", 0);
    return f;
}

// Sepia, then pixellation of the sepia picture; the slider drives the pixellation.
std::shared_ptr<ImageFilter> sepiaThenPixellate() {
    auto group = std::make_shared<FilterGroup>();
    auto sepiaFilter = sepia();
    auto pixellation = pixellate();
    // The order of the two addFilter calls fixes the member indices: sepia is 0, pixellation is 1.
    // setGroupPixelWidth reaches the pixellation by that index, so another member has to go after
    // them.
    group->addFilter(sepiaFilter);
    group->addFilter(pixellation);
    // Adding members does not connect them. This link carries the sepia picture into the
    // pixellation, while the initial and terminal settings below say where the group's input
    // enters and which member gives its output.
    sepiaFilter->addTarget(pixellation);
    group->setInitialFilters({sepiaFilter});
    group->setTerminalFilter(pixellation);
    return group;
}

// Where the slider's value goes for the rows that set more than one float.
void setLevelMinimum(ImageFilter& f, float v) {
    // Only the minimum follows the slider; the other four are written with fixed values each time,
    // so the outcome does not depend on earlier calls. The same v goes to all three channels: 0.25
    // sets the input range to 0.25...1 against an output range of 0...1.
    f.setVector("levelMinimum", {v, v, v});
    f.setVector("levelMiddle", {1, 1, 1});
    f.setVector("levelMaximum", {1, 1, 1});
    f.setVector("minOutput", {0, 0, 0});
    f.setVector("maxOutput", {1, 1, 1});
}

// The row's slider range of 0...6.28 is in radians, just short of a full turn.
void setRotation2D(ImageFilter& f, float angle) {
    f.setVector("affineTransform", rotation2D(angle));
}

// The matrix is rebuilt from the identity for each value, so the slider gives an absolute angle
// and successive moves do not add up.
void setRotation3D(ImageFilter& f, float angle) {
    f.setVector("transform3D", catalogueTransform3D(angle));
}

// Origin and width stay fixed and only the height moves: 0.5 gives {0, 0, 1, 0.5}. The row's
// minimum of 0.2 keeps the region from becoming empty, but a range configured by the caller is
// passed on without that limit.
void setCropHeight(ImageFilter& f, float v) {
    f.setVector("cropRegion", {0, 0, 1, v});
}

// The numbers are x, y pairs: (0, 0), (0.5, v) and (1, 0.75). The slider lifts or lowers the
// middle point only, and v = 0.5 gives the curve the row was built with.
void setBlueMiddle(ImageFilter& f, float v) {
    f.setVector("blueControlPoints", {0, 0, 0.5f, v, 1, 0.75f});
}

void setFocusBand(ImageFilter& f, float v) {
    // In double precision, then stored: 0.5 gives exactly the floats nearest 0.4 and 0.6.
    f.setFloat("topFocusLevel", float(double(v) - 0.1));
    f.setFloat("bottomFocusLevel", float(double(v) + 0.1));
}

// The slider counts screen points, the filter texture coordinates.
void setTexelInPoints(ImageFilter& f, float v) {
    // The screen's size is read at each call, so a later slider move uses the bounds of that
    // moment. On a screen of 400 x 800 points, v = 1 gives 0.0025 across and 0.00125 down.
    CGRect screen = UIScreen::mainScreen().bounds();
    f.setFloat("texelWidth", float(v / screen.size.width));
    f.setFloat("texelHeight", float(v / screen.size.height));
}

// The group's second member, its pixellation.
void setGroupPixelWidth(ImageFilter& f, float v) {
    // The cast matters because the row in force may not belong to the filter at hand. A filter
    // that is not a group, or a group without a second member, is left as it is.
    if (auto* group = dynamic_cast<FilterGroup*>(&f))
        if (auto member = group->filterAtIndex(1)) member->setFloat("fractionalWidthOfAPixel", v);
}

// Types 92, 94 and 119 have no row.
const CatalogueRow kCatalogueRows[] = {
    {1, "Saturation", saturation, Slider{.minimum = 0, .maximum = 2, .initial = 1}, sets("saturation")},
    {2, "Contrast", contrast, Slider{.minimum = 0, .maximum = 4, .initial = 1}, sets("contrast")},
    {3, "Brightness", brightness, Slider{.minimum = -1, .maximum = 1, .initial = 0}, sets("brightness")},
    {4, "Levels", levels, Slider{.minimum = 0, .maximum = 1, .initial = 0}, setLevelMinimum},
    {5, "Exposure", exposure, Slider{.minimum = -4, .maximum = 4, .initial = 0}, sets("exposure")},
    {6, "RGB", rgb, Slider{.minimum = 0, .maximum = 2, .initial = 1}, sets("green")},
    {7, "Hue", hue, Slider{.minimum = 0, .maximum = 360, .initial = 90}, sets("hue")},
    {8, "White Balance", whiteBalance, Slider{.minimum = 2500, .maximum = 7500, .initial = 5000},
     sets("temperature")},
    {9, "Monochrome", withVector(monochrome, "color", {0, 0, 1, 1}),
     Slider{.minimum = 0, .maximum = 1, .initial = 1}, sets("intensity")},
    {10, "False Color", falseColor},
    {11, "Sharpen", sharpen, Slider{.minimum = -10, .maximum = 15, .initial = 6}, sets("sharpness")},
    {12, "Unsharp Mask", unsharpMask, Slider{.minimum = 0, .maximum = 5, .initial = 1}, sets("intensity")},
    {13, "Transform (2-D)", withVector(transform2D, "affineTransform", rotation2D(2.0)),
     Slider{.minimum = 0, .maximum = 6.28f, .initial = 2}, setRotation2D},
    {14, "Transform (3-D)", withVector(transform3D, "transform3D", catalogueTransform3D(0.75)),
     Slider{.minimum = 0, .maximum = 6.28f, .initial = 0.75f}, setRotation3D},
    {15, "Crop", withVector(crop, "cropRegion", {0, 0, 1, 0.25f}),
     Slider{.minimum = 0.2f, .maximum = 1, .initial = 0.5f}, setCropHeight},
    {16, "Mask", withVector(mask, "backgroundColor", {0, 1, 0, 1})},
    // ::gamma of <cmath> has the same name.
    {17, "Gamma", FilterOperations::gamma, Slider{.minimum = 0, .maximum = 3, .initial = 1}, sets("gamma")},
    {18, "Tone curve", withVector(toneCurve, "blueControlPoints", {0, 0, 0.5f, 0.5f, 1, 0.75f}),
     Slider{.minimum = 0, .maximum = 1, .initial = 0.5f}, setBlueMiddle},
    {19, "Highlights and Shadows", highlightShadow, Slider{.minimum = 0, .maximum = 1, .initial = 1},
     sets("highlights")},
    {20, "Haze / UV", haze, Slider{.minimum = -0.2f, .maximum = 0.2f, .initial = 0.2f}, sets("distance")},
    {21, "Sepia Tone", sepia, Slider{.minimum = 0, .maximum = 1, .initial = 1}, sets("intensity")},
    {22, "Amatorka (Lookup)", lookupOf("lookup_amatorka.png")},
    {23, "Miss Etikate (Lookup)", lookupOf("lookup_miss_etikate.png")},
    {24, "Soft Elegance (Lookup)", lookupOf("lookup_soft_elegance_1.png", "lookup_soft_elegance_2.png")},
    {25, "Color Invert", colorInvert},
    {26, "Grayscale", grayscale},
    {27, "Histogram", histogram, Slider{.minimum = 4, .maximum = 32, .initial = 16},
     setsCount("downsamplingFactor")},
    {28, "Histogram Equalization", histogramEqualization, Slider{.minimum = 4, .maximum = 32, .initial = 16},
     setsCount("downsamplingFactor")},
    {29, "Average Color", averageColor},
    {30, "Luminosity", luminosity},
    {31, "Luminance Threshold", luminanceThreshold, Slider{.minimum = 0, .maximum = 1, .initial = 0.5f},
     sets("threshold")},
    {32, "Adaptive Threshold", adaptiveThreshold, Slider{.minimum = 1, .maximum = 20, .initial = 5},
     sets("blurRadiusInPixels")},
    {33, "Avg. Lum. Threshold", averageLuminanceThreshold, Slider{.minimum = 0, .maximum = 2, .initial = 1},
     sets("thresholdMultiplier")},
    {34, "Pixellate", pixellate, Slider{.minimum = 0.005f, .maximum = 0.04f, .initial = 0.02f},
     sets("fractionalWidthOfAPixel")},
    {35, "Polar Pixellate", polarPixellate,
     Slider{.minimum = -0.1f, .maximum = 0.1f, .initial = 0.05f, .shown = false}, setsPair("pixelSize")},
    {36, "Pixellate (position)", pixellatePosition, Slider{.minimum = 0, .maximum = 0.5f, .initial = 0.25f},
     sets("radius")},
    {37, "Polka Dot", polkaDot, Slider{.minimum = 0.005f, .maximum = 0.04f, .initial = 0.02f},
     sets("fractionalWidthOfAPixel")},
    {38, "Halftone", halftone, Slider{.minimum = 0.002f, .maximum = 0.02f, .initial = 0.01f},
     sets("fractionalWidthOfAPixel")},
    {39, "Crosshatch", crosshatch, Slider{.minimum = 0.01f, .maximum = 0.06f, .initial = 0.03f},
     sets("crossHatchSpacing")},
    {40, "Sobel Edge Detection", sobelEdgeDetection, Slider{.minimum = 0, .maximum = 1, .initial = 0.25f},
     sets("edgeStrength")},
    {41, "Prewitt Edge Detection", prewittEdgeDetection, Slider{.minimum = 0, .maximum = 1, .initial = 1},
     sets("edgeStrength")},
    {42, "Canny Edge Detection", cannyEdgeDetection, Slider{.minimum = 0, .maximum = 1, .initial = 1},
     sets("blurTexelSpacingMultiplier")},
    {43, "Threshold Edge Detection", thresholdEdgeDetection,
     Slider{.minimum = 0, .maximum = 1, .initial = 0.25f}, sets("threshold")},
    {44, "XY Derivative", xyDerivative},
    {45, "Harris Corner Detection", withFloat(harrisCornerDetection, "threshold", 0.2f),
     Slider{.minimum = 0.01f, .maximum = 0.7f, .initial = 0.2f}, sets("threshold")},
    {46, "Noble Corner Detection", withFloat(nobleCornerDetection, "threshold", 0.2f),
     Slider{.minimum = 0.01f, .maximum = 0.7f, .initial = 0.2f}, sets("threshold")},
    {47, "Shi-Tomasi Feature Detection", withFloat(shiTomasiFeatureDetection, "threshold", 0.2f),
     Slider{.minimum = 0.01f, .maximum = 0.7f, .initial = 0.2f}, sets("threshold")},
    {48, "Line Detection", withFloat(houghLineDetection, "lineDetectionThreshold", 0.6f),
     Slider{.minimum = 0.2f, .maximum = 1, .initial = 0.6f}, sets("lineDetectionThreshold")},
    {49, "Image Buffer", buffer},
    {50, "Low Pass", lowPass, Slider{.minimum = 0, .maximum = 1, .initial = 0.5f}, sets("filterStrength")},
    {51, "High Pass", highPass, Slider{.minimum = 0, .maximum = 1, .initial = 0.5f}, sets("filterStrength")},
    {52, "Motion Detector", motionDetector, Slider{.minimum = 0, .maximum = 0.5f, .initial = 0.1f},
     sets("lowPassFilterStrength")},
    {53, "Sketch", sketch, Slider{.minimum = 0, .maximum = 1, .initial = 0.25f}, sets("edgeStrength")},
    {54, "Threshold Sketch", thresholdSketch, Slider{.minimum = 0, .maximum = 1, .initial = 0.25f},
     sets("threshold")},
    {55, "Toon", toon},
    {56, "Smooth Toon", smoothToon, Slider{.minimum = 1, .maximum = 6, .initial = 1},
     sets("blurRadiusInPixels")},
    {57, "Tilt Shift", tiltShiftBand, Slider{.minimum = 0.2f, .maximum = 0.8f, .initial = 0.5f},
     setFocusBand},
    {58, "CGA Colorspace", cgaColorspace},
    {59, "Posterize", posterize, Slider{.minimum = 1, .maximum = 20, .initial = 10},
     setsCount("colorLevels")},
    {60, "3x3 Convolution", withVector(convolution3x3, "convolutionKernel", {-1, 0, 1, -2, 0, 2, -1, 0, 1})},
    {61, "Emboss", emboss, Slider{.minimum = 0, .maximum = 8, .initial = 1}, sets("intensity")},
    {62, "Laplacian", laplacian},
    {63, "Chroma Key (Green)", withVector(chromaKey, "colorToReplace", {0, 1, 0}),
     Slider{.minimum = 0, .maximum = 1, .initial = 0.4f}, sets("thresholdSensitivity")},
    {64, "Kuwahara", kuwahara, Slider{.minimum = 3, .maximum = 12, .initial = 3}, setsCount("radius")},
    {65, "Kuwahara (Radius 3)", withFloat(kuwahara, "radius", 3)},
    {66, "Vignette", vignette, Slider{.minimum = 0.5f, .maximum = 0.9f, .initial = 0.75f},
     sets("vignetteEnd")},
    {67, "Gaussian Blur", gaussianBlur, Slider{.minimum = 5, .maximum = 30, .initial = 17},
     sets("blurRadiusInPixels")},
    {68, "Selective Blur", withFloat(gaussianSelectiveBlur, "excludeCircleRadius", 0.125f),
     Slider{.minimum = 0, .maximum = 0.75f, .initial = 0.125f}, sets("excludeCircleRadius")},
    {69, "Selective Blur", withFloat(gaussianBlurInCircle, "blurCircleRadius", 0.125f),
     Slider{.minimum = 0, .maximum = 0.75f, .initial = 0.125f}, sets("blurCircleRadius")},
    {70, "Box Blur", boxBlur, Slider{.minimum = 0, .maximum = 24, .initial = 2}, sets("blurRadiusInPixels")},
    {71, "Median", median},
    {72, "Bilateral Blur", bilateralBlur, Slider{.minimum = 0, .maximum = 4, .initial = 1},
     sets("distanceNormalizationFactor")},
    {73, "Motion Blur", motionBlur, Slider{.minimum = 0, .maximum = 180, .initial = 90}, sets("blurAngle")},
    {74, "Zoom Blur", zoomBlur, Slider{.minimum = 0, .maximum = 2.5f, .initial = 1}, sets("blurSize")},
    {75, "iOS 7 Blur", frostedGlassBlur},
    {76, "Swirl", swirl, Slider{.minimum = 0.05f, .maximum = 1.5f, .initial = 0.5f}, sets("angle")},
    {77, "Bulge", bulge, Slider{.minimum = -1, .maximum = 1, .initial = 0.5f}, sets("scale")},
    {78, "Pinch", pinch, Slider{.minimum = -2, .maximum = 2, .initial = 0.5f}, sets("scale")},
    {79, "Sphere Refraction", withFloat(sphereRefraction, "radius", 0.15f),
     Slider{.minimum = 0, .maximum = 1, .initial = 0.15f}, sets("radius")},
    {80, "Glass Sphere", withFloat(glassSphere, "radius", 0.15f),
     Slider{.minimum = 0, .maximum = 1, .initial = 0.15f}, sets("radius")},
    {81, "Stretch", stretch},
    {82, "Dilation", [] { return dilation(4); }},
    {83, "Erosion", [] { return erosion(4); }},
    {84, "Opening", [] { return opening(4); }},
    {85, "Closing", [] { return closing(4); }},
    {86, "Perlin Noise", perlinNoise, Slider{.minimum = 1, .maximum = 30, .initial = 8}, sets("scale")},
    {87, "Voronoi", nullptr},
    {88, "Mosaic", squaresMosaic,
     Slider{.minimum = 0.002f, .maximum = 0.05f, .initial = 0.025f, .shown = false},
     setsPair("displayTileSize")},
    {89, "Local Binary Pattern", localBinaryPattern, Slider{.minimum = 0.5f, .maximum = 5, .initial = 1},
     setTexelInPoints},
    {90, "Chroma Key (Green)", withVector(chromaKeyBlend, "colorToReplace", {0, 1, 0}),
     Slider{.minimum = 0, .maximum = 1, .initial = 0.4f}, sets("thresholdSensitivity")},
    {91, "Normal Blend", blendOf("normal")},
    {93, "Alpha Blend", alphaBlend, Slider{.minimum = 0, .maximum = 1, .initial = 1}, sets("mix")},
    {95, "Add Blend", blendOf("add")},
    {96, "Divide Blend", blendOf("divide")},
    {97, "Multiply Blend", blendOf("multiply")},
    {98, "Overlay Blend", blendOf("overlay")},
    {99, "Lighten Blend", blendOf("lighten")},
    {100, "Darken Blend", blendOf("darken")},
    {101, "Dissolve Blend", dissolveBlend, Slider{.minimum = 0, .maximum = 1, .initial = 0.5f}, sets("mix")},
    {102, "Screen Blend", blendOf("screen")},
    {103, "Color Burn Blend", blendOf("colorBurn")},
    {104, "Color Dodge Blend", blendOf("colorDodge")},
    {105, "Linear Burn Blend", blendOf("linearBurn")},
    {106, "Difference Blend", blendOf("difference")},
    {107, "Subtract Blend", blendOf("subtract")},
    {108, "Exclusion Blend", blendOf("exclusion")},
    {109, "Hard Light Blend", blendOf("hardLight")},
    {110, "Soft Light Blend", blendOf("softLight")},
    {111, "Color Blend", blendOf("color")},
    {112, "Hue Blend", blendOf("hue")},
    {113, "Saturation Blend", blendOf("saturation")},
    {114, "Luminosity Blend", blendOf("luminosity")},
    {115, "Poisson Blend", poissonBlend, Slider{.minimum = 0, .maximum = 1, .initial = 0.5f}, sets("mix")},
    {116, "Opacity Adjustment", opacity, Slider{.minimum = 0, .maximum = 1, .initial = 1}, sets("opacity")},
    {117, "Custom", customFilter},
    {118, "UI Element", sepia},
    {120, "Filter Group", sepiaThenPixellate, Slider{.minimum = 0, .maximum = 0.3f, .initial = 0.05f},
     setGroupPixelWidth},
    {121, "Face Detection", saturation, Slider{.minimum = 0, .maximum = 2, .initial = 1, .shown = false}},
};

// A linear search that gives null for a number without a row, so callers have to test the result.
// The pointer leads into the static table and stays valid while the program runs.
const CatalogueRow* catalogueRow(GPUShowcaseFilterType type) {
    auto row = std::find_if(std::begin(kCatalogueRows), std::end(kCatalogueRows),
                            [type](const CatalogueRow& r) { return r.type == type; });
    return row == std::end(kCatalogueRows) ? nullptr : &*row;
}

} // namespace

std::shared_ptr<GPUShowcaseFilter> GPUShowcaseFilter::sharedInstance() {
    // A function-local static: made once even under concurrent first calls.
    static std::shared_ptr<GPUShowcaseFilter> instance = create();
    // Callers share one state: a set-up by one of them replaces the filter, type and slider that
    // another one set. Use create() for a catalogue of one's own.
    return instance;
}

std::shared_ptr<GPUShowcaseFilter> GPUShowcaseFilter::create() {
    // The object has to be owned by a shared_ptr, because set-up calls shared_from_this() to
    // register itself with the slider.
    return std::make_shared<GPUShowcaseFilter>();
}

// A null slider is allowed: the filter is then built with its maker's own values and the slider
// steps are skipped. The slider of an earlier set-up is not detached here.
void GPUShowcaseFilter::setupFilterWithType(GPUShowcaseFilterType type,
                                            const std::shared_ptr<UISlider>& slider) {
    filterType_ = type;
    filterSettingsSlider_ = slider;
    setupFilter();
}

// Sets up the type and filters one picture at once. Set-up runs even for a null image, so the
// filter and slider are ready afterwards. A type that yields no filter gives the input back
// unchanged rather than null, which lets a caller show the result either way.
std::shared_ptr<UIImage> GPUShowcaseFilter::filterImage(const std::shared_ptr<UIImage>& image,
                                                        GPUShowcaseFilterType type,
                                                        const std::shared_ptr<UISlider>& slider) {
    // Held weakly, so a later touch-up can filter this picture again only while someone else keeps
    // it alive.
    image_ = image;
    setupFilterWithType(type, slider);
    if (!filter_) return image;
    if (!image) return nullptr;
    return filter_->imageByFilteringImage(image);
}

std::shared_ptr<ImageFilter> GPUShowcaseFilter::buildVoronoi() {
    // The seed points go through the jump-flooding generator into the consumer's second input once, now.
    auto generator = FilterOperations::jfaVoronoi(1024, 1024);
    // A member rather than a local, so that the head of the chain outlives this method. Another
    // Voronoi build replaces it.
    sourcePicture_ = StillPicture::create(UIImage::imageNamed("voroni_points2.png"));
    auto consumer = FilterOperations::voronoiConsumer();
    // Without the seed picture the consumer comes back bare: no forced size and nothing attached
    // to its second input.
    if (!sourcePicture_) return consumer;
    sourcePicture_->addTarget(generator);
    // Both forced sizes repeat the 1024 x 1024 the generator was created with; change all of them
    // together.
    generator->forceProcessingAtSize(1024, 1024);
    consumer->forceProcessingAtSize(1024, 1024);
    // The seed result is rendered a single time below, while pictures to be filtered keep arriving
    // at input 0. Keeping input 1 lets that one result serve each of them.
    consumer->setInputKept(1, true);
    // Has to be linked before processImage() runs, since the render reaches the targets attached
    // at that moment.
    generator->addTarget(consumer, 1);
    sourcePicture_->processImage();
    return consumer;
}

// The slider's numbers are read first because the row's numbers overwrite them further down, and
// the choice between the two sets comes after the filter is built. The filter gets its value from
// the slider last, when that choice has been made.
void GPUShowcaseFilter::setupFilter() {
    // 1. The slider's state as the caller left it.
    UISlider* slider = filterSettingsSlider_.get();
    float savedMinimum = slider ? slider->minimumValue() : 0;
    float savedMaximum = slider ? slider->maximumValue() : 0;
    float savedValue = slider ? slider->value() : 0;
    // 2. Nothing built yet.
    filterName_ = "None";
    // Hidden first, so a type without a row, or a row without slider numbers, leaves it hidden.
    // Step 6 gives back the caller's numbers but not the earlier visibility.
    if (slider) slider->setHidden(true);
    // Cleared before the lookup, so that an unknown type ends with no filter and the name "None"
    // instead of the previous type's filter.
    filter_.reset();
    // 3, 4. The row's title, slider and operation.
    if (const CatalogueRow* row = catalogueRow(filterType_)) {
        // Set before the build and kept if the build gives nothing, so a title does not prove that
        // a filter exists.
        filterName_ = row->title;
        if (slider && row->slider) {
            slider->setHidden(!row->slider->shown);
            // The range goes in before the value because UISlider clamps a value to its current
            // range: Hue's 90 would become 1 on a slider still at 0...1. Setting these in code
            // sends no touch-up, so the delegate is not called from here.
            slider->setMinimumValue(row->slider->minimum);
            slider->setMaximumValue(row->slider->maximum);
            slider->setValue(row->slider->initial);
        }
        filter_ = row->build ? row->build() : buildVoronoi();
    }
    // 5.
    TLOG_INFO("NeedSecondImage={}", needsSecondImage(filterType_) ? 1 : 0);
    // Here the maker's own values stand. Crop keeps its height of 0.25 without a slider, while a
    // slider at (0, 1, 0) takes the row's initial value and makes it 0.5.
    if (!slider) return;
    // 6. A slider the caller configured keeps its range and value; only one at (0, 1, 0) takes the row's.
    if (!(savedMinimum == 0 && savedMaximum == 1 && savedValue == 0)) {
        // A slider at 0...2 with value 1.5 thus gives Contrast 1.5 and not the row's 1. Numbers
        // left by an earlier set-up count as configured too: going from Contrast (0...4 at 1) to
        // Brightness keeps 0...4 and sets brightness to 1. To get the new row's numbers, the
        // caller puts the slider back to 0...1 at 0 first.
        slider->setMinimumValue(savedMinimum);
        slider->setMaximumValue(savedMaximum);
        slider->setValue(savedValue);
    }
    // 7. The action once per slider, however many set-ups it sees: each touch-up updates and calls back once.
    const auto& targets = slider->allTargets();
    // The search compares addresses only, so an entry for this object counts as registered
    // whatever its action or events are.
    if (std::find(targets.begin(), targets.end(), static_cast<const void*>(this)) == targets.end())
        slider->addTarget(shared_from_this(), &GPUShowcaseFilter::updateFilterFromSliderWithCallback,
                          UIControlEventTouchUpInside | UIControlEventTouchUpOutside);
    // Without the callback on purpose: GPUBlendFilter is its own delegate, and a call now would
    // blend from the previous sources, or log an error when there are none, before its start has
    // made new ones.
    updateFilterFromSliderWithoutCallback(slider);
}

void GPUShowcaseFilter::updateFilterFromSliderWithCallback(UISlider* slider) {
    // The new value has to be in the filter before the delegate hears of it, because the delegate
    // may render straight away.
    updateFilterFromSlider(slider);
    callbackDelegate();
}

void GPUShowcaseFilter::updateFilterFromSliderWithoutCallback(UISlider* slider) {
    updateFilterFromSlider(slider);
}

void GPUShowcaseFilter::updateFilterFromSlider(UISlider* slider) {
    // No filter is a normal state here: the type has no row, or its maker gave null.
    if (!slider || !filter_) return;
    // The row of the type set now, which may not be the one the filter was built for.
    const CatalogueRow* row = catalogueRow(filterType_);
    // The value comes from the slider passed in, not from the stored one. Face Detection has
    // slider numbers but no action, so its saturation filter stays as built.
    if (row && row->apply) row->apply(*filter_, slider->value());
}

void GPUShowcaseFilter::callbackDelegate() {
    // The strong reference lasts until the method ends, so the delegate survives even if its own
    // first call drops the last other owner.
    auto delegate = delegate_.lock();
    if (!delegate) return;
    // The two notifications are independent: a delegate may take either, both or neither, and the
    // second one also needs a picture that is still alive.
    if (delegate->respondsToFilterSettingsSliderValueChanged()) delegate->filterSettingsSliderValueChanged();
    // The delegate may have changed the catalogue: look at the image and filter again afterwards.
    auto image = image_.lock();
    if (!delegate->respondsToRefilterWithResult() || !image) return;
    // With no filter the delegate receives the picture itself, matching what filterImage returns
    // in that case.
    auto result = filter_ ? filter_->imageByFilteringImage(image) : image;
    delegate->refilterWithResult(result);
}
