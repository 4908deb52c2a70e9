/*
 * Builds actions as plain descriptions and works out their length, eased progress and reverse;
 * nothing here changes a node. The factories go through make() and then fill shared fields such as
 * x_, y_ and flag_, whose meaning depends on the kind. Where a kind has two axes, hasX_ and hasY_
 * tell which of them were given. Sequences, groups and repeats hold child actions, and duration()
 * and reversedAction() walk down through them.
 */
#include "platform/sprite/SKAction.h"

#include <algorithm>
#include <limits>

#include "platform/sprite/SKAudioSink.h"
#include "platform/sprite/SKPathTrack.h"

// A negative duration becomes 0, so the factories needn't check for it.
std::shared_ptr<SKAction> SKAction::make(Kind kind, double duration) {
    return std::make_shared<SKAction>(kind, std::max(0.0, duration));
}

std::shared_ptr<SKAction> SKAction::moveTo(CGPoint location, double duration) {
    auto a = make(Kind::MoveTo, duration);
    a->x_ = location.x;
    a->y_ = location.y;
    a->hasX_ = a->hasY_ = true;
    return a;
}

// Shares the kind of moveTo but marks x alone as given, which keeps the unused y_ from being taken
// for a target.
std::shared_ptr<SKAction> SKAction::moveToX(CGFloat x, double duration) {
    auto a = make(Kind::MoveTo, duration);
    a->x_ = x;
    a->hasX_ = true;
    return a;
}

std::shared_ptr<SKAction> SKAction::moveToY(CGFloat y, double duration) {
    auto a = make(Kind::MoveTo, duration);
    a->y_ = y;
    a->hasY_ = true;
    return a;
}

std::shared_ptr<SKAction> SKAction::moveBy(CGVector delta, double duration) {
    return moveByX(delta.dx, delta.dy, duration);
}

std::shared_ptr<SKAction> SKAction::moveByX(CGFloat deltaX, CGFloat y, double duration) {
    auto a = make(Kind::MoveBy, duration);
    a->x_ = deltaX;
    a->y_ = y;
    a->hasX_ = a->hasY_ = true;
    return a;
}

// The path is turned into a track once, here, and copies of the action share it, as it is const.
// flag_ holds asOffset for this kind.
std::shared_ptr<SKAction> SKAction::followPath(const CGPath& path, bool asOffset, bool orientToPath,
                                               double duration) {
    auto a = make(Kind::FollowPath, duration);
    a->track_ = std::make_shared<const SKPathTrack>(path);
    a->flag_ = asOffset;
    a->orientToPath_ = orientToPath;
    return a;
}

std::shared_ptr<SKAction> SKAction::scaleTo(CGFloat scale, double duration) {
    return scaleXTo(scale, scale, duration);
}

std::shared_ptr<SKAction> SKAction::scaleXTo(CGFloat xScale, CGFloat y, double duration) {
    auto a = make(Kind::ScaleTo, duration);
    a->x_ = xScale;
    a->y_ = y;
    a->hasX_ = a->hasY_ = true;
    return a;
}

// Marks only the x scale as given; the overload with two scales marks both.
std::shared_ptr<SKAction> SKAction::scaleXTo(CGFloat xScale, double duration) {
    auto a = make(Kind::ScaleTo, duration);
    a->x_ = xScale;
    a->hasX_ = true;
    return a;
}

std::shared_ptr<SKAction> SKAction::scaleYTo(CGFloat yScale, double duration) {
    auto a = make(Kind::ScaleTo, duration);
    a->y_ = yScale;
    a->hasY_ = true;
    return a;
}

std::shared_ptr<SKAction> SKAction::scaleBy(CGFloat scale, double duration) {
    return scaleXBy(scale, scale, duration);
}

std::shared_ptr<SKAction> SKAction::scaleXBy(CGFloat xScale, CGFloat y, double duration) {
    auto a = make(Kind::ScaleBy, duration);
    a->x_ = xScale;
    a->y_ = y;
    a->hasX_ = a->hasY_ = true;
    return a;
}

