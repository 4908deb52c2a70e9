/*
 * Builds one page per image record and keeps its own page index beside the container's, so that
 * steps stop at the first and last page. Both ways out, finishing and cancelling, pop the guide
 * from the navigation stack.
 */
#include "appshell/GuideViewController.h"

#include "appshell/GuidePageViewController.h"
#include "foundation/UIImageView+Tavik.h"
#include "platform/core/Log.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIView.h"

std::int64_t GuideViewController::minGuideStep() const {
    if (helpImageInfos.empty()) {
        TLOG_ERROR("Please fill self.helpImageInfos...");
        return -1;
    }
    return 0;
}

std::int64_t GuideViewController::maxGuideStep() const {
    if (helpImageInfos.empty()) {
        TLOG_ERROR("Please fill self.helpImageInfos...");
        return -1;
    }
    // The size is made signed before the subtraction; three images give 2.
    return std::int64_t(helpImageInfos.size()) - 1;
}

void GuideViewController::viewDidLoad() {
    // The background goes in before the base class loads, so views the base adds later lie above
    // it.
    if (bgImageInfo) {
        UIImageViewTavik::imageViewWithBGImagePrefix(bgImageInfo, view());
    }
    UIStepPageViewController::viewDidLoad();
}

std::vector<std::shared_ptr<UIStepViewController>> GuideViewController::stepViewControllers() {
    if (helpImageInfos.empty()) {
        TLOG_ERROR("Please fill self.helpImageInfos...");
        return {};
    }
    // Titles are matched to images by index, so with unequal counts a title could land on the
    // wrong page.
    if (helpTitles && helpTitles->size() != helpImageInfos.size()) {
        TLOG_ERROR("helpImageInfosNum={} helpTitlesNum={}", helpImageInfos.size(), helpTitles->size());
        helpTitles.reset();
    }
    std::vector<std::shared_ptr<UIStepViewController>> pages;
    pages.reserve(helpImageInfos.size());
    for (std::size_t i = 0; i < helpImageInfos.size(); ++i) {
        auto page = std::make_shared<GuidePageViewController>();
        page->helpImageInfo = helpImageInfos[i];
        if (helpTitles && i < helpTitles->size()) {
            page->helpTitle = (*helpTitles)[i];
        }
        pages.push_back(page);
    }
    return pages;
}

void GuideViewController::showNextStep() {
    // With three pages the index stops at 2, and the base class is not called for a further swipe.
    if (currentGuideStep_ < maxGuideStep()) {
        ++currentGuideStep_;
        UIStepPageViewController::showNextStep();
    }
}

void GuideViewController::showPreviousStep() {
    if (minGuideStep() < currentGuideStep_) {
        --currentGuideStep_;
        UIStepPageViewController::showPreviousStep();
    }
}

void GuideViewController::finishedAllSteps() {
    // Outside a navigation controller there is nothing to pop and the call has no effect.
    if (auto navigation = navigationController()) {
        navigation->popViewControllerAnimated(false);
    }
}

void GuideViewController::canceled() {
    if (auto navigation = navigationController()) {
        navigation->popViewControllerAnimated(false);
    }
}
