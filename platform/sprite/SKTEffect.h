#pragma once
// A tween on one node: a duration, a timing function and an update that receives the eased progress.
// The node is held weakly, so an effect outliving its node does nothing. Wrap an effect as an action with
// SKActionSKTExtras::actionWithEffect; the action lasts the effect's duration.

#include <memory>

#include "platform/sprite/SKTTimingFunctions.h"

class SKNode;

class SKTEffect {
public:
    SKTEffect(const std::shared_ptr<SKNode>& node, double duration);
    virtual ~SKTEffect() = default;
    SKTEffect(const SKTEffect&) = delete;
    SKTEffect& operator=(const SKTEffect&) = delete;

    std::shared_ptr<SKNode> node() const { return node_.lock(); }
    double duration() const { return duration_; }
    void setDuration(double duration) { duration_ = duration; }
    // Linear unless set; an empty function also means linear.
    const SKTTimingFunction& timingFunction() const { return timingFunction_; }
    void setTimingFunction(SKTTimingFunction function) { timingFunction_ = std::move(function); }

    // Normalised time (0 at the start, 1 at the end) to the eased progress handed to update().
    float progressAt(float t) const { return timingFunction_ ? timingFunction_(t) : t; }

    // One frame of the tween at progress t (0 = start value, 1 = end value; may overshoot).
    virtual void update(float t) = 0;

private:
    std::weak_ptr<SKNode> node_;
    double duration_;
    SKTTimingFunction timingFunction_ = SKTTimingFunctions::linear;
};
