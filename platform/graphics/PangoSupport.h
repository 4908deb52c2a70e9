#pragma once
// Internal to the graphics library: Pango contexts, font descriptions and layouts for UIFont and the
// text drawing functions.

#include <string>

#include <pango/pangocairo.h>

#include "platform/graphics/UIFont.h"

namespace PangoSupport {

// This thread's Pango context (Pango font maps are per thread), reloaded after font registrations.
// Metrics are unhinted so that sizes do not depend on the pixel scale text is drawn at.
PangoContext* context();
// Caller frees with pango_font_description_free.
PangoFontDescription* description(const UIFont& font);

struct LayoutOptions {
    CGFloat maxWidth = 0;  // 0: no wrapping
    CGFloat maxHeight = 0; // with truncation: the lines that fit, the last one ellipsized
    NSTextAlignment alignment = NSTextAlignment::Left;
    NSLineBreakMode lineBreakMode = NSLineBreakMode::WordWrap;
};

// Caller unrefs. Invalid UTF-8 is replaced, never passed to Pango.
PangoLayout* createLayout(const std::string& text, const UIFont& font, const LayoutOptions& options);

constexpr CGFloat toPoints(int pangoUnits) {
    return CGFloat(pangoUnits) / PANGO_SCALE;
}

} // namespace PangoSupport
