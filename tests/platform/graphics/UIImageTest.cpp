#include "platform/graphics/UIImage.h"

#include "platform/core/Bundle.h"
#include "platform/core/FileSystem.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/graphics/UIGraphics.h"
#include "support/LogCapture.h"
#include "support/StreamedPNG.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <thread>

namespace {

namespace fs = std::filesystem;

// A w x h picture with a smooth colour ramp and, when asked, an alpha ramp; premultiplied.
std::vector<std::uint8_t> rampPixels(int w, int h, bool withAlpha) {
    std::vector<std::uint8_t> px(std::size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &px[(std::size_t(y) * w + x) * 4];
            p[0] = std::uint8_t(x * 255 / std::max(1, w - 1));
            p[1] = std::uint8_t(y * 255 / std::max(1, h - 1));
            p[2] = 128;
            p[3] = withAlpha ? std::uint8_t(255 - (x * 255 / std::max(1, w - 1))) : 255;
        }
    ImageCodec::premultiply(px);
    return px;
}

// A noisy picture, so that JPEG quality shows in the file size.
std::shared_ptr<UIImage> noisyImage(int w, int h) {
    std::vector<std::uint8_t> px(std::size_t(w) * h * 4);
    unsigned seed = 12345;
    for (std::size_t i = 0; i < px.size(); ++i) {
        seed = seed * 1103515245 + 12345;
        px[i] = (i % 4 == 3) ? 255 : std::uint8_t((seed >> 16) & 0xFF);
    }
    return UIImage::imageWithPixels(w, h, px);
}

class TempFolder : public TempDir {
public:
    TempFolder() : TempDir("graphics-test") {}
    std::string file(const std::string& name) const { return path() + "/" + name; }
};

TEST(UIImageTest, PNGRoundTripKeepsPremultipliedPixels) {
    for (bool alpha : {false, true}) {
        SCOPED_TRACE(alpha ? "with alpha" : "opaque");
        auto image = UIImage::imageWithPixels(17, 9, rampPixels(17, 9, alpha));
        ASSERT_TRUE(image);
        const Data png = UIImagePNGRepresentation(image);
        ASSERT_FALSE(png.empty());
        auto back = UIImage::imageWithData(png);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->pixelWidth(), 17);
        EXPECT_EQ(back->pixelHeight(), 9);
        // Un-premultiplying for the file and premultiplying again loses at most a step per component.
        const auto& a = image->pixels();
        const auto& b = back->pixels();
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t i = 0; i < a.size(); ++i)
            ASSERT_NEAR(a[i], b[i], 1) << "byte " << i;
        EXPECT_NE(image->contentVersion(), back->contentVersion());
    }
}

// Large pictures are filtered and compressed in bands of rows on several threads: the file still reads back
// as exactly the straight pixels, whatever the shape, also when every row is noise under varied alpha.
TEST(UIImageTest, PNGOfAnyShapeDecodesToItsStraightPixels) {
    const struct { int w, h; } shapes[] = {{1, 1}, {1, 900}, {900, 1}, {640, 480}, {1203, 777}};
    for (const auto& shape : shapes) {
        SCOPED_TRACE(std::to_string(shape.w) + "x" + std::to_string(shape.h));
        std::vector<std::uint8_t> px(std::size_t(shape.w) * shape.h * 4);
        unsigned seed = 777;
        for (std::size_t i = 0; i < px.size(); ++i) {
            seed = seed * 1103515245 + 12345;
            // Bands of flat colour between the noise, so that matches reach across rows.
            px[i] = (i / 4 / 97) % 3 == 0 ? std::uint8_t(i % 4 * 60) : std::uint8_t((seed >> 16) & 0xFF);
        }
        ImageCodec::premultiply(px);
        const Data png = UIImagePNGRepresentation(UIImage::imageWithPixels(shape.w, shape.h, px));
        ASSERT_FALSE(png.empty());
        std::string error;
        auto decoded = ImageCodec::decode(png, &error);
        ASSERT_TRUE(decoded) << error;
        ASSERT_EQ(decoded->width, shape.w);
        ASSERT_EQ(decoded->height, shape.h);
        auto expected = px;
        ImageCodec::unpremultiply(expected);
        ImageCodec::premultiply(expected);
        EXPECT_TRUE(decoded->pixels == expected);
    }
}

