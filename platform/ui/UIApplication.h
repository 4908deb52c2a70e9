#pragma once
// The application object, one per process: its state (active, inactive, background) and the delegate
// callbacks and notifications of every change, its windows and the key window, touch events, URLs
// (opened outward are logged and remembered; inbound ones go to the delegate), the icon badge, and
// push and local notification registration (recorded; a simulated push service delivers through the
// deliver... operations).

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/Value.h"
#include "platform/ui/UIApplicationDelegate.h"
#include "platform/ui/UILocalNotification.h"
#include "platform/ui/UIResponder.h"
#include "platform/ui/UIUserNotificationSettings.h"

class UIEvent;
class UIWindow;

enum class UIInterfaceOrientation {
    Unknown = 0,
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeRight = 3,
    LandscapeLeft = 4,
};

enum class UIApplicationState { Active = 0, Inactive = 1, Background = 2 };

inline constexpr const char* UIApplicationDidFinishLaunchingNotification =
    "UIApplicationDidFinishLaunchingNotification";
inline constexpr const char* UIApplicationDidBecomeActiveNotification =
    "UIApplicationDidBecomeActiveNotification";
inline constexpr const char* UIApplicationWillResignActiveNotification =
    "UIApplicationWillResignActiveNotification";
inline constexpr const char* UIApplicationDidEnterBackgroundNotification =
    "UIApplicationDidEnterBackgroundNotification";
inline constexpr const char* UIApplicationWillEnterForegroundNotification =
    "UIApplicationWillEnterForegroundNotification";
inline constexpr const char* UIApplicationWillTerminateNotification =
    "UIApplicationWillTerminateNotification";
inline constexpr const char* UIApplicationDidReceiveMemoryWarningNotification =
    "UIApplicationDidReceiveMemoryWarningNotification";

class UIApplication : public UIResponder {
public:
    static UIApplication& sharedApplication();

    // Nothing outside runs here: the URL is logged and remembered. False for an empty URL.
    bool openURL(const std::string& url);
    std::vector<std::string> openedURLsForTesting() const;
    // Web, store, mail, phone and message URLs can be opened; other schemes have no app here.
    bool canOpenURL(const std::string& url) const;

    UIInterfaceOrientation statusBarOrientation() const;
    void setStatusBarOrientation(UIInterfaceOrientation orientation);
    bool isStatusBarHidden() const { return statusBarHidden_; }
    void setStatusBarHidden(bool hidden) { statusBarHidden_ = hidden; }
    bool isNetworkActivityIndicatorVisible() const { return networkActivityIndicatorVisible_; }
    void setNetworkActivityIndicatorVisible(bool visible) { networkActivityIndicatorVisible_ = visible; }
    bool isIdleTimerDisabled() const { return idleTimerDisabled_; }
    void setIdleTimerDisabled(bool disabled) { idleTimerDisabled_ = disabled; }
    long applicationIconBadgeNumber() const { return badgeNumber_; }
    void setApplicationIconBadgeNumber(long number) { badgeNumber_ = number; }

    // The delegate is kept for the life of the application.
    std::shared_ptr<UIApplicationDelegate> delegate() const { return delegate_; }
    void setDelegate(std::shared_ptr<UIApplicationDelegate> delegate) { delegate_ = std::move(delegate); }
    UIApplicationState applicationState() const { return state_; }

    // --- The life cycle, driven by the host ---
    // Will/did finish launching (the answer of the latter), the launch notification, then active.
    bool launchWithOptions(const Value& launchOptions = {});
    void becomeActive();
    void resignActive();
    // Resigns first when active.
    void enterBackground();
    // Only from the background: will-enter-foreground (still in the background state), then active.
    void enterForeground();
    void terminate();
    void receiveMemoryWarning();
    // An inbound URL from another app; the delegate's answer.
    bool handleOpenURL(const std::string& url, const std::string& sourceApplication = {},
                       const Value& annotation = {});

    // --- Windows and events ---
    std::shared_ptr<UIWindow> keyWindow() const { return keyWindow_.lock(); }
    // The visible windows, lowest level first.
    std::vector<std::shared_ptr<UIWindow>> windows() const;
    void sendEvent(UIEvent& event);
    void beginIgnoringInteractionEvents() { ++ignoringEvents_; }
    void endIgnoringInteractionEvents();
    bool isIgnoringInteractionEvents() const { return ignoringEvents_ > 0; }

    // --- Notifications ---
    void registerUserNotificationSettings(const UIUserNotificationSettings& settings);
    UIUserNotificationSettings currentUserNotificationSettings() const { return notificationSettings_; }
    void registerForRemoteNotifications();
    void unregisterForRemoteNotifications() { registeredForRemote_ = false; }
    bool isRegisteredForRemoteNotifications() const { return registeredForRemote_; }
    void scheduleLocalNotification(const UILocalNotification& notification);
    void presentLocalNotificationNow(const UILocalNotification& notification);
    std::vector<UILocalNotification> scheduledLocalNotifications() const { return scheduled_; }
    void cancelAllLocalNotifications() { scheduled_.clear(); }
    // What the push service hands back to the app.
    void deliverDeviceToken(const Data& token);
    void deliverRegistrationError(long code, const std::string& description);
    void deliverRemoteNotification(const Value& userInfo,
                                   std::function<void(UIBackgroundFetchResult)> completionHandler = {});
    void deliverLocalNotification(const UILocalNotification& notification);

    // Forgets opened URLs, windows, the delegate, notifications and returns to portrait and inactive.
    void resetForTesting();

    // --- Internal to the UI layer ---
    void windowShown(const std::shared_ptr<UIWindow>& window);
    void windowHidden(const std::shared_ptr<UIWindow>& window);
    void windowBecameKey(const std::shared_ptr<UIWindow>& window);
    void windowGone(const UIWindow* window);

private:
    UIApplication() = default;
    // Drops the delegate before the window list, which its windows still reach while they go.
    ~UIApplication() override;
    void post(const char* name, Value userInfo = {});

    mutable std::mutex mutex_;
    std::vector<std::string> openedURLs_;
    UIInterfaceOrientation statusBarOrientation_ = UIInterfaceOrientation::Portrait;

    std::shared_ptr<UIApplicationDelegate> delegate_;
    UIApplicationState state_ = UIApplicationState::Inactive;
    bool statusBarHidden_ = false;
    bool networkActivityIndicatorVisible_ = false;
    bool idleTimerDisabled_ = false;
    long badgeNumber_ = 0;
    int ignoringEvents_ = 0;
    std::vector<std::weak_ptr<UIWindow>> windows_;
    std::weak_ptr<UIWindow> keyWindow_;
    UIUserNotificationSettings notificationSettings_;
    bool registeredForRemote_ = false;
    std::vector<UILocalNotification> scheduled_;
};
