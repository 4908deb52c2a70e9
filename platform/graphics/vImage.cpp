/*
 * Two per-pixel operations on caller-owned rows of four-byte pixels. Each checks its arguments
 * first and returns an error code before writing any output, then hands ranges of output rows to
 * ParallelBands. The box blur slides a sum across each row and a second sum down the rows, so its
 * cost per pixel hardly grows with the kernel. The matrix works on one pixel at a time and needs
 * no neighbours. Both reach pixels through the same row helpers, which honour each buffer's own
 * stride.
 */
#include "platform/graphics/vImage.h"

#include <algorithm>
#include <vector>

#include "platform/core/Log.h"
#include "platform/graphics/ParallelBands.h"

namespace {

// Beyond this a kernel side has no use on any picture this platform makes.
constexpr std::uint32_t kVImageMostKernelSide = 65535;

// Height is not looked at, so an empty buffer with data passes. A stride shorter than the pixels,
// such as 36 bytes for a width of 10, fails here and is reported with the same code as a null
// pointer.
bool vImageUsable(const vImage_Buffer* buffer) {
    return buffer && buffer->data && buffer->rowBytes >= buffer->width * 4;
}

// No range check: y must already lie within the buffer's height. The blur clamps it beforehand,
// the matrix loops within it.
const std::uint8_t* vImageRow(const vImage_Buffer& buffer, long y) {
    return static_cast<const std::uint8_t*>(buffer.data) + std::size_t(y) * buffer.rowBytes;
}

std::uint8_t* vImageMutableRow(const vImage_Buffer& buffer, long y) {
    return static_cast<std::uint8_t*>(buffer.data) + std::size_t(y) * buffer.rowBytes;
}

} // namespace

vImage_Error vImageBoxConvolve_ARGB8888(const vImage_Buffer* src, const vImage_Buffer* dest, void* tempBuffer,
                                        vImagePixelCount srcOffsetToROI_X, vImagePixelCount srcOffsetToROI_Y,
                                        std::uint32_t kernel_height, std::uint32_t kernel_width,
                                        const std::uint8_t* backgroundColor, vImage_Flags flags) {
    (void)tempBuffer;
    (void)backgroundColor;
    if (!vImageUsable(src) || !vImageUsable(dest)) return kvImageNullPointerArgument;
    // An odd side k reaches k / 2 pixels each way, so 5 covers -2 to 2. Zero counts as even and is
    // refused, which keeps the later division by the area valid. The upper limit also keeps a row
    // sum within 32 bits: 65535 × 255 is 16,711,425.
    if (kernel_height % 2 == 0 || kernel_width % 2 == 0 || kernel_height > kVImageMostKernelSide ||
        kernel_width > kVImageMostKernelSide)
        return kvImageInvalidKernelSize;
    if (!(flags & kvImageEdgeExtend)) return kvImageInvalidEdgeStyle;
    // Rows are read while other bands write theirs.
    if (src->data == dest->data) return kvImageInvalidParameter;
    if (srcOffsetToROI_X + dest->width > src->width || srcOffsetToROI_Y + dest->height > src->height)
        return kvImageRoiLargerThanInputBuffer;
    const long W = long(dest->width), H = long(dest->height), srcW = long(src->width),
               srcH = long(src->height);
    // Past this point src has at least one row and one column, as dest fits inside it, so the
    // clamps below have a valid upper bound.
    if (W == 0 || H == 0) return kvImageNoError;
    const long offX = long(srcOffsetToROI_X), offY = long(srcOffsetToROI_Y);
    const long halfW = long(kernel_width / 2), halfH = long(kernel_height / 2);
    const std::uint64_t area = std::uint64_t(kernel_width) * kernel_height;

    // Each band of output rows keeps running column sums of the rows' own running sums across, adding the row
    // that enters the kernel and taking off the one that leaves. Bands start their sums afresh, so they do
    // not depend on each other, and nothing larger than a row is allocated: large fresh buffers cost more in
    // page faults than the arithmetic does.
    ParallelBands::forEachBand(int(H), double(W) * 32, [&](int begin, int end) {
        std::vector<std::uint32_t> across(std::size_t(W) * 4), leavingAcross(std::size_t(W) * 4);
        // The sums across row y (edge rows repeated) of kernel_width pixels, for every output column.
        auto sumAcross = [&](long y, std::uint32_t* out) {
            const std::uint8_t* in = vImageRow(*src, std::clamp(y, 0L, srcH - 1));
            auto at = [&](long x) { return in + 4 * std::clamp(x, 0L, srcW - 1); };
            std::uint32_t sum[4] = {0, 0, 0, 0};
            for (long k = -halfW; k <= halfW; ++k)
                for (int c = 0; c < 4; ++c)
                    sum[c] += at(offX + k)[c];
            for (long x = 0; x < W; ++x) {
                for (int c = 0; c < 4; ++c)
                    out[4 * x + c] = sum[c];
                // With a width of 5 and no offset, the sum at x = 0 covers columns -2 to 2;
                // dropping -2 and adding 3 gives -1 to 3 for x = 1. Both ends are clamped, so
                // columns outside the picture count as the edge pixel.
                const std::uint8_t* leaving = at(offX + x - halfW);
                const std::uint8_t* entering = at(offX + x + halfW + 1);
                // The difference may wrap below zero, but unsigned addition wraps back, so the sum
                // stays exact.
                for (int c = 0; c < 4; ++c)
                    sum[c] += std::uint32_t(entering[c]) - leaving[c];
            }
        };
        std::vector<std::uint64_t> sums(std::size_t(W) * 4, 0);
        // Fills the window for the band's first row, at a cost of kernel_height row passes per
        // band.
        for (long k = -halfH; k <= halfH; ++k) {
            sumAcross(offY + begin + k, across.data());
            for (std::size_t i = 0; i < sums.size(); ++i)
                sums[i] += across[i];
        }
        for (long y = begin; y < end; ++y) {
            std::uint8_t* out = vImageMutableRow(*dest, y);
            // Adding half the area rounds to nearest: for an area of 9, a sum of 13 gives 1 and 14
            // gives 2. A mean cannot exceed 255, so the cast loses nothing.
            for (std::size_t i = 0; i < sums.size(); ++i)
                out[i] = std::uint8_t((sums[i] + area / 2) / area);
            if (y + 1 == end) break;
            // The leaving row is summed again from src, which saves keeping kernel_height rows of
            // sums.
            sumAcross(offY + y - halfH, leavingAcross.data());
            sumAcross(offY + y + halfH + 1, across.data());
            for (std::size_t i = 0; i < sums.size(); ++i)
                sums[i] += std::uint64_t(across[i]) - leavingAcross[i];
        }
    });
    return kvImageNoError;
}

