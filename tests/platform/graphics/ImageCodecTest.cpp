#include "platform/graphics/ImageCodec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>

#include <cstdio>
// jpeglib.h needs FILE and size_t declared before it.
#include <jpeglib.h>
#include <turbojpeg.h>

#include "support/StreamedPNG.h"
#include "support/TestPaths.h"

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

// A w x h picture with a photo's detail: the ramp under a fine noise, the same on every run.
Bitmap codecPhoto(int w, int h) {
    Bitmap b = codecRamp(w, h, false);
    std::uint32_t seed = 12345;
    for (std::size_t i = 0; i < b.pixels.size(); ++i) {
        if (i % 4 == 3) continue;
        seed = seed * 1664525u + 1013904223u;
        b.pixels[i] = std::uint8_t(std::clamp(int(b.pixels[i]) + int(seed >> 27) - 16, 0, 255));
    }
    return b;
}

// `b` (four bytes a pixel, RGBX unless `in` says otherwise) through libjpeg at `quality`, with `configure`
// setting what differs from libjpeg's defaults.
Data codecLibJPEG(const Bitmap& b, int quality, const std::function<void(jpeg_compress_struct&)>& configure,
                  J_COLOR_SPACE in = JCS_EXT_RGBX) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(b.width);
    info.image_height = JDIMENSION(b.height);
    info.input_components = 4;
    info.in_color_space = in;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    configure(info);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        auto* row = const_cast<JSAMPROW>(b.pixels.data() +
                                         std::size_t(info.next_scanline) * std::size_t(b.width) * 4);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    Data out(buffer, buffer + size);
    std::free(buffer);
    jpeg_destroy_compress(&info);
    return out;
}

// A JPEG with a restart marker after every row of blocks (RST0, RST1, ... RST7, RST0, ...), at libjpeg's
// default quality.
Data codecRestartJPEG(int w, int h) {
    return codecLibJPEG(codecRamp(w, h, false), 75,
                        [](jpeg_compress_struct& info) { info.restart_in_rows = 1; });
}

Data codecArithmeticJPEG(const Bitmap& b, bool progressive, int quality = 90) {
    return codecLibJPEG(b, quality, [&](jpeg_compress_struct& info) {
        info.arith_code = TRUE;
        if (progressive) jpeg_simple_progression(&info);
    });
}

// A grey progressive JPEG of 1 + 63 + refined * refinements scans: the DC, then each AC coefficient alone,
// the first `refined` of them a bit at a time from `refinements` bits down. Every scan is valid; a file of
// hundreds of them is the scan bomb a decoder must not spend minutes on.
Data codecManyScansJPEG(int w, int h, int refined, int refinements) {
    std::vector<jpeg_scan_info> scans;
    scans.push_back({1, {0}, 0, 0, 0, 0});
    for (int k = 1; k < DCTSIZE2; ++k) {
        if (k > refined) {
            scans.push_back({1, {0}, k, k, 0, 0});
            continue;
        }
        scans.push_back({1, {0}, k, k, 0, refinements});
        for (int bit = refinements; bit > 0; --bit)
            scans.push_back({1, {0}, k, k, bit, bit - 1});
    }
    return codecLibJPEG(codecPhoto(w, h), 90, [&](jpeg_compress_struct& info) {
        jpeg_set_colorspace(&info, JCS_GRAYSCALE);
        info.scan_info = scans.data();
        info.num_scans = int(scans.size());
    });
}

// Where the two bytes first appear in `bytes` at or after `from`; the size when they do not.
std::size_t codecFind(const Data& bytes, std::uint8_t first, std::uint8_t second, std::size_t from = 0) {
    for (std::size_t i = from; i + 1 < bytes.size(); ++i)
        if (bytes[i] == first && bytes[i + 1] == second) return i;
    return bytes.size();
}

