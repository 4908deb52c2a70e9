#pragma once
// Internal to the graphics library: the painters behind CIFilter's filters (see CIFilter.h for how each
// paints). Arguments are the filters' inputs, already read and checked by CIFilter.

#include <memory>

#include "platform/graphics/CIColor.h"
#include "platform/graphics/CIImage.h"

namespace CIFilterKernels {

std::shared_ptr<CIImage> radialGradient(CGPoint center, CGFloat radius0, CGFloat radius1,
                                        const CIColor& color0, const CIColor& color1);
std::shared_ptr<CIImage> linearGradient(CGPoint point0, CGPoint point1, const CIColor& color0,
                                        const CIColor& color1);
std::shared_ptr<CIImage> gaussianGradient(CGPoint center, CGFloat radius, const CIColor& color0,
                                          const CIColor& color1);

struct Sunbeams {
    CGPoint center;
    CIColor color;
    CGFloat sunRadius = 40;
    CGFloat maxStriationRadius = 2.58;
    CGFloat striationStrength = 0.5;
    CGFloat striationContrast = 1.375;
    CGFloat time = 0;
};
std::shared_ptr<CIImage> sunbeams(const Sunbeams& sun);

std::shared_ptr<CIImage> bloom(const std::shared_ptr<CIImage>& image, CGFloat radius, CGFloat intensity);
std::shared_ptr<CIImage> gaussianBlur(const std::shared_ptr<CIImage>& image, CGFloat radius);

// The largest grid a render or an intermediate raster may have, in pixels (premultiplied floats: 16 bytes a
// pixel).
constexpr long kCIMostPixels = 1L << 24;

} // namespace CIFilterKernels
