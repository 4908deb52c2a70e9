/*
 * Gives the app's screens their shared behaviour: banner, button visibility, sharing, popovers,
 * store rating, tips and keyboard tracking. The appearance callbacks drive the banner and the
 * buttons, while sharing, configuration refreshes and keyboard movements are reported to the
 * screen's delegate, which is held weakly and skipped when gone. Sharing goes through UMeng or the
 * system sheet, chosen at each call from process-wide switches and the current language. Callbacks
 * that may outlive the screen hold it weakly, so the controller must be owned by a shared_ptr
 * before its view loads.
 */
#include "appshell/TavikViewController.h"

#include "ads/ADConfigInfo.h"
#include "ads/SKStoreProductViewController+Tavik.h"
#include "ads/TavikAD.h"
#include "appshell/Lauvio.h"
#include "appshell/SocialShareModule.h"
#include "appshell/TavikAppDelegate.h"
#include "foundation/SaturatingCount.h"
#include "foundation/UIDeviceHardware.h"
#include "foundation/UIInfo.h"
#include "foundation/UIView+HUD.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Log.h"
#include "platform/core/UserDefaults.h"
#include "platform/core/Weakly.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImagePickerController.h"
#include "platform/ui/UIKeyboard.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIView.h"

#include <atomic>

namespace {

// Shared by all controllers in the process, and atomic so that setting and reading them needs no
// lock.
std::atomic<bool> gUseUMengInChina{false};
std::atomic<bool> gUseUMengInUS{false};

} // namespace

TavikViewController::TavikViewController() {
    displayBannerAD_ = true;
    hideNavigationBar_ = true;
}

TavikViewController::~TavikViewController() = default;

// The weak pointer comes from a base class, hence the cast down. The result is null while no
// shared_ptr owns the object, as in the constructor.
std::shared_ptr<TavikViewController> TavikViewController::selfPtr() {
    auto weak = weak_from_this();
    return std::static_pointer_cast<TavikViewController>(weak.lock());
}

// --- Life cycle ---

void TavikViewController::viewDidLoad() {
    UITransitioningViewController::viewDidLoad();
    // Registered here and not in the constructor, where selfPtr() would still be null. The weak
    // binding keeps the notification center from holding the screen alive.
    refreshConfigObserver_ = NotificationCenter::defaultCenter().addObserver(
        kTavikMsgRefreshConfigOK, nullptr,
        weakly(selfPtr(), [](TavikViewController& self, const Notification&) {
            self.tryTriggerRefreshConfigNotification();
        }));
}

void TavikViewController::viewWillAppear(bool animated) {
    UITransitioningViewController::viewWillAppear(animated);
    // This is a warning only: the screen still appears, but without a delegate the share, refresh
    // and keyboard reports go nowhere.
    if (!subVCDelegate_.lock()) TLOG_ERROR("Please add 'self.subVCDelegate = self;' in 'viewDidLoad'");
    if (auto navigation = navigationController()) {
        navigation->setNavigationBarHidden(hideNavigationBar_);
        navigation->setToolbarHidden(true);
    }
    // This method runs at each appearance. The flag stops a screen that comes back from
    // registering again and hearing each keyboard event twice. The need flag must be set before an
    // appearance to take effect at it.
    if (needKeyboardNotification_ && !addedKeyboardObservers_) {
        addedKeyboardObservers_ = true;
        auto& center = NotificationCenter::defaultCenter();
        keyboardShowObserver_ = center.addObserver(UIKeyboardWillShowNotification, nullptr,
                                                   weakly(selfPtr(), &TavikViewController::keyboardWillShow));
        keyboardHideObserver_ = center.addObserver(UIKeyboardWillHideNotification, nullptr,
                                                   weakly(selfPtr(), &TavikViewController::keyboardWillHide));
    }
    applyButtonVisibility();
}

// Recomputes visibility from the current online state and configuration. Offline with a vendor id
// of 0 the promotion controls are hidden; offline with a nonzero id they show unless the
// configuration disables them. Online, the configuration alone decides. The game button is hidden
// whenever the app is offline, and the rate button whenever there is no store id. Absent controls
// are skipped.
void TavikViewController::applyButtonVisibility() {
    Lauvio& lauvio = Lauvio::sharedInstance();
    const ADConfigInfo& config = ADConfigInfo::sharedInstance();
    const bool online = lauvio.online();
    const bool noAppStoreID = lauvio.appStoreID() == 0;
    const bool hideRecommended = config.disableRecommended() || (!online && lauvio.developerVendorID() == 0);
    const bool hideGame = online ? config.disableGameCenter() : true;
    if (rateButton_) rateButton_->setHidden(noAppStoreID);
    if (adButton_) adButton_->setHidden(hideRecommended);
    if (adView_) adView_->setHidden(hideRecommended);
    if (gameButton_) gameButton_->setHidden(hideGame);
}

