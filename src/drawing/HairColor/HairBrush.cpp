/*
 * Builds the brush tip from radius, softness and edge setting. The discs share one bitmap context,
 * and setRadius also rebuilds the shape, so path and radius stay in step.
 */
#include "drawing/HairColor/HairBrush.h"

#include <cmath>

#include "drawing/CoreGraphic/BrushDiscs.h"
#include "platform/graphics/UIImage.h"

HairBrush::HairBrush() {
    setRadius(10);
    setSoftness(0.5);
    setHardEdge(true);
}

void HairBrush::setRadius(double radius) {
    radius_ = radius;
    shape_ = BrushDiscs::shapeForRadius(radius);
}

CGContextRef HairBrush::createBitmapContext() const {
    return BrushDiscs::createBitmapContext(shape_, radius_);
}

void HairBrush::disposeBitmapContext(CGContextRef& context) const {
    context.reset();
}

std::shared_ptr<UIImage> HairBrush::createShapeImage() const {
    CGContextRef context = createBitmapContext();
    if (!context) return nullptr;
    const double softness = BrushDiscs::clampedSoftness(softness_);
    // Whole-pixel rings: softness 1 reaches in to radius 1, 0 keeps only the outer ring.
    const double outer = std::ceil(radius_);
    const double inner = std::ceil(softness * (0.5 - radius_) + radius_);
    // Each ring gets an equal share of full opacity. With the constructor's radius 10 and softness
    // 0.5, outer is 10 and inner is ceil(5.25) = 6, so five discs are drawn at 1/5 each, inset 0
    // to 4 pixels.
    const float discAlpha = float(1 / (outer - inner + 1));
    std::vector<BrushDiscs::Disc> discs;
    for (double r = outer; r >= inner; r -= 1)
        discs.push_back({outer - r, float((2 * r) / (2 * outer))});
    auto image = BrushDiscs::fill(context, shape_, UIColor::whiteColor(), hardEdge_, discAlpha, discs);
    disposeBitmapContext(context);
    return image;
}
