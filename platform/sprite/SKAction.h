#pragma once
// Actions: immutable descriptions of a change over time. Running one on a node makes a private running
// copy (SKActionInstance), so one action may run on many nodes at once.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Geometry.h"
#include "platform/graphics/UIColor.h"

class CGPath;
class SKNode;
class SKPathTrack;
class SKTexture;

enum class SKActionTimingMode { Linear = 0, EaseIn = 1, EaseOut = 2, EaseInEaseOut = 3 };

// Normalised time (0...1) to progress.
using SKActionTimingFunction = std::function<float(float)>;

class SKAction {
public:
    enum class Kind {
        MoveTo,
        MoveBy,
        FollowPath,
        ScaleTo,
        ScaleBy,
        RotateTo,
        RotateBy,
        FadeAlphaTo,
        FadeAlphaBy,
        ResizeTo,
        Wait,
        Sequence,
        Group,
        Repeat,
        RunBlock,
        CustomAction,
        PlaySound,
        AnimateTextures,
        SetTexture,
        Colorize,
        RemoveFromParent,
        Hide,
        Unhide,
        Speed,
        ApplyForce
    };

    static std::shared_ptr<SKAction> moveTo(CGPoint location, double duration);
    static std::shared_ptr<SKAction> moveToX(CGFloat x, double duration);
    static std::shared_ptr<SKAction> moveToY(CGFloat y, double duration);
    static std::shared_ptr<SKAction> moveBy(CGVector delta, double duration);
    static std::shared_ptr<SKAction> moveByX(CGFloat deltaX, CGFloat y, double duration);
    // Moves the node along the path at constant speed (lines, quadratic and cubic curves, arcs), jumping
    // between subpaths. With asOffset the path's points are offsets from where the node starts, otherwise
    // places in the parent's coordinates. With orientToPath the node's +x axis turns along the direction of
    // travel; otherwise its rotation is left alone.
    static std::shared_ptr<SKAction> followPath(const CGPath& path, bool asOffset, bool orientToPath,
                                                double duration);

    static std::shared_ptr<SKAction> scaleTo(CGFloat scale, double duration);
    static std::shared_ptr<SKAction> scaleXTo(CGFloat xScale, CGFloat y, double duration);
    static std::shared_ptr<SKAction> scaleXTo(CGFloat xScale, double duration);
    static std::shared_ptr<SKAction> scaleYTo(CGFloat yScale, double duration);
    // Multiplies the scale at the start by the factor(s).
    static std::shared_ptr<SKAction> scaleBy(CGFloat scale, double duration);
    static std::shared_ptr<SKAction> scaleXBy(CGFloat xScale, CGFloat y, double duration);

    static std::shared_ptr<SKAction> rotateToAngle(CGFloat radians, double duration,
                                                   bool shortestUnitArc = false);
    static std::shared_ptr<SKAction> rotateByAngle(CGFloat radians, double duration);

    static std::shared_ptr<SKAction> fadeAlphaTo(CGFloat alpha, double duration);
    static std::shared_ptr<SKAction> fadeAlphaBy(CGFloat factor, double duration);
    static std::shared_ptr<SKAction> fadeInWithDuration(double duration);
    static std::shared_ptr<SKAction> fadeOutWithDuration(double duration);

    // Sprites only.
    static std::shared_ptr<SKAction> resizeToWidth(CGFloat width, CGFloat height, double duration);
    static std::shared_ptr<SKAction> hide();
    static std::shared_ptr<SKAction> unhide();

    static std::shared_ptr<SKAction> waitForDuration(double duration);
    // A duration drawn in duration ± range/2 each time it runs.
    static std::shared_ptr<SKAction> waitForDuration(double duration, double range);

    static std::shared_ptr<SKAction> sequence(std::vector<std::shared_ptr<SKAction>> actions);
    static std::shared_ptr<SKAction> group(std::vector<std::shared_ptr<SKAction>> actions);
    static std::shared_ptr<SKAction> repeatAction(const std::shared_ptr<SKAction>& action, std::size_t count);
    static std::shared_ptr<SKAction> repeatActionForever(const std::shared_ptr<SKAction>& action);

    static std::shared_ptr<SKAction> runBlock(std::function<void()> block);
    // The selector on its target, as a callable bound by the caller.
    static std::shared_ptr<SKAction> performSelector(std::function<void()> selectorOnTarget);
    // Called every frame with the node and the elapsed time, last with the full duration.
    static std::shared_ptr<SKAction> customActionWithDuration(double duration,
                                                              std::function<void(SKNode&, CGFloat)> block);
    // Handed to SKAudioSink; with waitForCompletion the action lasts as long as the sound.
    static std::shared_ptr<SKAction> playSoundFileNamed(const std::string& name, bool waitForCompletion);

