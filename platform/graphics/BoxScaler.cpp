#include "platform/graphics/BoxScaler.h"

#include <algorithm>
#include <cstring>

namespace {

// The most source pixels one target pixel may average with its sums in 32 bits: its four channels' sums
// (255 a pixel) plus half the count, for rounding, stay below 2^32.
constexpr std::uint64_t kMaxNarrowPixels = std::uint64_t(1) << 24;

// Four channels in one register (GCC's and clang's vector extension), summed together.
using BoxChannels = std::uint32_t __attribute__((vector_size(16)));

// A target pixel's four channel means, n / d rounded down for each sum n plus half the count d, as a
// multiplication by 1 / d in doubles: with a half added, (n + 0.5) / d lies at least 0.5 / d from a whole
// number, far beyond the rounding of two double operations (some 2^-44 for n < 2^32) while d < 2^42, so
// truncating it gives the quotient exactly.
using BoxQuotients = double __attribute__((vector_size(32)));
using BoxBytes = std::uint8_t __attribute__((vector_size(4)));

} // namespace

BoxScaler::BoxScaler(int sourceWidth, int sourceHeight, ImageCodec::Bitmap& target)
    : target_(target), sourceWidth_(sourceWidth), sourceHeight_(sourceHeight),
      runStart_(std::size_t(target.width) + 1) {
    // Source columns go to target columns in order, so each target column's are one run.
    std::size_t column = 0;
    for (int x = 0; x < sourceWidth; ++x) {
        const auto to = std::size_t(std::int64_t(x) * target.width / sourceWidth);
        while (column <= to)
            runStart_[column++] = std::uint32_t(x);
    }
    runStart_[std::size_t(target.width)] = std::uint32_t(sourceWidth);
    // Runs and row spans come in two lengths, the ratio rounded down and up.
    shortestRun_ = std::uint32_t(sourceWidth / target.width);
    const std::uint64_t longestRun =
        std::uint64_t(sourceWidth + target.width - 1) / std::uint64_t(target.width);
    const std::uint64_t mostRows =
        std::uint64_t(sourceHeight + target.height - 1) / std::uint64_t(target.height);
    const std::size_t channels = std::size_t(sourceWidth + 1) * 4;
    if (longestRun * mostRows > kMaxNarrowPixels)
        sums64_.assign(channels, 0);
    else if (mostRows * 255 <= 0xFFFF)
        sums16_.assign(channels, 0);
    else
        sums32_.assign(channels, 0);
}

void BoxScaler::addRow(const std::uint8_t* rgba, bool premultiplied) {
    if (!sums16_.empty())
        accumulate(rgba, premultiplied, sums16_.data());
    else if (!sums32_.empty())
        accumulate(rgba, premultiplied, sums32_.data());
    else
        accumulate(rgba, premultiplied, sums64_.data());
    ++rowsInSum_;
    const std::int64_t targetRow = std::int64_t(row_) * target_.height / sourceHeight_;
    ++row_;
    if (row_ != sourceHeight_ && std::int64_t(row_) * target_.height / sourceHeight_ == targetRow) return;
    std::uint8_t* out = target_.pixels.data() + std::size_t(targetRow) * std::size_t(target_.width) * 4;
    if (!sums16_.empty()) {
        flushNarrow(sums16_.data(), out);
        std::fill(sums16_.begin(), sums16_.end(), 0);
    } else if (!sums32_.empty()) {
        flushNarrow(sums32_.data(), out);
        std::fill(sums32_.begin(), sums32_.end(), 0);
    } else {
        flushWide(out);
        std::fill(sums64_.begin(), sums64_.end(), 0);
    }
    rowsInSum_ = 0;
}

// A channel at a time, over the whole row, with no branch a pixel: the compiler vectorises both loops.
template <typename Sum>
void BoxScaler::accumulate(const std::uint8_t* __restrict rgba, bool premultiplied, Sum* __restrict sums) {
    const std::size_t channels = std::size_t(sourceWidth_) * 4;
    if (premultiplied) {
        for (std::size_t i = 0; i < channels; ++i)
            sums[i] += rgba[i];
        return;
    }
    // Premultiplied as ImageCodec::premultiply rounds it; at full alpha, (v * 255 + 127) / 255 is v.
    for (std::size_t i = 0; i < channels; i += 4) {
        const std::uint32_t a = rgba[i + 3];
        for (std::size_t k = 0; k < 3; ++k)
            sums[i + k] += Sum((rgba[i + k] * a + 127) / 255);
        sums[i + 3] += Sum(a);
    }
}

template <typename Sum> void BoxScaler::flushNarrow(const Sum* sums, std::uint8_t* out) {
    const double reciprocal[2] = {1.0 / (double(shortestRun_) * rowsInSum_),
                                  1.0 / (double(shortestRun_ + 1) * rowsInSum_)};
    using Loaded = Sum __attribute__((vector_size(4 * sizeof(Sum))));
    auto column = [sums](std::uint32_t s) {
        Loaded pixel;
        std::memcpy(&pixel, sums + std::size_t(s) * 4, sizeof pixel);
        return __builtin_convertvector(pixel, BoxChannels);
    };
    for (std::size_t x = 0; x + 1 < runStart_.size(); ++x) {
        const std::uint32_t begin = runStart_[x];
        const std::uint32_t longer = runStart_[x + 1] - begin - shortestRun_; // 0 or 1
        BoxChannels total = {0, 0, 0, 0};
        for (std::uint32_t s = begin; s < begin + shortestRun_; ++s)
            total += column(s);
        // The longer runs' last column added without a branch (the zeros past the row serve the last run).
        total += column(begin + shortestRun_) & (0u - longer);
        const std::uint32_t count = (shortestRun_ + longer) * rowsInSum_;
        const BoxChannels dividend = total + count / 2;
        const BoxQuotients mean =
            (__builtin_convertvector(dividend, BoxQuotients) + 0.5) * reciprocal[longer];
        const BoxBytes bytes = __builtin_convertvector(mean, BoxBytes);
        std::memcpy(out + x * 4, &bytes, sizeof bytes);
    }
}

void BoxScaler::flushWide(std::uint8_t* out) {
    for (std::size_t x = 0; x + 1 < runStart_.size(); ++x) {
        const std::uint32_t begin = runStart_[x], end = runStart_[x + 1];
        std::uint64_t total[4] = {0, 0, 0, 0};
        for (std::uint32_t s = begin; s < end; ++s)
            for (std::size_t k = 0; k < 4; ++k)
                total[k] += sums64_[std::size_t(s) * 4 + k];
        const std::uint64_t count = std::uint64_t(end - begin) * rowsInSum_;
        for (std::size_t k = 0; k < 4; ++k)
            out[x * 4 + k] = std::uint8_t((total[k] + count / 2) / count);
    }
}
