#pragma once
// Scroll views built from layout records, and paging helpers.

#include <memory>

#include "platform/graphics/Geometry.h"

class UIView;
class UIImage;
class UIScrollView;
class UIScrollViewDelegate;
class UIInfo;

namespace UIScrollViewTavik {

inline constexpr int kScrollViewTag = 5000;

// The record's frame (relative to the parent when adjustRect), paging off, no scroll indicators, touches
// on, the delegate, tag 5000 and the record's image as a pattern background; added to the parent.
std::shared_ptr<UIScrollView>
scrollViewWithBGImagePrefix(const std::shared_ptr<const UIInfo>& info,
                            const std::shared_ptr<UIView>& addToView,
                            const std::shared_ptr<UIScrollViewDelegate>& delegate, bool adjustRect = true);
// The same from a frame and an image (which may be null).
std::shared_ptr<UIScrollView>
scrollViewWithBGImageRect(CGRect rect, const std::shared_ptr<UIImage>& withBGImage,
                          const std::shared_ptr<UIView>& addToView, bool adjustRect,
                          const std::shared_ptr<UIScrollViewDelegate>& delegate);

// Scrolls horizontally to put the subview's centre in the middle, kept inside the content (y = 0).
void moveToShowHorizontalCenter(const std::shared_ptr<UIScrollView>& scrollView,
                                const std::shared_ptr<UIView>& subview);
// The same for the subview with the tag; none is an error (logged).
void moveToShowHorizontalCenterByTag(const std::shared_ptr<UIScrollView>& scrollView, int tag);
// Whole pages in the offset, plus one when the rest is at least 80% of a page. A page size of 0 or less
// answers 0 (logged).
long getAccurateCurrentPage(const std::shared_ptr<UIScrollView>& scrollView, double pageSize,
                            bool horizontal);
// The whole content drawn into one image at scale 1; offset and frame are put back.
std::shared_ptr<UIImage> getFullScreenshot(const std::shared_ptr<UIScrollView>& scrollView);
// Removes the selection badge of every subview.
void removeSelect(const std::shared_ptr<UIScrollView>& scrollView);

} // namespace UIScrollViewTavik
