#pragma once
// Pictures of one colour, one pixel of a bitmap image read as premultiplied RGBA (0...255), and pixels
// compared channel by channel within a tolerance; a failure names the channel.

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/graphics/UIImage.h"

using PixelRGBA = std::array<int, 4>;

// A picture filled with one premultiplied colour.
inline std::shared_ptr<UIImage> solidImage(int width, int height, PixelRGBA colour, CGFloat scale = 1,
                                           UIImageOrientation orientation = UIImageOrientation::Up) {
    std::vector<std::uint8_t> pixels(std::size_t(width) * std::size_t(height) * 4);
    for (std::size_t i = 0; i < pixels.size(); i += 4)
        for (std::size_t c = 0; c < 4; ++c)
            pixels[i + c] = std::uint8_t(colour[c]);
    return UIImage::imageWithPixels(width, height, std::move(pixels), scale, orientation);
}

// The same from a colour's straight components (0...1), premultiplied and rounded as a drawing would.
inline std::shared_ptr<UIImage> solidImage(int width, int height, double r, double g, double b, double a) {
    const auto channel = [a](double v) { return int(v * a * 255 + 0.5); };
    return solidImage(width, height, {channel(r), channel(g), channel(b), int(a * 255 + 0.5)});
}

inline PixelRGBA pixelAt(const std::shared_ptr<UIImage>& image, int x, int y) {
    const auto& p = image->pixels();
    const std::size_t at = (std::size_t(y) * std::size_t(image->pixelWidth()) + std::size_t(x)) * 4;
    return {p[at], p[at + 1], p[at + 2], p[at + 3]};
}

inline void expectPixelNear(const PixelRGBA& actual, const PixelRGBA& expected, int tolerance = 1) {
    for (std::size_t c = 0; c < 4; ++c)
        EXPECT_NEAR(actual[c], expected[c], tolerance) << "channel " << c;
}