// The angle is kept in x_, and flag_ says whether to turn by the shortest arc.
std::shared_ptr<SKAction> SKAction::rotateToAngle(CGFloat radians, double duration, bool shortestUnitArc) {
    auto a = make(Kind::RotateTo, duration);
    a->x_ = radians;
    a->flag_ = shortestUnitArc;
    return a;
}

std::shared_ptr<SKAction> SKAction::rotateByAngle(CGFloat radians, double duration) {
    auto a = make(Kind::RotateBy, duration);
    a->x_ = radians;
    return a;
}

std::shared_ptr<SKAction> SKAction::fadeAlphaTo(CGFloat alpha, double duration) {
    auto a = make(Kind::FadeAlphaTo, duration);
    a->x_ = alpha;
    return a;
}

// Despite its name, factor is treated as an amount to add: reversedAction() negates it, where a
// true factor like that of scaleBy is inverted.
std::shared_ptr<SKAction> SKAction::fadeAlphaBy(CGFloat factor, double duration) {
    auto a = make(Kind::FadeAlphaBy, duration);
    a->x_ = factor;
    return a;
}

std::shared_ptr<SKAction> SKAction::fadeInWithDuration(double duration) {
    return fadeAlphaTo(1, duration);
}

std::shared_ptr<SKAction> SKAction::fadeOutWithDuration(double duration) {
    return fadeAlphaTo(0, duration);
}

std::shared_ptr<SKAction> SKAction::resizeToWidth(CGFloat width, CGFloat height, double duration) {
    auto a = make(Kind::ResizeTo, duration);
    a->x_ = width;
    a->y_ = height;
    a->hasX_ = a->hasY_ = true;
    return a;
}

std::shared_ptr<SKAction> SKAction::hide() {
    return make(Kind::Hide, 0);
}

std::shared_ptr<SKAction> SKAction::unhide() {
    return make(Kind::Unhide, 0);
}

std::shared_ptr<SKAction> SKAction::waitForDuration(double duration) {
    return make(Kind::Wait, duration);
}

// A negative range counts as 0. duration() reports the plain duration and leaves the range out.
std::shared_ptr<SKAction> SKAction::waitForDuration(double duration, double range) {
    auto a = make(Kind::Wait, duration);
    a->range_ = std::max(0.0, range);
    return a;
}

// Null entries are removed first, because duration() and reversedAction() use the children without
// checking them. The stored duration stays 0, as the real one is worked out from the children.
std::shared_ptr<SKAction> SKAction::sequence(std::vector<std::shared_ptr<SKAction>> actions) {
    auto a = make(Kind::Sequence, 0);
    std::erase(actions, nullptr);
    a->children_ = std::move(actions);
    return a;
}

// Drops null entries for the same reason as sequence(); its length is that of the longest child.
std::shared_ptr<SKAction> SKAction::group(std::vector<std::shared_ptr<SKAction>> actions) {
    auto a = make(Kind::Group, 0);
    std::erase(actions, nullptr);
    a->children_ = std::move(actions);
    return a;
}

// A null action gives a repeat without children, which lasts 0 whatever the count.
std::shared_ptr<SKAction> SKAction::repeatAction(const std::shared_ptr<SKAction>& action, std::size_t count) {
    auto a = make(Kind::Repeat, 0);
    if (action) {
        a->children_.push_back(action);
    }
    a->count_ = count;
    return a;
}

std::shared_ptr<SKAction> SKAction::repeatActionForever(const std::shared_ptr<SKAction>& action) {
    // The count of 0 has no effect on the length, since duration() looks at forever_ before it
    // uses the count.
    auto a = repeatAction(action, 0);
    a->forever_ = true;
    return a;
}

std::shared_ptr<SKAction> SKAction::runBlock(std::function<void()> block) {
    auto a = make(Kind::RunBlock, 0);
    a->block_ = std::move(block);
    return a;
}

std::shared_ptr<SKAction> SKAction::performSelector(std::function<void()> selectorOnTarget) {
    return runBlock(std::move(selectorOnTarget));
}

