/*
 * Splits a polygon outline into convex pieces of limited size. decompose cleans the outline, makes
 * it counter-clockwise and returns it whole if it already fits; otherwise it cuts the outline into
 * triangles and joins neighbours back together while they stay convex. The triangles are lists of
 * indices into the cleaned points, so shared edges are matched exactly rather than by comparing
 * coordinates. The convex hull is a separate service that decompose does not use.
 */
#include "platform/sprite/SKConvexDecomposition.h"

#include <algorithm>
#include <cmath>

namespace {
// Twice the signed area of the triangle o, a, b: positive for a counter-clockwise turn, zero for a
// straight line. For (0,0), (1,0), (1,1) it is 1.
CGFloat cross(CGPoint o, CGPoint a, CGPoint b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Needs a counter-clockwise triangle. Points on the border count as inside, so an ear that touches
// another corner is refused.
bool pointInTriangle(CGPoint p, CGPoint a, CGPoint b, CGPoint c) {
    const CGFloat d1 = cross(a, b, p);
    const CGFloat d2 = cross(b, c, p);
    const CGFloat d3 = cross(c, a, p);
    return d1 >= 0 && d2 >= 0 && d3 >= 0;
}

constexpr CGFloat kCollinear = 1e-9;
} // namespace

// Shoelace sum, twice the area: 2 for a counter-clockwise unit square, -2 for a clockwise one.
CGFloat SKConvexDecomposition::signedArea2(const std::vector<CGPoint>& polygon) {
    CGFloat sum = 0;
    for (std::size_t i = 0, n = polygon.size(); i < n; ++i) {
        const CGPoint& a = polygon[i];
        const CGPoint& b = polygon[(i + 1) % n];
        sum += a.x * b.y - b.x * a.y;
    }
    return sum;
}

// Looks for a right turn at each corner, so the outline must be counter-clockwise; straight
// corners pass.
bool SKConvexDecomposition::isConvex(const std::vector<CGPoint>& polygon) {
    const std::size_t n = polygon.size();
    if (n < 3) {
        return false;
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (cross(polygon[i], polygon[(i + 1) % n], polygon[(i + 2) % n]) < -kCollinear) {
            return false;
        }
    }
    return true;
}

std::vector<CGPoint> SKConvexDecomposition::clean(const std::vector<CGPoint>& outline, CGFloat weld) {
    std::vector<CGPoint> points;
    for (const CGPoint& p : outline) {
        if (points.empty() || std::hypot(p.x - points.back().x, p.y - points.back().y) > weld) {
            points.push_back(p);
        }
    }
    // The outline is a ring, so points at the end that repeat the first one are dropped too.
    while (points.size() > 1 &&
           std::hypot(points.front().x - points.back().x, points.front().y - points.back().y) <= weld) {
        points.pop_back();
    }
    bool changed = true;
    while (changed && points.size() >= 3) {
        changed = false;
        for (std::size_t i = 0; i < points.size(); ++i) {
            const std::size_t n = points.size();
            const CGPoint& prev = points[(i + n - 1) % n];
            const CGPoint& next = points[(i + 1) % n];
            const CGFloat len = std::hypot(next.x - prev.x, next.y - prev.y);
            // The cross product divided by len is the corner's distance from the line between its
            // neighbours, so for len of 1 or more this drops corners within 1e-6 of that line. The
            // scan restarts after each removal because the neighbours have changed and the
            // references are stale.
            if (std::fabs(cross(prev, points[i], next)) <= 1e-6 * std::max(CGFloat(1), len)) {
                points.erase(points.begin() + std::ptrdiff_t(i));
                changed = true;
                break;
            }
        }
    }
    return points;
}

// Monotone chain: after sorting by x, then y, one pass builds the lower edge left to right and a
// second builds the upper edge back. Corners that do not turn left are popped, so the hull is
// counter-clockwise without straight points. Fewer than three points come back sorted.
std::vector<CGPoint> SKConvexDecomposition::convexHull(std::vector<CGPoint> points) {
    std::sort(points.begin(), points.end(),
              [](CGPoint a, CGPoint b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    if (points.size() < 3) {
        return points;
    }
    std::vector<CGPoint> hull(2 * points.size());
    std::size_t k = 0;
    for (const CGPoint& p : points) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], p) <= 0) {
            --k;
        }
        hull[k++] = p;
    }
    // The limit t keeps this pass from popping the finished lower edge. The first index used is
    // the one before the rightmost point, which is already in the hull.
    for (std::size_t i = points.size() - 1, t = k + 1; i-- > 0;) {
        while (k >= t && cross(hull[k - 2], hull[k - 1], points[i]) <= 0) {
            --k;
        }
        hull[k++] = points[i];
    }
    // The second pass ends on the starting point again, so that repeat is cut off.
    hull.resize(k - 1);
    return hull;
}

