#include "drawing/UIImage/PSTools/UIImage+PSResize.h"

#include "drawing/UIImage/PSTools/ImageToolsTestSupport.h"
#include "platform/graphics/UIImage.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <random>

using namespace imagetoolstest;

namespace {

TEST(UIImagePSResizeTest, FitsBothSidesIntoTheBoundWithTheSmallerRatio) {
    struct Case {
        int w, h;
        CGSize bound;
        int fittedW, fittedH; // 0: the image itself
    };
    const Case cases[] = {
        {1000, 500, {800, 800}, 800, 400},
        {500, 1000, {800, 800}, 400, 800},
        {700, 300, {800, 800}, 0, 0},
        {800, 800, {800, 800}, 0, 0},
        // Taller than wide, fits the height, too wide: still fitted (583⅓ rounds to 583).
        {600, 700, {500, 800}, 500, 583},
        {300, 900, {600, 300}, 100, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        auto picture = filledPicture(c.w, c.h, {10, 20, 30, 255});
        auto fitted = UIImagePSResize::resizeImage(picture, c.bound);
        ASSERT_TRUE(fitted);
        if (c.fittedW == 0) {
            EXPECT_EQ(fitted, picture);
            continue;
        }
        EXPECT_EQ(fitted->scale(), 1);
        EXPECT_EQ(fitted->pixelWidth(), c.fittedW);
        EXPECT_EQ(fitted->pixelHeight(), c.fittedH);
        EXPECT_EQ(pixelAt(fitted, c.fittedW - 1, c.fittedH - 1), (PixelRGBA{10, 20, 30, 255}));
    }
}

TEST(UIImagePSResizeTest, ResizeSamplesNearestPixelsAndRefusesEmptyBounds) {
    // A checkerboard of 1-pixel squares shrunk by 3: every pixel is one of the two colours, never a mix.
    const PixelRGBA dark{0, 0, 0, 255}, light{255, 255, 255, 255};
    auto board = pictureOf(
        90, 60, [&](int x, int y) { return (x + y) % 2 ? light : dark; }, 2);
    auto small = UIImagePSResize::resizeImage(board, CGSizeMake(15, 15));
    ASSERT_TRUE(small);
    EXPECT_EQ(small->pixelWidth(), 15);
    EXPECT_EQ(small->pixelHeight(), 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 15; ++x) {
            const PixelRGBA p = pixelAt(small, x, y);
            EXPECT_TRUE(p == dark || p == light) << x << ", " << y;
        }

    LogCapture log(true);
    EXPECT_EQ(UIImagePSResize::resizeImage(nullptr, CGSizeMake(10, 10)), nullptr);
    EXPECT_EQ(UIImagePSResize::resizeImage(board, CGSizeMake(0, 10)), nullptr);
    EXPECT_TRUE(log.contains("is not positive", LogFlagError));
}

// Noise encodes large, so a JPEG of it is well above a few kilobytes.
std::shared_ptr<UIImage> noisePicture(int w, int h) {
    std::mt19937 random(3);
    return pictureOf(w, h, [&](int, int) {
        const int r = int(random() % 256), g = int(random() % 256), b = int(random() % 256);
        return PixelRGBA{r, g, b, 255};
    });
}

class JPEGUnderALimitTest : public ::testing::Test {
protected:
    struct Encoding {
        double quality;
        int width;
    };
    std::vector<Encoding> encodings;

    // Records every encoding and answers `bytesAt(quality)` zero bytes.
    void watch(std::function<std::size_t(double)> bytesAt) {
        UIImagePSResize::setJPEGEncoderForTesting(
            [this, bytesAt](const std::shared_ptr<UIImage>& image, CGFloat q) {
                encodings.push_back({q, image->pixelWidth()});
                return bytesAt ? Data(bytesAt(q)) : UIImageJPEGRepresentation(image, q);
            });
    }
    void TearDown() override { UIImagePSResize::setJPEGEncoderForTesting({}); }
};

TEST_F(JPEGUnderALimitTest, AGenerousLimitGetsTheFullQualityJPEGUnresized) {
    watch({});
    LogCapture log(true);
    auto picture = noisePicture(1000, 20);
    const Data full = UIImageJPEGRepresentation(picture, 1.0);
    auto data = UIImagePSResize::imageDataFromOriginImage(picture, std::int64_t(full.size()) + 1);
    ASSERT_TRUE(data);
    EXPECT_EQ(*data, full);
    EXPECT_TRUE(log.hasMessage("originImageData:" + std::to_string(full.size()), LogFlagInfo));
    ASSERT_EQ(encodings.size(), 2u);
    EXPECT_EQ(encodings[1].width, 1000);
}

TEST_F(JPEGUnderALimitTest, ASmallLimitShrinksThePictureThenWalksTheQualitiesDown) {
    // Always too big: every step is tried, down to the last at -0.1.
    watch([](double) { return std::size_t(1000); });
    LogCapture log(true);
    EXPECT_EQ(UIImagePSResize::imageDataFromOriginImage(noisePicture(1600, 10), 999), std::nullopt);
    EXPECT_TRUE(log.hasMessage("Image too big", LogFlagInfo));
    const std::vector<double> tried{1.0, 1.0, 0.8, 0.7, 0.6, 0.5, 0.4, 0.3, 0.2, 0.1, 0.0, -0.1};
    ASSERT_EQ(encodings.size(), tried.size());
    for (std::size_t i = 0; i < tried.size(); ++i) {
        EXPECT_NEAR(encodings[i].quality, tried[i], 1e-9) << i;
        EXPECT_EQ(encodings[i].width, i == 0 ? 1600 : 800) << i; // fitted into 800 × 800 after the first
    }
    // The step near 0 is a hair above it, so one more try follows.
    EXPECT_GT(encodings[10].quality, 0);

    // Sizes that fall with the quality: the first that fits is the answer.
    encodings.clear();
    watch([](double q) { return std::size_t(q > 0 ? 1000 * q : 0) + 1; });
    auto data = UIImagePSResize::imageDataFromOriginImage(noisePicture(100, 10), 560);
    ASSERT_TRUE(data);
    EXPECT_NEAR(double(data->size()), 501, 1);
    EXPECT_EQ(encodings.size(), 6u);
}

TEST_F(JPEGUnderALimitTest, TenBytesIsTooBigForAnyPicture) {
    LogCapture log(true);
    EXPECT_EQ(UIImagePSResize::imageDataFromOriginImage(noisePicture(64, 64), 10), std::nullopt);
    EXPECT_TRUE(log.hasMessage("Image too big", LogFlagInfo));
    EXPECT_EQ(UIImagePSResize::imageDataFromOriginImage(nullptr, 10), std::nullopt);
    EXPECT_EQ(log.count({}, LogFlagError), 1);
    // An encoder that gives nothing is a failure, not data under every limit.
    watch([](double) { return std::size_t(0); });
    EXPECT_EQ(UIImagePSResize::imageDataFromOriginImage(noisePicture(8, 8), 100), std::nullopt);
    EXPECT_EQ(log.count({}, LogFlagError), 2);
}

TEST(UIImagePSResizeTest, MirrorKeepsTransparencyAndScale) {
    // Left column opaque red, right column clear, middle half-transparent green; scale 2.
    auto cutout = pictureOf(
        3, 2,
        [](int x, int) {
            return x == 0   ? PixelRGBA{255, 0, 0, 255}
                   : x == 1 ? PixelRGBA{0, 128, 0, 128}
                            : PixelRGBA{0, 0, 0, 0};
        },
        2);
    auto mirrored = UIImagePSResize::reverseImage(cutout);
    ASSERT_TRUE(mirrored);
    EXPECT_EQ(mirrored->scale(), 2);
    EXPECT_EQ(mirrored->pixelWidth(), 3);
    for (int y = 0; y < 2; ++y) {
        EXPECT_EQ(pixelAt(mirrored, 0, y), (PixelRGBA{0, 0, 0, 0}));
        expectPixelNear(pixelAt(mirrored, 1, y), {0, 128, 0, 128});
        EXPECT_EQ(pixelAt(mirrored, 2, y), (PixelRGBA{255, 0, 0, 255}));
    }
    LogCapture log(true);
    EXPECT_EQ(UIImagePSResize::reverseImage(nullptr), nullptr);
}

} // namespace
