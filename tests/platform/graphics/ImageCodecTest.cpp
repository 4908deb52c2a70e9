#include "platform/graphics/ImageCodec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include <cstdio>
// jpeglib.h needs FILE and size_t declared before it.
#include <jpeglib.h>
#include <turbojpeg.h>

#include "support/StreamedPNG.h"

namespace {

using ImageCodec::Bitmap;

// A w x h picture: red ramps left to right, green top to bottom, blue steady; alpha ramps right to left
// when asked. Straight colours.
Bitmap codecRamp(int w, int h, bool withAlpha) {
    Bitmap b{w, h, std::vector<std::uint8_t>(std::size_t(w) * std::size_t(h) * 4)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &b.pixels[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4];
            p[0] = std::uint8_t(x * 255 / std::max(1, w - 1));
            p[1] = std::uint8_t(y * 255 / std::max(1, h - 1));
            p[2] = 96;
            p[3] = withAlpha ? std::uint8_t(255 - x * 255 / std::max(1, w - 1)) : 255;
        }
    return b;
}

Data codecJPEG(int w, int h) {
    return ImageCodec::encodeJPEG(codecRamp(w, h, false), 0.95);
}

// Progressive: libjpeg then keeps the whole picture's coefficients while it decodes.
Data codecProgressiveJPEG(int w, int h) {
    const Bitmap b = codecRamp(w, h, false);
    tjhandle encoder = tjInitCompress();
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    Data out;
    if (tjCompress2(encoder, b.pixels.data(), w, w * 4, h, TJPF_RGBX, &buffer, &size, TJSAMP_420, 95,
                    TJFLAG_PROGRESSIVE) == 0)
        out.assign(buffer, buffer + size);
    tjFree(buffer);
    tjDestroy(encoder);
    return out;
}

// A flat grey progressive JPEG: about the fewest bytes a block Huffman coding can spend (a bit or two each).
Data codecFlatGreyJPEG(int w, int h) {
    const std::vector<std::uint8_t> grey(std::size_t(w) * std::size_t(h), 128);
    tjhandle encoder = tjInitCompress();
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    Data out;
    if (tjCompress2(encoder, grey.data(), w, w, h, TJPF_GRAY, &buffer, &size, TJSAMP_GRAY, 90,
                    TJFLAG_PROGRESSIVE) == 0)
        out.assign(buffer, buffer + size);
    tjFree(buffer);
    tjDestroy(encoder);
    return out;
}

// A JPEG with a restart marker after every row of blocks (RST0, RST1, ... RST7, RST0, ...).
Data codecRestartJPEG(int w, int h) {
    const Bitmap b = codecRamp(w, h, false);
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(w);
    info.image_height = JDIMENSION(h);
    info.input_components = 4;
    info.in_color_space = JCS_EXT_RGBX;
    jpeg_set_defaults(&info);
    info.restart_in_rows = 1;
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        auto* row =
            const_cast<JSAMPROW>(b.pixels.data() + std::size_t(info.next_scanline) * std::size_t(w) * 4);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    Data out(buffer, buffer + size);
    std::free(buffer);
    jpeg_destroy_compress(&info);
    return out;
}

// Where the two bytes first appear in `bytes` at or after `from`; the size when they do not.
std::size_t codecFind(const Data& bytes, std::uint8_t first, std::uint8_t second, std::size_t from = 0) {
    for (std::size_t i = from; i + 1 < bytes.size(); ++i)
        if (bytes[i] == first && bytes[i + 1] == second) return i;
    return bytes.size();
}

Data codecPNG(int w, int h, bool withAlpha) {
    Bitmap b = codecRamp(w, h, withAlpha);
    ImageCodec::premultiply(b.pixels);
    return ImageCodec::encodePNG(b);
}

Data codecInterlacedPNG(int w, int h) {
    const Bitmap b = codecRamp(w, h, true);
    return streamedPNG(w, h, true, [&](int y, std::uint8_t* row) {
        std::copy_n(b.pixels.data() + std::size_t(y) * std::size_t(w) * 4, std::size_t(w) * 4, row);
    });
}

// The largest difference, over every pixel and channel, between `scaled` and the mean of the pixels of
// `whole` that fall in each of its pixels: source column x falls in x * scaled width / whole width, rounded
// down, and rows likewise.
int codecDistanceFromBoxMean(const Bitmap& whole, const Bitmap& scaled) {
    int worst = 0;
    for (int ty = 0; ty < scaled.height; ++ty) {
        const int y0 = int((std::int64_t(ty) * whole.height + scaled.height - 1) / scaled.height);
        const int y1 = int((std::int64_t(ty + 1) * whole.height + scaled.height - 1) / scaled.height);
        for (int tx = 0; tx < scaled.width; ++tx) {
            const int x0 = int((std::int64_t(tx) * whole.width + scaled.width - 1) / scaled.width);
            const int x1 = int((std::int64_t(tx + 1) * whole.width + scaled.width - 1) / scaled.width);
            for (int k = 0; k < 4; ++k) {
                double sum = 0;
                for (int y = y0; y < y1; ++y)
                    for (int x = x0; x < x1; ++x)
                        sum += whole.pixels[(std::size_t(y) * std::size_t(whole.width) + std::size_t(x)) * 4 +
                                            std::size_t(k)];
                const double mean = sum / ((y1 - y0) * (x1 - x0));
                const int got =
                    scaled.pixels[(std::size_t(ty) * std::size_t(scaled.width) + std::size_t(tx)) * 4 +
                                  std::size_t(k)];
                worst = std::max(worst, int(std::lround(std::abs(got - mean))));
            }
        }
    }
    return worst;
}

TEST(ImageCodecTest, DecodeToFitGivesTheFittedSizeWithTheMeanOfTheWholePicture) {
    struct Case {
        const char* name;
        Data bytes;
        int boxWidth, boxHeight;
        int width, height;
        int tolerance; // JPEG's scaled DCT differs a little from a mean of the whole decode
    };
    const Case cases[] = {
        {"JPEG at an eighth", codecJPEG(800, 600), 100, 100, 100, 75, 6},
        {"JPEG at a half", codecJPEG(800, 600), 400, 400, 400, 300, 6},
        {"JPEG between scales, odd sizes", codecJPEG(801, 601), 250, 250, 250, 188, 6},
        {"JPEG limited by its height", codecJPEG(120, 900), 64, 64, 9, 64, 6},
        {"JPEG that fits stays whole", codecJPEG(300, 200), 400, 400, 300, 200, 0},
        {"progressive JPEG", codecProgressiveJPEG(640, 480), 100, 100, 100, 75, 6},
        {"PNG with alpha", codecPNG(640, 480, true), 64, 64, 64, 48, 1},
        {"PNG of odd sizes", codecPNG(333, 77, true), 100, 100, 100, 23, 1},
        {"PNG to a single row", codecPNG(999, 3, false), 10, 10, 10, 1, 1},
        {"PNG that fits stays whole", codecPNG(50, 40, true), 50, 40, 50, 40, 0},
        {"interlaced PNG", codecInterlacedPNG(97, 61), 30, 30, 30, 19, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        auto whole = ImageCodec::decode(c.bytes, &error);
        ASSERT_TRUE(whole) << error;
        auto scaled = ImageCodec::decodeToFit(c.bytes, c.boxWidth, c.boxHeight, &error);
        ASSERT_TRUE(scaled) << error;
        EXPECT_EQ(scaled->width, c.width);
        EXPECT_EQ(scaled->height, c.height);
        ASSERT_EQ(scaled->pixels.size(), std::size_t(c.width) * std::size_t(c.height) * 4);
        EXPECT_LE(codecDistanceFromBoxMean(*whole, *scaled), c.tolerance);
    }
}

TEST(ImageCodecTest, APictureBeyondTheWholeDecodeLimitIsScaledRowByRow) {
    // 67 million pixels, over kMaxPixels: decode refuses it, decodeToFit reads it a row at a time. Left half
    // clear, right half opaque orange, so the averaging shows and colour from clear pixels would too.
    const int w = 8200, h = 8200;
    const Data bytes = streamedPNG(w, h, false, [&](int, std::uint8_t* row) {
        for (int x = 0; x < w; ++x) {
            const bool right = x >= w / 2;
            row[x * 4 + 0] = right ? 250 : 0;
            row[x * 4 + 1] = right ? 120 : 255;
            row[x * 4 + 2] = 0;
            row[x * 4 + 3] = right ? 255 : 0;
        }
    });
    ASSERT_FALSE(bytes.empty());
    ASSERT_GT(std::int64_t(w) * h, ImageCodec::kMaxPixels);
    std::string error;
    EXPECT_FALSE(ImageCodec::decode(bytes, &error));
    EXPECT_EQ(error, "PNG: image too large");
    auto scaled = ImageCodec::decodeToFit(bytes, 100, 50, &error);
    ASSERT_TRUE(scaled) << error;
    EXPECT_EQ(scaled->width, 50);
    EXPECT_EQ(scaled->height, 50);
    const std::uint8_t* left = &scaled->pixels[(10 * 50 + 5) * 4];
    const std::uint8_t* right = &scaled->pixels[(10 * 50 + 45) * 4];
    EXPECT_EQ(std::vector<int>(left, left + 4), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(std::vector<int>(right, right + 4), (std::vector<int>{250, 120, 0, 255}));
}

TEST(ImageCodecTest, AJPEGWhosePixelsWouldBeMadeUpIsRefusedRatherThanFilledWithGrey) {
    const Data jpeg = codecJPEG(320, 240);
    const Data cut(jpeg.begin(), jpeg.begin() + long(jpeg.size() * 3 / 5));
    Data cutWithEnd = cut;
    cutWithEnd.insert(cutWithEnd.end(), {0xFF, 0xD9});
    // One restart interval gone with its marker: the decoder meets RST2 where it wants RST1.
    Data intervalLost = codecRestartJPEG(64, 64);
    const std::size_t scan = codecFind(intervalLost, 0xFF, 0xDA);
    const std::size_t rst1 = codecFind(intervalLost, 0xFF, 0xD1, scan);
    const std::size_t rst2 = codecFind(intervalLost, 0xFF, 0xD2, rst1);
    ASSERT_LT(rst2, intervalLost.size());
    ASSERT_TRUE(ImageCodec::decode(intervalLost)); // whole, it decodes
    intervalLost.erase(intervalLost.begin() + long(rst1), intervalLost.begin() + long(rst2));
    struct Case {
        const char* name;
        Data bytes;
        const char* error;
    };
    const Case cases[] = {
        {"cut", cut, "JPEG: Premature end of JPEG file"},
        {"cut, its end marker added", cutWithEnd, "JPEG: Corrupt JPEG data: premature end of data segment"},
        {"a restart interval lost", intervalLost,
         "JPEG: Corrupt JPEG data: found marker 0xd2 instead of RST1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(ImageCodec::decode(c.bytes, &error));
        EXPECT_EQ(error, c.error);
        error.clear();
        EXPECT_FALSE(ImageCodec::decodeToFit(c.bytes, 40, 40, &error));
        EXPECT_EQ(error, c.error);
        // The header alone still reads: the damage is in the body.
        EXPECT_TRUE(ImageCodec::readSize(c.bytes));
    }
}

TEST(ImageCodecTest, AJPEGHeaderDeclaringMoreBlocksThanItsFileHoldsIsRefusedBeforeDecoding) {
    // A 16 x 16 picture whose frame header is made to say 8000 x 8000: a file of a few hundred bytes
    // cannot hold the 1.5 million blocks (a bit each at least) of an 8000 x 8000 4:2:0 picture.
    Data oversized = codecJPEG(16, 16);
    const std::size_t frame = codecFind(oversized, 0xFF, 0xC0);
    ASSERT_LT(frame + 9, oversized.size());
    for (std::size_t at : {frame + 5, frame + 7}) { // height, then width, big-endian
        oversized[at] = 8000 >> 8;
        oversized[at + 1] = 8000 & 0xFF;
    }
    std::string error;
    EXPECT_FALSE(ImageCodec::readSize(oversized, &error));
    EXPECT_EQ(error, "JPEG: too short for its size");
    error.clear();
    EXPECT_FALSE(ImageCodec::decode(oversized, &error));
    EXPECT_EQ(error, "JPEG: too short for its size");
    error.clear();
    EXPECT_FALSE(ImageCodec::decodeToFit(oversized, 100, 100, &error));
    EXPECT_EQ(error, "JPEG: too short for its size");

    // The leanest honest pictures stay well inside the rule.
    for (const Data& lean : {codecFlatGreyJPEG(2048, 2048), codecJPEG(2048, 16)}) {
        ASSERT_FALSE(lean.empty());
        auto decoded = ImageCodec::decode(lean, &error);
        ASSERT_TRUE(decoded) << error;
        EXPECT_EQ(decoded->width, 2048);
    }
}

TEST(ImageCodecTest, DecodeToFitRefusesSourcesLargerThanAnyCameraMakes) {
    // The headers alone: beyond the bound a picture is refused as too large, within it the file is then
    // found too short for the size (no honest file of those sizes is made here).
    Data png = codecPNG(8, 8, false);
    Data jpeg = codecJPEG(16, 16);
    const std::size_t frame = codecFind(jpeg, 0xFF, 0xC0);
    ASSERT_LT(frame + 9, jpeg.size());
    auto setJPEGSize = [&](int width, int height) {
        jpeg[frame + 5] = std::uint8_t(height >> 8), jpeg[frame + 6] = std::uint8_t(height);
        jpeg[frame + 7] = std::uint8_t(width >> 8), jpeg[frame + 8] = std::uint8_t(width);
    };
    struct Case {
        const char* name;
        int width, height;
        const char* pngError;
        const char* jpegError;
    };
    const Case cases[] = {
        {"30000 x 30000", 30000, 30000, "PNG: image too large", "JPEG: image too large"},
        {"just over the bound", 16385, 12288, "PNG: image too large", "JPEG: image too large"},
        {"at the bound", 16384, 12288, "PNG: too short for its size", "JPEG: too short for its size"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setPNGSize(png, std::uint32_t(c.width), std::uint32_t(c.height));
        setJPEGSize(c.width, c.height);
        std::string error;
        EXPECT_FALSE(ImageCodec::decodeToFit(png, 100, 100, &error));
        EXPECT_EQ(error, c.pngError);
        EXPECT_FALSE(ImageCodec::decodeToFit(jpeg, 100, 100, &error));
        EXPECT_EQ(error, c.jpegError);
    }
}

TEST(ImageCodecTest, DecodeToFitRefusesBoxesItCannotHoldAndWhatDecodeRefuses) {
    const Data png = codecPNG(8, 8, false);
    const Data cutPNG(png.begin(), png.begin() + long(png.size() / 2));
    struct Case {
        const char* name;
        Data bytes;
        int boxWidth, boxHeight;
        const char* error;
    };
    const Case cases[] = {
        {"an empty box", png, 0, 10, "invalid size to fit in"},
        {"a box over the bitmap limit", png, 10000, 10000, "invalid size to fit in"},
        {"no data", {}, 10, 10, "empty data"},
        {"not a picture", Data{'h', 'e', 'l', 'l', 'o'}, 10, 10, "unknown image format"},
        {"a PNG cut short", cutPNG, 4, 4, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(ImageCodec::decodeToFit(c.bytes, c.boxWidth, c.boxHeight, &error));
        if (c.error)
            EXPECT_EQ(error, c.error);
        else
            EXPECT_EQ(error.rfind("PNG: ", 0), 0u) << error;
    }
}

} // namespace
