#pragma once
// Core Image's image: a recipe for pixels, computed only when a CIContext renders a rectangle of it.
//
// The working space is Core Image's: one unit is one pixel, the origin is at the bottom left and y grows
// upwards. An image made from a bitmap covers (0, 0, width, height) with the bitmap's top row at the top and
// is clear outside; generators cover the infinite extent. Pixels are premultiplied RGBA floats.
//
// Filters make their output as a painter over a grid of pixels (see Grid); a new filter needs only that:
//   auto out = CIImage::imageWithPainter(extent, [=](const CIImage::Grid& g, float* rgba) { ... });

#include <functional>
#include <memory>

#include "platform/graphics/Geometry.h"

class UIImage;

// The extent of an image without bounds, as generators have: origin -max/2, size max, so its edges stay
// finite.
extern const CGRect CGRectInfinite;
bool CGRectIsInfinite(CGRect r);

class CIImage {
public:
    // A grid of width x height pixels, one unit apart, whose bottom-left corner is at (x, y). Its pixel
    // (i, j), counted from the top-left, is sampled at its centre (x + i + 0.5, y + height - j - 0.5) and is
    // stored at rgba[4 * (j * width + i)].
    struct Grid {
        CGFloat x = 0, y = 0;
        int width = 0, height = 0;
    };
    // Fills every pixel of the grid (premultiplied, 0...1; clear outside the image's extent).
    using Painter = std::function<void(const Grid& grid, float* rgba)>;

    // The bitmap's raw pixels (orientation ignored, as a CGImage's); nullptr for a null image.
    static std::shared_ptr<CIImage> imageWithImage(const std::shared_ptr<UIImage>& image);
    // Clear everywhere, with an empty extent.
    static std::shared_ptr<CIImage> emptyImage();
    static std::shared_ptr<CIImage> imageWithPainter(CGRect extent, Painter painter);

    // Where the image may be other than clear: CGRectInfinite for generators.
    CGRect extent() const { return extent_; }
    bool isInfinite() const { return CGRectIsInfinite(extent_); }
    void paint(const Grid& grid, float* rgba) const;

    CIImage(CGRect extent, Painter painter);

private:
    CGRect extent_;
    Painter painter_;
};
