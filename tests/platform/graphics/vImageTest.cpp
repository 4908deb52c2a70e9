/*
 * Checks the box filter and the colour matrix over four-channel, 8-bit pixel buffers by their
 * results and by their error codes. Small images are compared with values worked out by hand, and
 * one large random image with a slow box mean computed here. Pixels owns the memory, and the
 * buffers given to the calls point into it, so results are read straight back from the same
 * object. The refusal checks expect a specific error code for each bad argument.
 */
#include "platform/graphics/vImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace {

// Tightly packed rows, four bytes a pixel, with no padding. The vector owns the storage, so a
// buffer taken from it is good only while the object lives and its vector isn't reallocated.
struct Pixels {
    int width, height;
    std::vector<std::uint8_t> bytes;
    Pixels(int w, int h, std::uint8_t fill = 0)
        : width(w), height(h), bytes(std::size_t(w) * std::size_t(h) * 4, fill) {}
    vImage_Buffer buffer() {
        // The order is data, height, width, row bytes: height comes before width, the reverse of
        // the constructor's arguments.
        return {bytes.data(), vImagePixelCount(height), vImagePixelCount(width), std::size_t(width) * 4};
    }
    std::uint8_t& at(int x, int y, int c) {
        // No bounds check, so callers must clamp first. In a 7-wide image, channel 2 of pixel (3,
        // 0) is byte (0 * 7 + 3) * 4 + 2 = 14.
        return bytes[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4 + std::size_t(c)];
    }
};

// The box mean written out the slow way: every kernel pixel read, the edge repeated.
Pixels referenceBox(Pixels& in, int outW, int outH, int offX, int offY, int kh, int kw) {
    Pixels out(outW, outH);
    for (int y = 0; y < outH; ++y)
        for (int x = 0; x < outW; ++x)
            for (int c = 0; c < 4; ++c) {
                long sum = 0;
                // Division truncates toward zero, so a height of 5 runs from -2 to 2, five rows.
                // This matches the area below for odd sizes only: 4 would also visit five rows.
                for (int dy = -kh / 2; dy <= kh / 2; ++dy)
                    for (int dx = -kw / 2; dx <= kw / 2; ++dx)
                        sum += in.at(std::clamp(x + offX + dx, 0, in.width - 1),
                                     std::clamp(y + offY + dy, 0, in.height - 1), c);
                const long area = long(kh) * kw;
                // Adding half the area rounds to nearest. With an area of 35, a sum of 52 gives 69
                // / 35 = 1 and a sum of 53 gives 70 / 35 = 2.
                out.at(x, y, c) = std::uint8_t((sum + area / 2) / area);
            }
    return out;
}

