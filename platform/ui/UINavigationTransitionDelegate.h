#pragma once
// The transition kit's navigation delegate: a pushed UITransitioningViewController that carries a
// transition is animated with it, a popped one with the same transition backwards; everything else gets
// the navigation controller's own slide.

#include <memory>

#include "platform/ui/UINavigationController.h"

class UINavigationTransitionDelegate : public UINavigationControllerDelegate {
public:
    std::shared_ptr<UIViewControllerAnimatedTransitioning>
    navigationControllerAnimationControllerForOperation(UINavigationController& navigation,
                                                        UINavigationControllerOperation operation,
                                                        UIViewController& from,
                                                        UIViewController& to) override;
};
