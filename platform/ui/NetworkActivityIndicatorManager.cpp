/*
 * Turns task start and end notifications into a running count and shows the status bar indicator
 * while it is above zero. Callers may also change the count directly, even while disabled;
 * enabling then shows the count reached so far.
 */
#include "platform/ui/NetworkActivityIndicatorManager.h"

#include "platform/core/HTTPTaskNotifications.h"
#include "platform/ui/UIApplication.h"

NetworkActivityIndicatorManager& NetworkActivityIndicatorManager::sharedManager() {
    static NetworkActivityIndicatorManager manager;
    return manager;
}

void NetworkActivityIndicatorManager::setEnabled(bool enabled) {
    enabled_ = enabled;
    auto& center = NotificationCenter::defaultCenter();
    // The stored token tells whether observers are registered, so enabling twice does not count a
    // task twice.
    if (enabled && !resumeObserver_) {
        resumeObserver_ = center.addObserver(kHTTPTaskDidResumeNotification, nullptr,
                                             [this](const Notification&) { incrementActivityCount(); });
        completeObserver_ = center.addObserver(kHTTPTaskDidCompleteNotification, nullptr,
                                               [this](const Notification&) { decrementActivityCount(); });
    } else if (!enabled && resumeObserver_) {
        center.removeObserver(resumeObserver_);
        center.removeObserver(completeObserver_);
        resumeObserver_.reset();
        completeObserver_.reset();
    }
    update();
}

void NetworkActivityIndicatorManager::incrementActivityCount() {
    ++activityCount_;
    update();
}

void NetworkActivityIndicatorManager::decrementActivityCount() {
    // A task that started before observation began can complete without a matching increment; the
    // count then stays at 0.
    if (activityCount_ > 0) --activityCount_;
    update();
}

void NetworkActivityIndicatorManager::update() {
    if (enabled_) UIApplication::sharedApplication().setNetworkActivityIndicatorVisible(activityCount_ > 0);
}

void NetworkActivityIndicatorManager::resetForTesting() {
    // Observers go first, so no later notification changes the cleared count.
    setEnabled(false);
    activityCount_ = 0;
}
