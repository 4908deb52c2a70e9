/*
 * Builds new images from existing ones. Most functions read the source's size, open a bitmap
 * context through ImageContext, draw the source into it and take the result from that same
 * context, all inside guarded, which turns an exception into a logged nullptr. Compression picks a
 * bounding box and hands over to scaleToFixSize, which computes a size and ends in scaleToSize,
 * where the drawing happens. Masking works on the raw pixel buffers instead, and re-encoding and
 * comparison go through encoded bytes.
 */
#include "foundation/UIImage+Tavik.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <vector>

#include "foundation/GeometryMath.h"
#include "foundation/UIDeviceHardware.h"
#include "foundation/UIInfo.h"
#include "platform/core/Log.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIScreen.h"

namespace {

// One image context for the life of a drawing. A refused context (empty or huge size) pushes nothing, so
// nothing must be read from or popped off the caller's own context then.
class ImageContext {
public:
    ImageContext(CGSize size, bool opaque, double scale) {
        // The begin call reports nothing, so a refusal is recognised by the current context being
        // the same before and after it.
        const CGContextRef before = UIGraphicsGetCurrentContext();
        UIGraphicsBeginImageContextWithOptions(size, opaque, scale);
        const CGContextRef after = UIGraphicsGetCurrentContext();
        if (after && after != before) context_ = after;
    }
    ~ImageContext() {
        // Contexts form a stack, so only one that was really pushed may be ended; ending another
        // would take the caller's.
        if (context_) UIGraphicsEndImageContext();
    }
    // A copy would end the same context a second time.
    ImageContext(const ImageContext&) = delete;
    ImageContext& operator=(const ImageContext&) = delete;

    const CGContextRef& context() const { return context_; }
    // Reads whichever context is current, so call it while this object lives and before another
    // context is opened on top.
    std::shared_ptr<UIImage> image() const {
        return context_ ? UIGraphicsGetImageFromCurrentImageContext() : nullptr;
    }

private:
    CGContextRef context_;
};

double mainScreenScale() {
    return UIScreen::mainScreen().scale();
}

// Drawing allocates whole bitmaps; running out of memory is a failed drawing, not a crash.
template <typename F> std::shared_ptr<UIImage> guarded(const char* what, F&& draw) {
    // The ImageContext is a local of the draw callback, so unwinding has already ended it when the
    // handler runs, and the caller's context is current again.
    try {
        return draw();
    } catch (const std::exception& e) {
        TLOG_ERROR("{} image error: {}", what, e.what());
        return nullptr;
    }
}

// NaN fails the comparisons with 0 and infinity fails isfinite, so a size that passes can be
// divided by when the aspect is fitted.
bool hasArea(CGSize size) {
    return size.width > 0 && size.height > 0 && std::isfinite(size.width) && std::isfinite(size.height);
}

} // namespace

