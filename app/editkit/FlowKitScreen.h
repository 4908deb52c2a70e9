/*
 * Declares a screen that owns the paged view and serves as both its data source and its delegate.
 */
#pragma once
// "flow": the paged flow view over five pages of the sample photo, logging taps and arrivals.

#include <string>
#include <vector>

#include "editing/CorvaneView.h"
#include "platform/ui/UIViewController.h"

class FlowKitScreen : public UIViewController, public CorvaneViewDataSource, public CorvaneViewDelegate {
public:
    static std::shared_ptr<UIViewController> make(const std::vector<std::string>& arguments);

    void viewDidLoad() override;

    // Gives the same fixed count on every call, never an empty optional.
    std::optional<long> numberOfPagesInFlowView(CorvaneView& flowView) override;
    std::shared_ptr<UIView> flowViewCellForPageAtIndex(CorvaneView& flowView, long index) override;
    // Measured from the width of the view passed in, not from the screen.
    std::optional<CGSize> sizeForPageInFlowView(CorvaneView& flowView) override;
    void flowViewDidScrollToPageAtIndex(CorvaneView& flowView, long index) override;
    void flowViewDidTapPageAtIndex(CorvaneView& flowView, long index) override;

private:
    // Null until viewDidLoad creates it.
    std::shared_ptr<CorvaneView> flowView_;
};