void TavikViewController::viewDidAppear(bool animated) {
    UITransitioningViewController::viewDidAppear(animated);
    // The banner is requested once the screen is visible and handed back in viewDidDisappear(), so
    // the two calls must stay paired.
    getBannerAD();
}

void TavikViewController::viewWillDisappear(bool animated) {
    UITransitioningViewController::viewWillDisappear(animated);
}

void TavikViewController::viewDidDisappear(bool animated) {
    UITransitioningViewController::viewDidDisappear(animated);
    releaseBannerAD();
}

void TavikViewController::didReceiveMemoryWarning() {
    UITransitioningViewController::didReceiveMemoryWarning();
}

// --- Banner ---

void TavikViewController::getBannerAD() {
    // The same flag gates both taking and releasing the banner, so it should not change between
    // the two.
    if (!displayBannerAD_) return;
    TavikAD::getBannerADWithTarget(selfPtr(), double(bannerADCornerHeight_), bannerADUpperCorner_);
}

void TavikViewController::releaseBannerAD() {
    if (!displayBannerAD_) return;
    TavikAD::releaseBannerADWithTarget(selfPtr());
}

// Releases first so that the new request uses the current corner settings.
void TavikViewController::refreshBannerAD() {
    releaseBannerAD();
    getBannerAD();
}

// --- Navigation actions ---

void TavikViewController::onBack() {
    TavikAD::popViewControllerAnimated(true);
}

void TavikViewController::onBackToRoot() {
    TavikAD::popToRootViewControllerAnimated(true);
}

// --- Sharing ---

void TavikViewController::useUMengInChina(bool use) {
    gUseUMengInChina = use;
}

void TavikViewController::useUMengInUS(bool use) {
    gUseUMengInUS = use;
}

// UMeng must be ready, and the switch for the current language must be on. With only the China
// switch set, a Chinese interface gives true and an English one false; with both set, the language
// no longer matters.
bool TavikViewController::isUsingUMengNow() {
    if (!SocialShareModule::UMengIsReady()) return false;
    const bool chinese = UIInfo::isChinese();
    if (gUseUMengInChina && chinese) return true;
    return gUseUMengInUS && !chinese;
}

void TavikViewController::shareToUMengOnce(int platformGroup) {
    SocialShareModule::shareToUMengOnce(platformGroup);
}

void TavikViewController::shareImage(const std::shared_ptr<UIImage>& image) {
    if (isUsingUMengNow())
        shareImageViaUMeng(image);
    else
        shareImageViaSystem(image);
}

void TavikViewController::shareText(const std::optional<std::string>& text,
                                    const std::shared_ptr<UIImage>& image,
                                    const std::shared_ptr<UIViewController>& presentingController) {
    if (isUsingUMengNow())
        shareViaUMeng(text, image);
    else
        shareViaSystem(text, image, presentingController);
}

void TavikViewController::shareImageViaUMeng(const std::shared_ptr<UIImage>& image) {
    shareViaUMeng(std::nullopt, image);
}

void TavikViewController::shareViaUMeng(const std::optional<std::string>& text,
                                        const std::shared_ptr<UIImage>& image) {
    auto self = selfPtr();
    // The screen passes itself twice and gives no completion function, unlike the system route,
    // which passes a completion and no second controller.
    SocialShareModule::shareImageWithController(self, self, nullptr, SocialShareModule::kShareUMeng, image,
                                                text, nullptr);
}

void TavikViewController::shareImageViaSystem(const std::shared_ptr<UIImage>& image) {
    // The message does not stop the share; the sheet is then requested without an anchor view.
    if (!shareButton_ && !shareView_)
        TLOG_ERROR("Please add your share ui to <self.shareButton> or <self.shareView>...");
    shareImageViaSystem(image, selfPtr());
}

void TavikViewController::shareTextViaSystem(const std::string& text) {
    if (!shareButton_ && !shareView_)
        TLOG_ERROR("Please add your share ui to <self.shareButton> or <self.shareView>...");
    shareTextViaSystem(text, selfPtr());
}

void TavikViewController::shareImageViaSystem(const std::shared_ptr<UIImage>& image,
                                              const std::shared_ptr<UIViewController>& presentingController) {
    shareViaSystem(std::nullopt, image, presentingController);
}

