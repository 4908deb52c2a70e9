#pragma once
// An explicit layer animation: timing (duration, repeats, autoreverse, pacing) and the start and stop
// callbacks. What is animated is said by the subclasses.

#include <functional>
#include <optional>

#include "platform/ui/CAMediaTimingFunction.h"

// A repeat count that never ends.
inline constexpr float HUGE_REPEAT_COUNT = 1e30f;

class CAAnimation {
public:
    virtual ~CAAnimation() = default;

    double duration() const { return duration_; }
    void setDuration(double duration) { duration_ = duration; }
    // Seconds after the moment the animation is added (the platform's layer-relative begin time).
    double beginTime() const { return beginTime_; }
    void setBeginTime(double seconds) { beginTime_ = seconds; }
    float repeatCount() const { return repeatCount_; }
    void setRepeatCount(float count) { repeatCount_ = count; }
    bool autoreverses() const { return autoreverses_; }
    void setAutoreverses(bool autoreverses) { autoreverses_ = autoreverses; }
    const std::optional<CAMediaTimingFunction>& timingFunction() const { return timingFunction_; }
    void setTimingFunction(std::optional<CAMediaTimingFunction> function) {
        timingFunction_ = std::move(function);
    }
    bool isRemovedOnCompletion() const { return removedOnCompletion_; }
    void setRemovedOnCompletion(bool removed) { removedOnCompletion_ = removed; }

    // The delegate's animationDidStart / animationDidStop:finished: (false when removed early).
    void setDidStart(std::function<void()> block) { didStart_ = std::move(block); }
    void setDidStop(std::function<void(bool finished)> block) { didStop_ = std::move(block); }
    void notifyDidStart() const;
    void notifyDidStop(bool finished) const;

    // Seconds from start to end: one cycle per repeat, twice as long when autoreversing; infinite for
    // a never-ending repeat count.
    double activeDuration() const;
    // The paced progress 0...1 at `elapsed` seconds after the start (clamped to the active span).
    double progressAt(double elapsed) const;

private:
    double duration_ = 0.25;
    double beginTime_ = 0;
    float repeatCount_ = 0;
    bool autoreverses_ = false;
    std::optional<CAMediaTimingFunction> timingFunction_;
    bool removedOnCompletion_ = true;
    std::function<void()> didStart_;
    std::function<void(bool)> didStop_;
};
