/*
 * Keeps a finger's latest state in view points and converts it to a node's space only when asked.
 * SKView refreshes the same object through update() for every phase.
 */
#include "platform/sprite/SKTouch.h"

#include "platform/sprite/SKScene.h"
#include "platform/sprite/SKView.h"

SKTouch::SKTouch(std::uint64_t identifier, const std::shared_ptr<SKView>& view)
    : identifier_(identifier), view_(view) {}

void SKTouch::update(const SKTouchInput& input, SKTouchPhase phase) {
    phase_ = phase;
    location_ = input.location;
    previousLocation_ = input.previousLocation;
    timestamp_ = input.timestamp;
    tapCount_ = input.tapCount;
}

CGPoint SKTouch::convert(CGPoint viewPoint, const SKNode& node) const {
    auto view = view_.lock();
    // With the view gone or no scene presented there is nothing to convert through, so the view
    // point comes back unchanged.
    if (!view || !view->scene()) {
        return viewPoint;
    }
    const auto& scene = *view->scene();
    const CGPoint inScene = view->convertPointToScene(viewPoint, scene);
    return node.convertPointFromNode(inScene, scene);
}

CGPoint SKTouch::locationInNode(const SKNode& node) const {
    return convert(location_, node);
}

CGPoint SKTouch::previousLocationInNode(const SKNode& node) const {
    return convert(previousLocation_, node);
}
