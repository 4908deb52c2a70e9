/*
 * Draws known colours and textures through the compositor into offscreen targets and compares what
 * is read back, texel by texel where upload paths are at stake. Most cases follow one path: make a
 * target, begin a frame on it, draw, end the frame, then read the pixels. Images come back with
 * the top row first although GL counts rows from the bottom, and several cases pin that down.
 * Others check that contexts can coexist, and that bad sizes, scales and paths are answered with
 * null or false.
 */
#include <filesystem>
#include <functional>
#include <thread>
#include <unistd.h>

#include "GLTestSupport.h"
#include "platform/core/FileSystem.h"
#include "support/TempDir.h"

namespace {

using GLRenderTargetTest = GLTest;

// Making a context also makes it current on this thread, which takes the first one's place; the
// first must be made current again before GL is used through it.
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
    // Closing the second context is not relied on to bring this one back: the explicit call does
    // that.
    ASSERT_TRUE(context_->makeCurrent());
    EXPECT_NE(GLRenderTarget::create(4, 4), nullptr);
}

// As a launch does: the display opened on a worker while this thread makes its context.
TEST(GLContextTest, ADisplayPreparedOnAnotherThreadServesTheContextMadeMeanwhile) {
    std::thread worker(&GLContext::prepareHeadless);
    auto context = GLContext::createHeadless();
    // Joined before the first ASSERT: a failed one returns from the test, and destroying a thread
    // that is still joinable ends the process.
    worker.join();
    ASSERT_NE(context, nullptr);
    EXPECT_TRUE(context->isCurrent());
    auto target = GLRenderTarget::create(4, 4);
    ASSERT_NE(target, nullptr);
    // And again once it is open: nothing is opened twice.
    GLContext::prepareHeadless();
    EXPECT_NE(GLContext::createHeadless(), nullptr);
}

TEST_F(GLRenderTargetTest, ReadPixelsGivesTopRowFirstAtTheGivenScale) {
    auto target = GLRenderTarget::create(30, 20);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->texture()->pixelWidth(), 30);
    // A target's rows lie bottom first in its texture, so the texture is marked flipped.
    EXPECT_TRUE(target->texture()->isFlipped());
    ASSERT_TRUE(compositor_->beginFrame(*target, UIColor::blackColor()));
    // One row of red at the top in the compositor's downward coordinates; if the read-back were
    // upside down, it would turn up in row 19.
    compositor_->fillRect(CGRectMake(0, 0, 30, 1), UIColor::redColor());
    compositor_->endFrame();

    // The scale changes the size in points, not the pixels: 30 by 20 pixels at scale 2 are 15 by
    // 10 points.
    auto image = target->readPixels(2);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixelWidth(), 30);
    EXPECT_EQ(image->pixelHeight(), 20);
    EXPECT_EQ(image->size(), CGSizeMake(15, 10));
    EXPECT_TRUE(pixelNear(image, 0, 0, kRed, 0));
    EXPECT_TRUE(pixelNear(image, 0, 1, kBlack, 0));

    // A part of it, in GL's bottom-left coordinates: the top two rows.
    auto strip = GLRenderTarget::readFramebuffer(target->framebuffer(), 0, 18, 30, 2);
    // From the bottom, y 18 with height 2 covers rows 18 and 19 of 20. Row 19 is the red one and
    // comes first in the image.
    ASSERT_NE(strip, nullptr);
    EXPECT_TRUE(pixelNear(strip, 29, 0, kRed, 0));
    EXPECT_TRUE(pixelNear(strip, 29, 1, kBlack, 0));
}

TEST_F(GLRenderTargetTest, WritesAPNGThatDecodesToThePixels) {
    auto target = GLRenderTarget::create(8, 6);
    ASSERT_NE(target, nullptr);
    ASSERT_TRUE(compositor_->beginFrame(*target, UIColor()));
    // The 2x2 texture is stretched so that each texel covers 4 by 3 pixels.
    compositor_->drawQuad(quadrantTexture(), CGAffineTransformIdentity, CGSizeMake(8, 6));
    compositor_->fillRect(CGRectMake(0, 0, 1, 1), UIColor(0, 0, 1, 0.5));
    compositor_->endFrame();

    const TempDir dir("gl-png");
    std::string path = dir / "frame.png";
    ASSERT_TRUE(target->writePNG(path));
    auto decoded = UIImage::imageWithContentsOfFile(path);
    // The file is compared with the target's own read-back, so the check covers the writing and
    // decoding and not the drawing.
    auto expected = target->readPixels();
    ASSERT_NE(decoded, nullptr);
    // The sizes are asserted because pixel lookups below index straight into the image's bytes.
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
    // One past the limit is the smallest size that must be refused for being too large.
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
    // An update may change the size: the 1x1 texture becomes 2x2, which at 4 bytes a texel makes
    // 16 bytes.
    ASSERT_TRUE(texture->update(2, 2, cyan.data()));
    EXPECT_EQ(texture->pixelWidth(), 2);
    EXPECT_EQ(texture->byteSize(), 16u);
    EXPECT_FALSE(texture->update(2, 2, nullptr));
    EXPECT_FALSE(texture->update(0, 2, cyan.data()));
    // The two refused updates left the texture as it was, size included.
    EXPECT_EQ(texture->pixelWidth(), 2);

    auto target = GLRenderTarget::create(4, 4);
    ASSERT_TRUE(compositor_->beginFrame(*target, UIColor::blackColor()));
    compositor_->drawQuad(texture, CGAffineTransformIdentity, CGSizeMake(4, 4));
    compositor_->endFrame();
    // The whole target is cyan, so nothing of the red first upload is left.
    EXPECT_TRUE(pixelNear(target->readPixels(), 2, 2, {0, 255, 255, 255}, 0));
}

