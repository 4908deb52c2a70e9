#pragma once
// The notification centre: observers register a block for a name (and optionally one sender), posts
// deliver synchronously on the posting thread, in registration order.

#include "platform/core/Value.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

struct Notification {
    std::string name;
    const void* object = nullptr; // the sender, compared by address only
    Value userInfo;
};

// Held by the observer: the observation ends when the last copy is released or it is removed.
class NotificationObserver {
public:
    ~NotificationObserver();
    NotificationObserver(const NotificationObserver&) = delete;
    NotificationObserver& operator=(const NotificationObserver&) = delete;

    struct Entry;

private:
    friend class NotificationCenter;
    explicit NotificationObserver(std::shared_ptr<Entry> entry) : entry_(std::move(entry)) {}
    std::shared_ptr<Entry> entry_;
};

using ObserverToken = std::shared_ptr<NotificationObserver>;

class NotificationCenter {
public:
    static NotificationCenter& defaultCenter();

    NotificationCenter();
    ~NotificationCenter();
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    // An empty name observes every notification; a null object observes every sender.
    ObserverToken addObserver(const std::string& name, const void* object,
                              std::function<void(const Notification&)> block);
    // After this returns the block is not called again, even by a post already under way.
    void removeObserver(const ObserverToken& token);

    // A copy of the observer list is delivered to: an observer added by a block hears from the next post
    // on, one removed is not called again.
    void postNotification(const std::string& name, const void* object = nullptr, Value userInfo = {});
    void postNotification(const Notification& notification);

    std::size_t observerCount() const;
    // Ends every observation (their tokens stay valid but inert).
    void resetForTesting();

    struct State;

private:
    std::shared_ptr<State> state_;
};
