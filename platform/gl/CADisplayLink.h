#pragma once
// A timer in step with the display's refreshes (60 a second) on the main run loop: the action runs once
// every `frameInterval` refreshes. The run loop holds the link until `invalidate`; the link holds its action,
// so an action that must not keep its object alive captures it weakly.
//
//     auto link = CADisplayLink::displayLinkWithAction([weak](CADisplayLink&) { ... });
//     link->setFrameInterval(60);
//     link->addToRunLoop(RunLoop::main());

#include <functional>
#include <memory>

#include "platform/core/RunLoop.h"

class CADisplayLink : public std::enable_shared_from_this<CADisplayLink> {
public:
    using Action = std::function<void(CADisplayLink& link)>;
    static constexpr double kRefreshInterval = 1.0 / 60;

    static std::shared_ptr<CADisplayLink> displayLinkWithAction(Action action);
    ~CADisplayLink();
    CADisplayLink(const CADisplayLink&) = delete;
    CADisplayLink& operator=(const CADisplayLink&) = delete;

    // Refreshes per tick, at least 1 (values below are taken as 1, as the platform does).
    int frameInterval() const { return frameInterval_; }
    void setFrameInterval(int interval);
    bool isPaused() const { return paused_; }
    void setPaused(bool paused) { paused_ = paused; }
    // The run loop's time of the last tick.
    double timestamp() const { return timestamp_; }
    double duration() const { return kRefreshInterval; }

    // Starts ticking on the run loop, which then keeps the link; a second call does nothing.
    void addToRunLoop(RunLoop& loop);
    // Stops for good and lets the run loop drop the link (and its action).
    void invalidate();
    bool isValid() const { return !invalidated_; }

private:
    CADisplayLink() = default;
    void schedule();

    Action action_;
    int frameInterval_ = 1;
    bool paused_ = false;
    bool invalidated_ = false;
    double timestamp_ = 0;
    RunLoop* loop_ = nullptr;
    TimerId timer_ = 0;
};
