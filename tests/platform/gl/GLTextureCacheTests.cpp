#include "GLTestSupport.h"
#include "platform/gl/GLTextureCache.h"
#include "support/LogCapture.h"

namespace {

using GLTextureCacheTest = GLTest;

std::shared_ptr<UIImage> image(int size, std::uint8_t red) {
    std::vector<std::uint8_t> pixels;
    for (int i = 0; i < size * size; ++i)
        pixels.insert(pixels.end(), {red, 0, 0, 255});
    return UIImage::imageWithPixels(size, size, std::move(pixels));
}

std::vector<std::uint8_t> pixels(int width, int height, std::uint8_t value) {
    return std::vector<std::uint8_t>(size_t(width * height * 4), value);
}

TEST_F(GLTextureCacheTest, UploadsEachImageOncePerContentVersion) {
    GLTextureCache cache;
    auto a = image(4, 10);
    auto first = cache.textureForImage(a);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(cache.textureForImage(a), first);
    EXPECT_EQ(cache.uploadCount(), 1u);
    EXPECT_EQ(first->pixelWidth(), 4);

    // Same pixels, another image: another content version, another texture.
    auto b = image(4, 10);
    EXPECT_NE(cache.textureForImage(b), first);
    EXPECT_EQ(cache.uploadCount(), 2u);
    EXPECT_EQ(cache.count(), 2u);
    EXPECT_EQ(cache.bytesUsed(), 2u * 64);

    cache.removeImage(a);
    EXPECT_EQ(cache.count(), 1u);
    cache.textureForImage(a);
    EXPECT_EQ(cache.uploadCount(), 3u);
    EXPECT_EQ(cache.textureForImage(nullptr), nullptr);
}

TEST_F(GLTextureCacheTest, EvictsLeastRecentlyUsedPastTheBudget) {
    GLTextureCache cache(std::size_t(2) * 64); // two 4x4 textures
    auto a = image(4, 1), b = image(4, 2), c = image(4, 3);
    cache.textureForImage(a);
    cache.textureForImage(b);
    cache.textureForImage(a); // a is now the most recent
    cache.textureForImage(c); // b goes
    EXPECT_EQ(cache.count(), 2u);
    EXPECT_EQ(cache.bytesUsed(), 128u);
    EXPECT_EQ(cache.uploadCount(), 3u);
    cache.textureForImage(a);
    EXPECT_EQ(cache.uploadCount(), 3u);
    cache.textureForImage(b); // taken back from the textures let go, as it was
    EXPECT_EQ(cache.uploadCount(), 3u);

    // One texture over the whole budget is still kept: it is about to be drawn.
    auto big = image(16, 4);
    auto texture = cache.textureForImage(big);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(cache.count(), 1u);
    EXPECT_EQ(cache.bytesUsed(), 16u * 16 * 4);

    cache.setByteBudget(0);
    EXPECT_EQ(cache.count(), 1u);
    cache.removeAll();
    EXPECT_EQ(cache.count(), 0u);
    EXPECT_EQ(cache.bytesUsed(), 0u);
    // Evicted textures live on while someone holds them.
    EXPECT_EQ(texture->pixelWidth(), 16);
}

TEST_F(GLTextureCacheTest, RasterisedContentIsFoundByKeyAndVersion) {
    GLTextureCache cache;
    auto key = GLTextureCache::makeKey();
    EXPECT_NE(GLTextureCache::makeKey(), key);
    EXPECT_EQ(cache.find(key, 1), nullptr);

    auto p1 = pixels(2, 2, 100);
    auto t1 = cache.upload(key, 1, 2, 2, p1.data());
    ASSERT_NE(t1, nullptr);
    EXPECT_EQ(cache.find(key, 1), t1);
    EXPECT_EQ(cache.find(key, 2), nullptr);

    // Nobody else holds version 1's texture any more: version 2 reuses it, at its new size.
    unsigned int name = t1->name();
    t1.reset();
    auto p2 = pixels(3, 3, 200);
    auto t2 = cache.upload(key, 2, 3, 3, p2.data());
    ASSERT_NE(t2, nullptr);
    EXPECT_EQ(t2->name(), name);
    EXPECT_EQ(t2->pixelWidth(), 3);
    EXPECT_EQ(cache.bytesUsed(), 36u);
    EXPECT_EQ(cache.find(key, 1), nullptr);
    EXPECT_EQ(cache.count(), 1u);

    // While a frame still holds version 2, version 3 gets a texture of its own.
    auto p3 = pixels(1, 1, 50);
    auto t3 = cache.upload(key, 3, 1, 1, p3.data());
    ASSERT_NE(t3, nullptr);
    EXPECT_NE(t3, t2);
    EXPECT_EQ(t2->pixelWidth(), 3);
    EXPECT_EQ(cache.bytesUsed(), 4u);
    EXPECT_EQ(cache.uploadCount(), 3u);

    EXPECT_EQ(cache.upload(key, 4, 1, 1, nullptr), nullptr);
    EXPECT_EQ(cache.upload(key, 4, 0, 1, p3.data()), nullptr);
    cache.remove(key);
    EXPECT_EQ(cache.count(), 0u);
    EXPECT_EQ(cache.bytesUsed(), 0u);
}

TEST_F(GLTextureCacheTest, HeldTextureKeepsTheOldPixelsWhenContentChanges) {
    // A frame queues version 1, then the owner uploads version 2 before the frame is drawn.
    GLTextureCache cache;
    auto key = GLTextureCache::makeKey();
    std::vector<std::uint8_t> red = {255, 0, 0, 255}, green = {0, 255, 0, 255};
    auto target = GLRenderTarget::create(4, 4);
    ASSERT_NE(target, nullptr);
    ASSERT_TRUE(compositor_->beginFrame(*target, UIColor::blackColor()));
    compositor_->drawQuad(cache.upload(key, 1, 1, 1, red.data()), CGAffineTransformIdentity,
                          CGSizeMake(2, 4));
    auto updated = cache.upload(key, 2, 1, 1, green.data());
    compositor_->drawQuad(updated, CGAffineTransformMakeTranslation(2, 0), CGSizeMake(2, 4));
    compositor_->endFrame();
    auto image = target->readPixels();
    EXPECT_TRUE(pixelNear(image, 0, 0, kRed, 0));
    EXPECT_TRUE(pixelNear(image, 3, 0, kGreen, 0));
}

// Past the budget, textures of the frame being built and of the last one stay; older ones go.
TEST_F(GLTextureCacheTest, TexturesOnScreenAreNotEvicted) {
    GLTextureCache cache(std::size_t(2) * 64); // two 4x4 textures
    auto a = image(4, 1), b = image(4, 2), c = image(4, 3), d = image(4, 4);
    cache.beginFrame();
    cache.textureForImage(a);
    cache.textureForImage(b);
    cache.textureForImage(c); // all three on screen: over budget for now
    EXPECT_EQ(cache.count(), 3u);
    cache.beginFrame();
    cache.textureForImage(c); // still drawn; a and b were on the last frame
    EXPECT_EQ(cache.count(), 3u);
    cache.beginFrame();
    cache.textureForImage(d); // a and b are two frames old: they go, c (last frame) and d stay
    EXPECT_EQ(cache.count(), 2u);
    EXPECT_EQ(cache.bytesUsed(), 128u);
    const auto uploads = cache.uploadCount();
    cache.textureForImage(c);
    cache.textureForImage(d);
    EXPECT_EQ(cache.uploadCount(), uploads);
}

// Once frames are counted, a texture of the idle bytes or more that no frame has drawn for the idle frames
// goes whatever the budget, and is uploaded again if it is drawn again; what was drawn within them stays, as
// do smaller textures.
TEST_F(GLTextureCacheTest, LargeTexturesIdleForTheIdleFramesGo) {
    GLTextureCache cache(GLTextureCache::defaultByteBudget, 2, 64); // 4x4 textures are large
    auto a = image(4, 1), b = image(4, 2), c = image(4, 3), small = image(2, 4);
    cache.beginFrame(); // frame 1
    cache.textureForImage(small);
    cache.textureForImage(a);
    auto held = cache.textureForImage(b);
    cache.beginFrame(); // frame 2
    cache.textureForImage(a);
    cache.textureForImage(c);
    cache.beginFrame(); // frame 3: b, last drawn in frame 1, is still within its idle frames
    EXPECT_EQ(cache.count(), 4u);
    cache.beginFrame(); // frame 4: b goes, the small one stays
    EXPECT_EQ(cache.count(), 3u);
    EXPECT_EQ(cache.bytesUsed(), 128u + 16);
    EXPECT_EQ(held->pixelWidth(), 4); // still there for whoever holds it
    const auto uploads = cache.uploadCount();
    cache.textureForImage(a);
    EXPECT_EQ(cache.uploadCount(), uploads);
    cache.textureForImage(b); // taken back from the textures let go
    EXPECT_EQ(cache.uploadCount(), uploads);
    cache.beginFrame(); // frame 5
    cache.beginFrame(); // frame 6: c, last drawn in frame 2, goes; a and b were drawn in frame 4
    EXPECT_EQ(cache.count(), 3u);
    cache.beginFrame();
    cache.beginFrame(); // frame 8: all idle, only the small one left
    EXPECT_EQ(cache.count(), 1u);
    EXPECT_EQ(cache.bytesUsed(), 16u);
    EXPECT_EQ(cache.uploadCount(), uploads);
}

// A new screen's first frame lets the large textures it has not drawn yet go before it uploads its own.
TEST_F(GLTextureCacheTest, ANewScreenDropsTheLargeTexturesItHasNotDrawn) {
    GLTextureCache cache(GLTextureCache::defaultByteBudget, 100, 64); // 4x4 textures are large
    auto old = image(4, 1), kept = image(4, 2), small = image(2, 3);
    cache.beginFrame();
    cache.textureForImage(old);
    cache.textureForImage(kept);
    cache.textureForImage(small);
    cache.beginFrame(); // the new screen's frame: it draws `kept` before the drop
    cache.textureForImage(kept);
    cache.dropLargeUnusedThisFrame();
    EXPECT_EQ(cache.count(), 2u);
    EXPECT_EQ(cache.bytesUsed(), 64u + 16);
    const auto uploads = cache.uploadCount();
    cache.textureForImage(kept);
    cache.textureForImage(small);
    EXPECT_EQ(cache.uploadCount(), uploads);
    cache.textureForImage(old); // shown again: taken back from the textures let go
    EXPECT_EQ(cache.uploadCount(), uploads);
}

// A picture uploaded ahead of its screen waits for it: neither idle frames nor another screen's first frame
// drop it, and its first draw finds it uploaded. From then on it goes as any other.
TEST_F(GLTextureCacheTest, APictureUploadedAheadWaitsForItsFirstFrame) {
    GLTextureCache cache(GLTextureCache::defaultByteBudget, 2, 64); // 4x4 textures are large
    auto decoded = UIImage::imageWithData(UIImagePNGRepresentation(image(4, 90)));
    ASSERT_NE(decoded, nullptr);
    cache.beginFrame();
    EXPECT_TRUE(cache.uploadAhead(decoded));
    EXPECT_FALSE(decoded->hasPixels()); // kept once, in the texture
    EXPECT_FALSE(cache.uploadAhead(decoded));
    for (int i = 0; i < 5; ++i)
        cache.beginFrame();
    cache.dropLargeUnusedThisFrame();
    EXPECT_EQ(cache.count(), 1u);
    const auto uploads = cache.uploadCount();
    auto texture = cache.textureForImage(decoded);
    ASSERT_NE(texture, nullptr);
    EXPECT_TRUE(texture->isOpaque());
    EXPECT_EQ(cache.uploadCount(), uploads);
    EXPECT_TRUE(decoded->isHeldInTexture());
    cache.beginFrame();
    cache.dropLargeUnusedThisFrame();
    EXPECT_EQ(cache.count(), 0u);
    EXPECT_FALSE(decoded->isHeldInTexture()) << "a preload decodes it again";

    // Stored already (drawn before), it is kept for the next screen as it is, and pixels decoded anew for
    // it go.
    cache.textureForImage(decoded);
    decoded->pixels();
    EXPECT_FALSE(cache.uploadAhead(decoded));
    EXPECT_FALSE(decoded->hasPixels());
    cache.beginFrame();
    cache.dropLargeUnusedThisFrame();
    EXPECT_EQ(cache.count(), 1u);
    EXPECT_EQ(cache.uploadCount(), uploads); // taken back from the textures let go
    EXPECT_FALSE(cache.keepAhead(image(4, 1)));
    EXPECT_FALSE(cache.uploadAhead(nullptr));
}

// Rows of one colour each, red 20 + 25 * row, decoded from a PNG (so it can let its pixels go).
std::shared_ptr<UIImage> stripedImage(int size) {
    std::vector<std::uint8_t> pixels;
    for (int row = 0; row < size; ++row)
        for (int column = 0; column < size; ++column)
            pixels.insert(pixels.end(), {std::uint8_t(20 + 25 * row), 0, 0, 255});
    return UIImage::imageWithData(UIImagePNGRepresentation(UIImage::imageWithPixels(size, size, pixels)));
}

// A picture larger than a band goes up ahead a band at a time; a frame that wants it sooner has the rest put
// up then. Either way its texture holds the whole picture, uploaded once.
TEST_F(GLTextureCacheTest, ALargePictureGoesUpAheadABandAtATime) {
    GLTextureCache cache(GLTextureCache::defaultByteBudget, GLTextureCache::defaultIdleFrames,
                         GLTextureCache::defaultIdleBytes, 8 * 4 * 3); // three rows of 8 texels a band
    auto target = GLRenderTarget::create(8, 8);
    ASSERT_NE(target, nullptr);
    auto expectWhole = [&](const std::shared_ptr<GLPixelTexture>& texture) {
        ASSERT_NE(texture, nullptr);
        ASSERT_TRUE(compositor_->beginFrame(*target, UIColor::blackColor()));
        compositor_->drawQuad(texture, CGAffineTransformIdentity, CGSizeMake(8, 8));
        auto picture = (compositor_->endFrame(), target->readPixels());
        for (int row : {0, 3, 7})
            EXPECT_TRUE(pixelNear(picture, 4, row, {std::uint8_t(20 + 25 * row), 0, 0, 255}, 0)) << row;
    };
    cache.beginFrame();

    auto ahead = stripedImage(8);
    ASSERT_NE(ahead, nullptr);
    EXPECT_TRUE(cache.uploadAhead(ahead)); // rows 0 to 2
    EXPECT_EQ(cache.count(), 0u);
    EXPECT_TRUE(ahead->hasPixels());
    EXPECT_TRUE(cache.continueAhead()); // 3 to 5
    EXPECT_TRUE(cache.continueAhead()); // 6 and 7: whole, stored as uploaded ahead
    EXPECT_FALSE(cache.continueAhead());
    EXPECT_EQ(cache.count(), 1u);
    EXPECT_FALSE(ahead->hasPixels());
    EXPECT_TRUE(ahead->isHeldInTexture());
    const auto uploads = cache.uploadCount();
    expectWhole(cache.textureForImage(ahead));
    EXPECT_EQ(cache.uploadCount(), uploads);

    // Wanted after its first band: the rest goes up in the frame that wants it.
    auto wanted = stripedImage(8);
    EXPECT_TRUE(cache.uploadAhead(wanted));
    expectWhole(cache.textureForImage(wanted));
    EXPECT_FALSE(cache.continueAhead());
    EXPECT_EQ(cache.count(), 2u);
    EXPECT_EQ(cache.uploadCount(), uploads + 1);

    // One goes up in bands at a time: the next puts the one under way up whole first.
    auto first = stripedImage(8), second = stripedImage(8);
    EXPECT_TRUE(cache.uploadAhead(first));
    EXPECT_TRUE(cache.uploadAhead(second));
    EXPECT_EQ(cache.count(), 3u);
    EXPECT_TRUE(first->isHeldInTexture());
    expectWhole(cache.textureForImage(first));
    // Removed part way, it is not stored when its bands would have ended.
    cache.removeImage(second);
    EXPECT_FALSE(cache.continueAhead());
    EXPECT_EQ(cache.count(), 3u);
}

// A decoded picture is kept once: in its texture. Its image decodes again when asked for its pixels.
TEST_F(GLTextureCacheTest, UploadedImagesLetTheirPixelsGo) {
    auto source = image(4, 200);
    auto decoded = UIImage::imageWithData(UIImagePNGRepresentation(source));
    ASSERT_NE(decoded, nullptr);
    GLTextureCache cache;
    auto texture = cache.textureForImage(decoded);
    ASSERT_NE(texture, nullptr);
    EXPECT_TRUE(texture->isOpaque());
    EXPECT_FALSE(decoded->hasPixels());
    EXPECT_EQ(decoded->pixels(), source->pixels());
    // Made from pixels, an image has nothing to decode again from: it keeps them.
    cache.textureForImage(source);
    EXPECT_TRUE(source->hasPixels());
    // Evicted, the texture is uploaded again from the decoded-again pixels.
    cache.removeImage(decoded);
    decoded->releasePixels();
    auto again = cache.textureForImage(decoded);
    ASSERT_NE(again, nullptr);
    auto target = GLRenderTarget::create(4, 4);
    ASSERT_TRUE(compositor_->beginFrame(*target, UIColor::blackColor()));
    compositor_->drawQuad(again, CGAffineTransformIdentity, CGSizeMake(4, 4));
    compositor_->endFrame();
    EXPECT_TRUE(pixelNear(target->readPixels(), 2, 2, {200, 0, 0, 255}, 0));
}

// A GL view's picture kept in one texture: a stroke's patch is read and put over its tiles alone, and the
// texture's opacity and ink regions follow the whole new picture.
TEST_F(GLTextureCacheTest, APatchableTextureIsRefilledOnlyWhereItChanged) {
    constexpr int kSide = 320; // large enough for its ink regions to spare more fill than their quads cost
    GLTextureCache cache;
    const auto key = GLTextureCache::makeKey();
    std::vector<std::uint8_t> red;
    for (int i = 0; i < kSide * kSide; ++i)
        red.insert(red.end(), {255, 0, 0, 255});
    // Held only by the cache while it is patched, as a frame's list lets its textures go before the next.
    GLPixelTexture* texture = cache.uploadPatchable(key, 1, kSide, kSide, red.data()).get();
    ASSERT_NE(texture, nullptr);
    EXPECT_TRUE(texture->isOpaque());

    // A hole erased at (50, 50, 10, 10): the tiles round it are read, as they are now.
    const auto area = cache.patchArea(key, 1, {50, 50, 10, 10});
    ASSERT_TRUE(area.has_value());
    EXPECT_EQ(*area, (TexelRect{48, 48, 16, 16}));
    std::vector<std::uint8_t> part;
    for (int y = area->y; y < area->y + area->height; ++y) {
        for (int x = area->x; x < area->x + area->width; ++x) {
            const bool hole = x >= 50 && x < 60 && y >= 50 && y < 60;
            part.insert(part.end(), {std::uint8_t(hole ? 0 : 255), 0, 0, std::uint8_t(hole ? 0 : 255)});
        }
    }
    EXPECT_EQ(cache.patch(key, 1, 2, *area, part.data()).get(), texture);
    EXPECT_FALSE(texture->isOpaque());
    ASSERT_NE(texture->regions(), nullptr);
    EXPECT_FALSE(texture->regions()->mixed.empty());
    EXPECT_EQ(cache.find(key, 2).get(), texture);
    EXPECT_EQ(cache.uploadCount(), 1u);
    EXPECT_EQ(cache.patchCount(), 1u);
    auto target = GLRenderTarget::create(kSide, kSide);
    ASSERT_NE(target, nullptr);
    ASSERT_TRUE(compositor_->beginFrame(*target, UIColor::blackColor()));
    compositor_->drawQuad(cache.find(key, 2), CGAffineTransformIdentity, CGSizeMake(kSide, kSide));
    compositor_->endFrame();
    const auto shown = target->readPixels();
    EXPECT_TRUE(pixelNear(shown, 55, 55, kBlack, 0));
    EXPECT_TRUE(pixelNear(shown, 49, 55, kRed, 0));
    EXPECT_TRUE(pixelNear(shown, 130, 20, kRed, 0));

    // Nothing changed: the version moves, nothing is read.
    const auto none = cache.patchArea(key, 2, {});
    ASSERT_TRUE(none.has_value());
    EXPECT_EQ(none->width, 0);
    EXPECT_EQ(cache.patch(key, 2, 3, *none, nullptr).get(), texture);
    EXPECT_EQ(cache.patchCount(), 1u);

    // The hole filled again: opaque again.
    const auto refill = cache.patchArea(key, 3, {50, 50, 10, 10});
    ASSERT_TRUE(refill.has_value());
    std::vector<std::uint8_t> filled(std::size_t(refill->width) * std::size_t(refill->height) * 4);
    for (std::size_t i = 0; i < filled.size(); i += 4) {
        filled[i] = 255;
        filled[i + 3] = 255;
    }
    EXPECT_EQ(cache.patch(key, 3, 4, *refill, filled.data()).get(), texture);
    EXPECT_TRUE(texture->isOpaque());

    // Cannot be patched: another version, a texture somebody else still draws, content not kept patchable,
    // a patch that is not the area asked for (the entry then goes: its owner uploads whole).
    EXPECT_FALSE(cache.patchArea(key, 3, {0, 0, 4, 4}).has_value());
    {
        const auto held = cache.find(key, 4);
        EXPECT_FALSE(cache.patchArea(key, 4, {0, 0, 4, 4}).has_value());
    }
    EXPECT_TRUE(cache.patchArea(key, 4, {0, 0, 4, 4}).has_value());
    const auto plain = GLTextureCache::makeKey();
    ASSERT_NE(cache.upload(plain, 1, kSide, kSide, red.data()), nullptr);
    EXPECT_FALSE(cache.patchArea(plain, 1, {0, 0, 4, 4}).has_value());
    EXPECT_EQ(cache.patch(key, 4, 5, {1, 1, 4, 4}, filled.data()), nullptr);
    EXPECT_EQ(cache.find(key, 4), nullptr);
}

// A patchable picture put up a band of rows at a time is the picture put up whole: the same texels, the same
// opacity and ink regions, patchable alike; a band that fails leaves nothing stored.
TEST_F(GLTextureCacheTest, APatchablePicturePutUpInBandsIsThePictureUpWhole) {
    constexpr int kWidth = 300, kHeight = 170, kBandRows = 32;
    // Opaque stripes across and down, with a clear hole.
    std::vector<std::uint8_t> picture;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const bool hole = x >= 40 && x < 90 && y >= 60 && y < 120;
            const std::uint8_t on = hole ? 0 : 255;
            picture.insert(picture.end(),
                           {std::uint8_t(x / 20 % 2 ? on : 0), 0, std::uint8_t(y / 30 % 2 ? 0 : on), on});
        }
    }
    GLTextureCache cache;
    const auto whole = GLTextureCache::makeKey(), banded = GLTextureCache::makeKey();
    ASSERT_NE(cache.uploadPatchable(whole, 1, kWidth, kHeight, picture.data()), nullptr);
    std::vector<TexelRect> bands;
    auto fromPicture = [&](const TexelRect& band) {
        bands.push_back(band);
        return picture.data() + std::size_t(band.y) * kWidth * 4;
    };
    GLPixelTexture* texture =
        cache.uploadPatchableInBands(banded, 1, kWidth, kHeight, kBandRows, fromPicture).get();
    ASSERT_NE(texture, nullptr);
    ASSERT_EQ(bands.size(), 6u);
    EXPECT_EQ(bands.front(), (TexelRect{0, 0, kWidth, kBandRows}));
    EXPECT_EQ(bands.back(), (TexelRect{0, 160, kWidth, 10}));
    EXPECT_EQ(cache.uploadCount(), 2u);

    {
        const auto wholeTexture = cache.find(whole, 1);
        EXPECT_EQ(texture->isOpaque(), wholeTexture->isOpaque());
        ASSERT_NE(texture->regions(), nullptr);
        ASSERT_NE(wholeTexture->regions(), nullptr);
        EXPECT_EQ(texture->regions()->opaque, wholeTexture->regions()->opaque);
        EXPECT_EQ(texture->regions()->mixed, wholeTexture->regions()->mixed);
        EXPECT_EQ(texture->regions()->showing, wholeTexture->regions()->showing);
    }
    auto drawn = [&](std::uint64_t key) {
        auto target = GLRenderTarget::create(kWidth, kHeight);
        EXPECT_TRUE(compositor_->beginFrame(*target, UIColor::blackColor()));
        compositor_->drawQuad(cache.find(key, 1), CGAffineTransformIdentity, CGSizeMake(kWidth, kHeight));
        compositor_->endFrame();
        return target->readPixels();
    };
    EXPECT_EQ(drawn(banded)->pixels(), drawn(whole)->pixels());
    EXPECT_EQ(cache.patchArea(banded, 1, {50, 50, 10, 10}), cache.patchArea(whole, 1, {50, 50, 10, 10}));

    // A band that cannot be read: nothing stored, the old picture gone too.
    LogCapture log;
    bands.clear();
    EXPECT_EQ(cache.uploadPatchableInBands(banded, 2, kWidth, kHeight, kBandRows,
                                           [&](const TexelRect& band) -> const std::uint8_t* {
                                               return band.y >= 64 ? nullptr : fromPicture(band);
                                           }),
              nullptr);
    EXPECT_EQ(bands.size(), 2u);
    EXPECT_EQ(cache.find(banded, 1), nullptr);
    EXPECT_EQ(cache.find(banded, 2), nullptr);
    EXPECT_EQ(cache.uploadCount(), 2u);
    // Bands that would cut tiles in two are refused.
    EXPECT_EQ(cache.uploadPatchableInBands(banded, 3, kWidth, kHeight, 20, fromPicture), nullptr);
    EXPECT_TRUE(log.contains("in bands of 20 rows"));
}

