/*
 * Pairs gradient colours with locations, falling back to an even spread when the two counts
 * differ.
 */
#include "platform/graphics/CGGradient.h"

CGGradient CGGradientCreateWithColors(const std::vector<UIColor>& colors,
                                      const std::vector<CGFloat>& locations) {
    CGGradient gradient;
    gradient.colors = colors;
    if (locations.size() == colors.size()) {
        gradient.locations = locations;
    } else {
        const std::size_t n = colors.size();
        // Three colours get 0, 0.5 and 1; a lone colour gets 0.
        for (std::size_t i = 0; i < n; ++i)
            gradient.locations.push_back(n > 1 ? CGFloat(i) / CGFloat(n - 1) : 0);
    }
    return gradient;
}
