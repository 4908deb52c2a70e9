// The image operations checked against pixels worked out by hand.

#include "platform/imagefilter/FilterOperations.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <numeric>

#include "platform/graphics/UIImage.h"
#include "platform/imagefilter/FilterContext.h"

namespace {

using Colour = std::array<double, 4>; // straight RGBA, 0...1

// Fixture for the tests that draw. Its helpers build pictures from a formula and read single
// pixels back, so an expected value can be written as a plain function of x and y.
class FilterOperationsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping here also keeps the test body from running, so a machine without a usable
        // context reports these tests as skipped rather than failed.
        if (!FilterContext::shared().isAvailable()) GTEST_SKIP() << "No OpenGL ES 2 here";
    }

    // Opaque grey levels (0...255), row by row.
    static std::shared_ptr<UIImage> greyPicture(int w, int h, const std::function<int(int x, int y)>& level) {
        // Alpha is 255 everywhere, so premultiplied and straight values are the same and a test
        // can compare grey levels without converting them.
        std::vector<std::uint8_t> p;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // The cast keeps the low 8 bits: a level outside 0...255 wraps rather than
                // saturates, so formulas must stay in range.
                auto v = std::uint8_t(level(x, y));
                p.insert(p.end(), {v, v, v, 255});
            }
        return UIImage::imageWithPixels(w, h, std::move(p));
    }
    // Reads the red byte alone, which stands for all three channels only while the result is grey.
    // Pixel (3, 2) of a picture 8 wide is at byte (2 * 8 + 3) * 4 = 76.
    static int grey(const std::shared_ptr<UIImage>& image, int x, int y) {
        return image->pixels()[(std::size_t(y) * std::size_t(image->pixelWidth()) + std::size_t(x)) * 4];
    }
    // Gives the four bytes as stored, with colour premultiplied by alpha. Expected straight
    // colours have to be premultiplied before they are compared with these.
    static std::array<int, 4> rgba(const std::shared_ptr<UIImage>& image, int x, int y) {
        std::size_t i = (std::size_t(y) * std::size_t(image->pixelWidth()) + std::size_t(x)) * 4;
        const auto& p = image->pixels();
        return {p[i], p[i + 1], p[i + 2], p[i + 3]};
    }
};

// Sixteen colours, one of them half transparent, over the range of each channel.
const std::array<Colour, 16> kFixture = {{{0, 0, 0, 1},
                                          {1, 1, 1, 1},
                                          {1, 0, 0, 1},
                                          {0, 1, 0, 1},
                                          {0, 0, 1, 1},
                                          {0.5, 0.5, 0.5, 1},
                                          {0.2, 0.4, 0.6, 1},
                                          {0.9, 0.7, 0.1, 1},
                                          {0.25, 0.75, 0.5, 1},
                                          {0.6, 0.2, 0.8, 1},
                                          {0.1, 0.1, 0.3, 1},
                                          {0.8, 0.8, 0.2, 1},
                                          {0.33, 0.66, 0.99, 1},
                                          {0.45, 0.3, 0.15, 1},
                                          {0.7, 0.55, 0.4, 1},
                                          {0.4, 0.8, 0.2, 0.5}}};

// Turns the straight colours into premultiplied bytes, four to a row, so colour i lands at column
// i % 4, row i / 4. The half-transparent one has red 0.4 * 0.5 * 255 = 51, green 102 and alpha
// 127.5, which rounds to 128.
std::shared_ptr<UIImage> fixtureImage() {
    std::vector<std::uint8_t> p;
    for (const auto& c : kFixture)
        for (int k = 0; k < 4; ++k)
            p.push_back(std::uint8_t(std::lround((k < 3 ? c[size_t(k)] * c[3] : c[3]) * 255)));
    return UIImage::imageWithPixels(4, 4, std::move(p));
}

// The weights add up to 1, so a grey keeps its level and white stays exactly 1.
double lumaOf(const Colour& c) {
    return 0.2125 * c[0] + 0.7154 * c[1] + 0.0721 * c[2];
}

