/*
 * Wraps callbacks in actions built by SKActionQTNExtras and starts them on the node; a further
 * helper computes a centre from the frame's size. The callbacks are moved into the actions, so
 * they must own or outlive whatever they capture.
 */
#include "engine/SKNode+QTNExtras.h"

#include "engine/SKAction+QTNExtras.h"
#include "platform/sprite/SKNode.h"

namespace SKNodeQTNExtras {

// A 40 x 20 frame gives (20, 10) wherever the node stands.
CGPoint center(const SKNode& node) {
    const CGRect frame = node.frame();
    return {frame.size.width / 2, frame.size.height / 2};
}

void qtn_performSelector(SKNode& node, std::function<void()> performSelector,
                         const std::shared_ptr<SKAction>& afterAction) {
    node.runAction(SKActionQTNExtras::qtn_afterAction(afterAction, std::move(performSelector)));
}

void qtn_afterTouchPerformSelector(SKNode& node, std::function<void()> performSelector) {
    node.runAction(SKActionQTNExtras::qtn_afterTouchPerformSelector(std::move(performSelector)));
}

void qtn_afterClickPerformSelector(SKNode& node, std::function<void()> performSelector) {
    node.runAction(SKActionQTNExtras::qtn_afterClickPerformSelector(std::move(performSelector)));
}

} // namespace SKNodeQTNExtras
