#pragma once
// A still ring of four coloured quarter sectors with gaps between them (children 0 to 3, turned by
// i × π/2). A caller that wants it to spin runs a rotation on it.

#include <memory>
#include <vector>

#include "platform/graphics/UIColor.h"
#include "platform/sprite/SKNode.h"

class SKShapeNode;

class TavikLoadingNode : public SKNode {
public:
    // Red, blue, yellow, green.
    static std::vector<UIColor> defaultColors();

    // Radii in points; gaps 2 × extend wide. Needs at least four colours: with fewer it logs and answers
    // false, the node left empty.
    [[nodiscard]] bool initWithInnerRadius(CGFloat innerRadius, CGFloat outerRadius, CGFloat extend,
                                           const std::vector<UIColor>& colors);
    [[nodiscard]] bool initWithInnerRadius(CGFloat innerRadius, CGFloat outerRadius, CGFloat extend);
    // Inner radius 0.618 R, outer R, extend (R − 0.618 R) × 0.618 × 0.5.
    [[nodiscard]] bool initWithRadius(CGFloat radius);
    [[nodiscard]] bool initWithRadius(CGFloat radius, const std::vector<UIColor>& colors);

    CGFloat innerRadius() const { return innerRadius_; }
    CGFloat outerRadius() const { return outerRadius_; }
    CGFloat extend() const { return extend_; }

private:
    CGFloat innerRadius_ = 0;
    CGFloat outerRadius_ = 0;
    CGFloat extend_ = 0;
};
