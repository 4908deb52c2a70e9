/*
 * Answers the system's calls after the launch and keeps the times between them. Entering the
 * background leaves a time stamp; the return turns it into the time spent away and starts the
 * daily, configuration and custom actions, each measured from its own last run. A device token is
 * stored in the user defaults and passed to XGPushWrapper only when it differs from the stored
 * one. Core Data is saved on return and at termination if a store name is set, which relies on
 * initCoreData having run before.
 */
#include "appshell/TavikAppDelegate.h"

#include "ads/ADConfigClient.h"
#include "ads/TavikAD.h"
#include "appshell/Lauvio.h"
#include "appshell/TavikViewController.h"
#include "appshell/XGPushWrapper.h"
#include "foundation/FolderUtility.h"
#include "platform/core/Bundle.h"
#include "platform/core/CoreDataStack.h"
#include "platform/core/Crypto.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"
#include "platform/core/Sandbox.h"
#include "platform/core/UserDefaults.h"
#include "platform/sdk/FBSDKAppEvents.h"
#include "platform/sdk/FBSDKApplicationDelegate.h"
#include "platform/sdk/GDTTrack.h"
#include "platform/sdk/UMSocialSnsService.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UIApplication.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <sys/xattr.h>

// The application's callbacks after the launch: the foreground rules, activation, termination, inbound
// URLs, push and local notifications, the data folder's backup exclusion and Core Data.

namespace {

constexpr const char* kPushPrefix = "[***** Push *****]";
constexpr const char* kDeviceTokenKey = "TavikAPNSDeviceTokenKey";
constexpr const char* kDeviceIDKey = "TavikAPNSDeviceIDKey";
constexpr const char* kDisableAutoRegisterKey = "tavikDisableAutoRegisterNotification";
// The Linux form of the excluded-from-backup resource value.
constexpr const char* kExcludedFromBackupAttribute = "user.tavik.excludedFromBackup";

// Both values are seconds, like the differences of absoluteTimeNow they are compared with.
constexpr double kOneDay = 86400;
constexpr double kConfigRefreshInterval = 9;

std::string tokenText(const std::optional<Data>& token) {
    if (!token) return "(null)";
    return "<" + Crypto::hexString(*token) + ">";
}

// Reads a single byte. getxattr answers -1 when the file or the attribute is missing and also when
// the stored value is longer than the buffer, so all these cases count as not excluded.
bool excludedFromBackup(const std::string& path) {
    char value = 0;
    return ::getxattr(path.c_str(), kExcludedFromBackupAttribute, &value, 1) == 1 && value == '1';
}

} // namespace

void TavikAppDelegate::applicationWillResignActive(UIApplication&) {
    TLOG_INFO("#####***** {}", "applicationWillResignActive:");
}

void TavikAppDelegate::applicationDidEnterBackground(UIApplication&) {
    TLOG_INFO("#####***** {}", "applicationDidEnterBackground:");
    lastPointForEnterBackground_ = TavikAD::absoluteTimeNow();
    TLOG_INFO("Set _lastPointForEnterBackground to {:f}", lastPointForEnterBackground_);
}

