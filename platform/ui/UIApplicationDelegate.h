/*
 * Hands lifecycle changes, inbound URLs, registration results and notifications from the
 * application object to the app's own code. The application passes itself as the first argument of
 * each event, so a delegate needs no stored pointer back to it. Launch and URL events answer with
 * a bool, the fetch form of a remote notification uses its bool to choose between two methods, and
 * the action events report through a completion handler instead.
 */
#pragma once
// What the application tells its delegate: launch, activity changes, URLs, notifications.
// Every operation is optional; the default bodies do what an absent operation means.

#include <functional>
#include <memory>
#include <string>

#include "platform/core/Value.h"
#include "platform/ui/UILocalNotification.h"
#include "platform/ui/UIUserNotificationSettings.h"

// Forward declarations are enough: the application is passed by reference, the window by
// shared_ptr, and the inline bodies use no member of either. They also avoid an include cycle,
// since UIApplication.h includes this header.
class UIApplication;
class UIWindow;

enum class UIBackgroundFetchResult { NewData = 0, NoData = 1, Failed = 2 };

class UIApplicationDelegate {
public:
    virtual ~UIApplicationDelegate() = default;

    virtual bool applicationWillFinishLaunchingWithOptions(UIApplication& application,
                                                           const Value& launchOptions) {
        (void)application, (void)launchOptions;
        return true;
    }
    // The answer given here, not that of the will-finish call, is what launchWithOptions hands
    // back to the host.
    virtual bool applicationDidFinishLaunchingWithOptions(UIApplication& application,
                                                          const Value& launchOptions) {
        (void)application, (void)launchOptions;
        return true;
    }
    virtual void applicationWillResignActive(UIApplication& application) { (void)application; }
    virtual void applicationDidEnterBackground(UIApplication& application) { (void)application; }
    // applicationState() still reads Background during this call; applicationDidBecomeActive
    // follows once the application is active.
    virtual void applicationWillEnterForeground(UIApplication& application) { (void)application; }
    virtual void applicationDidBecomeActive(UIApplication& application) { (void)application; }
    virtual void applicationWillTerminate(UIApplication& application) { (void)application; }
    virtual void applicationDidReceiveMemoryWarning(UIApplication& application) { (void)application; }

    // An inbound URL; false when not handled.
    virtual bool applicationOpenURL(UIApplication& application, const std::string& url,
                                    const std::string& sourceApplication, const Value& annotation) {
        (void)application, (void)url, (void)sourceApplication, (void)annotation;
        return false;
    }

    virtual void applicationDidRegisterUserNotificationSettings(UIApplication& application,
                                                                const UIUserNotificationSettings& settings) {
        (void)application, (void)settings;
    }
    // Success side of a remote registration, with the error form below as its counterpart.
    virtual void applicationDidRegisterForRemoteNotificationsWithDeviceToken(UIApplication& application,
                                                                             const Data& deviceToken) {
        (void)application, (void)deviceToken;
    }
    virtual void applicationDidFailToRegisterForRemoteNotificationsWithError(UIApplication& application,
                                                                             long code,
                                                                             const std::string& description) {
        (void)application, (void)code, (void)description;
    }
    virtual void applicationDidReceiveRemoteNotification(UIApplication& application, const Value& userInfo) {
        (void)application, (void)userInfo;
    }
    // The form with a fetch handler; answer false when not implemented, and the plain form is called.
    virtual bool applicationDidReceiveRemoteNotificationFetchCompletionHandler(
        UIApplication& application, const Value& userInfo,
        std::function<void(UIBackgroundFetchResult)> completionHandler) {
        (void)application, (void)userInfo, (void)completionHandler;
        // The handler is left uncalled here because false passes the notification on to the plain
        // form. An override that answers true takes over the handler and should test it first:
        // deliverRemoteNotification defaults it to an empty function, and calling one of those
        // throws.
        return false;
    }
    virtual void applicationDidReceiveLocalNotification(UIApplication& application,
                                                        const UILocalNotification& notification) {
        (void)application, (void)notification;
    }
    virtual void applicationHandleActionWithIdentifierForLocalNotification(
        UIApplication& application, const std::string& identifier, const UILocalNotification& notification,
        const Value& responseInfo, std::function<void()> completionHandler) {
        (void)application, (void)identifier, (void)notification, (void)responseInfo;
        // Calling the handler reports the action as finished, so a delegate that ignores actions
        // leaves no caller waiting. An override replaces this body and takes on that duty. The
        // test covers an empty function.
        if (completionHandler) completionHandler();
    }
    virtual void applicationHandleActionWithIdentifierForRemoteNotification(
        UIApplication& application, const std::string& identifier, const Value& userInfo,
        const Value& responseInfo, std::function<void()> completionHandler) {
        (void)application, (void)identifier, (void)userInfo, (void)responseInfo;
        // Completes at once for the same reason as the local form above.
        if (completionHandler) completionHandler();
    }

    // The app's main window, when the delegate keeps one.
    virtual std::shared_ptr<UIWindow> window() const { return nullptr; }
};
