/*
 * Plays one action tree on a node, a slice of time per call. Each update scales the time by the
 * action's speed, reads the node's start values on the first run, then either drives the children
 * or turns elapsed time into progress for apply, ending with finish. A result of zero or more is
 * unused time, which a parent hands to the next child within the same frame; a negative result
 * means the action still holds the node. All instances of a tree share one cancelled flag, so a
 * stop set at the root is seen by every child.
 */
#include "platform/sprite/SKActionInstance.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/core/Random.h"
#include "platform/sprite/SKAction.h"
#include "platform/sprite/SKAudioSink.h"
#include "platform/sprite/SKNode.h"
#include "platform/sprite/SKPathTrack.h"
#include "platform/sprite/SKPhysicsBody.h"
#include "platform/sprite/SKSpriteNode.h"
#include "platform/sprite/SKTexture.h"

namespace {
// Frame times are sums of 1/60 steps; an action counts as finished within this margin so that a
// 1-second action ends on the 60th frame and not one frame late.
constexpr double kTimeEpsilon = 1e-9;

// Straight-line blend, so lerp(10, 20, 0.25) gives 12.5. Progress is not clamped: a timing
// function that overshoots 1 carries the value past its target.
CGFloat lerp(CGFloat a, CGFloat b, double p) {
    return a + (b - a) * p;
}
} // namespace

SKActionInstance::SKActionInstance(std::shared_ptr<const SKAction> action)
    : SKActionInstance(std::move(action), std::make_shared<bool>(false)) {}

SKActionInstance::SKActionInstance(std::shared_ptr<const SKAction> action, std::shared_ptr<bool> cancelled)
    : action_(std::move(action)), cancelled_(std::move(cancelled)) {}

// Passes on the flag itself, not its current value, so a later cancel on the root also stops this
// child. The constructor is private, which std::make_unique could not call.
std::unique_ptr<SKActionInstance> SKActionInstance::makeChild(const std::shared_ptr<SKAction>& action) const {
    return std::unique_ptr<SKActionInstance>(new SKActionInstance(action, cancelled_));
}

SKActionInstance::~SKActionInstance() = default;

// Runs at the first update rather than at construction, so a later step of a sequence begins from
// wherever the earlier steps left the node. The duration is copied because waits and sounds
// replace it with their own.
void SKActionInstance::start(SKNode& node) {
    started_ = true;
    const SKAction& a = *action_;
    duration_ = a.duration();
    auto* sprite = dynamic_cast<SKSpriteNode*>(&node);
    switch (a.kind()) {
    case SKAction::Kind::MoveTo:
    case SKAction::Kind::FollowPath:
        startX_ = node.position().x;
        startY_ = node.position().y;
        break;
    case SKAction::Kind::ScaleTo:
    case SKAction::Kind::ScaleBy:
        startX_ = node.xScale();
        startY_ = node.yScale();
        break;
    case SKAction::Kind::RotateTo: {
        startX_ = node.zRotation();
        // startY_ holds the turn to make, not a coordinate. With the flag set, remainder brings it
        // to within half a turn either way: from 0 to 3π/2 it becomes -π/2, a quarter turn
        // backwards.
        CGFloat delta = a.x() - startX_;
        if (a.flag()) {
            delta = std::remainder(delta, 2 * std::numbers::pi);
        }
        startY_ = delta;
        break;
    }
    case SKAction::Kind::FadeAlphaTo:
        startX_ = node.alpha();
        break;
    case SKAction::Kind::Speed:
        startX_ = node.speed();
        break;
    case SKAction::Kind::ResizeTo:
        if (sprite) {
            startX_ = sprite->size().width;
            startY_ = sprite->size().height;
        }
        break;
    case SKAction::Kind::Colorize:
        if (sprite) {
            startColor_ = sprite->color();
            startBlend_ = sprite->colorBlendFactor();
        }
        break;
    case SKAction::Kind::AnimateTextures:
        if (sprite) {
            startTexture_ = sprite->texture();
            startX_ = sprite->size().width;
            startY_ = sprite->size().height;
        }
        break;
    case SKAction::Kind::Wait:
        if (a.range() > 0) {
            // Shifts the wait by a fresh draw: duration 2 and range 1 with a draw of 0.75 give
            // 2.25 seconds. The clamp matters when the range is more than twice the duration.
            duration_ = std::max(0.0, duration_ + (Random::uniformReal() - 0.5) * a.range());
        }
        break;
    case SKAction::Kind::PlaySound: {
        double length = 0;
        if (auto sink = SKAudioSink::shared()) {
            length = sink->playSoundFileNamed(a.soundName());
        }
        // The sound has already been started above. Without the flag the action ends in this same
        // update; with it, the reported length becomes the duration, and a length of 0 also ends
        // it at once.
        duration_ = a.flag() ? std::max(0.0, length) : 0;
        break;
    }
    case SKAction::Kind::Sequence:
        index_ = 0;
        if (!a.actions().empty()) {
            // Only the first step is made here; updateSequence makes each later one when its turn
            // comes.
            children_.push_back(makeChild(a.actions().front()));
        }
        break;
    case SKAction::Kind::Group:
        for (const auto& child : a.actions()) {
            children_.push_back(makeChild(child));
        }
        childDone_.assign(children_.size(), false);
        break;
    case SKAction::Kind::Repeat:
        iteration_ = 0;
        // A repeat with no action or a count of zero gets no child, which updateRepeat reads as
        // already finished.
        if (!a.actions().empty() && (a.forever() || a.count() > 0)) {
            children_.push_back(makeChild(a.actions().front()));
        }
        break;
    default:
        break;
    }
}