void TavikAppDelegate::applicationWillEnterForeground(UIApplication& application) {
    TLOG_INFO("#####***** {}", "applicationWillEnterForeground:");
    // On a real return the application still counts as being in the background during this
    // callback; in another state neither the time stamp nor the intervals are touched.
    if (application.applicationState() != UIApplicationState::Background) return;
    TLOG_WARN("From bg to fg, update banner heart beat...");
    TavikAD::resetInterstitialCurrentShowCount();
    const double now = TavikAD::absoluteTimeNow();
    // Zero stands for no stamp. A stamp is used once and then cleared, so the same absence is not
    // measured twice. Without one, backgroundTimeInterval_ keeps its former value and the interval
    // checks below still run.
    if (lastPointForEnterBackground_ > 0) {
        backgroundTimeInterval_ = now - lastPointForEnterBackground_;
        TLOG_INFO("now={:.1f} _lastPointForEnterBackground={:.1f} diff={:.1f}", now,
                  lastPointForEnterBackground_, backgroundTimeInterval_);
        lastPointForEnterBackground_ = 0;
    } else {
        TLOG_ERROR("_lastPointForEnterBackground={:f}", lastPointForEnterBackground_);
    }
    // Measured from the last run, not by calendar day: with the last point at 1000, a return at
    // 87400 is exactly 86400 later and counts. The point then moves to the present, so several
    // days away give one call, not one for each day.
    if (now - lastPointForDay_ >= kOneDay) {
        lastPointForDay_ = now;
        applicationComebackExceedsOneDay();
    }
    // Keeps quick switching between apps from fetching each time. The point moves even if there is
    // no client, so the next attempt also waits for the interval.
    if (now - lastPointForConfigRefresh_ >= kConfigRefreshInterval) {
        lastPointForConfigRefresh_ = now;
        if (auto client = ADConfigClient::sharedInstance()) client->getConfig();
    }
    // An interval below 1 turns this off. It is given in minutes, so 5 means at least 300 seconds
    // since the last run.
    if (minutesInterval_ >= 1 && now - lastPointForCustom_ >= double(minutesInterval_) * 60) {
        lastPointForCustom_ = now;
        applicationComebackExceedsCustomInterval();
    }
    // The asynchronous form does not hold up the return to the screen.
    if (coreDataName_) saveContext(true);
    // Comes last, so the time spent away is already updated and the interval hooks have run when
    // this one is called.
    applicationDidEnterForegroundFromBackground();
}

void TavikAppDelegate::applicationDidBecomeActive(UIApplication&) {
    TLOG_INFO("#####***** {}", "applicationDidBecomeActive:");
    GDTTrack::activateApp();
    FBSDKAppEvents::activateApp();
    resetBadgeNumber();
}

void TavikAppDelegate::applicationWillTerminate(UIApplication&) {
    TLOG_INFO("#####***** {}", "applicationWillTerminate:");
    // Zero means that no sound was created. Setting it back to zero after disposal keeps the dead
    // id from being played or disposed again.
    if (localNotificationSound_ != 0) {
        if (hooks().disposeSystemSound) hooks().disposeSystemSound(localNotificationSound_);
        localNotificationSound_ = 0;
    }
    // Waits for the save, because the process may end soon after this callback and an asynchronous
    // save could be cut off.
    if (coreDataName_) saveContext(false);
}

bool TavikAppDelegate::applicationOpenURL(UIApplication& application, const std::string& url,
                                          const std::string& sourceApplication, const Value& annotation) {
    TLOG_INFO("#####***** {}", "application:openURL:sourceApplication:annotation:");
    // While UMeng is in use the URL goes to it alone and its answer is returned. Otherwise
    // Facebook's handler is asked first, and the result is true even if nobody recognised the URL.
    if (TavikViewController::isUsingUMengNow()) return UMSocialSnsService::handleOpenURL(url);
    if (!FBSDKApplicationDelegate::sharedInstance().application(application, url, sourceApplication,
                                                                annotation)) {
        // An App Link: "al_applink_data" in the query carries the target and the invite's promotion code.
        const auto query = url.find('?');
        if (query != std::string::npos && url.find("al_applink_data", query) != std::string::npos) {
            // Looks for the name with its equals sign from the question mark on and cuts at the
            // next ampersand: "promo_code=AB&x=2" gives "AB". Without a further ampersand, find
            // answers npos and the huge length makes substr take the rest. The text is not
            // percent-decoded.
            auto param = [&](const std::string& name) -> std::string {
                auto at = url.find(name + "=", query);
                if (at == std::string::npos) return "(null)";
                auto start = at + name.size() + 1;
                return url.substr(start, url.find('&', start) - start);
            };
            TLOG_INFO("Receive App Link: url={} promoCode={}", param("target_url"), param("promo_code"));
        }
    }
    return true;
}