// Where the n-th scan (from 0) of a JPEG begins (its SOS marker) and where its data ends (the next marker
// but a restart; coded data stuffs a zero after every 0xFF).
std::size_t codecScanStart(const Data& jpeg, int n) {
    std::size_t at = codecFind(jpeg, 0xFF, 0xDA);
    for (int i = 0; i < n; ++i)
        at = codecFind(jpeg, 0xFF, 0xDA, at + 2);
    return at;
}

std::size_t codecScanEnd(const Data& jpeg, std::size_t scanStart) {
    for (std::size_t i = scanStart + 2; i + 1 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] != 0 && (jpeg[i + 1] < 0xD0 || jpeg[i + 1] > 0xD7)) return i;
    return jpeg.size();
}

// The first `size` bytes of `jpeg` with an end marker after them.
Data codecCutWithEnd(const Data& jpeg, std::size_t size) {
    Data cut(jpeg.begin(), jpeg.begin() + long(size));
    cut.insert(cut.end(), {0xFF, 0xD9});
    return cut;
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
    // Large enough that its rows are averaged on a thread of their own, which the refusal ends.
    const Data large = codecJPEG(2400, 1800);
    const Data largeCut(large.begin(), large.begin() + long(large.size() * 3 / 5));
    std::string error;
    EXPECT_FALSE(ImageCodec::decodeToFit(largeCut, 1600, 1600, &error));
    EXPECT_EQ(error, "JPEG: Premature end of JPEG file");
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

TEST(ImageCodecTest, AJPEGOfMoreScansThanEncodersWriteIsRefusedAtTheFirstScanPastTheBound) {
    struct Case {
        const char* name;
        Data bytes;
        const char* error; // null: it loads
    };
    const Case cases[] = {
        {"100 scans", codecManyScansJPEG(64, 48, 36, 1), nullptr},
        {"101 scans", codecManyScansJPEG(64, 48, 37, 1), "JPEG: more than 100 scans"},
        {"694 scans", codecManyScansJPEG(64, 48, 63, 10), "JPEG: more than 100 scans"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.bytes.empty());
        std::string error;
        auto whole = ImageCodec::decode(c.bytes, &error);
        auto fitted = ImageCodec::decodeToFit(c.bytes, 16, 16, &error);
        EXPECT_EQ(bool(whole), c.error == nullptr);
        EXPECT_EQ(bool(fitted), c.error == nullptr);
        if (c.error) EXPECT_EQ(error, c.error);
        // The header alone still reads: the scans come after it.
        EXPECT_TRUE(ImageCodec::readSize(c.bytes));
    }
}

TEST(ImageCodecTest, AnArithmeticCodedJPEGLoadsWholeAndIsRefusedWhenItsDataEndsEarly) {
    // Honest files of several kinds load with the very pixels of the same picture Huffman coded (the two
    // codings carry the same coefficients), a flat stretch at their end, which costs next to no data,
    // included.
    const Bitmap photo = codecPhoto(640, 480);
    auto codecHalfFlat = [](Bitmap b) {
        std::fill(b.pixels.begin() + long(b.pixels.size() / 2), b.pixels.end(), std::uint8_t(200));
        return b;
    };
    const Bitmap halfFlat = codecHalfFlat(photo);
    Bitmap letterbox = photo;
    for (std::size_t i = letterbox.pixels.size() * 7 / 8; i < letterbox.pixels.size(); ++i)
        letterbox.pixels[i] = (i % 4 == 3) ? 255 : 0;
    Bitmap flat = photo;
    std::fill(flat.pixels.begin(), flat.pixels.end(), std::uint8_t(128));
    struct Honest {
        const char* name;
        Bitmap picture;
        bool progressive;
        int quality;
        int restartRows = 0; // a restart marker after each so many rows of blocks
    };
    const Honest honest[] = {
        {"baseline photo", photo, false, 90},
        {"progressive photo", photo, true, 90},
        {"baseline, low quality", photo, false, 40},
        {"progressive, high quality", photo, true, 98},
        {"odd sizes", codecPhoto(333, 77), true, 75},
        {"a single block", codecPhoto(8, 8), false, 90},
        {"a wide strip", codecPhoto(2000, 16), false, 90},
        {"flat", flat, false, 90},
        {"flat, progressive", flat, true, 90},
        {"flat bottom half", halfFlat, false, 90},
        {"flat bottom half, progressive", halfFlat, true, 90},
        // Its scan refining the DC values ends a bit a block early: the flat half's bits are all zero.
        {"flat bottom half, progressive, larger", codecHalfFlat(codecPhoto(1600, 1200)), true, 90},
        {"black bottom eighth", letterbox, false, 90},
        {"a restart each row", photo, false, 90, 1},
        {"flat bottom half, a restart each row", halfFlat, false, 90, 1},
        {"flat bottom half, progressive, a restart each row", halfFlat, true, 90, 1},
    };
    for (const Honest& c : honest) {
        SCOPED_TRACE(c.name);
        auto configure = [&](jpeg_compress_struct& info) {
            if (c.progressive) jpeg_simple_progression(&info);
            info.restart_in_rows = c.restartRows;
        };
        const Data arithmetic = codecLibJPEG(c.picture, c.quality, [&](jpeg_compress_struct& info) {
            configure(info);
            info.arith_code = TRUE;
        });
        const Data huffman = codecLibJPEG(c.picture, c.quality, configure);
        std::string error;
        auto decoded = ImageCodec::decode(arithmetic, &error);
        ASSERT_TRUE(decoded) << error;
        auto expected = ImageCodec::decode(huffman, &error);
        ASSERT_TRUE(expected) << error;
        EXPECT_TRUE(decoded->pixels == expected->pixels);
        EXPECT_TRUE(ImageCodec::decodeToFit(arithmetic, 50, 50, &error)) << error;
    }

    // Cut short, an end marker added, the decoder would read zeros for the rest and make up its pixels.
    const Data baseline = codecArithmeticJPEG(codecPhoto(1600, 1200), false);
    const Data progressive = codecArithmeticJPEG(codecPhoto(1600, 1200), true);
    // The first 2 KB of a picture whose header says 14000 x 14000 (arithmetic coding has no least size a
    // block, so the header alone cannot be found too large for the file): its first rows, made to stand for
    // the whole.
    Data declaresHuge = codecCutWithEnd(codecArithmeticJPEG(codecPhoto(14000, 16), false), 2048);
    const std::size_t frame = codecFind(declaresHuge, 0xFF, 0xC9);
    ASSERT_LT(frame + 9, declaresHuge.size());
    declaresHuge[frame + 5] = 14000 >> 8;
    declaresHuge[frame + 6] = 14000 & 0xFF;
    const Data huffmanProgressive = codecProgressiveJPEG(640, 480);
    // A scan taken out whole: the simple progression's fourth scan sends the first bits of one colour
    // component's AC alone (libjpeg finds the refinement of bits it never had).
    Data componentLost = progressive;
    const std::size_t fourth = codecScanStart(componentLost, 3);
    componentLost.erase(componentLost.begin() + long(fourth),
                        componentLost.begin() + long(codecScanEnd(componentLost, fourth)));
    // Sequential, a scan a component: the last (Cr) taken out.
    const Data sequential = codecLibJPEG(codecPhoto(64, 64), 90, [](jpeg_compress_struct& info) {
        static const jpeg_scan_info scans[] = {
            {1, {0}, 0, 63, 0, 0}, {1, {1}, 0, 63, 0, 0}, {1, {2}, 0, 63, 0, 0}};
        info.scan_info = scans;
        info.num_scans = 3;
    });
    ASSERT_TRUE(ImageCodec::decode(sequential));
    struct Cut {
        const char* name;
        Data bytes;
        const char* error;
    };
    const Cut cuts[] = {
        {"baseline, half", codecCutWithEnd(baseline, baseline.size() / 2),
         "JPEG: data ends before the last row"},
        {"baseline, nine tenths", codecCutWithEnd(baseline, baseline.size() * 9 / 10),
         "JPEG: data ends before the last row"},
        {"progressive, half", codecCutWithEnd(progressive, progressive.size() / 2),
         "JPEG: data ends before the last row"},
        {"2 KB declaring 14000 x 14000", declaresHuge, "JPEG: data ends before the last row"},
        {"progressive, cut between scans", codecCutWithEnd(progressive, codecScanStart(progressive, 5)),
         "JPEG: scans missing"},
        {"progressive, cut before its last scan",
         codecCutWithEnd(progressive, codecScanStart(progressive, 9)), "JPEG: scans missing"},
        {"Huffman progressive, cut between scans",
         codecCutWithEnd(huffmanProgressive, codecScanStart(huffmanProgressive, 5)), "JPEG: scans missing"},
        {"a scan of one component taken out", componentLost,
         "JPEG: Inconsistent progression sequence for component 1 coefficient 1"},
        {"sequential, a component's scan cut off", codecCutWithEnd(sequential, codecScanStart(sequential, 2)),
         "JPEG: scans missing"},
    };
    for (const Cut& c : cuts) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(ImageCodec::decodeToFit(c.bytes, 4096, 4096, &error));
        EXPECT_EQ(error, c.error);
        if (c.bytes.size() != declaresHuge.size()) {
            error.clear();
            EXPECT_FALSE(ImageCodec::decode(c.bytes, &error));
            EXPECT_EQ(error, c.error);
        }
    }
}

