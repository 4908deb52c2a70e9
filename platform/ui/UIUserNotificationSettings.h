#pragma once
// The kinds of user notification the app asked to present.

using UIUserNotificationType = unsigned;
enum : UIUserNotificationType {
    UIUserNotificationTypeNone = 0,
    UIUserNotificationTypeBadge = 1 << 0,
    UIUserNotificationTypeSound = 1 << 1,
    UIUserNotificationTypeAlert = 1 << 2,
};

struct UIUserNotificationSettings {
    UIUserNotificationType types = UIUserNotificationTypeNone;
    static UIUserNotificationSettings settingsForTypes(UIUserNotificationType types) { return {types}; }
};
