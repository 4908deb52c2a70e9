/*
 * Builds clickable sprites from layout records and makes the short actions that answer a click.
 * Each initialiser runs the shared sprite set-up first and then setUpClick, which takes the click
 * textures from the texture the sprite has by then. The effects are assembled from timed scale,
 * fade and wait steps plus showTexture, which swaps the picture without touching the stored normal
 * and selected pair. A touch either fires the stored action, if its target is still alive, or goes
 * on to the base class.
 */
#include "engine/TavikSpriteNode.h"

#include <cmath>
#include <mutex>

#include "engine/SKSpriteNode+Game.h"
#include "engine/TavikScene.h"
#include "foundation/UIInfo.h"
#include "platform/core/Log.h"
#include "platform/core/Weakly.h"
#include "platform/sprite/SKAction.h"
#include "platform/sprite/SKCropNode.h"
#include "platform/sprite/SKScene.h"
#include "platform/sprite/SKShapeNode.h"
#include "platform/sprite/SKTexture.h"
#include "platform/sprite/SKTouch.h"
#include "platform/sprite/SKView.h"

namespace {

// Kept in a function so the slot is created on first use; scaleAction and resetForTesting touch it
// only while holding sharedScaleMutex.
std::shared_ptr<SKAction>& sharedScaleAction() {
    static std::shared_ptr<SKAction> action;
    return action;
}

std::mutex& sharedScaleMutex() {
    static std::mutex mutex;
    return mutex;
}

// Changes the action it is given and hands the same one back, so pass only a freshly made action,
// not one that is shared.
std::shared_ptr<SKAction> spriteTimed(std::shared_ptr<SKAction> action, SKActionTimingMode mode) {
    action->setTimingMode(mode);
    return action;
}

// A texture already in the record wins over its image name. The result is null for a missing
// record or one with neither, and callers store that null as it is.
std::shared_ptr<SKTexture> textureOf(const std::shared_ptr<const UIInfo>& info) {
    if (!info) return nullptr;
    if (info->texture()) return info->texture();
    if (info->imageName()) return SKTexture::textureWithImageNamed(*info->imageName());
    return nullptr;
}

} // namespace

// ---- Construction

std::shared_ptr<TavikSpriteNode> TavikSpriteNode::nodeWithInfo(const std::shared_ptr<const UIInfo>& info,
                                                               bool encrypted) {
    auto node = std::make_shared<TavikSpriteNode>();
    return node->initWithInfo(info, encrypted) ? node : nullptr;
}

std::shared_ptr<TavikSpriteNode> TavikSpriteNode::nodeWithInfo(const std::shared_ptr<const UIInfo>& info,
                                                               const std::shared_ptr<SKNode>& parent) {
    auto node = std::make_shared<TavikSpriteNode>();
    return node->initWithInfo(info, parent) ? node : nullptr;
}

std::shared_ptr<TavikSpriteNode> TavikSpriteNode::nodeWithInfo(const std::shared_ptr<const UIInfo>& info,
                                                               const std::shared_ptr<SKNode>& parent,
                                                               CGFloat height, CGFloat cornerRadius) {
    if (!info) {
        TLOG_ERROR("UIInfo is nil...");
        return nullptr;
    }
    if (!parent) {
        TLOG_ERROR("parent is nil when adding sprite...");
        return nullptr;
    }
    // The crop node takes the sprite's place in the parent, using the caller's height; the sprite
    // is then laid out inside the crop node.
    auto crop = SKCropNode::cropNode();
    crop->setPosition(SKNodeGame::nodePosition(*crop, info->imageRect(), *parent, height));
    parent->addChild(crop);

    // The record is shared and const, so the adjustment is made on a copy, and the mask and sprite
    // below both take their size from that copy.
    auto local = info->copy();
    UIInfo::adjust(local, info);
    const CGSize size = local->imageRect().size;

    // For a 100 x 40 record the fill covers 1 to 99 across and 1 to 39 up; the 1 point stroke
    // straddles that edge and reaches 0.5 and 99.5, which stays within the record's size.
    auto shape =
        SKShapeNode::shapeNodeWithRect(CGRectMake(1, 1, size.width - 2, size.height - 2), cornerRadius);
    shape->setFillColor(UIColor::whiteColor());
    shape->setStrokeColor(UIColor::whiteColor());
    shape->setLineWidth(1);
    std::shared_ptr<SKTexture> maskTexture;
    // Rendering needs a view, so the parent must already be in a presented scene to get a texture
    // mask; otherwise maskTexture stays null and the shape is used below.
    if (auto scene = parent->scene()) {
        if (auto view = scene->view()) maskTexture = view->textureFromNode(shape);
    }
    if (maskTexture) {
        auto mask = SKSpriteNode::spriteNodeWithTexture(maskTexture);
        // A sprite is positioned by its centre by default, hence half the size: (50, 20) for 100 x
        // 40. The fallback shape needs no offset because its rectangle already starts near the
        // origin.
        mask->setPosition(CGPointMake(size.width / 2, size.height / 2));
        crop->setMaskNode(mask);
    } else {
        // Outside a shown scene the shape itself masks the same area, so the corners stay round.
        TLOG_ERROR("maskTexture is nil...");
        crop->setMaskNode(shape);
    }

    auto node = std::make_shared<TavikSpriteNode>();
    // The height is now that of the adjusted record, not the caller's, because the sprite's parent
    // is the crop node.
    if (!node->initWithInfo(local, crop, long(local->imageRect().size.height), false)) return nullptr;
    return node;
}

