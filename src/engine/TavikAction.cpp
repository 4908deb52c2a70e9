/*
 * Builds the shared motions for nodes: edge moves, scale pops, swings, fades, hops and decaying
 * pulses. Plain motions are SKAction sequences eased by a timing mode, while edge moves, hops and
 * pulses are effects with their own timing function, wrapped as actions. Each public recipe checks
 * its node or forwards to one that does, and a builder given a null node answers null, which run
 * ignores. Start values such as position, scale or alpha are read or set while the action is
 * built, so the node has to be in its proper place before a recipe is called.
 */
#include "engine/TavikAction.h"

#include <algorithm>
#include <numbers>
#include <utility>
#include <vector>

#include "engine/EasingCurves.h"
#include "platform/core/Log.h"
#include "platform/sprite/SKAction+SKTExtras.h"
#include "platform/sprite/SKAction.h"
#include "platform/sprite/SKNode.h"
#include "platform/sprite/SKTMoveEffect.h"
#include "platform/sprite/SKTScaleEffect.h"
#include "platform/ui/UIScreen.h"

namespace {
constexpr double kEdgeMoveDuration = 0.3;
constexpr double kHopDuration = 1.5;
constexpr double kHopInterval = 8.0;
// Radians to either side of angle 0: 22.5 degrees for swing, 15 degrees for swingAndStruggle.
constexpr double kSwingAngle = std::numbers::pi / 8;
constexpr double kStruggleAngle = std::numbers::pi / 12;

// Changes the given action itself and hands the same one back, so that calls can be nested inside
// a sequence or group.
std::shared_ptr<SKAction> eased(std::shared_ptr<SKAction> action, SKActionTimingMode mode) {
    action->setTimingMode(mode);
    return action;
}

std::shared_ptr<SKAction> easeOut(std::shared_ptr<SKAction> action) {
    return eased(std::move(action), SKActionTimingMode::EaseOut);
}

std::shared_ptr<SKAction> easeIn(std::shared_ptr<SKAction> action) {
    return eased(std::move(action), SKActionTimingMode::EaseIn);
}

// One kit scale tween between two (x scale, y scale) pairs.
std::shared_ptr<SKAction> scaleLeg(const std::shared_ptr<SKNode>& node, double duration, CGPoint from,
                                   CGPoint to, EasingCurve curve) {
    // The timing function belongs to this one leg, so scaleBeats can ease the way out and the way
    // back differently.
    auto effect = SKTScaleEffect::effectWithNode(node, duration, from, to);
    effect->setTimingFunction(curve);
    return SKActionSKTExtras::actionWithEffect(effect);
}

// Scale to `peak` over `rise` (ease-out), then to `rest` over `fall` (ease-in): the pop of the popups and
// struggles.
std::shared_ptr<SKAction> scaleThroughPeak(CGFloat peak, double rise, CGFloat rest, double fall) {
    // No start scale is given: the first leg begins at whatever scale the node has when it runs,
    // which is why the callers set the scale beforehand. For popup this is 0.15 s up to 1.05 and
    // 0.1 s down to 1.0, 0.25 s in all.
    return SKAction::sequence(
        {easeOut(SKAction::scaleTo(peak, rise)), easeIn(SKAction::scaleTo(rest, fall))});
}

// One damped hop of the node by `offset` from where it stands now.
std::shared_ptr<SKAction> hop(const std::shared_ptr<SKNode>& node, CGPoint offset, double duration) {
    // Both ends are fixed while building, not when the action starts, so a node moved in between
    // would still hop by the old place.
    const CGPoint from = node->position();
    auto effect = SKTMoveEffect::effectWithNode(node, duration, from,
                                                CGPointMake(from.x + offset.x, from.y + offset.y));
    effect->setTimingFunction(EaseDampedBounce);
    return SKActionSKTExtras::actionWithEffect(effect);
}

// `count` beats within `duration`, each four equal legs: from rest to the beat's first pair of scales and
// back, then to its second pair and back. `pairs(a)` gives the two for a beat of strength `a`, which eases
// from 1 at the first beat towards 0.
template <class Pairs>
std::shared_ptr<SKAction> scaleBeats(const std::shared_ptr<SKNode>& node, double duration, std::int64_t count,
                                     Pairs pairs) {
    std::vector<std::shared_ptr<SKAction>> beats;
    // Keeps a count of zero out of the division below.
    if (count > 0) {
        // A duration of 2 s with 4 beats gives 0.5 s per beat and 0.125 s per leg.
        const double leg = duration / double(count) * 0.25;
        const CGPoint rest = CGPointMake(1, 1);
        for (std::int64_t i = 0; i < count; ++i) {
            // With 4 beats the easing gets 1, 0.75, 0.5 and 0.25; it never gets 0, so the last
            // beat still has an input of 1 / count.
            const auto [first, second] = pairs(EaseSineIn(1 - float(i) / float(count)));
            // Each leg starts from the scales where the one before it ended, so nothing jumps.
            // Easing out towards an extreme and in on the way back slows the node around the turn.
            beats.push_back(SKAction::sequence({
                scaleLeg(node, leg, rest, first, EaseSineOut),
                scaleLeg(node, leg, first, rest, EaseSineIn),
                scaleLeg(node, leg, rest, second, EaseSineOut),
                scaleLeg(node, leg, second, rest, EaseSineIn),
            }));
        }
    }
    return SKAction::sequence(std::move(beats));
}

// Count <= 0 means forever for the hops and the swing.
std::shared_ptr<SKAction> repeated(const std::shared_ptr<SKAction>& action, std::int64_t count) {
    // The cast is reached only by positive counts; a negative one would wrap round to a huge
    // unsigned number.
    return count <= 0 ? SKAction::repeatActionForever(action)
                      : SKAction::repeatAction(action, std::size_t(count));
}

// Names the recipe in the log and tells the caller whether to go on. The builders log here and
// return null, so the run that follows can stay silent.
bool checkNode(const std::shared_ptr<SKNode>& node, const char* recipe) {
    if (!node) TLOG_ERROR("TavikAction {}: nil node", recipe);
    return node != nullptr;
}
} // namespace