vImage_Error vImageMatrixMultiply_ARGB8888(const vImage_Buffer* src, const vImage_Buffer* dest,
                                           const std::int16_t matrix[16], std::int32_t divisor,
                                           const std::int16_t* pre_bias, const std::int32_t* post_bias,
                                           vImage_Flags flags) {
    (void)flags;
    if (!vImageUsable(src) || !vImageUsable(dest) || !matrix) return kvImageNullPointerArgument;
    if (src->width != dest->width || src->height != dest->height) return kvImageBufferSizeMismatch;
    if (divisor <= 0) return kvImageInvalidParameter;
    const long W = long(src->width);
    std::int32_t pre[4] = {0, 0, 0, 0}, post[4] = {0, 0, 0, 0};
    for (int c = 0; c < 4; ++c) {
        if (pre_bias) pre[c] = pre_bias[c];
        if (post_bias) post[c] = post_bias[c];
    }
    ParallelBands::forEachBand(int(src->height), double(W) * 16, [&](int begin, int end) {
        for (long y = begin; y < end; ++y) {
            const std::uint8_t* in = vImageRow(*src, y);
            std::uint8_t* out = vImageMutableRow(*dest, y);
            for (long x = 0; x < W; ++x, in += 4, out += 4) {
                // All four channels are copied before any is written, which lets src and dest be
                // the same buffer.
                const std::int64_t v[4] = {in[0] + pre[0], in[1] + pre[1], in[2] + pre[2], in[3] + pre[3]};
                for (int j = 0; j < 4; ++j) {
                    // Four products of a biased channel and a 16-bit weight can pass the 32-bit
                    // range, hence the 64-bit sum.
                    std::int64_t sum = post[j];
                    for (int i = 0; i < 4; ++i)
                        sum += v[i] * matrix[4 * i + j];
                    // Clamping comes before narrowing: a quotient of 300 becomes 255, where the
                    // cast alone would give 44.
                    out[j] = std::uint8_t(std::clamp<std::int64_t>(sum / divisor, 0, 255));
                }
            }
        }
    });
    return kvImageNoError;
}
