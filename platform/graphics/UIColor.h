#pragma once
// An immutable RGBA colour, components 0...1 (not premultiplied). Greys made by colorWithWhite and the named
// greys (white, black, grey, clear...) are in the grey colour space, as the platform's are; the components
// read the same either way, and equality compares components only.

#include <memory>
#include <string>

#include "platform/graphics/Geometry.h"

class UIImage;

class UIColor {
public:
    UIColor(); // clear (0,0,0,0)
    UIColor(CGFloat r, CGFloat g, CGFloat b, CGFloat a = 1);

    static UIColor colorWithRed(CGFloat r, CGFloat g, CGFloat b, CGFloat a);
    static UIColor colorWithWhite(CGFloat white, CGFloat alpha);
    // Hue, saturation and brightness 0...1 (hue wraps).
    static UIColor colorWithHue(CGFloat h, CGFloat s, CGFloat b, CGFloat a);

    // Paints the image repeated from the origin of the space it fills; components read as opaque black.
    static UIColor colorWithPatternImage(std::shared_ptr<UIImage> image);

    static UIColor whiteColor();
    static UIColor blackColor();
    static UIColor clearColor();
    static UIColor redColor();
    static UIColor greenColor();
    static UIColor blueColor();
    static UIColor yellowColor();
    static UIColor grayColor();
    static UIColor darkGrayColor();
    static UIColor lightGrayColor();
    static UIColor orangeColor();
    static UIColor purpleColor();
    static UIColor brownColor();
    static UIColor cyanColor();
    static UIColor magentaColor();

    CGFloat red() const { return r_; }
    CGFloat green() const { return g_; }
    CGFloat blue() const { return b_; }
    CGFloat alpha() const { return a_; }

    const std::shared_ptr<UIImage>& patternImage() const { return pattern_; }
    // Made in the grey (monochrome) colour space.
    bool isMonochrome() const { return monochrome_; }

    UIColor colorWithAlphaComponent(CGFloat a) const;
    bool getRed(CGFloat* r, CGFloat* g, CGFloat* b, CGFloat* a) const; // always true; null pointers skipped
    bool getHue(CGFloat* h, CGFloat* s, CGFloat* b, CGFloat* a) const; // always true; null pointers skipped
    bool getWhite(CGFloat* white, CGFloat* a) const;                   // always true; null pointers skipped

    bool operator==(const UIColor& other) const;
    bool operator!=(const UIColor& other) const { return !(*this == other); }

    // "UIExtendedSRGBColorSpace r g b a", as the platform describes a colour.
    std::string description() const;

private:
    CGFloat r_ = 0, g_ = 0, b_ = 0, a_ = 0;
    bool monochrome_ = false;
    std::shared_ptr<UIImage> pattern_;
};