    static std::shared_ptr<SKAction> animateWithTextures(std::vector<std::shared_ptr<SKTexture>> textures,
                                                         double timePerFrame);
    static std::shared_ptr<SKAction> animateWithTextures(std::vector<std::shared_ptr<SKTexture>> textures,
                                                         double timePerFrame, bool resize, bool restore);
    static std::shared_ptr<SKAction> setTexture(const std::shared_ptr<SKTexture>& texture,
                                                bool resize = false);
    static std::shared_ptr<SKAction> colorizeWithColor(const UIColor& color, CGFloat colorBlendFactor,
                                                       double duration);
    static std::shared_ptr<SKAction> colorizeWithColorBlendFactor(CGFloat colorBlendFactor, double duration);
    // Calls the node's removeFromParent (an override included).
    static std::shared_ptr<SKAction> removeFromParent();
    static std::shared_ptr<SKAction> speedTo(CGFloat speed, double duration);
    // Pushes the node's physics body with the force (as SKPhysicsBody::applyForce) on every physics step
    // of the duration; nothing for a node without a body. Reversed: the opposite force.
    static std::shared_ptr<SKAction> applyForce(CGVector force, double duration);

    Kind kind() const { return kind_; }
    // For groups and sequences, the total; for repeats, count times the child's; forever: infinity.
    double duration() const;
    void setDuration(double duration) { duration_ = duration; }
    SKActionTimingMode timingMode() const { return timingMode_; }
    void setTimingMode(SKActionTimingMode mode) { timingMode_ = mode; }
    const SKActionTimingFunction& timingFunction() const { return timingFunction_; }
    void setTimingFunction(SKActionTimingFunction function) { timingFunction_ = std::move(function); }
    CGFloat speed() const { return speed_; }
    void setSpeed(CGFloat speed) { speed_ = speed; }

    // The progress of this action at normalised time t under its timing mode or function.
    double progressAt(double t) const;
    static double timingModeValue(SKActionTimingMode mode, double t);

    // The action that undoes this one where the platform defines it (by-actions, sequences, groups,
    // repeats); otherwise a copy of this action.
    std::shared_ptr<SKAction> reversedAction() const;
    std::shared_ptr<SKAction> copy() const;

    // Parameters, read by SKActionInstance.
    const std::vector<std::shared_ptr<SKAction>>& actions() const { return children_; }
    std::size_t count() const { return count_; }
    bool forever() const { return forever_; }
    CGFloat x() const { return x_; }
    CGFloat y() const { return y_; }
    bool hasX() const { return hasX_; }
    bool hasY() const { return hasY_; }
    bool flag() const { return flag_; }
    bool restore() const { return restore_; }
    double range() const { return range_; }
    const UIColor& color() const { return color_; }
    bool hasColor() const { return hasColor_; }
    const std::vector<std::shared_ptr<SKTexture>>& textures() const { return textures_; }
    const std::string& soundName() const { return name_; }
    const std::function<void()>& block() const { return block_; }
    const std::function<void(SKNode&, CGFloat)>& customBlock() const { return customBlock_; }
    // Follow-path actions only; asOffset is flag().
    const std::shared_ptr<const SKPathTrack>& track() const { return track_; }
    bool orientToPath() const { return orientToPath_; }

    explicit SKAction(Kind kind, double duration = 0) : kind_(kind), duration_(duration) {}

private:
    static std::shared_ptr<SKAction> make(Kind kind, double duration);

    Kind kind_;
    double duration_ = 0;
    SKActionTimingMode timingMode_ = SKActionTimingMode::Linear;
    SKActionTimingFunction timingFunction_;
    CGFloat speed_ = 1;
    std::vector<std::shared_ptr<SKAction>> children_;
    std::size_t count_ = 0;
    bool forever_ = false;
    CGFloat x_ = 0, y_ = 0;
    bool hasX_ = false, hasY_ = false;
    bool flag_ = false;
    bool restore_ = false;
    double range_ = 0;
    UIColor color_;
    bool hasColor_ = false;
    std::vector<std::shared_ptr<SKTexture>> textures_;
    std::string name_;
    std::function<void()> block_;
    std::function<void(SKNode&, CGFloat)> customBlock_;
    std::shared_ptr<const SKPathTrack> track_;
    bool orientToPath_ = false;
};
