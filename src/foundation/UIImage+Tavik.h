#pragma once
// Image helpers: images by formatted or layout-resolved names, PNG/JPEG round trips, compression of photos
// to fixed resolution levels, orientation fixing, scaling by fit or fill, flips, masks and padded rotated
// copies. Stateless and safe on any thread (each thread draws into its own image contexts). A null image
// answers nullptr; so does an empty size or a failed drawing, logged.

#include <fmt/core.h>

#include <memory>
#include <string>
#include <utility>

#include "platform/graphics/Geometry.h"

class UIImage;

namespace UIImageTavik {

// The bundle image of that name (what imageWithFormat loads).
std::shared_ptr<UIImage> imageNamedForFormat(const std::string& name);
// The bundle image named by the formatted string.
template <typename... Args>
std::shared_ptr<UIImage> imageWithFormat(fmt::format_string<Args...> format, Args&&... args) {
    return imageNamedForFormat(fmt::format(format, std::forward<Args>(args)...));
}
// The bundle image whose name the layout-name resolver picks for the prefix on this device and language.
std::shared_ptr<UIImage> tavikImageNamed(const std::string& prefix);

// Encoded as PNG (or JPEG at full quality) and decoded again, at scale 1.
std::shared_ptr<UIImage> imageWithPNGFormat(const std::shared_ptr<UIImage>& image, bool png);
// "{width:height:scale:0}", each truncated to an integer; "" for no image.
std::string sizeDescription(const std::shared_ptr<UIImage>& image);
// Whether the PNG encodings of both images are byte for byte equal; false when either is missing.
bool isEqualToImage(const std::shared_ptr<UIImage>& image, const std::shared_ptr<UIImage>& other);

// Compression levels: 0 low (640 x 424), 1 middle (1280 x 849), 2 high (2560 x 1698; middle on iPhone 4
// and 5 class phones), 3 the screen's size in points, 4 half of it. The box is turned like the image, the
// image's aspect fitted into it; an image already inside keeps its size. Always scale 1. Another level
// answers nullptr.
std::shared_ptr<UIImage> compressImageWithResolution(const std::shared_ptr<UIImage>& image,
                                                     unsigned resolution);

// Stretched into a transparent bitmap of exactly that size, at the main screen's scale (scale 0) or the
// given.
std::shared_ptr<UIImage> scaleToSize(const std::shared_ptr<UIImage>& image, CGSize size);
std::shared_ptr<UIImage> scaleToSize(const std::shared_ptr<UIImage>& image, CGSize size, double scale);
// scaleToSize with the size the fit-or-fill rule gives for the image in the target size.
std::shared_ptr<UIImage> scaleToFixSize(const std::shared_ptr<UIImage>& image, CGSize size, bool withFit,
                                        bool scaleSmallImage);
std::shared_ptr<UIImage> scaleToFixSize(const std::shared_ptr<UIImage>& image, CGSize size, double scale,
                                        bool withFit, bool scaleSmallImage);

// An upright copy of the image's size in points, at scale 1; an upright image itself.
std::shared_ptr<UIImage> fixOrientation(const std::shared_ptr<UIImage>& image);
// An upright copy at the image's own scale; an upright image itself.
std::shared_ptr<UIImage> imageWithFixedOrientation(const std::shared_ptr<UIImage>& image);
// Mirrored left to right in an opaque bitmap (transparent parts turn black).
std::shared_ptr<UIImage> flipImage(const std::shared_ptr<UIImage>& image);
// Stretched to height x width (no rotation).
std::shared_ptr<UIImage> changeWidthAndHeight(const std::shared_ptr<UIImage>& image);
// The image's pixels masked by the mask stretched over them, read as an image mask: its grey level over
// black, where black (or transparent) lets the image through and white masks it out.
std::shared_ptr<UIImage> maskWithImage(const std::shared_ptr<UIImage>& image,
                                       const std::shared_ptr<UIImage>& mask);
// The image drawn into imageRect and turned in place by the rotation of the transform, on a transparent
// canvas of canvasRect's size at the main screen's scale.
std::shared_ptr<UIImage> createPaddedImageFromImageRect(const std::shared_ptr<UIImage>& image,
                                                        CGRect imageRect, CGAffineTransform imageTransform,
                                                        CGRect canvasRect);

} // namespace UIImageTavik
