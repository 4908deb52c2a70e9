#pragma once
// Sets a node's x and y scale from a start to an end pair (x scale, y scale).

#include "platform/graphics/Geometry.h"
#include "platform/sprite/SKTEffect.h"

class SKTScaleEffect : public SKTEffect {
public:
    SKTScaleEffect(const std::shared_ptr<SKNode>& node, double duration, CGPoint startScale,
                   CGPoint endScale);
    static std::shared_ptr<SKTScaleEffect> effectWithNode(const std::shared_ptr<SKNode>& node,
                                                          double duration, CGPoint startScale,
                                                          CGPoint endScale);

    CGPoint startScale() const { return start_; }
    CGPoint endScale() const { return end_; }

    void update(float t) override;

private:
    CGPoint start_;
    CGPoint end_;
};
