#include "platform/graphics/CIContext.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/core/Log.h"
#include "platform/graphics/CIFilterKernels.h"
#include "platform/graphics/CIImage.h"
#include "platform/graphics/ParallelBands.h"
#include "platform/graphics/UIImage.h"

namespace {

// The most pixels painted at once: 4 MB of floats.
constexpr long kCIContextStripPixels = 1L << 18;

// Premultiplied floats to bytes. Colour is capped by alpha, so the bitmap stays validly premultiplied; NaN
// reads as 0.
void ciContextStore(const float* rgba, std::size_t count, std::uint8_t* pixels) {
    auto capped = [](float v, float most) { return v > 0 ? std::min(v, most) : 0.0f; };
    for (std::size_t p = 0; p < count; p += 4) {
        const float a = capped(rgba[p + 3], 1.0f);
        for (std::size_t c = 0; c < 3; ++c)
            pixels[p + c] = std::uint8_t(std::lrint(capped(rgba[p + c], a) * 255.0f));
        pixels[p + 3] = std::uint8_t(std::lrint(a * 255.0f));
    }
}

} // namespace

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
    const int width = int(w), height = int(h);
    std::vector<std::uint8_t> pixels(std::size_t(width) * std::size_t(height) * 4);
    // In strips of whole rows, top first: a painter's buffers stay small enough to be reused from one render
    // to the next rather than mapped afresh, whose page faults cost more than the painting. A painter's
    // pixels depend only on where they are, so the strips meet without seams.
    const int stripRows = std::max(1, int(kCIContextStripPixels / width));
    std::vector<float> rgba;
    for (int top = 0; top < height; top += stripRows) {
        const int rows = std::min(stripRows, height - top);
        const CIImage::Grid strip{rect.origin.x, rect.origin.y + (height - top - rows), width, rows};
        rgba.resize(std::size_t(width) * std::size_t(rows) * 4); // a painter fills every pixel
        image->paint(strip, rgba.data());
        std::uint8_t* stripPixels = pixels.data() + std::size_t(top) * std::size_t(width) * 4;
        ParallelBands::forEachBand(rows, double(width) * 16, [&](int begin, int end) {
            const std::size_t first = std::size_t(begin) * std::size_t(width) * 4;
            ciContextStore(rgba.data() + first, std::size_t(end - begin) * std::size_t(width) * 4,
                           stripPixels + first);
        });
    }
    return UIImage::imageWithPixels(width, height, std::move(pixels));
}
