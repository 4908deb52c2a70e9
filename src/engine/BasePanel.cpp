/*
 * Puts a sprite panel and its dark layer into the same parent and keeps the two in step. The layer
 * is a sibling of the panel, not a child, so depth changes and removal do not reach it by
 * themselves; the two overrides pass them on. closeAction only builds the animation for the stored
 * type, and the layer stays until it is replaced or removeDarkLayer runs, directly or through
 * removeFromParent.
 */
#include "engine/BasePanel.h"

#include "engine/SKSpriteNode+Game.h"
#include "engine/TavikAction.h"
#include "foundation/UIInfo.h"
#include "platform/core/Log.h"
#include "platform/sprite/SKAction.h"

std::shared_ptr<BasePanel> BasePanel::panelWithBGInfo(const std::shared_ptr<const UIInfo>& bgInfo,
                                                      const std::shared_ptr<SKNode>& parent) {
    auto panel = std::make_shared<BasePanel>();
    return panel->initWithBGInfo(bgInfo, parent) ? panel : nullptr;
}

bool BasePanel::initWithBGInfo(const std::shared_ptr<const UIInfo>& bgInfo,
                               const std::shared_ptr<SKNode>& parent) {
    // shared_from_this needs an owning shared_ptr, so panelWithBGInfo calls make_shared first.
    auto self = std::static_pointer_cast<SKSpriteNode>(shared_from_this());
    if (!SKSpriteNodeGame::initWithInfo(self, bgInfo, parent)) return false;
    // Must follow initWithInfo, which adds the panel to the parent that the layer is sized from.
    setDefaultDarkLayer();
    setUpPanel(CloseTypePushBack);
    return true;
}

void BasePanel::setUpPanel(std::int64_t closeType) {
    actionTypeForClose_ = closeType;
    selfClickable_ = false;
    viewSceneAsClickArea_ = false;
}

void BasePanel::setDefaultDarkLayer() {
    auto parent = this->parent();
    if (!parent) {
        TLOG_ERROR("Panel has no parent for its dark layer...");
        return;
    }
    auto info = std::make_shared<UIInfo>();
    const CGRect frame = parent->frame();
    info->setImageRect(CGRectMake(frame.origin.x, frame.origin.y, frame.size.width, frame.size.height));
    info->setColor(UIColor(0, 0, 0, 0.75));
    setDarkLayerWithInfo(info);
}

void BasePanel::setDarkLayerWithInfo(const std::shared_ptr<const UIInfo>& info) {
    removeDarkLayer();
    darkLayer_ = SKSpriteNodeGame::spriteNodeWithInfo(info, parent());
    // With the panel at z 10 the layer lies at 9.5. If no sprite was built, the old layer is
    // already gone and the panel has none.
    if (darkLayer_) darkLayer_->setZPosition(zPosition() - kDarkLayerOffset);
}

void BasePanel::removeDarkLayer() {
    if (!darkLayer_) return;
    darkLayer_->removeAllActions();
    darkLayer_->removeFromParent();
    darkLayer_.reset();
}

void BasePanel::setZPosition(CGFloat z) {
    SKSpriteNode::setZPosition(z);
    if (darkLayer_) darkLayer_->setZPosition(z - kDarkLayerOffset);
}

void BasePanel::removeFromParent() {
    // Keep this panel alive while it leaves, as its parent may hold the last reference.
    auto self = shared_from_this();
    SKSpriteNode::removeFromParent();
    removeDarkLayer();
}

std::shared_ptr<SKAction> BasePanel::closeAction() {
    auto self = std::static_pointer_cast<SKNode>(shared_from_this());
    switch (actionTypeForClose_) {
    case CloseTypeMoveOutToBottom:
        return TavikAction::actionOfMoveOutToBottom(self);
    case CloseTypeMoveOutToTop:
        return TavikAction::actionOfMoveOutToTop(self);
    case CloseTypeMoveOutToLeft:
        return TavikAction::actionOfMoveOutToLeft(self);
    case CloseTypeMoveOutToRight:
        return TavikAction::actionOfMoveOutToRight(self);
    // The setter does not check the type, so an unlisted number such as 2 ends here.
    default:
        return TavikAction::actionOfPushBack(self);
    }
}
