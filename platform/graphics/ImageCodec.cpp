#include "platform/graphics/ImageCodec.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <new>
#include <string>

#include <png.h>
#include <turbojpeg.h>

namespace ImageCodec {
namespace {

void setError(std::string* error, std::string message) {
    if (error) *error = std::move(message);
}

bool isPNG(const Data& bytes) {
    static const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    return bytes.size() >= 8 && std::memcmp(bytes.data(), signature, 8) == 0;
}

bool isJPEG(const Data& bytes) {
    return bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

bool sizeAcceptable(std::int64_t width, std::int64_t height) {
    return width > 0 && height > 0 && width * height <= kMaxPixels;
}

std::optional<Bitmap> decodePNG(const Data& bytes, std::string* error) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        setError(error, std::string("PNG: ") + image.message);
        png_image_free(&image);
        return std::nullopt;
    }
    if (!sizeAcceptable(image.width, image.height)) {
        setError(error, "PNG: image too large");
        png_image_free(&image);
        return std::nullopt;
    }
    image.format = PNG_FORMAT_RGBA;
    Bitmap bitmap;
    bitmap.width = int(image.width);
    bitmap.height = int(image.height);
    bitmap.pixels.resize(std::size_t(PNG_IMAGE_SIZE(image)));
    if (!png_image_finish_read(&image, nullptr, bitmap.pixels.data(), 0, nullptr)) {
        setError(error, std::string("PNG: ") + image.message);
        png_image_free(&image);
        return std::nullopt;
    }
    png_image_free(&image);
    premultiply(bitmap.pixels);
    return bitmap;
}

struct TurboHandle {
    tjhandle handle;
    explicit TurboHandle(tjhandle h) : handle(h) {}
    ~TurboHandle() {
        if (handle) tjDestroy(handle);
    }
    TurboHandle(const TurboHandle&) = delete;
    TurboHandle& operator=(const TurboHandle&) = delete;
};

std::optional<Bitmap> decodeJPEG(const Data& bytes, std::string* error) {
    TurboHandle decoder(tjInitDecompress());
    if (!decoder.handle) {
        setError(error, "JPEG: no decoder");
        return std::nullopt;
    }
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    auto* source = const_cast<unsigned char*>(bytes.data());
    if (tjDecompressHeader3(decoder.handle, source, static_cast<unsigned long>(bytes.size()), &width, &height,
                            &subsampling, &colorspace) != 0) {
        setError(error, std::string("JPEG: ") + tjGetErrorStr2(decoder.handle));
        return std::nullopt;
    }
    if (!sizeAcceptable(width, height)) {
        setError(error, "JPEG: image too large");
        return std::nullopt;
    }
    Bitmap bitmap;
    bitmap.width = width;
    bitmap.height = height;
    bitmap.pixels.resize(std::size_t(width) * std::size_t(height) * 4);
    // Warnings (a truncated stream, say) still leave a usable picture; only errors fail.
    if (tjDecompress2(decoder.handle, source, static_cast<unsigned long>(bytes.size()), bitmap.pixels.data(),
                      width, width * 4, height, TJPF_RGBA, 0) != 0 &&
        tjGetErrorCode(decoder.handle) == TJERR_FATAL) {
        setError(error, std::string("JPEG: ") + tjGetErrorStr2(decoder.handle));
        return std::nullopt;
    }
    return bitmap;
}

bool validBitmap(const Bitmap& bitmap, std::string* error) {
    if (!sizeAcceptable(bitmap.width, bitmap.height) ||
        bitmap.pixels.size() != std::size_t(bitmap.width) * std::size_t(bitmap.height) * 4) {
        setError(error, "invalid bitmap");
        return false;
    }
    return true;
}

// The straight value of premultiplied `v` under alpha `a`, rounded, for every pair: a division per channel
// would cost more than the compression of the row.
const std::array<std::array<std::uint8_t, 256>, 256>& unpremultiplied() {
    static const auto table = [] {
        std::array<std::array<std::uint8_t, 256>, 256> t{};
        for (unsigned a = 1; a < 256; ++a)
            for (unsigned v = 0; v < 256; ++v)
                t[a][v] = std::uint8_t(std::min(255u, (v * 255u + a / 2) / a));
        return t;
    }();
    return table;
}

void unpremultiplyPixels(std::uint8_t* rgba, std::size_t count) {
    const auto& table = unpremultiplied();
    for (std::size_t i = 0; i < count; ++i, rgba += 4) {
        const unsigned a = rgba[3];
        if (a == 255) continue;
        const auto& row = table[a];
        rgba[0] = row[rgba[0]];
        rgba[1] = row[rgba[1]];
        rgba[2] = row[rgba[2]];
    }
}

// libpng hands its failures to these; the message is kept and the jump leaves the encoder.
void pngFailed(png_structp png, png_const_charp message) {
    *static_cast<std::string*>(png_get_error_ptr(png)) = message;
    png_longjmp(png, 1);
}

void pngWarned(png_structp, png_const_charp) {}

void pngAppend(png_structp png, png_bytep bytes, png_size_t length) {
    auto* out = static_cast<Data*>(png_get_io_ptr(png));
    try {
        out->insert(out->end(), bytes, bytes + length);
    } catch (const std::bad_alloc&) {
        png_error(png, "out of memory");
    }
}

void pngFlush(png_structp) {}

// One pass of premultiplied RGBA rows into `out`, each row made straight on its way. zlib level 2 with per-row
// filters: on a photo with soft alpha (whose straight colours carry rounding noise) libpng's default level 6
// takes four times as long for a file a sixth smaller; flat pictures stay small either way.
bool writePNGRows(int width, int height, const std::uint8_t* rgba, Data* out, std::string* message) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, message, pngFailed, pngWarned);
    if (!png) {
        *message = "no encoder";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    const std::size_t stride = std::size_t(width) * 4;
    std::vector<std::uint8_t> row(stride); // made before the jump point: a failure must not skip its release
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, out, pngAppend, pngFlush);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 2);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        std::memcpy(row.data(), rgba + std::size_t(y) * stride, stride);
        unpremultiplyPixels(row.data(), std::size_t(width));
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

