// The PNG reader's bounds on what a file holds besides its pixels, and its 16-bit and interlaced pictures
// through every way a picture is read.
#include "platform/graphics/ImageCodec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/StreamedPNG.h"

namespace {

using ImageCodec::Bitmap;

// A w x h straight RGBA picture of ramps with some noise, so that neighbouring pixels differ; alpha ramps.
std::vector<std::uint8_t> pngTestPixels(int w, int h) {
    std::vector<std::uint8_t> pixels(std::size_t(w) * std::size_t(h) * 4);
    unsigned seed = 11;
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        const auto x = int(i / 4 % std::size_t(w)), y = int(i / 4 / std::size_t(w));
        seed = seed * 1103515245 + 12345;
        pixels[i + 0] = std::uint8_t(x * 255 / w);
        pixels[i + 1] = std::uint8_t(y * 255 / h);
        pixels[i + 2] = std::uint8_t(seed >> 24);
        pixels[i + 3] = std::uint8_t(255 - x * 200 / w);
    }
    return pixels;
}

// The picture as a PNG of 8 or 16 bits a sample, interlaced or not. At 16 bits each sample is v * 257 moved
// by up to 100 either way: every such value scales back to v.
Data pngOf(int w, int h, const std::vector<std::uint8_t>& pixels, int bitDepth, bool interlaced) {
    StreamedPNGFormat format;
    format.interlaced = interlaced;
    format.bitDepth = bitDepth;
    return streamedPNG(w, h, format, [&](int y, std::uint8_t* row) {
        const std::uint8_t* from = pixels.data() + std::size_t(y) * std::size_t(w) * 4;
        for (std::size_t i = 0; i < std::size_t(w) * 4; ++i) {
            if (bitDepth == 8) {
                row[i] = from[i];
                continue;
            }
            const int moved =
                std::clamp(from[i] * 257 + int((i * 37 + std::size_t(y) * 11) % 201) - 100, 0, 65535);
            row[2 * i] = std::uint8_t(moved >> 8);
            row[2 * i + 1] = std::uint8_t(moved);
        }
    });
}

// Every way a PNG is read to pixels: whole, fitted into a box it fits, and fitted into smaller boxes (the
// smallest summing over a thousand pixels into each).
struct PNGPath {
    const char* name;
    int boxWidth, boxHeight; // 0: decode
};
constexpr PNGPath kPNGPaths[] = {
    {"decode", 0, 0}, {"fits its box", 200, 200}, {"fitted to 30", 30, 30}, {"fitted to 3", 3, 2}};

std::optional<Bitmap> decodeBy(const PNGPath& path, const Data& bytes, std::string* error) {
    return path.boxWidth ? ImageCodec::decodeToFit(bytes, path.boxWidth, path.boxHeight, error)
                         : ImageCodec::decode(bytes, error);
}

TEST(ImageCodecPNGTest, SixteenBitAndInterlacedPNGsDecodeToThePixelsOfTheirPlainTwinThroughEveryPath) {
    const int w = 97, h = 61;
    const auto pixels = pngTestPixels(w, h);
    const Data plain = pngOf(w, h, pixels, 8, false);
    struct Variant {
        const char* name;
        Data bytes;
    };
    const Variant variants[] = {{"16-bit", pngOf(w, h, pixels, 16, false)},
                                {"interlaced", pngOf(w, h, pixels, 8, true)},
                                {"16-bit interlaced", pngOf(w, h, pixels, 16, true)}};
    auto premultiplied = pixels;
    ImageCodec::premultiply(premultiplied);
    for (const PNGPath& path : kPNGPaths) {
        SCOPED_TRACE(path.name);
        std::string error;
        const auto expected = decodeBy(path, plain, &error);
        ASSERT_TRUE(expected) << error;
        if (!path.boxWidth) EXPECT_EQ(expected->pixels, premultiplied);
        for (const Variant& variant : variants) {
            SCOPED_TRACE(variant.name);
            const auto got = decodeBy(path, variant.bytes, &error);
            ASSERT_TRUE(got) << error;
            EXPECT_EQ(got->width, expected->width);
            EXPECT_EQ(got->height, expected->height);
            EXPECT_EQ(got->pixels, expected->pixels);
        }
    }
}

TEST(ImageCodecPNGTest, AnInterlacedPictureShrunkMillionsOfTimesKeepsItsColour) {
    // 17.6 million pixels into one: their sums overflow 32 bits.
    const int side = 4200;
    StreamedPNGFormat format;
    format.interlaced = true;
    const Data bytes = streamedPNG(side, side, format, [&](int, std::uint8_t* row) {
        for (int x = 0; x < side; ++x) {
            row[x * 4 + 0] = 200, row[x * 4 + 1] = 100, row[x * 4 + 2] = 50, row[x * 4 + 3] = 255;
        }
    });
    std::string error;
    const auto fitted = ImageCodec::decodeToFit(bytes, 1, 1, &error);
    ASSERT_TRUE(fitted) << error;
    EXPECT_EQ(fitted->pixels, (std::vector<std::uint8_t>{200, 100, 50, 255}));
}

