/*
 * Builds vector paths out of move, line, curve and close elements and answers geometric questions
 * about them. The shape functions break rectangles, ellipses and arcs into elements, run the
 * points through the optional matrix and hand them to CGPath::append, so stored points are already
 * transformed. The outline bounds and the hit test work on polylines from CGPath::flattened, which
 * relies on the element order that append keeps.
 */
#include "platform/graphics/CGPath.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

// Control-point distance for a quarter circle drawn as one cubic.
constexpr CGFloat kKappa = 0.5522847498307936;

CGPoint apply(const CGAffineTransform* m, CGFloat x, CGFloat y) {
    return m ? CGPointApplyAffineTransform(CGPointMake(x, y), *m) : CGPointMake(x, y);
}

int pointCount(CGPathElementType type) {
    switch (type) {
    case CGPathElementType::MoveToPoint:
    case CGPathElementType::AddLineToPoint:
        return 1;
    case CGPathElementType::AddQuadCurveToPoint:
        return 2;
    case CGPathElementType::AddCurveToPoint:
        return 3;
    case CGPathElementType::CloseSubpath:
        return 0;
    }
    return 0;
}

CGPathElement element(CGPathElementType type, CGPoint a = {}, CGPoint b = {}, CGPoint c = {}) {
    CGPathElement e;
    e.type = type;
    e.points[0] = a;
    e.points[1] = b;
    e.points[2] = c;
    return e;
}

CGFloat length(CGFloat x, CGFloat y) {
    return std::sqrt(x * x + y * y);
}

// One arc of at most a quarter turn, as a cubic, in the circle's own space.
void addArcSegment(CGPath& path, const CGAffineTransform* m, CGFloat cx, CGFloat cy, CGFloat r, CGFloat a0,
                   CGFloat a1) {
    // A quarter turn gives 4/3 * tan(22.5 degrees) = 0.5523, the same as kKappa. A negative sweep
    // makes k negative and so turns the handles round. The start point isn't added: the path must
    // already stand there.
    const CGFloat k = 4.0 / 3.0 * std::tan((a1 - a0) / 4);
    const CGFloat c0 = std::cos(a0), s0 = std::sin(a0), c1 = std::cos(a1), s1 = std::sin(a1);
    path.append(element(
        CGPathElementType::AddCurveToPoint, apply(m, cx + r * (c0 - k * s0), cy + r * (s0 + k * c0)),
        apply(m, cx + r * (c1 + k * s1), cy + r * (s1 - k * c1)), apply(m, cx + r * c1, cy + r * s1)));
}

void flattenQuad(std::vector<CGPoint>& out, CGPoint p0, CGPoint p1, CGPoint p2, CGFloat tolerance) {
    // Split into n equal steps, a quadratic strays from its chords by at most dd / (4 * n * n).
    // Points (0,0), (50,100), (100,0) give dd = 200, so a tolerance of 0.25 needs 15 steps. The
    // cap of 1000 wins over the tolerance.
    const CGFloat dd = length(p0.x - 2 * p1.x + p2.x, p0.y - 2 * p1.y + p2.y);
    const int n = std::clamp(int(std::ceil(std::sqrt(dd / (4 * tolerance)))), 1, 1000);
    // Starts at 1 because the caller has already stored p0. At i = n, u is 0 and the end point
    // comes out exact, as the closing test in flattened needs.
    for (int i = 1; i <= n; ++i) {
        const CGFloat t = CGFloat(i) / n, u = 1 - t;
        out.push_back(
            {u * u * p0.x + 2 * u * t * p1.x + t * t * p2.x, u * u * p0.y + 2 * u * t * p1.y + t * t * p2.y});
    }
}

void flattenCubic(std::vector<CGPoint>& out, CGPoint p0, CGPoint p1, CGPoint p2, CGPoint p3,
                  CGFloat tolerance) {
    // The larger second difference bounds the bend; the chord error is at most 0.75 * dd / (n *
    // n).
    const CGFloat dd = std::max(length(p0.x - 2 * p1.x + p2.x, p0.y - 2 * p1.y + p2.y),
                                length(p1.x - 2 * p2.x + p3.x, p1.y - 2 * p2.y + p3.y));
    const int n = std::clamp(int(std::ceil(std::sqrt(0.75 * dd / tolerance))), 1, 1000);
    for (int i = 1; i <= n; ++i) {
        const CGFloat t = CGFloat(i) / n, u = 1 - t;
        const CGFloat a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
        out.push_back({a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y});
    }
}

