/*
 * Computes plane geometry from the arguments alone and keeps no state between calls. The functions
 * build on one another: crossAngle takes its size from intersectAngle and its side from the sign
 * of the cross product, and the enclosing rect starts from the inscribed one and enlarges it.
 * Floating-point divisors are not checked, so a zero size or vector comes out as infinity or NaN
 * rather than as an error.
 */
#include "foundation/GeometryMath.h"

#include "platform/core/Log.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// The squares are summed in CGFloat and only the total is narrowed, so the coordinates themselves
// are not rounded first.
CGFloat lengthInSinglePrecision(CGPoint v) {
    return std::sqrt(float(v.x * v.x + v.y * v.y));
}

CGPoint minus(CGPoint a, CGPoint b) {
    return {a.x - b.x, a.y - b.y};
}

} // namespace

CGFloat GeometryMath::intersectAngle(CGPoint u, CGPoint v) {
    const CGFloat cosine = dotProduct(u, v) / lengthInSinglePrecision(u) / lengthInSinglePrecision(v);
    // Lengths rounded to single precision can push the quotient of parallel vectors just past 1, where the
    // arc cosine has no value; the angle there is 0 or pi. (NaN from a zero vector stays NaN.)
    return std::acos(std::isnan(cosine) ? cosine : std::clamp(cosine, -1.0, 1.0));
}

// intersectAngle cannot tell the two sides of u apart; the sign of the cross product can. For u =
// (1, 0), v = (0, 1) gives pi/2, while v = (0, -1) has cross product -1 and gives 2 pi - pi/2 = 3
// pi/2. Parallel vectors have product 0 and keep 0 or pi.
CGFloat GeometryMath::crossAngle(CGPoint u, CGPoint v) {
    const CGFloat angle = intersectAngle(u, v);
    return crossProduct(u, v) >= 0 ? angle : 2 * std::numbers::pi - angle;
}

bool GeometryMath::isPointBetween(CGPoint p, CGPoint q, CGPoint r) {
    const CGPoint segment = minus(r, q);
    // One test per end. With q = (0, 0), r = (10, 0), the point (4, 7) gives 40 and 60 and passes
    // however far off the line it is; (12, 0) gives 120 and -20 and fails.
    return dotProduct(segment, minus(p, q)) >= 0 && dotProduct(segment, minus(r, p)) >= 0;
}

bool GeometryMath::isPointExceed(CGPoint p, CGPoint q, CGPoint r) {
    // With r = (0, 0) and q = (10, 0), p = (12, 0) gives (-10)(-2) = 20, beyond the limit; p = (8,
    // 0) gives -20, short of it.
    return dotProduct(minus(r, q), minus(q, p)) >= 0;
}

CGFloat GeometryMath::areaForPointA(CGPoint a, CGPoint b, CGPoint c) {
    // Half the cross product of the sides leaving c: (0, 0), (4, 0), (0, 3) gives 12 * 0.5 = 6,
    // and swapping two corners flips the sign.
    return ((a.x - c.x) * (b.y - c.y) - (a.y - c.y) * (b.x - c.x)) * 0.5;
}

CGFloat GeometryMath::distanceBetween(CGPoint p, CGPoint destPoint) {
    return lengthInSinglePrecision(minus(destPoint, p));
}

CGPoint GeometryMath::scalePoint(CGPoint p, CGSize previousSize, CGSize currentSize) {
    return {p.x * currentSize.width / previousSize.width, p.y * currentSize.height / previousSize.height};
}

CGFloat GeometryMath::rotationFromPoint(CGPoint from, CGPoint toPoint, CGPoint centerPoint) {
    // atan2 gets x before y, so angles are measured from the +y axis towards +x. They therefore
    // shrink clockwise on a y-down screen, which is why the result is from minus to. The
    // difference is not wrapped into one turn.
    const float fromAngle = std::atan2(float(from.x - centerPoint.x), float(from.y - centerPoint.y));
    const float toAngle = std::atan2(float(toPoint.x - centerPoint.x), float(toPoint.y - centerPoint.y));
    return CGFloat(fromAngle) - CGFloat(toAngle);
}

CGFloat GeometryMath::rotationFromTransform(const CGAffineTransform& transform) {
    // A rotation holds its cosine in a and its sine in b; a uniform positive scale multiplies both
    // and cancels out.
    return std::atan2(float(transform.b), float(transform.a));
}

CGRect GeometryMath::makeRectWithAspectRatioInsideRect(CGSize aspectRatio, CGRect boundingRect) {
    // The tighter side decides: 2:1 inside 100 x 100 gives min(50, 100) = 50, hence 100 x 50.
    const CGFloat scale =
        std::min(boundingRect.size.width / aspectRatio.width, boundingRect.size.height / aspectRatio.height);
    const CGSize size{aspectRatio.width * scale, aspectRatio.height * scale};
    return {{CGRectGetMidX(boundingRect) - size.width / 2, CGRectGetMidY(boundingRect) - size.height / 2},
            size};
}

