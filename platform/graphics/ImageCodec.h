#pragma once
// PNG (read with libpng, written with zlib, rows filtered and deflated on several threads) and JPEG
// (libjpeg-turbo) coding of premultiplied RGBA8 pixels. A picture shown small is decoded at that size
// (decodeToFit), without ever holding it whole.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Value.h"

namespace ImageCodec {

struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels; // premultiplied RGBA, stride 4*width
};

// Bitmaps larger than this many pixels (256 MB) are refused rather than allocated.
inline constexpr std::int64_t kMaxPixels = 64ll * 1024 * 1024;
// decodeToFit reads sources up to this many pixels (16384 x 12288, about 200 megapixels): the largest photo a
// camera makes (a 200-megapixel phone sensor's 16320 x 12240) and no more. Its memory follows the size it
// decodes to, not the source's, so this bounds the time a file takes: a second or so at this size, where a
// 30000 x 30000 PNG of under a megabyte took six.
inline constexpr std::int64_t kMaxScaledSourcePixels = 16384ll * 12288;

// Whether the bytes open with the PNG signature.
bool isPNG(const Data& bytes);
// PNG or JPEG, told apart by their signatures; nullopt with `error` set otherwise. A header that declares
// more pixels than its file could hold is refused before they are made ("too short for its size"), and a
// JPEG whose data ends early or is garbled is refused rather than filled with grey (libjpeg's warnings that
// pixels were made up count as errors). A PNG's metadata is bounded like its pixels: its text chunks and
// colour profile are skipped unread, and what libpng keeps of the rest (palette, gamma, EXIF) is held to 8 MB
// a chunk and 16 MB in all, a chunk past that dropped. A 16-bit PNG is read at 8 bits.
std::optional<Bitmap> decode(const Data& bytes, std::string* error = nullptr);
// Decoded to fit inside maxWidth x maxHeight pixels with its aspect ratio kept (each side at least 1
// pixel): whole when it fits, else scaled down while decoding, JPEG through libjpeg's DCT scaling and PNG
// row by row into a box filter (an interlaced PNG pass by pass into sums of the result's size), so that
// memory stays near the result's size. nullopt with `error` set for
// what decode refuses (a source up to kMaxScaledSourcePixels is read) and for a box over kMaxPixels.
std::optional<Bitmap> decodeToFit(const Data& bytes, int maxWidth, int maxHeight,
                                  std::string* error = nullptr);
// The size decode would give, read from the header alone (no pixels in `Bitmap`); nullopt with `error` set
// for bytes whose header decode would refuse. A damaged body is found only when decoded.
std::optional<Bitmap> readSize(const Data& bytes, std::string* error = nullptr);
// The bytes libpng has been given, in all, by this process's PNG readers (its structures, rows, inflater and
// the chunks it keeps): what tests read to tell what a file's metadata cost.
std::uint64_t pngAllocatedBytes();
// Empty with `error` set on failure.
Data encodePNG(const Bitmap& bitmap, std::string* error = nullptr);
// The same for pixels held elsewhere: premultiplied RGBA, stride 4*width.
Data encodePNG(int width, int height, const std::uint8_t* rgba, std::string* error = nullptr);
// quality 0...1 (clamped); transparency is dropped, which shows premultiplied colour over black.
Data encodeJPEG(const Bitmap& bitmap, double quality, std::string* error = nullptr);

// Premultiplied RGBA pixels, stride 4*width, averaged down to width x height (no larger on either side):
// each pixel the mean of the source pixels that fall in it, as decodeToFit shrinks; read in place, never
// copied whole.
Bitmap shrink(const std::uint8_t* rgba, int sourceWidth, int sourceHeight, int width, int height);

void premultiply(std::vector<std::uint8_t>& rgba);
void unpremultiply(std::vector<std::uint8_t>& rgba);

} // namespace ImageCodec
