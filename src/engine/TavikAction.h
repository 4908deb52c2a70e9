#pragma once
// The engine's fixed vocabulary of motions as SpriteKit actions, so that every scene moves the same way.
// No state; all operations are class-level. Recipes come in pairs: actionOf... builds and returns the
// action, the same name without actionOf builds it and runs it on the node at once. Some builders change
// the node while building (the move-ins put it at their start; popup, pushBack and the struggles set its
// scale; shrinkNode sets its alpha), whether or not the action ever runs.

#include <cstdint>
#include <memory>

#include "platform/graphics/Geometry.h"
#include "platform/sprite/SKTTimingFunctions.h"

class SKAction;
class SKNode;

class TavikAction {
public:
    using Node = std::shared_ptr<SKNode>;
    using Action = std::shared_ptr<SKAction>;

    // Edge moves: defaults are 0.3 s and EaseBackOut. The move-ins start with the node's far edge on the
    // parent's edge (bottom: top edge on y = 0; left: right edge on x = 0; top and right: the near edge
    // on the main screen's bounds height or width); the move-outs end there. Only the move-ins move the
    // node while building.
    static void moveInFromBottom(const Node& node);
    static void moveInFromBottom(const Node& node, double duration);
    static void moveInFromBottom(const Node& node, double duration, const SKTTimingFunction& timingFunction);
    static Action actionOfMoveInFromBottom(const Node& node);
    static Action actionOfMoveInFromBottom(const Node& node, double duration);
    static Action actionOfMoveInFromBottom(const Node& node, double duration,
                                           const SKTTimingFunction& timingFunction);

    static void moveOutToBottom(const Node& node);
    static void moveOutToBottom(const Node& node, double duration);
    static void moveOutToBottom(const Node& node, double duration, const SKTTimingFunction& timingFunction);
    static Action actionOfMoveOutToBottom(const Node& node);
    static Action actionOfMoveOutToBottom(const Node& node, double duration);
    static Action actionOfMoveOutToBottom(const Node& node, double duration,
                                          const SKTTimingFunction& timingFunction);

    static void moveInFromTop(const Node& node);
    static void moveInFromTop(const Node& node, double duration);
    static void moveInFromTop(const Node& node, double duration, const SKTTimingFunction& timingFunction);
    static Action actionOfMoveInFromTop(const Node& node);
    static Action actionOfMoveInFromTop(const Node& node, double duration);
    static Action actionOfMoveInFromTop(const Node& node, double duration,
                                        const SKTTimingFunction& timingFunction);

    static void moveOutToTop(const Node& node);
    static void moveOutToTop(const Node& node, double duration);
    static void moveOutToTop(const Node& node, double duration, const SKTTimingFunction& timingFunction);
    static Action actionOfMoveOutToTop(const Node& node);
    static Action actionOfMoveOutToTop(const Node& node, double duration);
    static Action actionOfMoveOutToTop(const Node& node, double duration,
                                       const SKTTimingFunction& timingFunction);

    static void moveInFromLeft(const Node& node);
    static void moveInFromLeft(const Node& node, double duration);
    static void moveInFromLeft(const Node& node, double duration, const SKTTimingFunction& timingFunction);
    static Action actionOfMoveInFromLeft(const Node& node);
    static Action actionOfMoveInFromLeft(const Node& node, double duration);
    static Action actionOfMoveInFromLeft(const Node& node, double duration,
                                         const SKTTimingFunction& timingFunction);

    static void moveOutToLeft(const Node& node);
    static void moveOutToLeft(const Node& node, double duration);
    static void moveOutToLeft(const Node& node, double duration, const SKTTimingFunction& timingFunction);
    static Action actionOfMoveOutToLeft(const Node& node);
    static Action actionOfMoveOutToLeft(const Node& node, double duration);
    static Action actionOfMoveOutToLeft(const Node& node, double duration,
                                        const SKTTimingFunction& timingFunction);

