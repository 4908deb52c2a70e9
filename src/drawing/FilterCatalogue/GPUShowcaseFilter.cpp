#include "drawing/FilterCatalogue/GPUShowcaseFilter.h"

#include <cmath>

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

// One catalogue row: its title, whether set-up shows the slider, and the slider numbers it sets (when it has
// them). Titles are empty for the types that build no filter.
struct CatalogueRow {
    GPUShowcaseFilterType type;
    const char* title;
    bool shown;
    bool setsSlider;
    float minimum;
    float maximum;
    float initial;
};

constexpr CatalogueRow kCatalogueRows[] = {
    {1, "Saturation", true, true, 0, 2, 1},
    {2, "Contrast", true, true, 0, 4, 1},
    {3, "Brightness", true, true, -1, 1, 0},
    {4, "Levels", true, true, 0, 1, 0},
    {5, "Exposure", true, true, -4, 4, 0},
    {6, "RGB", true, true, 0, 2, 1},
    {7, "Hue", true, true, 0, 360, 90},
    {8, "White Balance", true, true, 2500, 7500, 5000},
    {9, "Monochrome", true, true, 0, 1, 1},
    {10, "False Color", false, false, 0, 0, 0},
    {11, "Sharpen", true, true, -10, 15, 6},
    {12, "Unsharp Mask", true, true, 0, 5, 1},
    {13, "Transform (2-D)", true, true, 0, 6.28f, 2},
    {14, "Transform (3-D)", true, true, 0, 6.28f, 0.75f},
    {15, "Crop", true, true, 0.2f, 1, 0.5f},
    {16, "Mask", false, false, 0, 0, 0},
    {17, "Gamma", true, true, 0, 3, 1},
    {18, "Tone curve", true, true, 0, 1, 0.5f},
    {19, "Highlights and Shadows", true, true, 0, 1, 1},
    {20, "Haze / UV", true, true, -0.2f, 0.2f, 0.2f},
    {21, "Sepia Tone", true, true, 0, 1, 1},
    {22, "Amatorka (Lookup)", false, false, 0, 0, 0},
    {23, "Miss Etikate (Lookup)", false, false, 0, 0, 0},
    {24, "Soft Elegance (Lookup)", false, false, 0, 0, 0},
    {25, "Color Invert", false, false, 0, 0, 0},
    {26, "Grayscale", false, false, 0, 0, 0},
    {27, "Histogram", true, true, 4, 32, 16},
    {28, "Histogram Equalization", true, true, 4, 32, 16},
    {29, "Average Color", false, false, 0, 0, 0},
    {30, "Luminosity", false, false, 0, 0, 0},
    {31, "Luminance Threshold", true, true, 0, 1, 0.5f},
    {32, "Adaptive Threshold", true, true, 1, 20, 5},
    {33, "Avg. Lum. Threshold", true, true, 0, 2, 1},
    {34, "Pixellate", true, true, 0.005f, 0.04f, 0.02f},
    {35, "Polar Pixellate", false, true, -0.1f, 0.1f, 0.05f},
    {36, "Pixellate (position)", true, true, 0, 0.5f, 0.25f},
    {37, "Polka Dot", true, true, 0.005f, 0.04f, 0.02f},
    {38, "Halftone", true, true, 0.002f, 0.02f, 0.01f},
    {39, "Crosshatch", true, true, 0.01f, 0.06f, 0.03f},
    {40, "Sobel Edge Detection", true, true, 0, 1, 0.25f},
    {41, "Prewitt Edge Detection", true, true, 0, 1, 1},
    {42, "Canny Edge Detection", true, true, 0, 1, 1},
    {43, "Threshold Edge Detection", true, true, 0, 1, 0.25f},
    {44, "XY Derivative", false, false, 0, 0, 0},
    {45, "Harris Corner Detection", true, true, 0.01f, 0.7f, 0.2f},
    {46, "Noble Corner Detection", true, true, 0.01f, 0.7f, 0.2f},
    {47, "Shi-Tomasi Feature Detection", true, true, 0.01f, 0.7f, 0.2f},
    {48, "Line Detection", true, true, 0.2f, 1, 0.6f},
    {49, "Image Buffer", false, false, 0, 0, 0},
    {50, "Low Pass", true, true, 0, 1, 0.5f},
    {51, "High Pass", true, true, 0, 1, 0.5f},
    {52, "Motion Detector", true, true, 0, 0.5f, 0.1f},
    {53, "Sketch", true, true, 0, 1, 0.25f},
    {54, "Threshold Sketch", true, true, 0, 1, 0.25f},
    {55, "Toon", false, false, 0, 0, 0},
    {56, "Smooth Toon", true, true, 1, 6, 1},
    {57, "Tilt Shift", true, true, 0.2f, 0.8f, 0.5f},
    {58, "CGA Colorspace", false, false, 0, 0, 0},
    {59, "Posterize", true, true, 1, 20, 10},
    {60, "3x3 Convolution", false, false, 0, 0, 0},
    {61, "Emboss", true, true, 0, 8, 1},
    {62, "Laplacian", false, false, 0, 0, 0},
    {63, "Chroma Key (Green)", true, true, 0, 1, 0.4f},
    {64, "Kuwahara", true, true, 3, 12, 3},
    {65, "Kuwahara (Radius 3)", false, false, 0, 0, 0},
    {66, "Vignette", true, true, 0.5f, 0.9f, 0.75f},
    {67, "Gaussian Blur", true, true, 5, 30, 17},
    {68, "Selective Blur", true, true, 0, 0.75f, 0.125f},
    {69, "Selective Blur", true, true, 0, 0.75f, 0.125f},
    {70, "Box Blur", true, true, 0, 24, 2},
    {71, "Median", false, false, 0, 0, 0},
    {72, "Bilateral Blur", true, true, 0, 4, 1},
    {73, "Motion Blur", true, true, 0, 180, 90},
    {74, "Zoom Blur", true, true, 0, 2.5f, 1},
    {75, "iOS 7 Blur", false, false, 0, 0, 0},
    {76, "Swirl", true, true, 0.05f, 1.5f, 0.5f},
    {77, "Bulge", true, true, -1, 1, 0.5f},
    {78, "Pinch", true, true, -2, 2, 0.5f},
    {79, "Sphere Refraction", true, true, 0, 1, 0.15f},
    {80, "Glass Sphere", true, true, 0, 1, 0.15f},
    {81, "Stretch", false, false, 0, 0, 0},
    {82, "Dilation", false, false, 0, 0, 0},
    {83, "Erosion", false, false, 0, 0, 0},
    {84, "Opening", false, false, 0, 0, 0},
    {85, "Closing", false, false, 0, 0, 0},
    {86, "Perlin Noise", true, true, 1, 30, 8},
    {87, "Voronoi", false, false, 0, 0, 0},
    {88, "Mosaic", false, true, 0.002f, 0.05f, 0.025f},
    {89, "Local Binary Pattern", true, true, 0.5f, 5, 1},
    {90, "Chroma Key (Green)", true, true, 0, 1, 0.4f},
    {91, "Normal Blend", false, false, 0, 0, 0},
    {92, "", false, false, 0, 0, 0},
    {93, "Alpha Blend", true, true, 0, 1, 1},
    {94, "", false, false, 0, 0, 0},
    {95, "Add Blend", false, false, 0, 0, 0},
    {96, "Divide Blend", false, false, 0, 0, 0},
    {97, "Multiply Blend", false, false, 0, 0, 0},
    {98, "Overlay Blend", false, false, 0, 0, 0},
    {99, "Lighten Blend", false, false, 0, 0, 0},
    {100, "Darken Blend", false, false, 0, 0, 0},
    {101, "Dissolve Blend", true, true, 0, 1, 0.5f},
    {102, "Screen Blend", false, false, 0, 0, 0},
    {103, "Color Burn Blend", false, false, 0, 0, 0},
    {104, "Color Dodge Blend", false, false, 0, 0, 0},
    {105, "Linear Burn Blend", false, false, 0, 0, 0},
    {106, "Difference Blend", false, false, 0, 0, 0},
    {107, "Subtract Blend", false, false, 0, 0, 0},
    {108, "Exclusion Blend", false, false, 0, 0, 0},
    {109, "Hard Light Blend", false, false, 0, 0, 0},
    {110, "Soft Light Blend", false, false, 0, 0, 0},
    {111, "Color Blend", false, false, 0, 0, 0},
    {112, "Hue Blend", false, false, 0, 0, 0},
    {113, "Saturation Blend", false, false, 0, 0, 0},
    {114, "Luminosity Blend", false, false, 0, 0, 0},
    {115, "Poisson Blend", true, true, 0, 1, 0.5f},
    {116, "Opacity Adjustment", true, true, 0, 1, 1},
    {117, "Custom", false, false, 0, 0, 0},
    {118, "UI Element", false, false, 0, 0, 0},
    {119, "", false, false, 0, 0, 0},
    {120, "Filter Group", true, true, 0, 0.3f, 0.05f},
    {121, "Face Detection", false, true, 0, 2, 1},
};