CGRect boxOf(const std::vector<CGPoint>& points) {
    if (points.empty()) return CGRectNull;
    CGFloat minX = points[0].x, maxX = minX, minY = points[0].y, maxY = minY;
    for (const auto& p : points) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return CGRectMake(minX, minY, maxX - minX, maxY - minY);
}

} // namespace

bool CGPathElement::operator==(const CGPathElement& other) const {
    if (type != other.type) return false;
    for (int i = 0; i < pointCount(type); ++i)
        if (!(points[i] == other.points[i])) return false;
    return true;
}

// Keeps the list well formed: a close never comes first, and a segment follows a move or another
// segment. The implicit moves go through append itself so that subpathStart_ is set for a later
// close. On an empty path, a line to (5,5) becomes a move and a line, both to (5,5).
void CGPath::append(const CGPathElement& e) {
    if (e.type == CGPathElementType::CloseSubpath) {
        // Closing nothing, or closing twice, adds nothing.
        if (elements_.empty() || elements_.back().type == CGPathElementType::CloseSubpath) return;
        elements_.push_back(e);
        current_ = subpathStart_;
        return;
    }
    if (e.type == CGPathElementType::MoveToPoint) {
        elements_.push_back(e);
        current_ = subpathStart_ = e.points[0];
        return;
    }
    // A segment needs a subpath: after a close it starts at the closed subpath's start, on an empty path at
    // the segment's own first point.
    if (elements_.empty())
        append(element(CGPathElementType::MoveToPoint, e.points[0]));
    else if (elements_.back().type == CGPathElementType::CloseSubpath)
        append(element(CGPathElementType::MoveToPoint, subpathStart_));
    elements_.push_back(e);
    // The last point used is the end point. Closes, which have none, have returned above.
    current_ = e.points[pointCount(e.type) - 1];
}

std::vector<CGPolyline> CGPath::flattened(CGFloat tolerance) const {
    // Written as a negation so that NaN also falls back to the default.
    if (!(tolerance > 0)) tolerance = 0.25;
    std::vector<CGPolyline> lines;
    // Stores a polyline of two or more points and resets `line` in either case, so a lone move
    // leaves nothing behind.
    auto finish = [&lines](CGPolyline& line) {
        if (line.points.size() >= 2) lines.push_back(std::move(line));
        line = CGPolyline{};
    };
    CGPolyline line;
    CGPoint last;
    for (const auto& e : elements_) {
        switch (e.type) {
        case CGPathElementType::MoveToPoint:
            finish(line);
            line.points.push_back(e.points[0]);
            last = e.points[0];
            break;
        case CGPathElementType::AddLineToPoint:
            line.points.push_back(e.points[0]);
            last = e.points[0];
            break;
        case CGPathElementType::AddQuadCurveToPoint:
            flattenQuad(line.points, last, e.points[0], e.points[1], tolerance);
            last = e.points[1];
            break;
        case CGPathElementType::AddCurveToPoint:
            flattenCubic(line.points, last, e.points[0], e.points[1], e.points[2], tolerance);
            last = e.points[2];
            break;
        case CGPathElementType::CloseSubpath:
            line.closed = true;
            // The closing segment is implied; drop a last point that repeats the first.
            if (line.points.size() > 1 && line.points.back() == line.points.front()) line.points.pop_back();
            // Must precede finish, which empties the line.
            if (!line.points.empty()) last = line.points.front();
            finish(line);
            break;
        }
    }
    finish(line);
    return lines;
}

CGPath CGPathCreateMutable() {
    return CGPath();
}

CGPath CGPathCreateWithRect(CGRect rect, const CGAffineTransform* m) {
    CGPath path;
    CGPathAddRect(path, m, rect);
    return path;
}

CGPath CGPathCreateWithEllipseInRect(CGRect rect, const CGAffineTransform* m) {
    CGPath path;
    CGPathAddEllipseInRect(path, m, rect);
    return path;
}

CGPath CGPathCreateWithRoundedRect(CGRect rect, CGFloat cornerWidth, CGFloat cornerHeight,
                                   const CGAffineTransform* m) {
    CGPath path;
    CGPathAddRoundedRect(path, m, rect, cornerWidth, cornerHeight);
    return path;
}

CGPath CGPathCreateCopyByTransformingPath(const CGPath& path, const CGAffineTransform* m) {
    CGPath copy;
    CGPathAddPath(copy, m, path);
    return copy;
}

void CGPathMoveToPoint(CGPath& path, const CGAffineTransform* m, CGFloat x, CGFloat y) {
    path.append(element(CGPathElementType::MoveToPoint, apply(m, x, y)));
}

