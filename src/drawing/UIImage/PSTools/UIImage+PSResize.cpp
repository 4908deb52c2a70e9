#include "drawing/UIImage/PSTools/UIImage+PSResize.h"

#include <algorithm>
#include <cmath>

#include "drawing/UIImage/PSTools/PSImageContext.h"
#include "platform/core/Log.h"
#include "platform/graphics/UIImage.h"

namespace {

// The bound a too-large picture is first fitted into before its quality is lowered, in points.
constexpr CGSize kPSResizeJPEGBound{800, 800};

UIImagePSResize::JPEGEncoder& psResizeEncoder() {
    static UIImagePSResize::JPEGEncoder encoder;
    return encoder;
}

Data psResizeJPEG(const std::shared_ptr<UIImage>& image, CGFloat quality) {
    const auto& encoder = psResizeEncoder();
    return encoder ? encoder(image, quality) : UIImageJPEGRepresentation(image, quality);
}

} // namespace

namespace UIImagePSResize {

std::shared_ptr<UIImage> resizeImage(const std::shared_ptr<UIImage>& image, CGSize size) {
    if (!image) return nullptr;
    if (!(size.width > 0 && size.height > 0)) {
        TLOG_ERROR("resizeImage: the bound {} is not positive", NSStringFromCGSize(size));
        return nullptr;
    }
    const double w = image->size().width, h = image->size().height;
    if (w <= size.width && h <= size.height) return image;
    // Both sides fit with the smaller ratio, whichever side is the longer.
    const double ratio = std::min(size.width / w, size.height / h);
    const CGSize fitted =
        CGSizeMake(std::max(1.0, std::round(w * ratio)), std::max(1.0, std::round(h * ratio)));
    return PSImageContext::drawImage(fitted, false, 1, [&](const CGContextRef& context) {
        CGContextSetInterpolationQuality(context, kCGInterpolationNone);
        image->drawInRect(CGRectMake(0, 0, fitted.width, fitted.height));
    });
}

std::optional<Data> imageDataFromOriginImage(const std::shared_ptr<UIImage>& image,
                                             std::int64_t constrainSizeInBytes) {
    if (!image) {
        TLOG_ERROR("imageDataFromOriginImage: no image to encode");
        return std::nullopt;
    }
    const auto fits = [&](const Data& data) { return std::int64_t(data.size()) <= constrainSizeInBytes; };
    Data data = psResizeJPEG(image, 1.0);
    TLOG_INFO("originImageData:{}", data.size());
    if (data.empty()) {
        // Nothing encoded is a failure, not data that fits every limit.
        TLOG_ERROR("imageDataFromOriginImage: the image could not be encoded as JPEG");
        return std::nullopt;
    }
    auto reduced = image;
    if (!fits(data)) reduced = resizeImage(image, kPSResizeJPEGBound);
    data = psResizeJPEG(reduced, 1.0);
    if (fits(data)) return data;
    // Steps of 0.1 from 0.8; the sum drifts, so the try near 0 is a hair above it and one more follows.
    double quality = 0.9;
    do {
        quality -= 0.1;
        data = psResizeJPEG(reduced, quality);
    } while (quality >= 0 && !fits(data));
    if (quality < 0 && !fits(data)) {
        TLOG_INFO("Image too big");
        return std::nullopt;
    }
    return data;
}

std::shared_ptr<UIImage> reverseImage(const std::shared_ptr<UIImage>& image) {
    if (!image) {
        TLOG_ERROR("reverseImage: no image to mirror");
        return nullptr;
    }
    const CGSize size = image->size();
    // Not opaque: cut-outs keep their transparent surroundings.
    return PSImageContext::drawImage(size, false, image->scale(), [&](const CGContextRef& context) {
        CGContextTranslateCTM(context, size.width, 0);
        CGContextScaleCTM(context, -1, 1);
        image->drawInRect(CGRectMake(0, 0, size.width, size.height));
    });
}

void setJPEGEncoderForTesting(JPEGEncoder encoder) {
    psResizeEncoder() = std::move(encoder);
}

} // namespace UIImagePSResize
