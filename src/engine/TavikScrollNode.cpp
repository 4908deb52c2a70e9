/*
 * Shows a list or grid of item sprites in a cropped window and scrolls it along one axis. Items
 * are children of one layer, and scrolling moves just that layer between two end positions,
 * scrollSideA_ and scrollSideB_; adding an item that overflows the window pushes the second end
 * out. A pan runs through onScrollStart, onScrolling and onScrollEnd in that order, with the last
 * touch position and a keyed glide action as shared state. A tap is turned into an item index and
 * reported to the weakly held delegate. The selection marker lies on the same layer, so it scrolls
 * with the items.
 */
#include "engine/TavikScrollNode.h"

#include <algorithm>
#include <cmath>

#include "engine/QTNScrollEffect.h"
#include "engine/SKNode+Game.h"
#include "engine/SKSpriteNode+Game.h"
#include "engine/TavikScrollNodeDelegate.h"
#include "engine/TavikSpriteNode.h"
#include "foundation/CommonUtility.h"
#include "foundation/GeometryMath.h"
#include "foundation/UIInfo.h"
#include "platform/core/Log.h"
#include "platform/sprite/SKAction+SKTExtras.h"
#include "platform/sprite/SKAction.h"
#include "platform/sprite/SKCropNode.h"
#include "platform/sprite/SKShapeNode.h"
#include "platform/ui/UIScreen.h"

namespace {

CGPoint add(CGPoint a, CGPoint b) {
    return {a.x + b.x, a.y + b.y};
}

CGPoint sub(CGPoint a, CGPoint b) {
    return {a.x - b.x, a.y - b.y};
}

CGPoint scaled(CGPoint v, double factor) {
    return {v.x * factor, v.y * factor};
}

// Lengths are taken in single precision, as the glide computes them.
float lengthOf(CGPoint v) {
    return std::sqrt(float(v.x * v.x + v.y * v.y));
}

// How long a marker or the layer takes to slide a distance: 600 points a second, at most 0.6 s.
double slideDuration(double distance) {
    // 300 points take 0.5 s; from 360 points on the cap of 0.6 s holds.
    return std::min(distance / 600.0, 0.6);
}

} // namespace

std::shared_ptr<TavikScrollNode>
TavikScrollNode::createWithDirection(bool horizontal, const Info& background, const Info& scroll,
                                     const std::shared_ptr<SKNode>& addTo,
                                     const std::shared_ptr<TavikScrollNodeDelegate>& delegate) {
    // The node must be owned by a shared_ptr before initWithDirection runs, because that method
    // calls shared_from_this().
    auto node = std::make_shared<TavikScrollNode>();
    return node->initWithDirection(horizontal, background, scroll, addTo, delegate) ? node : nullptr;
}

// Builds the fixed tree: this background sprite, a crop node in it, and the moving layer in the
// crop node. The checks come before any scroll state is set, so a false return leaves the node
// without the layer that the other methods work on.
bool TavikScrollNode::initWithDirection(bool horizontal, const Info& background, const Info& scroll,
                                        const std::shared_ptr<SKNode>& addTo,
                                        const std::shared_ptr<TavikScrollNodeDelegate>& delegate) {
    if (!scroll) {
        TLOG_ERROR("Scroll area info is nil...");
        return false;
    }
    auto self = std::static_pointer_cast<SKSpriteNode>(shared_from_this());
    if (!SKSpriteNodeGame::initWithInfo(self, background, addTo)) return false;

    delegate_ = delegate;
    scrollViewInfo_ = scroll;

    visualNode_ = SKCropNode::cropNode();
    visualNode_->setPosition(SKNodeGame::nodePosition(*visualNode_, scroll->imageRect(), *this,
                                                      background->imageRect().size.height));
    addChild(visualNode_);

    scrollAreaSize_ = scroll->imageRect().size;
    const CGFloat w = scrollAreaSize_.width;
    const CGFloat h = scrollAreaSize_.height;
    // The mask sprite is anchored at its centre, so placing it at half the size makes it cover (0,
    // 0) to (w, h) of the crop node. clickAt uses the same mask to decide whether a tap lies in
    // the window.
    maskNode_ = SKSpriteNode::spriteNodeWithColor(UIColor::whiteColor(), scrollAreaSize_);
    maskNode_->setPosition({w / 2, h / 2});
    visualNode_->setMaskNode(maskNode_);

    horizontal_ = horizontal;
    direction_ = horizontal ? CGPointMake(1, 0) : CGPointMake(0, 1);
    // Both ends start at the same point, so nothing scrolls until addItemWithInfo finds an
    // overflow.
    scrollSideA_ = CGPointZero;
    scrollSideB_ = CGPointZero;
    const CGRect screen = UIScreen::mainScreen().bounds();
    // The converted value is used as a share of the screen's width or height along the scroll
    // axis; the product is how far, in points, the layer may go past an end.
    const double fraction =
        CommonUtility::transValueFromCanvasToDevice(kExceedCanvasPixels, horizontal ? 1 : 2, false);
    maxDistanceToExceedInPoint_ = fraction * (horizontal ? screen.size.width : screen.size.height);

    scrollLayer_ = SKShapeNode::shapeNodeWithRect(CGRectMake(0, 0, w, h));
    scrollLayer_->setStrokeColor(UIColor::clearColor());
    scrollLayer_->setPosition(scrollSideA_);
    visualNode_->addChild(scrollLayer_);

    itemNodes_.clear();
    // An item's slot is worked out from itemPerLine_ when the item is made, so changing the value
    // later does not move items already placed.
    itemPerLine_ = 1;
    selectedItemIndex_ = kNotFound;
    return true;
}

