#include "drawing/UIImage/PSTools/UIImage+PSTools.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cfloat>
#include <cmath>

#include "drawing/UIImage/PSTools/PSImageContext.h"
#include "platform/core/Log.h"
#include "platform/graphics/CIContext.h"
#include "platform/graphics/CIFilter.h"
#include "platform/graphics/CIImage.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIImage.h"
#include "platform/graphics/vImage.h"
#include "platform/ui/UIScreen.h"

// The colour matrix below names its rows blue, green, red, alpha: the bytes of a bitmap context's pixel on a
// little-endian machine.
static_assert(std::endian::native == std::endian::little);

namespace {

// √(2π), as the box size formula has it.
constexpr double kPSToolsSqrtTwoPi = 2.5066282746310002;
// Radii and factors closer than this to "no change" change nothing.
constexpr double kPSToolsEpsilon = FLT_EPSILON;
// Larger kernels are refused by the box convolution anyway; the cap keeps the arithmetic finite.
constexpr double kPSToolsMostKernelSide = 1e6;

std::string psToolsDescription(const std::shared_ptr<UIImage>& image) {
    if (!image) return "(null)";
    const CGSize size = image->size();
    return fmt::format("<UIImage: {}> {{{:g}, {:g}}}", static_cast<const void*>(image.get()), size.width,
                       size.height);
}

vImage_Buffer psToolsBuffer(const CGContextRef& context) {
    return {CGBitmapContextGetData(context), vImagePixelCount(CGBitmapContextGetHeight(context)),
            vImagePixelCount(CGBitmapContextGetWidth(context)), CGBitmapContextGetBytesPerRow(context)};
}

// The saturation matrix for factor s, scaled by 256: rows weight the input blue, green, red and alpha, so
// each colour column at s = 0 is the grey 0.0722 B + 0.7152 G + 0.2126 R.
std::array<std::int16_t, 16> psToolsSaturationMatrix(double s) {
    const double rows[16] = {
        0.0722 + 0.9278 * s,
        0.0722 - 0.0722 * s,
        0.0722 - 0.0722 * s,
        0, //
        0.7152 - 0.7152 * s,
        0.7152 + 0.2848 * s,
        0.7152 - 0.7152 * s,
        0, //
        0.2126 - 0.2126 * s,
        0.2126 - 0.2126 * s,
        0.2126 + 0.7873 * s,
        0, //
        0,
        0,
        0,
        1,
    };
    std::array<std::int16_t, 16> matrix{};
    for (std::size_t i = 0; i < 16; ++i)
        matrix[i] = std::int16_t(std::clamp(std::lround(rows[i] * 256), -32768L, 32767L));
    return matrix;
}

// Blurs and desaturates the receiver's pixels in two work contexts; the image of the one that holds the
// result, or nullptr (logged).
std::shared_ptr<UIImage> psToolsEffectImage(const std::shared_ptr<UIImage>& image, CGSize size, double scale,
                                            bool hasBlur, double radius, bool hasSaturation, double factor) {
    if (!PSImageContext::begin(size, false, scale)) return nullptr;
    const CGContextRef first = UIGraphicsGetCurrentContext();
    image->drawInRect(CGRectMake(0, 0, size.width, size.height));
    if (!PSImageContext::begin(size, false, scale)) {
        UIGraphicsEndImageContext();
        return nullptr;
    }
    const CGContextRef second = UIGraphicsGetCurrentContext();
    vImage_Buffer firstBuffer = psToolsBuffer(first), secondBuffer = psToolsBuffer(second);
    CGContextRef result = first;
    vImage_Error error = kvImageNoError;
    if (hasBlur) {
        const std::uint32_t n = UIImagePSTools::boxKernelSize(radius, scale);
        const vImage_Buffer* passes[4] = {&firstBuffer, &secondBuffer, &firstBuffer, &secondBuffer};
        for (int pass = 0; pass < 3 && error == kvImageNoError; ++pass)
            error = vImageBoxConvolve_ARGB8888(passes[pass], passes[pass + 1], nullptr, 0, 0, n, n, nullptr,
                                               kvImageEdgeExtend);
        result = second;
    }
    if (hasSaturation && error == kvImageNoError) {
        const auto matrix = psToolsSaturationMatrix(factor);
        const bool fromSecond = result == second;
        error = vImageMatrixMultiply_ARGB8888(fromSecond ? &secondBuffer : &firstBuffer,
                                              fromSecond ? &firstBuffer : &secondBuffer, matrix.data(), 256,
                                              nullptr, nullptr, kvImageNoFlags);
        result = fromSecond ? first : second;
    }
    auto effect = error == kvImageNoError ? CGBitmapContextCreateImage(result) : nullptr;
    UIGraphicsEndImageContext();
    UIGraphicsEndImageContext();
    if (error != kvImageNoError) TLOG_ERROR("*** error: the blur of radius {} failed ({})", radius, error);
    return effect;
}

} // namespace

