#pragma once
// Class-level image tools: resize, crop, the aspect-fill crop, the mask, overlaying and thumbnails, with the
// fit or fill size rule the photo cell uses. Bitmaps are made at scale 1, so their pixel size is the size
// asked for; sizes given in points are multiplied by the main screen's scale s where an operation says so.
// Bad input (no image, an image or target with a zero side) is refused with a logged error: the image or
// content comes back unchanged, and the mask gives no data.

#include <memory>

#include "platform/core/Value.h"
#include "platform/graphics/Geometry.h"

class UIImage;

class SLBitmapDataUtil {
public:
    // Mode of the two thumbnail operations; any other value returns the content unchanged.
    static constexpr int kThumbnailFill = 0; // covers the target, proportions kept
    static constexpr int kThumbnailFit = 1;  // lies inside the target, proportions kept

    // The image stretched (proportions not kept) into newSize × s pixels.
    static std::shared_ptr<UIImage> resizeImage(const std::shared_ptr<UIImage>& image, CGSize newSize);
    // The part of the image's bitmap inside cropRect (pixels, cut to the bitmap; edges rounded to whole
    // pixels), as an upright image of scale 1.
    static std::shared_ptr<UIImage> cropImage(const std::shared_ptr<UIImage>& image, CGRect cropRect);
    // The largest centred part with toSize's proportions (found in single precision), resized to toSize.
    static std::shared_ptr<UIImage> cropAndScaleImage(const std::shared_ptr<UIImage>& image, CGSize toSize);
    // PNG data of the image drawn through the mask (its alpha, or its brightness when it is opaque),
    // stretched over the image's size.
    static Data imageDataWithImage(const std::shared_ptr<UIImage>& image,
                                   const std::shared_ptr<UIImage>& mask);
    // An image of the first's size: the first, then the second over it at the origin in its own size.
    static std::shared_ptr<UIImage> combinImages(const std::shared_ptr<UIImage>& image,
                                                 const std::shared_ptr<UIImage>& withImage);
    // A thumbnail of toSize × s pixels (fill: exactly that, from the centre; fit: the whole image with
    // one side equal to the target).
    static std::shared_ptr<UIImage> thumbnailFromImage(const std::shared_ptr<UIImage>& image, CGSize toSize,
                                                       int mode);
    // The content's size scaled to fit (1) or fill (0) the container; writes one console line.
    static CGSize thumbnailSizeFromContentSize(CGSize contentSize, CGSize containerSize, int mode);
};