bool TavikSpriteNode::initWithInfo(const std::shared_ptr<const UIInfo>& info, bool encrypted) {
    if (!SKSpriteNodeGame::initWithInfo(*this, info, encrypted)) return false;
    setUpClick();
    return true;
}

bool TavikSpriteNode::initWithInfo(const std::shared_ptr<const UIInfo>& info,
                                   const std::shared_ptr<SKNode>& parent) {
    return initWithInfo(info, parent, false);
}

bool TavikSpriteNode::initWithInfo(const std::shared_ptr<const UIInfo>& info,
                                   const std::shared_ptr<SKNode>& parent, bool encrypted) {
    // The layout helper needs an owning pointer to add the node to its parent, so the node must
    // already be held by a shared_ptr, as nodeWithInfo arranges with make_shared.
    auto self = std::static_pointer_cast<SKSpriteNode>(shared_from_this());
    if (!SKSpriteNodeGame::initWithInfo(self, info, parent, encrypted)) return false;
    setUpClick();
    return true;
}

bool TavikSpriteNode::initWithInfo(const std::shared_ptr<const UIInfo>& info,
                                   const std::shared_ptr<SKNode>& parent, long height, bool encrypted) {
    auto self = std::static_pointer_cast<SKSpriteNode>(shared_from_this());
    if (!SKSpriteNodeGame::initWithInfo(self, info, parent, height, encrypted)) return false;
    setUpClick();
    return true;
}

// Must run after the sprite set-up, since it reads texture(). It also puts the interval, click
// type and hit factor back to their defaults, so customise those after initialising.
void TavikSpriteNode::setUpClick() {
    clickInterval_ = 0.15;
    clickType_ = ClickTypeScale;
    allowActionOnPanned_ = true;
    hitFactor_ = 1;
    // Both entries start out the same, so a click changes no picture until setNormalInfo supplies
    // a different pair.
    textures_ = {texture(), texture()};
    if (!textures_[0] || !textures_[1]) TLOG_WARN("Texture@TavikSpriteNode is null...");
    setUserInteractionEnabled(true);
}

// ---- Target and textures

void TavikSpriteNode::addTarget(SKTarget target, SKSelector action) {
    target_ = std::move(target);
    action_ = std::move(action);
}

void TavikSpriteNode::removeTargetAndAction() {
    target_ = SKTarget();
    action_ = SKSelector();
}

void TavikSpriteNode::setTexture(const std::shared_ptr<SKTexture>& texture) {
    // The qualified call reaches the base setter; an unqualified one would call this override
    // again without end.
    SKSpriteNode::setTexture(texture);
    textures_ = {texture, texture};
}

void TavikSpriteNode::setNormalInfo(const std::shared_ptr<const UIInfo>& normalInfo,
                                    const std::shared_ptr<const UIInfo>& selectedInfo) {
    // Effects capture their texture when they are built, so a new pair shows up in actions made
    // after this call and not in ones already running.
    textures_[0] = textureOf(normalInfo);
    textures_[1] = textureOf(selectedInfo);
}

// ---- Effects

TavikSpriteNode::Action TavikSpriteNode::showTexture(const std::shared_ptr<SKTexture>& texture) {
    // A block, not a texture action: the texture action would go through setTexture and replace both.
    return SKAction::runBlock(
        weakly(std::static_pointer_cast<TavikSpriteNode>(shared_from_this()),
               [texture](TavikSpriteNode& node) { node.SKSpriteNode::setTexture(texture); }));
}

TavikSpriteNode::Action TavikSpriteNode::scaleDownAction() {
    return spriteTimed(SKAction::scaleTo(0.9, clickInterval_ / 2), SKActionTimingMode::EaseOut);
}

// The target scale is absolute: repeated or interrupted clicks cannot drift, but a node given
// another scale ends at 1.0 after the effect. fadeInAction treats alpha the same way.
TavikSpriteNode::Action TavikSpriteNode::scaleUpAction() {
    return spriteTimed(SKAction::scaleTo(1.0, clickInterval_ / 2), SKActionTimingMode::EaseIn);
}

TavikSpriteNode::Action TavikSpriteNode::fadeOutAction() {
    return spriteTimed(SKAction::fadeAlphaTo(0.3, clickInterval_ / 2), SKActionTimingMode::EaseIn);
}

