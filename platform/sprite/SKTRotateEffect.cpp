/*
 * Turns an angle by linear interpolation: each update reads the node from the base effect and
 * writes a fresh z rotation computed from the two stored angles.
 */
#include "platform/sprite/SKTRotateEffect.h"

#include "platform/sprite/SKNode.h"

SKTRotateEffect::SKTRotateEffect(const std::shared_ptr<SKNode>& node, double duration, CGFloat startAngle,
                                 CGFloat endAngle)
    : SKTEffect(node, duration), start_(startAngle), end_(endAngle) {}

std::shared_ptr<SKTRotateEffect> SKTRotateEffect::effectWithNode(const std::shared_ptr<SKNode>& node,
                                                                 double duration, CGFloat startAngle,
                                                                 CGFloat endAngle) {
    return std::make_shared<SKTRotateEffect>(node, duration, startAngle, endAngle);
}

// t is not clamped: from 1 to 3, 0.25 gives 1.5 and an overshooting 1.1 gives 3.2.
void SKTRotateEffect::update(float t) {
    auto node = this->node();
    if (!node) return;
    node->setZRotation(start_ + (end_ - start_) * t);
}
