/*
 * Builds ready-made actions from SKAction's custom, sequence and block kinds. The effect and shake
 * actions do their work in a per-frame block that gets the elapsed time, and keep what they need
 * in captured pointers. Both ignore the node that runs them: the effect acts through its own
 * update, the shake on the node it was given.
 */
#include "platform/sprite/SKAction+SKTExtras.h"

#include <cmath>
#include <numbers>

#include "platform/core/Log.h"
#include "platform/sprite/SKAction.h"
#include "platform/sprite/SKNode.h"
#include "platform/sprite/SKTEffect.h"

namespace SKActionSKTExtras {

std::shared_ptr<SKAction> actionWithEffect(const std::shared_ptr<SKTEffect>& effect) {
    if (!effect) {
        TLOG_ERROR("actionWithEffect: nil effect");
        return nullptr;
    }
    return SKAction::customActionWithDuration(effect->duration(), [effect](SKNode&, CGFloat elapsed) {
        const double duration = effect->duration();
        // An elapsed time of 0.5 in a duration of 2 gives t = 0.25, which progressAt turns into
        // the eased value for update.
        const float t = duration > 0 ? float(elapsed / duration) : 1.0f;
        effect->update(effect->progressAt(t));
    });
}

std::shared_ptr<SKAction> screenShakeWithNode(const std::shared_ptr<SKNode>& node, CGPoint amount,
                                              int oscillations, double duration) {
    // The position to return to is taken when a run starts (not when the action is made), so the
    // action may be kept and run again after the node has moved.
    struct Run {
        bool running = false;
        // The elapsed time of the previous frame, used to notice that a new run has begun.
        CGFloat lastElapsed = 0;
        CGPoint origin;
    };
    // Held by pointer so that copies of the block, including those in a copied action, work on the
    // same state.
    auto run = std::make_shared<Run>();
    std::weak_ptr<SKNode> weakNode = node;
    return SKAction::customActionWithDuration(
        duration, [weakNode, amount, oscillations, duration, run](SKNode&, CGFloat elapsed) {
            auto target = weakNode.lock();
            if (!target) return;
            // A run that was cut short leaves running set. If it stopped at 0.3 and the next frame
            // says 0.02, time has gone back, so this is a new run and the origin is taken again.
            if (!run->running || elapsed < run->lastElapsed) {
                run->running = true;
                run->origin = target->position();
            }
            run->lastElapsed = elapsed;
            // Sets the origin itself, so no rounding is left over. A duration of 0 also ends here,
            // before the division below.
            if (elapsed >= duration) {
                target->setPosition(run->origin);
                run->running = false;
                return;
            }
            const double t = elapsed / duration;
            // With one oscillation, a duration of 1 and amount.x 10, the offset is 7.5 at 0.25
            // (sine 1, fade 0.75) and -2.5 at 0.75 (sine -1, fade 0.25).
            const double factor = std::sin(2 * std::numbers::pi * oscillations * t) * (1 - t);
            target->setPosition(
                CGPointMake(run->origin.x + amount.x * factor, run->origin.y + amount.y * factor));
        });
}

// A null action is dropped by sequence(), which leaves just the wait.
std::shared_ptr<SKAction> afterDelayPerform(double delay, const std::shared_ptr<SKAction>& action) {
    return SKAction::sequence({SKAction::waitForDuration(delay), action});
}

std::shared_ptr<SKAction> afterDelayRunBlock(double delay, std::function<void()> block) {
    return afterDelayPerform(delay, SKAction::runBlock(std::move(block)));
}

} // namespace SKActionSKTExtras
