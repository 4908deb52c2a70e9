/*
 * Checks texture sizes, the rendering of node textures, and physics bodies shaped by a texture's
 * alpha. The images are small and built in memory, and one test installs a static rasteriser
 * callback that it has to remove before it ends.
 */
#include <gtest/gtest.h>

#include "platform/graphics/UIImage.h"
#include "platform/sprite/SKPhysicsBody.h"
#include "platform/sprite/SKSpriteNode.h"
#include "platform/sprite/SKTexture.h"

namespace {
// Makes an opaque white image, four bytes of 255 per pixel. w and h count pixels and scale is
// pixels per point, so 40 x 20 at scale 2 measures 20 x 10 points.
std::shared_ptr<UIImage> image(int w, int h, CGFloat scale = 1) {
    return UIImage::imageWithPixels(w, h, std::vector<std::uint8_t>(std::size_t(w * h * 4), 255), scale);
}
} // namespace

TEST(SKTexture, SizesFromImagesRectsAndNodes) {
    auto texture = SKTexture::textureWithImage(image(40, 20, 2));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->size(), CGSizeMake(20, 10)); // points, not pixels
    // The rect is in fractions of the parent texture, so half of 20 by half of 10 gives 10 x 5.
    auto half = SKTexture::textureWithRect(CGRectMake(0.5, 0, 0.5, 0.5), texture);
    EXPECT_EQ(half->size(), CGSizeMake(10, 5));
    EXPECT_EQ(half->textureRect(), CGRectMake(0.5, 0, 0.5, 0.5));
    EXPECT_EQ(SKTexture::textureWithImage(nullptr), nullptr);
    EXPECT_EQ(SKTexture::textureWithImageNamed("no-such-image-anywhere"), nullptr);

    auto sprite = SKSpriteNode::spriteNodeWithTexture(texture);
    EXPECT_EQ(sprite->size(), CGSizeMake(20, 10));
    sprite->setTexture(SKTexture::textureWithImage(image(8, 8)));
    EXPECT_EQ(sprite->size(), CGSizeMake(20, 10)); // setTexture keeps the size

    // A node texture is rasterised through the installed renderer, once.
    int renders = 0;
    // The rect arrives in points and the result is in pixels: 20 points at scale 2 make 40.
    // image() is read twice below while renders stays at 1, so the first result is reused.
    SKTexture::setNodeRasterizer([&](const std::shared_ptr<SKNode>&, CGRect rect, CGFloat scale) {
        ++renders;
        return image(int(rect.size.width * scale), int(rect.size.height * scale));
    });
    auto snapshot = SKTexture::textureWithNode(sprite, CGRectNull, 2);
    EXPECT_EQ(snapshot->size(), CGSizeMake(20, 10));
    ASSERT_NE(snapshot->image(), nullptr);
    EXPECT_EQ(snapshot->image()->pixelWidth(), 40);
    EXPECT_EQ(renders, 1);
    // The callback holds a reference to the local renders, so leaving it installed would let a
    // later test call it after that variable is gone.
    SKTexture::setNodeRasterizer(nullptr);
}

TEST(SKTexture, BodyFromTextureCoversItsOpaquePixels) {
    // A 4 x 4 image whose left half is opaque.
    std::vector<std::uint8_t> pixels(4 * 4 * 4, 0);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 2; ++x) {
            // Offset 3 is the alpha byte: x = 1, y = 1 sets index (4 + 1) * 4 + 3 = 23. Colour
            // bytes stay zero, so opacity alone shapes the body.
            pixels[std::size_t(y * 4 + x) * 4 + 3] = 255;
        }
    }
    auto texture = SKTexture::textureWithImage(UIImage::imageWithPixels(4, 4, pixels));
    auto body = SKPhysicsBody::bodyWithTexture(texture, {40, 40});
    ASSERT_NE(body, nullptr);
    // The left half of a 40 x 40 square: 20 x 40 points.
    EXPECT_NEAR(body->area(), 20.0 * 40 / (150 * 150), 1e-9);
    // Without a texture the body falls back to the full rectangle, 900 / 22500 = 0.04.
    auto blank = SKPhysicsBody::bodyWithTexture(nullptr, {30, 30});
    EXPECT_NEAR(blank->area(), 30.0 * 30 / (150 * 150), 1e-9);
}
