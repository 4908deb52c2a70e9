/*
 * Matches posted notifications to registered blocks by name and sender. The centre's list and the
 * caller's token share each Entry, which points back to the centre's State only weakly, so token
 * and centre may be destroyed in either order. The mutex guards the list and is not held while
 * blocks run. Ending an observation clears the entry's active flag as well as unlisting it,
 * because a post works from its own copy of the matches and checks the flag before each call.
 */
#include "platform/core/NotificationCenter.h"

#include "platform/core/Log.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <vector>

struct NotificationCenter::State {
    mutable std::mutex mutex;
    std::vector<std::shared_ptr<NotificationObserver::Entry>> entries; // in registration order

    void remove(const NotificationObserver::Entry* entry);
};

struct NotificationObserver::Entry {
    std::string name;
    const void* object = nullptr;
    std::function<void(const Notification&)> block;
    std::atomic<bool> active{true};
    std::weak_ptr<NotificationCenter::State> center;
};

void NotificationCenter::State::remove(const NotificationObserver::Entry* entry) {
    std::vector<std::shared_ptr<NotificationObserver::Entry>> removed; // blocks die outside the lock
    std::lock_guard lock(mutex);
    // Matched by address, so registrations with equal names stay distinct. An entry already gone,
    // as when a token is released after removeObserver, is simply not found.
    auto it = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.get() == entry; });
    if (it != entries.end()) {
        removed.push_back(std::move(*it));
        entries.erase(it);
    }
}

NotificationObserver::~NotificationObserver() {
    if (!entry_) return;
    entry_->active = false;
    if (auto center = entry_->center.lock()) center->remove(entry_.get());
}

NotificationCenter& NotificationCenter::defaultCenter() {
    static NotificationCenter center;
    return center;
}

NotificationCenter::NotificationCenter() : state_(std::make_shared<State>()) {}

NotificationCenter::~NotificationCenter() {
    resetForTesting();
}

ObserverToken NotificationCenter::addObserver(const std::string& name, const void* object,
                                              std::function<void(const Notification&)> block) {
    if (!block) {
        TLOG_ERROR("NotificationCenter addObserver for {}: no block", name);
        return nullptr;
    }
    auto entry = std::make_shared<NotificationObserver::Entry>();
    entry->name = name;
    entry->object = object;
    entry->block = std::move(block);
    entry->center = state_;
    {
        std::lock_guard lock(state_->mutex);
        state_->entries.push_back(entry);
    }
    // The list keeps the entry but not the token: a caller that discards the result ends the
    // observation at once. Plain new is used because the constructor is private, out of reach of
    // make_shared.
    return ObserverToken(new NotificationObserver(std::move(entry)));
}

void NotificationCenter::removeObserver(const ObserverToken& token) {
    if (!token || !token->entry_) return;
    token->entry_->active = false;
    state_->remove(token->entry_.get());
}

void NotificationCenter::postNotification(const std::string& name, const void* object, Value userInfo) {
    postNotification(Notification{name, object, std::move(userInfo)});
}

void NotificationCenter::postNotification(const Notification& notification) {
    if (notification.name.empty()) {
        TLOG_ERROR("NotificationCenter: a notification needs a name");
        return;
    }
    // Shares ownership of the entries, so one removed by an earlier block stays alive until the
    // loop ends, and blocks may add or remove observers without meeting a held mutex.
    std::vector<std::shared_ptr<NotificationObserver::Entry>> matching;
    {
        std::lock_guard lock(state_->mutex);
        for (const auto& entry : state_->entries) {
            if (!entry->name.empty() && entry->name != notification.name) continue;
            if (entry->object && entry->object != notification.object) continue;
            matching.push_back(entry);
        }
    }
    for (const auto& entry : matching) {
        if (!entry->active) continue;
        // Caught for each block, so one that throws neither keeps later observers from hearing nor
        // unwinds into the poster.
        try {
            entry->block(notification);
        } catch (const std::exception& e) {
            TLOG_ERROR("Observer of {} threw: {}", notification.name, e.what());
        } catch (...) {
            TLOG_ERROR("Observer of {} threw an unknown exception", notification.name);
        }
    }
}

std::size_t NotificationCenter::observerCount() const {
    std::lock_guard lock(state_->mutex);
    return state_->entries.size();
}

void NotificationCenter::resetForTesting() {
    std::vector<std::shared_ptr<NotificationObserver::Entry>> removed;
    {
        std::lock_guard lock(state_->mutex);
        removed.swap(state_->entries);
    }
    // Emptying the list does not reach a post under way; the cleared flag stops the blocks it has
    // yet to call.
    for (const auto& entry : removed)
        entry->active = false;
}