TEST(UIImageTest, DecodedPNGIsPremultiplied) {
    // Half-transparent white in the file reads back as premultiplied grey.
    ImageCodec::Bitmap straight{1, 1, {255, 255, 255, 128}};
    std::vector<std::uint8_t> px = straight.pixels;
    ImageCodec::premultiply(px);
    EXPECT_EQ(px, (std::vector<std::uint8_t>{128, 128, 128, 128}));
    auto image = UIImage::imageWithData(UIImagePNGRepresentation(UIImage::imageWithPixels(1, 1, px)));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixels(), (std::vector<std::uint8_t>{128, 128, 128, 128}));
    // A fully transparent pixel has no colour left.
    std::vector<std::uint8_t> clear{200, 100, 50, 0};
    ImageCodec::premultiply(clear);
    EXPECT_EQ(clear, (std::vector<std::uint8_t>{0, 0, 0, 0}));
}

TEST(UIImageTest, JPEGRoundTripAndQuality) {
    auto image = noisyImage(64, 48);
    const Data low = UIImageJPEGRepresentation(image, 0.1);
    const Data high = UIImageJPEGRepresentation(image, 1.0);
    ASSERT_FALSE(low.empty());
    ASSERT_FALSE(high.empty());
    EXPECT_LT(low.size() * 2, high.size());
    auto back = UIImage::imageWithData(high, 2);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->pixelWidth(), 64);
    EXPECT_EQ(back->scale(), 2);
    EXPECT_EQ(back->size(), CGSizeMake(32, 24));
    for (std::size_t i = 3; i < back->pixels().size(); i += 4)
        ASSERT_EQ(back->pixels()[i], 255);

    // A smooth picture survives closely at full quality; transparency becomes black.
    auto smooth = UIImage::imageWithPixels(16, 16, rampPixels(16, 16, false));
    auto decoded = UIImage::imageWithData(UIImageJPEGRepresentation(smooth, 1));
    ASSERT_TRUE(decoded);
    for (std::size_t i = 0; i < smooth->pixels().size(); ++i)
        ASSERT_NEAR(smooth->pixels()[i], decoded->pixels()[i], 12) << "byte " << i;
    auto transparent = UIImage::imageWithPixels(8, 8, std::vector<std::uint8_t>(8 * 8 * 4, 0));
    auto black = UIImage::imageWithData(UIImageJPEGRepresentation(transparent, 0.8));
    ASSERT_TRUE(black);
    EXPECT_LE(black->pixels()[0], 2);
    EXPECT_EQ(black->pixels()[3], 255);
}

TEST(UIImageTest, UndecodableDataGivesNullAndAnError) {
    const Data pngSignatureOnly = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0};
    const Data jpegStart = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F'};
    const Data text = {'h', 'e', 'l', 'l', 'o'};
    Data truncatedPNG = UIImagePNGRepresentation(UIImage::imageWithPixels(8, 8, rampPixels(8, 8, true)));
    truncatedPNG.resize(truncatedPNG.size() / 2);
    // Its header says 8000 x 8000, which no file of a few dozen bytes can hold: refused before the
    // pixels' quarter gigabyte is made.
    Data oversizedPNG = UIImagePNGRepresentation(UIImage::imageWithPixels(1, 1, rampPixels(1, 1, true)));
    setPNGSize(oversizedPNG, 8000, 8000);
    std::string error;
    EXPECT_FALSE(ImageCodec::readSize(oversizedPNG, &error));
    EXPECT_EQ(error, "PNG: too short for its size");
    setPNGSize(oversizedPNG, 1, 1);
    EXPECT_TRUE(ImageCodec::decode(oversizedPNG)); // the checksum is made right
    setPNGSize(oversizedPNG, 8000, 8000);
    struct Case {
        const char* what;
        Data bytes;
    };
    const Case cases[] = {{"empty", {}},
                          {"text", text},
                          {"PNG signature only", pngSignatureOnly},
                          {"JPEG header only", jpegStart},
                          {"truncated PNG", truncatedPNG},
                          {"PNG larger than its file", oversizedPNG}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log(true);
        EXPECT_EQ(UIImage::imageWithData(c.bytes), nullptr);
        EXPECT_TRUE(log.contains("Decode image error", LogFlagError));
    }
    EXPECT_TRUE(UIImagePNGRepresentation(nullptr).empty());
    EXPECT_TRUE(UIImageJPEGRepresentation(nullptr, 1).empty());
    LogCapture log(true);
    EXPECT_EQ(UIImage::imageWithPixels(2, 2, std::vector<std::uint8_t>(3)), nullptr);
    EXPECT_EQ(UIImage::imageWithPixels(0, 2, {}), nullptr);
    EXPECT_EQ(log.count("Image pixels error", LogFlagError), 2);
}

