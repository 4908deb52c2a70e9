#pragma once
// Photos stored as a camera stores them, turned or mirrored, with the EXIF orientation that shows them
// upright: a JPEG written by libjpeg with an APP1 segment built by libexif, and a PNG with an eXIf chunk.
// Shown upright, each is the same picture: green above, blue below, and a red mark in the top left corner, so
// that four corners tell every turn and mirror apart. For programs that link the graphics library (which
// brings libjpeg, libexif and zlib).

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <libexif/exif-data.h>
#include <zlib.h>

#include "platform/core/Value.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/graphics/UIImage.h"
#include "support/PixelExpectations.h"

namespace orientedphotos {

inline constexpr PixelRGBA kMark{230, 20, 20, 255};
inline constexpr PixelRGBA kAbove{20, 200, 40, 255};
inline constexpr PixelRGBA kBelow{20, 40, 220, 255};

// The sides of the upright picture that the stored rows and columns start from, as EXIF defines its values.
enum class Side { Top, Bottom, Left, Right };

struct Orientation {
    const char* name;
    int exifValue;
    UIImageOrientation orientation; // the platform's name for it
    Side row0;                      // where the first stored row shows
    Side column0;                   // where the first stored column shows
    bool turned() const { return row0 == Side::Left || row0 == Side::Right; }
};

inline const std::vector<Orientation>& allOrientations() {
    static const std::vector<Orientation> table = {
        {"1 up", 1, UIImageOrientation::Up, Side::Top, Side::Left},
        {"2 up mirrored", 2, UIImageOrientation::UpMirrored, Side::Top, Side::Right},
        {"3 down", 3, UIImageOrientation::Down, Side::Bottom, Side::Right},
        {"4 down mirrored", 4, UIImageOrientation::DownMirrored, Side::Bottom, Side::Left},
        {"5 left mirrored", 5, UIImageOrientation::LeftMirrored, Side::Left, Side::Top},
        {"6 right", 6, UIImageOrientation::Right, Side::Right, Side::Top},
        {"7 right mirrored", 7, UIImageOrientation::RightMirrored, Side::Right, Side::Bottom},
        {"8 left", 8, UIImageOrientation::Left, Side::Left, Side::Bottom},
    };
    return table;
}

// The upright picture's colour at (x, y) of width x height: the mark covers a quarter of each side.
inline PixelRGBA uprightColour(int x, int y, int width, int height) {
    if (x < width / 4 && y < height / 4) return kMark;
    return y < height / 2 ? kAbove : kBelow;
}

// The stored pixels (opaque RGBA) of the upright picture of width x height, for the orientation.
inline ImageCodec::Bitmap storedPixels(const Orientation& o, int width, int height) {
    ImageCodec::Bitmap stored{o.turned() ? height : width, o.turned() ? width : height, {}};
    stored.pixels.reserve(std::size_t(stored.width) * std::size_t(stored.height) * 4);
    for (int row = 0; row < stored.height; ++row) {
        for (int column = 0; column < stored.width; ++column) {
            int x = 0, y = 0;
            // A stored row runs along the side it starts from; a stored column likewise.
            const auto place = [&](Side side, int index) {
                switch (side) {
                case Side::Top:
                    y = index;
                    break;
                case Side::Bottom:
                    y = height - 1 - index;
                    break;
                case Side::Left:
                    x = index;
                    break;
                case Side::Right:
                    x = width - 1 - index;
                    break;
                }
            };
            place(o.row0, row);
            place(o.column0, column);
            const PixelRGBA c = uprightColour(x, y, width, height);
            for (int channel : c)
                stored.pixels.push_back(std::uint8_t(channel));
        }
    }
    return stored;
}

// An EXIF block as a JPEG's APP1 segment holds it ("Exif\0\0" first) with the Orientation tag, in either
// byte order.
inline Data exifBlock(int exifValue, bool bigEndian) {
    ExifData* exif = exif_data_new();
    const ExifByteOrder order = bigEndian ? EXIF_BYTE_ORDER_MOTOROLA : EXIF_BYTE_ORDER_INTEL;
    exif_data_set_byte_order(exif, order);
    ExifEntry* entry = exif_entry_new();
    exif_content_add_entry(exif->ifd[EXIF_IFD_0], entry);
    exif_entry_initialize(entry, EXIF_TAG_ORIENTATION);
    exif_set_short(entry->data, order, ExifShort(exifValue));
    exif_entry_unref(entry);
    unsigned char* bytes = nullptr;
    unsigned int size = 0;
    exif_data_save_data(exif, &bytes, &size);
    exif_data_unref(exif);
    Data block(bytes, bytes + size);
    std::free(bytes);
    return block;
}

// The pixels as a JPEG (quality 95) with these APP1 segments after its start.
inline Data jpegWithSegments(const ImageCodec::Bitmap& stored, const std::vector<Data>& segments) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(stored.width);
    info.image_height = JDIMENSION(stored.height);
    info.input_components = 4;
    info.in_color_space = JCS_EXT_RGBA;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    for (const Data& segment : segments)
        jpeg_write_marker(&info, JPEG_APP0 + 1, segment.data(), unsigned(segment.size()));
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<std::uint8_t*>(stored.pixels.data()) +
                       std::size_t(info.next_scanline) * std::size_t(stored.width) * 4;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    Data out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

// A PNG chunk: its data's length, type, data and CRC.
inline Data pngChunk(const char (&type)[5], const std::uint8_t* data, std::size_t length) {
    Data chunk;
    for (int shift = 24; shift >= 0; shift -= 8)
        chunk.push_back(std::uint8_t(length >> shift));
    chunk.insert(chunk.end(), type, type + 4);
    chunk.insert(chunk.end(), data, data + length);
    const auto crc = std::uint32_t(crc32_z(crc32_z(0, nullptr, 0), chunk.data() + 4, length + 4));
    for (int shift = 24; shift >= 0; shift -= 8)
        chunk.push_back(std::uint8_t(crc >> shift));
    return chunk;
}

// The pixels as a PNG with this chunk right after its header (IHDR), before the pixels.
inline Data pngWithChunk(const ImageCodec::Bitmap& stored, const Data& chunk) {
    Data png = ImageCodec::encodePNG(stored);
    constexpr std::size_t kAfterHeader = 8 + 25; // the signature and IHDR
    png.insert(png.begin() + kAfterHeader, chunk.begin(), chunk.end());
    return png;
}

// An eXIf chunk holds the block without the "Exif\0\0" a JPEG segment opens with.
inline Data pngExifChunk(const Data& block) {
    return pngChunk("eXIf", block.data() + 6, block.size() - 6);
}

// The upright picture of width x height stored for the orientation, as a JPEG or a PNG. Odd EXIF values are
// written big-endian, even ones little-endian.
inline Data orientedJPEG(const Orientation& o, int width, int height) {
    return jpegWithSegments(storedPixels(o, width, height), {exifBlock(o.exifValue, o.exifValue % 2 == 1)});
}

inline Data orientedPNG(const Orientation& o, int width, int height) {
    return pngWithChunk(storedPixels(o, width, height),
                        pngExifChunk(exifBlock(o.exifValue, o.exifValue % 2 == 1)));
}

// Colours far enough apart that JPEG's rounding and a drawing's filtering at the edges leave them known.
inline void expectColourNear(const PixelRGBA& actual, const PixelRGBA& expected) {
    for (std::size_t c = 0; c < 3; ++c)
        EXPECT_NEAR(actual[c], expected[c], 40) << "channel " << c;
}

// The four corners of an upright picture shown over `within` (pixels), sampled `inset` of each side in (less
// than a quarter, the mark's side): the mark at the top left, green at the top right, blue below.
inline void expectUprightCorners(const std::shared_ptr<UIImage>& upright, CGRect within,
                                 double inset = 0.125) {
    ASSERT_TRUE(upright);
    const auto at = [&](double fx, double fy) {
        return pixelAt(upright, int(within.origin.x + within.size.width * fx),
                       int(within.origin.y + within.size.height * fy));
    };
    {
        SCOPED_TRACE("top left");
        expectColourNear(at(inset, inset), kMark);
    }
    {
        SCOPED_TRACE("top right");
        expectColourNear(at(1 - inset, inset), kAbove);
    }
    {
        SCOPED_TRACE("bottom left");
        expectColourNear(at(inset, 1 - inset), kBelow);
    }
    {
        SCOPED_TRACE("bottom right");
        expectColourNear(at(1 - inset, 1 - inset), kBelow);
    }
}

inline void expectUprightCorners(const std::shared_ptr<UIImage>& upright) {
    ASSERT_TRUE(upright);
    expectUprightCorners(upright, CGRectMake(0, 0, upright->pixelWidth(), upright->pixelHeight()));
}

} // namespace orientedphotos