TavikSpriteNode::Action TavikSpriteNode::fadeInAction() {
    return spriteTimed(SKAction::fadeAlphaTo(1.0, clickInterval_ / 2), SKActionTimingMode::EaseOut);
}

TavikSpriteNode::Action TavikSpriteNode::scaleAction() {
    // The lock covers both the check and the creation, so only one action is made. The mutex is
    // not recursive; scaleDownAction and scaleUpAction may be called here because they do not take
    // it.
    std::lock_guard<std::mutex> lock(sharedScaleMutex());
    auto& shared = sharedScaleAction();
    if (!shared) shared = SKAction::sequence({scaleDownAction(), scaleUpAction()});
    return shared;
}

// At the default interval of 0.15 s the selected texture shows for the whole scale, 0.075 s down
// and 0.075 s up, and the normal one returns at the end.
TavikSpriteNode::Action TavikSpriteNode::defaultClickAction() {
    if (textures_[0] && textures_[1])
        return SKAction::sequence({showTexture(textures_[1]), scaleAction(), showTexture(textures_[0])});
    return scaleAction();
}

TavikSpriteNode::Action TavikSpriteNode::pressAction() {
    const double half = clickInterval_ / 2;
    // At 0.15 s the selected texture shows from 0 to 0.075 s and the normal one after that. The
    // last wait changes nothing visible but makes the effect last the full interval, which delays
    // whatever is sequenced after it.
    return SKAction::sequence({showTexture(textures_[1]), SKAction::waitForDuration(half),
                               showTexture(textures_[0]), SKAction::waitForDuration(half)});
}

TavikSpriteNode::Action TavikSpriteNode::fadeAction() {
    return SKAction::sequence({fadeOutAction(), fadeInAction()});
}

TavikSpriteNode::Action TavikSpriteNode::clickAction() {
    switch (clickType_) {
    case ClickTypePress:
        return pressAction();
    case ClickTypeFade:
        return fadeAction();
    default:
        return defaultClickAction();
    }
}

void TavikSpriteNode::onClicked() {
    runAction(clickAction());
}

void TavikSpriteNode::setNormal() {
    // The fade type only fades in, bringing back a node left at a lower alpha. The scale type
    // plays the whole dip to 0.9 and back.
    Action first = clickType_ == ClickTypePress  ? SKAction::waitForDuration(clickInterval_ / 2)
                   : clickType_ == ClickTypeFade ? fadeInAction()
                                                 : scaleAction();
    runAction(SKAction::sequence({first, showTexture(textures_[0])}));
}

// There is no fade branch here or in touchDown and touchUp, so the fade type uses the scale effect
// in all three.
void TavikSpriteNode::setSelected() {
    Action first =
        clickType_ == ClickTypePress ? SKAction::waitForDuration(clickInterval_ / 2) : scaleAction();
    runAction(SKAction::sequence({first, showTexture(textures_[1])}));
}

// Only half of a click: outside the press type the node stays at 0.9 with its selected texture
// until something such as touchUp brings it back to 1.0.
void TavikSpriteNode::touchDown() {
    Action first =
        clickType_ == ClickTypePress ? SKAction::waitForDuration(clickInterval_ / 2) : scaleDownAction();
    runAction(SKAction::sequence({first, showTexture(textures_[1])}));
}

void TavikSpriteNode::touchUp() {
    Action first =
        clickType_ == ClickTypePress ? SKAction::waitForDuration(clickInterval_ / 2) : scaleUpAction();
    runAction(SKAction::sequence({first, showTexture(textures_[0])}));
}

// ---- Tree and touches

void TavikSpriteNode::removeFromParent() {
    // The scene has to be looked up while the node is still in the tree, so this comes before the
    // base removal. In a scene of another type, or in none, the cast gives null and the step is
    // skipped.
    if (auto scene = std::dynamic_pointer_cast<TavikScene>(this->scene()))
        scene->removeTarget(std::static_pointer_cast<SKNode>(shared_from_this()));
    SKSpriteNode::removeFromParent();
}

void TavikSpriteNode::touchesBegan(const SKTouchSet& touches) {
    // An expired target counts as no target, so the touch is passed on rather than lost. When the
    // action does fire, the return keeps the base class from seeing the touch, and only the first
    // touch of the set supplies the location.
    if (action_ && target_.lock() && !touches.empty()) {
        const CGPoint location = touches.front()->locationInNode(*this);
        SKNodeGame::run(action_, target_, shared_from_this(), location);
        return;
    }
    SKSpriteNode::touchesBegan(touches);
}

void TavikSpriteNode::resetForTesting() {
    std::lock_guard<std::mutex> lock(sharedScaleMutex());
    // Drops only the shared slot; nodes still running the old action hold their own reference. The
    // next scaleAction call builds a new one with the asking node's interval.
    sharedScaleAction().reset();
}
