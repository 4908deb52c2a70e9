#pragma once
// "icons": an icon grid of pages side by side, each icon the sample photo with its number, and a multi-line
// page control under it: a tap on a dot turns the grid to that page; a swipe pages the grid and the dots
// follow.

#include <string>
#include <vector>

#include "platform/ui/UIScrollView.h"
#include "platform/ui/UIViewController.h"

class MultiLineUIPageControl;
class TavikScrollView;

class IconsKitScreen : public UIViewController, public UIScrollViewDelegate {
public:
    static constexpr long kIconsPerRow = 4;
    static constexpr long kRowsPerPage = 2;
    static constexpr long kIconCount = 240;

    static std::shared_ptr<UIViewController> make(const std::vector<std::string>& arguments);

    void viewDidLoad() override;
    void scrollViewDidEndDecelerating(UIScrollView& scrollView) override;

    const std::shared_ptr<TavikScrollView>& grid() const { return grid_; }
    const std::shared_ptr<MultiLineUIPageControl>& pageControl() const { return pageControl_; }

private:
    void dotTapped();
    // The width of one page of icons, which is also the grid's window.
    CGFloat pageWidth() const;

    std::shared_ptr<TavikScrollView> grid_;
    std::shared_ptr<MultiLineUIPageControl> pageControl_;
};