// A texture let go is refilled for the next picture of its size instead of the driver making one: the new
// picture shows whole, and nothing the last owner said of the texture stays. One another size, or one that a
// frame still holds (it may yet draw the old pixels), is not taken.
TEST_F(GLTextureCacheTest, TexturesLetGoAreRefilledForPicturesOfTheirSize) {
    GLTextureCache cache;
    const auto label = GLTextureCache::makeKey(), score = GLTextureCache::makeKey();
    auto red = pixels(2, 2, 0), green = pixels(2, 2, 0);
    for (std::size_t i = 0; i < 4; ++i) {
        red[i * 4] = 255, red[i * 4 + 3] = 255;
        green[i * 4 + 1] = 255, green[i * 4 + 3] = 255;
    }
    auto first = cache.upload(label, 1, 2, 2, red.data());
    ASSERT_NE(first, nullptr);
    const unsigned int name = first->name();
    first->setOpaque(true);
    first->setFlipped(true);
    first->setLinearFiltering(false);
    first.reset();
    cache.remove(label);
    EXPECT_EQ(cache.pooledCount(), 1u);
    EXPECT_EQ(cache.pooledBytes(), 16u);
    EXPECT_EQ(cache.madeCount(), 1u);

    EXPECT_NE(cache.upload(score, 1, 3, 2, pixels(3, 2, 9).data())->name(), name) << "another size";
    auto refilled = cache.upload(score + 1, 1, 2, 2, green.data());
    ASSERT_NE(refilled, nullptr);
    EXPECT_EQ(refilled->name(), name);
    EXPECT_EQ(cache.madeCount(), 2u);
    EXPECT_EQ(cache.reusedCount(), 1u);
    EXPECT_EQ(cache.pooledCount(), 0u);
    EXPECT_FALSE(refilled->isOpaque());
    EXPECT_FALSE(refilled->isFlipped());
    EXPECT_TRUE(refilled->linearFiltering());
    auto target = GLRenderTarget::create(2, 2);
    ASSERT_NE(target, nullptr);
    ASSERT_TRUE(compositor_->beginFrame(*target, UIColor::blackColor()));
    compositor_->drawQuad(refilled, CGAffineTransformIdentity, CGSizeMake(2, 2));
    compositor_->endFrame();
    auto shown = target->readPixels();
    for (auto [x, y] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 1}})
        EXPECT_TRUE(pixelNear(shown, x, y, kGreen, 0)) << x << "," << y;

    // Held by a frame when let go: it waits in the pool until the frame lets it go too.
    cache.remove(score + 1);
    EXPECT_EQ(cache.pooledCount(), 1u);
    auto another = cache.upload(score + 2, 1, 2, 2, red.data());
    EXPECT_NE(another->name(), name);
    EXPECT_EQ(cache.madeCount(), 3u);
    refilled.reset();
    EXPECT_EQ(cache.upload(score + 3, 1, 2, 2, red.data())->name(), name);
    EXPECT_EQ(cache.reusedCount(), 2u);
}

