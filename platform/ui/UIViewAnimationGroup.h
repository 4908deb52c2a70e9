#pragma once
// Internal to the view layer: the shared timing of one animation block and its completion. The tweens
// the block made refer to it; it ends on a run-loop timer and then calls the completion once, with
// true when every tween ran to its end and false when one was interrupted.

#include <functional>
#include <memory>
#include <vector>

#include "platform/core/RunLoop.h"
#include "platform/ui/CAAnimation.h"

class UIView;

class UIViewAnimationGroup : public std::enable_shared_from_this<UIViewAnimationGroup> {
public:
    // A repeat count of 0 runs once; HUGE_REPEAT_COUNT never ends.
    UIViewAnimationGroup(double delay, double duration, CAMediaTimingFunction timing, float repeatCount,
                         bool autoreverses);
    void setCompletion(std::function<void(bool)> completion) { completion_ = std::move(completion); }
    // Groups committed and not yet ended.
    static std::size_t runningCount();
    ~UIViewAnimationGroup();

    // Eased progress 0...1 at run-loop time `now` (0 while the delay runs).
    double progressAt(double now) const;
    bool hasEnded() const { return ended_; }

    void addTween(const std::shared_ptr<UIView>& view);
    // A tween was replaced or removed before the end.
    void tweenInterrupted();
    // Called once the block has run: starts the end timer, or completes at once when nothing changed.
    void commit();

private:
    void markEnded();
    void finish();
    void complete(bool finished);

    double start_;
    CAAnimation timing_;
    std::function<void(bool)> completion_;
    std::vector<std::weak_ptr<UIView>> views_;
    int liveTweens_ = 0;
    bool interrupted_ = false;
    bool committed_ = false;
    bool ended_ = false;
    bool completed_ = false;
    TimerId endTimer_ = 0;
};
