/*
 * Builds the pager's node tree, places items in its row and turns pans into row movement. The
 * sprite itself is the background; a crop node limits what is seen to a window, and the wide row
 * slides behind it, so changing items mostly means changing the row's x. Initialisation fixes the
 * geometry that the placing and panning code reads, so it has to succeed before items are added. A
 * pan runs through onScrollStart, onScrolling and onScrollEnd, tied together by inSwitch_;
 * currIndex_ stays put during the drag and changes on release, before switchMode animates the row
 * to rest.
 */
#include "engine/TavikSwitchNode.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/SKLabelNode+Game.h"
#include "engine/SKSpriteNode+Game.h"
#include "engine/TavikSpriteNode.h"
#include "engine/TavikSwitchNodeDelegate.h"
#include "foundation/UIInfo.h"
#include "platform/core/Log.h"
#include "platform/sprite/SKAction.h"
#include "platform/sprite/SKCropNode.h"
#include "platform/sprite/SKLabelNode.h"
#include "platform/ui/UIScreen.h"

namespace {

CGFloat screenWidth() {
    return UIScreen::mainScreen().bounds().size.width;
}

// Changes the action it is given and hands the same object back, so easing can be written inside a
// runAction call.
std::shared_ptr<SKAction> easedOut(std::shared_ptr<SKAction> action) {
    action->setTimingMode(SKActionTimingMode::EaseOut);
    return action;
}

} // namespace

std::shared_ptr<TavikSwitchNode> TavikSwitchNode::createWithInfo(const Info& info, const Node& addTo,
                                                                 CGFloat contentWidth, CGFloat itemWidth,
                                                                 std::int64_t itemCount, bool encrypted) {
    // A shared_ptr must own the node before initWithInfo runs, because that method calls
    // shared_from_this.
    auto node = std::make_shared<TavikSwitchNode>();
    return node->initWithInfo(info, addTo, contentWidth, itemWidth, itemCount, encrypted) ? node : nullptr;
}

bool TavikSwitchNode::initWithInfo(const Info& info, const Node& addTo, CGFloat contentWidth,
                                   CGFloat itemWidth, std::int64_t itemCount, bool encrypted) {
    // No slot at all would make the interval negative and the slot list impossible.
    if (itemCount < 1) {
        TLOG_ERROR("invalid item count[{}] for switch node...", itemCount);
        return false;
    }
    auto background = std::static_pointer_cast<SKSpriteNode>(shared_from_this());
    // This comes before the size is read because it refuses a missing record; below it, info can
    // be dereferenced.
    if (!SKSpriteNodeGame::initWithInfo(background, info, addTo, encrypted)) return false;
    const CGFloat w = info->imageRect().size.width;
    const CGFloat h = info->imageRect().size.height;

    contentWidth_ = contentWidth;
    itemWidth_ = itemWidth;
    itemCount_ = itemCount;
    // For a content width of 1000, an item width of 200 and 5 slots this gives 800 / 4.382, about
    // 182.6 points. The reserve also keeps the divisor above zero when there is a single slot.
    itemInterval_ = (contentWidth - itemWidth) / (CGFloat(itemCount - 1) + kIntervalReserve);
    // In the same example about 34.9 points, so padding, four intervals, one item and padding
    // again add up to 1000.
    padding_ = kPaddingRate * itemInterval_;
    moveRate_ = itemInterval_ / screenWidth();
    // About a thirtieth of an item's span changes the item; the snap crosses two screens a second.
    switchThresholdInPoint_ = (itemWidth + itemInterval_) / 30;
    switchSpeedInPoint_ = 2 * screenWidth();

    // The window is the background's rectangle: the crop node sits at its bottom-left corner.
    visualNode_ = SKCropNode::cropNode();
    visualNode_->setPosition(CGPointMake(-w / 2, -h / 2));
    maskNode_ = SKSpriteNode::spriteNodeWithColor(UIColor::whiteColor(), CGSizeMake(w, h));
    // A sprite is positioned by its centre, so this makes the mask cover 0..w and 0..h in the crop
    // node, the rectangle containsPoint tests.
    maskNode_->setPosition(CGPointMake(w / 2, h / 2));
    visualNode_->setMaskNode(maskNode_);
    addChild(visualNode_);

    contentLayer_ = SKSpriteNode::spriteNodeWithColor(UIColor::clearColor(), CGSizeMake(contentWidth, h));
    contentLayer_->setPosition(CGPointMake(0, h / 2));
    visualNode_->addChild(contentLayer_);

    // The list gets its full length at once, so a slot accepted by checkSlot is a valid index into
    // nodes_.
    nodes_.assign(std::size_t(itemCount), nullptr);
    scaleAtCenter_ = 1;
    scaleAtSide_ = 1;
    currIndex_ = 0;
    return true;
}

std::shared_ptr<TavikSwitchNode> TavikSwitchNode::self() {
    return std::static_pointer_cast<TavikSwitchNode>(shared_from_this());
}