void TavikAction::run(const Node& node, const Action& action) {
    if (node && action) node->runAction(action);
}

// Shifts the node along one axis by just enough to bring its frame past the edge, and keeps the
// other coordinate. Working from the frame makes the result right for any anchor point. Take a
// node at y 200 whose frame spans 180 to 220: for the bottom, away.y is 200 - 220 = -20 and the
// frame then spans -40 to 0. For the top of a screen 800 high it is 200 + 800 - 180 = 820, and the
// frame spans 800 to 840.
TavikAction::Action TavikAction::actionOfEdgeMove(const Node& node, Edge edge, bool moveIn, double duration,
                                                  const SKTTimingFunction& timingFunction) {
    if (!checkNode(node, "edge move")) return nullptr;
    const CGRect frame = node->frame();
    const CGPoint here = node->position();
    CGPoint away = here;
    // Top and right go by the device's screen, not the scene, as scenes are laid out for it.
    switch (edge) {
    case Edge::Bottom:
        away.y = here.y - CGRectGetMaxY(frame);
        break;
    case Edge::Top:
        away.y = here.y + CGRectGetHeight(UIScreen::mainScreen().bounds()) - CGRectGetMinY(frame);
        break;
    case Edge::Left:
        away.x = here.x - CGRectGetMaxX(frame);
        break;
    case Edge::Right:
        away.x = here.x + CGRectGetWidth(UIScreen::mainScreen().bounds()) - CGRectGetMinX(frame);
        break;
    }
    const CGPoint start = moveIn ? away : here;
    const CGPoint end = moveIn ? here : away;
    // Done now rather than when the action starts, so the node is already out of the way during a
    // wait placed before the move, as in TKTransitionGroup. It also means that a second move-in
    // built before the node is put back would take the off-edge point as its destination.
    if (moveIn) node->setPosition(start);
    auto effect = SKTMoveEffect::effectWithNode(node, duration, start, end);
    effect->setTimingFunction(timingFunction);
    return SKActionSKTExtras::actionWithEffect(effect);
}

