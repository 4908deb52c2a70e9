#pragma once
// A cropped grid of item sprites that scrolls along one axis inside a background sprite. The scene hands it
// taps and pans (register it with TavikScene::addTarget without an action). It follows the finger within
// its range, stretches a little past either end with strong damping, glides on after the finger lifts
// (QTNScrollEffect under kScrollActionKey) and reports taps on items to its delegate.
//
// The scroll layer holds every item and is the one node that moves: it rests at scrollSideA (0, 0) and
// travels to scrollSideB, which moves out as items overflow the visible window.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/TavikSKPanDelegate.h"
#include "engine/TavikSKTapDelegate.h"
#include "platform/graphics/Geometry.h"
#include "platform/sprite/SKSpriteNode.h"

class SKCropNode;
class SKShapeNode;
class TavikScrollNodeDelegate;
class TavikSpriteNode;
class UIInfo;

class TavikScrollNode : public SKSpriteNode, public TavikSKTapDelegate, public TavikSKPanDelegate {
public:
    using Info = std::shared_ptr<const UIInfo>;
    using Item = std::shared_ptr<TavikSpriteNode>;

    // The key of the inertia action on the scroll layer.
    static constexpr const char* kScrollActionKey = "SCROLL_ACTION_KEY";
    // How far the layer may be dragged past an end, in canvas pixels along the axis.
    static constexpr double kExceedCanvasPixels = 80;

    // Built and added to the parent; nullptr (logged) without a background or scroll-area record.
    static std::shared_ptr<TavikScrollNode>
    createWithDirection(bool horizontal, const Info& background, const Info& scroll,
                        const std::shared_ptr<SKNode>& addTo,
                        const std::shared_ptr<TavikScrollNodeDelegate>& delegate);
    // The scroll-area record's rectangle is relative to the background record's.
    [[nodiscard]] bool initWithDirection(bool horizontal, const Info& background, const Info& scroll,
                                         const std::shared_ptr<SKNode>& addTo,
                                         const std::shared_ptr<TavikScrollNodeDelegate>& delegate);

    // --- Content.
    // An item at the next grid slot, named after the record's image.
    Item addItemWithInfo(const Info& info, bool encrypted);
    // Puts a new item in place of the one at the index; nullptr for an index past the end.
    Item replaceItemAt(std::int64_t index, const Info& info, bool encrypted);
    // A plain sprite on the item at the index, placed in the item by the record; nullptr out of range.
    std::shared_ptr<SKSpriteNode> addSubItemAt(std::int64_t index, const Info& info, bool encrypted);
    // A sprite that scrolls with the items without being one.
    std::shared_ptr<SKSpriteNode> addNodeWithInfo(const Info& info, bool encrypted);
    // The selection marker: hidden until something is selected.
    void setItemSelectedInfo(const Info& info);
    void setItemNoneInfo(const Info& info);

    // --- Taps and pans (TavikSKTapDelegate, TavikSKPanDelegate).
    // The tapped item's index, or kNotFound (also for taps outside the visible window).
    std::int64_t clickAt(CGPoint point) override;
    void onScrollStart(CGPoint point) override;
    void onScrolling(CGPoint point) override;
    void onScrollEnd(CGPoint point, CGPoint velocity) override;
    // Point in the parent's coordinates: no when hidden, else whether it lies on the background.
    bool containsPoint(CGPoint point) const override;
    // The desktop's wheel, its step from `from` to `to` in the parent's coordinates: the layer moves by the
    // step along the axis and stops at either end, where a finger would stretch it and let it spring back; a
    // glide stops. Wheeling up thus always comes to scrollSideA, where a drag past the top comes to rest.
    void scrollWheel(CGPoint from, CGPoint to);

    // --- Selection and moves.
    void onItemSelected(std::int64_t index);
    void effectOnItemClicked(std::int64_t index);
    // Brings the line before the item's line to the top edge (the start for the first two lines), never
    // past scrollSideB.
    void scrollToItem(std::int64_t index, CGSize itemSize, CGSize interval, bool animation);
    void scrollToItem(std::int64_t index, CGSize itemSize, CGSize interval) {
        scrollToItem(index, itemSize, interval, true);
    }
    // The hint that the list scrolls: after the delay, to scrollSideB and back, each leg `lastDuration`.
    void scrollBackAndForth(double delay, double lastDuration);
    // The point maxDistanceToExceedInPoint beyond `from`, away from `relateTo`.
    CGPoint exceedPositionFrom(CGPoint from, CGPoint relateTo) const;

    // --- Properties.
    CGPoint scrollLayerPosition() const;
    void setScrollLayerPosition(CGPoint position);
    std::int64_t itemPerLine() const { return itemPerLine_; }
    void setItemPerLine(std::int64_t count) { itemPerLine_ = count; }
    const std::vector<Item>& itemNodes() const { return itemNodes_; }
    std::shared_ptr<TavikScrollNodeDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<TavikScrollNodeDelegate>& delegate) { delegate_ = delegate; }
    std::int64_t selectedItemIndex() const { return selectedItemIndex_; }
    void setSelectedItemIndex(std::int64_t index) { selectedItemIndex_ = index; }

    bool horizontal() const { return horizontal_; }
    CGPoint direction() const { return direction_; }
    const Info& scrollViewInfo() const { return scrollViewInfo_; }
    const std::shared_ptr<SKCropNode>& visualNode() const { return visualNode_; }
    const std::shared_ptr<SKSpriteNode>& maskNode() const { return maskNode_; }
    const std::shared_ptr<SKShapeNode>& scrollLayer() const { return scrollLayer_; }
    CGSize scrollAreaSize() const { return scrollAreaSize_; }
    CGPoint scrollSideA() const { return scrollSideA_; }
    CGPoint scrollSideB() const { return scrollSideB_; }
    CGPoint lastTouchPosition() const { return lastTouchPosition_; }
    double maxDistanceToExceedInPoint() const { return maxDistanceToExceedInPoint_; }
    const std::shared_ptr<SKSpriteNode>& selectedMaskNode() const { return selectedMaskNode_; }

private:
    // Builds the item for grid slot `index` and places it; not added to itemNodes.
    Item makeItem(std::int64_t index, const Info& info, bool encrypted, bool rowsDown, CGRect& slot);
    std::shared_ptr<SKSpriteNode> makeSprite(const Info& info, const std::shared_ptr<SKNode>& parent,
                                             CGFloat parentHeight, bool encrypted);
    bool scrollActionRunning() const;
    // |A - B| in single precision.
    float span() const;

    bool horizontal_ = false;
    CGPoint direction_ = CGPointMake(0, 1);
    Info scrollViewInfo_;
    std::shared_ptr<SKCropNode> visualNode_;
    std::shared_ptr<SKSpriteNode> maskNode_;
    std::shared_ptr<SKShapeNode> scrollLayer_;
    CGSize scrollAreaSize_ = CGSizeZero;
    CGPoint scrollSideA_ = CGPointZero;
    CGPoint scrollSideB_ = CGPointZero;
    CGPoint lastTouchPosition_ = CGPointZero;
    double maxDistanceToExceedInPoint_ = 0;
    std::weak_ptr<TavikScrollNodeDelegate> delegate_;
    std::vector<Item> itemNodes_;
    std::int64_t itemPerLine_ = 1;
    std::int64_t selectedItemIndex_ = kNotFound;
    std::shared_ptr<SKSpriteNode> selectedMaskNode_;
};
