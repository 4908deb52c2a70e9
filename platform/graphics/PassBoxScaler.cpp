#include "platform/graphics/PassBoxScaler.h"

#include <algorithm>
#include <cstring>
#include <unistd.h>

#include "platform/graphics/HugePages.h"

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

// Sums live in byte buffers (the target's pixels), so they are read and written through memcpy.
template <typename Sum> Sum loadSum(const std::uint8_t* at) {
    Sum sum;
    std::memcpy(&sum, at, sizeof sum);
    return sum;
}

template <typename Sum> void storeSum(std::uint8_t* at, Sum sum) {
    std::memcpy(at, &sum, sizeof sum);
}

} // namespace

PassBoxScaler::PassBoxScaler(int sourceWidth, int sourceHeight, ImageCodec::Bitmap& target)
    : target_(target) {
    mapIndices(sourceWidth, target.width, targetColumn_, columnCount_);
    mapIndices(sourceHeight, target.height, targetRow_, rowCount_);
    const std::uint64_t most = std::uint64_t(*std::max_element(columnCount_.begin(), columnCount_.end())) *
                               *std::max_element(rowCount_.begin(), rowCount_.end());
    const std::size_t channels = std::size_t(target.width) * std::size_t(target.height) * 4;
    sumBytes_ = most * 255 <= 0xFFFF ? 2 : most * 255 <= 0xFFFFFFFF ? 4 : 8;
    if (sumBytes_ == 2) {
        resizeOnHugePages(target.pixels, channels * 2);
        sums_ = target.pixels.data();
    } else {
        resizeOnHugePages(target.pixels, channels);
        wideSums_.resize(channels * std::size_t(sumBytes_));
        sums_ = wideSums_.data();
    }
}

void PassBoxScaler::addPixels(int y, int firstColumn, int step, const std::uint8_t* rgba, int count) {
    if (sumBytes_ == 2)
        add<std::uint16_t>(y, firstColumn, step, rgba, count);
    else if (sumBytes_ == 4)
        add<std::uint32_t>(y, firstColumn, step, rgba, count);
    else
        add<std::uint64_t>(y, firstColumn, step, rgba, count);
}

template <typename Sum>
void PassBoxScaler::add(int y, int firstColumn, int step, const std::uint8_t* rgba, int count) {
    std::uint8_t* row =
        sums_ + std::size_t(targetRow_[std::size_t(y)]) * std::size_t(target_.width) * 4 * sizeof(Sum);
    std::size_t x = std::size_t(firstColumn);
    for (int i = 0; i < count; ++i, x += std::size_t(step), rgba += 4) {
        std::uint8_t* pixel = row + std::size_t(targetColumn_[x]) * 4 * sizeof(Sum);
        // Premultiplied as ImageCodec::premultiply rounds it; at full alpha, (v * 255 + 127) / 255 is v.
        const std::uint32_t a = rgba[3];
        for (std::size_t k = 0; k < 4; ++k) {
            const std::uint32_t value = k < 3 ? (rgba[k] * a + 127) / 255 : a;
            storeSum(pixel + k * sizeof(Sum), Sum(loadSum<Sum>(pixel + k * sizeof(Sum)) + value));
        }
    }
}

void PassBoxScaler::finish() {
    if (sumBytes_ == 2)
        average<std::uint16_t>();
    else if (sumBytes_ == 4)
        average<std::uint32_t>();
    else
        average<std::uint64_t>();
    wideSums_ = {};
    const std::size_t channels = std::size_t(target_.width) * std::size_t(target_.height) * 4;
    if (target_.pixels.size() == channels) return;
    // The sums' second half, averaged into the first, goes back to the system; the buffer keeps its size.
    target_.pixels.resize(channels);
    const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const auto begin =
        (reinterpret_cast<std::uintptr_t>(target_.pixels.data()) + channels + page - 1) & ~(page - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(target_.pixels.data()) + 2 * channels) & ~(page - 1);
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
}

// Each channel's mean is its sum plus half the count, divided by the count and rounded down, as BoxScaler's.
// Written in order over the sums, each byte at or before the sum it comes from: in place when they share
// the target's buffer.
template <typename Sum> void PassBoxScaler::average() {
    const std::uint8_t* sums = sums_;
    std::uint8_t* out = target_.pixels.data();
    for (std::size_t ty = 0; ty < rowCount_.size(); ++ty)
        for (std::size_t tx = 0; tx < columnCount_.size(); ++tx) {
            const std::uint64_t count = std::uint64_t(rowCount_[ty]) * columnCount_[tx];
            for (std::size_t k = 0; k < 4; ++k, sums += sizeof(Sum))
                *out++ = std::uint8_t((loadSum<Sum>(sums) + count / 2) / count);
        }
}