TEST(ImageCodecTest, ACMYKJPEGLoadsInItsRGBColours) {
    // Adobe's CMYK (inks stored inverted), as ImageMagick writes it: patches 16 pixels wide.
    std::ifstream file(std::string(TAVIK_FIXTURES_DIR) + "/jpeg/adobe-cmyk-patches.jpg", std::ios::binary);
    const Data cmyk{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    ASSERT_FALSE(cmyk.empty());
    const int patches[][3] = {{255, 0, 0},     {0, 255, 0},     {0, 0, 255}, {0, 255, 255}, {255, 255, 0},
                              {128, 128, 128}, {255, 255, 255}, {0, 0, 0},   {192, 96, 32}};
    std::string error;
    auto whole = ImageCodec::decode(cmyk, &error);
    ASSERT_TRUE(whole) << error;
    ASSERT_EQ(whole->width, 144);
    auto fitted = ImageCodec::decodeToFit(cmyk, 72, 8, &error);
    ASSERT_TRUE(fitted) << error;
    ASSERT_EQ(fitted->width, 72);
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        for (const auto& [bitmap, x] : {std::pair{&*whole, i * 16 + 8}, std::pair{&*fitted, i * 8 + 4}}) {
            const std::uint8_t* p = &bitmap->pixels[(std::size_t(bitmap->width) * 4 + std::size_t(x)) * 4];
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(p[k], patches[i][k], 4) << "channel " << k;
            EXPECT_EQ(p[3], 255);
        }
    }

    // YCCK: libjpeg codes Adobe CMYK (black the brightest channel, inks scaled to it) so.
    const Bitmap ramp = codecRamp(64, 48, false);
    Bitmap inks = ramp;
    for (std::size_t i = 0; i < inks.pixels.size(); i += 4) {
        const std::uint8_t* rgb = &ramp.pixels[i];
        const int black = std::max({rgb[0], rgb[1], rgb[2], std::uint8_t(1)});
        for (int k = 0; k < 3; ++k)
            inks.pixels[i + std::size_t(k)] = std::uint8_t((rgb[k] * 255 + black / 2) / black);
        inks.pixels[i + 3] = std::uint8_t(black);
    }
    const Data ycck = codecLibJPEG(
        inks, 98, [](jpeg_compress_struct& info) { jpeg_set_colorspace(&info, JCS_YCCK); }, JCS_CMYK);
    auto decoded = ImageCodec::decode(ycck, &error);
    ASSERT_TRUE(decoded) << error;
    int worst = 0;
    for (std::size_t i = 0; i < ramp.pixels.size(); ++i)
        worst = std::max(worst, std::abs(int(decoded->pixels[i]) - int(ramp.pixels[i])));
    EXPECT_LE(worst, 6);
}

} // namespace
