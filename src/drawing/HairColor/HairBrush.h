#pragma once
// The white brush tip of the hair-colour tools: like CGBrush, concentric discs at a low opacity inside one
// transparency layer, but with whole-pixel ring radii and a hard edge (full opacity) by default.
//
//     HairBrush brush;
//     brush.setRadius(8);
//     brush.setSoftness(1);
//     auto tip = brush.createShapeImage(); // 16 x 16, eight rings at 1/8 each
//
// Belongs to its creator; one thread at a time.

#include <memory>

#include "platform/graphics/CGContext.h"
#include "platform/graphics/CGPath.h"

class UIImage;

class HairBrush {
public:
    HairBrush();

    // A cleared bitmap of the shape's bounding box (whole pixels); nullptr, logged, when that has no pixels.
    CGContextRef createBitmapContext() const;
    void disposeBitmapContext(CGContextRef& context) const;
    // The tip, 2 x radius pixels square at scale 1; nullptr, logged, for a radius under half a pixel.
    std::shared_ptr<UIImage> createShapeImage() const;

    // Pixels; the shape follows. Rings are centred when the radius is whole.
    double radius() const { return radius_; }
    void setRadius(double radius);
    // 0 ... 1; outside values are clamped (logged) when the tip is made.
    double softness() const { return softness_; }
    void setSoftness(double softness) { softness_ = softness; }
    // NO composites the whole tip at half opacity.
    bool hardEdge() const { return hardEdge_; }
    void setHardEdge(bool hardEdge) { hardEdge_ = hardEdge; }
    const CGPath& shape() const { return shape_; }

private:
    double radius_ = 0;
    double softness_ = 0;
    bool hardEdge_ = false;
    CGPath shape_;
};