const CatalogueRow* catalogueRow(GPUShowcaseFilterType type) {
    if (type < 1 || type > 121) return nullptr;
    const CatalogueRow& row = kCatalogueRows[type - 1];
    return row.title[0] ? &row : nullptr;
}

bool needsSecondImage(GPUShowcaseFilterType type) {
    return type == 16 || type == 63 || type == 87 || type == 90 || type == 91 || type == 93 ||
           (type >= 95 && type <= 116);
}

// Rounds halves away from zero, as a count: negative values count as none.
float roundedCount(float v) {
    long rounded = std::lround(v);
    return float(rounded < 0 ? 0UL : static_cast<unsigned long>(rounded));
}

// The 3-D transform of type 14: perspective entries set, scaled by 0.75, turned by `angle` about y.
std::vector<float> catalogueTransform3D(double angle) {
    CATransform3D t = CATransform3DIdentity;
    t.m33 = 0.4;
    t.m34 = 0.4;
    t = CATransform3DScale(t, 0.75, 0.75, 0.75);
    t = CATransform3DRotate(t, angle, 0, 1, 0);
    const CGFloat* m = &t.m11;
    return std::vector<float>(m, m + 16);
}

std::vector<float> rotation2D(double angle) {
    CGAffineTransform t = CGAffineTransformMakeRotation(angle);
    return {float(t.a), float(t.b), float(t.c), float(t.d), float(t.tx), float(t.ty)};
}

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

} // namespace

