#pragma once
// A PNG written through libpng row by row, so that a test can make a picture larger than it could hold, a
// header made to declare another size, and chunks of metadata put in.
// For programs that link the graphics library (which brings libpng).

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include <png.h>
#include <zlib.h>

#include "platform/core/Value.h"

// How a streamed PNG is laid out and deflated.
struct StreamedPNGFormat {
    int colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    int bytesPerPixel = 4;
    // Fast: the pictures are large and flat.
    int compressionLevel = 1;
    int filter = PNG_FILTER_UP;
    bool interlaced = false;
    // 16: each sample two bytes, most significant first, in rows of twice bytesPerPixel.
    int bitDepth = 8;
};

// w x h rows in the format, each filled by `row(y, bytes)`, interlaced when asked (the rows are then asked
// for once a pass). Empty if libpng fails.
inline Data streamedPNG(int w, int h, const StreamedPNGFormat& format,
                        const std::function<void(int, std::uint8_t*)>& row) {
    Data out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return {};
    }
    std::vector<std::uint8_t> bytes(std::size_t(w) * std::size_t(format.bytesPerPixel) *
                                    std::size_t(format.bitDepth / 8));
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t length) {
            auto* written = static_cast<Data*>(png_get_io_ptr(p));
            written->insert(written->end(), data, data + length);
        },
        nullptr);
    png_set_compression_level(png, format.compressionLevel);
    png_set_filter(png, 0, format.filter);
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), format.bitDepth, format.colorType,
                 format.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const int passes = format.interlaced ? png_set_interlace_handling(png) : 1;
    for (int pass = 0; pass < passes; ++pass)
        for (int y = 0; y < h; ++y) {
            row(y, bytes.data());
            png_write_row(png, bytes.data());
        }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// w x h straight RGBA rows, each filled by `row(y, bytes)`, interlaced when asked.
inline Data streamedPNG(int w, int h, bool interlaced, const std::function<void(int, std::uint8_t*)>& row) {
    StreamedPNGFormat format;
    format.interlaced = interlaced;
    return streamedPNG(w, h, format, row);
}

// A flat w x h picture of one grey byte a pixel, deflated as far as zlib goes: a 30000 x 30000 one is under a
// megabyte, a 16384 x 12000 one about 200 KB.
inline Data flatGreyPNG(int w, int h, std::uint8_t grey) {
    const StreamedPNGFormat format{PNG_COLOR_TYPE_GRAY, 1, 9, PNG_FILTER_NONE, false};
    return streamedPNG(w, h, format, [&](int, std::uint8_t* row) { std::fill(row, row + w, grey); });
}

// A flat w x h picture of one straight colour.
inline Data flatStreamedPNG(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    return streamedPNG(w, h, false, [&](int, std::uint8_t* row) {
        for (int x = 0; x < w; ++x) {
            row[x * 4 + 0] = r, row[x * 4 + 1] = g, row[x * 4 + 2] = b, row[x * 4 + 3] = a;
        }
    });
}

// Gives a PNG's header another size, with the header's checksum made again so that only the size is wrong.
inline void setPNGSize(Data& png, std::uint32_t width, std::uint32_t height) {
    for (int i = 0; i < 4; ++i) {
        png[16 + i] = std::uint8_t(width >> (24 - 8 * i));
        png[20 + i] = std::uint8_t(height >> (24 - 8 * i));
    }
    std::uint32_t crc = 0xFFFFFFFF; // CRC-32 of the chunk's type and data, as PNG sums its chunks
    for (std::size_t at = 12; at < 29; ++at) {
        crc ^= png[at];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    crc ^= 0xFFFFFFFF;
    for (int i = 0; i < 4; ++i)
        png[29 + i] = std::uint8_t(crc >> (24 - 8 * i));
}

// `png` with `count` chunks of `type` (four letters) holding `data` each, put after its header, before the
// pixels, or after the pixels, before its end.
inline Data withPNGChunks(const Data& png, const char* type, const Data& data, int count, bool beforePixels) {
    Data chunk;
    auto appendBigEndian = [&](std::uint32_t value) {
        for (int i = 0; i < 4; ++i)
            chunk.push_back(std::uint8_t(value >> (24 - 8 * i)));
    };
    appendBigEndian(std::uint32_t(data.size()));
    chunk.insert(chunk.end(), type, type + 4);
    chunk.insert(chunk.end(), data.begin(), data.end());
    appendBigEndian(std::uint32_t(crc32_z(crc32(0, nullptr, 0), chunk.data() + 4, data.size() + 4)));
    const std::size_t at = beforePixels ? 33 : png.size() - 12; // past the signature and IHDR; before IEND
    Data out(png.begin(), png.begin() + long(at));
    for (int i = 0; i < count; ++i)
        out.insert(out.end(), chunk.begin(), chunk.end());
    out.insert(out.end(), png.begin() + long(at), png.end());
    return out;
}

// A zTXt chunk's data: a keyword, the compression method (deflate) and a text of `inflated` spaces, which
// deflate packs about a thousand to a byte.
inline Data zTXtData(std::size_t inflated) {
    const std::vector<std::uint8_t> text(inflated, ' ');
    uLongf length = compressBound(uLong(inflated));
    Data data{'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 0};
    const std::size_t header = data.size();
    data.resize(header + length);
    if (compress2(data.data() + header, &length, text.data(), uLong(inflated), 9) != Z_OK) return {};
    data.resize(header + length);
    return data;
}
