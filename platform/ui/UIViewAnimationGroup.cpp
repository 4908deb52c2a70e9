/*
 * Runs the clock of one animation block from creation to its single completion call. Each tween
 * registers through addTween, and commit then posts the completion, starts an end timer, or waits
 * on an endless repeat. Either that timer or the interruption of the last live tween ends the
 * group, and ended_ and completed_ keep the two paths from both reporting.
 */
#include "platform/ui/UIViewAnimationGroup.h"

#include <cmath>

#include "platform/ui/CALayer.h"
#include "platform/ui/UIView.h"

namespace {
std::size_t running = 0;
}

UIViewAnimationGroup::UIViewAnimationGroup(double delay, double duration, CAMediaTimingFunction timing,
                                           float repeatCount, bool autoreverses)
    : start_(RunLoop::main().now() + std::max(0.0, delay)) {
    timing_.setDuration(std::max(0.0, duration));
    timing_.setTimingFunction(timing);
    timing_.setAutoreverses(autoreverses);
    timing_.setRepeatCount(repeatCount);
}

UIViewAnimationGroup::~UIViewAnimationGroup() {
    if (endTimer_) RunLoop::main().cancel(endTimer_);
    if (committed_ && !ended_) --running;
}

std::size_t UIViewAnimationGroup::runningCount() {
    return running;
}

double UIViewAnimationGroup::progressAt(double now) const {
    if (now < start_) return 0;
    return timing_.progressAt(now - start_);
}

void UIViewAnimationGroup::addTween(const std::shared_ptr<UIView>& view) {
    // Counts every tween, while views_ keeps a view once: three tweens on one view give a count of
    // 3 and one entry.
    ++liveTweens_;
    for (const auto& weak : views_) {
        if (weak.lock() == view) return;
    }
    views_.push_back(view);
}

void UIViewAnimationGroup::tweenInterrupted() {
    interrupted_ = true;
    if (--liveTweens_ > 0 || ended_ || !committed_) return;
    // Nothing of this block is left running: report it now rather than at the planned end.
    markEnded();
    if (endTimer_) RunLoop::main().cancel(endTimer_);
    endTimer_ = 0;
    auto self = shared_from_this();
    RunLoop::main().post([self] { self->complete(false); });
}

void UIViewAnimationGroup::markEnded() {
    ended_ = true;
    --running;
}

void UIViewAnimationGroup::commit() {
    if (committed_) return;
    committed_ = true;
    ++running;
    auto self = shared_from_this();
    // No live tweens: the completion is posted, so it runs after commit has returned to its
    // caller.
    if (liveTweens_ == 0) {
        markEnded();
        RunLoop::main().post([self] { self->complete(!self->interrupted_); });
        return;
    }
    const double active = timing_.activeDuration();
    // No timer is set, so only tweenInterrupted can end this group.
    if (std::isinf(active)) return; // repeats until interrupted
    const double delay = start_ - RunLoop::main().now() + active;
    endTimer_ = RunLoop::main().after(std::max(0.0, delay), [self] {
        self->endTimer_ = 0;
        self->finish();
    });
}

void UIViewAnimationGroup::finish() {
    if (ended_) return;
    // Ended first, so a tweenInterrupted call arriving during the loop stops at its ended_ check.
    markEnded();
    auto self = shared_from_this();
    for (const auto& weak : views_) {
        if (auto view = weak.lock()) view->layer().finishTweens(self);
    }
    complete(!interrupted_);
}

void UIViewAnimationGroup::complete(bool finished) {
    if (completed_) return;
    completed_ = true;
    auto completion = std::move(completion_);
    completion_ = nullptr;
    if (completion) completion(finished);
}
