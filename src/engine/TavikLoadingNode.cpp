/*
 * Draws a ring by building one quarter-sector path and adding it four times as child shapes, each
 * turned a further quarter turn. The shorter initialisers only fill in default colours or derive
 * the radii and gap from one radius; they end in the four-argument one, which does the checking
 * and the drawing.
 */
#include "engine/TavikLoadingNode.h"

#include <numbers>

#include "engine/TavikSectorNode.h"
#include "foundation/UIColor+Tavik.h"
#include "platform/core/Log.h"

namespace {

// The golden section sets the ring's thickness and its gaps.
constexpr CGFloat kGolden = 0.618;
constexpr std::size_t kSectors = 4;

} // namespace

std::vector<UIColor> TavikLoadingNode::defaultColors() {
    return {UIColorTavik::colorWithIntegerRed(242, 53, 84), UIColorTavik::colorWithIntegerRed(53, 111, 242),
            UIColorTavik::colorWithIntegerRed(242, 240, 53), UIColorTavik::colorWithIntegerRed(63, 255, 48)};
}

bool TavikLoadingNode::initWithInnerRadius(CGFloat innerRadius, CGFloat outerRadius, CGFloat extend,
                                           const std::vector<UIColor>& colors) {
    // Checked before anything is stored or added, so a refused call leaves the radii and children
    // untouched. Colours beyond the fourth are ignored.
    if (colors.size() < kSectors) {
        TLOG_ERROR("[TavikLoadingNode] Needs {} colours, got {}", kSectors, colors.size());
        return false;
    }
    innerRadius_ = innerRadius;
    outerRadius_ = outerRadius;
    extend_ = extend;
    const CGFloat quarter = std::numbers::pi / 2;
    const CGPath path = TavikSectorNode::pathWithInnerRadius(innerRadius, outerRadius, quarter, extend);
    for (std::size_t i = 0; i < kSectors; ++i) {
        auto sector = SKShapeNode::shapeNodeWithPath(path);
        sector->setFillColor(colors[i]);
        sector->setStrokeColor(colors[i]);
        sector->setLineWidth(1);
        sector->setZRotation(CGFloat(i) * quarter);
        addChild(sector);
    }
    return true;
}

bool TavikLoadingNode::initWithInnerRadius(CGFloat innerRadius, CGFloat outerRadius, CGFloat extend) {
    return initWithInnerRadius(innerRadius, outerRadius, extend, defaultColors());
}

bool TavikLoadingNode::initWithRadius(CGFloat radius) {
    return initWithRadius(radius, defaultColors());
}

bool TavikLoadingNode::initWithRadius(CGFloat radius, const std::vector<UIColor>& colors) {
    const CGFloat inner = kGolden * radius;
    // A radius of 100 gives an inner radius of 61.8, a ring 38.2 thick and an extend of 38.2 ×
    // 0.618 × 0.5, about 11.8.
    return initWithInnerRadius(inner, radius, (radius - inner) * kGolden * 0.5, colors);
}