std::shared_ptr<GPUShowcaseFilter> GPUShowcaseFilter::sharedInstance() {
    // A function-local static: made once even under concurrent first calls.
    static std::shared_ptr<GPUShowcaseFilter> instance = create();
    return instance;
}

std::shared_ptr<GPUShowcaseFilter> GPUShowcaseFilter::create() {
    return std::make_shared<GPUShowcaseFilter>();
}

void GPUShowcaseFilter::setupFilterWithType(GPUShowcaseFilterType type,
                                            const std::shared_ptr<UISlider>& slider) {
    filterType_ = type;
    filterSettingsSlider_ = slider;
    setupFilter();
}

std::shared_ptr<UIImage> GPUShowcaseFilter::filterImage(const std::shared_ptr<UIImage>& image,
                                                        GPUShowcaseFilterType type,
                                                        const std::shared_ptr<UISlider>& slider) {
    image_ = image;
    setupFilterWithType(type, slider);
    if (!filter_) return image;
    if (!image) return nullptr;
    return filter_->imageByFilteringImage(image);
}

void GPUShowcaseFilter::buildVoronoi() {
    // The seed points go through the jump-flooding generator into the consumer's second input once, now.
    auto generator = FilterOperations::jfaVoronoi(1024, 1024);
    sourcePicture_ = StillPicture::create(UIImage::imageNamed("voroni_points2.png"));
    auto consumer = FilterOperations::voronoiConsumer();
    filter_ = consumer;
    if (!sourcePicture_) return;
    sourcePicture_->addTarget(generator);
    generator->forceProcessingAtSize(1024, 1024);
    consumer->forceProcessingAtSize(1024, 1024);
    consumer->setInputKept(1, true);
    generator->addTarget(consumer, 1);
    sourcePicture_->processImage();
}