// With none of its size, a picture takes a texture let go that holds as much or up to twice as much, made
// anew at its size (the driver finds the memory just let go), rather than the driver making one: the new
// picture shows whole. Smaller ones, and ones over twice the size, are not taken.
TEST_F(GLTextureCacheTest, ATextureLetGoIsMadeAnewForAPictureALittleSmaller) {
    GLTextureCache cache;
    const auto shape = GLTextureCache::makeKey();
    auto first = cache.upload(shape, 1, 4, 4, pixels(4, 4, 0).data());
    ASSERT_NE(first, nullptr);
    const unsigned int name = first->name();
    first.reset();
    cache.remove(shape); // 64 bytes in the pool

    EXPECT_NE(cache.upload(shape + 1, 1, 5, 5, pixels(5, 5, 9).data())->name(), name) << "larger";
    EXPECT_NE(cache.upload(shape + 2, 1, 2, 2, pixels(2, 2, 9).data())->name(), name) << "under half";
    std::vector<std::uint8_t> green;
    for (int i = 0; i < 9; ++i)
        green.insert(green.end(), {0, 255, 0, 255});
    auto turned = cache.upload(shape + 3, 1, 3, 3, green.data());
    ASSERT_NE(turned, nullptr);
    EXPECT_EQ(turned->name(), name);
    EXPECT_EQ(turned->pixelWidth(), 3);
    EXPECT_EQ(turned->pixelHeight(), 3);
    EXPECT_EQ(cache.madeCount(), 3u);
    EXPECT_EQ(cache.reusedCount(), 1u);
    auto target = GLRenderTarget::create(3, 3);
    ASSERT_NE(target, nullptr);
    ASSERT_TRUE(compositor_->beginFrame(*target, UIColor::blackColor()));
    compositor_->drawQuad(turned, CGAffineTransformIdentity, CGSizeMake(3, 3));
    compositor_->endFrame();
    auto shown = target->readPixels();
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_TRUE(pixelNear(shown, x, y, kGreen, 0)) << x << "," << y;
}