// Applies f to red, green and blue and passes alpha through. The result may leave 0...1; the
// comparing loop clamps it.
Colour eachChannel(const Colour& c, const std::function<double(double)>& f) {
    return {f(c[0]), f(c[1]), f(c[2]), c[3]};
}

// One row of the table: make builds a new filter with its parameters set, and expected gives the
// same operation on a straight colour, neither clamped nor premultiplied.
struct PixelCase {
    const char* name;
    std::function<std::shared_ptr<ShaderFilter>()> make;
    std::function<Colour(const Colour&)> expected;
};

// Runs each filter over the sixteen colours and compares every byte with the formula beside it. To
// add an operation, add a row; the loop below handles rounding, clamping and premultiplying for
// all of them.
TEST_F(FilterOperationsTest, PerPixelOperationsMatchHandWorkedPixels) {
    using namespace FilterOperations;
    // Sets one parameter on the filter it is given and hands the same filter back, so a row fits
    // in one expression.
    auto with = [](std::shared_ptr<ShaderFilter> f, const char* parameter, float v) {
        f->setFloat(parameter, v);
        return f;
    };
    const std::vector<PixelCase> cases = {
        {"saturation 0.5", [&] { return with(saturation(), "saturation", 0.5f); },
         [](const Colour& c) {
             // Each channel moves halfway to the luma. Pure red has luma 0.2125, so red becomes
             // 0.2125 + 0.7875 * 0.5 = 0.606 and green and blue become 0.106.
             double l = lumaOf(c);
             return eachChannel(c, [&](double v) { return l + (v - l) * 0.5; });
         }},
        {"contrast 2", [&] { return with(contrast(), "contrast", 2); },
         [](const Colour& c) { return eachChannel(c, [](double v) { return (v - 0.5) * 2 + 0.5; }); }},
        {"brightness 0.2", [&] { return with(brightness(), "brightness", 0.2f); },
         [](const Colour& c) { return eachChannel(c, [](double v) { return v + 0.2; }); }},
        {"exposure 1", [&] { return with(exposure(), "exposure", 1); },
         [](const Colour& c) { return eachChannel(c, [](double v) { return v * 2; }); }},
        {"gamma 2", [&] { return with(gamma(), "gamma", 2); },
         [](const Colour& c) { return eachChannel(c, [](double v) { return v * v; }); }},
        {"green gain 0.5", [&] { return with(rgb(), "green", 0.5f); },
         [](const Colour& c) {
             return Colour{c[0], c[1] * 0.5, c[2], c[3]};
         }},
        {"invert", [&] { return colorInvert(); },
         [](const Colour& c) { return eachChannel(c, [](double v) { return 1 - v; }); }},
        {"grey", [&] { return grayscale(); },
         [](const Colour& c) {
             double l = lumaOf(c);
             return Colour{l, l, l, c[3]};
         }},
        {"threshold 0.5", [&] { return luminanceThreshold(); },
         [](const Colour& c) {
             // The limit itself counts as bright. The middle grey is stored as 128, which is
             // 0.502, so it turns white.
             double t = lumaOf(c) >= 0.5 ? 1 : 0;
             return Colour{t, t, t, c[3]};
         }},
        {"posterize 4", [&] { return with(posterize(), "colorLevels", 4); },
         [](const Colour& c) {
             // Rounds to the nearest quarter, which gives five values from 0 to 1. For 0.2 it is
             // floor(0.8 + 0.5) / 4 = 0, wait
             return eachChannel(c, [](double v) { return std::floor(v * 4 + 0.5) / 4; });
         }},
        {"opacity 0.5", [&] { return with(opacity(), "opacity", 0.5f); },
         [](const Colour& c) {
             // Only alpha changes in straight terms; the stored colour bytes halve too, because
             // the loop premultiplies by the new alpha.
             return Colour{c[0], c[1], c[2], c[3] * 0.5};
         }},
        {"levels from 0.2",
         [&] {
             // Raising the minimum to 0.2 stretches 0.2...1 over the full range: 0.6 becomes 0.5,
             // and anything below 0.2 goes negative and is clamped to 0.
             auto f = levels();
             f->setVector("levelMinimum", {0.2f, 0.2f, 0.2f});
             return f;
         },
         [](const Colour& c) { return eachChannel(c, [](double v) { return (v - 0.2) / 0.8; }); }},
        {"sepia", [&] { return sepia(); },
         [](const Colour& c) {
             // The rows add up to 1.2, 1.0 and 0.8. White therefore gives a red of 1.2, clamped to
             // 1, and a blue of 0.8, stored as 204.
             return Colour{0.3588 * c[0] + 0.7044 * c[1] + 0.1368 * c[2],
                           0.2990 * c[0] + 0.5870 * c[1] + 0.1140 * c[2],
                           0.2392 * c[0] + 0.4696 * c[1] + 0.0912 * c[2], c[3]};
         }},
    };
    auto picture = fixtureImage();
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // A filter is built for each row, so no parameter carries over from the row before. The
        // source picture is shared by all of them.
        auto result = test.make()->imageByFilteringImage(picture);
        ASSERT_NE(result, nullptr);
        for (int i = 0; i < 16; ++i) {
            // What the filter sees: the colour as stored in 8 bits.
            Colour seen =
                eachChannel(kFixture[size_t(i)], [](double v) { return std::round(v * 255) / 255; });
            // The formula starts from the rounded value: 0.5 is stored as 128, so it is given
            // 0.50196. Starting from 0.5 would add an error that a gain then enlarges.
            Colour e = test.expected(seen);
            auto got = rgba(result, i % 4, i / 4);
            for (int k = 0; k < 4; ++k) {
                // Clamping comes before premultiplying. With exposure 1 the half-transparent green
                // is 0.8 * 2 = 1.6, clamped to 1 and stored near 128; premultiplied first it would
                // be 0.8, or 204.
                double v = std::clamp(e[size_t(k)], 0.0, 1.0);
                double premultiplied = k < 3 ? v * std::clamp(e[3], 0.0, 1.0) : v;
                // A channel of the half-transparent pixel went through 8-bit premultiplication twice.
                int tolerance = kFixture[size_t(i)][3] < 1 ? 3 : 1;
                EXPECT_NEAR(got[size_t(k)], premultiplied * 255, tolerance)
                    << "pixel " << i << " channel " << k;
            }
        }
    }
}

