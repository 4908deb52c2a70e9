#pragma once
// A grid of empty icon image views in a scroll view over an optional background picture, laid out from two
// layout records: the panel, and the first icon (its size the icon size, its two extra values the
// horizontal and vertical gaps). The grid runs in pages side by side (horizontal) or in one long column of
// rows with a window of L rows (vertical). The host fills the icons afterwards, finding each by its tag,
// which is the icon's index.
//
//     auto grid = TavikScrollView::create(panelInfo, iconInfo, 4, 2, 10, false, parent);
//     auto icon = std::static_pointer_cast<UIImageView>(grid->scrollView()->viewWithTag(3));

#include "platform/ui/UIScrollView.h"
#include "platform/ui/UIView.h"

#include <cstdint>
#include <memory>

class UIImageView;
class UIInfo;

class TavikScrollView : public UIView, public UIScrollViewDelegate {
public:
    // Without a background record the panel is, from the icon rect's left x0 and top y0 and the screen's
    // size: vertical (x0, y0, width − 2 × x0, height − y0), horizontal (0, y0, width, icon height).
    static std::shared_ptr<TavikScrollView> create(const std::shared_ptr<const UIInfo>& backgroundInfo,
                                                   const std::shared_ptr<const UIInfo>& iconInfo,
                                                   std::int64_t oneLineIconNum, std::int64_t onePageLineNum,
                                                   std::int64_t totalIconNum, bool vertical,
                                                   const std::shared_ptr<UIView>& addToView = nullptr);
    void initWithBackgroundInfo(const std::shared_ptr<const UIInfo>& backgroundInfo,
                                const std::shared_ptr<const UIInfo>& iconInfo, std::int64_t oneLineIconNum,
                                std::int64_t onePageLineNum, std::int64_t totalIconNum, bool vertical,
                                const std::shared_ptr<UIView>& addToView);

    // Pages of n × L icons side by side, no extra gap between pages; the scroll view spans the panel less
    // the icon inset on both sides and is as tall as the icons' rows.
    void initWithHorizontal(const std::shared_ptr<const UIInfo>& backgroundInfo,
                            const std::shared_ptr<const UIInfo>& iconInfo, std::int64_t oneLineIconNum,
                            std::int64_t onePageLineNum, std::int64_t totalIconNum);
    // Rows of n icons; the scroll view is one row wide and L rows tall (the panel's height when L is 0), the
    // content as tall as every row plus one vertical gap.
    void initWithVertical(const std::shared_ptr<const UIInfo>& backgroundInfo,
                          const std::shared_ptr<const UIInfo>& iconInfo, std::int64_t oneLineIconNum,
                          std::int64_t onePageLineNum, std::int64_t totalIconNum);

    const std::shared_ptr<UIImageView>& backgroundView() const { return backgroundView_; }
    const std::shared_ptr<UIScrollView>& scrollView() const { return scrollView_; }

private:
    std::shared_ptr<UIImageView> addIcon(std::int64_t index, CGRect frame);

    std::shared_ptr<UIImageView> backgroundView_;
    std::shared_ptr<UIScrollView> scrollView_;
};
