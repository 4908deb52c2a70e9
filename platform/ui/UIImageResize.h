#pragma once
// Scales an image to fit a box with its aspect ratio kept, to whole pixels: the result never spills out of
// the box (sides round down, at least one pixel) and is always at scale 1, upright. A missing image, or an
// image or box with a side of zero or less, answers nullptr with a logged error.

#include <memory>

#include "platform/graphics/Geometry.h"

class UIImage;

namespace UIImageResize {

// The whole-pixel size the image would get; an empty size for bad input.
CGSize sizeToFitInSize(CGSize imageSize, CGSize boundingSize, bool scaleIfSmaller);
// Without scaleIfSmaller an image already inside the box keeps its size.
std::shared_ptr<UIImage> resizedImageToFitInSize(const std::shared_ptr<UIImage>& image, CGSize boundingSize,
                                                 bool scaleIfSmaller);

} // namespace UIImageResize