std::shared_ptr<ImageFilter> GPUShowcaseFilter::buildFilter(GPUShowcaseFilterType type) {
    using namespace FilterOperations;
    switch (type) {
    case 1:
        return saturation();
    case 2:
        return contrast();
    case 3:
        return brightness();
    case 4:
        return levels();
    case 5:
        return exposure();
    case 6:
        return rgb();
    case 7:
        return hue();
    case 8:
        return whiteBalance();
    case 9: {
        auto f = monochrome();
        f->setVector("color", {0, 0, 1, 1});
        return f;
    }
    case 10:
        return falseColor();
    case 11:
        return sharpen();
    case 12:
        return unsharpMask();
    case 13: {
        auto f = transform2D();
        f->setVector("affineTransform", rotation2D(2.0));
        return f;
    }
    case 14: {
        auto f = transform3D();
        f->setVector("transform3D", catalogueTransform3D(0.75));
        return f;
    }
    case 15: {
        auto f = crop();
        f->setVector("cropRegion", {0, 0, 1, 0.25f});
        return f;
    }
    case 16: {
        auto f = mask();
        f->setVector("backgroundColor", {0, 1, 0, 1});
        return f;
    }
    case 17:
        return gamma();
    case 18: {
        auto f = toneCurve();
        f->setVector("blueControlPoints", {0, 0, 0.5f, 0.5f, 1, 0.75f});
        return f;
    }
    case 19:
        return highlightShadow();
    case 20:
        return haze();
    case 21:
        return sepia();
    case 22:
        return lookup(UIImage::imageNamed("lookup_amatorka.png"));
    case 23:
        return lookup(UIImage::imageNamed("lookup_miss_etikate.png"));
    case 24:
        return lookup(UIImage::imageNamed("lookup_soft_elegance_1.png"),
                      UIImage::imageNamed("lookup_soft_elegance_2.png"));
    case 25:
        return colorInvert();
    case 26:
        return grayscale();
    case 27:
        return histogram();
    case 28:
        return histogramEqualization();
    case 29:
        return averageColor();
    case 30:
        return luminosity();
    case 31:
        return luminanceThreshold();
    case 32:
        return adaptiveThreshold();
    case 33:
        return averageLuminanceThreshold();
    case 34:
        return pixellate();
    case 35:
        return polarPixellate();
    case 36:
        return pixellatePosition();
    case 37:
        return polkaDot();
    case 38:
        return halftone();
    case 39:
        return crosshatch();
    case 40:
        return sobelEdgeDetection();
    case 41:
        return prewittEdgeDetection();
    case 42:
        return cannyEdgeDetection();
    case 43:
        return thresholdEdgeDetection();
    case 44:
        return xyDerivative();
    case 45:
    case 46:
    case 47: {
        auto f = type == 45   ? harrisCornerDetection()
                 : type == 46 ? nobleCornerDetection()
                              : shiTomasiFeatureDetection();
        f->setFloat("threshold", 0.2f);
        return f;
    }
    case 48: {
        auto f = houghLineDetection();
        f->setFloat("lineDetectionThreshold", 0.6f);
        return f;
    }
    case 49:
        return buffer();
    case 50:
        return lowPass();
    case 51:
        return highPass();
    case 52:
        return motionDetector();
    case 53:
        return sketch();
    case 54:
        return thresholdSketch();
    case 55:
        return toon();
    case 56:
        return smoothToon();
    case 57: {
        auto f = tiltShift();
        f->setFloat("topFocusLevel", 0.4f);
        f->setFloat("bottomFocusLevel", 0.6f);
        f->setFloat("focusFallOffRate", 0.2f);
        return f;
    }
    case 58:
        return cgaColorspace();
    case 59:
        return posterize();
    case 60: {
        auto f = convolution3x3();
        f->setVector("convolutionKernel", {-1, 0, 1, -2, 0, 2, -1, 0, 1});
        return f;
    }
    case 61:
        return emboss();
    case 62:
        return laplacian();
    case 63: {
        auto f = chromaKey();
        f->setVector("colorToReplace", {0, 1, 0});
        return f;
    }
    case 64:
        return kuwahara();
    case 65: {
        auto f = kuwahara();
        f->setFloat("radius", 3);
        return f;
    }
    case 66:
        return vignette();
    case 67:
        return gaussianBlur();
    case 68: {
        auto f = gaussianSelectiveBlur();
        f->setFloat("excludeCircleRadius", 0.125f);
        return f;
    }
    case 69: {
        auto f = gaussianBlurInCircle();
        f->setFloat("blurCircleRadius", 0.125f);
        return f;
    }
    case 70:
        return boxBlur();
    case 71:
        return median();
    case 72:
        return bilateralBlur();
    case 73:
        return motionBlur();
    case 74:
        return zoomBlur();
    case 75:
        return frostedGlassBlur();
    case 76:
        return swirl();
    case 77:
        return bulge();
    case 78:
        return pinch();
    case 79:
    case 80: {
        auto f = type == 79 ? sphereRefraction() : glassSphere();
        f->setFloat("radius", 0.15f);
        return f;
    }
    case 81:
        return stretch();
    case 82:
        return dilation(4);
    case 83:
        return erosion(4);
    case 84:
        return opening(4);
    case 85:
        return closing(4);
    case 86:
        return perlinNoise();
    case 87:
        buildVoronoi();
        return filter_;
    case 88: {
        auto f = mosaic(UIImage::imageNamed("squares.png"));
        f->setFloat("colorOn", 0);
        return f;
    }
    case 89:
        return localBinaryPattern();
    case 90: {
        auto f = chromaKeyBlend();
        f->setVector("colorToReplace", {0, 1, 0});
        return f;
    }
    case 91:
        return blend("normal");
    case 93:
        return alphaBlend();
    case 95:
        return blend("add");
    case 96:
        return blend("divide");
    case 97:
        return blend("multiply");
    case 98:
        return blend("overlay");
    case 99:
        return blend("lighten");
    case 100:
        return blend("darken");
    case 101:
        return dissolveBlend();
    case 102:
        return blend("screen");
    case 103:
        return blend("colorBurn");
    case 104:
        return blend("colorDodge");
    case 105:
        return blend("linearBurn");
    case 106:
        return blend("difference");
    case 107:
        return blend("subtract");
    case 108:
        return blend("exclusion");
    case 109:
        return blend("hardLight");
    case 110:
        return blend("softLight");
    case 111:
        return blend("color");
    case 112:
        return blend("hue");
    case 113:
        return blend("saturation");
    case 114:
        return blend("luminosity");
    case 115:
        return poissonBlend();
    case 116:
        return opacity();
    case 117:
        return customFilter();
    case 118:
        return sepia();
    case 120: {
        auto group = std::make_shared<FilterGroup>();
        auto sepiaFilter = sepia();
        auto pixellation = pixellate();
        group->addFilter(sepiaFilter);
        group->addFilter(pixellation);
        sepiaFilter->addTarget(pixellation);
        group->setInitialFilters({sepiaFilter});
        group->setTerminalFilter(pixellation);
        return group;
    }
    case 121:
        return saturation();
    default:
        return nullptr;
    }
}

