#pragma once
// The HTTP client kit's network-activity indicator manager: once enabled, the status bar's activity
// indicator (UIApplication::isNetworkActivityIndicatorVisible) shows while the activity count is above
// zero. While enabled it counts the HTTP client's tasks as they start and end (the client's task
// notifications, on the main queue); while disabled the indicator is left alone.

#include "platform/core/NotificationCenter.h"

class NetworkActivityIndicatorManager {
public:
    static NetworkActivityIndicatorManager& sharedManager();

    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    int activityCount() const { return activityCount_; }
    void incrementActivityCount();
    // Never below zero.
    void decrementActivityCount();

    void resetForTesting();

private:
    NetworkActivityIndicatorManager() = default;
    void update();

    bool enabled_ = false;
    int activityCount_ = 0;
    ObserverToken resumeObserver_;
    ObserverToken completeObserver_;
};
