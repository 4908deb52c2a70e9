#pragma once
// Shared by the text-fitting loops of labels and buttons: the floor of their shrinking and the font they
// shrink, resolved once so that an unknown name is logged once rather than at every step.

#include <algorithm>
#include <string>

#include "foundation/UIFont+Tavik.h"
#include "platform/graphics/UIFont.h"

namespace FontFitting {

// The loops stop here at the latest: a text that never fits (an empty box) must not shrink forever.
inline constexpr double kMinimumFontSize = 1;

// The named font (the system font when the name is empty or unknown) at a size no smaller than the floor.
inline UIFont resolveFont(const std::string& name, double size) {
    size = std::max(size, kMinimumFontSize);
    if (!name.empty()) {
        if (auto font = UIFontTavik::fontWithName(name, size)) return *font;
    }
    return UIFont::systemFontOfSize(size);
}

} // namespace FontFitting
