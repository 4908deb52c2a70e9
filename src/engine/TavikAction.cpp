#include "engine/TavikAction.h"

#include <algorithm>
#include <numbers>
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
constexpr double kSwingAngle = std::numbers::pi / 8;
constexpr double kStruggleAngle = std::numbers::pi / 12;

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
    auto effect = SKTScaleEffect::effectWithNode(node, duration, from, to);
    effect->setTimingFunction(curve);
    return SKActionSKTExtras::actionWithEffect(effect);
}

// Count <= 0 means forever for the hops and the swing.
std::shared_ptr<SKAction> repeated(const std::shared_ptr<SKAction>& action, std::int64_t count) {
    return count <= 0 ? SKAction::repeatActionForever(action)
                      : SKAction::repeatAction(action, std::size_t(count));
}

bool checkNode(const std::shared_ptr<SKNode>& node, const char* recipe) {
    if (!node) TLOG_ERROR("TavikAction {}: nil node", recipe);
    return node != nullptr;
}
} // namespace

void TavikAction::run(const Node& node, const Action& action) {
    if (node && action) node->runAction(action);
}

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
    node->setScale(0.5);
    return SKAction::sequence({easeOut(SKAction::scaleTo(1.05, 0.15)), easeIn(SKAction::scaleTo(1.0, 0.1))});
}

void TavikAction::pushBack(const Node& node) {
    run(node, actionOfPushBack(node));
}

TavikAction::Action TavikAction::actionOfPushBack(const Node& node) {
    if (!checkNode(node, "pushBack")) return nullptr;
    node->setScale(1);
    return SKAction::sequence({easeOut(SKAction::scaleTo(1.05, 0.1)), easeIn(SKAction::scaleTo(0, 0.15))});
}

void TavikAction::struggle(const Node& node) {
    if (!checkNode(node, "struggle")) return;
    node->setScale(0.7);
    node->runAction(
        SKAction::sequence({easeOut(SKAction::scaleTo(1.2, 0.2)), easeIn(SKAction::scaleTo(1.0, 0.15))}));
}

void TavikAction::repeatStruggle(const Node& node, double duration) {
    if (!checkNode(node, "repeatStruggle")) return;
    node->setScale(1);
    node->runAction(SKAction::repeatActionForever(SKAction::sequence(
        {easeOut(SKAction::scaleTo(1.05, duration)), easeIn(SKAction::scaleTo(1.0, duration))})));
}

void TavikAction::swing(const Node& node) {
    swing(node, 0);
}

void TavikAction::swing(const Node& node, std::int64_t count) {
    if (!checkNode(node, "swing")) return;
    auto swing = SKAction::sequence({easeOut(SKAction::rotateToAngle(-kSwingAngle, 0.8)),
                                     easeOut(SKAction::rotateToAngle(kSwingAngle, 0.8))});
    node->runAction(repeated(swing, count));
}

void TavikAction::swingAndStruggle(const Node& node, std::int64_t count) {
    if (!checkNode(node, "swingAndStruggle")) return;
    node->setScale(0.7);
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
    const CGPoint from = node->position();
    auto hop = SKTMoveEffect::effectWithNode(node, kHopDuration, from,
                                             CGPointMake(from.x + offset.x, from.y + offset.y));
    hop->setTimingFunction(EaseDampedBounce);
    auto pass =
        SKAction::sequence({SKActionSKTExtras::actionWithEffect(hop), SKAction::waitForDuration(interval)});
    node->runAction(repeated(pass, count));
}

TavikAction::Action TavikAction::actionOfBounceNode(const Node& node, CGPoint offset, double duration,
                                                    std::int64_t count) {
    if (!checkNode(node, "bounceNode")) return nullptr;
    const CGPoint from = node->position();
    auto hop = SKTMoveEffect::effectWithNode(node, duration, from,
                                             CGPointMake(from.x + offset.x, from.y + offset.y));
    hop->setTimingFunction(EaseDampedBounce);
    return repeated(SKActionSKTExtras::actionWithEffect(hop), count);
}

TavikAction::Action TavikAction::actionOfPressNode(const Node& node, double duration, std::int64_t count) {
    if (!checkNode(node, "pressNode")) return nullptr;
    std::vector<std::shared_ptr<SKAction>> beats;
    if (count > 0) {
        const double leg = duration / double(count) * 0.25;
        const CGPoint rest = CGPointMake(1, 1);
        for (std::int64_t i = 0; i < count; ++i) {
            const float a = EaseSineIn(1 - float(i) / float(count));
            const CGFloat sx = 1 + 0.2 * a;
            const CGFloat sy = 0.8 + 0.2 * (1 - a);
            beats.push_back(SKAction::sequence({
                scaleLeg(node, leg, rest, CGPointMake(sx, sy), EaseSineOut),
                scaleLeg(node, leg, CGPointMake(sx, sy), rest, EaseSineIn),
                scaleLeg(node, leg, rest, CGPointMake(sy, sx), EaseSineOut),
                scaleLeg(node, leg, CGPointMake(sy, sx), rest, EaseSineIn),
            }));
        }
    }
    return SKAction::sequence(std::move(beats));
}

TavikAction::Action TavikAction::actionOfScaleNode(const Node& node, double duration, std::int64_t count) {
    return actionOfScaleNode(node, duration, count, 0.8, 1.2);
}

TavikAction::Action TavikAction::actionOfScaleNode(const Node& node, double duration, std::int64_t count,
                                                   CGFloat minScale, CGFloat maxScale) {
    if (!checkNode(node, "scaleNode")) return nullptr;
    std::vector<std::shared_ptr<SKAction>> beats;
    if (count > 0) {
        const double leg = duration / double(count) * 0.25;
        const CGPoint rest = CGPointMake(1, 1);
        for (std::int64_t i = 0; i < count; ++i) {
            const float a = EaseSineIn(1 - float(i) / float(count));
            const CGFloat high = 1 + (maxScale - 1) * a;
            const CGFloat low = minScale + (1 - minScale) * (1 - a);
            beats.push_back(SKAction::sequence({
                scaleLeg(node, leg, rest, CGPointMake(high, high), EaseSineOut),
                scaleLeg(node, leg, CGPointMake(high, high), rest, EaseSineIn),
                scaleLeg(node, leg, rest, CGPointMake(low, low), EaseSineOut),
                scaleLeg(node, leg, CGPointMake(low, low), rest, EaseSineIn),
            }));
        }
    }
    return SKAction::sequence(std::move(beats));
}