// ---- Content

std::shared_ptr<SKSpriteNode> TavikScrollNode::makeSprite(const Info& info,
                                                          const std::shared_ptr<SKNode>& parent,
                                                          CGFloat parentHeight, bool encrypted) {
    // Only a sprite whose image record loaded gets attached; on failure the parent is left
    // untouched.
    auto sprite = std::make_shared<SKSpriteNode>();
    if (!SKSpriteNodeGame::initWithInfo(*sprite, info, encrypted)) return nullptr;
    sprite->setPosition(SKNodeGame::nodePosition(*sprite, info->imageRect(), *parent, parentHeight));
    parent->addChild(sprite);
    return sprite;
}

// Builds an item for a grid slot without attaching it; the caller adds it to the layer and the
// list. The slot is handed back because addItemWithInfo needs its far edge to extend the scroll
// range.
TavikScrollNode::Item TavikScrollNode::makeItem(std::int64_t index, const Info& info, bool encrypted,
                                                bool rowsDown, CGRect& slot) {
    if (!info) {
        TLOG_ERROR("UIInfo is nil...");
        return nullptr;
    }
    const CGRect r = info->imageRect();
    slot = info->getIconFrame(long(index), long(itemPerLine_), false);

    auto item = std::make_shared<TavikSpriteNode>();
    if (!item->initWithInfo(info, encrypted)) return nullptr;
    // Placed exactly by the layer's height (the scroll area's), then moved to its grid slot.
    CGPoint position = SKNodeGame::nodePosition(*item, r, *scrollLayer_, scrollAreaSize_.height);
    // The shift is the slot's offset from the record's own rectangle. With a record at (10, 20)
    // and a slot at (110, 80), the item goes 100 to the right and 60 down when rowsDown is set, as
    // y grows upwards in the scene but downwards in the records.
    position.x += slot.origin.x - r.origin.x;
    position.y += rowsDown ? -(slot.origin.y - r.origin.y) : (slot.origin.y - r.origin.y);
    item->setPosition(position);
    item->setName(info->imageName().value_or(""));
    return item;
}

TavikScrollNode::Item TavikScrollNode::addItemWithInfo(const Info& info, bool encrypted) {
    if (!scrollLayer_) return nullptr;
    CGRect slot;
    // In a horizontal node later lines lie above the first.
    auto item = makeItem(std::int64_t(itemNodes_.size()), info, encrypted, !horizontal_, slot);
    if (!item) return nullptr;
    scrollLayer_->addChild(item);
    // The list position is the item's index for clickAt, selection and replacement, so it has to
    // match the index the slot was computed from.
    itemNodes_.push_back(item);

    const CGRect r = info->imageRect();
    if (horizontal_) {
        // Only the first line widens the range; the count already includes the new item. With a
        // window 300 wide, a slot ending at 450 and a record starting at x 10, right is 460 and
        // overflow 160, so side B lies 160 to the left of side A. The start offset is added again
        // to leave the same margin after the last item.
        if (std::int64_t(itemNodes_.size()) <= itemPerLine_) {
            const CGFloat right = CGRectGetMaxX(slot) + r.origin.x;
            const CGFloat overflow = right - scrollAreaSize_.width;
            if (overflow > 0 && scrollSideA_.x - overflow < scrollSideB_.x) {
                scrollSideB_ = {scrollSideA_.x - overflow, scrollSideA_.y};
            }
        }
    } else {
        // Works like the horizontal case, but the layer moves up to reveal lower lines. With a
        // window 400 high, a slot ending at 520 and a record starting at y 10, overflow is 130 and
        // side B lies 130 above side A. The comparison lets the range grow but not shrink.
        const CGFloat bottom = CGRectGetMaxY(slot) + r.origin.y;
        const CGFloat overflow = bottom - scrollAreaSize_.height;
        if (overflow > 0 && scrollSideA_.y + overflow > scrollSideB_.y) {
            scrollSideB_ = {scrollSideA_.x, scrollSideA_.y + overflow};
        }
    }
    return item;
}