// A plain TEST without the fixture, so it also runs where no drawing context is available.
TEST(GaussianWeightsTest, SumToOneAndFallFromTheCentre) {
    // Radius 0 is the smallest case: a single weight that must be 1, with no pairs for the inner
    // loop to compare.
    for (int radius : {0, 1, 2, 5, 17, 32}) {
        auto w = FilterOperations::gaussianWeights(radius);
        ASSERT_EQ(w.size(), std::size_t(2 * radius + 1));
        // The starting value 0.0 makes the sum a double. An integer 0 would cut each partial sum
        // down to a whole number.
        EXPECT_NEAR(std::accumulate(w.begin(), w.end(), 0.0), 1.0, 1e-6) << radius;
        for (int i = 0; i < radius; ++i) {
            // Compares the weights in pairs from the outside in: for radius 2, index 0 with 4 and
            // 1 with 3. The centre, index 2, has no partner.
            EXPECT_FLOAT_EQ(w[size_t(i)], w[size_t(2 * radius - i)]);
            // Strictly rising up to the centre; with the symmetry above, this also proves the fall
            // on the other side.
            EXPECT_LT(w[size_t(i)], w[size_t(i + 1)]);
        }
    }
}

// A blur must leave an even picture alone and turn a step into a ramp that reaches no further than
// its radius.
TEST_F(FilterOperationsTest, BlursKeepAFlatPictureAndSpreadAnEdge) {
    auto flat = greyPicture(16, 16, [](int, int) { return 90; });
    auto step = greyPicture(32, 4, [](int x, int) { return x < 16 ? 0 : 255; });
    for (auto make : {&FilterOperations::gaussianBlur, &FilterOperations::boxBlur}) {
        auto blur = make();
        // The same filter then draws a 16 x 16 and a 32 x 4 picture, so nothing it keeps from the
        // first may depend on the size.
        blur->setFloat("blurRadiusInPixels", 5);
        auto same = blur->imageByFilteringImage(flat);
        EXPECT_EQ(grey(same, 8, 8), 90);
        auto spread = blur->imageByFilteringImage(step);
        // With radius 5, pixel 2 reaches no further than pixel 7, far from the step at 16. Pixel
        // 29 reaches past the right side, so staying at 255 means that what lies outside counts as
        // white, not black.
        EXPECT_EQ(grey(spread, 2, 1), 0);
        EXPECT_EQ(grey(spread, 29, 1), 255);
        // The limits are loose enough for both blurs. An even mean of 11 pixels gives pixel 15
        // five white ones, about 116, and pixel 16 six, about 139.
        EXPECT_GT(grey(spread, 15, 1), 40);
        EXPECT_LT(grey(spread, 16, 1), 215);
        EXPECT_NEAR(grey(spread, 15, 1) + grey(spread, 16, 1), 255, 2); // symmetric about the edge
    }
}

