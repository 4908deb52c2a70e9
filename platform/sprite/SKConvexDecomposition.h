#pragma once
// Splits a simple polygon into convex pieces of at most a given number of vertices: ear clipping into
// triangles, then greedy merging of neighbours while the result stays convex.

#include <cstddef>
#include <vector>

#include "platform/graphics/Geometry.h"

class SKConvexDecomposition {
public:
    // Counter-clockwise pieces. Nearly coincident points and collinear runs are dropped first; an outline
    // with fewer than three useful points gives no piece.
    static std::vector<std::vector<CGPoint>> decompose(std::vector<CGPoint> outline,
                                                       std::size_t maxVertices = 8);
    // Twice the signed area (positive when counter-clockwise).
    static CGFloat signedArea2(const std::vector<CGPoint>& polygon);
    static bool isConvex(const std::vector<CGPoint>& polygon);
    // Convex hull, counter-clockwise.
    static std::vector<CGPoint> convexHull(std::vector<CGPoint> points);
    // Removes points within `weld` of their predecessor and points on a straight line.
    static std::vector<CGPoint> clean(const std::vector<CGPoint>& outline, CGFloat weld);
};
