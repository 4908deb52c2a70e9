/*
 * Builds the single navigation controller on the first factory call, gives it its ad unit ids, and
 * starts the ad SDKs only when those ids are accepted. The instance sits behind a mutex. The
 * class-level push, pop, present and dismiss operations fetch it through sharedInstance and act on
 * the controller they get back. Those that need the root controller do nothing when the factory
 * has not run. Navigation works the same whether or not the ads were accepted. resetForTesting
 * undoes the factory's work so that it can run again.
 */
#include "ads/TavikAD.h"

#include <charconv>
#include <mutex>

#include "ads/ADConfigClient.h"
#include "foundation/ControllerHooks.h"
#include "foundation/NSString+Trimming.h"
#include "foundation/UIViewController+TavikLogic.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Settings.h"
#include "platform/core/UTF8.h"
#include "platform/core/Weakly.h"
#include "platform/sdk/GADBannerView.h"
#include "platform/sdk/GADRewardBasedVideoAd.h"
#include "platform/sdk/STAStartAppSDK.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/UINavigationTransition.h"
#include "platform/ui/UINavigationTransitionDelegate.h"
#include "platform/ui/UITransitioningViewController.h"
#include "platform/ui/UIView.h"

// These belong to the class, not the instance, so they outlive it and resetForTesting has to clear
// them separately.
std::optional<std::string> TavikAD::gdtAppKey_;
std::optional<std::string> TavikAD::gdtInterstitialPlacementID_;
std::optional<std::string> TavikAD::gdtSplashPlacementID_;

namespace {

// Seconds from 1970 to the start of 2001, where the absolute-time clock counts from.
constexpr double kAbsoluteTimeEpoch = 978307200.0;
// Highest push type that gets a custom transition. pushViewController casts the number to the enum
// only after checking it against this bound, so a new kind needs this raised as well.
constexpr long long kLastTransitionKind = 16;
// The maker's StartApp account; a setting, this is only its fallback.
constexpr const char* kStartAppAccountIDSetting = "StartAppAccountID";
constexpr const char* kDefaultStartAppAccountID = "123456789";

// The mutex guards the pointer, not the controller's own state. It is not recursive: code that
// calls sharedInstance while holding it would deadlock.
struct Single {
    std::mutex mutex; // the once-only creation
    std::shared_ptr<TavikAD> instance;
};

Single& single() {
    static Single s;
    return s;
}

// An absent id stays absent instead of becoming an empty string, so callers can still test for
// presence.
std::optional<std::string> trimmed(const std::optional<std::string>& id) {
    if (!id) return std::nullopt;
    return NSStringTrimming::stringByTrimmingTrailingWhitespaceAndNewline(
        NSStringTrimming::stringByTrimmingLeadingWhitespaceAndNewline(*id));
}

// Counts UTF-16 units, not bytes. With the minimum of 6, "abcde" is refused and "abcdef" passes;
// an absent id is refused too.
bool longEnough(const std::optional<std::string>& id) {
    return id && UTF8::utf16Length(*id) >= TavikAD::kMinimumUnitIDLength;
}

// The system version as a number: its leading "major.minor" part.
double systemVersionNumber() {
    // Kept in a named variable because from_chars reads through pointers into it. Parsing stops at
    // the second dot, so "9.3.5" gives 9.3. Text that does not start with a number leaves 0, which
    // callers treat as an old system.
    const std::string version = UIDevice::currentDevice().systemVersion();
    double value = 0;
    std::from_chars(version.data(), version.data() + version.size(), value);
    return value;
}

std::string classNameOf(const std::shared_ptr<UIViewController>& controller) {
    return controller ? UIViewControllerTavikLogic::classString(*controller) : "(null)";
}

} // namespace

// --- Creation and access ---

std::shared_ptr<TavikAD> TavikAD::initADNavigation(const std::optional<std::string>& googleBannerID,
                                                   const std::optional<std::string>& googleInterstitialID,
                                                   bool cacheGoogleInterstitial,
                                                   const std::optional<std::string>& googleRewardedVideoID,
                                                   long long googleRewardedVideoMaxShowCount,
                                                   const std::optional<std::string>& googleNativeID,
                                                   const std::optional<std::string>& startAppID) {
    auto& s = single();
    std::unique_lock lock(s.mutex);
    // The lock covers both this check and the creation, so two threads calling at once still get
    // the same instance.
    if (s.instance) return s.instance;
    auto instance = std::make_shared<TavikAD>();
    // Published before it is configured, but the lock is still held, so no other thread can obtain
    // it half set up. For the same reason, setUpNavigation and acceptUnitIDs must not call
    // sharedInstance.
    s.instance = instance;
    instance->setUpNavigation();
    instance->acceptUnitIDs(googleBannerID, googleInterstitialID, cacheGoogleInterstitial,
                            googleRewardedVideoID, googleRewardedVideoMaxShowCount, googleNativeID,
                            startAppID);
    // Started outside the lock: the first rewarded load and the observers may call back into the class.
    lock.unlock();
    // acceptUnitIDs stamps this time only when it accepts the ids. Zero therefore means they were
    // refused, and no SDK, observer or timer is started.
    if (instance->adSystemInitTime_ > 0) instance->startAdSystem();
    ADConfigClient::hooks().disableBannerAD = [] { TavikAD::disableBannerAD(); };

    // The foundation's controller helpers reach the root controller through these.
    auto& hooks = ControllerHooks::sharedInstance();
    // The lambdas capture nothing and look the instance up on each call, so the hooks neither keep
    // it alive nor hold on to an old one.
    hooks.rootViewController = [] { return std::shared_ptr<UIViewController>(TavikAD::sharedInstance()); };
    hooks.pushViewController = [](const std::shared_ptr<UIViewController>& controller, bool animated,
                                  long long type) {
        TavikAD::pushViewController(controller, animated, type);
    };
    return instance;
}

