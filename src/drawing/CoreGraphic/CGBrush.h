#pragma once
// A round, soft-edged brush tip drawn with Core Graphics: concentric discs, each filled at a low opacity
// inside one transparency layer, so the centre (covered by every disc) is dense and the rim faint. The
// softness decides how far inwards the rings reach: 0 gives one hard disc, 1 rings down to the centre.
//
//     CGBrush& brush = CGBrush::sharedInstance();
//     brush.setRadius(24);
//     auto tip = brush.createShapeImage(); // 48 x 48 pixels, the caller's
//
// One thread at a time; changes take effect at the next createShapeImage.

#include <memory>

#include "platform/graphics/CGContext.h"
#include "platform/graphics/CGPath.h"
#include "platform/graphics/UIColor.h"

class UIImage;

class CGBrush {
public:
    CGBrush();
    // One brush for the process, made on first use.
    static CGBrush& sharedInstance();

    // A cleared RGBA bitmap of the shape's bounding box (whole pixels); nullptr, logged, when that has no
    // pixels.
    CGContextRef createBitmapContext() const;
    void disposeBitmapContext(CGContextRef& context) const;
    // The tip, 2 x radius pixels square at scale 1; nullptr, logged, for a radius under half a pixel.
    std::shared_ptr<UIImage> createShapeImage() const;

    // Pixels; the shape follows.
    double radius() const { return radius_; }
    void setRadius(double radius);
    const UIColor& color() const { return color_; }
    void setColor(UIColor color) { color_ = color; }
    // 0 ... 1; outside values are clamped (logged) when the tip is made.
    double softness() const { return softness_; }
    void setSoftness(double softness) { softness_ = softness; }
    // NO composites the whole tip at half opacity.
    bool hardEdge() const { return hardEdge_; }
    void setHardEdge(bool hardEdge) { hardEdge_ = hardEdge; }
    // The circle inscribed in (0, 0, 2 x radius, 2 x radius).
    const CGPath& shape() const { return shape_; }

private:
    double radius_ = 0;
    UIColor color_ = UIColor::whiteColor();
    double softness_ = 0.5;
    bool hardEdge_ = false;
    CGPath shape_;
};
