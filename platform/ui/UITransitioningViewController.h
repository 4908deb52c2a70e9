#pragma once
// A view controller that can carry a push transition of the transition kit; the kit's navigation
// delegate plays it when the controller is pushed, and backwards when it is popped.

#include <memory>

#include "platform/ui/UIViewController.h"

class UINavigationTransition;

class UITransitioningViewController : public UIViewController {
public:
    const std::shared_ptr<UINavigationTransition>& transition() const { return transition_; }
    // Null goes back to the navigation controller's own slide.
    void setTransition(std::shared_ptr<UINavigationTransition> transition) {
        transition_ = std::move(transition);
    }

private:
    std::shared_ptr<UINavigationTransition> transition_;
};
