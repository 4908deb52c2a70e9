#pragma once
// What the two brush tips (CGBrush, HairBrush) share: their bitmap and the stacked-disc fill.

#include <memory>
#include <vector>

#include "platform/graphics/CGContext.h"
#include "platform/graphics/CGPath.h"
#include "platform/graphics/UIColor.h"

class UIImage;

namespace BrushDiscs {

// One disc: the shape moved in by `inset` on both axes and scaled by `scale`.
struct Disc {
    double inset;
    float scale;
};

// The circle inscribed in (0, 0, 2 x radius, 2 x radius).
CGPath shapeForRadius(double radius);
// A cleared bitmap of the shape's bounding box in whole pixels; nullptr, logged, for a radius under half a
// pixel (no pixels) or not a number.
CGContextRef createBitmapContext(const CGPath& shape, double radius);
// Softness clamped to 0 ... 1, logged when it was outside.
double clampedSoftness(double softness);
// Fills each disc with the colour at `discAlpha` inside one transparency layer, composited at half
// opacity unless `hardEdge`, and answers the context's image.
std::shared_ptr<UIImage> fill(const CGContextRef& context, const CGPath& shape, const UIColor& color,
                              bool hardEdge, float discAlpha, const std::vector<Disc>& discs);

} // namespace BrushDiscs
