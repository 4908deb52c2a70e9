#pragma once
// The tweening kit's helpers on SKAction: an effect as an action, the screen shake and wait-then-act.

#include <functional>
#include <memory>

#include "platform/graphics/Geometry.h"

class SKAction;
class SKNode;
class SKTEffect;

namespace SKActionSKTExtras {

// An action lasting the effect's duration that hands the effect timingFunction(elapsed / duration) every
// frame (1 at once for a duration of 0). The action keeps the effect; nil effect: logged, nil.
std::shared_ptr<SKAction> actionWithEffect(const std::shared_ptr<SKTEffect>& effect);

// Shakes `node` (held weakly; not necessarily the node that runs the action) about the position it has
// when the action starts: offset = amount * sin(2 pi * oscillations * t / d) * (1 - t / d). The node ends
// exactly where it began.
std::shared_ptr<SKAction> screenShakeWithNode(const std::shared_ptr<SKNode>& node, CGPoint amount,
                                              int oscillations, double duration);

// A wait of `delay` seconds, then the action or the block.
std::shared_ptr<SKAction> afterDelayPerform(double delay, const std::shared_ptr<SKAction>& action);
std::shared_ptr<SKAction> afterDelayRunBlock(double delay, std::function<void()> block);

} // namespace SKActionSKTExtras