void TavikAppDelegate::applicationDidRegisterUserNotificationSettings(
    UIApplication&, const UIUserNotificationSettings& settings) {
    TLOG_INFO("{} Final notification settings: {}", kPushPrefix, unsigned(settings.types));
}

void TavikAppDelegate::applicationDidRegisterForRemoteNotificationsWithDeviceToken(UIApplication&,
                                                                                   const Data& token) {
    TLOG_INFO("{} Get device token: {}", kPushPrefix, tokenText(token));
    // Read before setDeviceToken overwrites it, since the old token is needed for the comparison
    // and the log. An unchanged token ends here and is not registered again.
    const std::optional<Data> stored = deviceToken();
    if (stored && *stored == token) return;
    TLOG_INFO("{} NewToken={} OldToken={}", kPushPrefix, tokenText(token), tokenText(stored));
    setDeviceToken(token);
    std::optional<std::string> text = XGPushWrapper::registerDevice(token);
    TLOG_INFO("{} Get device token str: {}", kPushPrefix, text.value_or("(null)"));
}

void TavikAppDelegate::applicationDidFailToRegisterForRemoteNotificationsWithError(
    UIApplication&, long code, const std::string& description) {
    TLOG_ERROR("{} Get device token fail: {}", kPushPrefix,
               code == 3010 ? std::string("Push notifications are not supported in the iOS Simulator.")
                            : description);
}

void TavikAppDelegate::applicationDidReceiveRemoteNotification(UIApplication&, const Value& userInfo) {
    XGPushWrapper::handleReceiveNotification(userInfo);
    TLOG_INFO("{} Receive remote notification: {}", kPushPrefix, userInfo.description());
}

bool TavikAppDelegate::applicationDidReceiveRemoteNotificationFetchCompletionHandler(
    UIApplication&, const Value& userInfo, std::function<void(UIBackgroundFetchResult)> completionHandler) {
    TLOG_INFO("{} Receive remote notification: {}", kPushPrefix, userInfo.description());
    const Value& aps = userInfo.isDictionary() ? userInfo["aps"] : Value::null();
    // Each level is tested before it is opened, so a payload without an aps dictionary simply
    // counts as not silent.
    const bool silent = aps.isDictionary() && aps["content-available"].asBool();
    if (silent) TLOG_INFO("{} Silent push notification: {}", kPushPrefix, userInfo.description());
    // The system waits for this answer after a background delivery, so both outcomes give one.
    // Calling an empty std::function would throw, hence the test.
    if (completionHandler)
        completionHandler(silent ? UIBackgroundFetchResult::NewData : UIBackgroundFetchResult::NoData);
    return true;
}

void TavikAppDelegate::applicationDidReceiveLocalNotification(UIApplication& application,
                                                              const UILocalNotification& notification) {
    TLOG_INFO("#####***** {}: {}", "application:didReceiveLocalNotification:", notification.alertBody);
    // The system itself shows no banner for a local notification while the app is in front, so the
    // alert below takes its place. In other states, or with the flag off, the log line is all that
    // happens.
    if (application.applicationState() != UIApplicationState::Active || !showLocalNotification_) return;
    // The sound is created at the first need and its id kept until termination. If the hook or the
    // file is missing, the id stays 0 and the alert appears without sound.
    if (localNotificationSound_ == 0 && hooks().createSystemSound) {
        if (auto path = Bundle::mainBundle().pathForResource("Sosumi", "wav"))
            localNotificationSound_ = hooks().createSystemSound(*path);
    }
    if (localNotificationSound_ != 0 && hooks().playSystemSound)
        hooks().playSystemSound(localNotificationSound_);
    UIAlertView::create(notification.alertAction, notification.alertBody, nullptr, std::string("Ok"))->show();
}