// Premultiplied texels that differ in every channel from their neighbours, a picture's worth.
std::vector<std::uint8_t> patternPixels(int width, int height, int seed) {
    std::vector<std::uint8_t> bytes;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Alpha runs from 128 to 255, and each colour is taken modulo alpha + 1 so it never
            // exceeds alpha, as premultiplied texels require. At (10, 20) with seed 0, alpha is
            // 128 + 130 % 128 = 130, red 10, green 140 % 131 = 9 and blue 150 % 131 = 19.
            const int alpha = 128 + (x * 3 + y * 5 + seed) % 128;
            bytes.insert(bytes.end(),
                         {std::uint8_t((x + seed) % (alpha + 1)), std::uint8_t((y * 7) % (alpha + 1)),
                          std::uint8_t((x * 13 + y) % (alpha + 1)), std::uint8_t(alpha)});
        }
    }
    return bytes;
}

TEST_F(GLRenderTargetTest, TexelsComeBackAsGivenWhateverTheirUploadAndFade) {
    // Tall pictures go up in several bands; the rectangle straddles them. One frame after another into
    // the same target, as the app draws. An odd height: the read-back turns a middle row over onto itself.
    constexpr int kWidth = 300, kHeight = 701;
    const auto first = patternPixels(kWidth, kHeight, 0);
    const auto second = patternPixels(kWidth, kHeight, 1);
    const auto patch = patternPixels(170, 450, 2);
    // A way to make a texture, and the colour each of its texels should then show; tolerance is
    // the allowed difference per channel.
    struct Case {
        const char* name;
        std::function<std::shared_ptr<GLPixelTexture>()> make;
        std::function<RGBA(int, int)> expected;
        CGFloat alpha = 1;
        int tolerance = 0;
    };
    // Looks up a texel in a tightly packed buffer: width must be the buffer's own, 170 for the
    // patch and 300 for the full pictures.
    auto at = [](const std::vector<std::uint8_t>& bytes, int width, int x, int y) {
        const std::size_t i = (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4;
        return RGBA{bytes[i], bytes[i + 1], bytes[i + 2], bytes[i + 3]};
    };
    const Case cases[] = {
        {"created", [&] { return GLPixelTexture::create(kWidth, kHeight, first.data()); },
         [&](int x, int y) { return at(first, kWidth, x, y); }},
        {"updated",
         [&] {
             auto texture = GLPixelTexture::create(kWidth, kHeight, first.data());
             // The result is not checked here: a refused update would leave the first picture
             // showing and fail the comparison below.
             if (texture) texture->update(kWidth, kHeight, second.data());
             return texture;
         },
         [&](int x, int y) { return at(second, kWidth, x, y); }},
        {"resized",
         [&] {
             // Starts as 3x2, reading just the first 24 bytes of the larger buffer, so the update
             // has to give the texture a new size.
             auto texture = GLPixelTexture::create(3, 2, first.data());
             if (texture) texture->update(kWidth, kHeight, second.data());
             return texture;
         },
         [&](int x, int y) { return at(second, kWidth, x, y); }},
        {"patched",
         [&] {
             auto texture = GLPixelTexture::create(kWidth, kHeight, first.data());
             // A refused patch becomes a null texture, which the assertion in the loop reports.
             if (texture && !texture->updateRect(65, 200, 170, 450, patch.data())) texture.reset();
             return texture;
         },
         [&](int x, int y) {
             // The patch starts at (65, 200) and is 170 by 450, so it ends before x 235 and y 650;
             // outside it the first picture must be untouched.
             const bool inside = x >= 65 && x < 235 && y >= 200 && y < 650;
             return inside ? at(patch, 170, x - 65, y - 200) : at(first, kWidth, x, y);
         }},
        {"faded", [&] { return GLPixelTexture::create(kWidth, kHeight, second.data()); },
         [&](int x, int y) {
             // Half opacity scales premultiplied colour and alpha alike: 255 becomes 128 and 100
             // becomes 50. The tolerance of 1 allows for the GPU rounding a half the other way.
             RGBA texel = at(second, kWidth, x, y);
             for (int& c : texel)
                 c = (c + 1) / 2;
             return texel;
         },
         0.5, 1},
    };
    // One target serves all cases, so each frame's clear has to wipe the picture before it.
    auto target = GLRenderTarget::create(kWidth, kHeight);
    ASSERT_NE(target, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto texture = c.make();
        ASSERT_NE(texture, nullptr);
        // The background must be clear: over an opaque one the texels' partial alpha would blend,
        // and they could not come back as given.
        ASSERT_TRUE(compositor_->beginFrame(*target, UIColor::clearColor()));
        // Drawn at its own size, each texel lands on one pixel, so filtering has no neighbours to
        // mix in.
        compositor_->drawQuad(texture, CGAffineTransformIdentity, CGSizeMake(kWidth, kHeight), c.alpha);
        compositor_->endFrame();
        auto image = target->readPixels();
        ASSERT_NE(image, nullptr);
        int wrong = 0;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const auto near = pixelNear(image, x, y, c.expected(x, y), c.tolerance);
                // Counts every mismatch but reports the first three, since a broken upload could
                // fail up to 210,300 pixels.
                if (!near && ++wrong <= 3) ADD_FAILURE() << near.message();
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

} // namespace
