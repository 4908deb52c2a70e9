/*
 * Draws a brush tip as a stack of translucent discs cut from one circle. The caller makes the
 * shape and its bitmap, works out the discs and their opacity, and passes everything to fill,
 * which returns the finished picture or null when there is no context.
 */
#include "drawing/CoreGraphic/BrushDiscs.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/graphics/UIImage.h"

namespace BrushDiscs {

CGPath shapeForRadius(double radius) {
    CGPath shape = CGPathCreateMutable();
    CGPathAddEllipseInRect(shape, nullptr, CGRectMake(0, 0, 2 * radius, 2 * radius));
    return shape;
}

CGContextRef createBitmapContext(const CGPath& shape, double radius) {
    const CGRect box = CGPathGetBoundingBox(shape);
    // Part pixels are dropped: a radius of 10.7 gives a box of 21.4 and a bitmap 21 pixels wide.
    const double w = std::trunc(box.size.width), h = std::trunc(box.size.height);
    // A radius under half a pixel truncates to an empty bitmap.
    if (!(radius >= 0.5) || !(w >= 1 && h >= 1)) {
        TLOG_ERROR("Brush radius {} gives no pixels", radius);
        return nullptr;
    }
    return CGBitmapContextCreate(int(w), int(h));
}

double clampedSoftness(double softness) {
    if (softness >= 0 && softness <= 1) return softness;
    // A value that is not a number fails both comparisons above and would pass through clamp
    // unchanged, so it gets the middle value.
    const double clamped = std::isnan(softness) ? 0.5 : std::clamp(softness, 0.0, 1.0);
    TLOG_WARN("Brush softness {} is outside 0...1, using {}", softness, clamped);
    return clamped;
}

std::shared_ptr<UIImage> fill(const CGContextRef& context, const CGPath& shape, const UIColor& color,
                              bool hardEdge, float discAlpha, const std::vector<Disc>& discs) {
    if (!context) return nullptr;
    // The layer below is composited at this alpha when it ends.
    if (!hardEdge) CGContextSetAlpha(context, 0.5);
    CGContextBeginTransparencyLayer(context);
    CGContextSetFillColorWithColor(context, color);
    // Set after the layer begins, because beginning a layer resets the alpha to 1 inside it.
    CGContextSetAlpha(context, discAlpha);
    for (const Disc& disc : discs) {
        CGContextSaveGState(context);
        // The shift comes before the scale, so the inset counts in unscaled pixels. For radius 10,
        // an inset of 2 and a scale of 0.8 turn the span 0 to 20 into 2 to 18, still centred on
        // 10.
        CGContextTranslateCTM(context, disc.inset, disc.inset);
        CGContextScaleCTM(context, disc.scale, disc.scale);
        CGContextAddPath(context, shape);
        CGContextEOFillPath(context);
        CGContextRestoreGState(context);
    }
    CGContextEndTransparencyLayer(context);
    return CGBitmapContextCreateImage(context);
}

} // namespace BrushDiscs
