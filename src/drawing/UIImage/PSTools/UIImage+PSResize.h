#pragma once
// Shrinking an image to fit a size, JPEG under a byte limit, and a mirror image. Each returns a new image
// or data and leaves its input as it was; they run on the calling thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "platform/core/Value.h"
#include "platform/graphics/Geometry.h"

class UIImage;

namespace UIImagePSResize {

// The image scaled down, aspect ratio kept, to fit within `size` (points), at scale 1 and with nearest-pixel
// sampling; its sides are rounded to whole pixels. The image itself when it already fits; nullptr for a null
// image, and (logged) for a bound that is not positive.
std::shared_ptr<UIImage> resizeImage(const std::shared_ptr<UIImage>& image, CGSize size);

// The image as JPEG of at most `constrainSizeInBytes` bytes: full quality when that fits; otherwise the image
// first fitted into 800 × 800 points, then full quality and lower qualities in steps of 0.1 (0.8 down to 0,
// and a last try at −0.1, which the encoder takes as 0) until one fits. Logs the full-quality length at info
// level ("originImageData:…"); nullopt with "Image too big" when even the last try is larger, or (logged)
// for a null image.
std::optional<Data> imageDataFromOriginImage(const std::shared_ptr<UIImage>& image,
                                             std::int64_t constrainSizeInBytes);

// The image mirrored left to right, at its own size and scale; transparency is kept.
std::shared_ptr<UIImage> reverseImage(const std::shared_ptr<UIImage>& image);

// Tests watch the encodings through this seam; an empty function puts back UIImageJPEGRepresentation.
using JPEGEncoder = std::function<Data(const std::shared_ptr<UIImage>& image, CGFloat quality)>;
void setJPEGEncoderForTesting(JPEGEncoder encoder);

} // namespace UIImagePSResize
