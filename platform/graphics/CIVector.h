#pragma once
// Core Image's vector parameter: up to four numbers; filters read a point from its first two (x, y) in
// Core Image units (pixels, y up).

#include <array>
#include <cstddef>

#include "platform/graphics/Geometry.h"

class CIVector {
public:
    CIVector() = default;
    CIVector(CGFloat x, CGFloat y) : values_{x, y, 0, 0}, count_(2) {}
    CIVector(CGFloat x, CGFloat y, CGFloat z, CGFloat w) : values_{x, y, z, w}, count_(4) {}

    static CIVector vectorWithX(CGFloat x, CGFloat y) { return {x, y}; }
    static CIVector vectorWithCGPoint(CGPoint p) { return {p.x, p.y}; }

    std::size_t count() const { return count_; }
    // 0 beyond count.
    CGFloat valueAtIndex(std::size_t i) const { return i < count_ ? values_[i] : 0; }
    CGFloat x() const { return values_[0]; }
    CGFloat y() const { return values_[1]; }
    CGPoint CGPointValue() const { return CGPointMake(values_[0], values_[1]); }

    bool operator==(const CIVector& other) const = default;

private:
    std::array<CGFloat, 4> values_{};
    std::size_t count_ = 0;
};
