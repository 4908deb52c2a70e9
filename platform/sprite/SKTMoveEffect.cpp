/*
 * Moves a node along a straight line by adding each frame's change to its current position, with
 * previous_ carrying the last computed point between updates.
 */
#include "platform/sprite/SKTMoveEffect.h"

#include "platform/sprite/SKNode.h"

SKTMoveEffect::SKTMoveEffect(const std::shared_ptr<SKNode>& node, double duration, CGPoint startPosition,
                             CGPoint endPosition)
    : SKTEffect(node, duration), start_(startPosition),
      delta_(CGPointMake(endPosition.x - startPosition.x, endPosition.y - startPosition.y)),
      previous_(node ? node->position() : startPosition) {}

std::shared_ptr<SKTMoveEffect> SKTMoveEffect::effectWithNode(const std::shared_ptr<SKNode>& node,
                                                             double duration, CGPoint startPosition,
                                                             CGPoint endPosition) {
    return std::make_shared<SKTMoveEffect>(node, duration, startPosition, endPosition);
}

void SKTMoveEffect::update(float t) {
    auto node = this->node();
    if (!node) return;
    const CGPoint now = CGPointMake(start_.x + delta_.x * t, start_.y + delta_.y * t);
    const CGPoint position = node->position();
    // With x going from 0 to 10 and the node made at 3, update(0.5) computes 5 and adds 2. Had
    // something else moved the node by 1 meanwhile, it would end at 6.
    node->setPosition(CGPointMake(position.x + now.x - previous_.x, position.y + now.y - previous_.y));
    previous_ = now;
}