// Puts the new item in the old one's list position, so indexes held by callers stay valid. The
// scroll range is not recomputed.
TavikScrollNode::Item TavikScrollNode::replaceItemAt(std::int64_t index, const Info& info, bool encrypted) {
    if (index < 0 || index >= std::int64_t(itemNodes_.size()) || !scrollLayer_) return nullptr;
    // Built before the old one goes, so a bad record leaves the list as it was.
    CGRect slot;
    auto item = makeItem(index, info, encrypted, true, slot);
    if (!item) return nullptr;
    itemNodes_[std::size_t(index)]->removeFromParent();
    scrollLayer_->addChild(item);
    itemNodes_[std::size_t(index)] = item;
    return item;
}

std::shared_ptr<SKSpriteNode> TavikScrollNode::addSubItemAt(std::int64_t index, const Info& info,
                                                            bool encrypted) {
    if (index < 0 || index >= std::int64_t(itemNodes_.size()) || !info) return nullptr;
    const auto& item = itemNodes_[std::size_t(index)];
    // The sprite becomes a child of the item, placed by the item's height, so it moves with the
    // item and goes when the item is removed.
    auto sprite = makeSprite(info, item, item->size().height, encrypted);
    if (!sprite) return nullptr;
    item->setName(info->imageName().value_or(""));
    return sprite;
}

std::shared_ptr<SKSpriteNode> TavikScrollNode::addNodeWithInfo(const Info& info, bool encrypted) {
    if (!info || !scrollLayer_) return nullptr;
    return makeSprite(info, scrollLayer_, scrollAreaSize_.height, encrypted);
}

void TavikScrollNode::setItemSelectedInfo(const Info& info) {
    if (!info || !scrollLayer_) return;
    // The new marker is made before the old one is removed, so a record that fails to load leaves
    // the current marker in place. It stays hidden until an item is selected, and its z position
    // of 100 is meant to draw it over the items.
    auto marker = makeSprite(info, scrollLayer_, scrollAreaSize_.height, false);
    if (!marker) return;
    if (selectedMaskNode_) selectedMaskNode_->removeFromParent();
    marker->setHidden(true);
    marker->setZPosition(100);
    selectedMaskNode_ = marker;
}

void TavikScrollNode::setItemNoneInfo(const Info& info) {
    // The entry is an ordinary item: it takes a slot and an index, and taps on it are reported
    // like the others.
    addItemWithInfo(info, false);
}

// ---- Taps and pans

std::int64_t TavikScrollNode::clickAt(CGPoint point) {
    if (!scrollLayer_) return kNotFound;
    const auto hits = scrollLayer_->nodesAtPoint(scrollLayer_->convertPointFromNode(point, *this));
    const CGPoint inCrop = visualNode_->convertPointFromNode(point, *this);
    // Items scrolled out of the window are still on the layer and can be among the hits, so a
    // point outside the mask is rejected here.
    if (!maskNode_->containsPoint(inCrop)) return kNotFound;

    for (const auto& hit : hits) {
        auto found = std::find(itemNodes_.begin(), itemNodes_.end(), hit);
        // Hits also include nodes that are not items, such as the marker or an item's sub-sprites;
        // they are passed over until a listed item turns up.
        if (found == itemNodes_.end()) continue;
        const auto index = std::int64_t(found - itemNodes_.begin());
        // A copy of the pointer keeps the item alive if the delegate replaces it during the call.
        const std::shared_ptr<SKNode> item = *found;
        if (auto delegate = delegate_.lock()) {
            const auto self = shared_from_this();
            const CGPoint inItem = item->convertPointFromNode(inCrop, *visualNode_);
            // The form with the point in the item's own coordinates is asked first; the plain form
            // is called only when that one returns false.
            if (!delegate->scrollNode(self, item, index, inItem)) delegate->scrollNode(self, item, index);
        }
        return index;
    }
    return kNotFound;
}

