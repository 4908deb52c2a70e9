/*
 * Builds the guide as a single path from the size of the bounds and strokes it once; the origin of
 * the bounds is not used, so drawing starts at the context's own zero point.
 */
#include "editing/GridView/Internal/PSDecoratePhotoEditAuxiliaryLineLayer.h"

void PSDecoratePhotoEditAuxiliaryLineLayer::drawInContext(const CGContextRef& context) const {
    const CGFloat w = bounds_.size.width, h = bounds_.size.height;
    CGContextSetShouldAntialias(context, true);
    CGContextSetLineWidth(context, 1);
    CGContextSetStrokeColorWithColor(context, UIColor::whiteColor());
    CGContextBeginPath(context);
    for (CGFloat y : {h / 3, 2 * h / 3}) {
        CGContextMoveToPoint(context, 0, y);
        CGContextAddLineToPoint(context, w, y);
    }
    for (CGFloat x : {w / 3, 2 * w / 3}) {
        CGContextMoveToPoint(context, x, 0);
        CGContextAddLineToPoint(context, x, h);
    }
    // The inset keeps the 1-point stroke, centred on its path, wholly inside the bounds.
    CGContextAddRect(context, CGRectInset(CGRectMake(0, 0, w, h), 1, 1));
    CGContextStrokePath(context);
}
