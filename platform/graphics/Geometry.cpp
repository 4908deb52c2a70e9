/*
 * Computes with rectangles and affine transforms by value, keeping no state besides the constant
 * null rectangle. Where edges matter, a rectangle with a negative size is first turned into its
 * positive form, and the null rectangle, marked by an infinite origin, is set aside before
 * arithmetic that would make NaN of it. Translating, scaling and rotating a transform all go
 * through one concatenation, so its order of factors decides theirs. The text functions at the end
 * print and read the same brace format.
 */
#include "platform/graphics/Geometry.h"

#include <algorithm>
#include <cstdio>
#include <fmt/format.h>
#include <limits>

// The extern declaration in the header gives this const object external linkage; without it each
// source file would see its own name only.
const CGRect CGRectNull{{std::numeric_limits<CGFloat>::infinity(), std::numeric_limits<CGFloat>::infinity()},
                        {0, 0}};

// Moves the origin to the smallest corner and makes the size positive, covering the same area:
// {{10, 0}, {-4, 5}} becomes {{6, 0}, {4, 5}}. The origin has to move before the sign of the size
// is flipped.
CGRect CGRectStandardize(CGRect r) {
    if (r.size.width < 0) {
        r.origin.x += r.size.width;
        r.size.width = -r.size.width;
    }
    if (r.size.height < 0) {
        r.origin.y += r.size.height;
        r.size.height = -r.size.height;
    }
    return r;
}

// One infinite coordinate of either sign is enough, so a null rectangle stays null after a finite
// offset.
bool CGRectIsNull(CGRect r) {
    return std::isinf(r.origin.x) || std::isinf(r.origin.y);
}
// A negative size is not empty, since it still covers an area once standardized.
bool CGRectIsEmpty(CGRect r) {
    return CGRectIsNull(r) || r.size.width == 0 || r.size.height == 0;
}

bool CGRectContainsPoint(CGRect r, CGPoint p) {
    if (CGRectIsNull(r)) return false;
    r = CGRectStandardize(r);
    // The minimum edges are inside and the maximum edges outside, so two rectangles side by side
    // never both claim a point on their shared edge, and one of zero width holds no point.
    return p.x >= r.origin.x && p.x < r.origin.x + r.size.width && p.y >= r.origin.y &&
           p.y < r.origin.y + r.size.height;
}

// The inner rectangle is contained when joining it to the outer one adds nothing. A null inner is
// therefore contained, and so is an empty one lying on the far edge, where CGRectContainsPoint
// would say no.
bool CGRectContainsRect(CGRect outer, CGRect inner) {
    return CGRectEqualToRect(CGRectUnion(outer, inner), CGRectStandardize(outer));
}

CGRect CGRectIntersection(CGRect a, CGRect b) {
    if (CGRectIsNull(a) || CGRectIsNull(b)) return CGRectNull;
    a = CGRectStandardize(a);
    b = CGRectStandardize(b);
    CGFloat x0 = std::max(a.origin.x, b.origin.x), y0 = std::max(a.origin.y, b.origin.y);
    CGFloat x1 = std::min(a.origin.x + a.size.width, b.origin.x + b.size.width);
    CGFloat y1 = std::min(a.origin.y + a.size.height, b.origin.y + b.size.height);
    // Strictly less: rectangles that only touch give an empty rectangle, not a null one. {{0, 0},
    // {10, 10}} and {{10, 0}, {5, 10}} meet in {{10, 0}, {0, 10}}, which CGRectIntersectsRect then
    // rejects by its zero width.
    if (x1 < x0 || y1 < y0) return CGRectNull;
    return {{x0, y0}, {x1 - x0, y1 - y0}};
}

bool CGRectIntersectsRect(CGRect a, CGRect b) {
    CGRect i = CGRectIntersection(a, b);
    return !CGRectIsNull(i) && i.size.width > 0 && i.size.height > 0;
}

