#pragma once
// The system Settings app, simulated: the app's own page is opened through
// UIApplicationOpenSettingsURLString, and there the user allows or forbids notifications. Leaving the page
// makes the app active again, as returning from Settings does.

#include "platform/ui/UIUserNotificationSettings.h"

#include <string>

inline constexpr const char* UIApplicationOpenSettingsURLString = "app-settings:";

class SettingsAppSimulator {
public:
    // Whether the URL opens the app's page of the Settings app.
    static bool isSettingsURL(const std::string& url);
    // The user's choice on the page: the application's current notification settings become these types.
    static void setAllowedNotificationTypes(UIUserNotificationType types);
    // A visit: the app resigns active, the user sets the types, the app becomes active again.
    static void visitAndSetNotificationTypes(UIUserNotificationType types);
};