void TavikAppDelegate::applicationHandleActionWithIdentifierForLocalNotification(
    UIApplication&, const std::string& identifier, const UILocalNotification& notification, const Value&,
    std::function<void()> completionHandler) {
    (void)identifier; // "ACCEPT_IDENTIFIER" and every other action are handled alike
    TLOG_INFO("{} Local notification: {}", kPushPrefix, notification.alertBody);
    // The platform expects this call once the action has been dealt with.
    if (completionHandler) completionHandler();
}

void TavikAppDelegate::applicationHandleActionWithIdentifierForRemoteNotification(
    UIApplication&, const std::string& identifier, const Value& userInfo, const Value&,
    std::function<void()> completionHandler) {
    (void)identifier;
    TLOG_INFO("{} Remote notification: {}", kPushPrefix, userInfo.description());
    if (completionHandler) completionHandler();
}

// --- Push ---

void TavikAppDelegate::initNotification(UIApplication&, const Value& launchOptions) {
    // The stored flag holds back only the automatic request; the launch options reach
    // XGPushWrapper either way, and registerNotification can still be called directly later.
    if (!disableAutoRegisterNotification()) registerNotification();
    XGPushWrapper::handleLaunching(launchOptions);
}

void TavikAppDelegate::registerNotification() {
    auto& application = UIApplication::sharedApplication();
    // Two separate requests: this one concerns how notifications may present themselves, the next
    // one asks for the device token. Their answers arrive later in the registration callbacks
    // above.
    application.registerUserNotificationSettings(UIUserNotificationSettings::settingsForTypes(7));
    application.registerForRemoteNotifications();
}

void TavikAppDelegate::resetBadgeNumber() {
    UIApplication::sharedApplication().setApplicationIconBadgeNumber(0);
}

std::optional<Data> TavikAppDelegate::deviceToken() const {
    return UserDefaults::standardUserDefaults().dataForKey(kDeviceTokenKey);
}

void TavikAppDelegate::setDeviceToken(const Data& token) {
    auto& defaults = UserDefaults::standardUserDefaults();
    defaults.setObject(kDeviceTokenKey, Value(token));
    defaults.synchronize();
}