    static void moveInFromRight(const Node& node);
    static void moveInFromRight(const Node& node, double duration);
    static void moveInFromRight(const Node& node, double duration, const SKTTimingFunction& timingFunction);
    static Action actionOfMoveInFromRight(const Node& node);
    static Action actionOfMoveInFromRight(const Node& node, double duration);
    static Action actionOfMoveInFromRight(const Node& node, double duration,
                                          const SKTTimingFunction& timingFunction);

    static void moveOutToRight(const Node& node);
    static void moveOutToRight(const Node& node, double duration);
    static void moveOutToRight(const Node& node, double duration, const SKTTimingFunction& timingFunction);
    static Action actionOfMoveOutToRight(const Node& node);
    static Action actionOfMoveOutToRight(const Node& node, double duration);
    static Action actionOfMoveOutToRight(const Node& node, double duration,
                                         const SKTTimingFunction& timingFunction);

    // Scale 0.5 -> 1.05 (0.15 s, ease-out) -> 1.0 (0.1 s, ease-in).
    static void popup(const Node& node);
    static Action actionOfPopup(const Node& node);
    // Scale 1 -> 1.05 (0.1 s, ease-out) -> 0 (0.15 s, ease-in); the node stays in its parent.
    static void pushBack(const Node& node);
    static Action actionOfPushBack(const Node& node);
    // Scale 0.7 -> 1.2 (0.2 s, ease-out) -> 1.0 (0.15 s, ease-in).
    static void struggle(const Node& node);
    // From scale 1, forever: 1.05 in `duration` (ease-out), 1.0 in `duration` (ease-in).
    static void repeatStruggle(const Node& node, double duration);
    // Rotate to -pi/8 then +pi/8, 0.8 s each (ease-out); count 0 (or less) swings forever.
    static void swing(const Node& node);
    static void swing(const Node& node, std::int64_t count);
    // From scale 0.7: `count` beats of scale 2.0/0.7 with rotation -pi/12/+pi/12 (0.4 s legs), then back to
    // scale 1 and angle 0 in 0.4 s; all ease-out.
    static void swingAndStruggle(const Node& node, std::int64_t count);
    // Alpha set to `alpha`, then forever: fade to 1 in `duration`, back to `alpha` in `duration`.
    static void shrinkNode(const Node& node, CGFloat alpha, double duration);

    // Hops: a 1.5 s move towards position + offset with EaseDampedBounce (three decaying hops that end back
    // at the position), then a wait of `interval` (8 s by default); `count` times, forever for count <= 0.
    static void bounceNode(const Node& node, CGPoint offset);
    static void bounceNode(const Node& node, CGPoint offset, std::int64_t count);
    static void bounceNode(const Node& node, CGPoint offset, std::int64_t count, double interval);
    // The same hop lasting `duration` with no wait, `count` times (forever for count <= 0); not run.
    static Action actionOfBounceNode(const Node& node, CGPoint offset, double duration, std::int64_t count);

    // Pulses lasting `duration` in all, `count` beats of four legs decaying in strength; an empty
    // sequence for count <= 0. Not run.
    // Squash and stretch: (1.2, 0.8) and (0.8, 1.2) at full strength.
    static Action actionOfPressNode(const Node& node, double duration, std::int64_t count);
    // Uniform: up to maxScale and down to minScale at full strength (0.8 and 1.2 by default).
    static Action actionOfScaleNode(const Node& node, double duration, std::int64_t count);
    static Action actionOfScaleNode(const Node& node, double duration, std::int64_t count, CGFloat minScale,
                                    CGFloat maxScale);

private:
    enum class Edge { Bottom, Top, Left, Right };
    static Action actionOfEdgeMove(const Node& node, Edge edge, bool moveIn, double duration,
                                   const SKTTimingFunction& timingFunction);
    static void run(const Node& node, const Action& action);
};