void GPUShowcaseFilter::setupFilter() {
    // 1. The slider's state as the caller left it.
    UISlider* slider = filterSettingsSlider_.get();
    float savedMinimum = slider ? slider->minimumValue() : 0;
    float savedMaximum = slider ? slider->maximumValue() : 0;
    float savedValue = slider ? slider->value() : 0;
    // 2. Nothing built yet.
    filterName_ = "None";
    if (slider) slider->setHidden(true);
    filter_.reset();
    // 3, 4. The row's title, slider and operation.
    if (const CatalogueRow* row = catalogueRow(filterType_)) {
        filterName_ = row->title;
        if (slider && row->shown) slider->setHidden(false);
        if (slider && row->setsSlider) {
            slider->setMinimumValue(row->minimum);
            slider->setMaximumValue(row->maximum);
            slider->setValue(row->initial);
        }
        filter_ = buildFilter(filterType_);
    }
    // 5.
    TLOG_INFO("NeedSecondImage={}", needsSecondImage(filterType_) ? 1 : 0);
    if (!slider) return;
    // 6. A slider the caller configured keeps its range and value; only one at (0, 1, 0) takes the row's.
    if (!(savedMinimum == 0 && savedMaximum == 1 && savedValue == 0)) {
        slider->setMinimumValue(savedMinimum);
        slider->setMaximumValue(savedMaximum);
        slider->setValue(savedValue);
    }
    // 7. The action once per slider, however many set-ups it sees: each touch-up updates and calls back once.
    const auto& targets = slider->allTargets();
    if (std::find(targets.begin(), targets.end(), static_cast<const void*>(this)) == targets.end())
        slider->addTarget(shared_from_this(), &GPUShowcaseFilter::updateFilterFromSliderWithCallback,
                          UIControlEventTouchUpInside | UIControlEventTouchUpOutside);
    updateFilterFromSliderWithoutCallback(slider);
}

