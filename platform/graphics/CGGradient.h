#pragma once
// A colour gradient: colours at locations 0...1 (evenly spread when no locations are given).

#include <vector>

#include "platform/graphics/UIColor.h"

struct CGGradient {
    std::vector<UIColor> colors;
    std::vector<CGFloat> locations;
};

// Locations, when given, must have as many entries as colours; otherwise they are spread evenly.
CGGradient CGGradientCreateWithColors(const std::vector<UIColor>& colors,
                                      const std::vector<CGFloat>& locations = {});

enum CGGradientDrawingOptions : unsigned {
    kCGGradientDrawsBeforeStartLocation = 1u << 0,
    kCGGradientDrawsAfterEndLocation = 1u << 1,
};
