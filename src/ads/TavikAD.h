#pragma once
// The app's one navigation controller: the window's root view controller, the owner of the navigation
// stack and the object every ad is shown from. Its class-level operations act on the single instance
// (and do nothing, answering null, before the factory has run); screens push, pop, present and dismiss
// through them.
//
// The class-level push, pops and full-screen presentation keep the names of the navigation controller's
// own operations and hide them; the instance's own plain push or presentation is reached explicitly:
// `TavikAD::sharedInstance()->UINavigationController::pushViewController(vc, false)`.
//
// Transition kinds of a push (on a UITransitioningViewController; anything else is pushed plainly):
// 0 plain, 1 slide, 2 fade, 3 back fade, 4 ghost, 5 cube, 6 carousel, 7 cross, 8 swipe, 9 swipe with fade,
// 10 scale, 11 glue, 12 push with rotation, 13 fold, 14 swap, 15 flip, 16 modern push (see
// UINavigationTransition for how each looks).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/RunLoop.h"
#include "platform/ui/UINavigationController.h"

class GADBannerView;
class GADInterstitial;
class GDTSplashAd;
class GDTMobInterstitial;
class TavikADDelegate;
class UINavigationTransitionDelegate;

class TavikAD : public UINavigationController {
public:
    using ViewControllers = std::vector<std::shared_ptr<UIViewController>>;

    static constexpr double kDefaultNavPushInterval = 0.6;
    // Unit ids shorter than this (after trimming) leave banner and interstitial ads off for the process.
    static constexpr std::size_t kMinimumUnitIDLength = 6;

    // --- Creation and access ---
    // The first call creates the single instance; later calls return it and ignore their arguments.
    static std::shared_ptr<TavikAD> initADNavigation(const std::optional<std::string>& googleBannerID,
                                                     const std::optional<std::string>& googleInterstitialID,
                                                     bool cacheGoogleInterstitial,
                                                     const std::optional<std::string>& googleRewardedVideoID,
                                                     long long googleRewardedVideoMaxShowCount,
                                                     const std::optional<std::string>& googleNativeID,
                                                     const std::optional<std::string>& startAppID);
    // Null before the factory has run.
    static std::shared_ptr<TavikAD> sharedInstance();
    // Forgets the instance, so the next factory call creates a new one.
    static void resetForTesting();

    // --- Default push settings ---
    static void setDefaultNavPushInterval(double interval);
    static void setDefaultNavPushOrientation(int orientation);
    static void setDefaultNavPushType(long long type);

    // --- Navigation ---
    // With the transition kind navPushType.
    static void pushViewController(const std::shared_ptr<UIViewController>& controller, bool animated);
    static void pushViewController(const std::shared_ptr<UIViewController>& controller, bool animated,
                                   long long type);
    static std::shared_ptr<UIViewController> popViewControllerAnimated(bool animated);
    static ViewControllers popToRootViewControllerAnimated(bool animated);
    static ViewControllers popToViewController(const std::shared_ptr<UIViewController>& controller,
                                               bool animated);
    // The top n controllers at once; nullopt (logged) unless 0 <= n < the stack's size.
    static std::optional<ViewControllers> popTopViewControllers(long long count, bool animated);
    // Full screen from the root controller, always animated; answers the root controller.
    static std::shared_ptr<UIViewController>
    presentViewController(const std::shared_ptr<UIViewController>& controller, bool animated);
    // Over the presenter's current content, always animated; answers the presenter.
    static std::shared_ptr<UIViewController>
    overPresentViewController(const std::shared_ptr<UIViewController>& controller, bool animated);
    static std::shared_ptr<UIViewController>
    overPresentViewController(const std::shared_ptr<UIViewController>& controller,
                              const std::shared_ptr<UIViewController>& aboveViewController, bool animated);
    // Closes the whole presentation chain the controller is in, from its bottom presenter. A pushed
    // controller is popped instead when it is on top (the completion then never runs).
    static void dismissViewController(const std::shared_ptr<UIViewController>& controller, bool animated,
                                      std::function<void()> completion);
    // Replaces the bottom controller of the stack.
    static void resetRootViewController(const std::shared_ptr<UIViewController>& controller);

    // --- Diagnostics ---
    // Logs the chain presented on top of the stack; answers its length (1 with nothing presented).
    static long long printTopViewControllerHierarchy(const std::string& title);
    // Logs an error when the controller's navigation controller is not a TavikAD.
    static void checkNavigation(const std::shared_ptr<UIViewController>& controller);

    // Absolute time now: seconds since the start of 2001, on the run loop's clock.
    static double absoluteTimeNow();

    // --- Fields ---
    const std::shared_ptr<UINavigationTransitionDelegate>& navigationDelegate() const {
        return navigationDelegate_;
    }
    double navPushInterval() const { return navPushInterval_; }
    void setNavPushInterval(double interval) { navPushInterval_ = interval; }
    int navPushOrientation() const { return navPushOrientation_; }
    void setNavPushOrientation(int orientation) { navPushOrientation_ = orientation; }
    long long navPushType() const { return navPushType_; }
    void setNavPushType(long long type) { navPushType_ = type; }

