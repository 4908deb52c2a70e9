/*
 * Carries an app from process start to its first screen and later refetches its remote
 * configuration files. The constructor runs the once-per-process setup, fills defaults and starts
 * listening for version changes. The launch method then calls the other steps in a fixed order,
 * and the subclass hooks among them fill the member properties that later steps read, so a step
 * moved ahead of its hook would see defaults. The steps hand data to each other through those
 * members and not through return values. Two process-wide flags record that setup has run and that
 * launch has begun.
 */
#include "appshell/TavikAppDelegate.h"

#include "ads/ADConfigClient.h"
#include "ads/MaterialHTTPClient.h"
#include "ads/RecommendedAD.h"
#include "ads/TavikAD.h"
#include "ads/TavikBackend.h"
#include "appshell/Lauvio.h"
#include "appshell/XGPushWrapper.h"
#include "foundation/UIDeviceHardware.h"
#include "platform/core/Bundle.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/core/UserDefaults.h"
#include "platform/sdk/FBSDKApplicationDelegate.h"
#include "platform/ui/NetworkActivityIndicatorManager.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIWindow.h"

#include <atomic>
#include <mutex>

namespace {

// Guards gInitialized. The launch flag is atomic instead, because hasLaunched() reads it without
// taking this lock.
std::mutex gInitMutex;
bool gInitialized = false;
std::atomic<bool> gLaunched{false};

constexpr const char* kLaunchOptionsRemoteNotificationKey = "UIApplicationLaunchOptionsRemoteNotificationKey";

} // namespace

TavikAppDelegate::Hooks& TavikAppDelegate::hooks() {
    static Hooks hooks;
    return hooks;
}

void TavikAppDelegate::initialize() {
    std::lock_guard lock(gInitMutex);
    // The lock stays held until the method returns, so a second thread waits for the first setup
    // to finish. The mutex is not recursive, so the shader hook must not call initialize() or
    // resetForTesting().
    if (gInitialized) return;
    gInitialized = true;
    NetworkActivityIndicatorManager::sharedManager().setEnabled(true);
    std::optional<std::string> shader;
    // An uninstalled hook and a hook that returns nullopt end the same way: the error is logged
    // and startup goes on.
    if (hooks().readShaderFile) shader = hooks().readShaderFile("QuadEffects.vsh");
    if (!shader) TLOG_ERROR("Lack of run script...");
}

TavikAppDelegate::TavikAppDelegate() {
    initialize();
    googleRewardedVideoMaxShowCount_ = -1;
    // The UMeng app key, twice: the share module reads the first.
    const std::string umengKey = Settings::shared().string("UMengAppKey");
    shareIDs_ = {umengKey, umengKey};
    // The shared pointer to this object does not exist yet during construction, so the callback
    // captures plain this. The token is kept in versionObserver_ and goes away with the object.
    versionObserver_ = NotificationCenter::defaultCenter().addObserver(
        kTavikMsgAppVersionChanged, nullptr,
        [this](const Notification& notification) { versionChanged(notification); });
}

TavikAppDelegate::~TavikAppDelegate() = default;

std::shared_ptr<TavikAppDelegate> TavikAppDelegate::sharedDelegate() {
    // Gives null when the application's delegate is of another type, so callers must test the
    // result.
    return std::dynamic_pointer_cast<TavikAppDelegate>(UIApplication::sharedApplication().delegate());
}

const char* TavikAppDelegate::appLovinSdkKey() {
    // The string is read once and lives in a static, which keeps the returned pointer valid after
    // the call. A later change of the setting is not picked up.
    static const std::string key = Settings::shared().string("AppLovinSdkKey");
    return key.c_str();
}

bool TavikAppDelegate::hasLaunched() {
    return gLaunched;
}

void TavikAppDelegate::resetForTesting() {
    std::lock_guard lock(gInitMutex);
    gInitialized = false;
    gLaunched = false;
}

// --- Launch ---

