#pragma once
// Tinting an image: the colour where the image is not transparent, multiplied by the image's own shades.

#include <memory>

#include "platform/graphics/UIColor.h"

class UIImage;

namespace UIImageVTC {

// An image of the same size at the screen's scale; null for a null image.
std::shared_ptr<UIImage> vtc_tintImageWithColor(const std::shared_ptr<UIImage>& image, UIColor color);

} // namespace UIImageVTC
