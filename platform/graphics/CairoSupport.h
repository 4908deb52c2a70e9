#pragma once
// Internal to the graphics library: the Cairo side of CGContext, for the text and image code.
// Not for other layers; they draw through the CGContext functions.

#include <cstdint>
#include <functional>

#include <cairo.h>

#include "platform/graphics/CGContext.h"
#include "platform/graphics/CGPath.h"

class UIImage;

namespace CairoSupport {

cairo_t* cairo(CGContext& c);
// The context's global alpha.
CGFloat alpha(CGContext& c);
// Runs a painting step with the context's blend mode in effect and its mask clip applied.
void paint(CGContext& c, const std::function<void(cairo_t*)>& step);
// Draws the image's raw pixels stretched over the rectangle (a resizable image by its caps), with the
// context's alpha and blend mode.
void drawImage(CGContext& c, CGRect rect, const UIImage& image);

// A new ARGB32 surface holding the image's pixels (caller destroys it); nullptr when it cannot be made.
cairo_surface_t* createSurface(const UIImage& image);
void appendPath(cairo_t* cr, const CGPath& path);

} // namespace CairoSupport
