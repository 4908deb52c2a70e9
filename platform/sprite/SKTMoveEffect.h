#pragma once
// Moves a node from a start to an end position. Each frame adds only the change since the previous frame,
// so other movements of the node during the tween stay in effect. The node's position when the effect is
// made counts as its previous position.

#include "platform/graphics/Geometry.h"
#include "platform/sprite/SKTEffect.h"

class SKTMoveEffect : public SKTEffect {
public:
    SKTMoveEffect(const std::shared_ptr<SKNode>& node, double duration, CGPoint startPosition,
                  CGPoint endPosition);
    static std::shared_ptr<SKTMoveEffect> effectWithNode(const std::shared_ptr<SKNode>& node, double duration,
                                                         CGPoint startPosition, CGPoint endPosition);

    CGPoint startPosition() const { return start_; }
    CGPoint endPosition() const { return CGPointMake(start_.x + delta_.x, start_.y + delta_.y); }

    void update(float t) override;

private:
    CGPoint start_;
    CGPoint delta_;
    CGPoint previous_;
};
