#include "platform/gl/CADisplayLink.h"

#include <algorithm>

std::shared_ptr<CADisplayLink> CADisplayLink::displayLinkWithAction(Action action) {
    auto link = std::shared_ptr<CADisplayLink>(new CADisplayLink());
    link->action_ = std::move(action);
    return link;
}

CADisplayLink::~CADisplayLink() {
    if (loop_ && timer_) loop_->cancel(timer_);
}

void CADisplayLink::setFrameInterval(int interval) {
    frameInterval_ = std::max(1, interval);
    if (loop_ && timer_) schedule();
}

void CADisplayLink::addToRunLoop(RunLoop& loop) {
    if (loop_ || invalidated_) return;
    loop_ = &loop;
    schedule();
}

void CADisplayLink::schedule() {
    if (timer_) loop_->cancel(timer_);
    // The timer's block holds the link: the run loop keeps it, as the platform's does, until invalidate.
    auto self = shared_from_this();
    timer_ = loop_->schedule(frameInterval_ * kRefreshInterval, true, [self] {
        if (self->invalidated_ || self->paused_ || !self->action_) return;
        self->timestamp_ = self->loop_->now();
        // A copy: the action may invalidate the link, which drops the stored one.
        auto action = self->action_;
        action(*self);
    });
}

void CADisplayLink::invalidate() {
    if (invalidated_) return;
    invalidated_ = true;
    if (loop_ && timer_) loop_->cancel(timer_);
    timer_ = 0;
    action_ = nullptr;
}