    bool cacheInterstitial() const { return cacheInterstitial_; }
    void setCacheInterstitial(bool cache) { cacheInterstitial_ = cache; }
    double bannerCornerHeight() const { return bannerCornerHeight_; }
    bool upperCorner() const { return upperCorner_; }
    double bannerADRealHeight() const { return bannerADRealHeight_; }
    const std::optional<std::string>& googleBannerID() const { return googleBannerID_; }
    const std::shared_ptr<GADBannerView>& googleBanner() const { return googleBanner_; }
    std::shared_ptr<UIViewController> useBannerADController() const { return useBannerADController_.lock(); }
    const std::optional<std::string>& googleNativeID() const { return googleNativeID_; }
    bool forceShowInterstitial() const { return forceShowInterstitial_; }
    const std::optional<std::string>& googleInterstitialID() const { return googleInterstitialID_; }
    const std::shared_ptr<GADInterstitial>& googleInterstitial() const { return googleInterstitial_; }
    const std::optional<std::string>& googleRewardedVideoID() const { return googleRewardedVideoID_; }
    long long googleRewardedVideoMaxShowCount() const { return googleRewardedVideoMaxShowCount_; }
    std::shared_ptr<TavikADDelegate> videoADDelegate() const { return videoADDelegate_.lock(); }
    const std::optional<std::string>& startAppID() const { return startAppID_; }
    long long startAppLoadSuccessCount() const { return startAppLoadSuccessCount_; }
    long long startAppShowSuccessCount() const { return startAppShowSuccessCount_; }
    TimerId timer() const { return timer_; }
    double lastInterstitialTimePoint() const { return lastInterstitialTimePoint_; }
    long long interstitialCurrentShowCount() const { return interstitialCurrentShowCount_; }
    long long interstitialTotalShowCount() const { return interstitialTotalShowCount_; }
    long long moduloInterstitialHitCount() const { return moduloInterstitialHitCount_; }
    bool bannerADDisabled() const { return bannerADDisabled_; }
    bool interstitialADDisabled() const { return interstitialADDisabled_; }
    double keepAlive() const { return keepAlive_; }
    bool needDestroyBannerAD() const { return needDestroyBannerAD_; }
    double adSystemInitTime() const { return adSystemInitTime_; }
    bool useShorterBannerForLandscape() const { return useShorterBannerForLandscape_; }
    void setUseShorterBannerForLandscape(bool shorter) { useShorterBannerForLandscape_ = shorter; }
    const std::shared_ptr<GDTSplashAd>& gdtSplash() const { return gdtSplash_; }
    const std::shared_ptr<GDTMobInterstitial>& gdtInterstitial() const { return gdtInterstitial_; }
    bool needNewGDTInterstitial() const { return needNewGDTInterstitial_; }

private:
    // The instance's own steps of the factory's first call.
    void setUpNavigation();
    void acceptUnitIDs(const std::optional<std::string>& googleBannerID,
                       const std::optional<std::string>& googleInterstitialID, bool cacheGoogleInterstitial,
                       const std::optional<std::string>& googleRewardedVideoID,
                       long long googleRewardedVideoMaxShowCount,
                       const std::optional<std::string>& googleNativeID,
                       const std::optional<std::string>& startAppID);

    std::shared_ptr<UINavigationTransitionDelegate> navigationDelegate_;
    double navPushInterval_ = 0;
    int navPushOrientation_ = 0;
    long long navPushType_ = 0;
    bool cacheInterstitial_ = false;
    double bannerCornerHeight_ = 0;
    bool upperCorner_ = false;
    double bannerADRealHeight_ = 0;
    std::optional<std::string> googleBannerID_;
    std::shared_ptr<GADBannerView> googleBanner_;
    std::weak_ptr<UIViewController> useBannerADController_; // adopts TavikADDelegate
    std::optional<std::string> googleNativeID_;
    bool forceShowInterstitial_ = false;
    std::optional<std::string> googleInterstitialID_;
    std::shared_ptr<GADInterstitial> googleInterstitial_;
    std::optional<std::string> googleRewardedVideoID_;
    long long googleRewardedVideoMaxShowCount_ = 0;
    std::weak_ptr<TavikADDelegate> videoADDelegate_;
    std::optional<std::string> startAppID_;
    long long startAppLoadSuccessCount_ = 0;
    long long startAppShowSuccessCount_ = 0;
    TimerId timer_ = 0;
    double lastInterstitialTimePoint_ = 0;
    long long interstitialCurrentShowCount_ = 0;
    long long interstitialTotalShowCount_ = 0;
    long long moduloInterstitialHitCount_ = 0;
    bool bannerADDisabled_ = false;
    bool interstitialADDisabled_ = false;
    double keepAlive_ = 0;
    bool needDestroyBannerAD_ = false;
    double adSystemInitTime_ = 0;
    bool useShorterBannerForLandscape_ = false;
    std::shared_ptr<GDTSplashAd> gdtSplash_;
    std::shared_ptr<GDTMobInterstitial> gdtInterstitial_;
    bool needNewGDTInterstitial_ = false;

    // Class-level GDT keys; nil until set.
    static std::optional<std::string> gdtAppKey_;
    static std::optional<std::string> gdtInterstitialPlacementID_;
    static std::optional<std::string> gdtSplashPlacementID_;
};
