/*
 * Stores the node and duration that a tween works with.
 */
#include "platform/sprite/SKTEffect.h"

#include "platform/sprite/SKNode.h"

SKTEffect::SKTEffect(const std::shared_ptr<SKNode>& node, double duration)
    : node_(node), duration_(duration) {}