// The six forms of one edge-move family.
#define TAVIK_EDGE_MOVE(stem, Stem, edge, moveIn)                                                            \
    void TavikAction::stem(const Node& node) {                                                               \
        run(node, actionOf##Stem(node));                                                                     \
    }                                                                                                        \
    void TavikAction::stem(const Node& node, double duration) {                                              \
        run(node, actionOf##Stem(node, duration));                                                           \
    }                                                                                                        \
    void TavikAction::stem(const Node& node, double duration, const SKTTimingFunction& timingFunction) {     \
        run(node, actionOf##Stem(node, duration, timingFunction));                                           \
    }                                                                                                        \
    TavikAction::Action TavikAction::actionOf##Stem(const Node& node) {                                      \
        return actionOf##Stem(node, kEdgeMoveDuration);                                                      \
    }                                                                                                        \
    TavikAction::Action TavikAction::actionOf##Stem(const Node& node, double duration) {                     \
        return actionOf##Stem(node, duration, EaseBackOut);                                                  \
    }                                                                                                        \
    TavikAction::Action TavikAction::actionOf##Stem(const Node& node, double duration,                       \
                                                    const SKTTimingFunction& timingFunction) {               \
        return actionOfEdgeMove(node, edge, moveIn, duration, timingFunction);                               \
    }

// Each use defines three runners and three builders. The shorter builders forward to the longest,
// filling in the duration and then the curve, and that one calls actionOfEdgeMove with the edge
// and direction given here. The stem is passed in two spellings because the preprocessor can't
// change the case of a letter.
TAVIK_EDGE_MOVE(moveInFromBottom, MoveInFromBottom, Edge::Bottom, true)
TAVIK_EDGE_MOVE(moveOutToBottom, MoveOutToBottom, Edge::Bottom, false)
TAVIK_EDGE_MOVE(moveInFromTop, MoveInFromTop, Edge::Top, true)
TAVIK_EDGE_MOVE(moveOutToTop, MoveOutToTop, Edge::Top, false)
TAVIK_EDGE_MOVE(moveInFromLeft, MoveInFromLeft, Edge::Left, true)
TAVIK_EDGE_MOVE(moveOutToLeft, MoveOutToLeft, Edge::Left, false)
TAVIK_EDGE_MOVE(moveInFromRight, MoveInFromRight, Edge::Right, true)
TAVIK_EDGE_MOVE(moveOutToRight, MoveOutToRight, Edge::Right, false)

#undef TAVIK_EDGE_MOVE

void TavikAction::popup(const Node& node) {
    run(node, actionOfPopup(node));
}

TavikAction::Action TavikAction::actionOfPopup(const Node& node) {
    if (!checkNode(node, "popup")) return nullptr;
    // Shrunk at once, so the node isn't seen at full size before the action's first update.
    node->setScale(0.5);
    return scaleThroughPeak(1.05, 0.15, 1.0, 0.1);
}

void TavikAction::pushBack(const Node& node) {
    run(node, actionOfPushBack(node));
}

TavikAction::Action TavikAction::actionOfPushBack(const Node& node) {
    if (!checkNode(node, "pushBack")) return nullptr;
    node->setScale(1);
    // The same rise and fall as in popup, but the resting scale is 0, so the node shrinks to
    // nothing after 0.25 s.
    return scaleThroughPeak(1.05, 0.1, 0, 0.15);
}

void TavikAction::struggle(const Node& node) {
    if (!checkNode(node, "struggle")) return;
    node->setScale(0.7);
    node->runAction(scaleThroughPeak(1.2, 0.2, 1.0, 0.15));
}

void TavikAction::repeatStruggle(const Node& node, double duration) {
    if (!checkNode(node, "repeatStruggle")) return;
    // Starting at the scale where each round ends makes the first round look like all the later
    // ones.
    node->setScale(1);
    // One round takes twice the given duration: 0.5 gives a beat of 1 s.
    node->runAction(SKAction::repeatActionForever(scaleThroughPeak(1.05, duration, 1.0, duration)));
}

void TavikAction::swing(const Node& node) {
    swing(node, 0);
}

void TavikAction::swing(const Node& node, std::int64_t count) {
    if (!checkNode(node, "swing")) return;
    // The first leg starts from the node's present angle, and later rounds from the positive end.
    // A round lasts 1.6 s, and a counted swing stops at the positive angle, as no leg goes back to
    // 0.
    auto swing = SKAction::sequence({easeOut(SKAction::rotateToAngle(-kSwingAngle, 0.8)),
                                     easeOut(SKAction::rotateToAngle(kSwingAngle, 0.8))});
    node->runAction(repeated(swing, count));
}