// Both ad kinds start disabled, and acceptUnitIDs enables them. The push type is left at 0, so
// pushes are plain until a type is set.
void TavikAD::setUpNavigation() {
    setNavigationBarHidden(true);
    bannerADDisabled_ = true;
    interstitialADDisabled_ = true;
    navigationDelegate_ = std::make_shared<UINavigationTransitionDelegate>();
    setDelegate(navigationDelegate_);
    navPushInterval_ = kDefaultNavPushInterval;
    navPushOrientation_ = 0;
}

// All or nothing: the check comes before the first assignment, so a bad banner id also discards
// the rewarded, native and StartApp ids.
void TavikAD::acceptUnitIDs(const std::optional<std::string>& googleBannerID,
                            const std::optional<std::string>& googleInterstitialID,
                            bool cacheGoogleInterstitial,
                            const std::optional<std::string>& googleRewardedVideoID,
                            long long googleRewardedVideoMaxShowCount,
                            const std::optional<std::string>& googleNativeID,
                            const std::optional<std::string>& startAppID) {
    const auto banner = trimmed(googleBannerID);
    const auto interstitial = trimmed(googleInterstitialID);
    const auto rewarded = trimmed(googleRewardedVideoID);
    const auto startApp = trimmed(startAppID);
    // Without both AdMob unit ids, banners and interstitials stay off for the life of the process.
    if (!longEnough(banner) || !longEnough(interstitial)) return;
    // Doubles as the "accepted" mark the factory tests, which works because the value is positive
    // for any clock time after the start of 2001.
    adSystemInitTime_ = absoluteTimeNow();
    googleBannerID_ = banner;
    googleInterstitialID_ = interstitial;
    cacheInterstitial_ = cacheGoogleInterstitial;
    googleRewardedVideoID_ = rewarded;
    googleRewardedVideoMaxShowCount_ = googleRewardedVideoMaxShowCount;
    googleNativeID_ = googleNativeID;
    startAppID_ = startApp;
    bannerADDisabled_ = false;
    interstitialADDisabled_ = false;
}

void TavikAD::startAdSystem() {
    if (startAppID_) {
        auto& startApp = STAStartAppSDK::sharedInstance();
        startApp.setDevID(Settings::shared().string(kStartAppAccountIDSetting, kDefaultStartAppAccountID));
        startApp.setAppID(*startAppID_);
        startApp.setReturnAdEnabled(false);
    }
    // The delegate is set before the first load is requested, so that the answer to that load has
    // a receiver.
    GADRewardBasedVideoAd::sharedInstance().setDelegate(strongSelf());
    cacheVideoInterstitial();

    // The observer handle and the timer id are stored because resetForTesting needs them to
    // unregister.
    configObserver_ = NotificationCenter::defaultCenter().addObserver(
        kADConfigClientFinishedNotification, nullptr,
        weakly(strongSelf(), [](TavikAD& self, const Notification&) { self.gotConfig(); }));
    // The callback reads keepAliveTimer_ when it fires. The id cannot be passed in while the
    // lambda is being built, since schedule has not returned it yet.
    keepAliveTimer_ = RunLoop::main().schedule(
        kKeepAliveInterval, true,
        weakly(strongSelf(), [](TavikAD& self) { self.checkAlive(self.keepAliveTimer_); }));
}

// Works only while a shared_ptr owns the object, so it cannot be called from the constructor. The
// factory meets this by using make_shared first.
std::shared_ptr<TavikAD> TavikAD::strongSelf() {
    return std::static_pointer_cast<TavikAD>(shared_from_this());
}

TavikAD::Hooks& TavikAD::hooks() {
    static Hooks h;
    return h;
}