// A texture let go for want of use (idle, or no room) still shows its picture until it is refilled: a frame
// that wants that picture again takes it back, neither decoding nor uploading. Once refilled for another
// picture, or once its key was stored anew or removed, it is not taken back for the old one.
TEST_F(GLTextureCacheTest, ATextureLetGoForWantOfUseIsTakenBackUntilRefilled) {
    GLTextureCache cache(GLTextureCache::defaultByteBudget, 1, 16); // 2x2 textures and larger go idle
    auto fruit = UIImage::imageWithData(UIImagePNGRepresentation(image(4, 90)));
    ASSERT_NE(fruit, nullptr);
    const auto label = GLTextureCache::makeKey(), renamed = GLTextureCache::makeKey();
    cache.beginFrame();
    auto shown = cache.textureForImage(fruit);
    ASSERT_NE(shown, nullptr);
    const unsigned int name = shown->name();
    shown.reset(); // no frame holds it
    cache.upload(label, 1, 3, 3, pixels(3, 3, 7).data());
    cache.upload(renamed, 1, 4, 4, pixels(4, 4, 7).data());
    cache.beginFrame();
    cache.beginFrame(); // all idle: let go
    EXPECT_EQ(cache.count(), 0u);
    EXPECT_FALSE(fruit->isHeldInTexture());
    fruit->pixels(); // decoded again meanwhile (a physics body traced from it)

    const auto uploads = cache.uploadCount(), made = cache.madeCount();
    EXPECT_EQ(cache.textureForImage(fruit)->name(), name);
    EXPECT_TRUE(fruit->isHeldInTexture());
    EXPECT_FALSE(fruit->hasPixels());
    EXPECT_TRUE(cache.holds(label, 1));
    EXPECT_FALSE(cache.holds(label, 2));
    EXPECT_NE(cache.find(label, 1), nullptr);
    EXPECT_EQ(cache.uploadCount(), uploads);
    EXPECT_EQ(cache.madeCount(), made);

    // Its key stored anew (an owner's picture drawn into the key of its oldest): the old picture is not
    // taken back for it, once the new one's texture is refilled.
    cache.upload(renamed, 1, 2, 2, pixels(2, 2, 9).data());
    cache.beginFrame();
    cache.beginFrame();
    EXPECT_EQ(cache.count(), 0u);
    EXPECT_EQ(cache.upload(GLTextureCache::makeKey(), 1, 2, 2, pixels(2, 2, 3).data())->pixelWidth(), 2);
    EXPECT_EQ(cache.find(renamed, 1), nullptr);
    // Refilled for another picture of its size, and removed: neither is taken back.
    EXPECT_EQ(cache.upload(GLTextureCache::makeKey(), 1, 4, 4, pixels(4, 4, 3).data())->name(), name);
    cache.remove(label);
    EXPECT_FALSE(cache.holds(label, 1));
    EXPECT_EQ(cache.find(label, 1), nullptr);
    const auto again = cache.textureForImage(fruit);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(cache.uploadCount(), uploads + 4);
}

