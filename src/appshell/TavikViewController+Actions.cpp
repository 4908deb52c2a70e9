/*
 * Opens the settings and guide screens and answers a tap on the promotion button. The two screens
 * are built anew on each tap from parameter objects that the controller creates on first use and
 * then keeps, so a subclass can adjust them beforehand. The promotion action falls back to an
 * interstitial when its own ad cannot be requested.
 */
#include "appshell/TavikViewController.h"

#include "ads/RecommendedAD.h"
#include "ads/TavikAD.h"
#include "ads/VideoAD.h"
#include "appshell/GuideParam.h"
#include "appshell/GuideViewController.h"
#include "appshell/SettingParam.h"
#include "appshell/SettingViewController.h"
#include "platform/core/Log.h"
#include "platform/ui/UIButton.h"

// The settings, guide and cross-promotion actions, over the screens and services they open.

namespace {
// The cross-promotion's click type of a screen's own button.
constexpr std::uint32_t kScreenButtonClickType = 4;
} // namespace

void TavikViewController::onSetting() {
    // The fields are copied one by one, so a field added to SettingParam has no effect until it is
    // copied here too.
    const auto& param = settingParam();
    auto setting = std::make_shared<SettingViewController>();
    setting->background = param->background;
    setting->titleImageUI = param->titleImageUI;
    setting->cancelButtonUI = param->cancelButtonUI;
    setting->gaussianBlurBias = param->gaussianBlurBias;
    setting->disableBackButton = param->disableBackButton;
    setting->disableTitleImage = param->disableTitleImage;
    TavikAD::pushViewController(setting, true);
}

void TavikViewController::onGuide() {
    const auto& param = guideParam();
    auto guide = std::make_shared<GuideViewController>();
    guide->bgImageInfo = param->bgImageInfo;
    guide->helpImageInfos = param->helpImageInfos;
    guide->helpTitles = param->helpTitles;
    TavikAD::pushViewController(guide, true);
}

// The missing-control message does not stop the method: visible stays false and the interstitial
// is still requested.
void TavikViewController::onAD() {
    if (!adButton_ && !adView_)
        TLOG_ERROR("Please add your ad button to <self.adButton> or <self.adView>...");
    bool visible = false;
    // The button takes precedence over the view. With a hidden button and a visible view, visible
    // is false.
    if (adButton_)
        visible = !adButton_->isHidden();
    else if (adView_)
        visible = !adView_->isHidden();
    if (visible) {
        if (RecommendedAD::requestAD(kScreenButtonClickType)) return;
        TLOG_ERROR("Can't show self ad, use interstitial ad instead...");
    } else {
        TLOG_ERROR("You should not go here, adButton should be hidden and not clicked!");
    }
    // Reached both when the promotion request is refused and when the control was hidden.
    VideoAD::showConfigBasedInterstitial();
}

// Returns a reference to the member, so changes made through it show up the next time the screen
// is opened.
const std::shared_ptr<SettingParam>& TavikViewController::settingParam() {
    if (!settingParam_) settingParam_ = std::make_shared<SettingParam>();
    return settingParam_;
}

const std::shared_ptr<GuideParam>& TavikViewController::guideParam() {
    if (!guideParam_) guideParam_ = std::make_shared<GuideParam>();
    return guideParam_;
}
