/*
 * Builds a scrolling grid of numbered, empty image views over a background. The initialiser
 * settles the background rectangle, creates the background and scroll views, then lets the
 * horizontal or vertical layout add the icons and size the scroll view from their frames. Icon
 * positions come from UIInfo::getIconFrame; the layouts only track the extremes needed for the
 * visible window and the content size.
 */
#include "editing/UIView/TavikScrollView.h"

#include "foundation/UIImageView+Tavik.h"
#include "foundation/UIInfo.h"
#include "foundation/UIScrollView+Tavik.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UIScreen.h"

#include <algorithm>
#include <optional>

std::shared_ptr<TavikScrollView> TavikScrollView::create(const std::shared_ptr<const UIInfo>& backgroundInfo,
                                                         const std::shared_ptr<const UIInfo>& iconInfo,
                                                         std::int64_t oneLineIconNum,
                                                         std::int64_t onePageLineNum,
                                                         std::int64_t totalIconNum, bool vertical,
                                                         const std::shared_ptr<UIView>& addToView) {
    auto view = std::make_shared<TavikScrollView>();
    view->initWithBackgroundInfo(backgroundInfo, iconInfo, oneLineIconNum, onePageLineNum, totalIconNum,
                                 vertical, addToView);
    return view;
}

void TavikScrollView::initWithBackgroundInfo(const std::shared_ptr<const UIInfo>& backgroundInfo,
                                             const std::shared_ptr<const UIInfo>& iconInfo,
                                             std::int64_t oneLineIconNum, std::int64_t onePageLineNum,
                                             std::int64_t totalIconNum, bool vertical,
                                             const std::shared_ptr<UIView>& addToView) {
    const CGRect icon = iconInfo ? iconInfo->imageRect() : CGRectZero;
    std::shared_ptr<const UIInfo> bg = backgroundInfo;
    // Without a background the rectangle is derived from the screen and the icon. On a 320 × 480
    // screen with the icon at (10, 60), the vertical form is 300 × 420 at (10, 60), with equal
    // side margins; the horizontal form spans the full 320 and is as high as one icon.
    if (!bg) {
        const CGSize screen = UIScreen::mainScreen().bounds().size;
        auto screenWide = std::make_shared<UIInfo>();
        screenWide->setImageRect(
            vertical ? CGRect{icon.origin, {screen.width - 2 * icon.origin.x, screen.height - icon.origin.y}}
                     : CGRect{{0, icon.origin.y}, {screen.width, icon.size.height}});
        bg = std::move(screenWide);
    }
    initWithFrame(bg->imageRect());
    // Needs the view to be owned by a shared_ptr already, so call this through create or on a view
    // made with make_shared.
    auto self = std::static_pointer_cast<TavikScrollView>(shared_from_this());
    backgroundView_ = UIImageViewTavik::imageViewWithBGImagePrefix(bg, self);
    scrollView_ = UIScrollViewTavik::scrollViewWithBGImagePrefix(bg, self, self);
    scrollView_->setBackgroundColor(UIColor::clearColor());
    // The layouts add icons to scrollView_ and set its frame, so they must run after it has been
    // created.
    if (vertical)
        initWithVertical(bg, iconInfo, oneLineIconNum, onePageLineNum, totalIconNum);
    else
        initWithHorizontal(bg, iconInfo, oneLineIconNum, onePageLineNum, totalIconNum);
    setAutoresizesSubviews(true);
    backgroundView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    scrollView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    // Attached last, so the parent receives a view that is already laid out; with a null parent
    // the caller has to add it.
    if (addToView) addToView->addSubview(self);
}

std::shared_ptr<UIImageView> TavikScrollView::addIcon(std::int64_t index, CGRect frame) {
    auto icon = UIImageView::create(frame);
    // Image views ignore touches by default, so without this an icon could not be tapped.
    icon->setUserInteractionEnabled(true);
    icon->setContentMode(UIViewContentMode::ScaleAspectFit);
    // The tag carries the icon's index, which lets code holding just the view tell which icon it
    // is.
    icon->setTag(int(index));
    scrollView_->addSubview(icon);
    return icon;
}

