/*
 * Builds scroll views that share one basic configuration, and works out positions and pages for
 * existing ones. Both builders settle the frame first, then configure the view, give it a
 * background and add it to the parent. The remaining functions work on the content offset:
 * centring a subview, counting pages, or moving it aside for a full rendering and putting it back.
 */
#include "foundation/UIScrollView+Tavik.h"

#include "foundation/UIInfo.h"
#include "foundation/UIView+Tavik.h"
#include "foundation/ViewFactoryFrame.h"
#include "platform/core/Log.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIScrollView.h"

#include <algorithm>
#include <cmath>

namespace UIScrollViewTavik {

namespace {

constexpr double kNextPageShare = 0.8;

std::shared_ptr<UIScrollView> makeScrollView(CGRect frame,
                                             const std::shared_ptr<UIScrollViewDelegate>& delegate) {
    auto scrollView = UIScrollView::create(frame);
    scrollView->setPagingEnabled(false);
    scrollView->setShowsHorizontalScrollIndicator(false);
    scrollView->setShowsVerticalScrollIndicator(false);
    scrollView->setUserInteractionEnabled(true);
    scrollView->setDelegate(delegate);
    scrollView->setTag(kScrollViewTag);
    return scrollView;
}

} // namespace

std::shared_ptr<UIScrollView>
scrollViewWithBGImagePrefix(const std::shared_ptr<const UIInfo>& info,
                            const std::shared_ptr<UIView>& addToView,
                            const std::shared_ptr<UIScrollViewDelegate>& delegate, bool adjustRect) {
    auto scrollView = makeScrollView(ViewFactoryFrame::frameForRecord(info, addToView, adjustRect), delegate);
    if (info && info->imageName())
        UIViewTavik::setBackgroundColorWithImageName(scrollView, *info->imageName());
    UIViewTavik::setDebugBackgroundColor(scrollView);
    ViewFactoryFrame::addToParent(addToView, scrollView);
    return scrollView;
}

std::shared_ptr<UIScrollView>
scrollViewWithBGImageRect(CGRect rect, const std::shared_ptr<UIImage>& withBGImage,
                          const std::shared_ptr<UIView>& addToView, bool adjustRect,
                          const std::shared_ptr<UIScrollViewDelegate>& delegate) {
    // Without a parent there is no origin to subtract, so the rect is used as given.
    if (adjustRect && addToView) rect = GeometryMath::subOriginWithSource(addToView->frame(), rect);
    auto scrollView = makeScrollView(rect, delegate);
    if (withBGImage) UIViewTavik::setBackgroundColorWithImage(scrollView, withBGImage);
    UIViewTavik::setDebugBackgroundColor(scrollView);
    ViewFactoryFrame::addToParent(addToView, scrollView);
    return scrollView;
}

void moveToShowHorizontalCenter(const std::shared_ptr<UIScrollView>& scrollView,
                                const std::shared_ptr<UIView>& subview) {
    if (!scrollView || !subview) return;
    const CGFloat width = scrollView->bounds().size.width;
    // The centre counts as a content position, so the subview should be a direct child of the
    // scroll view. With a width of 320, a content width of 1000 and a centre at 900, x is 740 and
    // is then limited to 680, the last offset that still fills the view.
    CGFloat x = subview->center().x - width / 2;
    // Content narrower than the view stays at 0.
    x = std::min(x, scrollView->contentSize().width - width);
    x = std::max<CGFloat>(x, 0);
    scrollView->setContentOffset({x, 0});
}

void moveToShowHorizontalCenterByTag(const std::shared_ptr<UIScrollView>& scrollView, int tag) {
    // The scroll view itself is left out of the search, so its own tag can't match and make it
    // scroll to itself.
    auto subview = UIViewTavik::viewWithTagExcludeSelf(scrollView, tag);
    if (!subview) {
        TLOG_ERROR("Can't find sub view who's tag is: {}", tag);
        return;
    }
    moveToShowHorizontalCenter(scrollView, subview);
}

long getAccurateCurrentPage(const std::shared_ptr<UIScrollView>& scrollView, double pageSize,
                            bool horizontal) {
    if (!scrollView) return 0;
    // The negated test also refuses NaN, which a plain comparison with 0 would let through.
    if (!(pageSize > 0)) {
        TLOG_ERROR("Page size error: {}", pageSize);
        return 0;
    }
    const double offset = horizontal ? scrollView->contentOffset().x : scrollView->contentOffset().y;
    // With pages of 320, an offset of 580 gives 1 whole page and a rest of 260, at least 256, so
    // the answer is 2; an offset of 570 leaves 250 and answers 1. A small negative offset, as in a
    // bounce, truncates to 0 and has a negative rest, so it stays page 0.
    const double whole = std::trunc(offset / pageSize);
    const double rest = std::fmod(offset, pageSize);
    return long(whole) + (rest >= kNextPageShare * pageSize ? 1 : 0);
}

std::shared_ptr<UIImage> getFullScreenshot(const std::shared_ptr<UIScrollView>& scrollView) {
    if (!scrollView) return nullptr;
    const CGPoint offset = scrollView->contentOffset();
    const CGRect frame = scrollView->frame();
    const CGSize content = scrollView->contentSize();
    // The view is enlarged to its whole content for the rendering, with the offset at zero so that
    // the image starts at the content's origin. The offset is put back after the frame, so it
    // applies to the original size again.
    scrollView->setContentOffset(CGPointZero);
    scrollView->setFrame({{0, 0}, content});
    auto image = scrollView->renderToImage(1);
    scrollView->setFrame(frame);
    scrollView->setContentOffset(offset);
    return image;
}

void removeSelect(const std::shared_ptr<UIScrollView>& scrollView) {
    if (!scrollView) return;
    // The loop runs over a copy of the list, so changes to the scroll view's children can't
    // disturb it.
    const auto subviews = scrollView->subviews();
    for (const auto& sub : subviews)
        UIViewTavik::removeSelect(sub);
}

} // namespace UIScrollViewTavik