// Columns 3 and 4 are the ones with both black and white neighbours. Column 7 must stay 0, so the
// side of the picture may not count as an edge against black.
TEST_F(FilterOperationsTest, SobelFindsAStepEdge) {
    auto step = greyPicture(8, 8, [](int x, int) { return x < 4 ? 0 : 255; });
    auto edges = FilterOperations::sobelEdgeDetection()->imageByFilteringImage(step);
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(grey(edges, x, 4), x == 3 || x == 4 ? 255 : 0) << x;
    auto weak = FilterOperations::sobelEdgeDetection();
    weak->setFloat("edgeStrength", 0.1f); // magnitude 4 of a black-white step, times 0.1
    // The unscaled magnitude is far above 1 and would be clamped to 255. Scaled, it is 4 * 0.1 =
    // 0.4, and 0.4 * 255 = 102.
    EXPECT_NEAR(grey(weak->imageByFilteringImage(step), 3, 4), 102, 1);
}

// A window around any pixel holds at most one bright value among many of 60, so the middle one is
// 60. The border is checked too: pixels outside the picture must not pull it towards black.
TEST_F(FilterOperationsTest, MedianRemovesASaltPixel) {
    auto salted = greyPicture(5, 5, [](int x, int y) { return x == 2 && y == 2 ? 255 : 60; });
    auto clean = FilterOperations::median()->imageByFilteringImage(salted);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(grey(clean, x, y), 60);
}

// The filter takes the mean of the most even region next to a pixel, so columns 7 and 8 each take
// their own side. A plain mean would mix 50 and 200 there.
TEST_F(FilterOperationsTest, KuwaharaKeepsTwoFlatHalvesSharp) {
    auto halves = greyPicture(16, 16, [](int x, int) { return x < 8 ? 50 : 200; });
    auto result = FilterOperations::kuwahara()->imageByFilteringImage(halves);
    for (int x = 0; x < 16; ++x)
        EXPECT_EQ(grey(result, x, 8), x < 8 ? 50 : 200) << x;
}

