/*
 * Tracks the status of one requested file and runs its completion action while the target given
 * with it still exists.
 */
#include "engine/AFInfo.h"

std::shared_ptr<AFInfo> AFInfo::initWithName(const std::string& name, bool autoReplaced) {
    return std::make_shared<AFInfo>(name, autoReplaced);
}

bool AFInfo::prepared() const {
    return status_ == kStatusReplaced || (status_ == kStatusSaved && !autoReplaced_);
}

// Relies on the enum's order: 2 to 6 are failures, between saved (1) and replaced (7).
bool AFInfo::failed() const {
    return status_ >= kStatusDownloadFailed && status_ <= kStatusMoveFailed;
}

void AFInfo::addTarget(const std::shared_ptr<void>& target, Action action) {
    target_ = target;
    hasTarget_ = target != nullptr;
    action_ = std::move(action);
}

void AFInfo::runAction() {
    if (!hasTarget_ || !action_) {
        return;
    }
    // Keeps the target alive while its action runs.
    if (auto target = target_.lock()) {
        action_(shared_from_this());
    }
}
