/*
 * Turns painters into images and puts off the pixel work: the factories store an extent and a
 * function, and paint later runs that function over a grid. A bitmap's image reads its UIImage at
 * that moment, one nearest sample per grid pixel, while the empty image writes zeros. The caller's
 * buffer must hold width × height × 4 floats.
 */
#include "platform/graphics/CIImage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/graphics/UIImage.h"

const CGRect CGRectInfinite{
    {-std::numeric_limits<CGFloat>::max() / 2, -std::numeric_limits<CGFloat>::max() / 2},
    {std::numeric_limits<CGFloat>::max(), std::numeric_limits<CGFloat>::max()}};

bool CGRectIsInfinite(CGRect r) {
    return r == CGRectInfinite;
}

CIImage::CIImage(CGRect extent, Painter painter) : extent_(extent), painter_(std::move(painter)) {}

std::shared_ptr<CIImage> CIImage::imageWithPainter(CGRect extent, Painter painter) {
    return std::make_shared<CIImage>(extent, std::move(painter));
}

std::shared_ptr<CIImage> CIImage::emptyImage() {
    return imageWithPainter(CGRectNull, [](const Grid& grid, float* rgba) {
        std::fill_n(rgba, std::size_t(grid.width) * std::size_t(grid.height) * 4, 0.0f);
    });
}

std::shared_ptr<CIImage> CIImage::imageWithImage(const std::shared_ptr<UIImage>& image) {
    if (!image) return nullptr;
    const int w = image->pixelWidth(), h = image->pixelHeight();
    // The painter shares ownership of the bitmap, which therefore lives at least as long as the
    // image.
    return imageWithPainter(CGRectMake(0, 0, w, h), [image, w, h](const Grid& grid, float* rgba) {
        const std::vector<std::uint8_t>& pixels = image->pixels();
        // Pixel centres are one unit apart, so every grid column maps to one bitmap column (nearest sample).
        const long column0 = long(std::floor(grid.x + 0.5));
        const long topUp = long(std::floor(grid.y + grid.height - 0.5));
        for (int j = 0; j < grid.height; ++j) {
            float* out = rgba + std::size_t(j) * std::size_t(grid.width) * 4;
            // With h = 4 and a grid of height 4 at y = 2, topUp is 5: j = 0 gives row -2, which is
            // clear, and j = 2 gives row 0.
            const long row = h - 1 - (topUp - j); // the bitmap's top row is at the top of the extent
            for (int i = 0; i < grid.width; ++i, out += 4) {
                const long column = column0 + i;
                if (row < 0 || row >= h || column < 0 || column >= w) {
                    std::fill_n(out, 4, 0.0f);
                    continue;
                }
                const std::uint8_t* p =
                    pixels.data() + (std::size_t(row) * std::size_t(w) + std::size_t(column)) * 4;
                // Bytes are only scaled, so the output is premultiplied only if the bitmap's bytes
                // are.
                for (int c = 0; c < 4; ++c)
                    out[c] = float(p[c]) / 255.0f;
            }
        }
    });
}

void CIImage::paint(const Grid& grid, float* rgba) const {
    // Painters rely on this check: a negative width would become a huge std::size_t in their
    // fills.
    if (grid.width <= 0 || grid.height <= 0) return;
    painter_(grid, rgba);
}