bool TavikSwitchNode::checkSlot(std::int64_t slot) const {
    if (isSlot(slot)) return true;
    TLOG_ERROR("invalid move for index[{}]", slot);
    return false;
}

// ---- Content

TavikSwitchNode::Item TavikSwitchNode::addItemWithInfo(const Info& info, std::int64_t slot, bool encrypted) {
    // The slot is tested before the sprite is built, since building it already puts it into the
    // row; a refusal afterwards would leave an unregistered child there.
    if (!contentLayer_ || !checkSlot(slot)) return nullptr;
    auto item = std::make_shared<TavikSpriteNode>();
    if (!item->initWithInfo(info, contentLayer_, encrypted)) return nullptr;
    addNode(item, slot, encrypted);
    return item;
}

TavikSwitchNode::Node TavikSwitchNode::addNode(const Node& node, std::int64_t slot, bool /*encrypted*/) {
    if (!node || !checkSlot(slot)) return nullptr;
    CGPoint position = node->position();
    Log::systemLog(fmt::format("1. node position = {}", NSStringFromCGPoint(position)));
    // The shift is added to the present position, so registering the same node again would shift
    // it again. Slot 2 in the example above moves by 34.9 + 2 x 182.6, about 400 points.
    position.x += offsetOfItem(slot);
    node->setPosition(position);
    Log::systemLog(fmt::format("2. node position = {}", NSStringFromCGPoint(position)));
    // The scale is taken as it stands now; a later change of scaleAtCenter or scaleAtSide shows
    // only after the next move, pan or snap.
    node->setScale(slot == currIndex_ ? scaleAtCenter_ : scaleAtSide_);
    nodes_[std::size_t(slot)] = node;
    return node;
}

void TavikSwitchNode::setItemWithInfos(const std::vector<std::shared_ptr<UIInfo>>& infos, std::int64_t slot,
                                       bool encrypted) {
    // Checking here logs a bad slot once instead of once per record.
    if (infos.empty() || !checkSlot(slot)) return;
    for (const auto& info : infos)
        addItemWithInfo(info, slot, encrypted);
}

std::shared_ptr<SKLabelNode> TavikSwitchNode::addLabelWithInfo(const Info& info, const std::string& text,
                                                               const std::string& fontName,
                                                               std::int64_t slot) {
    if (!contentLayer_ || !checkSlot(slot)) return nullptr;
    auto label = SKLabelNodeGame::labelNodeWithInfo(info, text, contentLayer_);
    if (!label) return nullptr;
    label->setFontName(fontName);
    // The label is not entered in nodes_, so removeNodeAt for the same slot leaves it in the row.
    label->setPosition(CGPointMake(label->position().x + offsetOfItem(slot), label->position().y));
    return label;
}

TavikSwitchNode::Item TavikSwitchNode::nodeAt(std::int64_t slot) const {
    if (!checkSlot(slot)) return nullptr;
    // An entry of another class gives nullptr, just as an empty slot does, and callers treat the
    // two alike.
    return std::dynamic_pointer_cast<TavikSpriteNode>(nodes_[std::size_t(slot)]);
}

void TavikSwitchNode::removeNodeAt(std::int64_t slot) {
    auto item = nodeAt(slot);
    if (!item) return;
    item->removeAllActions();
    item->removeFromParent();
    nodes_[std::size_t(slot)] = nullptr;
}

// Swaps the entries only: nothing is added to the row, shifted or scaled here, and former entries
// stay where they are. A short list is filled up with nullptr and a long one is cut.
void TavikSwitchNode::setNodes(std::vector<Node> nodes) {
    // The list keeps one entry a slot.
    nodes.resize(std::size_t(itemCount_));
    nodes_ = std::move(nodes);
}

// ---- Moves

void TavikSwitchNode::moveToIndex(std::int64_t slot) {
    if (!nodeAt(slot)) return;
    currIndex_ = slot;
    contentLayer_->setPosition(CGPointMake(offsetAtIndex(slot), contentLayer_->position().y));
    for (std::size_t i = 0; i < nodes_.size(); ++i) {
        if (nodes_[i]) nodes_[i]->setScale(std::int64_t(i) == slot ? scaleAtCenter_ : scaleAtSide_);
    }
}

// Leaves currIndex_ alone, so a drag can move the row while still measuring from the slot it began
// on.
void TavikSwitchNode::moveToIndex(std::int64_t slot, CGPoint offset) {
    if (!contentLayer_) return;
    contentLayer_->setPosition(
        CGPointMake(offsetAtIndex(slot) + offset.x * moveRate_, contentLayer_->position().y));
}

// The row is positioned by its centre, hence half the content width. Added to offsetOfItem(slot)
// the result is contentWidth_ / 2 for every slot, which is why each item comes to rest at the same
// place in the window.
CGFloat TavikSwitchNode::offsetAtIndex(std::int64_t slot) const {
    return contentWidth_ / 2 - offsetOfItem(slot);
}