// Null is the neutral element, so a running union can start from CGRectNull. An empty rectangle is
// not neutral: its origin still stretches the result.
CGRect CGRectUnion(CGRect a, CGRect b) {
    if (CGRectIsNull(a)) return CGRectStandardize(b);
    if (CGRectIsNull(b)) return CGRectStandardize(a);
    a = CGRectStandardize(a);
    b = CGRectStandardize(b);
    CGFloat x0 = std::min(a.origin.x, b.origin.x), y0 = std::min(a.origin.y, b.origin.y);
    CGFloat x1 = std::max(a.origin.x + a.size.width, b.origin.x + b.size.width);
    CGFloat y1 = std::max(a.origin.y + a.size.height, b.origin.y + b.size.height);
    return {{x0, y0}, {x1 - x0, y1 - y0}};
}

CGRect CGRectInset(CGRect r, CGFloat dx, CGFloat dy) {
    r = CGRectStandardize(r);
    r.origin.x += dx;
    r.origin.y += dy;
    r.size.width -= 2 * dx;
    r.size.height -= 2 * dy;
    // A width of 10 inset by 5 leaves 0 and is kept; inset by 6 it would be -2, which gives null
    // instead of a rectangle turned inside out. Negative amounts grow the rectangle.
    if (r.size.width < 0 || r.size.height < 0) return CGRectNull;
    return r;
}

CGRect CGRectOffset(CGRect r, CGFloat dx, CGFloat dy) {
    r.origin.x += dx;
    r.origin.y += dy;
    return r;
}

CGRect CGRectIntegral(CGRect r) {
    if (CGRectIsNull(r)) return r;
    r = CGRectStandardize(r);
    // Edges are rounded outwards, not the size: x = 0.5 with width 1 spans 0.5 to 1.5 and becomes
    // 0 to 2, a width of 2.
    CGFloat x0 = std::floor(r.origin.x), y0 = std::floor(r.origin.y);
    CGFloat x1 = std::ceil(r.origin.x + r.size.width), y1 = std::ceil(r.origin.y + r.size.height);
    return {{x0, y0}, {x1 - x0, y1 - y0}};
}

bool CGPointEqualToPoint(CGPoint a, CGPoint b) {
    return a == b;
}
bool CGSizeEqualToSize(CGSize a, CGSize b) {
    return a == b;
}
bool CGRectEqualToRect(CGRect a, CGRect b) {
    return CGRectStandardize(a) == CGRectStandardize(b);
}

CGAffineTransform CGAffineTransformMake(CGFloat a, CGFloat b, CGFloat c, CGFloat d, CGFloat tx, CGFloat ty) {
    return {a, b, c, d, tx, ty};
}
CGAffineTransform CGAffineTransformMakeTranslation(CGFloat tx, CGFloat ty) {
    return {1, 0, 0, 1, tx, ty};
}
CGAffineTransform CGAffineTransformMakeScale(CGFloat sx, CGFloat sy) {
    return {sx, 0, 0, sy, 0, 0};
}
CGAffineTransform CGAffineTransformMakeRotation(CGFloat angle) {
    CGFloat c = std::cos(angle), s = std::sin(angle);
    return {c, s, -s, c, 0, 0};
}

// The matrix product t1 x t2 for row vectors. The last row carries t1's translation through t2
// before adding t2's own, so swapping the arguments changes the result.
CGAffineTransform CGAffineTransformConcat(CGAffineTransform t1, CGAffineTransform t2) {
    return {t1.a * t2.a + t1.b * t2.c,           t1.a * t2.b + t1.b * t2.d,
            t1.c * t2.a + t1.d * t2.c,           t1.c * t2.b + t1.d * t2.d,
            t1.tx * t2.a + t1.ty * t2.c + t2.tx, t1.tx * t2.b + t1.ty * t2.d + t2.ty};
}

// The new step goes first, in the coordinates t maps from: translating a scale of 2 by 10 gives tx
// = 20, not 10.
CGAffineTransform CGAffineTransformTranslate(CGAffineTransform t, CGFloat tx, CGFloat ty) {
    return CGAffineTransformConcat(CGAffineTransformMakeTranslation(tx, ty), t);
}
CGAffineTransform CGAffineTransformScale(CGAffineTransform t, CGFloat sx, CGFloat sy) {
    return CGAffineTransformConcat(CGAffineTransformMakeScale(sx, sy), t);
}
CGAffineTransform CGAffineTransformRotate(CGAffineTransform t, CGFloat angle) {
    return CGAffineTransformConcat(CGAffineTransformMakeRotation(angle), t);
}

