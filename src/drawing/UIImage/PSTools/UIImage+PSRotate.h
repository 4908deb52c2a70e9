#pragma once
// Turning an image: by any angle, or upright from one of the system's eight orientations. Each returns a new
// image of scale 1 (its point size is its pixel size) or the receiver itself; they run on the calling thread.

#include <cstdint>
#include <memory>

class UIImage;

namespace UIImagePSRotate {

// The image (as shown, at its pixel size W × H) turned by `radian` about its centre, clockwise on screen for
// a positive angle. cropMode 1: the canvas is the bounding box of the turned picture, so nothing is cut off;
// any other mode: the canvas stays W × H and the corners are cut off. nullptr (logged) for a null image.
std::shared_ptr<UIImage> rotateImageWithRadian(const std::shared_ptr<UIImage>& image, double radian,
                                               std::uint32_t cropMode);

// The image's bitmap redrawn upright as if it carried orientation `orient` (the UIImageOrientation values
// 0 up ... 7 right mirrored); the sideways ones swap width and height. 0 answers the receiver; a value
// outside 0...7 logs "Orientation value supplied is invalid" at error level and answers the receiver.
std::shared_ptr<UIImage> rotateToOrient(const std::shared_ptr<UIImage>& image, std::int64_t orient);

} // namespace UIImagePSRotate
