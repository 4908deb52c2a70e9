/*
 * Turns top-left, y-down layout rectangles into SpriteKit positions, and dispatches a type-erased
 * operation to a weakly held target. Positioning flips y against the parent's height, then
 * corrects for the anchors of node and parent, so the node must have its final size and anchor
 * beforehand. Dispatch locks the target, compares its class with the selector's and only then
 * makes the call.
 */
#include "engine/SKNode+Game.h"

#include <cmath>
#include <cstdlib>
#include <cxxabi.h>

#include "platform/core/Log.h"
#include "platform/sprite/SKNode.h"
#include "platform/sprite/SKScene.h"
#include "platform/sprite/SKSpriteNode.h"

namespace {

constexpr CGFloat kTolerance = 0.000001;

// Sprites and scenes answer anchorPoint; every other node has none. The size is the one the node has
// before any rotation or scale, as placing ignores both.
bool anchorOf(const SKNode& node, CGPoint& anchor, CGSize& size) {
    if (auto* sprite = dynamic_cast<const SKSpriteNode*>(&node)) {
        anchor = sprite->anchorPoint();
        size = sprite->size();
        return true;
    }
    if (auto* scene = dynamic_cast<const SKScene*>(&node)) {
        anchor = scene->anchorPoint();
        size = scene->size();
        return true;
    }
    return false;
}

// Nodes without an anchor fall back to the height of their frame.
CGFloat unturnedHeight(const SKNode& node) {
    CGPoint anchor;
    CGSize size;
    return anchorOf(node, anchor, size) ? size.height : node.frame().size.height;
}

std::string readableClass(const std::string& mangled) {
    int status = 0;
    char* name = abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status);
    std::string result = status == 0 && name ? name : mangled;
    // The demangler allocates its result with malloc, so it is freed here, after the copy into the
    // string; freeing null is harmless.
    std::free(name);
    return result;
}

} // namespace

namespace SKNodeGame {

// With parentHeight 320, a rectangle at (10, 20) of 30 x 40 has its bottom left at (10, 260); a
// sprite of that size anchored at (0.5, 0.5) in an unanchored parent lands at (25, 280). A turned
// or scaled parent is only logged: the position is still computed, ignoring both.
CGPoint nodePosition(const SKNode& node, CGRect rect, const SKNode& parent, CGFloat parentHeight) {
    if (std::fabs(parent.zRotation()) > kTolerance || std::fabs(parent.xScale() - 1) > kTolerance ||
        std::fabs(parent.yScale() - 1) > kTolerance) {
        TLOG_ERROR("parent should has no rotation or scale when adding childs...");
    }
    CGPoint bottomLeft = CGPointMake(rect.origin.x, parentHeight - rect.origin.y - rect.size.height);
    return adjustPosition(bottomLeft, node, parent);
}

CGPoint nodePosition(const SKNode& node, CGRect rect, const SKNode& parent) {
    return nodePosition(node, rect, parent, unturnedHeight(parent));
}

CGPoint adjustPosition(CGPoint point, const SKNode& node, const SKNode& parent) {
    CGPoint anchor;
    CGSize size;
    if (anchorOf(node, anchor, size)) {
        point.x += size.width * anchor.x;
        point.y += size.height * anchor.y;
    }
    if (anchorOf(parent, anchor, size)) {
        point.x -= size.width * anchor.x;
        point.y -= size.height * anchor.y;
    }
    return point;
}

void run(const SKSelector& selector, const SKTarget& target, const std::shared_ptr<SKNode>& node,
         CGPoint point) {
    if (!selector) return;
    // The strong reference keeps the object alive until the call returns, even if the operation
    // drops its last other owner.
    auto object = target.lock();
    if (!object) return;
    // The classes must match exactly, a base class included, because invoke casts the untyped
    // pointer straight to the selector's class.
    if (selector.targetClass() != target.targetClass()) {
        TLOG_ERROR("invalid selector for target = {}", readableClass(target.description()));
        return;
    }
    switch (selector.numberOfArguments()) {
    case 2:
    case 3:
    case 4:
        selector.invoke(object.get(), node, point);
        break;
    default:
        break;
    }
}

} // namespace SKNodeGame