namespace UIImagePSTools {

std::shared_ptr<UIImage> blurImage(const std::shared_ptr<UIImage>& image) {
    if (!image) {
        TLOG_ERROR("blurImage: no image to blur");
        return nullptr;
    }
    auto input = CIImage::imageWithImage(image);
    auto filter = CIFilter::filterWithName("CIGaussianBlur");
    filter->setValue(input, "inputImage");
    filter->setValue(10.0, "inputRadius");
    // Over the input's extent, not the blur's larger one: the picture keeps its size.
    return CIContext::contextWithOptions()->createCGImage(filter->outputImage(), input->extent());
}

std::uint32_t boxKernelSize(double radius, double screenScale) {
    const double r = radius * screenScale;
    const double n = std::clamp(std::floor(r * 3 * kPSToolsSqrtTwoPi / 4 + 0.5), 0.0, kPSToolsMostKernelSide);
    const auto side = std::uint32_t(n);
    return side % 2 == 1 ? side : side + 1;
}

std::shared_ptr<UIImage> applyBlurWithRadius(const std::shared_ptr<UIImage>& image, double radius,
                                             const std::optional<UIColor>& tintColor,
                                             double saturationDeltaFactor,
                                             const std::shared_ptr<UIImage>& maskImage) {
    if (!image) {
        TLOG_INFO("*** error: image must be backed by a CGImage: {}", psToolsDescription(image));
        return nullptr;
    }
    const CGSize size = image->size();
    if (size.width < 1 || size.height < 1) {
        TLOG_INFO("*** error: invalid size: ({:.2f} x {:.2f}). Both dimensions must be >= 1: {}", size.width,
                  size.height, psToolsDescription(image));
        return nullptr;
    }
    const CGRect imageRect = CGRectMake(0, 0, size.width, size.height);
    const bool hasBlur = radius > kPSToolsEpsilon;
    const bool hasSaturation = std::fabs(saturationDeltaFactor - 1) > kPSToolsEpsilon;
    const double scale = UIScreen::mainScreen().scale();

    std::shared_ptr<UIImage> effect;
    if (hasBlur || hasSaturation) {
        effect =
            psToolsEffectImage(image, size, scale, hasBlur, radius, hasSaturation, saturationDeltaFactor);
        if (!effect) return nullptr;
    }
    return PSImageContext::drawImage(size, false, scale, [&](const CGContextRef& output) {
        image->drawInRect(imageRect);
        // The effect covers the picture whenever it changed it: a saturation change without a blur shows too.
        if (effect) {
            CGContextSaveGState(output);
            if (maskImage) CGContextClipToMask(output, imageRect, maskImage);
            effect->drawInRect(imageRect);
            CGContextRestoreGState(output);
        }
        if (tintColor) {
            CGContextSaveGState(output);
            CGContextSetFillColorWithColor(output, *tintColor);
            CGContextFillRect(output, imageRect);
            CGContextRestoreGState(output);
        }
    });
}

} // namespace UIImagePSTools