// The dot and the hole are each other's negative, so one loop checks both operations. At 17 pixels
// wide, the block from 4 to 12 leaves four untouched pixels on each side.
TEST_F(FilterOperationsTest, DilationAndErosionOfRadiusFour) {
    auto dot = greyPicture(17, 17, [](int x, int y) { return x == 8 && y == 8 ? 255 : 0; });
    auto hole = greyPicture(17, 17, [](int x, int y) { return x == 8 && y == 8 ? 0 : 255; });
    auto grown = FilterOperations::dilation(4)->imageByFilteringImage(dot);
    auto eaten = FilterOperations::erosion(4)->imageByFilteringImage(hole);
    for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 17; ++x) {
            // The reach is a 9 x 9 square, corners included: (4, 4) is inside although it is more
            // than 4 away in a straight line.
            bool inside = std::abs(x - 8) <= 4 && std::abs(y - 8) <= 4;
            EXPECT_EQ(grey(grown, x, y), inside ? 255 : 0) << x << ", " << y;
            EXPECT_EQ(grey(eaten, x, y), inside ? 0 : 255) << x << ", " << y;
        }
    // Opening removes the dot, closing fills the hole.
    EXPECT_EQ(grey(FilterOperations::opening(4)->imageByFilteringImage(dot), 8, 8), 0);
    // Closing grows the white first, which covers the one-pixel hole, and the erosion after it
    // finds only white around the centre. In the other order the hole would have become a 9 x 9
    // block first.
    EXPECT_EQ(grey(FilterOperations::closing(4)->imageByFilteringImage(hole), 8, 8), 255);
}

// Half the pixels are at each level, so the cumulative share alone would put 64 at one half.
// Landing on 0 requires counting from the lowest level in use.
TEST_F(FilterOperationsTest, EqualisingATwoLevelPictureSpreadsItToTheEnds) {
    auto twoLevels = greyPicture(32, 32, [](int x, int) { return x < 16 ? 64 : 192; });
    auto equalised = FilterOperations::histogramEqualization();
    equalised->setFloat("downsamplingFactor", 1);
    auto result = equalised->imageByFilteringImage(twoLevels);
    EXPECT_EQ(grey(result, 3, 3), 0);
    EXPECT_EQ(grey(result, 20, 3), 255);
}

// Every pixel has its own value, 0 to 63, so a shift, a flip or a scaled copy would show.
TEST_F(FilterOperationsTest, CropKeepsTheRegion) {
    auto numbered = greyPicture(8, 8, [](int x, int y) { return y * 8 + x; });
    auto crop = FilterOperations::crop();
    // The region is x, y, width and height as fractions of the picture: it starts at column 2, row
    // 4 and is 4 x 4. Its first pixel is 4 * 8 + 2 = 34.
    crop->setVector("cropRegion", {0.25f, 0.5f, 0.5f, 0.5f});
    auto result = crop->imageByFilteringImage(numbered);
    ASSERT_EQ(result->pixelWidth(), 4);
    ASSERT_EQ(result->pixelHeight(), 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(grey(result, x, y), (y + 4) * 8 + x + 2);
}

TEST_F(FilterOperationsTest, RotationByAQuarterTurnMovesTheCorners) {
    // Corners 40, 80, 120, 160 clockwise from the top left; a quarter turn (y down) takes each to the next.
    auto corners = greyPicture(8, 8, [](int x, int y) {
        // The marks are 2 x 2 blocks, so the corner pixel read below has a neighbour of the same
        // level and slight resampling can't change it.
        if (y < 2) return x < 2 ? 40 : x >= 6 ? 80 : 0;
        if (y >= 6) return x < 2 ? 160 : x >= 6 ? 120 : 0;
        return 0;
    });
    auto rotate = FilterOperations::transform2D();
    // About the centre this takes (x, y) to (-y, x). The top left corner (-1, -1) goes to (1, -1),
    // the top right; with the signs swapped, the picture would turn the other way.
    rotate->setVector("affineTransform", {0, 1, -1, 0, 0, 0}); // rotation by pi / 2
    auto result = rotate->imageByFilteringImage(corners);
    EXPECT_EQ(grey(result, 0, 0), 160);
    EXPECT_EQ(grey(result, 7, 0), 40);
    EXPECT_EQ(grey(result, 7, 7), 80);
    EXPECT_EQ(grey(result, 0, 7), 120);
}

// The square covers 8 to 23 in both directions, so its corners are at 8 and 23. Marks along its
// straight sides count as failures.
TEST_F(FilterOperationsTest, HarrisMarksTheCornersOfASquare) {
    auto square =
        greyPicture(32, 32, [](int x, int y) { return x >= 8 && x < 24 && y >= 8 && y < 24 ? 255 : 0; });
    auto result = FilterOperations::harrisCornerDetection()->imageByFilteringImage(square);
    int marks = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            if (grey(result, x, y) == 0) continue;
            ++marks;
            // Both coordinates have to be near a corner. A pixel such as (8, 15) lies on a side
            // and fails, while a mark up to two pixels off a corner passes.
            bool nearCorner = (std::abs(x - 8) <= 2 || std::abs(x - 23) <= 2) &&
                              (std::abs(y - 8) <= 2 || std::abs(y - 23) <= 2);
            EXPECT_TRUE(nearCorner) << x << ", " << y;
            EXPECT_EQ(grey(result, x, y), 255);
        }
    // Without this lower bound a fully black result would pass, since the loop checks only pixels
    // that are marked.
    EXPECT_GE(marks, 4);
}

