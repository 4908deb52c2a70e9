#include "platform/graphics/PassBoxScaler.h"

#include <algorithm>

namespace {

// Source index i of `source` goes to target index i * target / source, rounded down, as in BoxScaler.
void mapIndices(int source, int target, std::vector<std::uint32_t>& to, std::vector<std::uint32_t>& counts) {
    to.resize(std::size_t(source));
    counts.assign(std::size_t(target), 0);
    for (int i = 0; i < source; ++i) {
        to[std::size_t(i)] = std::uint32_t(std::int64_t(i) * target / source);
        ++counts[to[std::size_t(i)]];
    }
}

} // namespace

PassBoxScaler::PassBoxScaler(int sourceWidth, int sourceHeight, ImageCodec::Bitmap& target)
    : target_(target) {
    mapIndices(sourceWidth, target.width, targetColumn_, columnCount_);
    mapIndices(sourceHeight, target.height, targetRow_, rowCount_);
    const std::uint64_t most = std::uint64_t(*std::max_element(columnCount_.begin(), columnCount_.end())) *
                               *std::max_element(rowCount_.begin(), rowCount_.end());
    const std::size_t channels = std::size_t(target.width) * std::size_t(target.height) * 4;
    if (most * 255 <= 0xFFFF)
        sums16_.assign(channels, 0);
    else if (most * 255 <= 0xFFFFFFFF)
        sums32_.assign(channels, 0);
    else
        sums64_.assign(channels, 0);
}

void PassBoxScaler::addPixels(int y, int firstColumn, int step, const std::uint8_t* rgba, int count) {
    if (!sums16_.empty())
        add(y, firstColumn, step, rgba, count, sums16_.data());
    else if (!sums32_.empty())
        add(y, firstColumn, step, rgba, count, sums32_.data());
    else
        add(y, firstColumn, step, rgba, count, sums64_.data());
}

template <typename Sum>
void PassBoxScaler::add(int y, int firstColumn, int step, const std::uint8_t* rgba, int count, Sum* sums) {
    Sum* row = sums + std::size_t(targetRow_[std::size_t(y)]) * std::size_t(target_.width) * 4;
    std::size_t x = std::size_t(firstColumn);
    for (int i = 0; i < count; ++i, x += std::size_t(step), rgba += 4) {
        Sum* pixel = row + std::size_t(targetColumn_[x]) * 4;
        // Premultiplied as ImageCodec::premultiply rounds it; at full alpha, (v * 255 + 127) / 255 is v.
        const std::uint32_t a = rgba[3];
        for (std::size_t k = 0; k < 3; ++k)
            pixel[k] = Sum(pixel[k] + (rgba[k] * a + 127) / 255);
        pixel[3] = Sum(pixel[3] + a);
    }
}

void PassBoxScaler::finish() {
    if (!sums16_.empty())
        average(sums16_.data());
    else if (!sums32_.empty())
        average(sums32_.data());
    else
        average(sums64_.data());
}

// Each channel's mean is its sum plus half the count, divided by the count and rounded down, as BoxScaler's.
template <typename Sum> void PassBoxScaler::average(const Sum* sums) {
    std::uint8_t* out = target_.pixels.data();
    for (std::size_t ty = 0; ty < rowCount_.size(); ++ty)
        for (std::size_t tx = 0; tx < columnCount_.size(); ++tx, sums += 4, out += 4) {
            const std::uint64_t count = std::uint64_t(rowCount_[ty]) * columnCount_[tx];
            for (std::size_t k = 0; k < 4; ++k)
                out[k] = std::uint8_t((sums[k] + count / 2) / count);
        }
}
