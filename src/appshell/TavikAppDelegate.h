#pragma once
// The application delegate every app of the framework derives from. It owns the launch: one fixed
// sequence that starts the framework's services (store presence, cross-promotion list, ad configuration,
// root navigation-and-ad controller, window and first screen, remote configuration files, push, launch
// interstitial, Facebook client) and calls the hooks in which the concrete app fills its configuration
// properties and starts its own content. After the launch it answers the application's callbacks: the
// foreground rules, activation reports, inbound URLs, push and local notifications, termination.
//
// The concrete app overrides preConfigure, applicationDidFinishLaunchingPre (required: it fills
// firstAPPController and the AdMob ids) and applicationDidFinishLaunchingPost; the other hooks as needed.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ads/MaterialHTTPClientProcotol.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Value.h"
#include "platform/ui/UIApplicationDelegate.h"

class UIViewController;
class UIWindow;

class TavikAppDelegate : public UIApplicationDelegate,
                         public MaterialHTTPClientProcotol,
                         public std::enable_shared_from_this<TavikAppDelegate> {
public:
    // What the delegate needs from layers above it, installed by the app before the class is first used.
    struct Hooks {
        // The drawing engine's reader of encrypted shader sources (nullopt when missing or undecryptable).
        std::function<std::optional<std::string>(const std::string& name)> readShaderFile;
        // The system sound of the local-notification alert: made from a sound file (0 when it cannot be),
        // played, and disposed of at termination.
        std::function<std::uint32_t(const std::string& path)> createSystemSound;
        std::function<void(std::uint32_t sound)> playSystemSound;
        std::function<void(std::uint32_t sound)> disposeSystemSound;
    };
    static Hooks& hooks();

    // Once per process, whatever the number of calls: the network activity indicator and the shader check.
    static void initialize();

    // Instance set-up: defaults, then the observation of version changes. Call once, right after making.
    TavikAppDelegate();
    ~TavikAppDelegate() override;

    // The application delegate shared as the application's delegate, when it is a TavikAppDelegate.
    static std::shared_ptr<TavikAppDelegate> sharedDelegate();

    // --- Launch ---
    bool applicationDidFinishLaunchingWithOptions(UIApplication& application,
                                                  const Value& launchOptions) override;
    void initADConfigClient();
    void initADNavigationController();
    void initWindow();
    virtual void pushFirstViewController();
    void requestRemoteConfig();
    virtual void readConfigToMemory();

    // --- Hooks ---
    virtual void preConfigure() {}
    virtual void applicationDidFinishLaunchingPre();
    virtual void applicationDidFinishLaunchingPost() {}
    virtual void applicationDidEnterForegroundFromBackground() {}
    virtual void applicationComebackExceedsOneDay() {}
    virtual void applicationComebackExceedsCustomInterval();
    virtual void applicationDidChangedVersionFrom(const std::optional<std::string>& oldVersion,
                                                  const std::optional<std::string>& newVersion) {
        (void)oldVersion, (void)newVersion;
    }
    virtual void willSaveContext() {}

    // --- Configuration check ---
    void propertyChecking();
    bool checkPlist(const ValueDictionary& plist, const std::string& key,
                    const std::optional<std::string>& value, const std::optional<std::string>& errorMessage,
                    bool logFatal);

    // --- Application callbacks ---
    void applicationWillResignActive(UIApplication& application) override;
    void applicationDidEnterBackground(UIApplication& application) override;
    void applicationWillEnterForeground(UIApplication& application) override;
    void applicationDidBecomeActive(UIApplication& application) override;
    void applicationWillTerminate(UIApplication& application) override;
    bool applicationOpenURL(UIApplication& application, const std::string& url,
                            const std::string& sourceApplication, const Value& annotation) override;
    void applicationDidRegisterUserNotificationSettings(UIApplication& application,
                                                        const UIUserNotificationSettings& settings) override;
    void applicationDidRegisterForRemoteNotificationsWithDeviceToken(UIApplication& application,
                                                                     const Data& deviceToken) override;
    void applicationDidFailToRegisterForRemoteNotificationsWithError(UIApplication& application, long code,
                                                                     const std::string& description) override;
    void applicationDidReceiveRemoteNotification(UIApplication& application, const Value& userInfo) override;
    bool applicationDidReceiveRemoteNotificationFetchCompletionHandler(
        UIApplication& application, const Value& userInfo,
        std::function<void(UIBackgroundFetchResult)> completionHandler) override;
    void applicationDidReceiveLocalNotification(UIApplication& application,
                                                const UILocalNotification& notification) override;
    void applicationHandleActionWithIdentifierForLocalNotification(
        UIApplication& application, const std::string& identifier, const UILocalNotification& notification,
        const Value& responseInfo, std::function<void()> completionHandler) override;
    void applicationHandleActionWithIdentifierForRemoteNotification(
        UIApplication& application, const std::string& identifier, const Value& userInfo,
        const Value& responseInfo, std::function<void()> completionHandler) override;
    std::shared_ptr<UIWindow> window() const override { return window_; }

    // --- Push, backup, Core Data ---
    void initNotification(UIApplication& application, const Value& launchOptions);
    void registerNotification();
    void resetBadgeNumber();
    void versionChanged(const Notification& notification);
    void checkICloudBackup();
    void initCoreData();
    void saveContext(bool async);
    std::string applicationDocumentsDirectory() const;

    // MaterialHTTPClientProcotol
    void materialHTTPClient(MaterialHTTPClient& client, const ValueDictionary& didGotConfig) override;
    void materialHTTPClient(MaterialHTTPClient& client, const HTTPError& didFailWithError) override;

    // --- Configuration properties ---
    double backgroundTimeInterval() const { return backgroundTimeInterval_; }
    void setBackgroundTimeInterval(double interval) { backgroundTimeInterval_ = interval; }
    std::uint32_t localNotificationSound() const { return localNotificationSound_; }
    void setWindow(std::shared_ptr<UIWindow> window) { window_ = std::move(window); }
    const std::optional<std::string>& coreDataName() const { return coreDataName_; }
    void setCoreDataName(std::optional<std::string> name) { coreDataName_ = std::move(name); }
    const std::optional<std::string>& encryptKey() const { return encryptKey_; }
    void setEncryptKey(std::optional<std::string> key) { encryptKey_ = std::move(key); }
    const std::optional<std::string>& encryptDir() const { return encryptDir_; }
    void setEncryptDir(std::optional<std::string> dir) { encryptDir_ = std::move(dir); }
    const std::optional<std::string>& freeVersionPlistFileName() const { return freeVersionPlistFileName_; }
    void setFreeVersionPlistFileName(std::optional<std::string> name) {
        freeVersionPlistFileName_ = std::move(name);
    }
    const std::shared_ptr<UIViewController>& firstAPPController() const { return firstAPPController_; }
    void setFirstAPPController(std::shared_ptr<UIViewController> controller) {
        firstAPPController_ = std::move(controller);
    }
    long long controllerPushType() const { return controllerPushType_; }
    void setControllerPushType(long long type) { controllerPushType_ = type; }
    double controllerPushInterval() const { return controllerPushInterval_; }
    void setControllerPushInterval(double interval) { controllerPushInterval_ = interval; }
    int controllerPushOrientation() const { return controllerPushOrientation_; }
    void setControllerPushOrientation(int orientation) { controllerPushOrientation_ = orientation; }
    const std::vector<std::string>& shareIDs() const { return shareIDs_; }
    void setShareIDs(std::vector<std::string> ids) { shareIDs_ = std::move(ids); }
    bool excludeSaveButton() const { return excludeSaveButton_; }
    void setExcludeSaveButton(bool exclude) { excludeSaveButton_ = exclude; }
    bool needShareGIF() const { return needShareGIF_; }
    void setNeedShareGIF(bool need) { needShareGIF_ = need; }
    const std::optional<std::string>& startAppID() const { return startAppID_; }
    void setStartAppID(std::optional<std::string> id) { startAppID_ = std::move(id); }
    const std::optional<std::string>& googleBannerID() const { return googleBannerID_; }
    void setGoogleBannerID(std::optional<std::string> id) { googleBannerID_ = std::move(id); }
    const std::optional<std::string>& googleInterstitialID() const { return googleInterstitialID_; }
    void setGoogleInterstitialID(std::optional<std::string> id) { googleInterstitialID_ = std::move(id); }
    bool cacheGoogleInterstitial() const { return cacheGoogleInterstitial_; }
    void setCacheGoogleInterstitial(bool cache) { cacheGoogleInterstitial_ = cache; }
    const std::optional<std::string>& googleRewardedVideoID() const { return googleRewardedVideoID_; }
    void setGoogleRewardedVideoID(std::optional<std::string> id) { googleRewardedVideoID_ = std::move(id); }
    const std::optional<std::string>& googleNativeID() const { return googleNativeID_; }
    void setGoogleNativeID(std::optional<std::string> id) { googleNativeID_ = std::move(id); }
    long long googleRewardedVideoMaxShowCount() const { return googleRewardedVideoMaxShowCount_; }
    void setGoogleRewardedVideoMaxShowCount(long long count) { googleRewardedVideoMaxShowCount_ = count; }
    const std::optional<std::string>& leaderboardID() const { return leaderboardID_; }
    void setLeaderboardID(std::optional<std::string> id) { leaderboardID_ = std::move(id); }
    const std::optional<ValueArray>& aviaryToolsOrder() const { return aviaryToolsOrder_; }
    void setAviaryToolsOrder(std::optional<ValueArray> order) { aviaryToolsOrder_ = std::move(order); }
    const std::optional<ValueArray>& aviaryExcludeTools() const { return aviaryExcludeTools_; }
    void setAviaryExcludeTools(std::optional<ValueArray> tools) { aviaryExcludeTools_ = std::move(tools); }
    // Made on first request and kept in user defaults.
    std::string deviceID() const;
    bool showLocalNotification() const { return showLocalNotification_; }
    void setShowLocalNotification(bool show) { showLocalNotification_ = show; }
    long long minutesInterval() const { return minutesInterval_; }
    void setMinutesInterval(long long minutes) { minutesInterval_ = minutes; }
    const std::optional<std::string>& requestConfigWholePath() const { return requestConfigWholePath_; }
    void setRequestConfigWholePath(std::optional<std::string> path) {
        requestConfigWholePath_ = std::move(path);
    }
    const std::optional<std::vector<std::string>>& requestConfigFileArray() const {
        return requestConfigFileArray_;
    }
    void setRequestConfigFileArray(std::optional<std::vector<std::string>> names) {
        requestConfigFileArray_ = std::move(names);
    }
    // Kept in user defaults.
    bool disableAutoRegisterNotification() const;
    void setDisableAutoRegisterNotification(bool disable);
    std::optional<Data> deviceToken() const;
    void setDeviceToken(const Data& token);

    // --- Time marks (seconds on the absolute-time clock) ---
    double lastPointForDay() const { return lastPointForDay_; }
    double lastPointForCustom() const { return lastPointForCustom_; }
    double lastPointForConfigRefresh() const { return lastPointForConfigRefresh_; }
    double lastPointForEnterBackground() const { return lastPointForEnterBackground_; }

    // The AppLovin SDK key the Info.plist must carry.
    static const char* appLovinSdkKey();
    // The launch-start line of this process has been written.
    static bool hasLaunched();
    // Lets the next initialize run its body again and forgets the launch; hooks are kept.
    static void resetForTesting();

private:
    double backgroundTimeInterval_ = 0;
    std::uint32_t localNotificationSound_ = 0;
    std::shared_ptr<UIWindow> window_;
    std::optional<std::string> coreDataName_;
    std::optional<std::string> encryptKey_;
    std::optional<std::string> encryptDir_;
    std::optional<std::string> freeVersionPlistFileName_;
    std::shared_ptr<UIViewController> firstAPPController_;
    long long controllerPushType_ = 0;
    double controllerPushInterval_ = 0;
    int controllerPushOrientation_ = 0;
    std::vector<std::string> shareIDs_;
    bool excludeSaveButton_ = false;
    bool needShareGIF_ = false;
    std::optional<std::string> startAppID_;
    std::optional<std::string> googleBannerID_;
    std::optional<std::string> googleInterstitialID_;
    bool cacheGoogleInterstitial_ = false;
    std::optional<std::string> googleRewardedVideoID_;
    std::optional<std::string> googleNativeID_;
    long long googleRewardedVideoMaxShowCount_ = -1;
    std::optional<std::string> leaderboardID_;
    std::optional<ValueArray> aviaryToolsOrder_;
    std::optional<ValueArray> aviaryExcludeTools_;
    bool showLocalNotification_ = false;
    long long minutesInterval_ = 0;
    std::optional<std::string> requestConfigWholePath_;
    std::optional<std::vector<std::string>> requestConfigFileArray_;

    double lastPointForDay_ = 0;
    double lastPointForCustom_ = 0;
    double lastPointForConfigRefresh_ = 0;
    double lastPointForEnterBackground_ = 0;

    ObserverToken versionObserver_;
};
