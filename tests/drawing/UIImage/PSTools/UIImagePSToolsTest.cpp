/*
 * Checks the blur, saturation, tint and mask steps of applyBlurWithRadius, and the separate
 * blurImage, by drawing small made-up pictures and reading single pixels back. The expected values
 * are worked out in the tests, so nothing is compared with stored pictures. The main screen's
 * scale decides how many pixels a result has, so the fixture sets it to 1 before a test and resets
 * the device profile afterwards. Pixels that rounding may shift are compared within a tolerance,
 * while pixels that a blur or mask must leave alone are compared exactly.
 */
#include "drawing/UIImage/PSTools/UIImage+PSTools.h"

#include "drawing/UIImage/PSTools/ImageToolsTestSupport.h"
#include "platform/core/DeviceProfile.h"
#include "platform/graphics/UIImage.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace imagetoolstest;

namespace {

class UIImagePSToolsTest : public ::testing::Test {
protected:
    void SetUp() override {
        DeviceProfile::resetForTesting();
        useScreenScale(1);
    }
    void TearDown() override { DeviceProfile::resetForTesting(); }
};

// Eight colours in a 4 × 2 picture, opaque.
PixelRGBA colourfulAt(int x, int y) {
    static const PixelRGBA colours[8] = {{255, 0, 0, 255},     {0, 255, 0, 255},   {0, 0, 255, 255},
                                         {255, 255, 255, 255}, {12, 200, 90, 255}, {250, 120, 30, 255},
                                         {0, 0, 0, 255},       {90, 60, 180, 255}};
    // Stored row by row, four to a row, so (1, 1) is entry 5, {250, 120, 30, 255}. Only x from 0
    // to 3 and y from 0 to 1 stay inside the table.
    return colours[y * 4 + x];
}

// Radius 1 at scale 2 gives r = 2: 3.76 + 0.5 floors to 4, and the even 4 becomes 5. Radius 10 at
// scale 1 gives 19.3, and the odd 19 stays. At radius 0.1 the floor is 0, which counts as even, so
// the side is 1 and not 0.
TEST_F(UIImagePSToolsTest, BoxKernelIsAThirdOfTheThreePassWidthMadeOdd) {
    struct Case {
        double radius, scale;
        std::uint32_t side;
    };
    // r = radius × scale; n = ⌊r × 3√(2π) / 4 + 0.5⌋, plus 1 when even.
    const Case cases[] = {{1, 2, 5}, {1, 1, 3}, {10, 3, 57}, {10, 1, 19}, {0.1, 1, 1}, {2.5, 2, 9}};
    for (const Case& c : cases)
        EXPECT_EQ(UIImagePSTools::boxKernelSize(c.radius, c.scale), c.side) << c.radius << " at " << c.scale;
}

TEST_F(UIImagePSToolsTest, NoBlurNoSaturationNoTintRedrawsTheReceiver) {
    auto picture = pictureOf(4, 2, colourfulAt);
    auto copy = UIImagePSTools::applyBlurWithRadius(picture, 0, std::nullopt, 1, nullptr);
    ASSERT_TRUE(copy);
    // A new image object comes back even when there is no effect to apply.
    EXPECT_NE(copy, picture);
    EXPECT_EQ(copy->pixels(), picture->pixels());

    // At the main screen's scale: twice the pixels on a scale-2 screen.
    useScreenScale(2);
    auto sharp = UIImagePSTools::applyBlurWithRadius(picture, 0, std::nullopt, 1, nullptr);
    ASSERT_TRUE(sharp);
    EXPECT_EQ(sharp->size(), picture->size());
    EXPECT_EQ(sharp->pixelWidth(), 8);
}

TEST_F(UIImagePSToolsTest, SaturationZeroTurnsEveryPixelToItsLuminanceGrey) {
    auto picture = pictureOf(4, 2, colourfulAt);
    // With no blur the desaturated picture still covers the receiver, and with a blur of a flat picture too.
    for (double radius : {0.0, 1.0}) {
        SCOPED_TRACE(radius);
        // The mixed colours serve only radius 0, since a blur would mix neighbours. A flat picture
        // is unchanged by blurring, so its grey still follows from the input pixel: {250, 120, 30}
        // gives 53.15 + 85.82 + 2.17 = 141.14, so 141.
        auto source = radius == 0 ? picture : filledPicture(9, 9, colourfulAt(1, 1));
        auto grey = UIImagePSTools::applyBlurWithRadius(source, radius, std::nullopt, 0, nullptr);
        ASSERT_TRUE(grey);
        for (int y = 0; y < source->pixelHeight(); ++y)
            for (int x = 0; x < source->pixelWidth(); ++x) {
                const PixelRGBA in = pixelAt(source, x, y);
                const int luminance = int(std::lround(0.2126 * in[0] + 0.7152 * in[1] + 0.0722 * in[2]));
                expectPixelNear(pixelAt(grey, x, y), {luminance, luminance, luminance, 255}, 1);
            }
    }
}

TEST_F(UIImagePSToolsTest, BlurSoftensEdgesWithinTheMaskAndTheTintCoversAll) {
    // Left half black, right half white, 40 × 20.
    auto picture = pictureOf(40, 20, [](int x, int) {
        return x < 20 ? PixelRGBA{0, 0, 0, 255} : PixelRGBA{255, 255, 255, 255};
    });
    auto blurred = UIImagePSTools::applyBlurWithRadius(picture, 2, std::nullopt, 1, nullptr);
    ASSERT_TRUE(blurred);
    // Radius 2 at scale 1 gives a kernel 5 wide, which reaches 2 pixels in one pass and 6 in
    // three. Columns 2 and 37 are 18 away from the nearest pixel of the other colour, so they must
    // keep their exact values.
    EXPECT_EQ(pixelAt(blurred, 2, 10), (PixelRGBA{0, 0, 0, 255}));
    EXPECT_EQ(pixelAt(blurred, 37, 10), (PixelRGBA{255, 255, 255, 255}));
    const int left = pixelAt(blurred, 19, 10)[0], right = pixelAt(blurred, 20, 10)[0];
    EXPECT_GT(left, 40);
    EXPECT_LT(right, 215);
    EXPECT_NEAR(left + right, 255, 2); // the edge blurs symmetrically

    // A mask covering the top half only: the bottom half keeps its hard edge.
    auto mask = pictureOf(40, 20, [](int, int y) {
        return y < 10 ? PixelRGBA{255, 255, 255, 255} : PixelRGBA{0, 0, 0, 0};
    });
    auto masked = UIImagePSTools::applyBlurWithRadius(picture, 2, std::nullopt, 1, mask);
    ASSERT_TRUE(masked);
    // The picture is the same in every row, so row 5 can speak for the half under the mask and row
    // 15 for the half outside it.
    EXPECT_EQ(pixelAt(masked, 19, 5), pixelAt(blurred, 19, 5));
    EXPECT_EQ(pixelAt(masked, 19, 15), (PixelRGBA{0, 0, 0, 255}));
    EXPECT_EQ(pixelAt(masked, 20, 15), (PixelRGBA{255, 255, 255, 255}));

    // Half-transparent red over everything.
    auto tinted = UIImagePSTools::applyBlurWithRadius(picture, 0, UIColor(1, 0, 0, 0.5), 1, nullptr);
    ASSERT_TRUE(tinted);
    // Half tint and half background: over white, green and blue come to 127.5, and over black red
    // does, hence 128 with a tolerance of 1.
    expectPixelNear(pixelAt(tinted, 30, 10), {255, 128, 128, 255}, 1);
    expectPixelNear(pixelAt(tinted, 5, 10), {128, 0, 0, 255}, 1);
}

TEST_F(UIImagePSToolsTest, RefusesPicturesItCannotBlurWithTheInfoLines) {
    LogCapture log(true);
    // Half a point wide: 1 × 20 pixels at scale 2.
    auto thin = filledPicture(1, 20, {255, 255, 255, 255}, 2);
    EXPECT_EQ(UIImagePSTools::applyBlurWithRadius(thin, 5, std::nullopt, 1, nullptr), nullptr);
    EXPECT_TRUE(log.contains(
        "*** error: invalid size: (0.50 x 10.00). Both dimensions must be >= 1: <UIImage: ", LogFlagInfo));
    EXPECT_EQ(UIImagePSTools::applyBlurWithRadius(nullptr, 5, std::nullopt, 1, nullptr), nullptr);
    EXPECT_TRUE(log.hasMessage("*** error: image must be backed by a CGImage: (null)", LogFlagInfo));
    EXPECT_EQ(UIImagePSTools::blurImage(nullptr), nullptr);
    // The two refusal lines above are matched at info level; the three calls together may log just
    // one message at error level.
    EXPECT_EQ(log.count({}, LogFlagError), 1);
}

TEST_F(UIImagePSToolsTest, QuickBlurFadesTheEdgesInsideThePictureAtScaleOne) {
    auto picture = filledPicture(80, 60, {255, 255, 255, 255}, 2);
    auto blurred = UIImagePSTools::blurImage(picture);
    ASSERT_TRUE(blurred);
    // The 80 × 60 pixels are kept but the scale drops from 2 to 1, so the result is twice as large
    // in points as the 40 × 30 point input.
    EXPECT_EQ(blurred->scale(), 1);
    EXPECT_EQ(blurred->pixelWidth(), 80);
    EXPECT_EQ(blurred->pixelHeight(), 60);
    // σ = 10 pixels: at an edge only the half of the kernel on the picture counts.
    const double kept = 0.5 + 0.5 / (10 * std::sqrt(2 * M_PI));
    // The middle is about 30 pixels, or 3σ, from the nearest edge, so its alpha is still full.
    EXPECT_EQ(pixelAt(blurred, 40, 30)[3], 255);
    // The middle pixel's own weight, 1 / (10√(2π)) ≈ 0.04, counts in full, which makes the kept
    // share 0.5 + 0.02 = 0.52 and the alpha about 133. A corner loses in both directions, so its
    // share is squared and the alpha is about 69.
    EXPECT_NEAR(pixelAt(blurred, 0, 30)[3], 255 * kept, 2);
    EXPECT_NEAR(pixelAt(blurred, 0, 0)[3], 255 * kept * kept, 2);
}

} // namespace