namespace UIImageTavik {

std::shared_ptr<UIImage> imageNamedForFormat(const std::string& name) {
    return UIImage::imageNamed(name);
}

// Takes a prefix, not a file name: the resolver finds the bundle file that starts with it, and no
// such file gives nullptr.
std::shared_ptr<UIImage> tavikImageNamed(const std::string& prefix) {
    const auto name = UIInfo::realImageNameByPrefix(prefix);
    if (!name) return nullptr;
    return UIImage::imageNamed(*name);
}

std::shared_ptr<UIImage> imageWithPNGFormat(const std::shared_ptr<UIImage>& image, bool png) {
    if (!image) return nullptr;
    return guarded("Re-encode", [&]() -> std::shared_ptr<UIImage> {
        const Data data = png ? UIImagePNGRepresentation(image) : UIImageJPEGRepresentation(image, 1.0);
        // No bytes means the encoder failed, so there is nothing to decode.
        if (data.empty()) return nullptr;
        // Scale 1 makes points equal pixels: an image of 100 points at scale 2 comes back as 200
        // points wide.
        return UIImage::imageWithData(data, 1);
    });
}

std::string sizeDescription(const std::shared_ptr<UIImage>& image) {
    if (!image) return {};
    const CGSize size = image->size();
    // Doubled braces print one literal brace, so 100.7 x 50 at scale 2 gives "{100:50:2:0}".
    return fmt::format("{{{}:{}:{}:0}}", std::int64_t(size.width), std::int64_t(size.height),
                       std::int64_t(image->scale()));
}

bool isEqualToImage(const std::shared_ptr<UIImage>& image, const std::shared_ptr<UIImage>& other) {
    if (!image || !other) return false;
    // The same object is equal without the cost of two encodings, even if it could not be encoded.
    if (image == other) return true;
    try {
        const Data a = UIImagePNGRepresentation(image);
        // Two failed encodings are both empty and would compare equal, hence the check on the
        // first.
        return !a.empty() && a == UIImagePNGRepresentation(other);
    } catch (const std::exception& e) {
        TLOG_ERROR("Compare image error: {}", e.what());
        return false;
    }
}

std::shared_ptr<UIImage> compressImageWithResolution(const std::shared_ptr<UIImage>& image,
                                                     unsigned resolution) {
    if (!image) return nullptr;
    const CGSize imageSize = image->size();
    if (!hasArea(imageSize)) {
        TLOG_ERROR("Compress image error: empty image {}", NSStringFromCGSize(imageSize));
        return nullptr;
    }
    // Sides are kept as long and short until the image's own orientation decides which becomes the
    // width.
    double longSide = 0, shortSide = 0;
    switch (resolution) {
    case 0:
        longSide = 640, shortSide = 424;
        break;
    case 2:
        if (!UIDeviceHardware::isPhone4() && !UIDeviceHardware::isPhone5()) {
            longSide = 2560, shortSide = 1698;
            break;
        }
        TLOG_WARN("Iphone4 and Iphone5 down grade from high to middle...");
        // The level is rewritten so that the log line at the end names the one really used.
        resolution = 1;
        [[fallthrough]];
    case 1:
        longSide = 1280, shortSide = 849;
        break;
    case 3:
    case 4: {
        const CGSize screen = UIScreen::mainScreen().bounds().size;
        // Sorting the sides makes the box independent of how the device is held.
        longSide = std::max(screen.width, screen.height);
        shortSide = std::min(screen.width, screen.height);
        if (resolution == 4) longSide /= 2, shortSide /= 2;
        break;
    }
    default:
        TLOG_ERROR("Compress image error: unknown resolution {}", resolution);
        return nullptr;
    }
    // A square image counts as wide. A 3000 x 4000 image at level 1 gets the box 849 x 1280 and is
    // fitted to 849 x 1132, the width being the tighter limit.
    const CGSize box = imageSize.width >= imageSize.height ? CGSizeMake(longSide, shortSide)
                                                           : CGSizeMake(shortSide, longSide);
    const CGSize fitted =
        GeometryMath::makeRectWithAspectRatioInsideRect(imageSize, CGRectMake(0, 0, box.width, box.height))
            .size;
    // Scale 1 makes the level's numbers pixels. The last flag keeps small images from growing: 400
    // x 300 at level 1 has a fitted size of 1132 x 849 but stays 400 x 300.
    auto result = scaleToFixSize(image, fitted, 1.0, true, false);
    TLOG_INFO("resolution={}, boundingSize={}, cropSize={}", resolution, NSStringFromCGSize(box),
              NSStringFromCGSize(fitted));
    return result;
}

std::shared_ptr<UIImage> scaleToSize(const std::shared_ptr<UIImage>& image, CGSize size) {
    return scaleToSize(image, size, 0);
}

std::shared_ptr<UIImage> scaleToSize(const std::shared_ptr<UIImage>& image, CGSize size, double scale) {
    if (!image) return nullptr;
    // Written as a negation so that NaN, like zero and negative values, also selects the screen's
    // scale.
    if (!(scale > 0)) scale = mainScreenScale();
    return guarded("Scale", [&] {
        // Has to be opened before drawInRect, which draws into the current context. The bitmap has
        // size times scale pixels: 100 x 50 at scale 2 is 200 x 100.
        ImageContext context(size, false, scale);
        image->drawInRect(CGRectMake(0, 0, size.width, size.height));
        return context.image();
    });
}

std::shared_ptr<UIImage> scaleToFixSize(const std::shared_ptr<UIImage>& image, CGSize size, bool withFit,
                                        bool scaleSmallImage) {
    if (!image) return nullptr;
    // Only the size is worked out here; the drawing then stretches the image to it, so the aspect
    // depends on what scaleOriginalSize returns.
    return scaleToSize(image, GeometryMath::scaleOriginalSize(image->size(), size, withFit, scaleSmallImage));
}

std::shared_ptr<UIImage> scaleToFixSize(const std::shared_ptr<UIImage>& image, CGSize size, double scale,
                                        bool withFit, bool scaleSmallImage) {
    if (!image) return nullptr;
    return scaleToSize(image, GeometryMath::scaleOriginalSize(image->size(), size, withFit, scaleSmallImage),
                       scale);
}

std::shared_ptr<UIImage> fixOrientation(const std::shared_ptr<UIImage>& image) {
    if (!image) return nullptr;
    // Hands back the same object, not a copy.
    if (image->imageOrientation() == UIImageOrientation::Up) return image;
    // Drawing honours the orientation, so the copy comes out upright; one pixel a point.
    const CGSize size = image->size();
    return guarded("Fix orientation", [&] {
        ImageContext context(size, false, 1);
        image->drawInRect(CGRectMake(0, 0, size.width, size.height));
        return context.image();
    });
}

std::shared_ptr<UIImage> imageWithFixedOrientation(const std::shared_ptr<UIImage>& image) {
    if (!image) return nullptr;
    if (image->imageOrientation() == UIImageOrientation::Up) return image;
    const CGSize size = image->size();
    return guarded("Fix orientation", [&] {
        // Keeping the source's scale keeps its resolution, where fixOrientation would reduce a
        // scale 2 image to half the pixels a side.
        ImageContext context(size, false, image->scale());
        image->drawInRect(CGRectMake(0, 0, size.width, size.height));
        return context.image();
    });
}

std::shared_ptr<UIImage> flipImage(const std::shared_ptr<UIImage>& image) {
    if (!image) return nullptr;
    const CGSize size = image->size();
    return guarded("Flip", [&] {
        ImageContext context(size, true, image->scale());
        // The shift must precede the mirroring. Together they send x to width - x, so 10 in a
        // width of 100 lands at 90; without the shift the picture would fall left of the bitmap.
        CGContextTranslateCTM(context.context(), size.width, 0);
        CGContextScaleCTM(context.context(), -1, 1);
        image->drawInRect(CGRectMake(0, 0, size.width, size.height));
        return context.image();
    });
}

std::shared_ptr<UIImage> changeWidthAndHeight(const std::shared_ptr<UIImage>& image) {
    if (!image) return nullptr;
    const CGSize size = image->size();
    return guarded("Swap sides", [&] {
        // Canvas and drawing rectangle swap sides alike, so 100 x 50 becomes a distorted 50 x 100.
        ImageContext context(CGSizeMake(size.height, size.width), false, image->scale());
        image->drawInRect(CGRectMake(0, 0, size.height, size.width));
        return context.image();
    });
}

std::shared_ptr<UIImage> maskWithImage(const std::shared_ptr<UIImage>& image,
                                       const std::shared_ptr<UIImage>& mask) {
    if (!image || !mask) {
        TLOG_ERROR("Mask image error: {} missing", image ? "mask" : "image");
        return nullptr;
    }
    return guarded("Mask", [&]() -> std::shared_ptr<UIImage> {
        const int w = image->pixelWidth(), h = image->pixelHeight();
        const int mw = mask->pixelWidth(), mh = mask->pixelHeight();
        // The sides are divisors and index bounds below, so each must be positive.
        if (w <= 0 || h <= 0 || mw <= 0 || mh <= 0) {
            TLOG_ERROR("Mask image error: empty image {}x{} or mask {}x{}", w, h, mw, mh);
            return nullptr;
        }
        const auto& src = image->pixels();
        const auto& maskPixels = mask->pixels();
        std::vector<std::uint8_t> out(src.size());
        for (int y = 0; y < h; ++y) {
            // Samples the mask at the centre of the image row. With 4 image rows and 2 mask rows,
            // rows 0 to 3 read mask rows 0, 0, 1, 1. The result stays below mh, and 64-bit
            // products keep large sides from overflowing.
            const int my = int((std::int64_t(y) * 2 + 1) * mh / (std::int64_t(h) * 2));
            for (int x = 0; x < w; ++x) {
                const int mx = int((std::int64_t(x) * 2 + 1) * mw / (std::int64_t(w) * 2));
                const std::uint8_t* m = &maskPixels[(std::size_t(my) * mw + mx) * 4];
                // Premultiplied, so a transparent mask pixel reads black.
                const unsigned grey = (unsigned(m[0]) + m[1] + m[2]) / 3;
                const unsigned keep = 255 - grey;
                const std::size_t i = (std::size_t(y) * w + x) * 4;
                // Alpha is scaled with the colours, so the pixel stays premultiplied. Adding 127
                // rounds to nearest: 200 with keep 127 is 99.6 and gives 100.
                for (int k = 0; k < 4; ++k)
                    out[i + k] = std::uint8_t((src[i + k] * keep + 127) / 255);
            }
        }
        // Pixels were handled in stored order, so the source's orientation must go along for the
        // result to show the same way up. The mask's own orientation is not consulted.
        return UIImage::imageWithPixels(w, h, std::move(out), image->scale(), image->imageOrientation());
    });
}

std::shared_ptr<UIImage> createPaddedImageFromImageRect(const std::shared_ptr<UIImage>& image,
                                                        CGRect imageRect, CGAffineTransform imageTransform,
                                                        CGRect canvasRect) {
    if (!image) return nullptr;
    return guarded("Pad", [&] {
        // Only the canvas's size shapes the bitmap; imageRect is measured from the bitmap's top
        // left corner.
        ImageContext context(canvasRect.size, false, mainScreenScale());
        const CGContextRef& c = context.context();
        CGContextClearRect(c, canvasRect);
        // Moves the origin to the rectangle's centre first, so the rotation turns the image about
        // its own middle and not about the canvas corner.
        CGContextTranslateCTM(c, CGRectGetMidX(imageRect), CGRectGetMidY(imageRect));
        // The angle comes from the first matrix row alone, so translation and uniform scaling drop
        // out: a = 0, b = 2 is still a quarter turn.
        CGContextRotateCTM(c, std::atan2(float(imageTransform.b), float(imageTransform.a)));
        // Images land upright in these y-down coordinates, so no flip is wanted before drawing.
        const CGSize size = imageRect.size;
        // For imageRect {10, 20, 100, 50} the origin is now at (60, 45), and drawing from (-50,
        // -25) puts the unrotated corner back at (10, 20).
        CGContextDrawImage(c, CGRectMake(-size.width / 2, -size.height / 2, size.width, size.height), image);
        return context.image();
    });
}

} // namespace UIImageTavik
