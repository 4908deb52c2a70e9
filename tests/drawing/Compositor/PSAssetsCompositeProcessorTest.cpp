/*
 * Tests how placed pictures are drawn onto a canvas: where each record lands, what covers what,
 * and what happens when a canvas or a picture file is unusable. Most tests build records with
 * redRecord, draw them through composite and read back pixels, or the red rectangle found by
 * redArea. The file tests write real PNG and JPEG data to the temporary folder, some of it damaged
 * on purpose. A last test compares a whole scene with a stored golden image.
 */
#include "drawing/Compositor/PSAssetsCompositeProcessor.h"

#include "drawing/UIImage/PSTools/ImageToolsTestSupport.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Sandbox.h"
#include "platform/graphics/UIImage.h"
#include "support/GoldenImage.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <numbers>

using namespace imagetoolstest;

namespace {

const PixelRGBA kWhite{255, 255, 255, 255}, kRed{255, 0, 0, 255}, kBlack{0, 0, 0, 255};

// Which pixels of the canvas are red, as the rectangle [x0, x1) × [y0, y1); empty when none.
struct Covered {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool operator==(const Covered&) const = default;
};

// Lets a failed comparison print the two rectangles in readable form.
std::ostream& operator<<(std::ostream& out, const Covered& c) {
    return out << "x " << c.x0 << "..." << c.x1 << ", y " << c.y0 << "..." << c.y1;
}

// The box starts inside out, with its low corner at the image's far corner and its high corner at
// 0, so the first red pixel sets both. A single red pixel at (40, 45) gives {40, 45, 41, 46},
// because the upper bounds are exclusive.
Covered redArea(const std::shared_ptr<UIImage>& image) {
    Covered c{image->pixelWidth(), image->pixelHeight(), 0, 0};
    for (int y = 0; y < image->pixelHeight(); ++y)
        for (int x = 0; x < image->pixelWidth(); ++x) {
            const PixelRGBA p = pixelAt(image, x, y);
            // White has full red too, so the green limit is what rejects it; black fails on red.
            // Edge pixels blended well towards white drop out as well.
            if (p[0] < 200 || p[1] > 60) continue;
            c = {std::min(c.x0, x), std::min(c.y0, y), std::max(c.x1, x + 1), std::max(c.y1, y + 1)};
        }
    // Without a red pixel the box is still inside out and holds the image's size, so it is
    // replaced by zeros to compare equal to an empty Covered.
    return c.x1 > c.x0 ? c : Covered{};
}

// Under the identity transform this record covers x 40 to 60 and y 45 to 55. The transform has to
// be set here, since a new record's is all zeros and would shrink the picture to nothing.
std::shared_ptr<PSAssetRenderingInfo> redRecord() {
    auto info = std::make_shared<PSAssetRenderingInfo>();
    info->setImage(filledPicture(20, 10, kRed));
    info->setCenter({50, 50});
    info->setSize({20, 10});
    info->setScaleTransform(CGAffineTransformIdentity);
    return info;
}

// The white background keeps redArea from counting anything but the records. The infos are drawn
// in list order, so the last one ends up on top.
std::shared_ptr<UIImage> composite(const std::vector<std::shared_ptr<PSAssetRenderingInfo>>& infos,
                                   CGSize canvas = {100, 100},
                                   const std::shared_ptr<UIImage>& base = nullptr) {
    PSAssetsCompositeProcessor processor;
    processor.setCanvasSize(canvas);
    processor.setCanvasBackgroundColor(UIColor(1, 1, 1));
    processor.setAssetInfosToDraw(infos);
    return processor.processImage(base);
}

TEST(PSAssetsCompositeProcessorTest, PlacesEachRecordAtItsCentreSizeAndTurnThroughTheTransform) {
    struct Case {
        const char* name;
        CGAffineTransform transform;
        double rotate;
        CGSize canvas;
        Covered expected;
    };
    // The expected boxes are centre plus and minus half the size. The quarter turn swaps 20 × 10
    // for 10 × 20, giving x 45 to 55 and y 40 to 60; the translation moves the centre to (60, 30),
    // giving x 50 to 70 and y 25 to 35.
    const Case cases[] = {
        {"identity", CGAffineTransformIdentity, 0, {100, 100}, {40, 45, 60, 55}},
        // Centre (100, 100), size 40 × 20.
        {"scaled by 2", CGAffineTransformMakeScale(2, 2), 0, {200, 200}, {80, 90, 120, 110}},
        {"a quarter turn stands it up",
         CGAffineTransformIdentity,
         std::numbers::pi / 2,
         {100, 100},
         {45, 40, 55, 60}},
        // The translation moves the centre only.
        {"translated", CGAffineTransformMakeTranslation(10, -20), 0, {100, 100}, {50, 25, 70, 35}},
        // A fresh record's transform: zero size at the origin.
        {"never set", CGAffineTransform{0, 0, 0, 0, 0, 0}, 0, {100, 100}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto info = redRecord();
        info->setScaleTransform(c.transform);
        info->setRotate(c.rotate);
        auto image = composite({info}, c.canvas);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->pixelWidth(), int(c.canvas.width));
        EXPECT_EQ(redArea(image), c.expected);
        // The bottom left corner lies outside all the expected boxes, so it shows that the
        // background reaches the last row.
        EXPECT_EQ(pixelAt(image, 0, int(c.canvas.height) - 1), kWhite);
        EXPECT_TRUE(image->isOpaque());
    }
}

// With the flag off, one canvas unit is one pixel whatever the screen. With it on, the size stays
// 100 × 100 units while the pixels become 100 × 2 = 200 a side. The screen scale is shared state,
// so it is reset at both ends.
TEST(PSAssetsCompositeProcessorTest, ScreenScaleFlagDoublesThePixelsOnAScaleTwoScreen) {
    DeviceProfile::resetForTesting();
    useScreenScale(2);
    PSAssetsCompositeProcessor processor;
    processor.setCanvasSize({100, 100});
    auto sharp = processor.processImage(nullptr);
    EXPECT_EQ(sharp->scale(), 1);
    EXPECT_EQ(sharp->pixelWidth(), 100);
    processor.setShouldCanvasScaleAccordingToDeviceScreenScale(true);
    auto retina = processor.processImage(nullptr);
    ASSERT_TRUE(retina);
    EXPECT_EQ(retina->size(), CGSizeMake(100, 100));
    EXPECT_EQ(retina->pixelWidth(), 200);
    EXPECT_EQ(retina->pixelHeight(), 200);
    DeviceProfile::resetForTesting();
}

TEST(PSAssetsCompositeProcessorTest, BaseStretchesOverTheCanvasAndLaterRecordsCoverEarlierOnes) {
    // Four quadrant colours in 2 × 2 pixels, stretched over 100 × 60.
    const PixelRGBA green{0, 255, 0, 255}, blue{0, 0, 255, 255}, grey{128, 128, 128, 255};
    // x + 2 * y numbers the pixels row by row: 0 green at top left, 1 blue at top right, 2 grey at
    // bottom left, 3 black at bottom right.
    auto base = pictureOf(2, 2, [&](int x, int y) {
        return x + 2 * y == 0 ? green : x + 2 * y == 1 ? blue : x + 2 * y == 2 ? grey : kBlack;
    });
    auto under = redRecord();
    auto over = redRecord();
    over->setImage(filledPicture(4, 4, blue));
    // The record's size, not the picture's 4 × 4 pixels, decides the area: blue covers 45 to 55
    // both ways, inside the red.
    over->setSize({10, 10});
    auto image = composite({under, over}, {100, 60}, base);
    ASSERT_TRUE(image);
    // Each base pixel spreads over 50 × 30 canvas pixels. Samples 5 pixels from the edges stay
    // clear of the middle, where smoothing could mix neighbouring colours.
    EXPECT_EQ(pixelAt(image, 5, 5), green);
    EXPECT_EQ(pixelAt(image, 95, 5), blue);
    EXPECT_EQ(pixelAt(image, 5, 55), grey);
    EXPECT_EQ(pixelAt(image, 95, 55), kBlack);
    // x 42 is inside the red, which starts at 40, but left of the blue, which starts at 45.
    EXPECT_EQ(pixelAt(image, 42, 50), kRed);
    EXPECT_EQ(pixelAt(image, 50, 50), blue); // the later record on top

    // Without a colour the opaque canvas starts black.
    PSAssetsCompositeProcessor plain;
    plain.setCanvasSize({10, 10});
    EXPECT_EQ(pixelAt(plain.processImage(nullptr), 5, 5), kBlack);
}

TEST(PSAssetsCompositeProcessorTest, CanvasWithoutAreaGivesNil) {
    LogCapture log(true);
    // One zero side or one negative side is enough to refuse the canvas, and a valid base picture
    // does not supply a size instead. Each refusal logs once, hence the count of 3.
    for (CGSize size : {CGSizeMake(0, 0), CGSizeMake(0, 50), CGSizeMake(50, -1)}) {
        PSAssetsCompositeProcessor processor;
        processor.setCanvasSize(size);
        EXPECT_EQ(processor.processImage(filledPicture(2, 2, kRed)), nullptr)
            << size.width << " x " << size.height;
    }
    EXPECT_EQ(log.count("No canvas to draw on", LogFlagError), 3);
}

// The PNG's header chunk's check sum (CRC-32 of its type and data), so a changed header still reads as valid.
std::uint32_t pngChunkCRC(const std::uint8_t* bytes, std::size_t length) {
    std::uint32_t crc = 0xffffffffu;
    for (std::size_t n = 0; n < length; ++n) {
        crc ^= bytes[n];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A valid PNG whose header claims 200000 × 150000 pixels.
Data pngWithHugeDeclaredSize(Data png) {
    // Two big-endian 32-bit numbers: 0x00030d40 is 200000 and 0x000249f0 is 150000. They replace
    // the width at byte 16 and the height at byte 20.
    const std::uint8_t size[8] = {0, 3, 0x0d, 0x40, 0, 2, 0x49, 0xf0};
    std::copy(size, size + 8, png.begin() + 16);
    // The sum covers the 4 type bytes from byte 12 and the 13 data bytes after them, 17 in all. It
    // must be taken after the new size is in place.
    const std::uint32_t crc = pngChunkCRC(png.data() + 12, 17);
    // The sum is stored at bytes 29 to 32, highest byte first: k = 0 shifts by 24, k = 3 by 0.
    for (int k = 0; k < 4; ++k)
        png[std::size_t(29 + k)] = std::uint8_t(crc >> (24 - 8 * k));
    return png;
}

class PlacedImageFileTest : public ::testing::Test {
protected:
    // Writing again under the same name replaces the file, which the test of fresh reads depends
    // on.
    std::string write(const std::string& name, const Data& bytes) {
        const std::string path = Sandbox::tmpDirectory() + "/" + name;
        EXPECT_TRUE(FileSystem::writeFileAtomically(path, bytes));
        return path;
    }
};

TEST_F(PlacedImageFileTest, ImageInMemoryWinsAndAPathIsReadAfreshAtEveryCall) {
    PSAssetRenderingInfo fresh;
    EXPECT_EQ(fresh.scaleTransform(), (CGAffineTransform{0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(fresh.imageToDraw(), nullptr);

    const std::string path =
        write("blue.png", UIImagePNGRepresentation(filledPicture(3, 3, {0, 0, 255, 255})));
    auto info = redRecord();
    info->setImagePath(path);
    // The file is readable and blue, so getting the very same red image object back shows that the
    // path was passed over.
    EXPECT_EQ(info->imageToDraw(), info->image());

    info->setImage(nullptr);
    auto read = info->imageToDraw();
    ASSERT_TRUE(read);
    EXPECT_EQ(pixelAt(read, 1, 1), (PixelRGBA{0, 0, 255, 255}));
    // No cache: the file's new content shows at the next call.
    write("blue.png", UIImagePNGRepresentation(filledPicture(3, 3, kRed)));
    EXPECT_EQ(pixelAt(info->imageToDraw(), 1, 1), kRed);
}

TEST_F(PlacedImageFileTest, UnreadableFilesGiveNilWithALogAndTheCompositorSkipsThem) {
    const Data png = UIImagePNGRepresentation(filledPicture(16, 16, kRed));
    const Data jpeg = UIImageJPEGRepresentation(filledPicture(64, 64, kRed), 0.9);
    struct Case {
        const char* name;
        std::string path;
    };
    // The cases fail at different stages: no file, data cut off halfway, no image format, a size
    // too large to decode, and a path that is a folder.
    const Case cases[] = {
        {"missing", Sandbox::tmpDirectory() + "/none.png"},
        {"truncated", write("truncated.png", Data(png.begin(), png.begin() + long(png.size() / 2)))},
        {"not an image", write("notes.png", Data{'h', 'e', 'l', 'l', 'o'})},
        {"huge declared size", write("huge.png", pngWithHugeDeclaredSize(png))},
        {"truncated JPEG", write("truncated.jpg", Data(jpeg.begin(), jpeg.begin() + long(jpeg.size() / 2)))},
        {"a folder", Sandbox::tmpDirectory()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case, so a message from an earlier case cannot satisfy this one.
        LogCapture log(true);
        auto broken = redRecord();
        broken->setImage(nullptr);
        broken->setImagePath(c.path);
        EXPECT_EQ(broken->imageToDraw(), nullptr);
        EXPECT_TRUE(
            log.contains("[PSAssetRenderingInfo] No image could be read from " + c.path, LogFlagError));
        // The good record after it is still drawn.
        auto good = redRecord();
        // Moved away from the broken record's place at x 40 to 60. Had that one been drawn as
        // well, the red box would reach past {10, 15, 30, 25}.
        good->setCenter({20, 20});
        auto image = composite({broken, good});
        ASSERT_TRUE(image);
        EXPECT_EQ(redArea(image), (Covered{10, 15, 30, 25}));
    }
}

TEST_F(PlacedImageFileTest, ThreeRecordsOnAWhiteCanvasMatchTheGolden) {
    // A soft base picture, then a sticker in memory, one from a file and one turned a sixth.
    auto base = pictureOf(8, 6, [](int x, int y) {
        // The largest values, 235, 220 and 220, stay within a byte.
        return PixelRGBA{200 + 5 * x, 220 - 3 * y, 180 + 8 * y, 255};
    });
    // Coordinates are doubled because the centre of 24 pixels lies between two of them, at 11.5.
    // The limits 23 and 12 are therefore radii of 11.5 and 6 pixels: (20, 12) gives 17² + 1² =
    // 290, between 144 and 529, and is coloured, while (12, 12) gives 2 and is clear.
    auto ring = pictureOf(24, 24, [](int x, int y) {
        const int dx = 2 * x - 23, dy = 2 * y - 23, d2 = dx * dx + dy * dy;
        return d2 < 23 * 23 && d2 > 12 * 12 ? PixelRGBA{200, 40, 60, 255} : PixelRGBA{0, 0, 0, 0};
    });
    auto inMemory = std::make_shared<PSAssetRenderingInfo>();
    inMemory->setImage(ring);
    inMemory->setCenter({40, 40});
    inMemory->setSize({48, 48});
    inMemory->setScaleTransform(CGAffineTransformIdentity);

    auto fromFile = std::make_shared<PSAssetRenderingInfo>();
    fromFile->setImagePath(
        write("stripes.png", UIImagePNGRepresentation(pictureOf(12, 8, [](int x, int) {
                  return x % 4 < 2 ? PixelRGBA{30, 90, 200, 255} : PixelRGBA{250, 210, 40, 255};
              }))));
    // Doubled by the transform, this is centre (120, 70) and size 60 × 40, so x 90 to 150 and y 50
    // to 90.
    fromFile->setCenter({60, 35});
    fromFile->setSize({30, 20});
    fromFile->setScaleTransform(
        CGAffineTransformMakeScale(2, 2)); // the record's numbers are half the canvas's

    auto turned = std::make_shared<PSAssetRenderingInfo>();
    // Slightly see-through, so the golden also covers blending with what lies beneath.
    turned->setImage(filledPicture(10, 10, {40, 160, 90, 230}));
    turned->setCenter({70, 70});
    turned->setSize({50, 22});
    turned->setRotate(std::numbers::pi / 6);
    turned->setScaleTransform(CGAffineTransformIdentity);

    auto image = composite({inMemory, fromFile, turned}, {160, 120}, base);
    ASSERT_TRUE(image);
    EXPECT_TRUE(matchesGoldenImage(image, "compositor-three-records"));
}

} // namespace
