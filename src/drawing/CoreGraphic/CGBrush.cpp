/*
 * Holds the brush settings and turns them into a list of shrinking discs for BrushDiscs::fill.
 * setRadius rebuilds the circle at once; the other settings are only read when createShapeImage
 * runs.
 */
#include "drawing/CoreGraphic/CGBrush.h"

#include <cmath>

#include "drawing/CoreGraphic/BrushDiscs.h"
#include "platform/graphics/UIImage.h"

CGBrush::CGBrush() {
    // Goes through the setter so that the radius and the circle start in step.
    setRadius(32);
}

CGBrush& CGBrush::sharedInstance() {
    static CGBrush brush;
    return brush;
}

void CGBrush::setRadius(double radius) {
    radius_ = radius;
    shape_ = BrushDiscs::shapeForRadius(radius);
}

CGContextRef CGBrush::createBitmapContext() const {
    return BrushDiscs::createBitmapContext(shape_, radius_);
}

void CGBrush::disposeBitmapContext(CGContextRef& context) const {
    context.reset();
}

std::shared_ptr<UIImage> CGBrush::createShapeImage() const {
    CGContextRef context = createBitmapContext();
    if (!context) return nullptr;
    const double softness = BrushDiscs::clampedSoftness(softness_);
    // Softness 1 reaches in to half a pixel, 0 keeps only the outer disc.
    const double inner = softness * 0.5 + (1 - softness) * radius_;
    // One over the number of discs the loop below makes. Radius 4 and softness 0.5 give an inner
    // radius of 2.25, so discs of radius 4 and 3, each at 0.5.
    const float discAlpha = float(1 / (std::trunc(radius_ - inner) + 1));
    std::vector<BrushDiscs::Disc> discs;
    for (double r = radius_; r >= inner; r -= 1)
        discs.push_back({radius_ - r, float(r / radius_)});
    auto image = BrushDiscs::fill(context, shape_, color_, hardEdge_, discAlpha, discs);
    disposeBitmapContext(context);
    return image;
}