// These filters remember earlier frames, so each is made afresh and given the picture twice. The
// first result is dropped; the second is drawn with the same picture already in memory.
TEST_F(FilterOperationsTest, TemporalFiltersOnAStillPicture) {
    auto picture = greyPicture(4, 4, [](int x, int y) { return 20 * x + 10 * y; });
    for (auto make : {&FilterOperations::buffer, &FilterOperations::lowPass}) {
        auto f = make();
        f->imageByFilteringImage(picture);
        // Pixel (3, 2) is 20 * 3 + 10 * 2 = 80. The frame before and a mix of two equal frames
        // both give that value back.
        EXPECT_EQ(grey(f->imageByFilteringImage(picture), 3, 2), 80);
    }
    for (auto make : {&FilterOperations::highPass, &FilterOperations::motionDetector}) {
        auto f = make();
        f->imageByFilteringImage(picture);
        auto second = f->imageByFilteringImage(picture);
        // Nothing moved, so the difference is black but still opaque. The extra parentheses keep
        // the commas in the braces from splitting the macro's arguments.
        EXPECT_EQ(rgba(second, 3, 2), (std::array<int, 4>{0, 0, 0, 255}));
    }
}

TEST_F(FilterOperationsTest, AGroupRunsItsMembersInOrderAndTwoInputsWaitForBoth) {
    auto group = std::make_shared<FilterGroup>();
    auto invert = FilterOperations::colorInvert();
    auto threshold = FilterOperations::luminanceThreshold();
    // Adding filters to the group doesn't replace this link: the target carries the frame from one
    // member to the next, while the initial and terminal filters say where it enters and leaves.
    invert->addTarget(threshold);
    group->addFilter(invert);
    group->addFilter(threshold);
    group->setInitialFilters({invert});
    group->setTerminalFilter(threshold);
    auto dark = greyPicture(2, 2, [](int, int) { return 30; });
    // 30 inverts to 225, which is above the threshold and turns white. The invert alone would
    // leave 225, and the threshold alone 0.
    EXPECT_EQ(grey(group->imageByFilteringImage(dark), 0, 0), 255);

    auto multiply = FilterOperations::blend("multiply");
    auto back = StillPicture::create(greyPicture(2, 2, [](int, int) { return 200; }));
    auto front = StillPicture::create(greyPicture(2, 2, [](int, int) { return 128; }));
    // The second argument is the input the picture feeds: back goes to 0 and front to 1.
    back->addTarget(multiply, 0);
    front->addTarget(multiply, 1);
    // Asked for before either picture is sent, so that the frame drawn when the second input
    // arrives is kept for reading.
    multiply->useNextFrameForImageCapture();
    back->processImage();
    front->processImage();
    // The integer division gives 100 where the exact product is 100.4; the tolerance of 1 covers
    // it.
    EXPECT_NEAR(grey(multiply->imageFromCurrentFramebuffer(), 1, 1), 200 * 128 / 255, 1);
    // An unknown name gives a null pointer, which a caller has to check before using the filter.
    EXPECT_EQ(FilterOperations::blend("nonsense"), nullptr);
}

