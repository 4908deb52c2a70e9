/*
 * Scales a node by interpolating x and y separately between two stored pairs, with one t for both
 * axes.
 */
#include "platform/sprite/SKTScaleEffect.h"

#include "platform/sprite/SKNode.h"

SKTScaleEffect::SKTScaleEffect(const std::shared_ptr<SKNode>& node, double duration, CGPoint startScale,
                               CGPoint endScale)
    : SKTEffect(node, duration), start_(startScale), end_(endScale) {}

std::shared_ptr<SKTScaleEffect> SKTScaleEffect::effectWithNode(const std::shared_ptr<SKNode>& node,
                                                               double duration, CGPoint startScale,
                                                               CGPoint endScale) {
    return std::make_shared<SKTScaleEffect>(node, duration, startScale, endScale);
}

// Writes absolute scales, not factors on the node's current ones: (1, 2) to (3, 1) at 0.5 gives
// (2, 1.5).
void SKTScaleEffect::update(float t) {
    auto node = this->node();
    if (!node) return;
    node->setXScale(start_.x + (end_.x - start_.x) * t);
    node->setYScale(start_.y + (end_.y - start_.y) * t);
}