void TavikViewController::shareTextViaSystem(const std::string& text,
                                             const std::shared_ptr<UIViewController>& presentingController) {
    shareViaSystem(text, nullptr, presentingController);
}

void TavikViewController::shareViaSystem(const std::optional<std::string>& text,
                                         const std::shared_ptr<UIImage>& image,
                                         const std::shared_ptr<UIViewController>& presentingController) {
    // The button wins when both are set. The result is null when neither is, and that null is
    // passed on as the parent view.
    std::shared_ptr<UIView> anchor =
        shareButton_ ? std::static_pointer_cast<UIView>(shareButton_) : shareView_;
    shareViaSystem(text, image, presentingController, anchor);
}

void TavikViewController::shareViaSystem(const std::optional<std::string>& text,
                                         const std::shared_ptr<UIImage>& image,
                                         const std::shared_ptr<UIViewController>& presentingController,
                                         const std::shared_ptr<UIView>& parentView) {
    SocialShareModule::shareImageWithController(presentingController, nullptr, systemShareCompletion(),
                                                SocialShareModule::kShareSystem, image, text, parentView);
}

TavikViewController::ShareCompletion TavikViewController::systemShareCompletion() {
    // A weak pointer, so a pending share sheet does not keep the screen alive through its own
    // completion.
    std::weak_ptr<TavikViewController> weak = selfPtr();
    return [weak](const std::optional<std::string>& activityType, bool completed, const Value& returnedItems,
                  const std::optional<std::string>& activityError) {
        TLOG_INFO("activityType={}, completed={}, returnedItems={}, activityError={}",
                  activityType.value_or("(null)"), int(completed),
                  returnedItems.isNull() ? std::string("(null)") : returnedItems.description(),
                  activityError.value_or("(null)"));
        if (auto self = weak.lock()) {
            if (auto delegate = self->subVCDelegate()) delegate->afterShared(activityType, completed);
        }
        // Outside the check above on purpose: a completed share can bring up the interstitial even
        // when the screen is already gone. A cancelled share does not.
        if (completed && !ADConfigInfo::sharedInstance().disableShareInterstitial())
            TavikAD::__showNormalInterstitial();
    };
}

bool TavikViewController::startShare() {
    // Asking for view() would load a view that does not exist yet, so the loaded check comes
    // first. The same test guards the two finish methods.
    if (isViewLoaded()) UIViewHUD::showHTNormalHUD(view());
    return true;
}

bool TavikViewController::finishShare(const UMSocialResponseEntity& response) {
    if (isViewLoaded()) UIViewHUD::hideHTNormalHUD(view());
    // A response code other than success, cancellation included, reaches the delegate as false.
    const bool success = response.responseCode == UMSResponseCodeSuccess;
    if (auto delegate = subVCDelegate()) {
        // The delegate's answer decides only whether the line is logged; the method returns true
        // either way.
        if (delegate->afterShared(std::nullopt, success))
            TLOG_WARN("UMeng share finished, result={}", int(success));
    }
    return true;
}

// Reports a local save through the same delegate call as a share, with no activity type, so the
// delegate cannot tell the two apart by its arguments.
bool TavikViewController::finishSaveToLocal(bool success) {
    if (isViewLoaded()) UIViewHUD::hideHTNormalHUD(view());
    if (auto delegate = subVCDelegate()) delegate->afterShared(std::nullopt, success);
    return true;
}

// --- Other operations ---

void TavikViewController::tryTriggerRefreshConfigNotification() {
    TLOG_WARN("********** TriggerRefreshConfigNotification!!!! ***********");
    // The refresh observer lands here, and the delegate is looked up at that moment, so one set
    // after viewDidLoad() still gets the call.
    if (auto delegate = subVCDelegate()) delegate->afterRefreshedConfig();
}

// Shows a progress HUD, runs work on a global queue, then hides the HUD and runs finish on the
// main queue. Both functions may be empty. They must keep alive whatever they use, since the
// controller itself is not captured.
void TavikViewController::doWorkInBackground(std::function<void()> work, std::function<void()> finish) {
    // Captured by value, so the HUD can be removed from the same view even if the controller has
    // gone meanwhile.
    std::shared_ptr<UIView> hudView = view();
    UIViewHUD::showHTNormalHUD(hudView);
    DispatchQueue::global().async([hudView, work = std::move(work), finish = std::move(finish)] {
        if (work) work();
        // The inner block captures by reference, which works because sync() holds the worker until
        // the block has returned. With async() those references could dangle.
        DispatchQueue::main().sync([&] {
            UIViewHUD::hideHTNormalHUD(hudView);
            if (finish) finish();
        });
    });
}

