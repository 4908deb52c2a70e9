#pragma once
// The orientation a picture file records for its pixels: the EXIF Orientation tag (1-8) of a JPEG's APP1
// segment, handed over by libjpeg's header reader, or of a PNG's eXIf chunk, read with libexif. A camera
// writes the sensor's rows as they come and says here how they are to be turned, so a photo taken with the
// phone held upright is stored lying on its side with orientation 6.
//
//     const UIImageOrientation shown = ExifOrientation::orientationOfData(bytes); // Right for EXIF 6
//
// A missing block, tag or value means Up; one that does not read means Up too, with a debug line only.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

#include "platform/core/Value.h"

enum class UIImageOrientation;

namespace ExifOrientation {

// libexif reads no more of a block than a JPEG segment holds (64 KB less its length), and neither is more
// handed to it: the tag sits in the first directory, near the block's start.
inline constexpr std::size_t kMaxExifBlock = 0xFFFF;

// The orientation of PNG or JPEG bytes (told apart by their signatures); Up for anything else.
UIImageOrientation orientationOfData(const Data& bytes);
// The platform's orientation for an EXIF Orientation value; Up outside 1-8.
UIImageOrientation orientationForExifValue(int value);
// The Orientation tag of an EXIF block, as a JPEG's APP1 carries it ("Exif\0\0", then the TIFF header and
// directories); 1 when absent or unreadable.
int exifValueOfBlock(const std::uint8_t* block, std::size_t size);
// Where the data of a PNG's eXIf chunk lies in the bytes (offset, length): found among the chunks before the
// first IDAT, its CRC checked; nullopt when there is none or it is damaged.
std::optional<std::pair<std::size_t, std::size_t>> pngExifChunk(const Data& bytes);

} // namespace ExifOrientation
