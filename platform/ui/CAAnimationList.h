#pragma once
// The explicit animations a layer runs, by key, with the timers that end them: the bookkeeping a view's
// layer and a standalone layer share. `State` is what the layer keeps of the moment an animation was added
// (the value shown then), for animations without a from value. The owner applies the running animations to
// its own values; the list adds, finds, removes and ends them and tells the animations' delegates.
//
//     CAAnimationList<CAAnimationValue> animations_{[this] { changed(); }};
//     animations_.add(animation, key, presentationValue(path), weak_from_this());

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/RunLoop.h"
#include "platform/ui/CAAnimation.h"

template <typename State> class CAAnimationList {
public:
    struct Running {
        std::string key;
        std::shared_ptr<CAAnimation> animation;
        double start = 0;
        State fromState; // the value shown when added, for animations without a from value
        TimerId endTimer = 0;
    };

    // `changed` runs whenever the set of animations (and so the picture) changes, before any delegate hears.
    explicit CAAnimationList(std::function<void()> changed = {}) : changed_(std::move(changed)) {}
    ~CAAnimationList() {
        for (auto& running : running_) {
            if (running.endTimer) RunLoop::main().cancel(running.endTimer);
        }
    }
    CAAnimationList(const CAAnimationList&) = delete;
    CAAnimationList& operator=(const CAAnimationList&) = delete;

    // Adds under `key`, replacing (and stopping) the animation there. The end timer holds `owner` weakly
    // (the object this list lives in): an owner gone by then ends nothing; an owner that no shared pointer
    // holds gets no end timer.
    void add(std::shared_ptr<CAAnimation> animation, const std::string& key, State fromState,
             const std::weak_ptr<const void>& owner) {
        remove(key);
        Running running;
        running.key = key;
        running.animation = animation;
        running.start = RunLoop::main().now() + animation->beginTime();
        running.fromState = std::move(fromState);
        const double active = animation->activeDuration();
        if (std::isfinite(active) && !owner.expired()) {
            const CAAnimation* raw = animation.get();
            running.endTimer =
                RunLoop::main().after(animation->beginTime() + active, [this, owner, key, raw] {
                    if (auto kept = owner.lock()) end(key, raw);
                });
        }
        running_.push_back(std::move(running));
        notifyChanged();
        RunLoop::main().post([animation] { animation->notifyDidStart(); });
    }

    std::shared_ptr<CAAnimation> find(const std::string& key) const {
        for (const auto& running : running_) {
            if (running.key == key) return running.animation;
        }
        return nullptr;
    }

    std::vector<std::string> keys() const {
        std::vector<std::string> keys;
        for (const auto& running : running_)
            keys.push_back(running.key);
        return keys;
    }

    // A removed animation that had not ended reports that it stopped unfinished.
    void remove(const std::string& key) {
        auto it =
            std::find_if(running_.begin(), running_.end(), [&](const Running& r) { return r.key == key; });
        if (it == running_.end()) return;
        auto animation = it->animation;
        const bool stillRunning = it->endTimer != 0 || std::isinf(animation->activeDuration());
        if (it->endTimer) RunLoop::main().cancel(it->endTimer);
        running_.erase(it);
        notifyChanged();
        if (stillRunning) animation->notifyDidStop(false);
    }

    void removeAll() {
        while (!running_.empty())
            remove(running_.front().key);
    }

    const std::vector<Running>& running() const { return running_; }
    bool empty() const { return running_.empty(); }

private:
    // The end timer fired: the animation reports that it finished and goes unless it is kept on completion.
    void end(const std::string& key, const CAAnimation* animation) {
        auto it = std::find_if(running_.begin(), running_.end(), [&](const Running& r) {
            return r.key == key && r.animation.get() == animation;
        });
        if (it == running_.end()) return;
        auto keep = it->animation;
        it->endTimer = 0;
        if (keep->isRemovedOnCompletion()) running_.erase(it);
        notifyChanged();
        keep->notifyDidStop(true);
    }

    void notifyChanged() {
        if (changed_) changed_();
    }

    std::function<void()> changed_;
    std::vector<Running> running_;
};