void GPUShowcaseFilter::updateFilterFromSliderWithCallback(UISlider* slider) {
    updateFilterFromSlider(slider);
    callbackDelegate();
}

void GPUShowcaseFilter::updateFilterFromSliderWithoutCallback(UISlider* slider) {
    updateFilterFromSlider(slider);
}

void GPUShowcaseFilter::updateFilterFromSlider(UISlider* slider) {
    if (!slider || !filter_) return;
    float v = slider->value();
    ImageFilter& f = *filter_;
    switch (filterType_) {
    case 1:
        f.setFloat("saturation", v);
        break;
    case 2:
        f.setFloat("contrast", v);
        break;
    case 3:
        f.setFloat("brightness", v);
        break;
    case 4:
        f.setVector("levelMinimum", {v, v, v});
        f.setVector("levelMiddle", {1, 1, 1});
        f.setVector("levelMaximum", {1, 1, 1});
        f.setVector("minOutput", {0, 0, 0});
        f.setVector("maxOutput", {1, 1, 1});
        break;
    case 5:
        f.setFloat("exposure", v);
        break;
    case 6:
        f.setFloat("green", v);
        break;
    case 7:
        f.setFloat("hue", v);
        break;
    case 8:
        f.setFloat("temperature", v);
        break;
    case 9:
        f.setFloat("intensity", v);
        break;
    case 11:
        f.setFloat("sharpness", v);
        break;
    case 12:
        f.setFloat("intensity", v);
        break;
    case 13:
        f.setVector("affineTransform", rotation2D(v));
        break;
    case 14:
        f.setVector("transform3D", catalogueTransform3D(v));
        break;
    case 15:
        f.setVector("cropRegion", {0, 0, 1, v});
        break;
    case 17:
        f.setFloat("gamma", v);
        break;
    case 18:
        f.setVector("blueControlPoints", {0, 0, 0.5f, v, 1, 0.75f});
        break;
    case 19:
        f.setFloat("highlights", v);
        break;
    case 20:
        f.setFloat("distance", v);
        break;
    case 21:
        f.setFloat("intensity", v);
        break;
    case 27:
    case 28:
        f.setFloat("downsamplingFactor", roundedCount(v));
        break;
    case 31:
        f.setFloat("threshold", v);
        break;
    case 32:
        f.setFloat("blurRadiusInPixels", v);
        break;
    case 33:
        f.setFloat("thresholdMultiplier", v);
        break;
    case 34:
    case 37:
    case 38:
        f.setFloat("fractionalWidthOfAPixel", v);
        break;
    case 35:
        f.setVector("pixelSize", {v, v});
        break;
    case 36:
        f.setFloat("radius", v);
        break;
    case 39:
        f.setFloat("crossHatchSpacing", v);
        break;
    case 40:
    case 41:
    case 53:
        f.setFloat("edgeStrength", v);
        break;
    case 42:
        f.setFloat("blurTexelSpacingMultiplier", v);
        break;
    case 43:
    case 45:
    case 46:
    case 47:
    case 54:
        f.setFloat("threshold", v);
        break;
    case 48:
        f.setFloat("lineDetectionThreshold", v);
        break;
    case 50:
    case 51:
        f.setFloat("filterStrength", v);
        break;
    case 52:
        f.setFloat("lowPassFilterStrength", v);
        break;
    case 56:
    case 67:
    case 70:
        f.setFloat("blurRadiusInPixels", v);
        break;
    case 57:
        // In double precision, then stored: 0.5 gives exactly the floats nearest 0.4 and 0.6.
        f.setFloat("topFocusLevel", float(double(v) - 0.1));
        f.setFloat("bottomFocusLevel", float(double(v) + 0.1));
        break;
    case 59:
        f.setFloat("colorLevels", roundedCount(v));
        break;
    case 61:
        f.setFloat("intensity", v);
        break;
    case 63:
    case 90:
        f.setFloat("thresholdSensitivity", v);
        break;
    case 64:
        f.setFloat("radius", roundedCount(v));
        break;
    case 66:
        f.setFloat("vignetteEnd", v);
        break;
    case 68:
        f.setFloat("excludeCircleRadius", v);
        break;
    case 69:
        f.setFloat("blurCircleRadius", v);
        break;
    case 72:
        f.setFloat("distanceNormalizationFactor", v);
        break;
    case 73:
        f.setFloat("blurAngle", v);
        break;
    case 74:
        f.setFloat("blurSize", v);
        break;
    case 76:
        f.setFloat("angle", v);
        break;
    case 77:
    case 78:
        f.setFloat("scale", v);
        break;
    case 79:
    case 80:
        f.setFloat("radius", v);
        break;
    case 86:
        f.setFloat("scale", v);
        break;
    case 88:
        f.setVector("displayTileSize", {v, v});
        break;
    case 89: {
        CGRect screen = UIScreen::mainScreen().bounds();
        f.setFloat("texelWidth", float(v / screen.size.width));
        f.setFloat("texelHeight", float(v / screen.size.height));
        break;
    }
    case 93:
    case 101:
    case 115:
        f.setFloat("mix", v);
        break;
    case 116:
        f.setFloat("opacity", v);
        break;
    case 120:
        if (auto group = std::dynamic_pointer_cast<FilterGroup>(filter_))
            if (auto member = group->filterAtIndex(1)) member->setFloat("fractionalWidthOfAPixel", v);
        break;
    default:
        break; // rows without a driven parameter, 121 among them
    }
}

void GPUShowcaseFilter::callbackDelegate() {
    auto delegate = delegate_.lock();
    if (!delegate) return;
    if (delegate->respondsToFilterSettingsSliderValueChanged()) delegate->filterSettingsSliderValueChanged();
    // The delegate may have changed the catalogue: look at the image and filter again afterwards.
    auto image = image_.lock();
    if (!delegate->respondsToRefilterWithResult() || !image) return;
    auto result = filter_ ? filter_->imageByFilteringImage(image) : image;
    delegate->refilterWithResult(result);
}
