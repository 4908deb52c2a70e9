#pragma once
// One pixel of a bitmap image read as premultiplied RGBA (0...255), and compared channel by channel within a
// tolerance; a failure names the channel.

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <memory>

#include "platform/graphics/UIImage.h"

using PixelRGBA = std::array<int, 4>;

inline PixelRGBA pixelAt(const std::shared_ptr<UIImage>& image, int x, int y) {
    const auto& p = image->pixels();
    const std::size_t at = (std::size_t(y) * std::size_t(image->pixelWidth()) + std::size_t(x)) * 4;
    return {p[at], p[at + 1], p[at + 2], p[at + 3]};
}

inline void expectPixelNear(const PixelRGBA& actual, const PixelRGBA& expected, int tolerance = 1) {
    for (std::size_t c = 0; c < 4; ++c)
        EXPECT_NEAR(actual[c], expected[c], tolerance) << "channel " << c;
}