// Returns the stored id, or makes and stores one at the first call, so it stays the same as long
// as the defaults are kept. An empty stored text counts as missing.
std::string TavikAppDelegate::deviceID() const {
    auto& defaults = UserDefaults::standardUserDefaults();
    if (auto stored = defaults.stringForKey(kDeviceIDKey); stored && !stored->empty()) return *stored;
    Data bytes = Crypto::randomBytes(16);
    // Ensures that the indexes 6 and 8 below exist, whatever length came back.
    bytes.resize(16);
    bytes[6] = std::uint8_t((bytes[6] & 0x0F) | 0x40); // a version-4 UUID, as the platform makes
    // Keeps the low six bits and sets the top two to binary 10, the UUID variant: 0xC5 becomes
    // 0x85. In the line above, 0x3A becomes 0x4A, where the leading 4 is the version.
    bytes[8] = std::uint8_t((bytes[8] & 0x3F) | 0x80);
    std::string id = Crypto::hexString(bytes);
    // The parameter is unsigned because toupper is undefined for negative values other than EOF.
    std::transform(id.begin(), id.end(), id.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    defaults.setObject(kDeviceIDKey, Value(id));
    defaults.synchronize();
    return id;
}

bool TavikAppDelegate::disableAutoRegisterNotification() const {
    return UserDefaults::standardUserDefaults().boolForKey(kDisableAutoRegisterKey);
}

// Takes effect the next time initNotification runs; a registration already made is not undone.
void TavikAppDelegate::setDisableAutoRegisterNotification(bool disable) {
    UserDefaults::standardUserDefaults().setBool(kDisableAutoRegisterKey, disable);
}

void TavikAppDelegate::versionChanged(const Notification&) {
    // The notification's own content is ignored, so Lauvio must already hold both versions when it
    // is posted.
    Lauvio& lauvio = Lauvio::sharedInstance();
    applicationDidChangedVersionFrom(lauvio.versionChangedOldVersion(), lauvio.versionChangedNewVersion());
}

// --- Backup exclusion ---

std::string TavikAppDelegate::applicationDocumentsDirectory() const {
    return Sandbox::documentsDirectory();
}

void TavikAppDelegate::checkICloudBackup() {
    const std::string documents = applicationDocumentsDirectory();
    if (documents.empty() || !FileSystem::isDirectory(documents)) {
        TLOG_ERROR("Can't find document path...");
        return;
    }
    const std::string path = documents + "/" + FolderUtility::tavikDataDirLastComponentName();
    // The folder has to exist before the attribute can be set on it.
    FolderUtility::createDirectory(path);
    // A file system without user attributes keeps no flag; that failure is ignored, as the platform's is.
    (void)::setxattr(path.c_str(), kExcludedFromBackupAttribute, "1", 1, 0);
    std::error_code ec;
    std::vector<std::string> names;
    // With the error code, a folder that cannot be opened yields no entries instead of an
    // exception from the constructor.
    for (const auto& entry : std::filesystem::directory_iterator(documents, ec))
        names.push_back(entry.path().filename().string());
    // The directory iterator promises no order; sorting keeps the log lines comparable between
    // runs.
    std::sort(names.begin(), names.end());
    for (const auto& name : names)
        TLOG_INFO("------ File({}) iCloudBackup Info: {}", name,
                  int(excludedFromBackup(documents + "/" + name)));
}

// --- Core Data ---

void TavikAppDelegate::initCoreData() {
    if (!coreDataName_) return;
    CoreDataStack::setupCoreDataStackWithStoreNamed(*coreDataName_);
}

// Writes pending changes to the store, waiting for the result or not as async says. A missing name
// or context ends it early, so callers need not check the set-up; without a context only the
// asynchronous form logs an error.
void TavikAppDelegate::saveContext(bool async) {
    if (!coreDataName_) {
        TLOG_ERROR("Assign core data name first...");
        return;
    }
    // Runs before the context is fetched and saved, so changes made in this hook can still be part
    // of the save. It is also called when there turns out to be no context.
    willSaveContext();
    auto context = CoreDataStack::defaultContext();
    if (!context) {
        // The set-up failed (and said why): there is no store to write to.
        if (async) TLOG_ERROR("Save CoreData[{}] fail: {}", *coreDataName_, "no persistent store");
        return;
    }
    if (!async) {
        context->saveToPersistentStoreAndWait();
        return;
    }
    // Copied because the completion may run after this method has returned; the lambda holds only
    // this string and does not depend on the delegate still existing.
    const std::string name = *coreDataName_;
    context->saveToPersistentStoreWithCompletion(
        [name](bool success, const std::optional<std::string>& error) {
            // A save that neither succeeded nor brought an error text leaves no line in the log.
            if (success) {
                TLOG_INFO("Save CoreData[{}] success...", name);
            } else if (error) {
                TLOG_ERROR("Save CoreData[{}] fail: {}", name, *error);
            }
        });
}

// --- Remote configuration answers ---

void TavikAppDelegate::materialHTTPClient(MaterialHTTPClient&, const ValueDictionary&) {
    // The received configuration is not used here; the line tells that an app which fetches one
    // has to supply its own handling.
    TLOG_ERROR("###### Need to fetch remote config,materialHTTPClient:didGotConfig isn't implement!");
}

void TavikAppDelegate::materialHTTPClient(MaterialHTTPClient&, const HTTPError& error) {
    TLOG_ERROR("****** Fetch config error[{}]!", error.localizedDescription());
}
