#pragma once
// Scroll views built from layout records for elements shown over the sprite view.

#include <memory>

class UIInfo;
class UIScrollView;
class UIScrollViewDelegate;
class UIView;

namespace UIScrollViewGame {

// Frame = the record's rectangle (never adjusted); paging off; no scroll indicators; touches on; the
// delegate; background = the bundle image as a pattern, else the record's colour; added to the parent.
// No tag is set.
std::shared_ptr<UIScrollView> scrollViewWithBGInfo(const std::shared_ptr<const UIInfo>& info,
                                                   const std::shared_ptr<UIView>& addToView,
                                                   const std::shared_ptr<UIScrollViewDelegate>& delegate);

} // namespace UIScrollViewGame
