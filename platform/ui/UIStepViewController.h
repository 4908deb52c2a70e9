#pragma once
// One page of a step-page container: it knows the container that shows it and carries the title its step
// shows in the container's steps bar.

#include <memory>
#include <string>

#include "platform/ui/UIViewController.h"

class UIStepPageViewController;

class UIStepViewController : public UIViewController {
public:
    // The container showing this page; null before it was handed to one.
    std::shared_ptr<UIStepPageViewController> stepPageController() const { return container_.lock(); }
    void setStepPageController(const std::shared_ptr<UIStepPageViewController>& container) {
        container_ = container;
    }
    // The step's title in the steps bar; empty shows the step's number.
    const std::string& stepTitle() const { return stepTitle_; }
    void setStepTitle(std::string title);

private:
    std::weak_ptr<UIStepPageViewController> container_;
    std::string stepTitle_;
};
