/*
 * Shows one help picture and turns swipes into steps of the surrounding guide. The page holds no
 * position itself: swipeAction asks the container to move, and the container decides whether a
 * step exists.
 */
#include "appshell/GuidePageViewController.h"

#include "foundation/UIImageView+Tavik.h"
#include "platform/ui/UIStepPageViewController.h"
#include "platform/ui/UISwipeGestureRecognizer.h"
#include "platform/ui/UIView.h"

void GuidePageViewController::viewDidLoad() {
    UIStepViewController::viewDidLoad();
    setStepTitle(helpTitle.value_or(""));
    UIImageViewTavik::imageViewWithBGImagePrefix(helpImageInfo, view());
}

// Layout can run many times in a page's life, so the flag lets only the first pass add
// recognizers. Without it one swipe would fire several actions.
void GuidePageViewController::viewWillLayoutSubviews() {
    UIStepViewController::viewWillLayoutSubviews();
    if (hasAddSwipeRecognizer_) {
        return;
    }
    hasAddSwipeRecognizer_ = true;
    auto self = std::static_pointer_cast<GuidePageViewController>(shared_from_this());
    for (auto direction : {UISwipeGestureRecognizerDirectionLeft, UISwipeGestureRecognizerDirectionRight}) {
        auto swipe = std::make_shared<UISwipeGestureRecognizer>();
        swipe->setDirection(direction);
        swipe->addTarget(self, &GuidePageViewController::swipeAction);
        view()->addGestureRecognizer(swipe);
    }
}

void GuidePageViewController::swipeAction(UISwipeGestureRecognizer* recognizer) {
    auto guide = stepPageController();
    // A page outside a step container has nothing to move.
    if (!guide || !recognizer) {
        return;
    }
    if (recognizer->direction() == UISwipeGestureRecognizerDirectionLeft) {
        guide->showNextStep();
    } else {
        guide->showPreviousStep();
    }
}
