/*
 * Runs an alert panel that reports touches to a weakly held delegate. Buttons are kept in the
 * order they were added, and clickAt answers with the index of the one that was hit, or with a
 * special value for the panel itself, the area outside or nothing. An upward swipe can also close
 * the alert through its scene. The object must be owned by a shared_ptr, as alertWithBGInfo
 * arranges, because adding children and handling clicks use shared_from_this.
 */
#include "engine/TavikAlertNode.h"

#include <algorithm>
#include <cmath>

#include "engine/SKLabelNode+Game.h"
#include "engine/SKSpriteNode+Game.h"
#include "engine/TavikScene.h"
#include "engine/TavikSpriteNode.h"
#include "platform/sprite/SKLabelNode.h"

std::shared_ptr<TavikAlertNode>
TavikAlertNode::alertWithBGInfo(const std::shared_ptr<const UIInfo>& bgInfo,
                                const std::shared_ptr<SKNode>& parent,
                                const std::shared_ptr<TavikAlertNodeDelegate>& delegate) {
    auto alert = std::make_shared<TavikAlertNode>();
    return alert->initWithBGInfo(bgInfo, parent, delegate) ? alert : nullptr;
}

bool TavikAlertNode::initWithBGInfo(const std::shared_ptr<const UIInfo>& bgInfo,
                                    const std::shared_ptr<SKNode>& parent,
                                    const std::shared_ptr<TavikAlertNodeDelegate>& delegate) {
    if (!BasePanel::initWithBGInfo(bgInfo, parent)) return false;
    delegate_ = delegate;
    // A repeated init starts the button indexes from 0 again.
    nodes_.clear();
    closeOnSwipeUp_ = false;
    return true;
}

bool TavikAlertNode::initWithBGInfo(const std::shared_ptr<const UIInfo>& bgInfo,
                                    const std::shared_ptr<SKNode>& parent) {
    return initWithBGInfo(bgInfo, parent, nullptr);
}

std::shared_ptr<TavikSpriteNode>
TavikAlertNode::addButtonWithNormalInfo(const std::shared_ptr<const UIInfo>& normalInfo,
                                        const std::shared_ptr<const UIInfo>& selectedInfo) {
    auto button = std::make_shared<TavikSpriteNode>();
    // A button is listed only once its own init has succeeded, so a failed one takes up no index.
    if (!button->initWithInfo(normalInfo, shared_from_this())) return nullptr;
    button->setNormalInfo(normalInfo, selectedInfo);
    nodes_.push_back(button);
    return button;
}

std::shared_ptr<TavikSpriteNode>
TavikAlertNode::addButtonWithInfo(const std::shared_ptr<const UIInfo>& info) {
    return addButtonWithNormalInfo(info, info);
}

// The sprite isn't entered in nodes_, so clickAt looks past it for a button at the same point.
std::shared_ptr<SKSpriteNode> TavikAlertNode::addNodeWithInfo(const std::shared_ptr<const UIInfo>& info) {
    return SKSpriteNodeGame::spriteNodeWithInfo(info, shared_from_this());
}

std::shared_ptr<SKLabelNode> TavikAlertNode::addLabelWithInfo(const std::shared_ptr<const UIInfo>& info,
                                                              const std::string& text,
                                                              const std::string& fontName) {
    auto label = SKLabelNodeGame::labelWithInfo(info, text, shared_from_this());
    if (label) label->setFontName(fontName);
    return label;
}

std::int64_t TavikAlertNode::clickAt(CGPoint point) {
    // This reference and the locked delegate keep both objects alive through the callback, even if
    // it drops the alert.
    auto self = std::static_pointer_cast<TavikAlertNode>(shared_from_this());
    auto delegate = delegate_.lock();
    for (const auto& hit : nodesAtPoint(point)) {
        auto found = std::find(nodes_.begin(), nodes_.end(), hit);
        if (found == nodes_.end()) continue;
        const auto index = std::int64_t(found - nodes_.begin());
        if (delegate) {
            // The touch point is passed on only to a delegate that says it takes it.
            if (delegate->respondsToAlertNodeAt()) {
                delegate->alertNode(self, hit, index, point);
            } else {
                delegate->alertNode(self, hit, index);
            }
        }
        return index;
    }

    std::int64_t result = kNotFound;
    auto parent = this->parent();
    // containsPoint expects the parent's coordinates, while the point comes in the alert's own.
    if (selfClickable() && parent && containsPoint(convertPointToNode(point, *parent))) {
        result = kSelfIndex;
    } else if (viewSceneAsClickArea()) {
        result = kOutsideIndex;
    } else {
        // The delegate isn't told about a touch that counts for nothing.
        return kNotFound;
    }
    if (delegate) delegate->alertNode(self, nullptr, result);
    return result;
}

void TavikAlertNode::onScrollStart(CGPoint) {}

void TavikAlertNode::onScrolling(CGPoint) {}

void TavikAlertNode::onScrollEnd(CGPoint, CGPoint velocity) {
    // Upward is positive y, and the swipe must be steeper than 45 degrees: a velocity of (100,
    // 300) closes the alert, (300, 100) and (200, 200) don't.
    if (!closeOnSwipeUp_ || velocity.y <= 0 || std::fabs(velocity.y) <= std::fabs(velocity.x)) return;
    if (auto scene = std::dynamic_pointer_cast<TavikScene>(this->scene())) scene->closeAlert();
}