void TavikAction::swingAndStruggle(const Node& node, std::int64_t count) {
    if (!checkNode(node, "swingAndStruggle")) return;
    node->setScale(0.7);
    // Scale and rotation run side by side in two legs of 0.4 s each, so they stay in step and a
    // beat lasts 0.8 s. Three beats and the settling leg take 3 x 0.8 + 0.4 = 2.8 s.
    auto beat = SKAction::group({
        SKAction::sequence({easeOut(SKAction::scaleTo(2.0, 0.4)), easeOut(SKAction::scaleTo(0.7, 0.4))}),
        SKAction::sequence({easeOut(SKAction::rotateToAngle(-kStruggleAngle, 0.4)),
                            easeOut(SKAction::rotateToAngle(kStruggleAngle, 0.4))}),
    });
    auto settle =
        SKAction::group({easeOut(SKAction::scaleTo(1.0, 0.4)), easeOut(SKAction::rotateToAngle(0, 0.4))});
    // A negative count would otherwise become a practically endless repeat that never settles.
    node->runAction(SKAction::sequence(
        {SKAction::repeatAction(beat, std::size_t(std::max<std::int64_t>(count, 0))), settle}));
}

void TavikAction::shrinkNode(const Node& node, CGFloat alpha, double duration) {
    if (!checkNode(node, "shrinkNode")) return;
    // Each round ends at this alpha too, so the repeats join without a jump.
    node->setAlpha(alpha);
    node->runAction(SKAction::repeatActionForever(
        SKAction::sequence({SKAction::fadeAlphaTo(1.0, duration), SKAction::fadeAlphaTo(alpha, duration)})));
}

void TavikAction::bounceNode(const Node& node, CGPoint offset) {
    bounceNode(node, offset, 0);
}

void TavikAction::bounceNode(const Node& node, CGPoint offset, std::int64_t count) {
    bounceNode(node, offset, count, kHopInterval);
}

void TavikAction::bounceNode(const Node& node, CGPoint offset, std::int64_t count, double interval) {
    if (!checkNode(node, "bounceNode")) return;
    // The wait follows every hop, the last one included: with the default interval a pass takes
    // 1.5 + 8 = 9.5 s, and two passes take 19 s.
    auto pass = SKAction::sequence({hop(node, offset, kHopDuration), SKAction::waitForDuration(interval)});
    node->runAction(repeated(pass, count));
}

TavikAction::Action TavikAction::actionOfBounceNode(const Node& node, CGPoint offset, double duration,
                                                    std::int64_t count) {
    if (!checkNode(node, "bounceNode")) return nullptr;
    return repeated(hop(node, offset, duration), count);
}

TavikAction::Action TavikAction::actionOfPressNode(const Node& node, double duration, std::int64_t count) {
    if (!checkNode(node, "pressNode")) return nullptr;
    // At strength 1 the pairs are (1.2, 0.8) and (0.8, 1.2); at 0.5 they are (1.1, 0.9) and (0.9,
    // 1.1). At 0 both would be (1, 1), so the beats fade into the resting shape.
    return scaleBeats(node, duration, count, [](float a) {
        const CGFloat sx = 1 + 0.2 * a;
        const CGFloat sy = 0.8 + 0.2 * (1 - a);
        return std::pair{CGPointMake(sx, sy), CGPointMake(sy, sx)};
    });
}

TavikAction::Action TavikAction::actionOfScaleNode(const Node& node, double duration, std::int64_t count) {
    return actionOfScaleNode(node, duration, count, 0.8, 1.2);
}

TavikAction::Action TavikAction::actionOfScaleNode(const Node& node, double duration, std::int64_t count,
                                                   CGFloat minScale, CGFloat maxScale) {
    if (!checkNode(node, "scaleNode")) return nullptr;
    // Both limits close in on 1 as the strength falls. With limits 0.5 and 2, strength 0.5 gives
    // high = 1 + 1 x 0.5 = 1.5 and low = 0.5 + 0.5 x 0.5 = 0.75.
    return scaleBeats(node, duration, count, [minScale, maxScale](float a) {
        const CGFloat high = 1 + (maxScale - 1) * a;
        const CGFloat low = minScale + (1 - minScale) * (1 - a);
        return std::pair{CGPointMake(high, high), CGPointMake(low, low)};
    });
}
