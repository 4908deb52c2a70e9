#pragma once
// Core Image's colour: red, green, blue and alpha, not premultiplied, each usually 0...1. Filters take
// colours in this form and premultiply them when they paint.

#include "platform/graphics/Geometry.h"
#include "platform/graphics/UIColor.h"

class CIColor {
public:
    CIColor() = default; // clear (0, 0, 0, 0)
    CIColor(CGFloat r, CGFloat g, CGFloat b, CGFloat a = 1) : r_(r), g_(g), b_(b), a_(a) {}
    // The colour's own components (a pattern colour reads as its components, opaque black).
    explicit CIColor(const UIColor& color)
        : r_(color.red()), g_(color.green()), b_(color.blue()), a_(color.alpha()) {}

    static CIColor colorWithRed(CGFloat r, CGFloat g, CGFloat b, CGFloat a = 1) { return {r, g, b, a}; }
    static CIColor clearColor() { return {}; }
    static CIColor whiteColor() { return {1, 1, 1, 1}; }
    static CIColor blackColor() { return {0, 0, 0, 1}; }

    CGFloat red() const { return r_; }
    CGFloat green() const { return g_; }
    CGFloat blue() const { return b_; }
    CGFloat alpha() const { return a_; }
    UIColor uiColor() const { return UIColor(r_, g_, b_, a_); }

    bool operator==(const CIColor& other) const = default;

private:
    CGFloat r_ = 0, g_ = 0, b_ = 0, a_ = 0;
};