std::shared_ptr<SKAction> SKAction::customActionWithDuration(double duration,
                                                             std::function<void(SKNode&, CGFloat)> block) {
    auto a = make(Kind::CustomAction, duration);
    a->customBlock_ = std::move(block);
    return a;
}

// The sound is preloaded when the action is made, if there is an audio sink by then. The action's
// own duration is 0 even when it is to wait for the sound; flag_ carries that wish.
std::shared_ptr<SKAction> SKAction::playSoundFileNamed(const std::string& name, bool waitForCompletion) {
    auto a = make(Kind::PlaySound, 0);
    a->name_ = name;
    a->flag_ = waitForCompletion;
    if (auto sink = SKAudioSink::shared()) sink->preloadSoundFileNamed(name);
    return a;
}

std::shared_ptr<SKAction> SKAction::animateWithTextures(std::vector<std::shared_ptr<SKTexture>> textures,
                                                        double timePerFrame) {
    return animateWithTextures(std::move(textures), timePerFrame, false, false);
}

std::shared_ptr<SKAction> SKAction::animateWithTextures(std::vector<std::shared_ptr<SKTexture>> textures,
                                                        double timePerFrame, bool resize, bool restore) {
    // The length is the frame time times the number of textures: 8 textures at 0.1 last 0.8. It
    // has to be computed before the textures are moved away below.
    auto a = make(Kind::AnimateTextures, std::max(0.0, timePerFrame) * double(textures.size()));
    // Keeps the time per frame, limited to 0 or more just as in the total.
    a->x_ = std::max(0.0, timePerFrame);
    a->textures_ = std::move(textures);
    a->flag_ = resize;
    a->restore_ = restore;
    return a;
}

std::shared_ptr<SKAction> SKAction::setTexture(const std::shared_ptr<SKTexture>& texture, bool resize) {
    auto a = make(Kind::SetTexture, 0);
    // A null texture is kept as an entry, so the list holds one element in either case.
    a->textures_.push_back(texture);
    a->flag_ = resize;
    return a;
}

std::shared_ptr<SKAction> SKAction::colorizeWithColor(const UIColor& color, CGFloat colorBlendFactor,
                                                      double duration) {
    auto a = make(Kind::Colorize, duration);
    a->color_ = color;
    // Tells this form from colorizeWithColorBlendFactor, which gives a blend factor but no color.
    a->hasColor_ = true;
    a->x_ = colorBlendFactor;
    return a;
}

std::shared_ptr<SKAction> SKAction::colorizeWithColorBlendFactor(CGFloat colorBlendFactor, double duration) {
    auto a = make(Kind::Colorize, duration);
    a->x_ = colorBlendFactor;
    return a;
}

std::shared_ptr<SKAction> SKAction::removeFromParent() {
    return make(Kind::RemoveFromParent, 0);
}

std::shared_ptr<SKAction> SKAction::speedTo(CGFloat speed, double duration) {
    auto a = make(Kind::Speed, duration);
    a->x_ = speed;
    return a;
}

std::shared_ptr<SKAction> SKAction::applyForce(CGVector force, double duration) {
    auto a = make(Kind::ApplyForce, duration);
    a->x_ = force.dx;
    a->y_ = force.dy;
    a->hasX_ = a->hasY_ = true;
    return a;
}

// The length at the action's own speed of 1; a sequence or group applies the speeds of its direct
// children. For composite kinds it is worked out anew on each call.
double SKAction::duration() const {
    switch (kind_) {
    case Kind::Sequence: {
        double total = 0;
        for (const auto& c : children_) {
            // A child of 1 second at speed 2 and one of 3 seconds at speed 1 add up to 0.5 + 3 =
            // 3.5. A speed of 0 or less counts as 1, which avoids a division by zero.
            total += c->duration() / (c->speed() > 0 ? c->speed() : 1);
        }
        return total;
    }
    case Kind::Group: {
        double longest = 0;
        for (const auto& c : children_) {
            longest = std::max(longest, c->duration() / (c->speed() > 0 ? c->speed() : 1));
        }
        return longest;
    }
    case Kind::Repeat:
        // Tested before forever_, so an endless repeat of nothing lasts 0 and not infinity.
        if (children_.empty()) {
            return 0;
        }
        if (forever_) {
            // The infinity carries upward: a sequence or group that contains this repeat is
            // infinite as well.
            return std::numeric_limits<double>::infinity();
        }
        return double(count_) * children_.front()->duration();
    default:
        return duration_;
    }
}

