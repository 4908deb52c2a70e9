#pragma once
// The two drawing functions of the hair-colour controls: the soft radial fill of the tip and the rounded
// rectangle of a swatch.

#include "platform/graphics/CGContext.h"
#include "platform/graphics/CGPath.h"
#include "platform/graphics/UIColor.h"

// Fills `rect` (clipped to it, the state restored after) with a radial gradient from its centre to half its
// width: `inner` from the centre out to 0.1 x softness + (1 - softness) of the radius, fading to `outer` at
// the edge; nothing beyond either end. Softness 0 gives a solid disc of `inner`.
void HairColorDrawRadialGradient(const CGContextRef& context, const UIColor& inner, const UIColor& outer,
                                 CGRect rect, double softness);

// The rectangle with its four corners rounded by `radius`, starting at the middle of the top edge and
// running clockwise; a square with half its side as the radius gives a circle.
CGPath HairColorCreateRoundedRectPath(CGRect rect, CGFloat radius);
