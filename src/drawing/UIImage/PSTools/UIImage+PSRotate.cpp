#include "drawing/UIImage/PSTools/UIImage+PSRotate.h"

#include <cmath>
#include <numbers>

#include "drawing/UIImage/PSTools/PSImageContext.h"
#include "foundation/GeometryMath.h"
#include "platform/core/Log.h"
#include "platform/graphics/UIImage.h"

namespace {

// The rotated bounds come out a hair off whole pixels (cos π/2 is not quite 0); this close, a side is whole.
constexpr double kPSRotateWholePixelSlack = 1e-6;

double psRotateWhole(double side) {
    const double whole = std::round(side);
    return std::fabs(side - whole) < kPSRotateWholePixelSlack ? whole : side;
}

} // namespace

namespace UIImagePSRotate {

std::shared_ptr<UIImage> rotateImageWithRadian(const std::shared_ptr<UIImage>& image, double radian,
                                               std::uint32_t cropMode) {
    if (!image) {
        TLOG_ERROR("rotateImageWithRadian: no image to turn");
        return nullptr;
    }
    const double W = image->size().width * image->scale(), H = image->size().height * image->scale();
    CGSize canvas = CGSizeMake(W, H);
    if (cropMode == 1) {
        const CGRect turned =
            CGRectApplyAffineTransform(CGRectMake(0, 0, W, H), CGAffineTransformMakeRotation(radian));
        canvas = CGSizeMake(psRotateWhole(turned.size.width), psRotateWhole(turned.size.height));
    }
    return PSImageContext::drawImage(canvas, false, 1, [&](const CGContextRef& context) {
        CGContextTranslateCTM(context, canvas.width / 2, canvas.height / 2);
        CGContextRotateCTM(context, radian);
        CGContextTranslateCTM(context, -W / 2, -H / 2);
        image->drawInRect(CGRectMake(0, 0, W, H));
    });
}

std::shared_ptr<UIImage> rotateToOrient(const std::shared_ptr<UIImage>& image, std::int64_t orient) {
    if (orient < 0 || orient > 7) {
        TLOG_ERROR("Orientation value supplied is invalid");
        return image;
    }
    if (orient == 0 || !image) return image;
    const double w = image->pixelWidth(), h = image->pixelHeight();
    const double pi = std::numbers::pi;
    // Per orientation, the transform that turns the bitmap upright (written for a y-up bitmap context).
    CGAffineTransform transform = CGAffineTransformIdentity;
    switch (orient) {
    case 1:
        transform = CGAffineTransformRotate(CGAffineTransformMakeTranslation(w, h), pi);
        break;
    case 2:
        transform = CGAffineTransformRotate(CGAffineTransformMakeTranslation(0, w), 3 * pi / 2);
        break;
    case 3:
        transform = CGAffineTransformRotate(CGAffineTransformMakeTranslation(h, 0), pi / 2);
        break;
    case 4:
        transform = CGAffineTransformScale(CGAffineTransformMakeTranslation(w, 0), -1, 1);
        break;
    case 5:
        transform = CGAffineTransformScale(CGAffineTransformMakeTranslation(0, h), 1, -1);
        break;
    // The mirrored sideways ones turn the bitmap about a diagonal: left mirrored about the one from the top
    // left (the bitmap's rows become the picture's columns), right mirrored about the other.
    case 6:
        transform = CGAffineTransformRotate(CGAffineTransformMakeScale(-1, 1), pi / 2);
        break;
    case 7:
        transform = CGAffineTransformRotate(
            CGAffineTransformScale(CGAffineTransformMakeTranslation(h, w), -1, 1), 3 * pi / 2);
        break;
    }
    const bool sideways = orient == 2 || orient == 3 || orient == 6 || orient == 7;
    const CGSize canvas =
        sideways ? GeometryMath::swapWidthAndHeight(CGRectMake(0, 0, w, h)).size : CGSizeMake(w, h);
    return PSImageContext::drawImage(canvas, false, 1, [&](const CGContextRef& context) {
        // The flip from the image context's y-down units to the y-up ones the transforms are written in.
        if (sideways) {
            CGContextScaleCTM(context, -1, 1);
            CGContextTranslateCTM(context, -h, 0);
        } else {
            CGContextScaleCTM(context, 1, -1);
            CGContextTranslateCTM(context, 0, -h);
        }
        CGContextConcatCTM(context, transform);
        // A y-up context shows a bitmap's top row at the top of its rectangle; ours draws it at the origin.
        CGContextTranslateCTM(context, 0, h);
        CGContextScaleCTM(context, 1, -1);
        CGContextDrawImage(context, CGRectMake(0, 0, w, h), image);
    });
}

} // namespace UIImagePSRotate
