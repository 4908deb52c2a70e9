#include "engine/TavikChordNode.h"

#include <cmath>
#include <numbers>

#include "platform/core/Log.h"

CGPath TavikChordNode::pathWithRadius(CGFloat radius, std::int64_t split, CGFloat thickness,
                                      CGFloat bottomAngle) {
    // No ring has fewer than one piece; a split of 0 would give a path of NaN points.
    if (split < 1) {
        TLOG_ERROR("[TavikChordNode] split must be at least 1: {}", split);
        return CGPathCreateMutable();
    }
    const CGFloat phi = std::numbers::pi / CGFloat(split);
    const CGFloat s = std::sin(phi), c = std::cos(phi);
    // Each side leans in by thickness / tan(bottomAngle) over the piece's height.
    const CGFloat topHalf = s * radius - thickness / std::tan(bottomAngle);
    CGPath path = CGPathCreateMutable();
    CGPathMoveToPoint(path, nullptr, -s * radius, -c * radius);
    CGPathAddLineToPoint(path, nullptr, s * radius, -c * radius);
    CGPathAddLineToPoint(path, nullptr, topHalf, thickness - c * radius);
    CGPathAddLineToPoint(path, nullptr, -topHalf, thickness - c * radius);
    CGPathCloseSubpath(path);
    return path;
}

bool TavikChordNode::initWithRadius(CGFloat radius, std::int64_t split, CGFloat thickness,
                                    CGFloat bottomAngle) {
    setPath(pathWithRadius(radius, split, thickness, bottomAngle));
    return true;
}
