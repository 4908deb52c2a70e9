/*
 * Draws a radial gradient inside a rectangle and builds a rounded rectangle path, keeping no state
 * between calls.
 */
#include "drawing/HairColor/HairColorDrawing.h"

void HairColorDrawRadialGradient(const CGContextRef& context, const UIColor& inner, const UIColor& outer,
                                 CGRect rect, double softness) {
    // Softness 0.5 puts the middle stop at 0.05 + 0.5 = 0.55 of the radius; softness 0 puts it at
    // 1, leaving no fade.
    const CGGradient gradient =
        CGGradientCreateWithColors({inner, inner, outer}, {0, 0.1 * softness + (1 - softness), 1});
    const CGPoint centre = CGPointMake(CGRectGetMidX(rect), CGRectGetMidY(rect));
    CGContextSaveGState(context);
    CGContextClipToRect(context, rect);
    CGContextDrawRadialGradient(context, gradient, centre, 0, centre, rect.size.width / 2, 0);
    CGContextRestoreGState(context);
}

CGPath HairColorCreateRoundedRectPath(CGRect rect, CGFloat radius) {
    const CGFloat left = CGRectGetMinX(rect), right = CGRectGetMaxX(rect);
    const CGFloat top = CGRectGetMinY(rect), bottom = CGRectGetMaxY(rect);
    CGPath path;
    // Starting mid-edge lets each arc call add the straight run to its corner, and closing the
    // path draws the last half of the top edge.
    CGPathMoveToPoint(path, nullptr, CGRectGetMidX(rect), top);
    CGPathAddArcToPoint(path, nullptr, right, top, right, bottom, radius);
    CGPathAddArcToPoint(path, nullptr, right, bottom, left, bottom, radius);
    CGPathAddArcToPoint(path, nullptr, left, bottom, left, top, radius);
    CGPathAddArcToPoint(path, nullptr, left, top, right, top, radius);
    CGPathCloseSubpath(path);
    return path;
}