// The pool keeps at most its bytes, the most recently let go, and lets go of what it has kept unused for its
// frames; removeAll empties it.
TEST_F(GLTextureCacheTest, ThePoolIsBoundedInBytesAndTime) {
    GLTextureCache cache(GLTextureCache::defaultByteBudget, GLTextureCache::defaultIdleFrames,
                         GLTextureCache::defaultIdleBytes, GLTextureCache::defaultAheadBandBytes, 100);
    const std::pair<int, int> sizes[] = {{4, 4}, {3, 2}, {2, 2}, {5, 5}}; // 64, 24, 16 and 100 bytes
    std::vector<std::uint64_t> keys;
    for (auto [width, height] : sizes) {
        keys.push_back(GLTextureCache::makeKey());
        cache.upload(keys.back(), 1, width, height, pixels(width, height, 1).data());
    }
    cache.remove(keys[0]);
    cache.remove(keys[1]);
    cache.remove(keys[2]); // 104 bytes: the 4x4 one goes
    EXPECT_EQ(cache.pooledCount(), 2u);
    EXPECT_EQ(cache.pooledBytes(), 24u + 16);
    cache.remove(keys[3]); // 100 bytes alone: the older ones go
    EXPECT_EQ(cache.pooledCount(), 1u);
    EXPECT_EQ(cache.pooledBytes(), 100u);
    const auto key = GLTextureCache::makeKey();
    cache.upload(key, 1, 11, 11, pixels(11, 11, 1).data());
    cache.remove(key); // larger than the whole pool: not kept
    EXPECT_EQ(cache.pooledBytes(), 100u);

    for (std::uint64_t frame = 0; frame < GLTextureCache::defaultPoolFrames; ++frame)
        cache.beginFrame();
    EXPECT_EQ(cache.pooledCount(), 1u);
    cache.beginFrame();
    EXPECT_EQ(cache.pooledCount(), 0u);

    cache.upload(key, 6, 2, 2, pixels(2, 2, 1).data());
    cache.remove(key);
    cache.removeAll();
    EXPECT_EQ(cache.pooledCount(), 0u);
    EXPECT_EQ(cache.pooledBytes(), 0u);
}

} // namespace
