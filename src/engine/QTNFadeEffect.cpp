/*
 * Turns progress into an alpha on a straight line: from 1 to 0.25 the delta is -0.75, so t = 0.5
 * sets 0.625. The alpha is computed from the start each time, so skipped steps leave no error.
 */
#include "engine/QTNFadeEffect.h"

#include "platform/sprite/SKNode.h"

std::shared_ptr<QTNFadeEffect> QTNFadeEffect::effectWithNode(const std::shared_ptr<SKNode>& node,
                                                             double duration, double startAlpha,
                                                             double endAlpha) {
    return std::make_shared<QTNFadeEffect>(node, duration, startAlpha, endAlpha);
}

QTNFadeEffect::QTNFadeEffect(const std::shared_ptr<SKNode>& node, double duration, double startAlpha,
                             double endAlpha)
    : SKTEffect(node, duration), startAlpha_(startAlpha), delta_(endAlpha - startAlpha) {}

void QTNFadeEffect::update(float t) {
    if (auto node = this->node()) {
        node->setAlpha(startAlpha_ + t * delta_);
    }
}
