/*
 * Declares plain value types, compared field by field, with their makers and edge getters inline
 * and the heavier arithmetic in the source file. A rectangle may carry a negative width or height;
 * the getters settle the sign first, so they answer alike for both spellings of an area, while
 * reading the fields directly does not. CGRectNull stands for no rectangle at all and differs from
 * CGRectZero, which is an empty one at the origin.
 */
#pragma once
// Core Graphics geometry: points, sizes, rectangles and affine transforms, with the platform's functions.

#include <cmath>
#include <string>

using CGFloat = double;

struct CGPoint {
    CGFloat x = 0, y = 0;
    bool operator==(const CGPoint&) const = default;
};

struct CGSize {
    CGFloat width = 0, height = 0;
    bool operator==(const CGSize&) const = default;
};

struct CGVector {
    CGFloat dx = 0, dy = 0;
    bool operator==(const CGVector&) const = default;
};

// Nothing normalises the fields on construction, and == compares them as they are: {{10, 0}, {-4,
// 5}} and {{6, 0}, {4, 5}} differ here but are equal to CGRectEqualToRect.
struct CGRect {
    CGPoint origin;
    CGSize size;
    bool operator==(const CGRect&) const = default;
};

// a b 0 / c d 0 / tx ty 1, applied to row vectors as the platform does.
struct CGAffineTransform {
    CGFloat a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    bool operator==(const CGAffineTransform&) const = default;
};

// UIEdgeInsetsMake fills these by position, so a change of their order would silently swap edges.
struct UIEdgeInsets {
    CGFloat top = 0, left = 0, bottom = 0, right = 0;
    bool operator==(const UIEdgeInsets&) const = default;
};

inline constexpr CGPoint CGPointZero{};
inline constexpr CGSize CGSizeZero{};
inline constexpr CGRect CGRectZero{};
// Empty braces give the identity because a and d default to 1 in the struct; the zero constants
// rely on their defaults in the same way.
inline constexpr CGAffineTransform CGAffineTransformIdentity{};

inline CGPoint CGPointMake(CGFloat x, CGFloat y) {
    return {x, y};
}
inline CGSize CGSizeMake(CGFloat w, CGFloat h) {
    return {w, h};
}
inline CGVector CGVectorMake(CGFloat dx, CGFloat dy) {
    return {dx, dy};
}
inline CGRect CGRectMake(CGFloat x, CGFloat y, CGFloat w, CGFloat h) {
    return {{x, y}, {w, h}};
}
inline UIEdgeInsets UIEdgeInsetsMake(CGFloat t, CGFloat l, CGFloat b, CGFloat r) {
    return {t, l, b, r};
}

CGRect CGRectStandardize(CGRect r);
inline CGFloat CGRectGetMinX(CGRect r) {
    return CGRectStandardize(r).origin.x;
}
inline CGFloat CGRectGetMinY(CGRect r) {
    return CGRectStandardize(r).origin.y;
}
// For x = 10 and width = -4 the standardized origin is 6 and the width 4, so the maximum is 10 and
// the minimum 6.
inline CGFloat CGRectGetMaxX(CGRect r) {
    auto s = CGRectStandardize(r);
    return s.origin.x + s.size.width;
}
inline CGFloat CGRectGetMaxY(CGRect r) {
    auto s = CGRectStandardize(r);
    return s.origin.y + s.size.height;
}
inline CGFloat CGRectGetMidX(CGRect r) {
    auto s = CGRectStandardize(r);
    return s.origin.x + s.size.width / 2;
}
inline CGFloat CGRectGetMidY(CGRect r) {
    auto s = CGRectStandardize(r);
    return s.origin.y + s.size.height / 2;
}
// The same width CGRectStandardize would give, as that only flips the sign; r.size.width itself
// may be negative.
inline CGFloat CGRectGetWidth(CGRect r) {
    return std::fabs(r.size.width);
}
inline CGFloat CGRectGetHeight(CGRect r) {
    return std::fabs(r.size.height);
}
bool CGRectIsEmpty(CGRect r);
bool CGRectIsNull(CGRect r);
bool CGRectContainsPoint(CGRect r, CGPoint p);
bool CGRectContainsRect(CGRect outer, CGRect inner);
bool CGRectIntersectsRect(CGRect a, CGRect b);
CGRect CGRectIntersection(CGRect a, CGRect b); // CGRectNull when they do not meet
CGRect CGRectUnion(CGRect a, CGRect b);
CGRect CGRectInset(CGRect r, CGFloat dx, CGFloat dy);
CGRect CGRectOffset(CGRect r, CGFloat dx, CGFloat dy);
CGRect CGRectIntegral(CGRect r);
extern const CGRect CGRectNull;
// These comparisons are exact, without a tolerance, so values reached by different roundings can
// be unequal.
bool CGPointEqualToPoint(CGPoint a, CGPoint b);
bool CGSizeEqualToSize(CGSize a, CGSize b);
bool CGRectEqualToRect(CGRect a, CGRect b);

CGAffineTransform CGAffineTransformMake(CGFloat a, CGFloat b, CGFloat c, CGFloat d, CGFloat tx, CGFloat ty);
CGAffineTransform CGAffineTransformMakeTranslation(CGFloat tx, CGFloat ty);
CGAffineTransform CGAffineTransformMakeScale(CGFloat sx, CGFloat sy);
// The angle is in radians, and a positive one turns the x axis towards the y axis.
CGAffineTransform CGAffineTransformMakeRotation(CGFloat angle);
CGAffineTransform CGAffineTransformTranslate(CGAffineTransform t, CGFloat tx, CGFloat ty);
CGAffineTransform CGAffineTransformScale(CGAffineTransform t, CGFloat sx, CGFloat sy);
CGAffineTransform CGAffineTransformRotate(CGAffineTransform t, CGFloat angle);
// t1 then t2.
CGAffineTransform CGAffineTransformConcat(CGAffineTransform t1, CGAffineTransform t2);
CGAffineTransform CGAffineTransformInvert(CGAffineTransform t); // unchanged when not invertible
// Exact as well: a rotation by a full turn, whose sine is not quite 0 in floating point, is not
// the identity.
bool CGAffineTransformIsIdentity(CGAffineTransform t);
CGPoint CGPointApplyAffineTransform(CGPoint p, CGAffineTransform t);
CGSize CGSizeApplyAffineTransform(CGSize s, CGAffineTransform t);
CGRect CGRectApplyAffineTransform(CGRect r, CGAffineTransform t); // bounding box of the corners

// "{x, y}", "{w, h}", "{{x, y}, {w, h}}" as the platform prints them.
std::string NSStringFromCGPoint(CGPoint p);
std::string NSStringFromCGSize(CGSize s);
std::string NSStringFromCGRect(CGRect r);
// The readers report no error: numbers are taken in order whatever stands between them, and
// missing ones become 0, so "{5}" reads as the point (5, 0).
CGPoint CGPointFromString(const std::string& s);
CGSize CGSizeFromString(const std::string& s);
CGRect CGRectFromString(const std::string& s);
