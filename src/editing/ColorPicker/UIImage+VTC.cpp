/*
 * Fills the image's shape with the colour, then multiplies the image itself over that fill in the
 * same bitmap context.
 */
#include "editing/ColorPicker/UIImage+VTC.h"

#include "platform/graphics/CGContext.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIScreen.h"

namespace UIImageVTC {

std::shared_ptr<UIImage> vtc_tintImageWithColor(const std::shared_ptr<UIImage>& image, UIColor color) {
    if (!image) return nullptr;
    const CGSize size = image->size();
    UIGraphicsBeginImageContextWithOptions(size, false, UIScreen::mainScreen().scale());
    auto context = UIGraphicsGetCurrentContext();
    const CGRect rect = CGRectMake(0, 0, size.width, size.height);
    // Our contexts draw images upright, so no flip is needed for the mask or the image.
    CGContextSaveGState(context);
    CGContextClipToMask(context, rect, image);
    CGContextSetFillColorWithColor(context, color);
    CGContextFillRect(context, rect);
    CGContextRestoreGState(context);
    // The restore above has to drop the clip first, or half-transparent edges would be masked a
    // second time. Multiplying keeps the shading: white parts take the full tint, and mid-grey 0.5
    // under pure red gives red 0.5.
    CGContextSetBlendMode(context, kCGBlendModeMultiply);
    CGContextDrawImage(context, rect, image);
    auto tinted = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return tinted;
}

} // namespace UIImageVTC