CGAffineTransform CGAffineTransformInvert(CGAffineTransform t) {
    CGFloat det = t.a * t.d - t.b * t.c;
    // Only an exact zero counts as not invertible, and the caller gets t back with no other sign
    // of it.
    if (det == 0) return t;
    CGAffineTransform r;
    r.a = t.d / det;
    r.b = -t.b / det;
    r.c = -t.c / det;
    r.d = t.a / det;
    // Uses the inverted a to d set above, so it must follow them. For {2, 0, 0, 4, 6, 8} the
    // determinant is 8, a is 0.5 and d is 0.25, which makes tx -3 and ty -2.
    r.tx = -(t.tx * r.a + t.ty * r.c);
    r.ty = -(t.tx * r.b + t.ty * r.d);
    return r;
}

bool CGAffineTransformIsIdentity(CGAffineTransform t) {
    return t == CGAffineTransformIdentity;
}

CGPoint CGPointApplyAffineTransform(CGPoint p, CGAffineTransform t) {
    return {t.a * p.x + t.c * p.y + t.tx, t.b * p.x + t.d * p.y + t.ty};
}

// A size has no position, so the translation is left out. A quarter turn can make a component
// negative: (w, h) goes to about (-h, w).
CGSize CGSizeApplyAffineTransform(CGSize s, CGAffineTransform t) {
    return {t.a * s.width + t.c * s.height, t.b * s.width + t.d * s.height};
}

CGRect CGRectApplyAffineTransform(CGRect r, CGAffineTransform t) {
    if (CGRectIsNull(r)) return r;
    r = CGRectStandardize(r);
    CGPoint corners[4] = {r.origin,
                          {r.origin.x + r.size.width, r.origin.y},
                          {r.origin.x, r.origin.y + r.size.height},
                          {r.origin.x + r.size.width, r.origin.y + r.size.height}};
    // Starting from opposite infinities lets the first corner set all four bounds. All corners are
    // needed because a rotation can make any of them the extreme one.
    CGFloat x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (auto c : corners) {
        CGPoint p = CGPointApplyAffineTransform(c, t);
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    return {{x0, y0}, {x1 - x0, y1 - y0}};
}

std::string NSStringFromCGPoint(CGPoint p) {
    // Doubled braces are literal ones in fmt, the inner pair is the argument.
    return fmt::format("{{{}, {}}}", p.x, p.y);
}
std::string NSStringFromCGSize(CGSize s) {
    return fmt::format("{{{}, {}}}", s.width, s.height);
}
std::string NSStringFromCGRect(CGRect r) {
    return fmt::format("{{{}, {}}}", NSStringFromCGPoint(r.origin), NSStringFromCGSize(r.size));
}

namespace {
// Reads the numbers of a "{a, b}" / "{{a, b}, {c, d}}" text in order; missing ones are 0.
void readNumbers(const std::string& s, CGFloat* out, int count) {
    int found = 0;
    const char* p = s.c_str();
    while (*p && found < count) {
        if ((*p >= '0' && *p <= '9') || *p == '-' || *p == '+' || *p == '.') {
            char* end = nullptr;
            double v = std::strtod(p, &end);
            // A sign or point with no number after it, such as a lone "-", is stepped over;
            // without this the loop would never advance.
            if (end == p) {
                ++p;
                continue;
            }
            out[found++] = v;
            p = end;
        } else {
            ++p;
        }
    }
    for (int i = found; i < count; ++i)
        out[i] = 0;
}
} // namespace

CGPoint CGPointFromString(const std::string& s) {
    CGFloat n[2];
    readNumbers(s, n, 2);
    return {n[0], n[1]};
}
CGSize CGSizeFromString(const std::string& s) {
    CGFloat n[2];
    readNumbers(s, n, 2);
    return {n[0], n[1]};
}
CGRect CGRectFromString(const std::string& s) {
    CGFloat n[4];
    readNumbers(s, n, 4);
    return {{n[0], n[1]}, {n[2], n[3]}};
}
