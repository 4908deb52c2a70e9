/*
 * Lays out a strip of equally spaced item slots and slides it so that a chosen slot meets the
 * parent's left edge. Initialisation works out the interval, padding and drag rate once from the
 * record's width, the item width and the count. Placing items and moving the strip both go through
 * offsetOfItem, so an item added to a slot lines up when the strip moves to that index.
 */
#include "editing/UIView/TavikSwitchView.h"

#include "foundation/UIImageView+Game.h"
#include "foundation/UIInfo.h"
#include "platform/core/Log.h"
#include "platform/ui/UIImageView.h"

std::shared_ptr<TavikSwitchView> TavikSwitchView::create(const std::shared_ptr<const UIInfo>& info,
                                                         double itemWidth, std::int64_t itemCount,
                                                         bool encrypted) {
    // initWithInfo calls shared_from_this(), which needs an owning shared_ptr to exist, so the
    // view is made first and initialised second.
    auto view = std::make_shared<TavikSwitchView>();
    view->initWithInfo(info, itemWidth, itemCount, encrypted);
    return view;
}

void TavikSwitchView::initWithInfo(const std::shared_ptr<const UIInfo>& info, double itemWidth,
                                   std::int64_t itemCount, bool encrypted) {
    const CGRect rect = info ? info->imageRect() : CGRectZero;
    initWithFrame(rect);
    if (itemCount < 1) {
        TLOG_ERROR("[TavikSwitchView] Item count {} is below 1; taken as 1", itemCount);
        itemCount = 1;
    }
    width_ = rect.size.width;
    itemWidth_ = itemWidth;
    itemCount_ = itemCount;
    // The slots share the width with one slot margin's worth (2 × 0.191) of space besides them.
    itemInterval_ = (width_ - itemWidth_) / (double(itemCount_ - 1) + 2 * kSlotMargin);
    // With a width of 338.2, items of 100 and a count of 3, the interval is 238.2 / 2.382 = 100
    // and the padding 19.1. The last slot then ends at 19.1 + 200 + 100 = 319.1, which leaves 19.1
    // on the right too.
    padding_ = itemInterval_ * kSlotMargin;
    moveRate_ = itemWidth_ != 0 ? itemInterval_ / itemWidth_ : 0;
    // Not made relative: the background lies at the record's rect inside the strip.
    UIImageViewGame::imageViewWithInfo(info, shared_from_this(), false, encrypted);
    CGRect frame = this->frame();
    frame.origin.x -= padding_;
    setFrame(frame);
}

// The x is computed afresh on each call, not added to the current one, so offset is the whole drag
// so far and not the last step. With an interval of 100, a padding of 19.1 and a rate of 1, index
// 1 dragged by -50 gives -119.1 - 50 = -169.1.
void TavikSwitchView::moveToIndex(std::int64_t index, CGPoint offset) {
    CGRect frame = this->frame();
    frame.origin.x = offsetAtIndex(index) + offset.x * moveRate_;
    setFrame(frame);
}

double TavikSwitchView::offsetAtIndex(std::int64_t index) const {
    return -offsetOfItem(index);
}

double TavikSwitchView::offsetOfItem(std::int64_t index) const {
    return padding_ + double(index) * itemInterval_;
}

void TavikSwitchView::addItemWithInfo(const std::shared_ptr<const UIInfo>& info, std::int64_t index,
                                      bool encrypted) {
    if (index >= itemCount_) return;
    auto item = UIImageViewGame::imageViewWithInfo(info, shared_from_this(), false, encrypted);
    CGRect frame = item->frame();
    // The record's own x is kept as a shift inside the slot.
    frame.origin.x += offsetOfItem(index);
    item->setFrame(frame);
    Log::systemLog("image item frame=" + NSStringFromCGRect(frame));
}

void TavikSwitchView::setItemWithInfos(const std::vector<std::shared_ptr<UIInfo>>& infos, std::int64_t index,
                                       bool encrypted) {
    if (infos.empty() || index >= itemCount_) return;
    for (const auto& info : infos)
        addItemWithInfo(info, index, encrypted);
}