// Per-pixel filters whose frames go from one to the next are drawn as one pass: the picture must be the one
// the filters give one at a time, for every pair (the same filter twice too: their names must not clash), and
// a frame captured between them must still be there.
TEST_F(FilterOperationsTest, AChainOfPerPixelFiltersGivesThePicturesOfItsFiltersOneByOne) {
    using Make = std::function<std::shared_ptr<ShaderFilter>()>;
    // Wraps a maker in another maker. Each call builds a new filter and sets the parameter on it,
    // which matters because the chain and the one-by-one run need separate filters with equal
    // settings.
    auto with = [](Make make, const char* parameter, std::vector<float> value) -> Make {
        return [=] {
            auto f = make();
            f->setVector(parameter, value);
            return f;
        };
    };
    const std::vector<std::pair<const char*, Make>> filters = {
        {"saturation", with(FilterOperations::saturation, "saturation", {0.4f})},
        {"contrast", with(FilterOperations::contrast, "contrast", {1.8f})},
        {"brightness", with(FilterOperations::brightness, "brightness", {0.15f})},
        {"levels", with(FilterOperations::levels, "levelMiddle", {0.7f, 1, 1.4f})},
        {"exposure", with(FilterOperations::exposure, "exposure", {0.6f})},
        {"rgb", with(FilterOperations::rgb, "green", {0.5f})},
        {"hue", FilterOperations::hue},
        {"whiteBalance", with(FilterOperations::whiteBalance, "temperature", {4000})},
        {"monochrome", FilterOperations::monochrome},
        {"falseColor", FilterOperations::falseColor},
        {"gamma", with(FilterOperations::gamma, "gamma", {1.7f})},
        {"highlightShadow", with(FilterOperations::highlightShadow, "shadows", {0.5f})},
        {"haze", FilterOperations::haze},
        {"sepia", FilterOperations::sepia},
        {"colorInvert", FilterOperations::colorInvert},
        {"grayscale", FilterOperations::grayscale},
        {"luminanceThreshold", FilterOperations::luminanceThreshold},
        {"cgaColorspace", FilterOperations::cgaColorspace},
        {"posterize", with(FilterOperations::posterize, "colorLevels", {4})},
        {"chromaKey", FilterOperations::chromaKey},
        {"opacity", with(FilterOperations::opacity, "opacity", {0.6f})},
    };
    auto picture = fixtureImage();
    // The 8-bit colour kept between the steps may round the other way by one step, which a following step
    // with a gain (contrast 1.8) makes two.
    auto expectNear = [](const std::shared_ptr<UIImage>& got, const std::shared_ptr<UIImage>& want,
                         int tolerance = 2) {
        // These assertions return from the lambda alone, so after a failure the calling test goes
        // on to its next comparison.
        ASSERT_NE(got, nullptr);
        ASSERT_NE(want, nullptr);
        ASSERT_EQ(got->pixels().size(), want->pixels().size());
        for (std::size_t i = 0; i < got->pixels().size(); ++i)
            EXPECT_NEAR(got->pixels()[i], want->pixels()[i], tolerance) << "byte " << i;
    };
    // Each of the 21 filters is followed by itself, the next one and the seventh after it, 63
    // pairs in all. The remainder wraps at the end: the last filter is paired with the first and
    // the seventh.
    for (std::size_t i = 0; i < filters.size(); ++i)
        for (std::size_t j : {i, (i + 1) % filters.size(), (i + 7) % filters.size()}) {
            SCOPED_TRACE(std::string(filters[i].first) + " then " + filters[j].first);
            auto brighter = with(FilterOperations::brightness, "brightness", {0.1f});
            auto middle =
                filters[i].second()->imageByFilteringImage(brighter()->imageByFilteringImage(picture));
            // The reference: each step is drawn by a separate call and read back as 8-bit pixels
            // before the next one starts.
            auto oneByOne = filters[j].second()->imageByFilteringImage(middle);
            // Three in a row from a still picture, the last one captured: it draws the two before in its
            // pass.
            auto first = brighter();
            auto second = filters[i].second();
            auto third = filters[j].second();
            first->addTarget(second);
            second->addTarget(third);
            auto source = StillPicture::create(picture);
            source->addTarget(first);
            // Only the last filter is asked for its frame, which leaves the two before it free to
            // be drawn inside its pass.
            third->useNextFrameForImageCapture();
            ASSERT_TRUE(source->processImage());
            expectNear(third->imageFromCurrentFramebuffer(), oneByOne);
            // A frame captured between them is drawn on its own, and the chain goes on from it.
            second->useNextFrameForImageCapture();
            // The same linked filters run again with one more capture, so how they were drawn the
            // first time must not stick.
            third->useNextFrameForImageCapture();
            ASSERT_TRUE(source->processImage());
            // A tighter limit than for the end of the chain, since no further filter follows to
            // enlarge a rounding step.
            expectNear(second->imageFromCurrentFramebuffer(), middle, 1);
            expectNear(third->imageFromCurrentFramebuffer(), oneByOne);
        }
}
} // namespace

