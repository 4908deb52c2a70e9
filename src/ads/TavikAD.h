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
#include "platform/graphics/Geometry.h"
#include "platform/sdk/GADBannerViewDelegate.h"
#include "platform/sdk/GADInterstitialDelegate.h"
#include "platform/sdk/GADNativeExpressAdViewDelegate.h"
#include "platform/sdk/GADRewardBasedVideoAdDelegate.h"
#include "platform/sdk/STADelegateProtocol.h"
#include "platform/ui/UINavigationController.h"

class GADBannerView;
class GADInterstitial;
class GADNativeExpressAdView;
class GADRequest;
class GDTSplashAd;
class GDTMobInterstitial;
class NotificationObserver;
class TavikADDelegate;
class UINavigationTransitionDelegate;

// Ad operations answer true when an ad was shown or a request for showing was placed, false when
// refused; every refusal writes one log line saying why.
class TavikAD : public UINavigationController,
                public GADBannerViewDelegate,
                public GADInterstitialDelegate,
                public GADRewardBasedVideoAdDelegate,
                public GADNativeExpressAdViewDelegate,
                public STADelegateProtocol {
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

    // What the root controller needs from the layers above it (the rating prompt and the store presence),
    // installed by them at launch. While a hook is empty the launch counts as the installation's first
    // (no splash) and the installed version as not yet in the store.
    struct Hooks {
        std::function<bool()> hasUsedApp;        // the rating prompt's persisted flag
        std::function<void(bool)> setHasUsedApp; // ...and its setter
        std::function<bool()> offlineRelease;    // the installed version is newer than the store's
    };
    static Hooks& hooks();

    // --- Banner ---
    static constexpr double kKeepAliveInterval = 150;
    // Lends the one banner to the screen (which may adopt TavikADDelegate), at `height` points from the
    // top or bottom edge. A screen still holding it loses it first.
    static void getBannerADWithTarget(const std::shared_ptr<UIViewController>& target, double height,
                                      bool upperCorner);
    // Takes the banner back from the screen; nothing happens unless that screen holds it.
    static void releaseBannerADWithTarget(const std::shared_ptr<UIViewController>& target);
    static double bannerADHeightAbsolute();
    // The height to keep free for the banner: 0 while banners are off.
    static double bannerADHeightConsiderPay();
    static std::shared_ptr<UIViewController> getUseBannerADController();
    static void updateBannerPosition(double height, bool upperCorner, bool animated, double interval);
    static void updateAlivePoint();
    // Takes the banner off its screen and drops it; the holder stays recorded.
    static void destroyBannerAD();
    static void disableBannerAD();
    static void enableBannerAD();

    // Nominal banner height of the device: 90 on a pad, 50 (portrait) or 32 (landscape) on a phone.
    double bannerADHeight() const;
    // Centred horizontally, bannerCornerHeight from the chosen edge.
    CGRect bannerADFrame() const;
    // Only grows.
    void setBannerADRealHeight(double height);
    void updateBannerFrame();
    void updateBannerHeight(double height, bool upperCorner);
    void createGoogleBanner(const std::shared_ptr<UIViewController>& controller);
    void removeBannerADFromSuperview(const std::shared_ptr<GADBannerView>& banner);
    // The keep-alive check run every kKeepAliveInterval seconds.
    void checkAlive(TimerId timer);

    void adViewDidReceiveAd(GADBannerView& bannerView) override;
    void adView(GADBannerView& bannerView, const AdError& didFailToReceiveAdWithError) override;

    // --- Interstitials and splash ---
    // Source bits of ADConfigInfo's interstitialSource.
    static constexpr unsigned long long kSourceAdMobSplash = 1;
    static constexpr unsigned long long kSourceStartAppSplash = 2;
    static constexpr unsigned long long kSourceAdMob = 4;
    static constexpr unsigned long long kSourceGDTSplash = 8;
    static constexpr unsigned long long kSourceGDT = 16;
    // An AdMob interstitial this soon after the ad system started is not shown over a StartApp splash.
    static constexpr double kStartupWindow = 5;
    static constexpr int kGDTSplashFetchDelay = 5;

    static bool __showSplashInterstitial();
    // Subject to the interval and count limits.
    static bool __showNormalInterstitial();
    static bool __showUnlimitedInterstitial();
    // Counts a call; every N-th asks for an unlimited interstitial (a refused one is tried again next time).
    static bool __showModuloInterstitial();
    static bool __showInterstitial(unsigned long long source, bool hasLimit);
    static bool checkInterstitialIntervalAndCount();
    // Records one interstitial put on screen.
    static void addAnInterstitialStat();
    static void resetInterstitialCurrentShowCount();
    static bool interstitialADActive();
    static void disableInterstitialAD();
    static void enableInterstitialAD();
    static void setGDT(const std::optional<std::string>& appKey, const std::optional<std::string>& intersID,
                       const std::optional<std::string>& splashID);
    static const std::optional<std::string>& gdtAppKey() { return gdtAppKey_; }
    static const std::optional<std::string>& gdtInterstitialPlacementID() {
        return gdtInterstitialPlacementID_;
    }
    static const std::optional<std::string>& gdtSplashPlacementID() { return gdtSplashPlacementID_; }

    void presentInterstitial(const std::shared_ptr<GADInterstitial>& interstitial);
    void createGoogleInterstitialAD();
    // A plain request: no test devices, keywords or extras.
    std::shared_ptr<GADRequest> createGADRequest() const;
    // MD5 of the advertising identifier's text, the form AdMob takes for test devices.
    std::string admobDeviceID() const;
    // Observer of "adConfigClientFinishedNotification".
    void gotConfig();
    void checkVC(const std::string& title, const std::string& expectName);
    void gotFirstShowInterval(double firstShowInterval, double autoShowInterval);
    void interstitialAutoShown(TimerId timer);
    void setNeedNewGDTInterstitial(bool needNew);
    void tryAdMobFromStartApp();
    bool startAppReady() const { return startAppID_.has_value(); }

    void interstitialDidReceiveAd(GADInterstitial& ad) override;
    void interstitial(GADInterstitial& ad, const AdError& didFailToReceiveAdWithError) override;
    void interstitialWillPresentScreen(GADInterstitial& ad) override;
    void interstitialWillDismissScreen(GADInterstitial& ad) override;
    void interstitialDidDismissScreen(GADInterstitial& ad) override;
    void interstitialWillLeaveApplication(GADInterstitial& ad) override;

    void didLoadAd(STAAbstractAd& ad) override;
    void failedLoadAd(STAAbstractAd& ad, const AdError& withError) override;
    void didShowAd(STAAbstractAd& ad) override;
    void failedShowAd(STAAbstractAd& ad, const AdError& withError) override;
    void didCloseAd(STAAbstractAd& ad) override;
    void didClickAd(STAAbstractAd& ad) override;
    void didCloseInAppStore(STAAbstractAd& ad) override;
    void didCompleteVideo(STAAbstractAd& ad) override;

    // --- Rewarded video and native ads ---
    static constexpr double kNativeRetryDelay = 3;
    // A rewarded video that failed to load is asked for again after this long.
    static constexpr double kRewardedVideoRetryDelay = 60;
    static constexpr int kNativeTagLoading = 44444;
    static constexpr int kNativeTagReceived = 88888;
    static constexpr const char* kRewardedVideoCurrentShowCountKey = "googleRewardedVideoCurrentShowCount";

    static bool videoInterstitialReady();
    // Starts loading a rewarded video when one is wanted; true when a load was started.
    static bool cacheVideoInterstitial();
    // Shows the loaded rewarded video for the requester, who hears rewardedVideoHasFinished on its reward.
    static bool __loadVideoInterstitial(const std::shared_ptr<TavikADDelegate>& requester);
    static long long __rewardedVideoWatchCount();
    static bool __hasWatchedRewardedVideo();
    // A native express view at the origin that loads at once and keeps retrying; the caller adds it.
    static std::shared_ptr<GADNativeExpressAdView>
    getNativeADView(const std::shared_ptr<UIViewController>& rootViewController, CGSize size, CGPoint origin);

    // An AdMob rewarded video may still be requested (a unit id and the device's count below the maximum).
    bool rewardedVideoReady() const;
    // Rewarded videos earned on this installation, kept in user defaults.
    long long googleRewardedVideoCurrentShowCount() const;
    void setGoogleRewardedVideoCurrentShowCount(long long count);

    void rewardBasedVideoAd(GADRewardBasedVideoAd& rewardBasedVideoAd,
                            const GADAdReward& didRewardUserWithReward) override;
    void rewardBasedVideoAdDidReceiveAd(GADRewardBasedVideoAd& rewardBasedVideoAd) override;
    void rewardBasedVideoAd(GADRewardBasedVideoAd& rewardBasedVideoAd,
                            const AdError& didFailToLoadWithError) override;
    void rewardBasedVideoAdDidOpen(GADRewardBasedVideoAd& rewardBasedVideoAd) override;
    void rewardBasedVideoAdDidStartPlaying(GADRewardBasedVideoAd& rewardBasedVideoAd) override;
    void rewardBasedVideoAdDidClose(GADRewardBasedVideoAd& rewardBasedVideoAd) override;
    void rewardBasedVideoAdWillLeaveApplication(GADRewardBasedVideoAd& rewardBasedVideoAd) override;

    void nativeExpressAdViewDidReceiveAd(GADNativeExpressAdView& adView) override;
    void nativeExpressAdView(GADNativeExpressAdView& adView,
                             const AdError& didFailToReceiveAdWithError) override;
    void nativeExpressAdViewWillPresentScreen(GADNativeExpressAdView& adView) override;
    void nativeExpressAdViewWillDismissScreen(GADNativeExpressAdView& adView) override;
    void nativeExpressAdViewDidDismissScreen(GADNativeExpressAdView& adView) override;
    void nativeExpressAdViewWillLeaveApplication(GADNativeExpressAdView& adView) override;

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
    friend class GDTHelper;

    // The instance's own steps of the factory's first call.
    void setUpNavigation();
    void acceptUnitIDs(const std::optional<std::string>& googleBannerID,
                       const std::optional<std::string>& googleInterstitialID, bool cacheGoogleInterstitial,
                       const std::optional<std::string>& googleRewardedVideoID,
                       long long googleRewardedVideoMaxShowCount,
                       const std::optional<std::string>& googleNativeID,
                       const std::optional<std::string>& startAppID);

    // The ad system's start in the factory: StartApp, the rewarded video, the configuration observer and
    // the keep-alive timer.
    void startAdSystem();
    std::shared_ptr<TavikAD> strongSelf();
    void updateKeepAlive(const char* source);
    void dropGoogleInterstitial(const GADInterstitial* onlyIf = nullptr);
    bool showStartAppSplash();
    bool showGDTSplash();
    bool showGDTInterstitial();
    bool showAdMobInterstitial();
    void scheduleRewardedVideoRetry();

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

    TimerId keepAliveTimer_ = 0;
    TimerId rewardedVideoRetryTimer_ = 0;
    bool awaitingReward_ = false; // a rewarded video is on show and has not rewarded yet
    // A StartApp ad really was shown (the show count also counts the switch to AdMob).
    bool startAppAdShown_ = false;
    std::shared_ptr<NotificationObserver> configObserver_;

    // Class-level GDT keys; nil until set.
    static std::optional<std::string> gdtAppKey_;
    static std::optional<std::string> gdtInterstitialPlacementID_;
    static std::optional<std::string> gdtSplashPlacementID_;
};
