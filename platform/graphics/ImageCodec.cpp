#include "platform/graphics/ImageCodec.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <string>

#include <png.h>
#include <turbojpeg.h>
#include <zlib.h>

#include "platform/graphics/HugePages.h"
#include "platform/graphics/ParallelBands.h"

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

// Deflate packs at most 1032 bytes into one, and a PNG row takes a filter byte and at least a bit a pixel: a
// header whose rows the file could not hold is refused before a buffer of its size is made.
constexpr std::int64_t kMaxDeflateRatio = 1032;

bool rowsFit(std::int64_t width, std::int64_t height, std::size_t fileSize) {
    return height * (1 + (width + 7) / 8) <= std::int64_t(fileSize) * kMaxDeflateRatio;
}

// Reads the header into `image`; false (and `image` freed) with `error` set when decode would refuse it.
bool beginPNG(png_image& image, const Data& bytes, std::string* error) {
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        setError(error, std::string("PNG: ") + image.message);
        png_image_free(&image);
        return false;
    }
    if (!sizeAcceptable(image.width, image.height)) {
        setError(error, "PNG: image too large");
        png_image_free(&image);
        return false;
    }
    if (!rowsFit(image.width, image.height, bytes.size())) {
        setError(error, "PNG: too short for its size");
        png_image_free(&image);
        return false;
    }
    return true;
}

