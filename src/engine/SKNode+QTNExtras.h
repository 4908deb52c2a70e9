#pragma once
// Node-side helpers of the action recipes: each runs its action on the node.
#include <functional>
#include <memory>

#include "platform/graphics/Geometry.h"

class SKAction;
class SKNode;

namespace SKNodeQTNExtras {

// The centre of a rect of the node's frame size with its origin at (0, 0).
CGPoint center(const SKNode& node);
void qtn_performSelector(SKNode& node, std::function<void()> performSelector,
                         const std::shared_ptr<SKAction>& afterAction);
void qtn_afterTouchPerformSelector(SKNode& node, std::function<void()> performSelector);
void qtn_afterClickPerformSelector(SKNode& node, std::function<void()> performSelector);

} // namespace SKNodeQTNExtras
