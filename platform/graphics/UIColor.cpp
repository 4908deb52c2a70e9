/*
 * Builds colours from RGB, grey, hue or an image and reads them back as RGB, hue or grey. The
 * factories go through the four-component constructor; those for greys and patterns then set one
 * more field before returning the colour. Components are stored as given, and only the hue
 * conversion clamps its inputs.
 */
#include "platform/graphics/UIColor.h"

#include <algorithm>
#include <cmath>

#include <fmt/core.h>

UIColor::UIColor() = default;

UIColor::UIColor(CGFloat r, CGFloat g, CGFloat b, CGFloat a) : r_(r), g_(g), b_(b), a_(a) {}

UIColor UIColor::colorWithRed(CGFloat r, CGFloat g, CGFloat b, CGFloat a) {
    return UIColor(r, g, b, a);
}

UIColor UIColor::colorWithWhite(CGFloat white, CGFloat alpha) {
    UIColor color(white, white, white, alpha);
    color.monochrome_ = true;
    return color;
}

UIColor UIColor::colorWithHue(CGFloat h, CGFloat s, CGFloat v, CGFloat a) {
    h = h - std::floor(h);
    s = std::clamp(s, 0.0, 1.0);
    v = std::clamp(v, 0.0, 1.0);
    const CGFloat sector = h * 6;
    // A tiny negative hue can round to exactly 1 in the wrap above, which makes sector 6; the
    // remainder turns that into 0, red.
    const int i = int(std::floor(sector)) % 6;
    const CGFloat f = sector - std::floor(sector);
    const CGFloat p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    // v is the largest component and p the smallest, while q falls and t rises across a sector.
    // Hue 0.25 with s = v = 1 gives sector 1.5, so i = 1, f = 0.5, q = 0.5 and the colour (0.5, 1,
    // 0).
    switch (i) {
    case 0:
        return UIColor(v, t, p, a);
    case 1:
        return UIColor(q, v, p, a);
    case 2:
        return UIColor(p, v, t, a);
    case 3:
        return UIColor(p, q, v, a);
    case 4:
        return UIColor(t, p, v, a);
    default:
        return UIColor(v, p, q, a);
    }
}

UIColor UIColor::colorWithPatternImage(std::shared_ptr<UIImage> image) {
    UIColor color(0, 0, 0, 1);
    color.pattern_ = std::move(image);
    return color;
}

UIColor UIColor::whiteColor() {
    return colorWithWhite(1, 1);
}
UIColor UIColor::blackColor() {
    return colorWithWhite(0, 1);
}
UIColor UIColor::clearColor() {
    return colorWithWhite(0, 0);
}
UIColor UIColor::redColor() {
    return UIColor(1, 0, 0, 1);
}
UIColor UIColor::greenColor() {
    return UIColor(0, 1, 0, 1);
}
UIColor UIColor::blueColor() {
    return UIColor(0, 0, 1, 1);
}
UIColor UIColor::yellowColor() {
    return UIColor(1, 1, 0, 1);
}
UIColor UIColor::grayColor() {
    return colorWithWhite(0.5, 1);
}
UIColor UIColor::darkGrayColor() {
    return colorWithWhite(1.0 / 3, 1);
}
UIColor UIColor::lightGrayColor() {
    return colorWithWhite(2.0 / 3, 1);
}
UIColor UIColor::orangeColor() {
    return UIColor(1, 0.5, 0, 1);
}
UIColor UIColor::purpleColor() {
    return UIColor(0.5, 0, 0.5, 1);
}
UIColor UIColor::brownColor() {
    return UIColor(0.6, 0.4, 0.2, 1);
}
UIColor UIColor::cyanColor() {
    return UIColor(0, 1, 1, 1);
}
UIColor UIColor::magentaColor() {
    return UIColor(1, 0, 1, 1);
}

UIColor UIColor::colorWithAlphaComponent(CGFloat a) const {
    // Copying first keeps the pattern and the grey flag.
    UIColor color = *this;
    color.a_ = a;
    return color;
}

bool UIColor::getRed(CGFloat* r, CGFloat* g, CGFloat* b, CGFloat* a) const {
    if (r) *r = r_;
    if (g) *g = g_;
    if (b) *b = b_;
    if (a) *a = a_;
    return true;
}

bool UIColor::getHue(CGFloat* h, CGFloat* s, CGFloat* b, CGFloat* a) const {
    const CGFloat maxC = std::max({r_, g_, b_});
    const CGFloat minC = std::min({r_, g_, b_});
    const CGFloat delta = maxC - minC;
    CGFloat hue = 0;
    // A grey has no spread to divide by, so its hue stays 0.
    if (delta > 0) {
        if (maxC == r_)
            hue = std::fmod((g_ - b_) / delta, 6.0);
        else if (maxC == g_)
            hue = (b_ - r_) / delta + 2;
        else
            hue = (r_ - g_) / delta + 4;
        hue /= 6;
        // Reds leaning to blue come out negative: (1, 0, 0.5) gives -0.5, then -0.083, and wraps
        // to 0.917.
        if (hue < 0) hue += 1;
    }
    if (h) *h = hue;
    if (s) *s = maxC > 0 ? delta / maxC : 0;
    if (b) *b = maxC;
    if (a) *a = a_;
    return true;
}

bool UIColor::getWhite(CGFloat* white, CGFloat* a) const {
    // Rec. 601 luma, as a grey conversion of device RGB.
    if (white) *white = 0.299 * r_ + 0.587 * g_ + 0.114 * b_;
    if (a) *a = a_;
    return true;
}

bool UIColor::operator==(const UIColor& other) const {
    // Patterns compare by pointer, so separate images with the same pixels differ. The grey flag
    // is left out: whiteColor() equals UIColor(1, 1, 1, 1).
    return r_ == other.r_ && g_ == other.g_ && b_ == other.b_ && a_ == other.a_ && pattern_ == other.pattern_;
}

std::string UIColor::description() const {
    return fmt::format("UIExtendedSRGBColorSpace {:g} {:g} {:g} {:g}", r_, g_, b_, a_);
}
