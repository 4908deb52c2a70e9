/*
 * Describes a change of scene as plain data: kind, duration, colour, direction and two pause
 * flags. SKView keeps the object for as long as the transition runs and reads the duration and
 * flags again on each frame, so a flag changed midway takes effect on the next one.
 */
#pragma once
// How one scene replaces another. Every kind is drawn as a cross-fade over its duration.

#include <memory>

#include "platform/graphics/UIColor.h"

enum class SKTransitionDirection { Up, Down, Right, Left };

class SKTransition {
public:
    enum class Kind { CrossFade, Fade, Push, MoveIn, Reveal, Flip, Doorway };

    static std::shared_ptr<SKTransition> crossFadeWithDuration(double seconds);
    static std::shared_ptr<SKTransition> fadeWithDuration(double seconds);
    static std::shared_ptr<SKTransition> fadeWithColor(const UIColor& color, double seconds);
    static std::shared_ptr<SKTransition> pushWithDirection(SKTransitionDirection direction, double seconds);
    static std::shared_ptr<SKTransition> moveInWithDirection(SKTransitionDirection direction, double seconds);
    static std::shared_ptr<SKTransition> revealWithDirection(SKTransitionDirection direction, double seconds);
    static std::shared_ptr<SKTransition> flipHorizontalWithDuration(double seconds);
    static std::shared_ptr<SKTransition> doorwayWithDuration(double seconds);

    Kind kind() const { return kind_; }
    double duration() const { return duration_; }
    const UIColor& color() const { return color_; }
    SKTransitionDirection direction() const { return direction_; }
    bool pausesIncomingScene() const { return pausesIncomingScene_; }
    void setPausesIncomingScene(bool pauses) { pausesIncomingScene_ = pauses; }
    bool pausesOutgoingScene() const { return pausesOutgoingScene_; }
    void setPausesOutgoingScene(bool pauses) { pausesOutgoingScene_ = pauses; }

    // Negative and NaN durations become 0, as neither compares greater than 0. SKView treats 0 as
    // a request to switch at once, which also keeps it from dividing by zero when it computes
    // progress.
    SKTransition(Kind kind, double duration) : kind_(kind), duration_(duration > 0 ? duration : 0) {}

private:
    Kind kind_;
    double duration_;
    UIColor color_ = UIColor::blackColor();
    SKTransitionDirection direction_ = SKTransitionDirection::Left;
    // By default both scenes stand still until the transition ends; clearing a flag lets SKView
    // advance that scene meanwhile.
    bool pausesIncomingScene_ = true;
    bool pausesOutgoingScene_ = true;
};
