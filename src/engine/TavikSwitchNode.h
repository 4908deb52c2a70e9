#pragma once
// A horizontal pager: a window on a background sprite that shows one item of a row at a time, its
// neighbours peeking in at the sides. The scene hands it taps and pans (register it with
// TavikScene::addTarget without an action). A pan drags the row at moveRate points per point of finger
// travel, grows the current item and shrinks its neighbour as the finger moves, and on release snaps to the
// previous, the same or the next item (under kSwitchActionKey); a tap reports the current item.
//
// The row (contentLayer) holds every item, each shifted by offsetOfItem(slot) from where its record puts
// it; with the row at offsetAtIndex(i), item i stands where its record places it inside the window.
// Slots run from 0 to itemCount - 1; any other slot is refused. Until the owner calls moveToIndex the row
// sits at x = 0.
//
//     auto pager = TavikSwitchNode::createWithInfo(background, scene, 1000, 200, 5);
//     for (int i = 0; i < 5; ++i) pager->addItemWithInfo(card(i), i);
//     pager->moveToIndex(0);
//     scene->addTarget(pager);

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/TavikSKPanDelegate.h"
#include "engine/TavikSKTapDelegate.h"
#include "platform/graphics/Geometry.h"
#include "platform/sprite/SKSpriteNode.h"

class SKCropNode;
class SKLabelNode;
class TavikSpriteNode;
class TavikSwitchNodeDelegate;
class UIInfo;

class TavikSwitchNode : public SKSpriteNode, public TavikSKTapDelegate, public TavikSKPanDelegate {
public:
    using Info = std::shared_ptr<const UIInfo>;
    using Node = std::shared_ptr<SKNode>;
    using Item = std::shared_ptr<TavikSpriteNode>;

    // The key of the snap on the row; a new snap replaces a running one.
    static constexpr const char* kSwitchActionKey = "SWITCH_ACTION";
    // The margin before the first and after the last item, and the pull towards a missing neighbour, as
    // parts of itemInterval and of the finger's travel.
    static constexpr double kPaddingRate = 0.191;
    // The two paddings counted in intervals:
    // contentWidth = itemWidth + itemInterval x (itemCount - 1 + 0.382).
    static constexpr double kIntervalReserve = 0.382;

    // Built from the background record and added to the parent; nullptr (logged) without a record or
    // with fewer than one slot.
    static std::shared_ptr<TavikSwitchNode> createWithInfo(const Info& info, const Node& addTo,
                                                           CGFloat contentWidth, CGFloat itemWidth,
                                                           std::int64_t itemCount, bool encrypted = false);
    [[nodiscard]] bool initWithInfo(const Info& info, const Node& addTo, CGFloat contentWidth,
                                    CGFloat itemWidth, std::int64_t itemCount, bool encrypted = false);

    // --- Content. Every operation on a slot outside 0..itemCount - 1 does nothing.
    // A TavikSpriteNode built from the record in the row and registered for the slot (addNode).
    Item addItemWithInfo(const Info& info, std::int64_t slot, bool encrypted = false);
    // Registers a node that is already a child of the row: shifts it by offsetOfItem(slot), gives it the
    // scale of its place and makes it the slot's entry (a former entry stays in the row). `encrypted` has
    // no effect. Writes the position before and after the shift to the console.
    Node addNode(const Node& node, std::int64_t slot, bool encrypted = false);
    // One item per record, in order, all at the slot; the last becomes the slot's entry.
    void setItemWithInfos(const std::vector<std::shared_ptr<UIInfo>>& infos, std::int64_t slot,
                          bool encrypted = false);
    // A label in the row shifted by offsetOfItem(slot); never registered nor scaled.
    std::shared_ptr<SKLabelNode> addLabelWithInfo(const Info& info, const std::string& text,
                                                  const std::string& fontName, std::int64_t slot);
    // The slot's entry when it is a TavikSpriteNode; a slot outside the row logs an error.
    Item nodeAt(std::int64_t slot) const;
    // Stops the entry's actions, takes it out of the row and empties the slot.
    void removeNodeAt(std::int64_t slot);