// Returns a copy of the pointer made under the lock, so a caller keeps a live controller even if
// the instance is reset meanwhile.
std::shared_ptr<TavikAD> TavikAD::sharedInstance() {
    auto& s = single();
    std::lock_guard lock(s.mutex);
    return s.instance;
}

void TavikAD::resetForTesting() {
    std::shared_ptr<TavikAD> old;
    {
        auto& s = single();
        std::lock_guard lock(s.mutex);
        // Moved out under the lock but torn down after its release, so that the cleanup calls and
        // the destructor can use sharedInstance without deadlocking.
        old = std::move(s.instance);
        s.instance = nullptr;
    }
    if (old) {
        RunLoop::main().cancel(old->keepAliveTimer_);
        RunLoop::main().cancel(old->timer_);
        RunLoop::main().cancel(old->rewardedVideoRetryTimer_);
        if (old->configObserver_) NotificationCenter::defaultCenter().removeObserver(old->configObserver_);
        if (old->googleBanner_) old->googleBanner_->removeFromSuperview();
    }
    gdtAppKey_.reset();
    gdtInterstitialPlacementID_.reset();
    gdtSplashPlacementID_.reset();
    ControllerHooks::sharedInstance().rootViewController = nullptr;
    ControllerHooks::sharedInstance().pushViewController = nullptr;
}

// Shifts the run loop's 1970-based time: 978307260 becomes 60.
double TavikAD::absoluteTimeNow() {
    return RunLoop::main().wallTime() - kAbsoluteTimeEpoch;
}

// --- Default push settings ---

void TavikAD::setDefaultNavPushInterval(double interval) {
    // A value set before the factory has run is lost.
    if (auto self = sharedInstance()) self->navPushInterval_ = interval;
}

void TavikAD::setDefaultNavPushOrientation(int orientation) {
    if (auto self = sharedInstance()) self->navPushOrientation_ = orientation;
}

// Stored unchecked. The range test happens at push time, where a type such as 17 ends in a plain
// push.
void TavikAD::setDefaultNavPushType(long long type) {
    if (auto self = sharedInstance()) self->navPushType_ = type;
}

// --- Navigation ---

void TavikAD::pushViewController(const std::shared_ptr<UIViewController>& controller, bool animated) {
    auto self = sharedInstance();
    if (!self) return;
    pushViewController(controller, animated, self->navPushType_);
}

void TavikAD::pushViewController(const std::shared_ptr<UIViewController>& controller, bool animated,
                                 long long type) {
    auto self = sharedInstance();
    if (!self) return;
    // Null both for a null controller and for one of another class; either way no transition is
    // built.
    auto transitioning = std::dynamic_pointer_cast<UITransitioningViewController>(controller);
    std::shared_ptr<UINavigationTransition> transition;
    if (transitioning && type >= 1 && type <= kLastTransitionKind) {
        const auto kind = static_cast<UINavigationTransitionKind>(type);
        // Directional kinds also need the orientation and the frame of the incoming view; the
        // others need only the duration.
        if (UINavigationTransition::isDirectional(kind))
            transition = UINavigationTransition::transitionWithDuration(
                kind, self->navPushInterval_, self->navPushOrientation_, controller->view()->frame());
        else
            transition = UINavigationTransition::transitionWithDuration(kind, self->navPushInterval_);
    }
    // The incoming controller carries the transition, so it has to be set before the push begins.
    if (transition) {
        transitioning->setTransition(transition);
        TLOG_INFO("Push controller[{}] using type[{}]", static_cast<const void*>(controller.get()), type);
    }
    // The qualification is essential: an unqualified call would find the static overload that
    // hides the base method, which calls back here and recurses without end.
    self->UINavigationController::pushViewController(controller, animated);
}

std::shared_ptr<UIViewController> TavikAD::popViewControllerAnimated(bool animated) {
    auto self = sharedInstance();
    return self ? self->UINavigationController::popViewControllerAnimated(animated) : nullptr;
}

TavikAD::ViewControllers TavikAD::popToRootViewControllerAnimated(bool animated) {
    auto self = sharedInstance();
    return self ? self->UINavigationController::popToRootViewControllerAnimated(animated) : ViewControllers{};
}

TavikAD::ViewControllers TavikAD::popToViewController(const std::shared_ptr<UIViewController>& controller,
                                                      bool animated) {
    auto self = sharedInstance();
    return self ? self->UINavigationController::popToViewController(controller, animated) : ViewControllers{};
}

std::optional<TavikAD::ViewControllers> TavikAD::popTopViewControllers(long long count, bool animated) {
    auto self = sharedInstance();
    if (!self) return std::nullopt;
    // A copy, so the element passed on below stays valid while the navigation controller changes
    // its own stack.
    const auto stack = self->viewControllers();
    const long long total = static_cast<long long>(stack.size());
    // Index of the controller that ends up on top. With 5 on the stack and a count of 2 it is 2,
    // so those at 3 and 4 go. A count of 5 gives -1 and a count of -1 gives 5, both refused; a
    // count of 0 names the current top.
    const long long index = total - count - 1;
    if (index < 0 || index >= total) {
        TLOG_ERROR("TotalVC={}, popVC={}", total, count);
        return std::nullopt;
    }
    return self->UINavigationController::popToViewController(stack[static_cast<std::size_t>(index)],
                                                             animated);
}