// The length of the scroll range. The gesture methods treat 1 point or less as content that fits
// and do nothing.
float TavikScrollNode::span() const {
    return lengthOf(sub(scrollSideA_, scrollSideB_));
}

bool TavikScrollNode::scrollActionRunning() const {
    return scrollLayer_ && scrollLayer_->actionForKey(kScrollActionKey) != nullptr;
}

void TavikScrollNode::onScrollStart(CGPoint point) {
    if (span() <= 1) return;
    // A touch stops the glide.
    scrollLayer_->removeActionForKey(kScrollActionKey);
    lastTouchPosition_ = point;
}

void TavikScrollNode::onScrolling(CGPoint point) {
    // Moves are ignored while a glide runs, so onScrollStart has to stop it first.
    if (span() <= 1 || scrollActionRunning()) return;
    // Only the part of the finger's step along the scroll axis counts; a sideways drag gives 0 and
    // leaves the layer where it is.
    const float along = float(GeometryMath::dotProduct(sub(point, lastTouchPosition_), direction_));
    const CGPoint move = {float(direction_.x * along), float(direction_.y * along)};
    const CGPoint position = scrollLayer_->position();
    const CGPoint candidate = add(position, move);
    // Past an end the finger moves the layer only by this fraction, up to the limit.
    const double k = maxDistanceToExceedInPoint_ / UIScreen::mainScreen().bounds().size.height;

    const auto stretch = [&](CGPoint end, CGPoint other) {
        // The limit is tested with the full step, not the reduced one. With a limit of 100 and a
        // screen 800 high, k is 0.125: a step of 16 past the end moves the layer 2, while a step
        // that would land more than 100 past the end puts it exactly at the limit.
        if (lengthOf(sub(candidate, end)) > maxDistanceToExceedInPoint_) {
            scrollLayer_->setPosition(exceedPositionFrom(end, other));
        } else {
            scrollLayer_->setPosition(add(position, scaled(move, k)));
        }
    };
    if (GeometryMath::isPointExceed(candidate, scrollSideA_, scrollSideB_)) {
        stretch(scrollSideA_, scrollSideB_);
    } else if (GeometryMath::isPointExceed(candidate, scrollSideB_, scrollSideA_)) {
        stretch(scrollSideB_, scrollSideA_);
    } else {
        scrollLayer_->setPosition(candidate);
    }
    // Each call measures from the previous point, so the stored touch must advance after every
    // handled move.
    lastTouchPosition_ = point;
}

void TavikScrollNode::onScrollEnd(CGPoint point, CGPoint velocity) {
    if (scrollActionRunning() || span() <= 1) return;
    // The last finger step is applied first, so the glide starts from where the finger left the
    // layer.
    onScrolling(point);
    const double along = GeometryMath::dotProduct(velocity, direction_);
    auto effect = QTNScrollEffect::effectWithNode(scrollLayer_, 1.0, scrollSideA_, scrollSideB_,
                                                  scrollLayer_->position(), scaled(direction_, along),
                                                  maxDistanceToExceedInPoint_);
    // The key lets scrollActionRunning see the glide and lets the next touch or wheel step stop
    // it.
    scrollLayer_->runAction(SKActionSKTExtras::actionWithEffect(effect), kScrollActionKey);
}

void TavikScrollNode::scrollWheel(CGPoint from, CGPoint to) {
    if (span() <= 1) return;
    scrollLayer_->removeActionForKey(kScrollActionKey);
    const double along = GeometryMath::dotProduct(sub(to, from), direction_);
    const CGPoint target = add(scrollLayer_->position(), scaled(direction_, along));
    // The nearest point of the range A-B: with no stretch past an end there is no spring back to wait for.
    const CGPoint range = sub(scrollSideB_, scrollSideA_);
    // t is the target's place along the range, 0 at side A and 1 at side B. With ends at y 0 and
    // 130, a layer at 100 and a step of 50, t is 150 / 130, clamped to 1, so the layer stops at
    // 130. The span check above keeps the divisor from being zero.
    const double t =
        GeometryMath::dotProduct(sub(target, scrollSideA_), range) / GeometryMath::dotProduct(range, range);
    scrollLayer_->setPosition(add(scrollSideA_, scaled(range, std::clamp(t, 0.0, 1.0))));
}