void TavikViewController::presentController(const std::shared_ptr<UIViewController>& controller,
                                            const std::shared_ptr<UIView>& anchor, bool animated) {
    if (!controller) return;
    // Clears whatever is showing first, unanimated, so that the new controller does not meet an
    // earlier popover or modal screen.
    dismissController(false);
    std::shared_ptr<UIViewController> shown = controller;
    // The image picker is itself a navigation controller and cannot be nested in another, so it is
    // shown as it is. Other controllers get a navigation controller around them.
    if (!std::dynamic_pointer_cast<UIImagePickerController>(controller))
        shown = UINavigationController::create(controller);
    // A popover needs a view to point at, so an iPad call without an anchor takes the modal route,
    // as on a phone.
    if (UIDeviceHardware::isPad() && anchor) {
        popoverController_ = UIPopoverController::create(shown);
        popoverController_->setDelegate(selfPtr());
        popoverController_->presentPopoverFromRect(anchor->bounds(), anchor, UIPopoverArrowDirectionAny,
                                                   animated);
        // Keeps the caller's controller and not the navigation wrapper made above.
        currentPopoverViewController_ = controller;
    } else {
        presentViewController(shown, true);
    }
}

// Closes both forms of presentation and may be called when nothing is showing. The popover is
// dismissed before its pointer is dropped, because this member is the reference the controller
// holds to it.
void TavikViewController::dismissController(bool animated) {
    if (popoverController_) {
        popoverController_->dismissPopoverAnimated(animated);
        popoverController_.reset();
    }
    currentPopoverViewController_.reset();
    if (presentedViewController()) dismissViewControllerAnimated(animated);
}

void TavikViewController::popoverControllerDidDismissPopover(UIPopoverController& popover) {
    // Compares identity so that a late report from a popover already replaced by
    // presentController() does not clear the newer one.
    if (popoverController_.get() == &popover) {
        popoverController_.reset();
        currentPopoverViewController_.reset();
    } else {
        TLOG_ERROR("popoverController not match...");
    }
}

void TavikViewController::productViewControllerDidFinish(
    const std::shared_ptr<UIViewController>& productPage) {
    TavikAD::dismissViewController(productPage, true, {});
}

void TavikViewController::productViewControllerDidFinish(SKStoreProductViewController& productPage) {
    // Turns the reference into a shared pointer for the overload above, so the page must be owned
    // by a shared_ptr, as it is in gotoDirectRate().
    productViewControllerDidFinish(productPage.shared_from_this());
}

void TavikViewController::gotoDirectRate() {
    // Without a store id there is no page to load: the app is not on the App Store (yet).
    if (Lauvio::sharedInstance().appStoreID() == 0) {
        TLOG_ERROR("[AppStore][Rate] AppID invalid.");
        SKStoreProductViewControllerTavik::generateError(std::nullopt, nullptr);
        return;
    }
    auto page = std::make_shared<SKStoreProductViewController>();
    page->setDelegate(selfPtr());
    const std::string appID = Lauvio::sharedInstance().appStoreIDString();
    page->loadProductWithParameters(
        Value(ValueDictionary{{SKStoreProductParameterITunesItemIdentifier, Value(appID)}}),
        weakly(selfPtr(), [page](TavikViewController& self, bool loaded,
                                 const std::optional<std::string>& error) {
            // The page is presented only after a successful load, so a failure produces an error
            // and not an empty store page.
            if (!loaded) {
                TLOG_ERROR("[AppStore][Rate] Can't show the store page: {}", error.value_or("unknown error"));
                SKStoreProductViewControllerTavik::generateError(error, nullptr);
                return;
            }
            TavikAD::overPresentViewController(page, self.selfPtr(), true);
        }));
}

// Returns whether the tip was shown. With a key, showings are counted in user defaults, so the
// limit holds across restarts; without a key there is no count and no limit. For maxCount 2, a new
// key goes from 0 to 1 and then to 2, showing the tip each time; the third call finds 2 and
// returns false.
bool TavikViewController::showTip(const std::optional<std::string>& key, const std::string& message,
                                  long long maxCount) {
    if (key) {
        auto& defaults = UserDefaults::standardUserDefaults();
        const std::int64_t count = defaults.integerForKey(*key);
        if (count >= maxCount) return false;
        TLOG_INFO("Show tip[{}]: shown_count={}, max_count={}", *key, count, maxCount);
        // Counted before the alert appears, so a tip counts as shown whether or not the user
        // dismisses it.
        defaults.setInteger(*key, SaturatingCount::increment(count));
        defaults.synchronize();
    }
    UIAlertView::create("Hint", message, nullptr, std::string("I know"))->show();
    return true;
}

