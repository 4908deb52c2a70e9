#pragma once
// Blurs of an image: a quick Gaussian blur, and a blur with saturation, tint and mask for frosted panels.
// Each returns a new image and leaves its input as it was; they run on the calling thread.
//
//   auto frosted = UIImagePSTools::applyBlurWithRadius(photo, 20, UIColor(1, 1, 1, 0.3), 1.8, nullptr);

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/graphics/UIColor.h"

class UIImage;

namespace UIImagePSTools {

// The picture's pixels blurred by a Gaussian of standard deviation 10 pixels, cropped to the picture: what
// lies outside counts as clear, so the edges fade inside its bounds. Scale 1, orientation dropped (the raw
// bitmap). nullptr (logged) for a null image.
std::shared_ptr<UIImage> blurImage(const std::shared_ptr<UIImage>& image);

// The image redrawn at the main screen's scale, with, on top of it, its copy blurred by `radius` points
// (three box passes approximating a Gaussian of that standard deviation; none for a radius of about 0) and
// its colour saturation scaled by `saturationDeltaFactor` (1 keeps it, 0 gives grey), clipped to `maskImage`
// when one is given; then `tintColor` over everything, as strong as its alpha. nullptr, with an info-level
// "*** error: ..." line, for a null image or one less than 1 point wide or high.
std::shared_ptr<UIImage> applyBlurWithRadius(const std::shared_ptr<UIImage>& image, double radius,
                                             const std::optional<UIColor>& tintColor,
                                             double saturationDeltaFactor,
                                             const std::shared_ptr<UIImage>& maskImage);

// The side n of the box kernel for a blur of `radius` points on a screen of `screenScale`: a third of the
// width that three passes of an n-wide box need to approximate a Gaussian of σ = radius × scale pixels,
// rounded, and made odd.
std::uint32_t boxKernelSize(double radius, double screenScale);

} // namespace UIImagePSTools
