#pragma once
// What the table settings screen hands to its owner. Every operation is optional.

class CustomSettingViewControllerDelegate {
public:
    virtual ~CustomSettingViewControllerDelegate() = default;
    virtual void customSettingViewControllerDidClickHelp() {}
    virtual void customSettingViewControllerDidClickRecommend() {}
    // After the cache files were deleted.
    virtual void customSettingViewControllerDidClickClearCache() {}
    virtual void downloadInWifiSwitchDidChangedWithOn(bool on) { (void)on; }
    virtual void afterShareWithFriendWithSuccess(bool success) { (void)success; }
};
