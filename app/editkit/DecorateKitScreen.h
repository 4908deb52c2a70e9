#pragma once
// "decorate": a decorated canvas of two or three cells (`--screen decorate [2|3]`, three by default), each a
// grid view with its own part of the sample photo to move, zoom and turn; logs taps, editing and long
// presses.

#include <string>
#include <vector>

#include "editing/GridView/GridView.h"
#include "editing/GridView/Internal/PSDecorateCanvasContainerView.h"
#include "platform/ui/UIViewController.h"

class DecorateKitScreen : public UIViewController,
                          public GridViewProtocol,
                          public PSDecorateContainerViewDelegate {
public:
    static std::shared_ptr<UIViewController> make(const std::vector<std::string>& arguments);

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    void gridViewDidTapped(GridView& gridView) override;
    void gridViewDidStartEditing(GridView& gridView) override;
    void gridViewDidEndEditing(GridView& gridView) override;
    void decorateContainerViewDidLongPressed(PSDecorateCanvasContainerView& container) override;

    const std::vector<std::shared_ptr<GridView>>& cells() const { return cells_; }
    const std::shared_ptr<PSDecorateCanvasContainerView>& container() const { return container_; }

private:
    // The cells' rectangles in the container: side by side, or one tall on the left and two stacked.
    std::vector<CGRect> cellFrames(CGSize canvas) const;
    long indexOf(const GridView& gridView) const;
    // Moves the canvas's area down so that the canvas begins below the bar that ends at barBottom (points),
    // where the screen has room for it.
    void keepCanvasBelow(CGFloat barBottom);

    int cellCount_ = 3;
    bool editing_ = false;
    // Holds the container, which places itself in it.
    std::shared_ptr<UIView> canvasArea_;
    std::shared_ptr<PSDecorateCanvasContainerView> container_;
    std::vector<std::shared_ptr<GridView>> cells_;
};