TEST(vImageTest, BoxPassOverAnImpulseSpreadsItEvenlyAndRepeatsTheEdge) {
    struct Case {
        const char* name;
        int impulseAt;
        std::uint32_t kernel;
        std::vector<int> expected;
    };
    // A 255 impulse shared over 3 pixels leaves 255 / 3 = 85 in each, over 5 it leaves 51, and at
    // the edge the doubled impulse gives 510 / 3 = 170. All divide exactly, so rounding plays no
    // part here.
    const Case cases[] = {
        {"3 wide in the middle", 3, 3, {0, 0, 85, 85, 85, 0, 0}},
        {"5 wide in the middle", 3, 5, {0, 51, 51, 51, 51, 51, 0}},
        // The pixel beyond the edge repeats the impulse: x 0 sees it twice.
        {"3 wide at the edge", 0, 3, {170, 85, 0, 0, 0, 0, 0}},
        {"1 wide keeps it", 3, 1, {0, 0, 0, 255, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One row: the n × n box over a repeated row is the n-wide mean along it.
        Pixels in(7, 1), out(7, 1);
        // The impulse goes into all four channels, so one expected row serves for each of them.
        for (int ch = 0; ch < 4; ++ch)
            in.at(c.impulseAt, 0, ch) = 255;
        vImage_Buffer src = in.buffer(), dest = out.buffer();
        ASSERT_EQ(vImageBoxConvolve_ARGB8888(&src, &dest, nullptr, 0, 0, c.kernel, c.kernel, nullptr,
                                             kvImageEdgeExtend),
                  kvImageNoError);
        for (int x = 0; x < 7; ++x)
            for (int ch = 0; ch < 4; ++ch)
                EXPECT_EQ(out.at(x, 0, ch), c.expected[std::size_t(x)]) << "x " << x << " channel " << ch;
    }
}

TEST(vImageTest, BoxOverALargeBufferMatchesTheSlowMeanOnEveryThread) {
    // Large enough for both passes to run in bands on several threads; an offset region of interest.
    std::mt19937 random(7);
    Pixels in(1200, 900);
    for (auto& b : in.bytes)
        b = std::uint8_t(random());
    Pixels out(1100, 800);
    vImage_Buffer src = in.buffer(), dest = out.buffer();
    // Height 5 and width 7 differ, so swapping them would show. The region ends at 60 + 1100 =
    // 1160 of 1200 across and 70 + 800 = 870 of 900 down, which leaves the kernel inside the
    // source.
    ASSERT_EQ(vImageBoxConvolve_ARGB8888(&src, &dest, nullptr, 60, 70, 5, 7, nullptr, kvImageEdgeExtend),
              kvImageNoError);
    EXPECT_EQ(out.bytes, referenceBox(in, 1100, 800, 60, 70, 5, 7).bytes);
}

TEST(vImageTest, BoxRefusesWhatItCannotDo) {
    Pixels in(8, 8), out(8, 8), small(4, 4);
    vImage_Buffer src = in.buffer(), dest = out.buffer(), tooSmall = small.buffer(), none{};
    // An even kernel has no centre pixel.
    EXPECT_EQ(vImageBoxConvolve_ARGB8888(&src, &dest, nullptr, 0, 0, 4, 3, nullptr, kvImageEdgeExtend),
              kvImageInvalidKernelSize);
    EXPECT_EQ(vImageBoxConvolve_ARGB8888(&src, &dest, nullptr, 0, 0, 3, 3, nullptr, kvImageNoFlags),
              kvImageInvalidEdgeStyle);
    // Shifted by 1, an 8-wide destination needs source columns up to 8, one past the last.
    EXPECT_EQ(vImageBoxConvolve_ARGB8888(&src, &dest, nullptr, 1, 0, 3, 3, nullptr, kvImageEdgeExtend),
              kvImageRoiLargerThanInputBuffer);
    EXPECT_EQ(vImageBoxConvolve_ARGB8888(&tooSmall, &dest, nullptr, 0, 0, 3, 3, nullptr, kvImageEdgeExtend),
              kvImageRoiLargerThanInputBuffer);
    // Source and destination are the same buffer here.
    EXPECT_EQ(vImageBoxConvolve_ARGB8888(&src, &src, nullptr, 0, 0, 3, 3, nullptr, kvImageEdgeExtend),
              kvImageInvalidParameter);
    // The empty buffer is also smaller than the destination, so this expects the null pointer to
    // be reported ahead of the size.
    EXPECT_EQ(vImageBoxConvolve_ARGB8888(&none, &dest, nullptr, 0, 0, 3, 3, nullptr, kvImageEdgeExtend),
              kvImageNullPointerArgument);
}

// Output channel j is the sum of input i times matrix[i * 4 + j], over the divisor. In the clamped
// case the first pixel's channel 0 is -10, stored as 0, and its alpha is 2 * 255 = 510, stored as
// 255.
TEST(vImageTest, MatrixRowsWeightTheInputChannelsInMemoryOrder) {
    Pixels in(2, 1), out(2, 1);
    const std::uint8_t first[4] = {10, 20, 30, 255}, second[4] = {200, 100, 50, 128};
    for (int c = 0; c < 4; ++c) {
        in.at(0, 0, c) = first[c];
        in.at(1, 0, c) = second[c];
    }
    vImage_Buffer src = in.buffer(), dest = out.buffer();
    struct Case {
        const char* name;
        std::int16_t matrix[16];
        std::int32_t divisor;
        std::vector<int> expected; // both pixels, channel by channel
    };
    const Case cases[] = {
        {"identity",
         {256, 0, 0, 0, 0, 256, 0, 0, 0, 0, 256, 0, 0, 0, 0, 256},
         256,
         {10, 20, 30, 255, 200, 100, 50, 128}},
        // Row 0 (input channel 0) feeds output channel 2, and so on.
        {"channels 0 and 2 swapped",
         {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1},
         1,
         {30, 20, 10, 255, 50, 100, 200, 128}},
        // Sums below 0 and above 255 are clamped; the division truncates.
        {"clamped", {-1, 3, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 2}, 1, {0, 30, 30, 255, 0, 255, 255, 255}},
        {"truncated", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, 3, {3, 6, 10, 85, 66, 33, 16, 42}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(
            vImageMatrixMultiply_ARGB8888(&src, &dest, c.matrix, c.divisor, nullptr, nullptr, kvImageNoFlags),
            kvImageNoError);
        EXPECT_EQ(std::vector<int>(out.bytes.begin(), out.bytes.end()), c.expected);
    }
    // Biases: pre added to each input channel, post to each sum before the division.
    const std::int16_t identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const std::int16_t pre[4] = {5, 0, -10, 0};
    const std::int32_t post[4] = {0, 7, 0, -300};
    ASSERT_EQ(vImageMatrixMultiply_ARGB8888(&src, &dest, identity, 1, pre, post, kvImageNoFlags),
              kvImageNoError);
    // Channel by channel: 10 + 5, 20 + 7, 30 - 10, and 255 - 300 = -45, clamped to 0.
    EXPECT_EQ(std::vector<int>(out.bytes.begin(), out.bytes.begin() + 4), (std::vector<int>{15, 27, 20, 0}));

    Pixels other(3, 1);
    vImage_Buffer wrongSize = other.buffer();
    EXPECT_EQ(vImageMatrixMultiply_ARGB8888(&src, &wrongSize, identity, 1, nullptr, nullptr, 0),
              kvImageBufferSizeMismatch);
    EXPECT_EQ(vImageMatrixMultiply_ARGB8888(&src, &dest, identity, 0, nullptr, nullptr, 0),
              kvImageInvalidParameter);
    EXPECT_EQ(vImageMatrixMultiply_ARGB8888(&src, &dest, nullptr, 1, nullptr, nullptr, 0),
              kvImageNullPointerArgument);
}

} // namespace
