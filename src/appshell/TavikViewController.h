#pragma once
// The base of the app's screens. While shown, a screen holds the one banner of the root controller; on
// each appearance it hides its rate, cross-promotion and game buttons by the store presence and the ad
// settings. It offers the standard back, settings, guide and cross-promotion actions, shares through the
// UMeng sheet (a Chinese interface, when switched on) or the system sheet, runs work behind a HUD,
// presents in a popover on iPad, shows counted hints, tracks the keyboard and hears refreshed remote
// configurations. A concrete screen sets itself (or its owner) as subVCDelegate to hear back.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ads/TavikADDelegate.h"
#include "appshell/SocialShareModuleDelegate.h"
#include "appshell/TavikViewControllerDelegate.h"
#include "platform/core/NotificationCenter.h"
#include "platform/graphics/Geometry.h"
#include "platform/sdk/SKStoreProductViewController.h"
#include "platform/ui/UIPopoverController.h"
#include "platform/ui/UITransitioningViewController.h"

class GuideParam;
class SettingParam;
class TavikAppDelegate;
class UIButton;
class UIImage;
class UIView;
class UserDefaults;

inline constexpr const char* kTavikMsgRefreshConfigOK = "Tavik_Msg_RefreshConfig_OK";

class TavikViewController : public UITransitioningViewController,
                            public SocialShareModuleDelegate,
                            public TavikADDelegate,
                            public SKStoreProductViewControllerDelegate,
                            public UIPopoverControllerDelegate {
public:
    // The system sheet's completion: activity type (none when cancelled), completed, returned items, error.
    using ShareCompletion =
        std::function<void(const std::optional<std::string>& activityType, bool completed,
                           const Value& returnedItems, const std::optional<std::string>& activityError)>;

    TavikViewController();
    ~TavikViewController() override;

    // --- Life cycle ---
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void didReceiveMemoryWarning() override;
    bool prefersStatusBarHidden() const override { return true; }

    // --- Banner ---
    void getBannerAD();
    void releaseBannerAD();
    void refreshBannerAD();

    // --- Button actions ---
    virtual void onBack();
    virtual void onBackToRoot();
    virtual void onSetting();
    virtual void onGuide();
    virtual void onAD();

    // --- Sharing ---
    static void useUMengInChina(bool use);
    static void useUMengInUS(bool use);
    static bool isUsingUMengNow();
    static void shareToUMengOnce(int platformGroup);
    void shareImage(const std::shared_ptr<UIImage>& image);
    void shareText(const std::optional<std::string>& text, const std::shared_ptr<UIImage>& image,
                   const std::shared_ptr<UIViewController>& presentingController);
    void shareImageViaUMeng(const std::shared_ptr<UIImage>& image);
    void shareViaUMeng(const std::optional<std::string>& text, const std::shared_ptr<UIImage>& image);
    void shareImageViaSystem(const std::shared_ptr<UIImage>& image);
    void shareTextViaSystem(const std::string& text);
    void shareImageViaSystem(const std::shared_ptr<UIImage>& image,
                             const std::shared_ptr<UIViewController>& presentingController);
    void shareTextViaSystem(const std::string& text,
                            const std::shared_ptr<UIViewController>& presentingController);
    void shareViaSystem(const std::optional<std::string>& text, const std::shared_ptr<UIImage>& image,
                        const std::shared_ptr<UIViewController>& presentingController);
    void shareViaSystem(const std::optional<std::string>& text, const std::shared_ptr<UIImage>& image,
                        const std::shared_ptr<UIViewController>& presentingController,
                        const std::shared_ptr<UIView>& parentView);
    // The system sheet's completion handler for this screen.
    ShareCompletion systemShareCompletion();

    // SocialShareModuleDelegate
    bool startShare() override;
    bool finishShare(const UMSocialResponseEntity& response) override;
    bool finishSaveToLocal(bool success) override;

    // --- Other operations ---
    void tryTriggerRefreshConfigNotification();
    // The work on the global queue behind a HUD; the finish block on the main queue.
    void doWorkInBackground(std::function<void()> work, std::function<void()> finish);
    // A popover from the anchor view on iPad, a modal presentation (always animated) elsewhere.
    void presentController(const std::shared_ptr<UIViewController>& controller,
                           const std::shared_ptr<UIView>& anchor, bool animated);
    void dismissController(bool animated);
    void popoverControllerDidDismissPopover(UIPopoverController& popover) override;
    // The in-app App Store page has finished.
    void productViewControllerDidFinish(const std::shared_ptr<UIViewController>& productPage);
    void productViewControllerDidFinish(SKStoreProductViewController& productPage) override;
    // This app's in-app App Store page over this screen, for the user to rate the app; it closes when the
    // user leaves it. An error alert instead when the page cannot be loaded (no App Store id, no store).
    void gotoDirectRate();
    // A "Hint" alert, shown at most maxCount times per key (every time without a key).
    bool showTip(const std::optional<std::string>& key, const std::string& message, long long maxCount);
    bool showTip(const std::optional<std::string>& key, const std::string& message);
    void keyboardWillShow(const Notification& notification);
    void keyboardWillHide(const Notification& notification);

    // --- Properties ---
    std::shared_ptr<TavikAppDelegate> tavikAppDelegate();
    std::shared_ptr<UIViewController> currentPopoverViewController() const {
        return currentPopoverViewController_.lock();
    }
    void setCurrentPopoverViewController(const std::shared_ptr<UIViewController>& controller) {
        currentPopoverViewController_ = controller;
    }
    CGRect keyboardBounds() const;
    void setKeyboardBounds(CGRect bounds) { keyboardBounds_ = bounds; }
    std::shared_ptr<TavikViewControllerDelegate> subVCDelegate() const { return subVCDelegate_.lock(); }
    void setSubVCDelegate(const std::shared_ptr<TavikViewControllerDelegate>& delegate) {
        subVCDelegate_ = delegate;
    }
    const std::shared_ptr<UIButton>& adButton() const { return adButton_; }
    void setAdButton(std::shared_ptr<UIButton> button) { adButton_ = std::move(button); }
    const std::shared_ptr<UIView>& adView() const { return adView_; }
    void setAdView(std::shared_ptr<UIView> view) { adView_ = std::move(view); }
    bool displayBannerAD() const { return displayBannerAD_; }
    void setDisplayBannerAD(bool display) { displayBannerAD_ = display; }
    long long bannerADCornerHeight() const { return bannerADCornerHeight_; }
    void setBannerADCornerHeight(long long height) { bannerADCornerHeight_ = height; }
    bool bannerADUpperCorner() const { return bannerADUpperCorner_; }
    void setBannerADUpperCorner(bool upper) { bannerADUpperCorner_ = upper; }
    const std::shared_ptr<UIButton>& rateButton() const { return rateButton_; }
    void setRateButton(std::shared_ptr<UIButton> button) { rateButton_ = std::move(button); }
    bool needKeyboardNotification() const { return needKeyboardNotification_; }
    void setNeedKeyboardNotification(bool need) { needKeyboardNotification_ = need; }
    const std::shared_ptr<UIButton>& shareButton() const { return shareButton_; }
    void setShareButton(std::shared_ptr<UIButton> button) { shareButton_ = std::move(button); }
    const std::shared_ptr<UIView>& shareView() const { return shareView_; }
    void setShareView(std::shared_ptr<UIView> view) { shareView_ = std::move(view); }
    const std::shared_ptr<SettingParam>& settingParam();
    void setSettingParam(std::shared_ptr<SettingParam> param) { settingParam_ = std::move(param); }
    const std::shared_ptr<UIButton>& settingButton() const { return settingButton_; }
    void setSettingButton(std::shared_ptr<UIButton> button) { settingButton_ = std::move(button); }
    const std::shared_ptr<GuideParam>& guideParam();
    void setGuideParam(std::shared_ptr<GuideParam> param) { guideParam_ = std::move(param); }
    const std::shared_ptr<UIButton>& guideButton() const { return guideButton_; }
    void setGuideButton(std::shared_ptr<UIButton> button) { guideButton_ = std::move(button); }
    const std::shared_ptr<UIButton>& gameButton() const { return gameButton_; }
    void setGameButton(std::shared_ptr<UIButton> button) { gameButton_ = std::move(button); }
    bool hideNavigationBar() const { return hideNavigationBar_; }
    void setHideNavigationBar(bool hide) { hideNavigationBar_ = hide; }
    const std::shared_ptr<UIButton>& backButton() const { return backButton_; }
    void setBackButton(std::shared_ptr<UIButton> button) { backButton_ = std::move(button); }
    UserDefaults& userDefaults() const;

    // Forgets the two process-wide UMeng switches.
    static void resetForTesting();

protected:
    // This screen as the shared pointer its owners hold (null before it is owned by one).
    std::shared_ptr<TavikViewController> selfPtr();
    // The button visibility rules of each appearance.
    void applyButtonVisibility();

private:
    std::weak_ptr<TavikAppDelegate> tavikAppDelegate_;
    std::weak_ptr<UIViewController> currentPopoverViewController_;
    CGRect keyboardBounds_ = CGRectZero;
    std::weak_ptr<TavikViewControllerDelegate> subVCDelegate_;
    std::shared_ptr<UIButton> adButton_;
    std::shared_ptr<UIView> adView_;
    bool displayBannerAD_ = true;
    long long bannerADCornerHeight_ = 0;
    bool bannerADUpperCorner_ = false;
    std::shared_ptr<UIButton> rateButton_;
    bool needKeyboardNotification_ = false;
    std::shared_ptr<UIButton> shareButton_;
    std::shared_ptr<UIView> shareView_;
    std::shared_ptr<SettingParam> settingParam_;
    std::shared_ptr<UIButton> settingButton_;
    std::shared_ptr<GuideParam> guideParam_;
    std::shared_ptr<UIButton> guideButton_;
    std::shared_ptr<UIButton> gameButton_;
    bool hideNavigationBar_ = true;
    std::shared_ptr<UIButton> backButton_;

    std::shared_ptr<UIPopoverController> popoverController_;
    bool addedKeyboardObservers_ = false;
    ObserverToken refreshConfigObserver_;
    ObserverToken keyboardShowObserver_;
    ObserverToken keyboardHideObserver_;
};