bool TavikScrollNode::containsPoint(CGPoint point) const {
    if (isHidden()) return false;
    // The background alone: items scrolled out of the window are cropped and not there to be hit.
    return CGRectContainsPoint(frame(), point);
}

// Returns the point that lies the full stretch limit beyond one end, on the side away from the
// other. From (0, 0) relative to (0, 130) with a limit of 50 it gives (0, -50). Equal points give
// no direction, so the end itself is returned.
CGPoint TavikScrollNode::exceedPositionFrom(CGPoint from, CGPoint relateTo) const {
    const CGPoint away = sub(from, relateTo);
    const float length = lengthOf(away);
    if (length == 0) return from;
    const float factor = float(maxDistanceToExceedInPoint_) / length;
    return {from.x + float(away.x * factor), from.y + float(away.y * factor)};
}

// ---- Selection and moves

void TavikScrollNode::onItemSelected(std::int64_t index) {
    // Puts the marker on the item at once, without a slide. Choosing the current index again does
    // nothing, and without a marker the index is not recorded.
    if (index == kNotFound || index == selectedItemIndex_ || !selectedMaskNode_) return;
    if (index < 0 || index >= std::int64_t(itemNodes_.size())) return;
    selectedMaskNode_->setPosition(itemNodes_[std::size_t(index)]->position());
    selectedItemIndex_ = index;
    selectedMaskNode_->setHidden(false);
}

void TavikScrollNode::effectOnItemClicked(std::int64_t index) {
    if (index == kNotFound) return;
    // Unlike onItemSelected, the index is recorded even when there is no marker, and a repeated
    // index is not skipped.
    selectedItemIndex_ = index;
    if (!selectedMaskNode_ || index < 0 || index >= std::int64_t(itemNodes_.size())) return;
    const CGPoint target = itemNodes_[std::size_t(index)]->position();
    const double distance = lengthOf(sub(target, selectedMaskNode_->position()));
    auto move = SKAction::moveTo(target, slideDuration(distance));
    move->setTimingMode(SKActionTimingMode::EaseOut);
    selectedMaskNode_->runAction(move);
    selectedMaskNode_->setHidden(false);
}

void TavikScrollNode::scrollToItem(std::int64_t index, CGSize itemSize, CGSize interval, bool animation) {
    if (!scrollLayer_ || itemPerLine_ <= 0 || index < 0) return;
    const std::int64_t line = index / itemPerLine_;
    const double m = double(line > 0 ? line - 1 : 0);
    CGPoint target = {direction_.x * (itemSize.width + interval.width) * m,
                      direction_.y * (itemSize.height + interval.height) * m};
    // Near the end of the list the target would leave empty space after the last line, so it stops
    // at side B.
    if (GeometryMath::isPointExceed(target, scrollSideB_, scrollSideA_)) target = scrollSideB_;
    if (!animation) {
        scrollLayer_->setPosition(target);
        return;
    }
    const double distance = lengthOf(sub(target, scrollLayer_->position()));
    auto move = SKAction::moveTo(target, slideDuration(distance));
    move->setTimingMode(SKActionTimingMode::EaseOut);
    scrollLayer_->runAction(move);
}

void TavikScrollNode::scrollBackAndForth(double delay, double lastDuration) {
    if (!scrollLayer_) return;
    auto out = SKAction::moveTo(scrollSideB_, lastDuration);
    out->setTimingMode(SKActionTimingMode::EaseOut);
    auto back = SKAction::moveTo(scrollSideA_, lastDuration);
    back->setTimingMode(SKActionTimingMode::EaseOut);
    // Waits, slides to side B and returns to side A, each slide taking lastDuration. The ends are
    // read when the action is built, so the items should be added first.
    scrollLayer_->runAction(SKAction::sequence({SKAction::waitForDuration(delay), out, back}));
}

CGPoint TavikScrollNode::scrollLayerPosition() const {
    return scrollLayer_ ? scrollLayer_->position() : CGPointZero;
}

void TavikScrollNode::setScrollLayerPosition(CGPoint position) {
    if (scrollLayer_) scrollLayer_->setPosition(position);
}
