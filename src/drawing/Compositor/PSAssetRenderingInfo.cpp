/*
 * Resolves a record to its image, memory first, then file.
 */
#include "drawing/Compositor/PSAssetRenderingInfo.h"

#include "platform/core/Log.h"
#include "platform/graphics/UIImage.h"

std::shared_ptr<UIImage> PSAssetRenderingInfo::imageToDraw() const {
    if (image_) return image_;
    if (imagePath_.empty()) return nullptr;
    // The result is not stored in image_, so a later change of path takes effect on the next call.
    auto image = UIImage::imageWithContentsOfFile(imagePath_);
    if (!image) TLOG_ERROR("[PSAssetRenderingInfo] No image could be read from {}", imagePath_);
    return image;
}
