/*
 * Stores the step's title and has the container showing it refresh its bar.
 */
#include "platform/ui/UIStepViewController.h"

#include "platform/ui/UIStepPageViewController.h"

void UIStepViewController::setStepTitle(std::string title) {
    stepTitle_ = std::move(title);
    if (auto container = container_.lock()) {
        container->updateStepsBar();
    }
}