namespace {

// The pixellation as a shader over every pixel: each takes the colour at the centre of its cell.
constexpr const char* kPixellateEveryPixel = R"(
uniform float u_fractionalWidthOfAPixel;
void main() {
    float across = max(u_fractionalWidthOfAPixel, u_texel.x);
    vec2 cell = vec2(across, across * u_size.x / u_size.y);
    gl_FragColor = texture2D(u_input0, clamp((floor(v_uv / cell) + 0.5) * cell, 0.0, 1.0));
}
)";

} // namespace

// Drawn a block at a time, a pixellation is the very picture the shader over every pixel draws: the same
// blocks (the last ones cut short, cells of a pixel and less), each of the same colour.
TEST_F(FilterOperationsTest, PixellationByBlocksIsThePixellationOfEveryPixel) {
    struct Case {
        int width, height;
        float fraction;
    };
    // Built once and used for all the sizes; only its fraction is set again for each case.
    auto everyPixel = ShaderFilter::createWithFragmentShader("pixellateEveryPixel", kPixellateEveryPixel);
    ASSERT_TRUE(everyPixel);
    // The sizes cover cells of 4.85 pixels (97 * 0.05), exactly 8 (64 * 0.125), and 0.04 (40 *
    // 0.001), which the shader raises to one pixel. At fraction 1 one cell spans the picture, and
    // its centre lies below the bottom, where the clamp brings it back.
    for (const Case& c : {Case{97, 61, 0.05f}, Case{64, 64, 0.125f}, Case{30, 90, 0.3f},
                          Case{200, 113, 0.013f}, Case{40, 24, 0.001f}, Case{41, 17, 1.0f}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " at " +
                     std::to_string(c.fraction));
        std::vector<std::uint8_t> p;
        // Each channel follows a different formula and wraps at 256, so a block that takes its
        // colour from a neighbouring pixel is likely to differ in at least one of them.
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                p.insert(p.end(), {std::uint8_t(x * 7), std::uint8_t(y * 13), std::uint8_t(x * y), 255});
        auto picture = UIImage::imageWithPixels(c.width, c.height, std::move(p));
        auto blocks = FilterOperations::pixellate();
        blocks->setFloat("fractionalWidthOfAPixel", c.fraction);
        everyPixel->setFloat("fractionalWidthOfAPixel", c.fraction);
        auto byBlocks = blocks->imageByFilteringImage(picture);
        auto reference = everyPixel->imageByFilteringImage(picture);
        ASSERT_TRUE(byBlocks && reference);
        // The sizes are checked before the pixels, because the loop reads both pictures at the
        // same coordinates.
        ASSERT_EQ(byBlocks->pixelWidth(), c.width);
        ASSERT_EQ(byBlocks->pixelHeight(), c.height);
        int differing = 0;
        // The count goes up for every differing pixel, but only the first three are printed; the
        // total is checked after the loop.
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                if (rgba(byBlocks, x, y) != rgba(reference, x, y) && ++differing <= 3)
                    ADD_FAILURE() << "pixel " << x << "," << y;
        EXPECT_EQ(differing, 0);
    }
}
