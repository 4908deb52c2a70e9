#pragma once
// Small pictures for the image tools' tests, and the screen scale they run at.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/DeviceProfile.h"
#include "platform/graphics/UIImage.h"
#include "support/PixelExpectations.h"

namespace imagetoolstest {

// The current device with another screen scale (contexts at "the main screen's scale" follow it).
inline void useScreenScale(double scale) {
    DeviceProfile profile = DeviceProfile::current();
    profile.scale = scale;
    DeviceProfile::setCurrent(profile);
}

// A picture of w × h pixels whose pixel (x, y) is colour(x, y), premultiplied RGBA.
template <typename ColorAt>
std::shared_ptr<UIImage> pictureOf(int w, int h, ColorAt&& colorAt, double scale = 1) {
    std::vector<std::uint8_t> pixels;
    pixels.reserve(std::size_t(w) * std::size_t(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c : colorAt(x, y))
                pixels.push_back(std::uint8_t(c));
    return UIImage::imageWithPixels(w, h, std::move(pixels), scale);
}

inline std::shared_ptr<UIImage> filledPicture(int w, int h, PixelRGBA color, double scale = 1) {
    return pictureOf(
        w, h, [&](int, int) { return color; }, scale);
}

} // namespace imagetoolstest