void SKActionInstance::followPath(SKNode& node, double p) {
    const SKAction& a = *action_;
    const auto& track = a.track();
    if (!track || track->isEmpty()) return;
    // Progress is taken as a share of the whole length: at 0.25 on a track 200 long the node
    // stands 50 along it.
    const double distance = track->length() * p;
    CGPoint pos = track->pointAtDistance(distance);
    if (a.flag()) pos = CGPointMake(startX_ + pos.x, startY_ + pos.y);
    node.setPosition(pos);
    if (a.orientToPath()) node.setZRotation(track->angleAtDistance(distance));
}

void SKActionInstance::colorize(SKSpriteNode& sprite, double p) {
    const SKAction& a = *action_;
    // Without a colour only the blend factor moves, towards the value held in x.
    if (a.hasColor()) {
        const UIColor& to = a.color();
        sprite.setColor(
            UIColor(lerp(startColor_.red(), to.red(), p), lerp(startColor_.green(), to.green(), p),
                    lerp(startColor_.blue(), to.blue(), p), lerp(startColor_.alpha(), to.alpha(), p)));
    }
    sprite.setColorBlendFactor(lerp(startBlend_, a.x(), p));
}

// Sets the texture the elapsed time reaches, and only when it changes.
void SKActionInstance::showFrameTexture(SKSpriteNode& sprite, double p) {
    const SKAction& a = *action_;
    if (a.textures().empty()) return;
    const int n = int(a.textures().size());
    int frame = n - 1;
    // x is the time per frame, so 0.25 seconds at 0.1 each shows frame 2. The margin is needed
    // because 0.3 / 0.1 falls just below 3 in floating point and would show the earlier frame.
    // Frames follow elapsed time, not eased progress; full progress selects the last one.
    if (a.x() > 0 && p < 1) frame = std::min(n - 1, int(std::floor(elapsed_ / a.x() + kTimeEpsilon)));
    if (frame == lastFrame_) return;
    lastFrame_ = frame;
    const auto& texture = a.textures()[std::size_t(frame)];
    sprite.setTexture(texture);
    if (a.flag() && texture) sprite.setSize(texture->size());
}