TEST(UIImageTest, OrientationSwapsPointSize) {
    struct Case {
        UIImageOrientation orientation;
        CGSize size;
    };
    const Case cases[] = {
        {UIImageOrientation::Up, {30, 20}},           {UIImageOrientation::Down, {30, 20}},
        {UIImageOrientation::UpMirrored, {30, 20}},   {UIImageOrientation::DownMirrored, {30, 20}},
        {UIImageOrientation::Left, {20, 30}},         {UIImageOrientation::Right, {20, 30}},
        {UIImageOrientation::LeftMirrored, {20, 30}}, {UIImageOrientation::RightMirrored, {20, 30}},
    };
    for (const auto& c : cases) {
        auto image = UIImage::imageWithPixels(60, 40, rampPixels(60, 40, false), 2, c.orientation);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->size(), c.size) << int(c.orientation);
        EXPECT_EQ(image->imageOrientation(), c.orientation);
    }
}

// Each orientation shows the raw top-left pixel at a known corner when drawn upright.
TEST(UIImageTest, DrawInRectHonoursOrientation) {
    // 2 x 1 raw pixels: red then blue.
    const std::vector<std::uint8_t> raw = {255, 0, 0, 255, 0, 0, 255, 255};
    struct Case {
        UIImageOrientation orientation;
        int width, height; // drawn size in pixels
        int redX, redY;    // where the red raw pixel lands
    };
    const Case cases[] = {
        {UIImageOrientation::Up, 2, 1, 0, 0},           {UIImageOrientation::Down, 2, 1, 1, 0},
        {UIImageOrientation::UpMirrored, 2, 1, 1, 0},   {UIImageOrientation::DownMirrored, 2, 1, 0, 0},
        {UIImageOrientation::Left, 1, 2, 0, 1},         {UIImageOrientation::Right, 1, 2, 0, 0},
        {UIImageOrientation::LeftMirrored, 1, 2, 0, 0}, {UIImageOrientation::RightMirrored, 1, 2, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.orientation));
        auto image = UIImage::imageWithPixels(2, 1, raw, 1, c.orientation);
        UIGraphicsBeginImageContextWithOptions(image->size(), false, 1);
        CGContextSetInterpolationQuality(UIGraphicsGetCurrentContext(), kCGInterpolationNone);
        image->drawAtPoint(CGPointZero);
        auto out = UIGraphicsGetImageFromCurrentImageContext();
        UIGraphicsEndImageContext();
        ASSERT_TRUE(out);
        ASSERT_EQ(out->pixelWidth(), c.width);
        ASSERT_EQ(out->pixelHeight(), c.height);
        const auto* p = &out->pixels()[(std::size_t(c.redY) * c.width + c.redX) * 4];
        EXPECT_EQ(p[0], 255);
        EXPECT_EQ(p[2], 0);
    }
}

