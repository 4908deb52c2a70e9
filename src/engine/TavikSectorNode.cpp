/*
 * Computes closed ring-sector outlines around the origin and sets them as the shape's path. The
 * two path functions only work out the arcs' end angles; ringPath does the drawing for both.
 */
#include "engine/TavikSectorNode.h"

#include <cmath>

namespace {

// Outer arc from a0 up to a1, line in, inner arc from b1 down to b0, closed.
CGPath ringPath(CGFloat ri, CGFloat ro, CGFloat a0, CGFloat a1, CGFloat b0, CGFloat b1) {
    CGPath path = CGPathCreateMutable();
    CGPathAddArc(path, nullptr, 0, 0, ro, a0, a1, false);
    CGPathAddLineToPoint(path, nullptr, ri * std::cos(b1), ri * std::sin(b1));
    CGPathAddArc(path, nullptr, 0, 0, ri, b1, b0, true);
    CGPathCloseSubpath(path);
    return path;
}

} // namespace

CGPath TavikSectorNode::pathWithInnerRadius(CGFloat innerRadius, CGFloat outerRadius, CGFloat angle) {
    return ringPath(innerRadius, outerRadius, 0, angle, 0, angle);
}

CGPath TavikSectorNode::pathWithInnerRadius(CGFloat innerRadius, CGFloat outerRadius, CGFloat angle,
                                            CGFloat extend) {
    const CGFloat half = angle / 2;
    // A point on radius r turned inward by asin(extend / r) lies extend away from the sector's
    // edge line, so the inner arc gives up more angle. With radii 50 and 100, angle pi/2 and
    // extend 10, outer is 0.785 - 0.100 = 0.685 and inner 0.785 - 0.201 = 0.584.
    const CGFloat outer = half - std::asin(extend / outerRadius);
    const CGFloat inner = half - std::asin(extend / innerRadius);
    return ringPath(innerRadius, outerRadius, -outer, outer, -inner, inner);
}

bool TavikSectorNode::initWithInnerRadius(CGFloat innerRadius, CGFloat outerRadius, CGFloat angle) {
    setPath(pathWithInnerRadius(innerRadius, outerRadius, angle));
    return true;
}

bool TavikSectorNode::initWithInnerRadius(CGFloat innerRadius, CGFloat outerRadius, CGFloat angle,
                                          CGFloat extend) {
    setPath(pathWithInnerRadius(innerRadius, outerRadius, angle, extend));
    return true;
}