void SKActionInstance::apply(SKNode& node, double p) {
    const SKAction& a = *action_;
    auto* sprite = dynamic_cast<SKSpriteNode*>(&node);
    // Progress gained since the previous call, used by the kinds that add to the current value. A
    // move by 100 seen at progress 0.25 and then 0.5 adds 25 each time, so the steps sum to the
    // total whatever the frame rate.
    const double dp = p - lastProgress_;
    switch (a.kind()) {
    case SKAction::Kind::MoveTo: {
        // Starts from the current position so that an axis without a target stays free for other
        // actions to move.
        CGPoint pos = node.position();
        if (a.hasX()) {
            pos.x = lerp(startX_, a.x(), p);
        }
        if (a.hasY()) {
            pos.y = lerp(startY_, a.y(), p);
        }
        node.setPosition(pos);
        break;
    }
    case SKAction::Kind::MoveBy: {
        // Applied as a change, so that moves running together add up.
        const CGPoint pos = node.position();
        node.setPosition(CGPointMake(pos.x + a.x() * dp, pos.y + a.y() * dp));
        break;
    }
    case SKAction::Kind::FollowPath:
        followPath(node, p);
        break;
    case SKAction::Kind::ScaleTo:
        if (a.hasX()) {
            node.setXScale(lerp(startX_, a.x(), p));
        }
        if (a.hasY()) {
            node.setYScale(lerp(startY_, a.y(), p));
        }
        break;
    case SKAction::Kind::ScaleBy:
        // Worked out from the start scale, so it overwrites scale changes made meanwhile instead
        // of adding to them. A start scale of 2 and a factor of 3 give 4 at half progress.
        node.setXScale(startX_ * lerp(1, a.x(), p));
        node.setYScale(startY_ * lerp(1, a.y(), p));
        break;
    case SKAction::Kind::RotateTo:
        node.setZRotation(startX_ + startY_ * p);
        break;
    case SKAction::Kind::RotateBy:
        node.setZRotation(node.zRotation() + a.x() * dp);
        break;
    case SKAction::Kind::FadeAlphaTo:
        node.setAlpha(lerp(startX_, a.x(), p));
        break;
    case SKAction::Kind::FadeAlphaBy:
        node.setAlpha(node.alpha() + a.x() * dp);
        break;
    case SKAction::Kind::Speed:
        node.setSpeed(lerp(startX_, a.x(), p));
        break;
    case SKAction::Kind::ResizeTo:
        if (sprite) {
            sprite->setSize(CGSizeMake(lerp(startX_, a.x(), p), lerp(startY_, a.y(), p)));
        }
        break;
    case SKAction::Kind::Colorize:
        if (sprite) colorize(*sprite, p);
        break;
    case SKAction::Kind::AnimateTextures:
        if (sprite) showFrameTexture(*sprite, p);
        break;
    case SKAction::Kind::ApplyForce:
        // Evaluated once a frame, before the frame's physics step, and the force acts on that step only: the
        // frames that start inside the duration push, the one that reaches its end no more.
        if (const auto& body = node.physicsBody(); body && elapsed_ < duration_ - kTimeEpsilon) {
            body->applyForce(CGVectorMake(a.x(), a.y()));
        }
        break;
    case SKAction::Kind::CustomAction:
        if (a.customBlock()) {
            // The time is capped at the duration, so the block's last call gets exactly that
            // value, and a zero-length action passes 0.
            a.customBlock()(node, CGFloat(std::min(elapsed_, duration_)));
        }
        break;
    default:
        break;
    }
    // Must come after the switch, since the next call measures its change from here.
    lastProgress_ = p;
}

// Carries out the kinds whose whole effect happens at the end. done_ is set before any block runs,
// so an update nested inside that block returns at once instead of running it again.
void SKActionInstance::finish(SKNode& node) {
    done_ = true;
    const SKAction& a = *action_;
    switch (a.kind()) {
    case SKAction::Kind::RunBlock:
        if (a.block()) {
            a.block()();
        }
        break;
    case SKAction::Kind::SetTexture:
        if (auto* sprite = dynamic_cast<SKSpriteNode*>(&node)) {
            const auto& texture = a.textures().front();
            sprite->setTexture(texture);
            if (a.flag() && texture) {
                sprite->setSize(texture->size());
            }
        }
        break;
    case SKAction::Kind::AnimateTextures:
        if (a.restore()) {
            if (auto* sprite = dynamic_cast<SKSpriteNode*>(&node)) {
                // Replaces the last frame that apply set just before. The size is put back only if
                // the animation was changing it.
                sprite->setTexture(startTexture_);
                if (a.flag()) {
                    sprite->setSize(CGSizeMake(startX_, startY_));
                }
            }
        }
        break;
    case SKAction::Kind::Hide:
        node.setHidden(true);
        break;
    case SKAction::Kind::Unhide:
        node.setHidden(false);
        break;
    case SKAction::Kind::RemoveFromParent:
        node.removeFromParent();
        break;
    default:
        break;
    }
}

