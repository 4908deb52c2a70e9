#pragma once
// A horizontal strip of item images at equal intervals over a background image, placed so that a chosen
// item's slot lies on the parent's left edge; a drag offset moves it in proportion, so the user switches
// from item to item. Strip and items come from layout records; images may come from the encrypted image
// folder.
//
//     auto strip = TavikSwitchView::create(info, 100, 3);
//     strip->setItemWithInfos(itemInfos, 0);
//     strip->moveToIndex(1, dragOffset);

#include "platform/ui/UIView.h"

#include <cstdint>
#include <memory>
#include <vector>

class UIInfo;

class TavikSwitchView : public UIView {
public:
    // The item slots span the record's width with 0.191 intervals before the first and after the last.
    static constexpr double kSlotMargin = 0.191;

    // itemWidth in points; an item count below 1 is taken as 1 (logged), so the interval stays finite.
    static std::shared_ptr<TavikSwitchView> create(const std::shared_ptr<const UIInfo>& info,
                                                   double itemWidth, std::int64_t itemCount,
                                                   bool encrypted = false);
    void initWithInfo(const std::shared_ptr<const UIInfo>& info, double itemWidth, std::int64_t itemCount,
                      bool encrypted = false);

    // The frame's x becomes -offsetOfItem(index) + offset.x × moveRate; y and size stay.
    void moveToIndex(std::int64_t index, CGPoint offset = CGPointZero);
    // The strip's x for the index: the negative of offsetOfItem.
    double offsetAtIndex(std::int64_t index) const;
    // padding + index × interval, in points from the strip's left edge.
    double offsetOfItem(std::int64_t index) const;

    // One item image in the slot of the index; an index at or beyond the count adds nothing.
    void addItemWithInfo(const std::shared_ptr<const UIInfo>& info, std::int64_t index,
                         bool encrypted = false);
    // Every record's image stacked in one slot; nothing for an empty list or an index beyond the count.
    void setItemWithInfos(const std::vector<std::shared_ptr<UIInfo>>& infos, std::int64_t index,
                          bool encrypted = false);

    double width() const { return width_; }
    double itemWidth() const { return itemWidth_; }
    std::int64_t itemCount() const { return itemCount_; }
    double itemInterval() const { return itemInterval_; }
    double padding() const { return padding_; }
    void setPadding(double padding) { padding_ = padding; }
    // Strip movement per point of finger movement: interval ÷ item width.
    double moveRate() const { return moveRate_; }
    void setMoveRate(double moveRate) { moveRate_ = moveRate; }

private:
    double width_ = 0;
    double itemWidth_ = 0;
    std::int64_t itemCount_ = 0;
    double itemInterval_ = 0;
    double padding_ = 0;
    double moveRate_ = 0;
};