void CGPathAddLineToPoint(CGPath& path, const CGAffineTransform* m, CGFloat x, CGFloat y) {
    path.append(element(CGPathElementType::AddLineToPoint, apply(m, x, y)));
}

void CGPathAddQuadCurveToPoint(CGPath& path, const CGAffineTransform* m, CGFloat cpx, CGFloat cpy, CGFloat x,
                               CGFloat y) {
    path.append(element(CGPathElementType::AddQuadCurveToPoint, apply(m, cpx, cpy), apply(m, x, y)));
}

void CGPathAddCurveToPoint(CGPath& path, const CGAffineTransform* m, CGFloat cp1x, CGFloat cp1y, CGFloat cp2x,
                           CGFloat cp2y, CGFloat x, CGFloat y) {
    path.append(element(CGPathElementType::AddCurveToPoint, apply(m, cp1x, cp1y), apply(m, cp2x, cp2y),
                        apply(m, x, y)));
}

void CGPathCloseSubpath(CGPath& path) {
    path.append(element(CGPathElementType::CloseSubpath));
}

// The rectangle isn't standardized: a single negative side reverses the winding direction, which
// matters to non-zero filling where shapes overlap.
void CGPathAddRect(CGPath& path, const CGAffineTransform* m, CGRect rect) {
    const CGFloat x = rect.origin.x, y = rect.origin.y, w = rect.size.width, h = rect.size.height;
    CGPathMoveToPoint(path, m, x, y);
    CGPathAddLineToPoint(path, m, x + w, y);
    CGPathAddLineToPoint(path, m, x + w, y + h);
    CGPathAddLineToPoint(path, m, x, y + h);
    CGPathCloseSubpath(path);
}

void CGPathAddRects(CGPath& path, const CGAffineTransform* m, const std::vector<CGRect>& rects) {
    for (const auto& r : rects)
        CGPathAddRect(path, m, r);
}

void CGPathAddLines(CGPath& path, const CGAffineTransform* m, const std::vector<CGPoint>& points) {
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (i == 0)
            CGPathMoveToPoint(path, m, points[i].x, points[i].y);
        else
            CGPathAddLineToPoint(path, m, points[i].x, points[i].y);
    }
}

void CGPathAddEllipseInRect(CGPath& path, const CGAffineTransform* m, CGRect rect) {
    rect = CGRectStandardize(rect);
    const CGFloat cx = CGRectGetMidX(rect), cy = CGRectGetMidY(rect);
    const CGFloat rx = rect.size.width / 2, ry = rect.size.height / 2;
    // Each quarter is one cubic. For a 100 x 50 rectangle at the origin kx is 27.6 and ky 13.8,
    // and the curves join at (50,50), (0,25) and (50,0).
    const CGFloat kx = rx * kKappa, ky = ry * kKappa;
    // From the right-most point, growing angle, as the platform builds it.
    CGPathMoveToPoint(path, m, cx + rx, cy);
    CGPathAddCurveToPoint(path, m, cx + rx, cy + ky, cx + kx, cy + ry, cx, cy + ry);
    CGPathAddCurveToPoint(path, m, cx - kx, cy + ry, cx - rx, cy + ky, cx - rx, cy);
    CGPathAddCurveToPoint(path, m, cx - rx, cy - ky, cx - kx, cy - ry, cx, cy - ry);
    CGPathAddCurveToPoint(path, m, cx + kx, cy - ry, cx + rx, cy - ky, cx + rx, cy);
    CGPathCloseSubpath(path);
}