TEST(UIImageTest, ResizeCropAndAlpha) {
    auto image = UIImage::imageWithPixels(40, 20, rampPixels(40, 20, false), 2);
    auto small = image->resized(CGSizeMake(10, 5));
    ASSERT_TRUE(small);
    EXPECT_EQ(small->pixelWidth(), 20);
    EXPECT_EQ(small->pixelHeight(), 10);
    EXPECT_EQ(small->scale(), 2);

    auto crop = image->croppedToRect(CGRectMake(30, 10, 50, 50));
    ASSERT_TRUE(crop);
    EXPECT_EQ(crop->pixelWidth(), 10);
    EXPECT_EQ(crop->pixelHeight(), 10);
    EXPECT_EQ(crop->pixels()[0], image->pixels()[(10 * 40 + 30) * 4]);

    auto faded = image->imageWithAlpha(0.5);
    EXPECT_NEAR(faded->pixels()[3], 128, 1);
    EXPECT_NEAR(faded->pixels()[2], 64, 1);

    LogCapture log(true);
    EXPECT_EQ(image->croppedToRect(CGRectMake(100, 100, 5, 5)), nullptr);
    EXPECT_EQ(image->resized(CGSizeZero), nullptr);
    EXPECT_EQ(log.count({}, LogFlagError), 2);
}

// Polls `done` until it holds or a few seconds passed (a preload decodes on the global queue).
bool waitUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

class UIImageBundleTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto write = [this](const std::string& name, int w, int h) {
            const Data png =
                UIImagePNGRepresentation(UIImage::imageWithPixels(w, h, rampPixels(w, h, false)));
            ASSERT_TRUE(FileSystem::writeFileAtomically(folder_.file(name), png));
        };
        write("icon.png", 10, 10);
        write("icon@2x.png", 20, 20);
        write("only@3x.png", 30, 30);
        const Data jpeg = UIImageJPEGRepresentation(noisyImage(8, 4), 0.9);
        ASSERT_TRUE(FileSystem::writeFileAtomically(folder_.file("photo.jpg"), jpeg));
        ASSERT_TRUE(FileSystem::writeFileAtomically(folder_.file("broken.png"), std::string("not a png")));
        Bundle::mainBundle().setBundlePath(folder_.path());
        UIImage::clearNamedImageCache();
    }
    void TearDown() override {
        UIImage::clearNamedImageCache();
        UIGraphicsSetDefaultScale(1);
        Bundle::mainBundle().resetForTesting();
    }
    TempFolder folder_;
};

TEST_F(UIImageBundleTest, NamedImagesPickTheScreenScaleAndAreCached) {
    UIGraphicsSetDefaultScale(2);
    auto icon = UIImage::imageNamed("icon");
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->scale(), 2);
    EXPECT_EQ(icon->size(), CGSizeMake(10, 10));
    EXPECT_EQ(UIImage::imageNamed("icon"), icon);
    EXPECT_EQ(UIImage::imageNamed("icon.png"), UIImage::imageNamed("icon.png"));

    UIImage::clearNamedImageCache();
    UIGraphicsSetDefaultScale(1);
    auto plain = UIImage::imageNamed("icon");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->scale(), 1);
    auto only = UIImage::imageNamed("only");
    ASSERT_TRUE(only);
    EXPECT_EQ(only->scale(), 3);
    EXPECT_EQ(only->size(), CGSizeMake(10, 10));
    auto photo = UIImage::imageNamed("photo");
    ASSERT_TRUE(photo);
    EXPECT_EQ(photo->pixelWidth(), 8);
}

// A named picture reads only its header until its pixels are wanted; a preload decodes it ahead.
TEST_F(UIImageBundleTest, NamedImagesAreDecodedWhenFirstWanted) {
    const auto decoded = UIImage::imageWithContentsOfFile(folder_.file("icon.png"));
    ASSERT_TRUE(decoded);
    auto icon = UIImage::imageNamed("icon");
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->size(), CGSizeMake(10, 10));
    EXPECT_FALSE(icon->hasPixels());
    EXPECT_FALSE(UIImage::isNamedImageCached("icon"));
    EXPECT_EQ(icon->pixels(), decoded->pixels());
    EXPECT_TRUE(UIImage::isNamedImageCached("icon"));

    auto photo = UIImage::imageNamed("photo");
    ASSERT_TRUE(photo);
    EXPECT_FALSE(UIImage::isNamedImageCached("photo"));
    UIImage::preloadImagesNamed({"photo"});
    EXPECT_TRUE(waitUntil([] { return UIImage::isNamedImageCached("photo"); }));
    EXPECT_TRUE(photo->hasPixels());
    EXPECT_EQ(photo->pixelWidth(), 8);
}