double SKActionInstance::update(SKNode& node, double dt) {
    if (done_) {
        return dt;
    }
    if (*cancelled_) {
        // Reports a cancelled action as still running, so that a parent sequence does not go on to
        // its next step.
        return -1;
    }
    const CGFloat speed = action_->speed();
    // At zero or negative speed no time passes, but the start values are still captured on the
    // first update.
    if (speed <= 0) {
        if (!started_) {
            start(node);
        }
        return -1;
    }
    // Children and elapsed time work in the action's own time, and the leftover is converted back
    // on return. At speed 2, a dt of 0.1 becomes 0.2 here, and 0.06 left over is returned as 0.03.
    double local = dt * speed;
    if (!started_) {
        start(node);
    }
    double left;
    switch (action_->kind()) {
    case SKAction::Kind::Sequence:
        left = updateSequence(node, local);
        break;
    case SKAction::Kind::Group:
        left = updateGroup(node, local);
        break;
    case SKAction::Kind::Repeat:
        left = updateRepeat(node, local);
        break;
    default:
        // An instant action takes full progress directly, without the timing function, and returns
        // all its time.
        if (duration_ <= kTimeEpsilon) {
            apply(node, 1);
            left = local;
        } else {
            elapsed_ += local;
            if (elapsed_ >= duration_ - kTimeEpsilon) {
                // With 0.95 elapsed, 0.1 more and a duration of 1, 0.05 is left. The clamp covers
                // an end reached within the margin but slightly early, where a negative leftover
                // would read as still running.
                left = std::max(0.0, elapsed_ - duration_);
                elapsed_ = duration_;
                apply(node, action_->progressAt(1.0));
            } else {
                apply(node, action_->progressAt(elapsed_ / duration_));
                left = -1;
            }
        }
        if (left >= 0) {
            finish(node);
        }
        break;
    }
    if (left < 0) {
        return -1;
    }
    done_ = true;
    return left / speed;
}

double SKActionInstance::updateSequence(SKNode& node, double dt) {
    const auto& actions = action_->actions();
    double remaining = dt;
    while (index_ < actions.size()) {
        // children_ holds just the current step. If it needs 0.04 of a 0.1 slice, the loop gives
        // the other 0.06 to the next step in the same frame.
        const double left = children_.back()->update(node, remaining);
        if (left < 0) {
            return -1;
        }
        // The step that just finished may have cancelled the tree from its block, so the next one
        // must not be made.
        if (*cancelled_) {
            return -1;
        }
        remaining = left;
        ++index_;
        children_.clear();
        if (index_ < actions.size()) {
            children_.push_back(makeChild(actions[index_]));
        }
    }
    return remaining;
}

double SKActionInstance::updateGroup(SKNode& node, double dt) {
    double minLeft = dt;
    bool running = false;
    for (std::size_t i = 0; i < children_.size(); ++i) {
        if (childDone_[i]) {
            continue;
        }
        // Children run side by side, so each gets the full slice. The group's leftover is the
        // smallest among those ending now: 0.02 and 0.07 give 0.02, as the longest child decides
        // the end.
        const double left = children_[i]->update(node, dt);
        if (left < 0) {
            running = true;
        } else {
            childDone_[i] = true;
            minLeft = std::min(minLeft, left);
        }
    }
    return running ? -1 : minLeft;
}

double SKActionInstance::updateRepeat(SKNode& node, double dt) {
    if (children_.empty()) {
        return dt;
    }
    const auto& child = action_->actions().front();
    double remaining = dt;
    for (;;) {
        const double left = children_.front()->update(node, remaining);
        if (left < 0) {
            return -1;
        }
        if (*cancelled_) {
            return -1;
        }
        ++iteration_;
        if (!action_->forever() && iteration_ >= action_->count()) {
            return left;
        }
        const bool consumedNothing = left >= remaining && child->duration() <= kTimeEpsilon;
        // A fresh instance reads new start values and draws a new random wait for each round.
        // Rounds go on within one update while time remains, and a counted repeat of an instant
        // action does all its rounds here.
        children_.front() = makeChild(child);
        remaining = left;
        if (consumedNothing && action_->forever()) {
            // An endless repeat of an instant action runs once per frame, not without end.
            return -1;
        }
    }
}
