#include "platform/ui/NetworkActivityIndicatorManager.h"

#include "platform/ui/UIApplication.h"

NetworkActivityIndicatorManager& NetworkActivityIndicatorManager::sharedManager() {
    static NetworkActivityIndicatorManager manager;
    return manager;
}

void NetworkActivityIndicatorManager::setEnabled(bool enabled) {
    enabled_ = enabled;
    update();
}

void NetworkActivityIndicatorManager::incrementActivityCount() {
    ++activityCount_;
    update();
}

void NetworkActivityIndicatorManager::decrementActivityCount() {
    if (activityCount_ > 0) --activityCount_;
    update();
}

void NetworkActivityIndicatorManager::update() {
    if (enabled_) UIApplication::sharedApplication().setNetworkActivityIndicatorVisible(activityCount_ > 0);
}

void NetworkActivityIndicatorManager::resetForTesting() {
    enabled_ = false;
    activityCount_ = 0;
}
