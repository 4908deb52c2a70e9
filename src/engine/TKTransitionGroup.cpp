/*
 * Moves a set of sprites in or out in staggered ranks that all finish together. setDuration turns
 * a total time into the time of one rank, and addNode stores a node with its rank and current
 * place. enter and leave both go through start, which gives each stored node a wait followed by
 * the action that motion builds for the chosen style. Ranks are checked against the current rank
 * count as nodes are added, so setDuration belongs before addNode.
 */
#include "engine/TKTransitionGroup.h"

#include "engine/EasingCurves.h"
#include "engine/QTNFadeEffect.h"
#include "engine/TavikAction.h"
#include "platform/core/Log.h"
#include "platform/sprite/SKAction+SKTExtras.h"
#include "platform/sprite/SKAction.h"
#include "platform/sprite/SKSpriteNode.h"
#include "platform/sprite/SKTScaleEffect.h"

namespace {

// Unscoped and 64 bits wide, so the values serve directly as case labels for the stored style
// numbers.
enum TransitionStyle : std::int64_t {
    TransitionStyleLeft = 0,
    TransitionStyleRight = 1,
    TransitionStyleTop = 2,
    TransitionStyleBottom = 3,
    TransitionStyleFade = 4,
    TransitionStyleFold = 5,
};

// Paces the fade and fold effects; the edge moves hand their timing to TavikAction instead.
std::shared_ptr<SKAction> tween(const std::shared_ptr<SKTEffect>& effect, const SKTTimingFunction& timing) {
    effect->setTimingFunction(timing);
    return SKActionSKTExtras::actionWithEffect(effect);
}

} // namespace

TKTransitionGroup::TKTransitionGroup() : timingFunction_(EaseLinear) {}

void TKTransitionGroup::setDuration(double duration, std::int64_t rankNum) {
    // The duration is shared out over the ranks: none would leave every delay undefined.
    if (rankNum <= 0) {
        TLOG_ERROR("too small rank number for time interval, {}...", rankNum);
        return;
    }
    rankNum_ = rankNum;
    // 0.6 s over 2 ranks gives 0.3 s per rank, and ranks 0, 1 and 2 are then accepted.
    durationPerRank_ = duration / double(rankNum);
}

void TKTransitionGroup::addNode(const Node& node) {
    addNode(node, 0);
}

void TKTransitionGroup::addNode(const Node& node, std::int64_t rank) {
    if (!node) {
        TLOG_ERROR("transition node is nil...");
        return;
    }
    // A rank equal to rankNum_ passes: it waits the whole time and then gets a motion of length 0.
    if (rank > rankNum_) {
        TLOG_ERROR("too large rank for time interval, {} vs {}...", rank, rankNum_);
        return;
    }
    // A negative rank would start before the group and arrive after it.
    if (rank < 0) {
        TLOG_ERROR("negative rank for time interval, {}...", rank);
        return;
    }
    items_.emplace_back(node, rank, node->position());
}

void TKTransitionGroup::enter() {
    start(true);
}

void TKTransitionGroup::leave() {
    start(false);
}

void TKTransitionGroup::start(bool entering) {
    const double w = durationPerRank_;
    for (const auto& item : items_) {
        const auto& node = item.node();
        // The edge move-ins take the node's position at build time as their destination, so it
        // must be restored first; after a leave the node would otherwise aim for a point off the
        // screen.
        if (entering) node->setPosition(item.position());
        // With 0.3 s per rank and 2 ranks, rank 1 waits 0.3 s and moves for 0.3 s, while rank 0
        // moves for the full 0.6 s.
        const double delay = w * double(item.rank());
        const double duration = w * double(rankNum_ - item.rank());
        auto action = motion(node, entering, duration);
        if (!action) continue;
        node->runAction(SKAction::sequence({SKAction::waitForDuration(delay), action}));
    }
}

std::shared_ptr<SKAction> TKTransitionGroup::motion(const Node& node, bool entering, double duration) const {
    // A motion of no length (the last rank) gets one update, at progress timing(1); linear makes that the
    // motion's end whatever curve the group uses (a bouncing one ends where it began).
    const SKTTimingFunction timing = duration > 0 ? timingFunction_ : SKTTimingFunction(EaseLinear);
    const std::int64_t style = entering ? entryStyle_ : leaveStyle_;
    switch (style) {
    case TransitionStyleRight:
        return entering ? TavikAction::actionOfMoveInFromRight(node, duration, timing)
                        : TavikAction::actionOfMoveOutToRight(node, duration, timing);
    case TransitionStyleTop:
        return entering ? TavikAction::actionOfMoveInFromTop(node, duration, timing)
                        : TavikAction::actionOfMoveOutToTop(node, duration, timing);
    case TransitionStyleBottom:
        return entering ? TavikAction::actionOfMoveInFromBottom(node, duration, timing)
                        : TavikAction::actionOfMoveOutToBottom(node, duration, timing);
    case TransitionStyleFade:
        return tween(QTNFadeEffect::effectWithNode(node, duration, entering ? 0 : 1, entering ? 1 : 0),
                     timing);
    case TransitionStyleFold: {
        const CGPoint folded = CGPointMake(1, 0);
        const CGPoint open = CGPointMake(1, 1);
        return tween(SKTScaleEffect::effectWithNode(node, duration, entering ? folded : open,
                                                    entering ? open : folded),
                     timing);
    }
    // The setters store any number unchecked, so unlisted styles end up here along with 0.
    default:
        return entering ? TavikAction::actionOfMoveInFromLeft(node, duration, timing)
                        : TavikAction::actionOfMoveOutToLeft(node, duration, timing);
    }
}
