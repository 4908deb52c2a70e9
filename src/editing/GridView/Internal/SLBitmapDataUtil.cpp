/*
 * Redraws, crops and combines images through off-screen bitmaps and works out fitted sizes. The
 * operations that draw with UIKit calls share drawnBitmap, whose scale-1 results have a size()
 * equal to their pixel count. cropImage is the common cutting step: cropAndScaleImage runs it
 * before a resize, thumbnailFromImage after a redraw. The mask operation uses a bitmap context of
 * its own and answers PNG data instead of an image. No state is kept between calls, and where a
 * step fails the image operations hand back the source, so the returned pointer may be the very
 * image passed in.
 */
#include "editing/GridView/Internal/SLBitmapDataUtil.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIScreen.h"

namespace {

// NaN already fails the comparisons with zero, but infinity passes them, so the finite test is
// needed as well.
bool bitmapSizeUsable(CGSize size) {
    return size.width > 0 && size.height > 0 && std::isfinite(size.width) && std::isfinite(size.height);
}

// Refuses (logged) an image that is missing or has a zero side.
bool bitmapImageUsable(const std::shared_ptr<UIImage>& image, const char* operation) {
    // The pointer is tested first, as size() is read through it.
    if (image && bitmapSizeUsable(image->size())) return true;
    TLOG_ERROR("{}: no image, or an image with a zero side", operation);
    return false;
}

// Draws into a fresh scale-1 bitmap of that pixel size and answers its image.
template <class Draw> std::shared_ptr<UIImage> drawnBitmap(CGSize pixelSize, Draw draw) {
    // The context opened here becomes the current one, which is how drawInRect inside draw() finds
    // its target without being given it. The image has to be taken before the context is ended.
    UIGraphicsBeginImageContextWithOptions(pixelSize, false, 1);
    // Null tells the caller that no bitmap could be made; each caller then answers its source
    // image.
    if (!UIGraphicsGetCurrentContext()) return nullptr;
    draw();
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

} // namespace

std::shared_ptr<UIImage> SLBitmapDataUtil::resizeImage(const std::shared_ptr<UIImage>& image,
                                                       CGSize newSize) {
    if (!bitmapImageUsable(image, "resizeImage")) return image;
    const CGFloat scale = UIScreen::mainScreen().scale();
    // Points become pixels here, and the check below is made on the product: 100 by 50 points on a
    // scale-2 screen gives a bitmap of 200 by 100 pixels.
    const CGSize pixels = CGSizeMake(newSize.width * scale, newSize.height * scale);
    if (!bitmapSizeUsable(pixels)) {
        TLOG_ERROR("resizeImage: refused size {}", NSStringFromCGSize(newSize));
        return image;
    }
    auto resized =
        drawnBitmap(pixels, [&] { image->drawInRect(CGRectMake(0, 0, pixels.width, pixels.height)); });
    return resized ? resized : image;
}

std::shared_ptr<UIImage> SLBitmapDataUtil::cropImage(const std::shared_ptr<UIImage>& image, CGRect cropRect) {
    if (!bitmapImageUsable(image, "cropImage")) return image;
    // Standardizing turns a rectangle with a negative width or height into the same area with
    // positive sides before it is cut to the bitmap. A rectangle that misses the bitmap gives the
    // null rectangle, which is refused below.
    const CGRect inside = CGRectIntersection(CGRectStandardize(cropRect),
                                             CGRectMake(0, 0, image->pixelWidth(), image->pixelHeight()));
    // Edges rounded one by one, so that a crop of 200 pixels from 33.3 stays 200 pixels wide.
    const CGFloat left = std::round(CGRectGetMinX(inside)), right = std::round(CGRectGetMaxX(inside));
    const CGFloat top = std::round(CGRectGetMinY(inside)), bottom = std::round(CGRectGetMaxY(inside));
    // Rounding can also empty a thin crop: edges at 10.1 and 10.4 both become 10, so right > left
    // fails and the source is returned.
    if (CGRectIsNull(inside) || !(right > left && bottom > top)) {
        TLOG_ERROR("cropImage: {} holds no pixel of the image", NSStringFromCGRect(cropRect));
        return image;
    }
    auto cropped = image->croppedToRect(CGRectMake(left, top, right - left, bottom - top));
    if (!cropped) return image;
    // Wrapping the crop again fixes its scale at 1 and its orientation at Up, whatever the crop
    // carried over from the source.
    return UIImage::imageWithImage(cropped, 1, UIImageOrientation::Up);
}

std::shared_ptr<UIImage> SLBitmapDataUtil::cropAndScaleImage(const std::shared_ptr<UIImage>& image,
                                                             CGSize toSize) {
    if (!bitmapImageUsable(image, "cropAndScaleImage")) return image;
    if (!bitmapSizeUsable(toSize)) {
        TLOG_ERROR("cropAndScaleImage: refused size {}", NSStringFromCGSize(toSize));
        return image;
    }
    // Single precision throughout, as the crop was always computed.
    const float scale = float(UIScreen::mainScreen().scale());
    // The screen scale is on both sides of the division, so it cancels out and the ratio is that
    // of toSize.
    const float ratio = (float(toSize.width) * scale) / (float(toSize.height) * scale);
    const float w = float(image->size().width), h = float(image->size().height);
    // Starts from the full width, which is right for an image no wider in proportion than the
    // target: 300 by 400 for a square target gives a crop of 300 by 300.
    float cropWidth = w, cropHeight = w / ratio;
    // A wider image keeps its full height instead: 400 by 300 for a square target has 1.33 > 1, so
    // the crop is 300 by 300 and starts at x = 50.
    if (w / h > ratio) {
        cropWidth = ratio * h;
        cropHeight = h;
    }
    const CGRect crop = CGRectMake((w - cropWidth) * 0.5f, (h - cropHeight) * 0.5f, cropWidth, cropHeight);
    // The crop already has the target's proportions, so the stretching done by resizeImage does
    // not distort it, apart from the rounding of the crop to whole pixels.
    return resizeImage(cropImage(image, crop), toSize);
}

Data SLBitmapDataUtil::imageDataWithImage(const std::shared_ptr<UIImage>& image,
                                          const std::shared_ptr<UIImage>& mask) {
    if (!bitmapImageUsable(image, "imageDataWithImage") || !bitmapImageUsable(mask, "imageDataWithImage"))
        return {};
    // The conversion drops fractions, so a side of 0.5 passes the check above and becomes 0 here;
    // that is why the sides are tested again.
    const int w = int(image->size().width), h = int(image->size().height);
    if (w <= 0 || h <= 0) {
        TLOG_ERROR("imageDataWithImage: an image under one pixel");
        return {};
    }
    auto context = CGBitmapContextCreate(w, h);
    if (!context) return {};
    const CGRect all = CGRectMake(0, 0, w, h);
    // The clip affects only later drawing, so it must be set before the image is drawn.
    CGContextClipToMask(context, all, mask);
    CGContextDrawImage(context, all, image);
    return UIImagePNGRepresentation(CGBitmapContextCreateImage(context));
}

std::shared_ptr<UIImage> SLBitmapDataUtil::combinImages(const std::shared_ptr<UIImage>& image,
                                                        const std::shared_ptr<UIImage>& withImage) {
    if (!bitmapImageUsable(image, "combinImages")) return image;
    // The size is used as the pixel size without the screen scale. Whatever part of the second
    // image reaches beyond it is cut off, and without a second image the result is a redrawn copy
    // of the first.
    const CGSize size = image->size();
    auto combined = drawnBitmap(size, [&] {
        image->drawInRect(CGRectMake(0, 0, size.width, size.height));
        if (withImage)
            withImage->drawInRect(CGRectMake(0, 0, withImage->size().width, withImage->size().height));
    });
    return combined ? combined : image;
}

std::shared_ptr<UIImage> SLBitmapDataUtil::thumbnailFromImage(const std::shared_ptr<UIImage>& image,
                                                              CGSize toSize, int mode) {
    const CGFloat scale = UIScreen::mainScreen().scale();
    const CGFloat targetWidth = toSize.width * scale, targetHeight = toSize.height * scale;
    // An unknown mode is answered before the image is checked, so a missing image then comes back
    // without a logged error.
    if (mode != kThumbnailFill && mode != kThumbnailFit) return image;
    if (!bitmapImageUsable(image, "thumbnailFromImage")) return image;
    if (!bitmapSizeUsable(CGSizeMake(targetWidth, targetHeight))) {
        TLOG_ERROR("thumbnailFromImage: refused size {}", NSStringFromCGSize(toSize));
        return image;
    }
    const CGFloat w = image->size().width, h = image->size().height;
    // q is the divisor that takes the image to its drawn size. For 400 by 300 into 200 by 200
    // pixels the ratios are 2 and 1.5: fit takes 2 and draws 200 by 150, fill takes 1.5 and draws
    // about 266.7 by 200.
    const CGFloat q = mode == kThumbnailFit ? std::max(w / targetWidth, h / targetHeight)
                                            : std::min(w / targetWidth, h / targetHeight);
    const CGSize drawn = CGSizeMake(w / q, h / q);
    auto bitmap = drawnBitmap(drawn, [&] { image->drawInRect(CGRectMake(0, 0, drawn.width, drawn.height)); });
    if (!bitmap) return image;
    // For fit the rectangle reaches beyond the bitmap on one axis and is cut to it.
    return cropImage(bitmap, CGRectMake((drawn.width - targetWidth) / 2, (drawn.height - targetHeight) / 2,
                                        targetWidth, targetHeight));
}

CGSize SLBitmapDataUtil::thumbnailSizeFromContentSize(CGSize contentSize, CGSize containerSize, int mode) {
    if (mode != kThumbnailFill && mode != kThumbnailFit) return contentSize;
    if (!bitmapSizeUsable(contentSize) || !bitmapSizeUsable(containerSize)) {
        TLOG_ERROR("thumbnailSizeFromContentSize: refused content {} in container {}",
                   NSStringFromCGSize(contentSize), NSStringFromCGSize(containerSize));
        return contentSize;
    }
    const CGFloat widthRatio = contentSize.width / containerSize.width;
    const CGFloat heightRatio = contentSize.height / containerSize.height;
    // The larger divisor keeps both sides inside the container, the smaller one covers it. A
    // divisor below 1 enlarges: content of 100 by 50 fitted into 200 by 200 has q = 0.5 and
    // becomes 200 by 100.
    const CGFloat q =
        mode == kThumbnailFit ? std::max(widthRatio, heightRatio) : std::min(widthRatio, heightRatio);
    const CGSize result = CGSizeMake(contentSize.width / q, contentSize.height / q);
    Log::systemLog(fmt::format("imageSize={}, canvasSize={}, finalSize={}", NSStringFromCGSize(contentSize),
                               NSStringFromCGSize(containerSize), NSStringFromCGSize(result)));
    return result;
}