// The images a preload hands on, waiting up to a few seconds for `count` of them.
std::set<std::shared_ptr<UIImage>> takePreloaded(std::size_t count) {
    std::set<std::shared_ptr<UIImage>> taken;
    waitUntil([&] {
        while (auto image = UIImage::takePreloadedImage())
            taken.insert(image);
        return taken.size() >= count;
    });
    return taken;
}

// What a preload decodes is handed on once, for the renderer to upload ahead. A picture whose pixels were
// released is decoded again, unless a texture holds them: then it is handed on at once, as it is, for the
// renderer to keep that texture.
TEST_F(UIImageBundleTest, PreloadedImagesAreHandedOnOnce) {
    while (UIImage::takePreloadedImage()) {
    }
    UIImage::preloadImagesNamed({"icon", "photo", "missing"});
    using Images = std::set<std::shared_ptr<UIImage>>;
    EXPECT_EQ(takePreloaded(2), (Images{UIImage::imageNamed("icon"), UIImage::imageNamed("photo")}));

    // Decoded now: skipped. Released: decoded again and handed on.
    auto icon = UIImage::imageNamed("icon");
    ASSERT_TRUE(icon->releasePixels());
    UIImage::preloadImagesNamed({"icon", "photo"});
    EXPECT_EQ(takePreloaded(1), Images{icon});
    EXPECT_TRUE(icon->hasPixels());
    EXPECT_EQ(UIImage::takePreloadedImage(), nullptr);

    // Held in a texture: handed on before the call returns, not decoded.
    ASSERT_TRUE(icon->releasePixels());
    icon->setHeldInTexture(true);
    UIImage::preloadImagesNamed({"icon"});
    EXPECT_EQ(UIImage::takePreloadedImage(), icon);
    EXPECT_FALSE(icon->hasPixels());
    icon->setHeldInTexture(false);
}

// A body damaged past its header is found when decoded: logged, and drawn as clear pixels.
TEST_F(UIImageBundleTest, ANamedImageDamagedPastItsHeaderDecodesClear) {
    const Data png = UIImagePNGRepresentation(UIImage::imageWithPixels(6, 4, rampPixels(6, 4, false)));
    // The end of the pixel data and the end chunk cut off.
    ASSERT_GT(png.size(), 60u);
    ASSERT_TRUE(FileSystem::writeFileAtomically(folder_.file("cut.png"), Data(png.begin(), png.end() - 20)));
    LogCapture log(true);
    auto cut = UIImage::imageNamed("cut");
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->pixelWidth(), 6);
    EXPECT_EQ(log.count({}, LogFlagError), 0);
    EXPECT_EQ(cut->pixels(), std::vector<std::uint8_t>(6 * 4 * 4, 0));
    EXPECT_TRUE(log.contains("Decode image pixels error", LogFlagError));
}

TEST_F(UIImageBundleTest, MissingBrokenAndEscapingNames) {
    LogCapture log(true);
    EXPECT_EQ(UIImage::imageNamed("absent"), nullptr);
    EXPECT_EQ(UIImage::imageNamed(""), nullptr);
    EXPECT_EQ(log.count({}, LogFlagError), 0);
    EXPECT_EQ(UIImage::imageNamed("broken"), nullptr);
    EXPECT_TRUE(log.contains("broken.png", LogFlagError));
    EXPECT_EQ(UIImage::imageNamed("../etc/passwd"), nullptr);
    EXPECT_TRUE(log.contains("leaves the bundle", LogFlagError));

    auto file = UIImage::imageWithContentsOfFile(folder_.file("icon@2x.png"));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->scale(), 2);
    EXPECT_EQ(UIImage::imageWithContentsOfFile(folder_.file("nothing.png")), nullptr);
}

} // namespace

namespace {

// `count` alphas of `alpha` but the last.
std::vector<std::uint8_t> lastAlphaOf(std::size_t count, std::uint8_t alpha, std::uint8_t last) {
    std::vector<std::uint8_t> alphas(count, alpha);
    alphas.back() = last;
    return alphas;
}

} // namespace

