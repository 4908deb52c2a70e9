#include <filesystem>
#include <unistd.h>

#include "GLTestSupport.h"
#include "platform/core/FileSystem.h"

namespace {

using GLRenderTargetTest = GLTest;

TEST_F(GLRenderTargetTest, ContextReportsItsRenderer) {
    EXPECT_TRUE(context_->isCurrent());
    EXPECT_FALSE(context_->renderer().empty());
    EXPECT_FALSE(context_->version().empty());
    // A second context on the same display works, and closing it leaves the first one usable.
    {
        auto second = GLContext::createHeadless();
        ASSERT_NE(second, nullptr);
        EXPECT_TRUE(second->isCurrent());
        EXPECT_FALSE(context_->isCurrent());
    }
    ASSERT_TRUE(context_->makeCurrent());
    EXPECT_NE(GLRenderTarget::create(4, 4), nullptr);
}

TEST_F(GLRenderTargetTest, ReadPixelsGivesTopRowFirstAtTheGivenScale) {
    auto target = GLRenderTarget::create(30, 20);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->texture()->pixelWidth(), 30);
    EXPECT_TRUE(target->texture()->isFlipped());
    ASSERT_TRUE(compositor_->beginFrame(*target, UIColor::blackColor()));
    compositor_->fillRect(CGRectMake(0, 0, 30, 1), UIColor::redColor());
    compositor_->endFrame();

    auto image = target->readPixels(2);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixelWidth(), 30);
    EXPECT_EQ(image->pixelHeight(), 20);
    EXPECT_EQ(image->size(), CGSizeMake(15, 10));
    EXPECT_TRUE(pixelNear(image, 0, 0, kRed, 0));
    EXPECT_TRUE(pixelNear(image, 0, 1, kBlack, 0));

    // A part of it, in GL's bottom-left coordinates: the top two rows.
    auto strip = GLRenderTarget::readFramebuffer(target->framebuffer(), 0, 18, 30, 2);
    ASSERT_NE(strip, nullptr);
    EXPECT_TRUE(pixelNear(strip, 29, 0, kRed, 0));
    EXPECT_TRUE(pixelNear(strip, 29, 1, kBlack, 0));
}

TEST_F(GLRenderTargetTest, WritesAPNGThatDecodesToThePixels) {
    auto target = GLRenderTarget::create(8, 6);
    ASSERT_NE(target, nullptr);
    ASSERT_TRUE(compositor_->beginFrame(*target, UIColor()));
    compositor_->drawQuad(quadrantTexture(), CGAffineTransformIdentity, CGSizeMake(8, 6));
    compositor_->fillRect(CGRectMake(0, 0, 1, 1), UIColor(0, 0, 1, 0.5));
    compositor_->endFrame();

    auto dir = std::filesystem::temp_directory_path() / ("gl-png-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::string path = (dir / "frame.png").string();
    ASSERT_TRUE(target->writePNG(path));
    auto decoded = UIImage::imageWithContentsOfFile(path);
    auto expected = target->readPixels();
    std::filesystem::remove_all(dir);
    ASSERT_NE(decoded, nullptr);
    ASSERT_EQ(decoded->pixelWidth(), 8);
    ASSERT_EQ(decoded->pixelHeight(), 6);
    // Semi-transparent pixels go through PNG's straight alpha and back: allow rounding.
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_TRUE(pixelNear(decoded, x, y, pixel(expected, x, y), 1));
}

TEST_F(GLRenderTargetTest, BadSizesAreRefused) {
    EXPECT_EQ(GLRenderTarget::create(0, 10), nullptr);
    EXPECT_EQ(GLRenderTarget::create(10, -1), nullptr);
    EXPECT_EQ(GLRenderTarget::create(GLPixelTexture::maxSize() + 1, 1), nullptr);
    auto target = GLRenderTarget::create(4, 4);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(GLRenderTarget::readFramebuffer(target->framebuffer(), 0, 0, 0, 4), nullptr);
    EXPECT_EQ(GLRenderTarget::readFramebuffer(target->framebuffer(), -1, 0, 4, 4), nullptr);
    EXPECT_EQ(target->readPixels(0), nullptr);
    EXPECT_FALSE(target->writePNG("/nonexistent-dir/sub/frame.png"));
}

TEST_F(GLRenderTargetTest, TextureUpdatesAndRefusesBadInput) {
    EXPECT_EQ(GLPixelTexture::create(0, 1, nullptr), nullptr);
    EXPECT_EQ(GLPixelTexture::create(1, GLPixelTexture::maxSize() + 1, nullptr), nullptr);
    EXPECT_EQ(GLPixelTexture::createWithImage(nullptr), nullptr);

    auto texture = solidTexture(1, 1, kRed);
    ASSERT_NE(texture, nullptr);
    std::vector<std::uint8_t> cyan;
    for (int i = 0; i < 4; ++i)
        cyan.insert(cyan.end(), {0, 255, 255, 255});
    ASSERT_TRUE(texture->update(2, 2, cyan.data()));
    EXPECT_EQ(texture->pixelWidth(), 2);
    EXPECT_EQ(texture->byteSize(), 16u);
    EXPECT_FALSE(texture->update(2, 2, nullptr));
    EXPECT_FALSE(texture->update(0, 2, cyan.data()));
    EXPECT_EQ(texture->pixelWidth(), 2);

    auto target = GLRenderTarget::create(4, 4);
    ASSERT_TRUE(compositor_->beginFrame(*target, UIColor::blackColor()));
    compositor_->drawQuad(texture, CGAffineTransformIdentity, CGSizeMake(4, 4));
    compositor_->endFrame();
    EXPECT_TRUE(pixelNear(target->readPixels(), 2, 2, {0, 255, 255, 255}, 0));
}

} // namespace
