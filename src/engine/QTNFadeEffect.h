/*
 * The effect keeps the start alpha and the difference to the end, and update() applies the
 * progress to the node known to the base class.
 */
#pragma once
// An alpha tween from a start to an end alpha.
#include <memory>

#include "platform/sprite/SKTEffect.h"

class QTNFadeEffect : public SKTEffect {
public:
    static std::shared_ptr<QTNFadeEffect> effectWithNode(const std::shared_ptr<SKNode>& node, double duration,
                                                         double startAlpha, double endAlpha);
    QTNFadeEffect(const std::shared_ptr<SKNode>& node, double duration, double startAlpha, double endAlpha);

    void update(float t) override;

    double startAlpha() const { return startAlpha_; }
    double delta() const { return delta_; }

private:
    double startAlpha_;
    // End minus start, so negative for a fade-out.
    double delta_;
};