bool TavikAppDelegate::applicationDidFinishLaunchingWithOptions(UIApplication& application,
                                                                const Value& launchOptions) {
    // Set before the first step, so hasLaunched() is already true while the launch hooks run.
    gLaunched = true;
    TLOG_INFO("********** Launch start: {} **********",
              launchOptions.isNull() ? std::string("(null)") : launchOptions.description());
    const DeviceProfile& device = DeviceProfile::current();
    TLOG_INFO("*********** Device Info ***********");
    TLOG_INFO("name          = {}", device.name);
    TLOG_INFO("model         = {}", device.model);
    TLOG_INFO("systemName    = {}", device.systemName);
    TLOG_INFO("systemVersion = {}", device.systemVersion);
    TLOG_INFO("platform      = {}", UIDeviceHardware::platformString());
    TLOG_INFO("UUID          = {}", device.identifierForVendor);
    TLOG_INFO("bundlePath    = {}", Bundle::mainBundle().bundlePath());
    TLOG_INFO("*********** Device Info ***********");

    // The store presence answers the lower layers from now on.
    Lauvio::installHooks();
    preConfigure();
    Lauvio::sharedInstance().waitForOnlineDetect();
    RecommendedAD::cachedAppList();
    initADConfigClient();
    // The subclass fills its properties here. This has to precede propertyChecking(),
    // initADNavigationController(), initWindow() and requestRemoteConfig(), the last three of
    // which read those members directly.
    applicationDidFinishLaunchingPre();
    propertyChecking();
    checkICloudBackup();
    initADNavigationController();
    initCoreData();
    initWindow();
    requestRemoteConfig();
    if (XGPushWrapper::checkConfigState()) initNotification(application, launchOptions);
    // Handled after initWindow(), so the window and root controller are in place when the
    // notification is processed. It does not depend on the push configuration check above. No
    // system callback waits for a fetch result here, hence the empty handler.
    if (launchOptions.isDictionary() && launchOptions.contains(kLaunchOptionsRemoteNotificationKey)) {
        TLOG_WARN("Find remote notification when launch...");
        applicationDidReceiveRemoteNotificationFetchCompletionHandler(
            application, launchOptions[kLaunchOptionsRemoteNotificationKey], [](UIBackgroundFetchResult) {});
    }
    // One clock reading serves the three marks, so their intervals start from the same instant.
    const double now = TavikAD::absoluteTimeNow();
    lastPointForDay_ = now;
    lastPointForCustom_ = now;
    lastPointForConfigRefresh_ = now;
    lastPointForEnterBackground_ = 0;
    TavikAD::__showSplashInterstitial();
    FBSDKApplicationDelegate::sharedInstance().application(application, launchOptions);
    applicationDidFinishLaunchingPost();
    TLOG_INFO("********** Launch end **********");
    return true;
}

void TavikAppDelegate::initADConfigClient() {
    const std::string url = TavikBackend::oldMachineForConfig() ? TavikBackend::getADConfigLegacyBaseURL()
                                                                : TavikBackend::getADConfigReleaseBaseURL();
    ADConfigClient::initClient(url);
}

void TavikAppDelegate::initADNavigationController() {
    TavikAD::initADNavigation(googleBannerID_, googleInterstitialID_, cacheGoogleInterstitial_,
                              googleRewardedVideoID_, googleRewardedVideoMaxShowCount_, googleNativeID_,
                              startAppID_);
    TavikAD::setDefaultNavPushType(controllerPushType_);
    TavikAD::setDefaultNavPushOrientation(controllerPushOrientation_);
    // Zero, the member's default, and negative values leave the push interval that is already in
    // effect.
    if (controllerPushInterval_ > 0) TavikAD::setDefaultNavPushInterval(controllerPushInterval_);
}

void TavikAppDelegate::initWindow() {
    window_ = UIWindow::create(UIScreen::mainScreen().bounds());
    // The root must be attached and the window shown before the first screen is pushed onto it.
    window_->setRootViewController(TavikAD::sharedInstance());
    window_->setBackgroundColor(UIColor::clearColor());
    window_->makeKeyAndVisible();
    pushFirstViewController();
}

void TavikAppDelegate::pushFirstViewController() {
    auto root = TavikAD::sharedInstance();
    if (!root) {
        TLOG_ERROR("Can't be here...");
        return;
    }
    // A stack that already has a screen is left alone, so a repeated call does not push the first
    // controller twice.
    if (root->topViewController()) {
        TLOG_ERROR(">>>>>>>>>> First view controller has pushed...");
        return;
    }
    // Without a first screen (reported by the configuration check) the stack stays empty.
    if (!firstAPPController_) return;
    // The qualified name calls the base-class push directly, bypassing an override in the root's
    // own class.
    root->UINavigationController::pushViewController(firstAPPController_, false);
    TLOG_WARN(">>>>>>>>>> Push first view controller...");
}

void TavikAppDelegate::requestRemoteConfig() {
    // The path alone decides whether there is remote configuration. With a path but no file list
    // nothing is fetched, yet readConfigToMemory() still runs.
    if (!requestConfigWholePath_) {
        TLOG_INFO("------ No config need to be fetched!");
        return;
    }
    if (requestConfigFileArray_) {
        for (const auto& name : *requestConfigFileArray_) {
            MaterialHTTPClient::setDefaultConfig(name, name);
            MaterialHTTPClient::initWithConfigWholeDir(*requestConfigWholePath_);
            // shared_from_this() requires that a shared_ptr already owns the delegate; otherwise
            // it throws.
            MaterialHTTPClient::getConfig(name, shared_from_this());
        }
    }
    readConfigToMemory();
}

void TavikAppDelegate::readConfigToMemory() {
    TLOG_ERROR("###### Need to fetch remote config,readConfigToMemory isn't implement!");
}

void TavikAppDelegate::applicationDidFinishLaunchingPre() {
    TLOG_ERROR("You must implement this method and fill all needed properties...");
}

// Requests the same files again without repeating the default names and directory, which
// requestRemoteConfig() passed to the client at launch. Nothing happens unless both the path and
// the list are set.
void TavikAppDelegate::applicationComebackExceedsCustomInterval() {
    if (!requestConfigWholePath_ || !requestConfigFileArray_) return;
    for (const auto& name : *requestConfigFileArray_)
        MaterialHTTPClient::getConfig(name, shared_from_this());
}
