/*
 * Holds the application's state and passes platform events on to the delegate, the notification
 * center and the windows. Life-cycle changes move between Inactive, Active and Background, calling
 * the delegate before posting the matching notification. Windows are listed weakly when shown, and
 * touch events are routed to the windows they belong to. Opened URLs and scheduled notifications
 * are only stored. mutex_ covers just the opened URLs and the status bar orientation.
 */
#include "platform/ui/UIApplication.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/UIEvent.h"
#include "platform/ui/UITouch.h"
#include "platform/ui/UIWindow.h"

UIApplication& UIApplication::sharedApplication() {
    static UIApplication application;
    return application;
}

bool UIApplication::openURL(const std::string& url) {
    if (url.empty()) {
        TLOG_ERROR("openURL: empty URL");
        return false;
    }
    TLOG_INFO("openURL: {}", url);
    std::lock_guard lock(mutex_);
    // The URL is only logged and stored, so true means it was not empty, not that something
    // opened.
    openedURLs_.push_back(url);
    return true;
}

std::vector<std::string> UIApplication::openedURLsForTesting() const {
    std::lock_guard lock(mutex_);
    return openedURLs_;
}

bool UIApplication::canOpenURL(const std::string& url) const {
    const auto colon = url.find(':');
    // A scheme needs at least one character before the colon, so mailto:x goes on, while :x and
    // plain text stop here.
    if (colon == std::string::npos || colon == 0) return false;
    std::string scheme = url.substr(0, colon);
    // Schemes compare without regard to case: ITMS-Apps becomes itms-apps. The unsigned char
    // parameter matters because a negative char may be outside what std::tolower accepts.
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    static const char* const openable[] = {"http",       "https",  "itms", "itms-apps",
                                           "itms-appss", "mailto", "tel",  "sms"};
    return std::any_of(std::begin(openable), std::end(openable), [&](const char* s) { return scheme == s; });
}

UIInterfaceOrientation UIApplication::statusBarOrientation() const {
    std::lock_guard lock(mutex_);
    return statusBarOrientation_;
}

void UIApplication::setStatusBarOrientation(UIInterfaceOrientation orientation) {
    std::lock_guard lock(mutex_);
    statusBarOrientation_ = orientation;
}

// --- Life cycle ---

void UIApplication::post(const char* name, Value userInfo) {
    NotificationCenter::defaultCenter().postNotification(name, this, std::move(userInfo));
}

bool UIApplication::launchWithOptions(const Value& launchOptions) {
    state_ = UIApplicationState::Inactive;
    // Both launch calls go through this copy, so a callback that changes delegate_ does not swap
    // the object between them.
    auto delegate = delegate_;
    bool result = true;
    if (delegate) {
        delegate->applicationWillFinishLaunchingWithOptions(*this, launchOptions);
        result = delegate->applicationDidFinishLaunchingWithOptions(*this, launchOptions);
    }
    post(UIApplicationDidFinishLaunchingNotification, launchOptions);
    // Activation comes after the launch notification, so observers hear of the launch first.
    becomeActive();
    return result;
}

void UIApplication::becomeActive() {
    if (state_ == UIApplicationState::Active) return;
    // Set before the callbacks, which therefore see Active; resignActive changes the state after
    // its callbacks, so they see Active too.
    state_ = UIApplicationState::Active;
    if (auto delegate = delegate_) delegate->applicationDidBecomeActive(*this);
    post(UIApplicationDidBecomeActiveNotification);
}

void UIApplication::resignActive() {
    if (state_ != UIApplicationState::Active) return;
    if (auto delegate = delegate_) delegate->applicationWillResignActive(*this);
    post(UIApplicationWillResignActiveNotification);
    state_ = UIApplicationState::Inactive;
}

void UIApplication::enterBackground() {
    // An active application must resign first; from Inactive or Background this call does nothing.
    resignActive();
    if (state_ == UIApplicationState::Background) return;
    state_ = UIApplicationState::Background;
    if (auto delegate = delegate_) delegate->applicationDidEnterBackground(*this);
    post(UIApplicationDidEnterBackgroundNotification);
}

void UIApplication::enterForeground() {
    if (state_ != UIApplicationState::Background) return;
    if (auto delegate = delegate_) delegate->applicationWillEnterForeground(*this);
    post(UIApplicationWillEnterForegroundNotification);
    state_ = UIApplicationState::Inactive;
    becomeActive();
}

void UIApplication::terminate() {
    if (auto delegate = delegate_) delegate->applicationWillTerminate(*this);
    post(UIApplicationWillTerminateNotification);
}

void UIApplication::receiveMemoryWarning() {
    if (auto delegate = delegate_) delegate->applicationDidReceiveMemoryWarning(*this);
    post(UIApplicationDidReceiveMemoryWarningNotification);
}

bool UIApplication::handleOpenURL(const std::string& url, const std::string& sourceApplication,
                                  const Value& annotation) {
    auto delegate = delegate_;
    if (!delegate) return false;
    return delegate->applicationOpenURL(*this, url, sourceApplication, annotation);
}

// --- Windows and events ---

