#pragma once
// One image placed on a picture: which image (in memory, or a file read when it is drawn), where its centre
// lies, how large it is and how far it is turned, before `scaleTransform` maps those numbers onto the canvas.
// The compositor (PSAssetsCompositeProcessor) draws a list of them.
//
//   auto info = std::make_shared<PSAssetRenderingInfo>();
//   info->setImage(sticker);
//   info->setCenter({50, 50});
//   info->setSize({20, 10});
//   info->setScaleTransform(CGAffineTransformIdentity); // a fresh record's is all zeros: set it

#include <memory>
#include <string>

#include "platform/graphics/Geometry.h"

class UIImage;

class PSAssetRenderingInfo {
public:
    // `image` when set; otherwise the file at `imagePath` read afresh (no cache), or nullptr (logged) when it
    // cannot be read as an image; nullptr when neither is set.
    std::shared_ptr<UIImage> imageToDraw() const;

    const std::shared_ptr<UIImage>& image() const { return image_; }
    void setImage(std::shared_ptr<UIImage> image) { image_ = std::move(image); }
    // A full path; empty means none.
    const std::string& imagePath() const { return imagePath_; }
    void setImagePath(std::string path) { imagePath_ = std::move(path); }
    // Width and height before the transform, in points.
    CGSize size() const { return size_; }
    void setSize(CGSize size) { size_ = size; }
    // The image's centre before the transform, in points.
    CGPoint center() const { return center_; }
    void setCenter(CGPoint center) { center_ = center; }
    // The turn about the image's centre, in radians, clockwise on screen for a positive angle.
    double rotate() const { return rotate_; }
    void setRotate(double radians) { rotate_ = radians; }
    // Maps `center` (with the translation) and `size` (without it) onto the canvas. All six numbers are 0
    // until set, which draws the image at zero size: the identity means the numbers are canvas points.
    CGAffineTransform scaleTransform() const { return scaleTransform_; }
    void setScaleTransform(CGAffineTransform transform) { scaleTransform_ = transform; }

private:
    std::shared_ptr<UIImage> image_;
    std::string imagePath_;
    double rotate_ = 0;
    CGSize size_;
    CGPoint center_;
    CGAffineTransform scaleTransform_{0, 0, 0, 0, 0, 0};
};
