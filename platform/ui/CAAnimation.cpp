/*
 * Works out how long an animation runs and how far along it is: progressAt() folds the elapsed
 * time into one cycle, mirrors the way back and then applies the pacing.
 */
#include "platform/ui/CAAnimation.h"

#include <cmath>
#include <limits>

void CAAnimation::notifyDidStart() const {
    if (didStart_) didStart_();
}

void CAAnimation::notifyDidStop(bool finished) const {
    if (didStop_) didStop_(finished);
}

double CAAnimation::activeDuration() const {
    if (repeatCount_ >= HUGE_REPEAT_COUNT) return std::numeric_limits<double>::infinity();
    const double cycle = duration_ * (autoreverses_ ? 2 : 1);
    return cycle * (repeatCount_ > 0 ? repeatCount_ : 1);
}

double CAAnimation::progressAt(double elapsed) const {
    if (duration_ <= 0) return 1;
    const double active = activeDuration();
    if (elapsed <= 0) elapsed = 0;
    bool atEnd = false;
    if (elapsed >= active) {
        elapsed = active;
        atEnd = true;
    }
    const double cycle = duration_ * (autoreverses_ ? 2 : 1);
    double local = std::fmod(elapsed, cycle);
    // With duration 0.25 and two repeats, elapsed 0.5 gives fmod 0; using the cycle length instead
    // makes t 1, not 0.
    if (atEnd && local == 0 && elapsed > 0) local = cycle; // the end of the last cycle, not a new one
    double t = local / duration_;
    if (autoreverses_ && t > 1) t = 2 - t;
    if (t > 1) t = 1;
    return timingFunction_ ? timingFunction_->valueAt(t) : t;
}