// A kilobyte or so of file each, a megabyte of text each once inflated.
Data textHeavyPNG(const Data& png, int chunks, bool beforePixels) {
    return withPNGChunks(png, "zTXt", zTXtData(1 << 20), chunks, beforePixels);
}

// An iTXt chunk's data, its text compressed: keyword, compression flag and method, language, translated
// keyword, then the text as zTXt's.
Data compressedITXtData(std::size_t inflated) {
    Data data{'X', 'M', 'L', 0, 1, 0, 0, 0};
    const Data z = zTXtData(inflated);
    data.insert(data.end(), z.begin() + 9, z.end());
    return data;
}

TEST(ImageCodecPNGTest, APNGsTextIsSkippedUninflatedByEveryReader) {
    const int w = 16, h = 16;
    const auto pixels = pngTestPixels(w, h);
    const Data png = pngOf(w, h, pixels, 8, false);
    struct Case {
        const char* name;
        Data bytes;
    };
    const Case cases[] = {
        {"200 zTXt chunks of a megabyte before the pixels", textHeavyPNG(png, 200, true)},
        {"200 zTXt chunks of a megabyte after the pixels", textHeavyPNG(png, 200, false)},
        {"200 compressed iTXt chunks of a megabyte",
         withPNGChunks(png, "iTXt", compressedITXtData(1 << 20), 200, true)},
        {"8 tEXt chunks of a megabyte", withPNGChunks(png, "tEXt", Data(1 << 20, 'a'), 8, true)},
        {"the zTXt chunks of a 16-bit interlaced picture",
         textHeavyPNG(pngOf(w, h, pixels, 16, true), 200, true)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_GT(c.bytes.size(), png.size() + 100000);
        std::string error;
        for (const PNGPath& path : {kPNGPaths[0], kPNGPaths[1], PNGPath{"fitted to 8", 8, 8}}) {
            SCOPED_TRACE(path.name);
            const auto expected = decodeBy(path, png, &error);
            ASSERT_TRUE(expected) << error;
            // Inflated or merely read, the text would be given to libpng a megabyte a chunk.
            const std::uint64_t before = ImageCodec::pngAllocatedBytes();
            const auto got = decodeBy(path, c.bytes, &error);
            EXPECT_LT(ImageCodec::pngAllocatedBytes() - before, 1u << 20);
            ASSERT_TRUE(got) << error;
            EXPECT_EQ(got->pixels, expected->pixels);
        }
        const std::uint64_t before = ImageCodec::pngAllocatedBytes();
        const auto size = ImageCodec::readSize(c.bytes, &error);
        EXPECT_LT(ImageCodec::pngAllocatedBytes() - before, 1u << 20);
        ASSERT_TRUE(size) << error;
        EXPECT_EQ(size->width, w);
    }
}

TEST(ImageCodecPNGTest, AnyOtherMetadataIsHeldWithinBoundsOrDropped) {
    const int w = 16, h = 16;
    const Data png = pngOf(w, h, pngTestPixels(w, h), 8, false);
    const Data exif{'M', 'M', 0, 42, 0, 0, 0, 8, 0, 0};
    struct Case {
        const char* name;
        Data bytes;
        bool opens;
    };
    const Case cases[] = {
        {"an EXIF block", withPNGChunks(png, "eXIf", exif, 1, true), true},
        {"a thousand EXIF blocks", withPNGChunks(png, "eXIf", exif, 1000, true), true},
        {"a thousand private chunks", withPNGChunks(png, "prVt", Data(1000, 7), 1000, true), true},
        {"a thousand palettes suggested",
         withPNGChunks(png, "sPLT", Data{'p', 0, 8, 1, 2, 3, 4, 0, 1}, 1000, true), true},
        {"a colour profile of 4 MB", withPNGChunks(png, "iCCP", Data(4 << 20, 1), 1, true), true},
        {"an EXIF block of 7 MB", withPNGChunks(png, "eXIf", Data(7 << 20, 'M'), 1, true), true},
        {"an EXIF block of 9 MB, dropped", withPNGChunks(png, "eXIf", Data(9 << 20, 'M'), 1, true), true},
        {"a private chunk of 9 MB", withPNGChunks(png, "prVt", Data(9 << 20, 7), 1, true), true},
        {"a header broken by a chunk",
         withPNGChunks(Data(png.begin(), png.begin() + 33), "prVt", Data(8, 7), 1, false), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const PNGPath& path : {kPNGPaths[0], PNGPath{"fitted to 8", 8, 8}}) {
            SCOPED_TRACE(path.name);
            std::string error;
            const std::uint64_t before = ImageCodec::pngAllocatedBytes();
            const auto got = decodeBy(path, c.bytes, &error);
            EXPECT_LT(ImageCodec::pngAllocatedBytes() - before, 16u << 20);
            EXPECT_EQ(bool(got), c.opens) << error;
            if (!c.opens) EXPECT_EQ(error.rfind("PNG: ", 0), 0u) << error;
        }
    }
}

} // namespace
