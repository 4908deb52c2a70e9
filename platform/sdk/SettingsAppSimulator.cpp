/*
 * Plays the user's part in Settings by changing the application's notification settings directly,
 * alone or as part of a visit.
 */
#include "platform/sdk/SettingsAppSimulator.h"

#include "platform/core/Log.h"
#include "platform/ui/UIApplication.h"

bool SettingsAppSimulator::isSettingsURL(const std::string& url) {
    // A backward search from position 0 can match only at the start: "app-settings:x" passes,
    // "my-app-settings:" does not.
    return url.rfind(UIApplicationOpenSettingsURLString, 0) == 0;
}

void SettingsAppSimulator::setAllowedNotificationTypes(UIUserNotificationType types) {
    TLOG_INFO("[Settings] Notifications allowed: {}", types);
    UIApplication::sharedApplication().registerUserNotificationSettings(
        UIUserNotificationSettings::settingsForTypes(types));
}

void SettingsAppSimulator::visitAndSetNotificationTypes(UIUserNotificationType types) {
    auto& application = UIApplication::sharedApplication();
    application.resignActive();
    // Changed while the app is inactive, so code that runs on activation finds the new types.
    setAllowedNotificationTypes(types);
    application.becomeActive();
}