CGFloat TavikSwitchNode::offsetOfItem(std::int64_t slot) const {
    return padding_ + CGFloat(slot) * itemInterval_;
}

// Rate 1 means the centre scale and 0 the side scale: with 0.8 at the side and 1 at the centre, a
// rate of 0.25 gives 0.85.
void TavikSwitchNode::setScaleRate(CGFloat rate, std::int64_t slot) {
    if (auto item = nodeAt(slot)) item->setScale((1 - rate) * scaleAtSide_ + rate * scaleAtCenter_);
}

void TavikSwitchNode::switchMode() {
    if (!contentLayer_) return;
    // Measured from where the row is now, so a snap after a drag covers only the remaining
    // distance. With 91 points left and a speed of 800 it lasts about 0.11 seconds.
    const CGFloat dx = offsetAtIndex(currIndex_) - contentLayer_->position().x;
    const double duration = std::fabs(dx) / switchSpeedInPoint_;
    contentLayer_->runAction(easedOut(SKAction::moveBy(CGVector{dx, 0}, duration)), kSwitchActionKey);
    if (auto current = nodeAt(currIndex_))
        current->runAction(easedOut(SKAction::scaleTo(scaleAtCenter_, duration)));
    for (const std::int64_t neighbour : {currIndex_ - 1, currIndex_ + 1}) {
        // Tested first because nodeAt would log an error for the missing neighbour at either end
        // of the row.
        if (!isSlot(neighbour)) continue;
        if (auto item = nodeAt(neighbour))
            item->runAction(easedOut(SKAction::scaleTo(scaleAtSide_, duration)));
    }
}

// ---- Taps and pans

std::int64_t TavikSwitchNode::clickAt(CGPoint point) {
    if (inSwitch_) return kNotFound;
    auto item = nodeAt(currIndex_);
    if (!item) return kNotFound;
    if (auto delegate = delegate_.lock()) delegate->switchNodeTappedChild(self(), item, currIndex_, point);
    return currIndex_;
}

void TavikSwitchNode::onScrollStart(CGPoint point) {
    // Stays fixed for the whole pan, so later callbacks see the total travel. A pan that starts
    // outside the window leaves inSwitch_ false and the other two callbacks ignore it.
    lastTouchPosition_ = point;
    if (!containsPoint(point)) return;
    inSwitch_ = true;
    if (auto delegate = delegate_.lock()) delegate->switchNodePannedFrom(self(), currIndex_);
}

void TavikSwitchNode::onScrolling(CGPoint point) {
    if (!inSwitch_) return;
    CGFloat dx = point.x - lastTouchPosition_.x;
    // Taken before dx is damped below. On a 400 point screen, 100 points of travel give 0.25: the
    // current item is a quarter of the way to the side scale and the neighbour a quarter of the
    // way to the centre scale.
    const CGFloat rate = std::fabs(dx) / screenWidth();
    setScaleRate(1 - rate, currIndex_);

    const bool towardsMissing = (dx < 0 && currIndex_ == itemCount_ - 1) || (dx > 0 && currIndex_ == 0);
    if (towardsMissing) {
        // Past the first or the last item the row only gives a little.
        dx *= kPaddingRate;
    } else {
        const std::int64_t neighbour = dx > 0 ? currIndex_ - 1 : currIndex_ + 1;
        // A finger back where it began on the last slot has no neighbour ahead: nothing to scale.
        if (isSlot(neighbour)) setScaleRate(rate, neighbour);
    }
    moveToIndex(currIndex_, CGPointMake(dx, point.y - lastTouchPosition_.y));
}

void TavikSwitchNode::onScrollEnd(CGPoint point, CGPoint /*velocity*/) {
    if (!inSwitch_) return;
    const CGFloat travel = point.x - lastTouchPosition_.x;
    // The threshold applies to finger travel, not row travel: (200 + 182.6) / 30, about 12.8
    // points in the example. However long the pan, the index changes by one at most.
    if (travel > switchThresholdInPoint_ && currIndex_ > 0) {
        --currIndex_;
    } else if (travel < -switchThresholdInPoint_ && currIndex_ < itemCount_ - 1) {
        ++currIndex_;
    }
    switchMode();
    if (auto delegate = delegate_.lock()) delegate->switchNodePannedTo(self(), currIndex_);
    // Cleared last, so while the delegate is being told, inSwitch() is still true and clickAt
    // still returns kNotFound.
    inSwitch_ = false;
}

bool TavikSwitchNode::containsPoint(CGPoint point) const {
    auto parent = this->parent();
    if (!visualNode_ || !maskNode_ || !parent) return false;
    // Converting into the crop node's space takes the background's own position and scale into
    // account, and there the window starts at (0, 0).
    const CGPoint inCrop = visualNode_->convertPointFromNode(point, *parent);
    const CGSize window = maskNode_->size();
    return CGRectContainsPoint(CGRectMake(0, 0, window.width, window.height), inCrop);
}