void premultiply(std::vector<std::uint8_t>& rgba) {
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
        const unsigned a = rgba[i + 3];
        if (a == 255) continue;
        for (int k = 0; k < 3; ++k)
            rgba[i + k] = std::uint8_t((rgba[i + k] * a + 127) / 255);
    }
}

void unpremultiply(std::vector<std::uint8_t>& rgba) {
    unpremultiplyPixels(rgba.data(), rgba.size() / 4);
}

std::optional<Bitmap> decode(const Data& bytes, std::string* error) {
    if (isPNG(bytes)) return decodePNG(bytes, error);
    if (isJPEG(bytes)) return decodeJPEG(bytes, error);
    setError(error, bytes.empty() ? "empty data" : "unknown image format");
    return std::nullopt;
}

Data encodePNG(const Bitmap& bitmap, std::string* error) {
    if (!validBitmap(bitmap, error)) return {};
    Data out;
    out.reserve(bitmap.pixels.size() / 4);
    std::string message;
    if (!writePNGRows(bitmap.width, bitmap.height, bitmap.pixels.data(), &out, &message)) {
        setError(error, "PNG: " + message);
        return {};
    }
    return out;
}

Data encodeJPEG(const Bitmap& bitmap, double quality, std::string* error) {
    if (!validBitmap(bitmap, error)) return {};
    TurboHandle encoder(tjInitCompress());
    if (!encoder.handle) {
        setError(error, "JPEG: no encoder");
        return {};
    }
    if (!std::isfinite(quality)) quality = 1;
    const int jpegQuality = std::clamp(int(std::lround(std::clamp(quality, 0.0, 1.0) * 100)), 1, 100);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    if (tjCompress2(encoder.handle, bitmap.pixels.data(), bitmap.width, bitmap.width * 4, bitmap.height,
                    TJPF_RGBX, &buffer, &size, TJSAMP_420, jpegQuality, 0) != 0) {
        setError(error, std::string("JPEG: ") + tjGetErrorStr2(encoder.handle));
        if (buffer) tjFree(buffer);
        return {};
    }
    Data out(buffer, buffer + size);
    tjFree(buffer);
    return out;
}

} // namespace ImageCodec