void CGPathAddRoundedRect(CGPath& path, const CGAffineTransform* m, CGRect rect, CGFloat cw, CGFloat ch) {
    // Has to come before the clamps: std::clamp doesn't allow an upper bound below the lower one.
    rect = CGRectStandardize(rect);
    // A corner takes at most half a side: in a 100 x 40 rectangle, 30 x 30 corners become 30 x 20.
    cw = std::clamp(cw, 0.0, rect.size.width / 2);
    ch = std::clamp(ch, 0.0, rect.size.height / 2);
    if (cw <= 0 || ch <= 0) {
        CGPathAddRect(path, m, rect);
        return;
    }
    const CGFloat x0 = rect.origin.x, y0 = rect.origin.y, x1 = x0 + rect.size.width,
                  y1 = y0 + rect.size.height;
    // Measured from the rectangle's corner, hence 1 - kKappa: a corner 10 wide has its handle 4.48
    // away.
    const CGFloat kx = cw * (1 - kKappa), ky = ch * (1 - kKappa);
    CGPathMoveToPoint(path, m, x0 + cw, y0);
    CGPathAddLineToPoint(path, m, x1 - cw, y0);
    CGPathAddCurveToPoint(path, m, x1 - kx, y0, x1, y0 + ky, x1, y0 + ch);
    CGPathAddLineToPoint(path, m, x1, y1 - ch);
    CGPathAddCurveToPoint(path, m, x1, y1 - ky, x1 - kx, y1, x1 - cw, y1);
    CGPathAddLineToPoint(path, m, x0 + cw, y1);
    CGPathAddCurveToPoint(path, m, x0 + kx, y1, x0, y1 - ky, x0, y1 - ch);
    CGPathAddLineToPoint(path, m, x0, y0 + ch);
    CGPathAddCurveToPoint(path, m, x0, y0 + ky, x0 + kx, y0, x0 + cw, y0);
    CGPathCloseSubpath(path);
}

void CGPathAddArc(CGPath& path, const CGAffineTransform* m, CGFloat x, CGFloat y, CGFloat radius,
                  CGFloat startAngle, CGFloat endAngle, bool clockwise) {
    if (!std::isfinite(startAngle) || !std::isfinite(endAngle) || !std::isfinite(radius)) return;
    radius = std::fabs(radius);
    const CGFloat twoPi = 2 * std::numbers::pi;
    CGFloat sweep = endAngle - startAngle;
    // Sweeps are brought into one turn in the asked direction; a full turn stays a full turn.
    if (clockwise) {
        // Clockwise means decreasing angles, which looks anticlockwise on screen when y grows
        // downwards. From 0 to pi/2 the sweep becomes -3pi/2; from 0 to 2pi the remainder is 0,
        // giving -2pi.
        if (sweep > 0) sweep = std::fmod(sweep, twoPi) - twoPi;
        sweep = std::max(sweep, -twoPi);
    } else {
        if (sweep < 0) sweep = std::fmod(sweep, twoPi) + twoPi;
        sweep = std::min(sweep, twoPi);
    }
    const CGFloat sx = x + radius * std::cos(startAngle), sy = y + radius * std::sin(startAngle);
    if (path.isEmpty() || path.elements().back().type == CGPathElementType::CloseSubpath)
        CGPathMoveToPoint(path, m, sx, sy);
    else
        CGPathAddLineToPoint(path, m, sx, sy);
    // The 1e-9 keeps rounding from adding a piece, so a sweep of pi gives two segments. The
    // minimum of 1 keeps the division below valid for a zero sweep.
    const int segments = std::max(1, int(std::ceil(std::fabs(sweep) / (std::numbers::pi / 2) - 1e-9)));
    const CGFloat step = sweep / segments;
    // Comes after the move or line, so a degenerate arc still leaves its start point in the path.
    if (radius == 0 || sweep == 0) return;
    for (int i = 0; i < segments; ++i)
        addArcSegment(path, m, x, y, radius, startAngle + i * step, startAngle + (i + 1) * step);
}

// Rounds the corner (x1,y1) between the line from the current point and the line towards (x2,y2).
// The path ends where the arc touches the second line, not at (x2,y2).
void CGPathAddArcToPoint(CGPath& path, const CGAffineTransform* m, CGFloat x1, CGFloat y1, CGFloat x2,
                         CGFloat y2, CGFloat radius) {
    // Work in the untransformed space: the current point is stored transformed.
    CGPoint p0 = path.currentPoint();
    if (m) p0 = CGPointApplyAffineTransform(p0, CGAffineTransformInvert(*m));
    if (path.isEmpty()) {
        CGPathMoveToPoint(path, m, x1, y1);
        return;
    }
    const CGFloat ax = p0.x - x1, ay = p0.y - y1, bx = x2 - x1, by = y2 - y1;
    const CGFloat la = length(ax, ay), lb = length(bx, by);
    const CGFloat cross = ax * by - ay * bx;
    // cross is la * lb times the sine of the corner angle, up to sign, so the limit doesn't depend
    // on the lengths. Past this test tan, sin and bisL below are not zero.
    if (radius <= 0 || la == 0 || lb == 0 || std::fabs(cross) < 1e-12 * la * lb) {
        CGPathAddLineToPoint(path, m, x1, y1);
        return;
    }
    const CGFloat cosTheta = (ax * bx + ay * by) / (la * lb);
    const CGFloat theta = std::acos(std::clamp(cosTheta, -1.0, 1.0)); // angle between the two lines
    // Distance from the corner to where the arc touches each line, not limited by their lengths.
    // From (0,0) round (10,0) towards (10,10) with radius 5, theta is pi/2, the distance 5, the
    // touching points (5,0) and (10,5), the centre (5,5).
    const CGFloat tangentDistance = radius / std::tan(theta / 2);
    const CGPoint t0{x1 + ax / la * tangentDistance, y1 + ay / la * tangentDistance};
    const CGPoint t1{x1 + bx / lb * tangentDistance, y1 + by / lb * tangentDistance};
    // The centre lies along the bisector, radius / sin(theta/2) from the corner.
    const CGFloat bisX = ax / la + bx / lb, bisY = ay / la + by / lb, bisL = length(bisX, bisY);
    const CGFloat centreDistance = radius / std::sin(theta / 2);
    const CGPoint centre{x1 + bisX / bisL * centreDistance, y1 + bisY / bisL * centreDistance};
    // In that example a0 is -pi/2, a1 is 0 and cross is -100, so the arc sweeps +pi/2.
    // CGPathAddArc also adds the line to t0.
    const CGFloat a0 = std::atan2(t0.y - centre.y, t0.x - centre.x);
    const CGFloat a1 = std::atan2(t1.y - centre.y, t1.x - centre.x);
    // Turning from the first line to the second decides the arc's direction.
    CGPathAddArc(path, m, centre.x, centre.y, radius, a0, a1, cross > 0);
}

