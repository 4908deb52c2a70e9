#pragma once
// A ring sector as a shape node, and the sector paths games also use directly (as shapes or physics
// bodies). Angles in radians, counter-clockwise from +x (y up); radii in points. Fill, stroke and line
// width are the caller's.
//
//     auto sector = std::make_shared<TavikSectorNode>();
//     sector->initWithInnerRadius(50, 100, std::numbers::pi / 2);
//     sector->setFillColor(UIColor::redColor());

#include "platform/sprite/SKShapeNode.h"

class TavikSectorNode : public SKShapeNode {
public:
    // Outer arc from 0 to angle, a line in to the inner radius, the inner arc back to 0, closed.
    static CGPath pathWithInnerRadius(CGFloat innerRadius, CGFloat outerRadius, CGFloat angle);
    // A sector of `angle` centred on +x whose straight edges lie `extend` inside the radii at ±angle/2, so
    // sectors placed at multiples of `angle` leave gaps of constant width 2 x extend. extend must be below
    // the inner radius.
    static CGPath pathWithInnerRadius(CGFloat innerRadius, CGFloat outerRadius, CGFloat angle,
                                      CGFloat extend);

    bool initWithInnerRadius(CGFloat innerRadius, CGFloat outerRadius, CGFloat angle);
    bool initWithInnerRadius(CGFloat innerRadius, CGFloat outerRadius, CGFloat angle, CGFloat extend);
};