std::optional<Bitmap> decodePNG(const Data& bytes, std::string* error) {
    png_image image;
    if (!beginPNG(image, bytes, error)) return std::nullopt;
    image.format = PNG_FORMAT_RGBA;
    Bitmap bitmap;
    bitmap.width = int(image.width);
    bitmap.height = int(image.height);
    resizeOnHugePages(bitmap.pixels, PNG_IMAGE_SIZE(image));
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

// Reads the header's size; false with `error` set when decode would refuse it.
bool beginJPEG(const TurboHandle& decoder, const Data& bytes, int& width, int& height, std::string* error) {
    if (!decoder.handle) {
        setError(error, "JPEG: no decoder");
        return false;
    }
    int subsampling = 0, colorspace = 0;
    if (tjDecompressHeader3(decoder.handle, const_cast<unsigned char*>(bytes.data()),
                            static_cast<unsigned long>(bytes.size()), &width, &height, &subsampling,
                            &colorspace) != 0) {
        setError(error, std::string("JPEG: ") + tjGetErrorStr2(decoder.handle));
        return false;
    }
    if (!sizeAcceptable(width, height)) {
        setError(error, "JPEG: image too large");
        return false;
    }
    return true;
}

std::optional<Bitmap> decodeJPEG(const Data& bytes, std::string* error) {
    TurboHandle decoder(tjInitDecompress());
    int width = 0, height = 0;
    if (!beginJPEG(decoder, bytes, width, height, error)) return std::nullopt;
    auto* source = const_cast<unsigned char*>(bytes.data());
    Bitmap bitmap;
    bitmap.width = width;
    bitmap.height = height;
    resizeOnHugePages(bitmap.pixels, std::size_t(width) * std::size_t(height) * 4);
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

// The PNG signature and chunks are written here: the rows are filtered and deflated in bands on several
// threads, which libpng's writer (one zlib stream, row after row) cannot do.
constexpr std::uint8_t kPNGSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
// zlib level 2: on a photo with soft alpha (whose straight colours carry rounding noise) libpng's default
// level 6 takes four times as long for a file a sixth smaller; flat pictures stay small either way.
constexpr int kPNGCompressionLevel = 2;

void appendBigEndian(Data& out, std::uint32_t value) {
    const std::uint8_t bytes[4] = {std::uint8_t(value >> 24), std::uint8_t(value >> 16),
                                   std::uint8_t(value >> 8), std::uint8_t(value)};
    out.insert(out.end(), bytes, bytes + 4);
}

// A chunk: its length, type and data (appended by `fill`), and the CRC of its type and data.
template <class Fill> void appendChunk(Data& out, const char (&type)[5], Fill fill) {
    const std::size_t start = out.size();
    appendBigEndian(out, 0);
    out.insert(out.end(), type, type + 4);
    fill();
    const std::size_t length = out.size() - start - 8;
    for (int i = 0; i < 4; ++i)
        out[start + std::size_t(i)] = std::uint8_t(length >> (24 - 8 * i));
    const std::uint8_t* typeAndData = out.data() + start + 4;
    appendBigEndian(out, std::uint32_t(crc32_z(crc32(0, nullptr, 0), typeAndData, length + 4)));
}

// The sum of the filtered bytes' signed distances from zero, the measure libpng picks a row's filter by.
unsigned long filteredCost(const std::uint8_t* bytes, std::size_t count) {
    unsigned long cost = 0;
    for (std::size_t i = 0; i < count; ++i)
        cost += bytes[i] < 128 ? bytes[i] : 256u - bytes[i];
    return cost;
}

// Filters `row` (straight RGBA) against `above` (zeros for the first row) with each of the five filters into
// `candidates` (type byte first) and answers the one whose bytes lie nearest zero. One loop per filter, each
// simple enough for the compiler to vectorise; the first pixel has nothing on its left.
const std::uint8_t* filterRow(const std::uint8_t* row, const std::uint8_t* above, std::size_t stride,
                              std::array<std::vector<std::uint8_t>, 5>& candidates) {
    std::uint8_t* none = candidates[0].data() + 1;
    std::uint8_t* sub = candidates[1].data() + 1;
    std::uint8_t* up = candidates[2].data() + 1;
    std::uint8_t* average = candidates[3].data() + 1;
    std::uint8_t* paeth = candidates[4].data() + 1;
    std::memcpy(none, row, stride);
    for (std::size_t i = 0; i < stride; ++i)
        up[i] = std::uint8_t(row[i] - above[i]);
    for (std::size_t i = 0; i < 4 && i < stride; ++i) {
        sub[i] = row[i];
        average[i] = std::uint8_t(row[i] - (above[i] >> 1));
        paeth[i] = std::uint8_t(row[i] - above[i]); // the predictor is the pixel above
    }
    for (std::size_t i = 4; i < stride; ++i) {
        sub[i] = std::uint8_t(row[i] - row[i - 4]);
        average[i] = std::uint8_t(row[i] - ((unsigned(row[i - 4]) + above[i]) >> 1));
    }
    for (std::size_t i = 4; i < stride; ++i) {
        const int left = row[i - 4], upper = above[i], upperLeft = above[i - 4];
        const int pa = std::abs(upper - upperLeft), pb = std::abs(left - upperLeft);
        const int pc = std::abs(left + upper - 2 * upperLeft);
        const int predicted = pa <= pb && pa <= pc ? left : pb <= pc ? upper : upperLeft;
        paeth[i] = std::uint8_t(row[i] - predicted);
    }
    std::size_t best = 0;
    unsigned long bestCost = ~0ul;
    for (std::size_t f = 0; f < 5; ++f) {
        const unsigned long cost = filteredCost(candidates[f].data() + 1, stride);
        if (cost < bestCost) {
            best = f;
            bestCost = cost;
        }
    }
    candidates[best][0] = std::uint8_t(best);
    return candidates[best].data();
}

// Rows [begin, end) made straight, filtered and deflated as one raw deflate stream: flushed to a byte
// boundary so that the next band's stream follows it, or finished when it holds the last row. Also the
// Adler-32 of the filtered bytes, which the zlib stream ends with.
struct DeflatedBand {
    Data bytes;
    uLong adler = adler32(0, nullptr, 0);
    std::size_t filteredLength = 0;
    bool ok = false;
};

DeflatedBand deflateRows(int width, int height, const std::uint8_t* rgba, int begin, int end) {
    DeflatedBand band;
    z_stream z{};
    if (deflateInit2(&z, kPNGCompressionLevel, Z_DEFLATED, -15, 8, Z_FILTERED) != Z_OK) return band;
    const std::size_t stride = std::size_t(width) * 4;
    std::vector<std::uint8_t> above(stride, 0), row(stride);
    std::array<std::vector<std::uint8_t>, 5> candidates;
    for (auto& c : candidates)
        c.resize(stride + 1);
    if (begin > 0) {
        std::memcpy(above.data(), rgba + std::size_t(begin - 1) * stride, stride);
        unpremultiplyPixels(above.data(), std::size_t(width));
    }
    band.bytes.resize(std::max<std::size_t>(1024, (std::size_t(end - begin) * stride) / 4));
    std::size_t written = 0;
    bool ok = true;
    for (int y = begin; y < end && ok; ++y) {
        std::memcpy(row.data(), rgba + std::size_t(y) * stride, stride);
        unpremultiplyPixels(row.data(), std::size_t(width));
        const std::uint8_t* filtered = filterRow(row.data(), above.data(), stride, candidates);
        band.adler = adler32(band.adler, filtered, uInt(stride + 1));
        band.filteredLength += stride + 1;
        z.next_in = const_cast<std::uint8_t*>(filtered);
        z.avail_in = uInt(stride + 1);
        const int flush = y + 1 < end ? Z_NO_FLUSH : (end == height ? Z_FINISH : Z_SYNC_FLUSH);
        for (;;) {
            if (written == band.bytes.size()) band.bytes.resize(band.bytes.size() * 2);
            z.next_out = band.bytes.data() + written;
            z.avail_out = uInt(std::min<std::size_t>(band.bytes.size() - written, 1u << 30));
            const int status = deflate(&z, flush);
            written = std::size_t(z.next_out - band.bytes.data());
            if (status == Z_STREAM_ERROR) {
                ok = false;
                break;
            }
            // Done with this row once its input is taken and the flush left room to spare.
            if (z.avail_in == 0 && z.avail_out > 0 && (flush != Z_FINISH || status == Z_STREAM_END)) break;
        }
        std::swap(row, above);
    }
    deflateEnd(&z);
    band.bytes.resize(written);
    band.ok = ok;
    return band;
}

// Premultiplied RGBA rows as a PNG of straight RGBA, every row with its own adaptive filter. Bands of rows go
// to several threads; each decoder sees one zlib stream.
bool writePNG(int width, int height, const std::uint8_t* rgba, Data* out, std::string* message) {
    std::mutex lock;
    std::map<int, DeflatedBand> bands;
    ParallelBands::forEachBand(height, double(width) * 40, [&](int begin, int end) {
        DeflatedBand band;
        try {
            band = deflateRows(width, height, rgba, begin, end);
        } catch (const std::bad_alloc&) {
            band.ok = false;
        }
        const std::lock_guard<std::mutex> guard(lock);
        bands.emplace(begin, std::move(band));
    });
    std::size_t deflated = 0;
    for (const auto& [begin, band] : bands) {
        if (!band.ok) {
            *message = "deflate failed";
            return false;
        }
        deflated += band.bytes.size();
    }
    try {
        out->reserve(deflated + 64);
    } catch (const std::bad_alloc&) {
        *message = "out of memory";
        return false;
    }
    out->insert(out->end(), kPNGSignature, kPNGSignature + 8);
    appendChunk(*out, "IHDR", [&] {
        appendBigEndian(*out, std::uint32_t(width));
        appendBigEndian(*out, std::uint32_t(height));
        // 8 bits a sample, RGBA; deflate, adaptive filters, no interlacing.
        const std::uint8_t format[5] = {8, 6, 0, 0, 0};
        out->insert(out->end(), format, format + 5);
    });
    // One zlib stream: its header (32K window, a fast level), the bands, and the Adler-32 of them all.
    appendChunk(*out, "IDAT", [&] {
        const unsigned header = (0x78u << 8) | (1u << 6);
        out->push_back(std::uint8_t(header >> 8));
        out->push_back(std::uint8_t((header + 31 - header % 31) & 0xFF));
        uLong adler = adler32(0, nullptr, 0);
        for (const auto& [begin, band] : bands) {
            out->insert(out->end(), band.bytes.begin(), band.bytes.end());
            adler = adler32_combine(adler, band.adler, z_off_t(band.filteredLength));
        }
        appendBigEndian(*out, std::uint32_t(adler));
    });
    appendChunk(*out, "IEND", [] {});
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

std::optional<Bitmap> readSize(const Data& bytes, std::string* error) {
    Bitmap bitmap;
    if (isPNG(bytes)) {
        png_image image;
        if (!beginPNG(image, bytes, error)) return std::nullopt;
        bitmap.width = int(image.width);
        bitmap.height = int(image.height);
        png_image_free(&image);
        return bitmap;
    }
    if (isJPEG(bytes)) {
        TurboHandle decoder(tjInitDecompress());
        if (!beginJPEG(decoder, bytes, bitmap.width, bitmap.height, error)) return std::nullopt;
        return bitmap;
    }
    setError(error, bytes.empty() ? "empty data" : "unknown image format");
    return std::nullopt;
}

Data encodePNG(const Bitmap& bitmap, std::string* error) {
    if (!validBitmap(bitmap, error)) return {};
    return encodePNG(bitmap.width, bitmap.height, bitmap.pixels.data(), error);
}

Data encodePNG(int width, int height, const std::uint8_t* rgba, std::string* error) {
    if (!rgba || !sizeAcceptable(width, height)) {
        setError(error, "invalid bitmap");
        return {};
    }
    Data out;
    std::string message;
    if (!writePNG(width, height, rgba, &out, &message)) {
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