void CGPathAddPath(CGPath& path, const CGAffineTransform* m, const CGPath& other) {
    for (const auto& e : other.elements()) {
        CGPathElement t = e;
        for (int i = 0; i < pointCount(e.type); ++i)
            if (m) t.points[i] = CGPointApplyAffineTransform(e.points[i], *m);
        path.append(t);
    }
}

bool CGPathIsEmpty(const CGPath& path) {
    return path.isEmpty();
}

CGPoint CGPathGetCurrentPoint(const CGPath& path) {
    return path.currentPoint();
}

// Includes control points, so the box may exceed the drawn curve: the quadratic (0,0), (50,100),
// (100,0) gives a height of 100 but rises only to 50.
CGRect CGPathGetBoundingBox(const CGPath& path) {
    std::vector<CGPoint> points;
    for (const auto& e : path.elements())
        for (int i = 0; i < pointCount(e.type); ++i)
            points.push_back(e.points[i]);
    return boxOf(points);
}

// Bounds of the outline itself, taken from points on the curves, so it may fall short by about the
// 0.01 tolerance. Lone moves count only when flattening leaves no points.
CGRect CGPathGetPathBoundingBox(const CGPath& path) {
    std::vector<CGPoint> points;
    for (const auto& line : path.flattened(0.01))
        points.insert(points.end(), line.points.begin(), line.points.end());
    // A lone move still has a position.
    if (points.empty())
        for (const auto& e : path.elements())
            if (e.type == CGPathElementType::MoveToPoint) points.push_back(e.points[0]);
    return boxOf(points);
}

// Counts the edges met by a ray from the point towards growing x. In a 10 x 10 rectangle at the
// origin, (5,5) meets only the right edge: winding 1, inside. The matrix moves the path, not the
// point.
bool CGPathContainsPoint(const CGPath& path, const CGAffineTransform* m, CGPoint point, bool eoFill) {
    const CGPath shape = m ? CGPathCreateCopyByTransformingPath(path, m) : path;
    int winding = 0, crossings = 0;
    for (const auto& line : shape.flattened(0.1)) {
        const auto& pts = line.points;
        // Filling closes every subpath.
        for (std::size_t i = 0; i < pts.size(); ++i) {
            const CGPoint a = pts[i], b = pts[(i + 1) % pts.size()];
            // Half-open test: a corner where the outline passes through the ray counts once, and
            // horizontal edges are skipped, which keeps b.y - a.y from being zero below.
            if ((a.y <= point.y) != (b.y <= point.y)) {
                const CGFloat x = a.x + (point.y - a.y) / (b.y - a.y) * (b.x - a.x);
                // Strict, so a rectangle owns its left and top edges only: for 10 x 10 at the
                // origin, (0,0) is inside and (10,10) outside.
                if (x > point.x) {
                    ++crossings;
                    winding += b.y > a.y ? 1 : -1;
                }
            }
        }
    }
    // Within two nested rectangles of the same direction both counts are 2: inside by winding,
    // outside by even-odd.
    return eoFill ? (crossings % 2) == 1 : winding != 0;
}
