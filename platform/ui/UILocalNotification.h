#pragma once
// A notification the app schedules for later; recorded by the application, shown by nobody.

#include <string>

#include "platform/core/Value.h"

inline constexpr const char* UILocalNotificationDefaultSoundName = "UILocalNotificationDefaultSoundName";

struct UILocalNotification {
    Date fireDate;
    std::string timeZone; // empty: the fire date is absolute
    std::string alertTitle;
    std::string alertBody;
    std::string alertAction;
    bool hasAction = true;
    std::string soundName;
    long applicationIconBadgeNumber = 0;
    Value userInfo;
};
