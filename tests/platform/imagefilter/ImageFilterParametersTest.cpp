// Parameters that reach no shader are logged, once; pictures read back reuse the last large buffer let go.

#include "platform/imagefilter/FilterOperations.h"

#include <gtest/gtest.h>

#include "platform/graphics/PixelBufferPool.h"
#include "platform/graphics/UIImage.h"
#include "platform/imagefilter/FilterContext.h"
#include "support/LogCapture.h"

namespace {

class ImageFilterParametersTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!FilterContext::shared().isAvailable()) GTEST_SKIP() << "No OpenGL ES 2 here";
        PixelBufferPool::drain();
    }
    void TearDown() override { PixelBufferPool::drain(); }

    // An opaque picture whose red rises along x and green along y.
    static std::shared_ptr<UIImage> picture(int w, int h) {
        std::vector<std::uint8_t> p;
        p.reserve(std::size_t(w) * std::size_t(h) * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                p.insert(p.end(), {std::uint8_t(x * 255 / w), std::uint8_t(y * 255 / h), 90, 255});
        return UIImage::imageWithPixels(w, h, std::move(p));
    }

    static int unusedLines(const LogCapture& log, const std::string& filter, const std::string& parameter) {
        return log.count("Image filter " + filter + ": parameter " + parameter + " ", LogFlagError);
    }
};

TEST_F(ImageFilterParametersTest, AMisspeltParameterIsLoggedOncePerFilterAndName) {
    auto image = picture(8, 8);
    auto sepia = FilterOperations::sepia();
    sepia->setFloat("intensty", 0.5f);
    sepia->setFloat("intensity", 0.5f);
    LogCapture log{true};
    for (int frame = 0; frame < 3; ++frame)
        ASSERT_TRUE(sepia->imageByFilteringImage(image));
    EXPECT_EQ(unusedLines(log, "sepia", "intensty"), 1);
    EXPECT_EQ(unusedLines(log, "sepia", "intensity"), 0);

    // Another misspelling later on is a line of its own; another filter reports its own names.
    sepia->setFloat("intesity", 1);
    auto other = FilterOperations::sepia();
    other->setFloat("intensty", 1);
    sepia->imageByFilteringImage(image);
    other->imageByFilteringImage(image);
    EXPECT_EQ(unusedLines(log, "sepia", "intesity"), 1);
    EXPECT_EQ(unusedLines(log, "sepia", "intensty"), 2);
}

TEST_F(ImageFilterParametersTest, ParametersTheFilterUsesAreNotLogged) {
    // Each is set as its operation documents: one a plain uniform, one read on the CPU to make a table,
    // one that picks the shader's size, one in a filter drawn as a colour step inside the next.
    auto curve = FilterOperations::toneCurve();
    curve->setVector("blueControlPoints", {0, 0, 0.5f, 0.4f, 1, 1});
    auto histogram = FilterOperations::histogram();
    histogram->setFloat("downsamplingFactor", 8);
    auto blur = FilterOperations::gaussianBlur();
    blur->setFloat("blurRadiusInPixels", 3);
    auto saturation = FilterOperations::saturation();
    saturation->setFloat("saturation", 0.5f);
    auto brightness = FilterOperations::brightness();
    brightness->setFloat("brightness", 0.1f);
    saturation->addTarget(brightness);

    auto image = picture(16, 16);
    LogCapture log{true};
    for (const auto& filter : {std::shared_ptr<ImageFilter>(curve), std::shared_ptr<ImageFilter>(histogram),
                               std::shared_ptr<ImageFilter>(blur)}) {
        SCOPED_TRACE(filter->name());
        EXPECT_TRUE(filter->imageByFilteringImage(image));
    }
    auto still = StillPicture::create(image);
    still->addTarget(saturation);
    brightness->useNextFrameForImageCapture();
    ASSERT_TRUE(still->processImage());
    EXPECT_TRUE(brightness->imageFromCurrentFramebuffer());
    EXPECT_EQ(log.count("matches no uniform", LogFlagError), 0)
        << ::testing::PrintToString(log.messages(LogFlagError));

    // The step handed on still reports its own misspelling.
    saturation->setFloat("saturaton", 0.5f);
    brightness->useNextFrameForImageCapture();
    ASSERT_TRUE(still->processImage());
    EXPECT_EQ(unusedLines(log, "saturation", "saturaton"), 1);
}

TEST_F(ImageFilterParametersTest, AReadBackReusesTheBufferTheLastPictureLetGo) {
    // 1024 x 512 RGBA is 2 MB: large enough to be kept.
    auto image = picture(1024, 512);
    auto invert = FilterOperations::colorInvert();
    auto first = invert->imageByFilteringImage(image);
    ASSERT_TRUE(first);
    const std::uint8_t* firstBuffer = first->pixels().data();
    EXPECT_EQ(PixelBufferPool::keptBytes(), 0u);
    first.reset();
    EXPECT_EQ(PixelBufferPool::keptBytes(), 1024u * 512u * 4u);

    // The same buffer holds the next picture, with nothing of the last one left in it.
    auto grey = FilterOperations::grayscale();
    auto second = grey->imageByFilteringImage(image);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->pixels().data(), firstBuffer);
    EXPECT_EQ(PixelBufferPool::keptBytes(), 0u);
    auto fresh = FilterOperations::grayscale()->imageByFilteringImage(image); // a buffer of its own
    ASSERT_TRUE(fresh);
    EXPECT_NE(fresh->pixels().data(), firstBuffer);
    EXPECT_EQ(second->pixels(), fresh->pixels());

    // Both are kept once let go; a small one never is.
    second.reset();
    fresh.reset();
    auto small = invert->imageByFilteringImage(picture(16, 16));
    ASSERT_TRUE(small);
    small.reset();
    EXPECT_EQ(PixelBufferPool::keptBytes(), 2u * 1024u * 512u * 4u);
}

} // namespace