// Whether a picture is opaque, empty or neither is found from its alpha once.
TEST(UIImageAlpha, OpaqueAndFullyTransparentPictures) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> alphas; // one a pixel
        bool opaque, transparent;
    };
    const std::vector<Case> cases = {
        {"opaque", {255, 255, 255, 255}, true, false},
        {"empty", {0, 0, 0, 0}, false, true},
        {"one translucent pixel", {255, 255, 128, 255}, false, false},
        {"opaque and empty pixels", {255, 0, 255, 0}, false, false},
        // Alpha is read a few thousand pixels at a time: what tells lies past the first of them.
        {"opaque over several blocks", std::vector<std::uint8_t>(10000, 255), true, false},
        {"empty over several blocks", std::vector<std::uint8_t>(10000, 0), false, true},
        {"opaque but the last pixel empty", lastAlphaOf(10000, 255, 0), false, false},
        {"empty but the last pixel opaque", lastAlphaOf(10000, 0, 255), false, false},
        {"opaque but the last pixel translucent", lastAlphaOf(10000, 255, 254), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> pixels;
        for (std::uint8_t a : c.alphas)
            pixels.insert(pixels.end(), {a, 0, 0, a});
        auto image = UIImage::imageWithPixels(int(c.alphas.size()) / 2, 2, pixels);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->isOpaque(), c.opaque);
        EXPECT_EQ(image->isFullyTransparent(), c.transparent);
        // The same pixels seen another way say the same.
        auto turned = UIImage::imageWithImage(image, 2, UIImageOrientation::Left);
        EXPECT_EQ(turned->isOpaque(), c.opaque);
        EXPECT_EQ(&turned->pixels(), &image->pixels()); // one buffer, shared
    }
}

// Pixels of a decoded picture can go and come back; those of an image made from pixels cannot go.
TEST(UIImageTest, DataDecodedForAShownSizeCoversItAndDecodesAgainAtThatSize) {
    const Data png = flatStreamedPNG(400, 200, 30, 60, 90, 255);
    struct Case {
        CGSize shown;
        int width, height;
    };
    const Case cases[] = {
        {{100, 100}, 200, 100}, // the height decides: both sides covered
        {{50, 10}, 50, 25},     // the width decides
        {{800, 800}, 400, 200}, // no larger than shown: whole
        {{0, 0}, 2, 1},         // a side of 0 counts as one pixel
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.shown.width << " x " << c.shown.height);
        auto image = UIImage::imageWithData(png, c.shown, 2);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->pixelWidth(), c.width);
        EXPECT_EQ(image->pixelHeight(), c.height);
        EXPECT_EQ(image->scale(), 2);
        EXPECT_EQ(image->pixels()[2], 90);
        // Released (the file kept where it weighs less than the pixels), the pixels come back at the size
        // shown, not the file's.
        const std::size_t bytes = std::size_t(c.width) * std::size_t(c.height) * 4;
        LogCapture log(true);
        EXPECT_EQ(image->releasePixels(), png.size() < bytes);
        EXPECT_EQ(image->pixels().size(), bytes);
        EXPECT_TRUE(log.messages(LogFlagError).empty());
    }
    LogCapture log(true);
    EXPECT_FALSE(UIImage::imageWithData(Data(png.begin(), png.begin() + 20), CGSizeMake(10, 10), 1));
    EXPECT_EQ(log.messages(LogFlagError).size(), 1u);
}

TEST(UIImageAlpha, ReleasedPixelsAreDecodedAgain) {
    std::vector<std::uint8_t> pixels;
    for (int i = 0; i < 16; ++i)
        pixels.insert(pixels.end(), {std::uint8_t(i * 16), 40, 80, 255});
    auto made = UIImage::imageWithPixels(4, 4, pixels);
    auto decoded = UIImage::imageWithData(UIImagePNGRepresentation(made));
    ASSERT_TRUE(made && decoded);
    EXPECT_FALSE(made->releasePixels());
    EXPECT_TRUE(made->hasPixels());
    EXPECT_TRUE(decoded->releasePixels());
    EXPECT_FALSE(decoded->hasPixels());
    EXPECT_TRUE(decoded->isOpaque()); // known before the pixels went
    EXPECT_EQ(decoded->pixels(), pixels);
    EXPECT_TRUE(decoded->hasPixels());
    auto part = decoded->croppedToRect(CGRectMake(1, 1, 2, 2));
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->pixels()[0], 5 * 16);
}
