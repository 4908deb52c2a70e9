#pragma once
// A step-by-step page container: a steps bar along the top (a cancel button and one button per step) over
// a page area where the pages slide in from the side. Subclasses hand over their pages once, when the view
// loads, and may override the moves; stepping past the last page finishes, before the first cancels.

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/UIStepViewController.h"
#include "platform/ui/UIViewController.h"

class UIButton;
class UIView;

class UIStepPageViewController : public UIViewController {
public:
    static constexpr CGFloat kStepsBarHeight = 44;
    static constexpr double kSlideDuration = 0.3;

    // The pages, asked once when the view loads; none leaves the page area empty.
    virtual std::vector<std::shared_ptr<UIStepViewController>> stepViewControllers() { return {}; }
    virtual void showNextStep();
    virtual void showPreviousStep();
    // Shows a page directly, as a tap on its step button does. Out of range: nothing.
    virtual void showStepForIndex(long index, bool animated);
    // Reached after the last page and through the cancel button.
    virtual void finishedAllSteps() {}
    virtual void canceled() {}

    long currentStepIndex() const { return current_; }
    const std::vector<std::shared_ptr<UIStepViewController>>& pages() const { return pages_; }
    std::shared_ptr<UIStepViewController> currentPage() const;
    const std::shared_ptr<UIView>& stepsBar() const { return stepsBar_; }
    const std::shared_ptr<UIButton>& cancelButton() const { return cancelButton_; }
    const std::vector<std::shared_ptr<UIButton>>& stepButtons() const { return stepButtons_; }
    // The area the pages fill.
    CGRect pageFrame() const;

    void viewDidLoad() override;
    bool prefersStatusBarHidden() const override { return true; }
    // Redraws the steps bar (a page changed its title).
    void updateStepsBar();

private:
    void slideTo(long index, bool animated);

    std::vector<std::shared_ptr<UIStepViewController>> pages_;
    std::shared_ptr<UIView> stepsBar_;
    std::shared_ptr<UIButton> cancelButton_;
    std::vector<std::shared_ptr<UIButton>> stepButtons_;
    long current_ = -1;
};