    // --- Moves.
    // When the slot has an entry: it becomes current, the row jumps to offsetAtIndex(slot) and every entry
    // gets scaleAtCenter (the current one) or scaleAtSide.
    void moveToIndex(std::int64_t slot);
    // The row's x = offsetAtIndex(slot) + offset.x x moveRate; its y is kept.
    void moveToIndex(std::int64_t slot, CGPoint offset);
    // The row's x that shows item i, and item i's shift inside the row (points).
    CGFloat offsetAtIndex(std::int64_t slot) const;
    CGFloat offsetOfItem(std::int64_t slot) const;
    // The entry gets (1 - rate) x scaleAtSide + rate x scaleAtCenter in x and y.
    void setScaleRate(CGFloat rate, std::int64_t slot);
    // The snap to currIndex: |distance| / switchSpeedInPoint seconds, ease-out; the current item grows to
    // scaleAtCenter and its two neighbours shrink to scaleAtSide alongside.
    void switchMode();

    // --- Taps and pans (TavikSKTapDelegate, TavikSKPanDelegate). Only x movement counts.
    // The current index, or kNotFound during a pan or on an empty current slot.
    std::int64_t clickAt(CGPoint point) override;
    void onScrollStart(CGPoint point) override;
    void onScrolling(CGPoint point) override;
    void onScrollEnd(CGPoint point, CGPoint velocity) override;
    // Point in the parent's coordinates: whether it lies in the window.
    bool containsPoint(CGPoint point) const override;

    // --- Properties.
    std::shared_ptr<TavikSwitchNodeDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<TavikSwitchNodeDelegate>& delegate) { delegate_ = delegate; }
    // One entry a slot; nullptr marks an empty slot.
    const std::vector<Node>& nodes() const { return nodes_; }
    void setNodes(std::vector<Node> nodes);
    std::int64_t currIndex() const { return currIndex_; }
    void setCurrIndex(std::int64_t index) { currIndex_ = index; }
    double switchThresholdInPoint() const { return switchThresholdInPoint_; }
    void setSwitchThresholdInPoint(double threshold) { switchThresholdInPoint_ = threshold; }
    double switchSpeedInPoint() const { return switchSpeedInPoint_; }
    void setSwitchSpeedInPoint(double speed) { switchSpeedInPoint_ = speed; }
    double scaleAtSide() const { return scaleAtSide_; }
    void setScaleAtSide(double scale) { scaleAtSide_ = scale; }
    double scaleAtCenter() const { return scaleAtCenter_; }
    void setScaleAtCenter(double scale) { scaleAtCenter_ = scale; }

    CGFloat contentWidth() const { return contentWidth_; }
    CGFloat itemWidth() const { return itemWidth_; }
    std::int64_t itemCount() const { return itemCount_; }
    // Distance between the left edges of neighbouring items (points).
    CGFloat itemInterval() const { return itemInterval_; }
    CGFloat padding() const { return padding_; }
    // Row movement per point of finger movement: a pan across the screen moves the row by one item.
    double moveRate() const { return moveRate_; }
    bool inSwitch() const { return inSwitch_; }
    CGPoint lastTouchPosition() const { return lastTouchPosition_; }
    const std::shared_ptr<SKCropNode>& visualNode() const { return visualNode_; }
    const std::shared_ptr<SKSpriteNode>& contentLayer() const { return contentLayer_; }

private:
    bool isSlot(std::int64_t slot) const { return slot >= 0 && slot < itemCount_; }
    // Logs the refusal of a slot outside the row; true for a slot inside it.
    bool checkSlot(std::int64_t slot) const;
    std::shared_ptr<TavikSwitchNode> self();

    CGFloat contentWidth_ = 0;
    CGFloat itemWidth_ = 0;
    std::int64_t itemCount_ = 0;
    CGFloat itemInterval_ = 0;
    CGFloat padding_ = 0;
    double moveRate_ = 0;
    double switchThresholdInPoint_ = 0;
    double switchSpeedInPoint_ = 0;
    double scaleAtCenter_ = 1;
    double scaleAtSide_ = 1;
    std::shared_ptr<SKCropNode> visualNode_;
    std::shared_ptr<SKSpriteNode> maskNode_;
    std::shared_ptr<SKSpriteNode> contentLayer_;
    std::vector<Node> nodes_;
    std::int64_t currIndex_ = 0;
    bool inSwitch_ = false;
    CGPoint lastTouchPosition_ = CGPointZero;
    std::weak_ptr<TavikSwitchNodeDelegate> delegate_;
};