namespace {
using Indices = std::vector<std::size_t>;

std::vector<CGPoint> pointsOf(const std::vector<CGPoint>& points, const Indices& poly) {
    std::vector<CGPoint> out;
    for (std::size_t i : poly) {
        out.push_back(points[i]);
    }
    return out;
}

// Ear clipping over indices of a counter-clockwise outline; a self-intersecting one keeps what was clipped.
std::vector<Indices> clipEars(const std::vector<CGPoint>& points) {
    Indices remaining(points.size());
    for (std::size_t i = 0; i < remaining.size(); ++i) {
        remaining[i] = i;
    }
    std::vector<Indices> polys;
    std::size_t guard = 0;
    while (remaining.size() > 3 && guard < points.size() * points.size()) {
        ++guard;
        bool clipped = false;
        const std::size_t n = remaining.size();
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t ia = remaining[(i + n - 1) % n];
            const std::size_t ib = remaining[i];
            const std::size_t ic = remaining[(i + 1) % n];
            const CGPoint a = points[ia], b = points[ib], c = points[ic];
            if (cross(a, b, c) <= kCollinear) {
                continue; // reflex or flat corner
            }
            // Another corner inside the triangle means that cutting from a to c could cross the
            // outline.
            bool inside = false;
            for (std::size_t j = 0; j < n && !inside; ++j) {
                const std::size_t ij = remaining[j];
                if (ij != ia && ij != ib && ij != ic && pointInTriangle(points[ij], a, b, c)) {
                    inside = true;
                }
            }
            if (inside) {
                continue;
            }
            polys.push_back({ia, ib, ic});
            // Removing the tip makes a to c an edge of what remains, so a later piece holds that
            // edge in the opposite direction. A simple outline of six corners gives three ears and
            // a final triangle.
            remaining.erase(remaining.begin() + std::ptrdiff_t(i));
            clipped = true;
            break;
        }
        if (!clipped) {
            break;
        }
    }
    if (remaining.size() == 3 &&
        cross(points[remaining[0]], points[remaining[1]], points[remaining[2]]) > kCollinear) {
        polys.push_back(remaining);
    }
    return polys;
}

// Joins polys[i] and polys[j] when they share an edge and their union stays convex; true when joined.
bool joinAlongSharedEdge(const std::vector<CGPoint>& points, std::vector<Indices>& polys, std::size_t i,
                         std::size_t j) {
    // Both pieces run counter-clockwise, so an edge they share appears as u, v in one and v, u in
    // the other. Joining {0,1,2} and {0,2,3} gives {0,1,2,3}.
    const auto& p = polys[i];
    const auto& q = polys[j];
    for (std::size_t a = 0; a < p.size(); ++a) {
        const std::size_t u = p[a], v = p[(a + 1) % p.size()];
        for (std::size_t b = 0; b < q.size(); ++b) {
            if (q[b] != v || q[(b + 1) % q.size()] != u) {
                continue;
            }
            // p: ... u v ...; q: ... v u ... -> p up to u, then q from after u round to before v.
            Indices joined;
            for (std::size_t k = 0; k < p.size(); ++k) {
                joined.push_back(p[(a + 1 + k) % p.size()]); // starts at v, ends at u
            }
            // Starts at 2 because v and u are already in the joined list.
            for (std::size_t k = 2; k < q.size(); ++k) {
                joined.push_back(q[(b + k) % q.size()]);
            }
            if (!SKConvexDecomposition::isConvex(pointsOf(points, joined))) {
                break;
            }
            // p and q refer into polys and must not be used from here on. As j is greater than i,
            // the erase does not move the joined piece.
            polys[i] = std::move(joined);
            polys.erase(polys.begin() + std::ptrdiff_t(j));
            return true;
        }
    }
    return false;
}

// Merges neighbours that share an edge while the union stays convex and small enough.
void mergeNeighbours(const std::vector<CGPoint>& points, std::vector<Indices>& polys,
                     std::size_t maxVertices) {
    bool merged = true;
    while (merged) {
        merged = false;
        for (std::size_t i = 0; i < polys.size() && !merged; ++i) {
            for (std::size_t j = i + 1; j < polys.size() && !merged; ++j) {
                // The two shared corners count once, so two triangles make 3 + 3 - 2 = 4. Each
                // join removes a piece and restarts the search, as later indices have shifted.
                if (polys[i].size() + polys[j].size() - 2 > maxVertices) {
                    continue;
                }
                merged = joinAlongSharedEdge(points, polys, i, j);
            }
        }
    }
}
} // namespace

std::vector<std::vector<CGPoint>> SKConvexDecomposition::decompose(std::vector<CGPoint> outline,
                                                                   std::size_t maxVertices) {
    std::vector<std::vector<CGPoint>> pieces;
    // A triangle is the smallest possible piece, so a lower limit is raised to 3.
    maxVertices = std::max<std::size_t>(maxVertices, 3);
    std::vector<CGPoint> points = clean(outline, 0.5);
    if (points.size() < 3) {
        return pieces;
    }
    // The convexity test and the ear clipping both depend on counter-clockwise order.
    if (signedArea2(points) < 0) {
        std::reverse(points.begin(), points.end());
    }
    if (points.size() <= maxVertices && isConvex(points)) {
        pieces.push_back(points);
        return pieces;
    }
    std::vector<Indices> polys = clipEars(points);
    mergeNeighbours(points, polys, maxVertices);
    for (const auto& poly : polys) {
        pieces.push_back(pointsOf(points, poly));
    }
    return pieces;
}
