#pragma once
// Measuring and drawing text with Pango into a CGContext (UIKit coordinates, one unit = one point).
// Text is laid out with the font's family and fontconfig fallback, so Chinese, Arabic (shaped, right to left)
// and any other script with an installed font render.

#include <optional>
#include <string>

#include "platform/graphics/CGContext.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIFont.h"

struct NSTextAttributes {
    std::optional<UIFont> font;             // the system font of 12 points when absent
    std::optional<UIColor> foregroundColor; // black when absent
    std::optional<UIColor> strokeColor;     // the outline; the foreground colour when absent
    // Outline width in percent of the font size: 0 no outline, positive outline only, negative fill and
    // outline.
    CGFloat strokeWidth = 0;
    // Slant of the glyphs about their baseline: x moves by obliqueness x the height above it (0.25 leans
    // right by a quarter of the height); 0 upright.
    CGFloat obliqueness = 0;
    NSTextAlignment alignment = NSTextAlignment::Left;
    NSLineBreakMode lineBreakMode = NSLineBreakMode::WordWrap;
};

// A text with one set of attributes over its whole length.
struct NSAttributedString {
    std::string string;
    NSTextAttributes attributes;
};

// The size the text takes within maxWidth (0: one line per paragraph), rounded up to whole points.
CGSize NSStringSizeWithAttributes(const std::string& text, const NSTextAttributes& attributes,
                                  CGFloat maxWidth = 0);

// Draws the text wrapped (or truncated with "…") into the rectangle and answers the size used.
CGSize NSStringDrawInRect(const CGContextRef& c, const std::string& text, CGRect rect, const UIFont& font,
                          const UIColor& color, NSTextAlignment alignment = NSTextAlignment::Left,
                          NSLineBreakMode lineBreakMode = NSLineBreakMode::WordWrap);
CGSize NSStringDrawInRectWithAttributes(const CGContextRef& c, const std::string& text, CGRect rect,
                                        const NSTextAttributes& attributes);
// One line per paragraph, its top left at the point.
CGSize NSStringDrawAtPoint(const CGContextRef& c, const std::string& text, CGPoint point, const UIFont& font,
                           const UIColor& color);

// The bounding box of the inked pixels of the text laid out as NSStringDrawAtPoint would at the origin;
// CGRectZero for text with no visible glyphs.
CGRect NSStringInkRect(const std::string& text, const UIFont& font);
