#pragma once
// A path as a plain value: subpaths of move, line, quadratic, cubic and close elements.
// Arcs, ellipses and rounded rectangles are stored as cubic curves, as the platform does, so a
// consumer (shape nodes, physics bodies) only handles the five element kinds or asks for a flattening.
// Angles grow from +x towards +y; "clockwise" means decreasing angle, as in the platform's function.

#include <vector>

#include "platform/graphics/Geometry.h"

enum class CGPathElementType {
    MoveToPoint,
    AddLineToPoint,
    AddQuadCurveToPoint,
    AddCurveToPoint,
    CloseSubpath
};

struct CGPathElement {
    CGPathElementType type = CGPathElementType::MoveToPoint;
    CGPoint points[3]; // 1 point for move/line, 2 for quad (control, end), 3 for cubic; none for close
    bool operator==(const CGPathElement& other) const;
};

// One subpath flattened into line segments.
struct CGPolyline {
    std::vector<CGPoint> points;
    bool closed = false;
};

class CGPath {
public:
    const std::vector<CGPathElement>& elements() const { return elements_; }
    bool isEmpty() const { return elements_.empty(); }
    // The end point of the last element; CGPointZero when empty.
    CGPoint currentPoint() const { return current_; }

    void append(const CGPathElement& element);
    // Curves split into line segments no further than `tolerance` from the true curve.
    std::vector<CGPolyline> flattened(CGFloat tolerance = 0.25) const;

    bool operator==(const CGPath& other) const { return elements_ == other.elements_; }

private:
    std::vector<CGPathElement> elements_;
    CGPoint current_;
    CGPoint subpathStart_;
};

using CGMutablePath = CGPath;

CGPath CGPathCreateMutable();
CGPath CGPathCreateWithRect(CGRect rect, const CGAffineTransform* m = nullptr);
CGPath CGPathCreateWithEllipseInRect(CGRect rect, const CGAffineTransform* m = nullptr);
CGPath CGPathCreateWithRoundedRect(CGRect rect, CGFloat cornerWidth, CGFloat cornerHeight,
                                   const CGAffineTransform* m = nullptr);
CGPath CGPathCreateCopyByTransformingPath(const CGPath& path, const CGAffineTransform* m);

// `m`, when given, transforms the points before they are added.
void CGPathMoveToPoint(CGPath& path, const CGAffineTransform* m, CGFloat x, CGFloat y);
void CGPathAddLineToPoint(CGPath& path, const CGAffineTransform* m, CGFloat x, CGFloat y);
void CGPathAddQuadCurveToPoint(CGPath& path, const CGAffineTransform* m, CGFloat cpx, CGFloat cpy, CGFloat x,
                               CGFloat y);
void CGPathAddCurveToPoint(CGPath& path, const CGAffineTransform* m, CGFloat cp1x, CGFloat cp1y, CGFloat cp2x,
                           CGFloat cp2y, CGFloat x, CGFloat y);
void CGPathCloseSubpath(CGPath& path);
void CGPathAddRect(CGPath& path, const CGAffineTransform* m, CGRect rect);
void CGPathAddRects(CGPath& path, const CGAffineTransform* m, const std::vector<CGRect>& rects);
void CGPathAddLines(CGPath& path, const CGAffineTransform* m, const std::vector<CGPoint>& points);
void CGPathAddEllipseInRect(CGPath& path, const CGAffineTransform* m, CGRect rect);
void CGPathAddRoundedRect(CGPath& path, const CGAffineTransform* m, CGRect rect, CGFloat cornerWidth,
                          CGFloat cornerHeight);
// A line to the arc's start (or a move when the path is empty), then the arc.
void CGPathAddArc(CGPath& path, const CGAffineTransform* m, CGFloat x, CGFloat y, CGFloat radius,
                  CGFloat startAngle, CGFloat endAngle, bool clockwise);
// A line towards (x1, y1) then an arc tangent to both lines (x0,y0)-(x1,y1) and (x1,y1)-(x2,y2).
void CGPathAddArcToPoint(CGPath& path, const CGAffineTransform* m, CGFloat x1, CGFloat y1, CGFloat x2,
                         CGFloat y2, CGFloat radius);
void CGPathAddPath(CGPath& path, const CGAffineTransform* m, const CGPath& other);

bool CGPathIsEmpty(const CGPath& path);
CGPoint CGPathGetCurrentPoint(const CGPath& path);
// Including control points.
CGRect CGPathGetBoundingBox(const CGPath& path);
// Of the curves themselves.
CGRect CGPathGetPathBoundingBox(const CGPath& path);
bool CGPathContainsPoint(const CGPath& path, const CGAffineTransform* m, CGPoint point, bool eoFill);