std::vector<std::shared_ptr<UIWindow>> UIApplication::windows() const {
    std::vector<std::shared_ptr<UIWindow>> result;
    for (const auto& weak : windows_) {
        if (auto window = weak.lock()) result.push_back(window);
    }
    // The sort is stable, so windows of equal level keep the order in which they were shown, with
    // the latest last.
    std::stable_sort(result.begin(), result.end(),
                     [](const auto& a, const auto& b) { return a->windowLevel() < b->windowLevel(); });
    return result;
}

void UIApplication::windowShown(const std::shared_ptr<UIWindow>& window) {
    // Removing the window before appending it moves a window shown again to the end and prevents a
    // duplicate; dead entries go at the same time.
    std::erase_if(windows_, [&](const auto& weak) { return weak.expired() || weak.lock() == window; });
    windows_.push_back(window);
}

void UIApplication::windowHidden(const std::shared_ptr<UIWindow>& window) {
    std::erase_if(windows_, [&](const auto& weak) { return weak.expired() || weak.lock() == window; });
    if (keyWindow_.lock() == window) keyWindow_.reset();
}

void UIApplication::windowBecameKey(const std::shared_ptr<UIWindow>& window) {
    auto old = keyWindow_.lock();
    if (old == window) return;
    // The old window resigns while it is still the recorded key window; the new one is told after
    // it has taken the place.
    if (old) old->resignKeyWindow();
    keyWindow_ = window;
    window->becomeKeyWindow();
}

void UIApplication::windowGone(const UIWindow* window) {
    // A raw pointer also serves a window that is being destroyed, for which no shared_ptr exists
    // any more; its entry has then expired and is caught by that test.
    std::erase_if(windows_, [&](const auto& weak) { return weak.expired() || weak.lock().get() == window; });
}

void UIApplication::sendEvent(UIEvent& event) {
    // Events are dropped here, not kept for later.
    if (ignoringEvents_ > 0) return;
    std::vector<std::shared_ptr<UIWindow>> targets;
    for (const auto& touch : event.allTouches()) {
        auto window = touch->window();
        // Each window gets the whole event once: two touches in one window and one in another give
        // two targets, not three. Touches without a window are skipped.
        if (window && std::find(targets.begin(), targets.end(), window) == targets.end())
            targets.push_back(window);
    }
    for (const auto& window : targets)
        window->sendEvent(event);
}

void UIApplication::endIgnoringInteractionEvents() {
    if (ignoringEvents_ == 0) {
        TLOG_ERROR("endIgnoringInteractionEvents without beginIgnoringInteractionEvents");
        return;
    }
    // The value is a depth: at 2, two calls are needed before events pass again.
    --ignoringEvents_;
}

// --- Notifications ---

void UIApplication::registerUserNotificationSettings(const UIUserNotificationSettings& settings) {
    notificationSettings_ = settings;
    // The platform answers on a later turn of the run loop.
    RunLoop::main().post([this, settings] {
        // The settings were captured by value because the caller's object may be gone by now. The
        // delegate is looked up when the task runs, not when it is posted.
        if (auto delegate = delegate_)
            delegate->applicationDidRegisterUserNotificationSettings(*this, settings);
    });
}

void UIApplication::registerForRemoteNotifications() {
    registeredForRemote_ = true;
}

void UIApplication::scheduleLocalNotification(const UILocalNotification& notification) {
    scheduled_.push_back(notification);
}

void UIApplication::presentLocalNotificationNow(const UILocalNotification& notification) {
    deliverLocalNotification(notification);
}

void UIApplication::deliverDeviceToken(const Data& token) {
    if (auto delegate = delegate_)
        delegate->applicationDidRegisterForRemoteNotificationsWithDeviceToken(*this, token);
}

void UIApplication::deliverRegistrationError(long code, const std::string& description) {
    if (auto delegate = delegate_)
        delegate->applicationDidFailToRegisterForRemoteNotificationsWithError(*this, code, description);
}

void UIApplication::deliverRemoteNotification(
    const Value& userInfo, std::function<void(UIBackgroundFetchResult)> completionHandler) {
    auto delegate = delegate_;
    if (!delegate) return;
    // A false result means the delegate did not take the fetch variant, so the plain one follows.
    // The completion handler has been moved into the first call and is not passed on.
    if (!delegate->applicationDidReceiveRemoteNotificationFetchCompletionHandler(
            *this, userInfo, std::move(completionHandler)))
        delegate->applicationDidReceiveRemoteNotification(*this, userInfo);
}

void UIApplication::deliverLocalNotification(const UILocalNotification& notification) {
    if (auto delegate = delegate_) delegate->applicationDidReceiveLocalNotification(*this, notification);
}

void UIApplication::resetForTesting() {
    {
        // The block ends the lock after the two guarded fields.
        std::lock_guard lock(mutex_);
        openedURLs_.clear();
        statusBarOrientation_ = UIInterfaceOrientation::Portrait;
    }
    delegate_.reset();
    state_ = UIApplicationState::Inactive;
    statusBarHidden_ = false;
    networkActivityIndicatorVisible_ = false;
    idleTimerDisabled_ = false;
    badgeNumber_ = 0;
    ignoringEvents_ = 0;
    windows_.clear();
    keyWindow_.reset();
    notificationSettings_ = {};
    registeredForRemote_ = false;
    scheduled_.clear();
}

UIApplication::~UIApplication() {
    // The body runs before member destructors, so the delegate reference goes while the other
    // members still exist.
    delegate_.reset();
}
