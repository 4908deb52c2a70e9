#pragma once
// Core Image's context: renders a rectangle of an image recipe into a bitmap. Made with no options; it keeps
// nothing between renders.
//
//   auto context = CIContext::contextWithOptions();
//   auto image = context->createCGImage(filter->outputImage(), CGRectMake(0, 0, 64, 64));

#include <memory>

#include "platform/graphics/Geometry.h"

class CIImage;
class UIImage;

class CIContext {
public:
    static std::shared_ptr<CIContext> contextWithOptions();

    // The image over `rect` (Core Image units: pixels, y up) as a bitmap of scale 1, the rectangle's top row
    // first, its size rounded to whole pixels; pixel (i, j) is the image at (x + i + 0.5, maxY − j − 0.5).
    // nullptr (logged) for a null image or a rectangle that is empty, infinite or larger than 2^24 pixels.
    std::shared_ptr<UIImage> createCGImage(const std::shared_ptr<CIImage>& image, CGRect fromRect) const;
};
