#pragma once
// The vector-image library's two 8-bit, four-channel operations that the image tools run: a box convolution
// and an integer colour matrix. Buffers are rows of pixels the caller owns (a bitmap context's data, say);
// the four bytes of a pixel are its channels in memory order, whatever they stand for (in this platform's
// bitmap contexts: blue, green, red, alpha, see CGBitmapContextGetData).
// Both split their rows over the cores; every row is computed from the input alone, so the bytes are the
// same on any number of threads.
//
//   vImage_Buffer in{data, height, width, rowBytes}, out{...};
//   vImageBoxConvolve_ARGB8888(&in, &out, nullptr, 0, 0, 5, 5, nullptr, kvImageEdgeExtend);

#include <cstddef>
#include <cstdint>

using vImagePixelCount = unsigned long;
using vImage_Error = long;
using vImage_Flags = std::uint32_t;

struct vImage_Buffer {
    void* data = nullptr;
    vImagePixelCount height = 0;
    vImagePixelCount width = 0;
    std::size_t rowBytes = 0; // at least 4 × width
};

enum : vImage_Error {
    kvImageNoError = 0,
    kvImageRoiLargerThanInputBuffer = -1,
    kvImageInvalidKernelSize = -2,
    kvImageInvalidEdgeStyle = -3,
    kvImageNullPointerArgument = -4,
    kvImageInvalidParameter = -5,
    kvImageBufferSizeMismatch = -6,
};

enum : vImage_Flags {
    kvImageNoFlags = 0,
    // Pixels beyond the input's edge repeat the nearest edge pixel.
    kvImageEdgeExtend = 1 << 3,
};

// Each output pixel is the rounded mean of the kernel_height × kernel_width input pixels centred on it, per
// channel. Output pixel (x, y) is centred on input pixel (x + srcOffsetToROI_X, y + srcOffsetToROI_Y); the
// output's size is dest's, which must fit inside src from that offset. Both kernel sides must be odd (at
// most 65535) and kvImageEdgeExtend must be set, the one edge mode this subset has. `tempBuffer` and
// `backgroundColor` are accepted and unused (the work space is allocated here). src and dest must be
// different buffers (kvImageInvalidParameter otherwise).
vImage_Error vImageBoxConvolve_ARGB8888(const vImage_Buffer* src, const vImage_Buffer* dest, void* tempBuffer,
                                        vImagePixelCount srcOffsetToROI_X, vImagePixelCount srcOffsetToROI_Y,
                                        std::uint32_t kernel_height, std::uint32_t kernel_width,
                                        const std::uint8_t* backgroundColor, vImage_Flags flags);

// out[j] = (Σᵢ (in[i] + pre_bias[i]) × matrix[4i + j] + post_bias[j]) / divisor, clamped to 0...255, where i
// and j are channels in memory order: row i of the matrix weights input channel i. The division truncates
// (add divisor / 2 as post bias to round). Either bias may be null (all zero); divisor must be positive;
// src and dest have one size and may be the same buffer.
vImage_Error vImageMatrixMultiply_ARGB8888(const vImage_Buffer* src, const vImage_Buffer* dest,
                                           const std::int16_t matrix[16], std::int32_t divisor,
                                           const std::int16_t* pre_bias, const std::int32_t* post_bias,
                                           vImage_Flags flags);
