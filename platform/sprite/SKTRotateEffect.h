/*
 * Holds the two angles that update() interpolates between. The node and duration go to the
 * SKTEffect base, while the angles are set at construction and have getters but no setters, so a
 * new range takes a new effect.
 */
#pragma once
// Sets a node's z rotation (radians) from a start to an end angle.

#include "platform/graphics/Geometry.h"
#include "platform/sprite/SKTEffect.h"

class SKTRotateEffect : public SKTEffect {
public:
    SKTRotateEffect(const std::shared_ptr<SKNode>& node, double duration, CGFloat startAngle,
                    CGFloat endAngle);
    static std::shared_ptr<SKTRotateEffect> effectWithNode(const std::shared_ptr<SKNode>& node,
                                                           double duration, CGFloat startAngle,
                                                           CGFloat endAngle);

    CGFloat startAngle() const { return start_; }
    CGFloat endAngle() const { return end_; }

    void update(float t) override;

private:
    CGFloat start_;
    CGFloat end_;
};
