#pragma once
// The guide: a paged walk-through of help images on the step-page container, moved page by page by
// swipes and left through the steps bar's cancel button or by stepping past either end of the container.

#include "platform/ui/UIStepPageViewController.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class UIInfo;

class GuideViewController : public UIStepPageViewController {
public:
    std::shared_ptr<UIInfo> bgImageInfo;
    std::vector<std::shared_ptr<UIInfo>> helpImageInfos;
    // Dropped (all titles) when their count differs from the pages'.
    std::optional<std::vector<std::string>> helpTitles;

    // 0, or -1 without pages.
    std::int64_t minGuideStep() const;
    // Pages - 1, or -1 without pages.
    std::int64_t maxGuideStep() const;
    std::int64_t currentGuideStep() const { return currentGuideStep_; }

    void viewDidLoad() override;
    std::vector<std::shared_ptr<UIStepViewController>> stepViewControllers() override;
    // Only within the pages: a swipe past either end does nothing.
    void showNextStep() override;
    void showPreviousStep() override;
    void finishedAllSteps() override;
    void canceled() override;

private:
    std::int64_t currentGuideStep_ = 0;
};