CGRect GeometryMath::makeRectWithAspectRatioOutsideRect(CGSize aspectRatio, CGRect innerRect) {
    const CGRect inner = CGRectIntegral(innerRect);
    const CGRect fit = CGRectIntegral(makeRectWithAspectRatioInsideRect(aspectRatio, inner));
    CGSize size;
    // Equal widths mean the fit is limited by width, so it is scaled up until its height reaches
    // the inner one; otherwise its width is. For 2:1 around 100 x 100 the fit is 100 x 50 and the
    // result 200 x 100, starting 50 to the left.
    if (fit.size.width == inner.size.width) {
        size = {fit.size.width * inner.size.height / fit.size.height, inner.size.height};
    } else {
        size = {inner.size.width, fit.size.height * inner.size.width / fit.size.width};
    }
    const CGRect outside{{CGRectGetMidX(inner) - size.width / 2, CGRectGetMidY(inner) - size.height / 2},
                         size};
    TLOG_INFO("ratio={:f}, innerRect={}, outsideRect={}", aspectRatio.width / aspectRatio.height,
              NSStringFromCGRect(inner), NSStringFromCGRect(outside));
    return outside;
}

CGRect GeometryMath::swapWidthAndHeight(CGRect rect) {
    return {rect.origin, {rect.size.height, rect.size.width}};
}

// The inverse of subOriginWithSource for the same source; only the origin of source matters.
CGRect GeometryMath::addOriginWithSource(CGRect source, CGRect andDest) {
    return {{andDest.origin.x + source.origin.x, andDest.origin.y + source.origin.y}, andDest.size};
}

CGRect GeometryMath::subOriginWithSource(CGRect source, CGRect andDest) {
    return {{andDest.origin.x - source.origin.x, andDest.origin.y - source.origin.y}, andDest.size};
}

CGSize GeometryMath::scaleOriginalSize(CGSize originalSize, CGSize toSize, bool withFit,
                                       bool scaleSmallImage) {
    const CGFloat w = originalSize.width, h = originalSize.height;
    const CGFloat W = toSize.width, H = toSize.height;
    // Both sides must fit for the early return; an image too large in just one direction is still
    // scaled.
    if (w <= W && h <= H && !scaleSmallImage) return originalSize;
    const CGFloat ratio = w / h;
    const CGFloat targetRatio = W / H;
    // Fit keeps the whole image inside; fill covers the target and lets the excess stick out.
    if (withFit) return ratio >= targetRatio ? CGSize{W, W / ratio} : CGSize{H * ratio, H};
    // The branches mirror those of fit. For 400 x 200 into 100 x 100 the ratios are 2 and 1: fit
    // gives 100 x 50, fill 200 x 100.
    return ratio >= targetRatio ? CGSize{H * ratio, H} : CGSize{W, W / ratio};
}

CGRect GeometryMath::makeSquare(CGFloat x, CGFloat y, CGFloat size) {
    return CGRectMake(x - size * 0.5, y - size * 0.5, size, size);
}

CGFloat GeometryMath::getHypotenuse(CGRect rect) {
    return std::sqrt(rect.size.width * rect.size.width + rect.size.height * rect.size.height);
}

// The cosine of the diagonal's angle to the horizontal, as getHeightRate is its sine: a 3 x 4 rect
// gives 0.6 and 0.8.
CGFloat GeometryMath::getWidthRate(CGRect rect) {
    return rect.size.width / getHypotenuse(rect);
}

CGFloat GeometryMath::getHeightRate(CGRect rect) {
    return rect.size.height / getHypotenuse(rect);
}

// The left edge stays in place, so the change shows on the right and the centre moves.
CGRect GeometryMath::changeRectWidth(CGRect rect, CGFloat width) {
    return CGRectMake(CGRectGetMinX(rect), CGRectGetMinY(rect), width, rect.size.height);
}

CGRect GeometryMath::changeRectHeight(CGRect rect, CGFloat height) {
    return CGRectMake(CGRectGetMinX(rect), CGRectGetMinY(rect), rect.size.width, height);
}

CGPath GeometryMath::makeCircleAtLocation(CGPoint location, CGFloat radius) {
    CGPath path = CGPathCreateMutable();
    // Clockwise on a y-down screen is the direction of growing angles.
    CGPathAddArc(path, nullptr, location.x, location.y, radius, 0, 2 * std::numbers::pi, false);
    return path;
}

std::int32_t GeometryMath::getRandomNumber(std::int32_t from, std::int32_t to) {
    // Unsigned arithmetic wraps where a signed difference could overflow. From -2 to 3 the range
    // is 6, offsets run 0 to 5, and adding them to the wrapped -2 lands on -2 to 3. The bounds are
    // not swapped, so from must not exceed to.
    const std::uint32_t range = std::uint32_t(to) - std::uint32_t(from) + 1;
    // The full 32-bit range wraps to 0: every 32-bit value is then in range.
    const std::uint32_t offset = range == 0 ? arc4random() : arc4random() % range;
    return std::int32_t(std::uint32_t(from) + offset);
}
