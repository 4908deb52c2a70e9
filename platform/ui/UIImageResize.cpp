/*
 * Works in two steps: a pure size calculation, then a redraw of the image into a bitmap context of
 * that size. The calculation answers bad input with an empty size, which the redraw turns into a
 * logged error and nullptr, so the check on the sides stands in one place.
 */
#include "platform/ui/UIImageResize.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIImage.h"

namespace UIImageResize {

CGSize sizeToFitInSize(CGSize imageSize, CGSize boundingSize, bool scaleIfSmaller) {
    // Asks for "all above zero" and negates it, so that a NaN side, which fails any comparison, is
    // refused too.
    if (!(imageSize.width > 0 && imageSize.height > 0 && boundingSize.width > 0 && boundingSize.height > 0)) {
        return CGSizeZero;
    }
    double ratio = std::min(boundingSize.width / imageSize.width, boundingSize.height / imageSize.height);
    if (!scaleIfSmaller) ratio = std::min(ratio, 1.0);
    // A hair of slack so that a side that is exact in decimals is not lost to binary rounding.
    const auto whole = [](double length) { return std::max(1.0, std::floor(length + 1e-6)); };
    // 4032 x 3024 in 100 x 100 has the ratio 100 / 4032 and gives 100 x 75; 1000 x 2 gives a
    // height of 0.2, raised to 1.
    return CGSizeMake(whole(imageSize.width * ratio), whole(imageSize.height * ratio));
}

std::shared_ptr<UIImage> resizedImageToFitInSize(const std::shared_ptr<UIImage>& image, CGSize boundingSize,
                                                 bool scaleIfSmaller) {
    if (!image) {
        TLOG_ERROR("Resize: no image");
        return nullptr;
    }
    const CGSize size = sizeToFitInSize(image->size(), boundingSize, scaleIfSmaller);
    if (size.width <= 0) {
        TLOG_ERROR("Resize: cannot fit a {} x {} image in {} x {}", image->size().width, image->size().height,
                   boundingSize.width, boundingSize.height);
        return nullptr;
    }
    // Not opaque, so that transparent parts stay transparent.
    UIGraphicsBeginImageContextWithOptions(size, false, 1);
    auto context = UIGraphicsGetCurrentContext();
    if (!context) return nullptr;
    CGContextSetInterpolationQuality(context, kCGInterpolationHigh);
    image->drawInRect(CGRectMake(0, 0, size.width, size.height));
    auto resized = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return resized;
}

} // namespace UIImageResize
