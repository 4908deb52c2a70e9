#include "platform/graphics/CIContext.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/core/Log.h"
#include "platform/graphics/CIFilterKernels.h"
#include "platform/graphics/CIImage.h"
#include "platform/graphics/UIImage.h"

std::shared_ptr<CIContext> CIContext::contextWithOptions() {
    return std::make_shared<CIContext>();
}

std::shared_ptr<UIImage> CIContext::createCGImage(const std::shared_ptr<CIImage>& image,
                                                  CGRect fromRect) const {
    if (!image) {
        TLOG_ERROR("CIContext: no image to render");
        return nullptr;
    }
    const CGRect rect = CGRectStandardize(fromRect);
    const double w = std::round(rect.size.width), h = std::round(rect.size.height);
    if (CGRectIsNull(rect) || CGRectIsInfinite(rect) || !std::isfinite(rect.origin.x) ||
        !std::isfinite(rect.origin.y) || !(w >= 1 && h >= 1) ||
        w * h > double(CIFilterKernels::kCIMostPixels)) {
        TLOG_ERROR("CIContext: cannot render the rectangle {}", NSStringFromCGRect(fromRect));
        return nullptr;
    }
    const CIImage::Grid grid{rect.origin.x, rect.origin.y, int(w), int(h)};
    const std::size_t count = std::size_t(grid.width) * std::size_t(grid.height) * 4;
    std::vector<float> rgba(count, 0.0f);
    image->paint(grid, rgba.data());

    // Colour is capped by alpha, so the bitmap stays validly premultiplied; NaN reads as 0.
    auto capped = [](float v, float most) { return v > 0 ? std::min(v, most) : 0.0f; };
    std::vector<std::uint8_t> pixels(count);
    for (std::size_t p = 0; p < count; p += 4) {
        const float a = capped(rgba[p + 3], 1.0f);
        for (std::size_t c = 0; c < 3; ++c)
            pixels[p + c] = std::uint8_t(std::lrint(capped(rgba[p + c], a) * 255.0f));
        pixels[p + 3] = std::uint8_t(std::lrint(a * 255.0f));
    }
    return UIImage::imageWithPixels(grid.width, grid.height, std::move(pixels));
}
