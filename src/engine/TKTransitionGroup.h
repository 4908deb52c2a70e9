#pragma once
// Sprites that enter or leave a screen as one staggered group. Each sprite has a rank from 0 to rankNum;
// with w = durationPerRank and n = rankNum, rank r waits w x r and then moves for w x (n - r), so every
// sprite of the group arrives (or is gone) at w x n. Build the group while the nodes stand at their final
// places; enter() always starts from those recorded places, leave() from wherever the nodes are, and
// leaves them in their parents. Calling either again while motions run adds new motions beside them.
//
// Styles, the same numbers for entering and leaving:
//   0 (and any number outside 1...5)  in from / out to the left edge   (TavikAction's edge moves)
//   1 right   2 top   3 bottom
//   4  alpha 0 -> 1 / 1 -> 0 (QTNFadeEffect)
//   5  y scale 0 -> 1 / 1 -> 0 with x scale 1 (the sprite unfolds / folds away)
// The edge move-ins put the node off the edge at once; the fade and fold leave the node as it is until
// their tween starts after the delay.
//
//     TKTransitionGroup buttons;
//     buttons.setDuration(0.6, 2);
//     buttons.addNode(play, 0);
//     buttons.addNode(settings, 1);
//     buttons.enter();

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/TKTransitionItem.h"
#include "platform/sprite/SKTTimingFunctions.h"

class SKAction;
class SKSpriteNode;

class TKTransitionGroup {
public:
    using Node = std::shared_ptr<SKSpriteNode>;

    static constexpr double kDefaultDurationPerRank = 0.3;

    TKTransitionGroup();

    // The total duration D (seconds) spread over ranks 0...n: durationPerRank = D / n. A rank count of 0 or
    // less is refused (logged) and the group keeps its timing.
    void setDuration(double duration, std::int64_t rankNum);
    // At rank 0.
    void addNode(const Node& node);
    // Records the node with its current position; a rank above rankNum (or below 0) is refused, logged.
    void addNode(const Node& node, std::int64_t rank);

    void enter();
    void leave();

    const std::vector<TKTransitionItem>& items() const { return items_; }
    double durationPerRank() const { return durationPerRank_; }
    std::int64_t rankNum() const { return rankNum_; }
    std::int64_t entryStyle() const { return entryStyle_; }
    void setEntryStyle(std::int64_t style) { entryStyle_ = style; }
    std::int64_t leaveStyle() const { return leaveStyle_; }
    void setLeaveStyle(std::int64_t style) { leaveStyle_ = style; }
    // Paces every motion; EaseLinear unless set.
    const SKTTimingFunction& timingFunction() const { return timingFunction_; }
    void setTimingFunction(SKTTimingFunction function) { timingFunction_ = std::move(function); }

private:
    void start(bool entering);
    std::shared_ptr<SKAction> motion(const Node& node, bool entering, double duration) const;

    std::vector<TKTransitionItem> items_;
    double durationPerRank_ = kDefaultDurationPerRank;
    std::int64_t rankNum_ = 1;
    std::int64_t entryStyle_ = 0;
    std::int64_t leaveStyle_ = 0;
    SKTTimingFunction timingFunction_;
};
