/*
 * Builds 4 x 4 transforms and multiplies them, reading the sixteen fields as a row-major array.
 * The scaling and rotating calls make a matrix of their own and hand it to the product as the left
 * factor, so that with row vectors it acts on a point before the given transform does.
 */
#include "platform/graphics/CATransform3D.h"

#include <cmath>

namespace {

// Row and column count from 0: (3, 0) is index 12, the field m41. The fields must therefore keep
// their row by row order.
CGFloat& transformEntry(CATransform3D& t, int row, int column) {
    return (&t.m11)[row * 4 + column];
}

CGFloat transformEntry(const CATransform3D& t, int row, int column) {
    return (&t.m11)[row * 4 + column];
}

} // namespace

CATransform3D CATransform3DConcat(const CATransform3D& a, const CATransform3D& b) {
    CATransform3D r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            CGFloat sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += transformEntry(a, i, k) * transformEntry(b, k, j);
            transformEntry(r, i, j) = sum;
        }
    return r;
}

CATransform3D CATransform3DMakeScale(CGFloat sx, CGFloat sy, CGFloat sz) {
    CATransform3D t;
    t.m11 = sx;
    t.m22 = sy;
    t.m33 = sz;
    return t;
}

CATransform3D CATransform3DMakeRotation(CGFloat angle, CGFloat x, CGFloat y, CGFloat z) {
    CGFloat length = std::sqrt(x * x + y * y + z * z);
    if (length == 0) return CATransform3DIdentity;
    x /= length;
    y /= length;
    z /= length;
    // The rotation matrix of Rodrigues' formula, written for row vectors.
    CGFloat c = std::cos(angle), s = std::sin(angle), k = 1 - c;
    // A quarter turn about z has c = 0 and s = 1, so m12 = 1 and m21 = -1: the point (1, 0) goes
    // to (0, 1).
    CATransform3D t;
    t.m11 = x * x * k + c;
    t.m12 = x * y * k + z * s;
    t.m13 = x * z * k - y * s;
    t.m21 = y * x * k - z * s;
    t.m22 = y * y * k + c;
    t.m23 = y * z * k + x * s;
    t.m31 = z * x * k + y * s;
    t.m32 = z * y * k - x * s;
    t.m33 = z * z * k + c;
    return t;
}

CATransform3D CATransform3DScale(const CATransform3D& t, CGFloat sx, CGFloat sy, CGFloat sz) {
    return CATransform3DConcat(CATransform3DMakeScale(sx, sy, sz), t);
}

CATransform3D CATransform3DRotate(const CATransform3D& t, CGFloat angle, CGFloat x, CGFloat y, CGFloat z) {
    return CATransform3DConcat(CATransform3DMakeRotation(angle, x, y, z), t);
}
