#pragma once
// One page of the guide: its help image, its title in the steps bar, and two swipe recognizers that move
// the guide forward (left swipe) and back (right swipe).

#include "platform/ui/UIStepViewController.h"

#include <memory>
#include <optional>
#include <string>

class UIInfo;
class UISwipeGestureRecognizer;

class GuidePageViewController : public UIStepViewController {
public:
    std::shared_ptr<UIInfo> helpImageInfo;
    std::optional<std::string> helpTitle;

    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;
    bool prefersStatusBarHidden() const override { return true; }
    void swipeAction(UISwipeGestureRecognizer* recognizer);
    bool hasAddSwipeRecognizer() const { return hasAddSwipeRecognizer_; }

private:
    bool hasAddSwipeRecognizer_ = false;
};