bool TavikViewController::showTip(const std::optional<std::string>& key, const std::string& message) {
    // A keyed tip appears once; a tip without a key appears at each call.
    return showTip(key, message, 1);
}

namespace {

struct KeyboardAnimation {
    CGRect frame = CGRectZero;
    double duration = 0;
    int curve = 0;
};

// Starts from a zero frame, zero duration and curve 0, and returns those unchanged when the
// notification carries no dictionary. A frame that is not a string stays zero while duration and
// curve are still read.
KeyboardAnimation readKeyboard(const Notification& notification) {
    KeyboardAnimation result;
    const Value& info = notification.userInfo;
    if (!info.isDictionary()) return result;
    const Value& frame = info[UIKeyboardFrameEndUserInfoKey];
    if (frame.isString()) result.frame = CGRectFromString(frame.string());
    result.duration = info[UIKeyboardAnimationDurationUserInfoKey].asDouble();
    result.curve = int(info[UIKeyboardAnimationCurveUserInfoKey].asInt());
    return result;
}

// The raw value 0 and numbers not listed share the default, so an unknown curve still gives a
// usable animation.
UIViewAnimationCurve curveFrom(int value) {
    // The keyboard's own curve (7) has no public name; it eases in and out.
    switch (value) {
    case 1:
        return UIViewAnimationCurve::EaseIn;
    case 2:
        return UIViewAnimationCurve::EaseOut;
    case 3:
        return UIViewAnimationCurve::Linear;
    default:
        return UIViewAnimationCurve::EaseInOut;
    }
}

} // namespace

void TavikViewController::keyboardWillShow(const Notification& notification) {
    KeyboardAnimation keyboard = readKeyboard(notification);
    // With no view loaded there is nothing to convert against, so the raw frame is stored.
    keyboardBounds_ = isViewLoaded() ? view()->convertRectToView(keyboard.frame, nullptr) : keyboard.frame;
    UIView::beginAnimations("keyboardWillShow");
    // If the keyboard reverses direction midway, the movement continues from its current position
    // and does not jump.
    UIView::setAnimationBeginsFromCurrentState(true);
    UIView::setAnimationDuration(keyboard.duration);
    UIView::setAnimationCurve(curveFrom(keyboard.curve));
    // Called between begin and commit so that the view changes the delegate makes take the
    // keyboard's duration and curve.
    if (auto delegate = subVCDelegate()) delegate->doKeyboardShowAnimatoin(keyboardBounds_);
    UIView::commitAnimations();
}

void TavikViewController::keyboardWillHide(const Notification& notification) {
    KeyboardAnimation keyboard = readKeyboard(notification);
    UIView::beginAnimations("keyboardWillHide");
    UIView::setAnimationBeginsFromCurrentState(true);
    UIView::setAnimationDuration(keyboard.duration);
    UIView::setAnimationCurve(curveFrom(keyboard.curve));
    // Passes the bounds stored by the last keyboardWillShow(), not the frame in this notification,
    // so the delegate can undo the same offset.
    if (auto delegate = subVCDelegate()) delegate->doKeyboardHideAnimation(keyboardBounds_);
    UIView::commitAnimations();
}

// --- Properties ---

std::shared_ptr<TavikAppDelegate> TavikViewController::tavikAppDelegate() {
    // The cached pointer is weak and does not extend the delegate's life. A failed lookup is not
    // cached, so the next call tries again and logs again.
    if (auto stored = tavikAppDelegate_.lock()) return stored;
    auto delegate = TavikAppDelegate::sharedDelegate();
    if (delegate)
        tavikAppDelegate_ = delegate;
    else
        TLOG_ERROR("AppDelegate is not TavikAppDelegate");
    return delegate;
}

// Holds the value of the last keyboardWillShow() and is not cleared on hide. Without the need flag
// the message is logged and the stored value is still returned.
CGRect TavikViewController::keyboardBounds() const {
    if (!needKeyboardNotification_) TLOG_ERROR("Please set self.needKeyboardNotification to YES...");
    return keyboardBounds_;
}

UserDefaults& TavikViewController::userDefaults() const {
    return UserDefaults::standardUserDefaults();
}

// Resets the two process-wide switches; the state of existing controllers is untouched.
void TavikViewController::resetForTesting() {
    gUseUMengInChina = false;
    gUseUMengInUS = false;
}
