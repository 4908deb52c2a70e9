/*
 * Turns one layout record into a configured scroll view: frame first, then scrolling switches and
 * delegate, then background, and the parent last, so the view is fully set up before it is
 * attached.
 */
#include "engine/UIScrollView+Game.h"

#include "foundation/UIInfo.h"
#include "foundation/UIView+Tavik.h"
#include "foundation/ViewFactoryFrame.h"
#include "platform/ui/UIScrollView.h"

namespace UIScrollViewGame {

std::shared_ptr<UIScrollView> scrollViewWithBGInfo(const std::shared_ptr<const UIInfo>& info,
                                                   const std::shared_ptr<UIView>& addToView,
                                                   const std::shared_ptr<UIScrollViewDelegate>& delegate) {
    auto scrollView = UIScrollView::create(ViewFactoryFrame::frameForRecord(info, addToView, false));
    scrollView->setPagingEnabled(false);
    scrollView->setShowsHorizontalScrollIndicator(false);
    scrollView->setShowsVerticalScrollIndicator(false);
    scrollView->setUserInteractionEnabled(true);
    scrollView->setDelegate(delegate);
    // An image name wins over a colour. A missing record, or one with neither, gets no background
    // from this branch, so both tests check the record before reading it.
    if (info && info->imageName()) {
        UIViewTavik::setBackgroundColorWithImageName(scrollView, *info->imageName());
    } else if (info && info->color()) {
        scrollView->setBackgroundColor(*info->color());
    }
    UIViewTavik::setDebugBackgroundColor(scrollView);
    ViewFactoryFrame::addToParent(addToView, scrollView);
    return scrollView;
}

} // namespace UIScrollViewGame