// Maps linear progress to eased progress, with 0 and 1 left where they are. Input outside 0 to 1
// is clamped first.
double SKAction::timingModeValue(SKActionTimingMode mode, double t) {
    t = std::clamp(t, 0.0, 1.0);
    switch (mode) {
    case SKActionTimingMode::EaseIn:
        // Slow start: halfway through the time, 0.25 of the way is done.
        return t * t;
    case SKActionTimingMode::EaseOut:
        // The mirror image of EaseIn: halfway through the time, 0.75 of the way is done.
        return 1 - (1 - t) * (1 - t);
    case SKActionTimingMode::EaseInEaseOut:
        // The two halves meet at 0.5. A t of 0.25 gives 0.125 and 0.75 gives 0.875.
        return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
    case SKActionTimingMode::Linear:
        break;
    }
    return t;
}

// A custom timing function takes precedence over the timing mode. Its input is clamped but its
// result is not, so it may go beyond 0 to 1 for an overshoot.
double SKAction::progressAt(double t) const {
    if (timingFunction_) {
        return timingFunction_(float(std::clamp(t, 0.0, 1.0)));
    }
    return timingModeValue(timingMode_, t);
}

// Copies the fields but shares the children, the track and the textures with the original, so a
// change to a child would show in both.
std::shared_ptr<SKAction> SKAction::copy() const {
    return std::make_shared<SKAction>(*this);
}

// Starts from a copy, so anything not changed below, such as the duration, carries over. Kinds
// without a case of their own, such as MoveTo or Wait, keep their values and differ at most in the
// timing mode.
std::shared_ptr<SKAction> SKAction::reversedAction() const {
    auto r = copy();
    switch (kind_) {
    case Kind::MoveBy:
    case Kind::ApplyForce:
        r->x_ = -x_;
        r->y_ = -y_;
        break;
    case Kind::RotateBy:
        r->x_ = -x_;
        break;
    case Kind::FollowPath:
        if (track_) {
            // Puts a new track in the copy, because the old one is shared with the original.
            r->track_ = std::make_shared<const SKPathTrack>(track_->reversed());
        }
        break;
    case Kind::ScaleBy:
        // Undoes a scale by its inverse: 2 becomes 0.5. A factor of 0 has no inverse and stays 0.
        r->x_ = x_ != 0 ? 1 / x_ : 0;
        r->y_ = y_ != 0 ? 1 / y_ : 0;
        break;
    case Kind::FadeAlphaBy:
        r->x_ = -x_;
        break;
    case Kind::Sequence:
        // Both the order and the children are reversed: move by 10, then rotate by 1 becomes
        // rotate by -1, then move by -10.
        r->children_.clear();
        for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
            r->children_.push_back((*it)->reversedAction());
        }
        break;
    case Kind::Group:
    case Kind::Repeat:
        for (auto& c : r->children_) {
            // Replaces the pointer in the copy's list and leaves the shared child untouched. The
            // order stays, since the children of a group have none and a repeat has a single
            // child.
            c = c->reversedAction();
        }
        break;
    case Kind::AnimateTextures:
        std::reverse(r->textures_.begin(), r->textures_.end());
        break;
    default:
        break;
    }
    // Easing is swapped so that the reverse looks like the action played backwards: a slow start
    // becomes a slow end. Linear and EaseInEaseOut are symmetric and stay, and a custom timing
    // function is carried over unchanged.
    if (timingMode_ == SKActionTimingMode::EaseIn) {
        r->timingMode_ = SKActionTimingMode::EaseOut;
    } else if (timingMode_ == SKActionTimingMode::EaseOut) {
        r->timingMode_ = SKActionTimingMode::EaseIn;
    }
    return r;
}