std::shared_ptr<UIViewController>
TavikAD::presentViewController(const std::shared_ptr<UIViewController>& controller, bool) {
    auto self = sharedInstance();
    if (!self) return nullptr;
    // Undoes the current-context style an over-context presentation may have left on the root.
    self->setModalPresentationStyle(UIModalPresentationStyle::FullScreen);
    // Qualified to reach the instance operation, since the static function of the same name hides
    // it.
    self->UIViewController::presentViewController(controller, true);
    return self;
}

std::shared_ptr<UIViewController>
TavikAD::overPresentViewController(const std::shared_ptr<UIViewController>& controller, bool animated) {
    return overPresentViewController(controller, sharedInstance(), animated);
}

std::shared_ptr<UIViewController>
TavikAD::overPresentViewController(const std::shared_ptr<UIViewController>& controller,
                                   const std::shared_ptr<UIViewController>& aboveViewController, bool) {
    if (!aboveViewController) return nullptr;
    // From 8.0 on the presented controller carries the style. Before that the presenter does, and
    // it keeps the style afterwards, which is why presentViewController resets it on the root.
    if (systemVersionNumber() >= 8.0) {
        if (controller) controller->setModalPresentationStyle(UIModalPresentationStyle::OverCurrentContext);
    } else {
        aboveViewController->setModalPresentationStyle(UIModalPresentationStyle::CurrentContext);
    }
    aboveViewController->presentViewController(controller, true);
    return aboveViewController;
}

void TavikAD::dismissViewController(const std::shared_ptr<UIViewController>& controller, bool animated,
                                    std::function<void()> completion) {
    if (!controller) return;
    // If the root presents A and A presents B, dismissing B starts at A, steps down to the root
    // and dismisses from there, closing both A and B.
    if (auto presenter = controller->presentingViewController()) {
        // Dismissing from the bottom of the chain closes everything presented above it.
        while (auto below = presenter->presentingViewController()) {
            TLOG_ERROR("Find another presentingViewController");
            presenter = below;
        }
        presenter->dismissViewControllerAnimated(animated, std::move(completion));
        return;
    }
    TLOG_ERROR("You should use pop...");
    auto self = sharedInstance();
    // Only the top controller is popped. One buried in the stack, or not on it at all, stays where
    // it is, and the completion is dropped in either case.
    if (self && self->topViewController() == controller) {
        TLOG_WARN("Use pop instead...");
        self->UINavigationController::popViewControllerAnimated(true);
    }
}

void TavikAD::resetRootViewController(const std::shared_ptr<UIViewController>& controller) {
    auto self = sharedInstance();
    if (!self) return;
    if (!controller) {
        TLOG_ERROR("resetRootViewController: no controller");
        return;
    }
    // Works on a copy and hands it back whole: replacing the bottom of [A, B, C] with X gives [X,
    // B, C], so the screens above remain.
    auto stack = self->viewControllers();
    if (stack.empty())
        stack.push_back(controller);
    else
        stack.front() = controller;
    self->setViewControllers(stack, false);
}

// --- Diagnostics ---

long long TavikAD::printTopViewControllerHierarchy(const std::string& title) {
    auto self = sharedInstance();
    if (!self) return 0;
    TLOG_WARN("---------- {} -----------", title);
    auto top = self->topViewController();
    TLOG_INFO("{}", classNameOf(top));
    // Counts the top controller itself. If it presents P and P presents Q, the log shows "--"
    // before P and "----" before Q, and the answer is 3. Without an instance it is 0.
    long long count = 1;
    std::string prefix;
    // An empty stack has no top to walk from: "(null)" and a count of 1.
    for (auto presented = top ? top->presentedViewController() : nullptr; presented;
         presented = presented->presentedViewController()) {
        prefix += "--";
        TLOG_INFO("{}{}", prefix, classNameOf(presented));
        ++count;
    }
    TLOG_WARN("----------------------------------");
    return count;
}

void TavikAD::checkNavigation(const std::shared_ptr<UIViewController>& controller) {
    auto navigation = controller ? controller->navigationController() : nullptr;
    // The cast also yields null when the controller is null or sits in no navigation stack, so
    // both cases are logged as failures.
    if (std::dynamic_pointer_cast<TavikAD>(navigation)) return;
    TLOG_ERROR("Check fail: navigation={}", navigation ? classNameOf(navigation) : std::string("(null)"));
}
