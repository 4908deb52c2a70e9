#include "platform/graphics/CIFilter.h"
#include "platform/graphics/CIContext.h"

#include "platform/graphics/UIImage.h"
#include "support/LogCapture.h"
#include "support/PixelExpectations.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <initializer_list>
#include <utility>

namespace {

std::shared_ptr<CIFilter> filterWith(const char* name,
                                     std::initializer_list<std::pair<const char*, CIValue>> inputs) {
    auto filter = CIFilter::filterWithName(name);
    EXPECT_TRUE(filter) << name;
    if (!filter) return nullptr;
    for (const auto& [key, value] : inputs)
        filter->setValue(value, key);
    return filter;
}

std::shared_ptr<UIImage> render(const std::shared_ptr<CIFilter>& filter, CGRect rect) {
    auto image = CIContext::contextWithOptions()->createCGImage(filter->outputImage(), rect);
    EXPECT_TRUE(image);
    return image;
}

// The standard normal distribution's upper tail.
double upperTail(double z) {
    return 0.5 * std::erfc(z / std::sqrt(2.0));
}

TEST(CIFilterTest, KnowsItsFiltersAndTheirDefaults) {
    EXPECT_EQ(CIFilter::filterNames(),
              (std::vector<std::string>{"CIBloom", "CIGaussianBlur", "CIGaussianGradient", "CILinearGradient",
                                        "CIRadialGradient", "CISunbeamsGenerator"}));
    auto radial = CIFilter::filterWithName("CIRadialGradient");
    ASSERT_TRUE(radial);
    EXPECT_EQ(radial->inputKeys(), (std::vector<std::string>{"inputCenter", "inputColor0", "inputColor1",
                                                             "inputRadius0", "inputRadius1"}));
    EXPECT_EQ(std::get<CGFloat>(*radial->valueForKey("inputRadius1")), 100.0);
    radial->setValue(7.0, "inputRadius1");
    EXPECT_EQ(std::get<CGFloat>(*radial->valueForKey("inputRadius1")), 7.0);
    radial->setDefaults();
    EXPECT_EQ(std::get<CGFloat>(*radial->valueForKey("inputRadius1")), 100.0);
    EXPECT_EQ(std::get<CIColor>(*CIFilter::filterWithName("CIGaussianGradient")->valueForKey("inputColor1")),
              CIColor::clearColor());
}

TEST(CIFilterTest, RefusesUnknownNamesKeysAndKindsWithALog) {
    LogCapture log(true);
    EXPECT_EQ(CIFilter::filterWithName("CIPixellate"), nullptr);
    EXPECT_TRUE(log.contains("no filter named \"CIPixellate\"", LogFlagError));

    auto radial = CIFilter::filterWithName("CIRadialGradient");
    radial->setValue(3.0, "inputAngle");
    EXPECT_TRUE(log.contains("no input \"inputAngle\"", LogFlagError));
    EXPECT_FALSE(radial->valueForKey("inputAngle"));
    radial->setValue(CIColor::blackColor(), "inputRadius0");
    EXPECT_TRUE(log.contains("\"inputRadius0\" takes a number, not a colour", LogFlagError));
    EXPECT_EQ(std::get<CGFloat>(*radial->valueForKey("inputRadius0")), 5.0);

    auto bloom = CIFilter::filterWithName("CIBloom");
    EXPECT_FALSE(bloom->valueForKey("inputImage"));
    EXPECT_EQ(bloom->outputImage(), nullptr);
    EXPECT_TRUE(log.contains("no \"inputImage\" set", LogFlagError));
}

TEST(CIFilterTest, ContextRefusesWhatItCannotRender) {
    auto generator = CIFilter::filterWithName("CIRadialGradient")->outputImage();
    struct Case {
        const char* name;
        std::shared_ptr<CIImage> image;
        CGRect rect;
    };
    const Case cases[] = {
        {"no image", nullptr, CGRectMake(0, 0, 10, 10)},
        {"zero width", generator, CGRectMake(0, 0, 0, 10)},
        {"under half a pixel", generator, CGRectMake(0, 0, 10, 0.4)},
        {"null rectangle", generator, CGRectNull},
        {"infinite rectangle", generator, CGRectInfinite},
        {"not a number", generator, CGRectMake(NAN, 0, 10, 10)},
        {"too many pixels", generator, CGRectMake(0, 0, 5000, 5000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log(true);
        EXPECT_EQ(CIContext::contextWithOptions()->createCGImage(c.image, c.rect), nullptr);
        EXPECT_EQ(log.count({}, LogFlagError), 1);
    }
}

TEST(CIFilterTest, RadialGradientHoldsColour0InsideRadius0AndColour1BeyondRadius1) {
    // Centred on a pixel corner, so that pixel centres lie at whole distances along the row.
    auto filter = filterWith("CIRadialGradient", {{"inputCenter", CIVector(50.5, 50.5)},
                                                  {"inputRadius0", 10.0},
                                                  {"inputRadius1", 40.0},
                                                  {"inputColor0", CIColor(1, 0, 0, 1)},
                                                  {"inputColor1", CIColor(0, 0, 1, 0.5)}});
    auto image = render(filter, CGRectMake(0, 0, 100, 100));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelWidth(), 100);
    expectPixelNear(pixelAt(image, 52, 49), {255, 0, 0, 255}); // within radius 0
    expectPixelNear(pixelAt(image, 0, 0), {0, 0, 128, 128});   // beyond radius 1
    // Half-way (d = 25) the premultiplied colours mix half and half.
    expectPixelNear(pixelAt(image, 75, 49), {128, 0, 64, 191});
    // Equal radii make a hard edge.
    filter->setValue(10.0, "inputRadius1");
    auto edge = render(filter, CGRectMake(0, 0, 100, 100));
    expectPixelNear(pixelAt(edge, 58, 49), {255, 0, 0, 255});
    expectPixelNear(pixelAt(edge, 61, 49), {0, 0, 128, 128});
}

TEST(CIFilterTest, LinearGradientRunsAlongItsPointsWithYUp) {
    auto filter = filterWith("CILinearGradient", {{"inputPoint0", CIVector(0, 20)},
                                                  {"inputPoint1", CIVector(0, 80)},
                                                  {"inputColor0", CIColor::blackColor()},
                                                  {"inputColor1", CIColor::whiteColor()}});
    auto image = render(filter, CGRectMake(0, 0, 4, 100));
    ASSERT_TRUE(image);
    // Core Image's y grows upwards: the bitmap's top row is the white end.
    expectPixelNear(pixelAt(image, 0, 0), {255, 255, 255, 255});
    expectPixelNear(pixelAt(image, 3, 10), {255, 255, 255, 255});
    expectPixelNear(pixelAt(image, 0, 99), {0, 0, 0, 255});
    expectPixelNear(pixelAt(image, 0, 50), {125, 125, 125, 255}); // y 49.5: (49.5 - 20) / 60 = 0.49

    // A rectangle away from the origin shows that part of the plane.
    auto offset = render(filter, CGRectMake(10, 70, 2, 20));
    expectPixelNear(pixelAt(offset, 0, 0), {255, 255, 255, 255});
    expectPixelNear(pixelAt(offset, 0, 19), {215, 215, 215, 255}); // y 70.5: 50.5 / 60

    filter->setValue(CIVector(0, 20), "inputPoint1");
    expectPixelNear(pixelAt(render(filter, CGRectMake(0, 0, 4, 100)), 0, 0), {0, 0, 0, 255});
}

TEST(CIFilterTest, GaussianGradientFallsWithSigmaAThirdOfTheRadius) {
    auto filter = filterWith("CIGaussianGradient", {{"inputCenter", CIVector(60.5, 60.5)},
                                                    {"inputRadius", 30.0},
                                                    {"inputColor0", CIColor::whiteColor()},
                                                    {"inputColor1", CIColor::clearColor()}});
    auto image = render(filter, CGRectMake(0, 0, 121, 121));
    ASSERT_TRUE(image);
    expectPixelNear(pixelAt(image, 60, 60), {255, 255, 255, 255});
    const int atSigma = int(std::lround(255 * std::exp(-0.5))); // d = 10 = σ
    expectPixelNear(pixelAt(image, 70, 60), {atSigma, atSigma, atSigma, atSigma});
    EXPECT_LE(pixelAt(image, 90, 60)[3], 3); // at the radius, within 1.2% of colour 1
    EXPECT_EQ(pixelAt(image, 0, 0)[3], 0);
}

TEST(CIFilterTest, SunbeamsPaintAWhiteCoreTheColouredRimAndFixedStriations) {
    auto filter = filterWith("CISunbeamsGenerator", {{"inputCenter", CIVector(100, 100)},
                                                     {"inputColor", CIColor(1, 0.5, 0, 1)},
                                                     {"inputSunRadius", 20.0},
                                                     {"inputMaxStriationRadius", 2.0},
                                                     {"inputStriationStrength", 0.5},
                                                     {"inputStriationContrast", 2.0}});
    auto image = render(filter, CGRectMake(0, 0, 200, 200));
    ASSERT_TRUE(image);
    expectPixelNear(pixelAt(image, 100, 100), {255, 255, 255, 255}, 10);
    expectPixelNear(pixelAt(image, 119, 99), {255, 128, 0, 255}, 8); // just inside the rim
    // Along a ring two sun radii out the striations make bright and dark spokes.
    int brightest = 0, darkest = 255;
    for (int step = 0; step < 360; ++step) {
        const double angle = step * M_PI / 180;
        const int a = pixelAt(image, int(100 + 40 * std::cos(angle)), int(100 - 40 * std::sin(angle)))[3];
        brightest = std::max(brightest, a);
        darkest = std::min(darkest, a);
    }
    EXPECT_GT(brightest - darkest, 40);
    EXPECT_GE(darkest, int(255 / 8.0) - 2); // the glow alone, u⁻³ at u = 2
    // Past the striations' reach (1 + 2 · 2 = 5 sun radii) only the faint glow is left.
    EXPECT_LE(pixelAt(image, 0, 0)[3], 1);
    // The same inputs give the same pixels; another time turns the striations.
    EXPECT_EQ(render(filter, CGRectMake(0, 0, 200, 200))->pixels(), image->pixels());
    filter->setValue(1.0, "inputTime");
    EXPECT_NE(render(filter, CGRectMake(0, 0, 200, 200))->pixels(), image->pixels());
}

std::shared_ptr<UIImage> filledImage(int w, int h, int coveredWidth, std::uint8_t alpha) {
    std::vector<std::uint8_t> pixels(std::size_t(w) * std::size_t(h) * 4, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < coveredWidth; ++x)
            for (int c = 0; c < 4; ++c)
                pixels[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4 + std::size_t(c)] = alpha;
    return UIImage::imageWithPixels(w, h, std::move(pixels));
}

TEST(CIFilterTest, BloomAddsItsGaussianBlurAtTheIntensity) {
    // Left half opaque white: beyond the edge the output is the blur alone, the Gaussian's upper tail.
    const double sigma = 8;
    auto bloom =
        filterWith("CIBloom", {{"inputImage", CIImage::imageWithImage(filledImage(100, 60, 50, 255))},
                               {"inputRadius", sigma},
                               {"inputIntensity", 1.0}});
    auto output = bloom->outputImage();
    ASSERT_TRUE(output);
    EXPECT_EQ(output->extent(), CGRectMake(-24, -24, 148, 108));
    auto image = render(bloom, CGRectMake(0, 0, 100, 60));
    ASSERT_TRUE(image);
    for (int n : {0, 4, 8, 16}) {
        SCOPED_TRACE(n);
        const int expected = int(std::lround(255 * upperTail((n + 0.5) / sigma)));
        EXPECT_NEAR(pixelAt(image, 50 + n, 30)[3], expected, 2);
        EXPECT_NEAR(pixelAt(image, 50 + n, 30)[0], expected, 2);
    }
    EXPECT_EQ(pixelAt(image, 10, 30)[3], 255); // the image plus its blur, capped at 1
    // Past the image's own bitmap the glow still spreads into the output's extent.
    auto wide = render(bloom, CGRectMake(-10, 0, 10, 60));
    EXPECT_NEAR(pixelAt(wide, 9, 30)[3], std::lround(255 * upperTail(0.5 / sigma)), 2);

    // A translucent image far from its edges: a + intensity · a.
    auto soft =
        filterWith("CIBloom", {{"inputImage", CIImage::imageWithImage(filledImage(100, 100, 100, 64))},
                               {"inputRadius", 4.0},
                               {"inputIntensity", 0.5}});
    expectPixelNear(pixelAt(render(soft, CGRectMake(0, 0, 100, 100)), 50, 50), {96, 96, 96, 96});
    // A radius of 0 blurs nothing.
    soft->setValue(0.0, "inputRadius");
    EXPECT_EQ(soft->outputImage()->extent(), CGRectMake(0, 0, 100, 100));
    expectPixelNear(pixelAt(render(soft, CGRectMake(0, 0, 100, 100)), 0, 0), {96, 96, 96, 96});
}

TEST(CIFilterTest, GaussianBlurRenderedOverItsImageFadesTheEdgesInside) {
    // An opaque white picture: inside, the blur changes nothing; at an edge only the half of the kernel on
    // the picture counts (0.5 + 1 / (2σ√2π) of it), at a corner that share twice over.
    const double sigma = 10;
    auto blur = filterWith("CIGaussianBlur",
                           {{"inputImage", CIImage::imageWithImage(filledImage(100, 60, 100, 255))}});
    EXPECT_EQ(std::get<CGFloat>(*blur->valueForKey("inputRadius")), sigma);
    EXPECT_EQ(blur->outputImage()->extent(), CGRectMake(-30, -30, 160, 120));
    auto image = render(blur, CGRectMake(0, 0, 100, 60));
    ASSERT_TRUE(image);
    const double kept = 0.5 + 0.5 / (sigma * std::sqrt(2 * M_PI));
    EXPECT_EQ(pixelAt(image, 50, 30)[3], 255);
    EXPECT_NEAR(pixelAt(image, 0, 30)[3], 255 * kept, 2);
    EXPECT_NEAR(pixelAt(image, 50, 59)[3], 255 * kept, 2);
    EXPECT_NEAR(pixelAt(image, 99, 0)[3], 255 * kept * kept, 2);
    // The blur alone: no copy of the picture is added back (a bloom would stay at 255 here).
    EXPECT_NEAR(pixelAt(image, 0, 0)[0], 255 * kept * kept, 2);
}

TEST(CIFilterTest, BloomOverALargeImageMatchesTheSmallOne) {
    // Large enough to run its passes on several threads: bands must meet without seams.
    auto source = filledImage(1024, 1024, 512, 255);
    auto bloom = filterWith(
        "CIBloom",
        {{"inputImage", CIImage::imageWithImage(source)}, {"inputRadius", 8.0}, {"inputIntensity", 1.0}});
    auto image = render(bloom, CGRectMake(0, 0, 1024, 1024));
    ASSERT_TRUE(image);
    for (int y : {0, 100, 511, 512, 900, 1023}) {
        SCOPED_TRACE(y);
        for (int n : {0, 8, 16}) {
            const int tail = int(std::lround(255 * upperTail((n + 0.5) / 8.0)));
            // The top and bottom rows keep only the half of the column kernel that lies on the image, with
            // its centre tap: 0.5 + 1 / (2σ√2π).
            const bool edgeRow = y == 0 || y == 1023;
            const double kept = edgeRow ? 0.5 + 0.5 / (8.0 * std::sqrt(2 * M_PI)) : 1.0;
            EXPECT_NEAR(pixelAt(image, 512 + n, y)[3], tail * kept, 2);
        }
    }
}

} // namespace