void TavikScrollView::initWithHorizontal(const std::shared_ptr<const UIInfo>& backgroundInfo,
                                         const std::shared_ptr<const UIInfo>& iconInfo,
                                         std::int64_t oneLineIconNum, std::int64_t onePageLineNum,
                                         std::int64_t totalIconNum) {
    const CGRect bg = backgroundInfo ? backgroundInfo->imageRect() : CGRectZero;
    const CGRect icon = iconInfo ? iconInfo->imageRect() : CGRectZero;
    // The extremes start at 0, so the measured box includes the origin: icons spanning 10 to 60
    // give a content width of 60, and the leading margin is kept.
    CGFloat left = 0, top = 0, right = 0, bottom = 0;
    // Without icon info nothing is added and all extremes stay 0, leaving the scroll view with no
    // height.
    for (std::int64_t i = 0; i < totalIconNum && iconInfo; ++i) {
        const CGRect frame =
            iconInfo->getIconFrame(long(i), long(oneLineIconNum), long(onePageLineNum), true);
        addIcon(i, frame);
        left = std::min(left, CGRectGetMinX(frame));
        top = std::min(top, CGRectGetMinY(frame));
        right = std::max(right, CGRectGetMaxX(frame));
        bottom = std::max(bottom, CGRectGetMaxY(frame));
    }
    // Icon and background rectangles share one coordinate space, while the scroll view sits inside
    // the background, hence the difference. The same inset is kept on the right: a background 320
    // wide at 0 with icons at 10 gives a width of 300.
    const CGPoint inset{icon.origin.x - bg.origin.x, icon.origin.y - bg.origin.y};
    scrollView_->setFrame({inset, {bg.size.width - 2 * inset.x, bottom - top}});
    scrollView_->setContentSize({right - left, bottom - top});
}

void TavikScrollView::initWithVertical(const std::shared_ptr<const UIInfo>& backgroundInfo,
                                       const std::shared_ptr<const UIInfo>& iconInfo,
                                       std::int64_t oneLineIconNum, std::int64_t onePageLineNum,
                                       std::int64_t totalIconNum) {
    const CGRect bg = backgroundInfo ? backgroundInfo->imageRect() : CGRectZero;
    const CGRect icon = iconInfo ? iconInfo->imageRect() : CGRectZero;
    // The icon ending the first row, the first icon of row L and the last icon.
    std::optional<CGRect> firstRowEnd, windowRowStart;
    CGRect last = CGRectZero;
    for (std::int64_t i = 0; i < totalIconNum && iconInfo; ++i) {
        const CGRect frame = iconInfo->getIconFrame(long(i), long(oneLineIconNum), true);
        addIcon(i, frame);
        // With 4 icons per row this is icon 3, whose right edge sets the width. If there are fewer
        // icons, the last one is used.
        if (i == oneLineIconNum - 1) firstRowEnd = frame;
        // Rows count from 1: with 4 per row, icon 8 opens row 3. A row length of 0 would divide by
        // zero, so all icons then count as row 1.
        const std::int64_t row = oneLineIconNum != 0 ? i / oneLineIconNum + 1 : 1;
        if (!windowRowStart && row == onePageLineNum) windowRowStart = frame;
        last = frame;
    }
    const CGFloat width = CGRectGetMaxX(firstRowEnd.value_or(last));
    // The window ends at the bottom of row onePageLineNum. With 3 rows per page and 4 icons per
    // row, 10 icons end it at icon 8's bottom; 6 icons never reach row 3, so it shrinks to the
    // last icon's. A page of 0 rows takes the view's whole height.
    const CGFloat height =
        onePageLineNum != 0 ? CGRectGetMaxY(windowRowStart.value_or(last)) : bounds().size.height;
    const CGFloat gap = iconInfo ? iconInfo->imageAdditionalInfo1() : 0;
    scrollView_->setFrame({{icon.origin.x - bg.origin.x, icon.origin.y - bg.origin.y}, {width, height}});
    // Content is exactly as wide as the window, so it scrolls only vertically; the gap leaves
    // extra room below the last row.
    scrollView_->setContentSize({width, CGRectGetMaxY(last) + gap});
}
