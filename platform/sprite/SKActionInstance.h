#pragma once
// The running copy of an action on one node: start values, elapsed time and running children.
// Internal to the sprite layer (nodes own these; game code deals in SKAction only).

#include <memory>
#include <vector>

#include "platform/graphics/Geometry.h"
#include "platform/graphics/UIColor.h"

class SKAction;
class SKNode;
class SKSpriteNode;
class SKTexture;

class SKActionInstance {
public:
    explicit SKActionInstance(std::shared_ptr<const SKAction> action);
    ~SKActionInstance();

    // Stops the whole running tree at once: a block that removes its own action ends the sequence there.
    void cancel() { *cancelled_ = true; }

    // Advances by `dt` seconds of the node's time. Answers the time left over once the action has
    // finished (>= 0; the next action of a sequence starts with it), or a negative value while it runs.
    double update(SKNode& node, double dt);

    const std::shared_ptr<const SKAction>& action() const { return action_; }

private:
    SKActionInstance(std::shared_ptr<const SKAction> action, std::shared_ptr<bool> cancelled);
    std::unique_ptr<SKActionInstance> makeChild(const std::shared_ptr<SKAction>& action) const;
    void start(SKNode& node);
    void apply(SKNode& node, double progress);
    void followPath(SKNode& node, double progress);
    void colorize(SKSpriteNode& sprite, double progress);
    void showFrameTexture(SKSpriteNode& sprite, double progress);
    void finish(SKNode& node);
    double updateSequence(SKNode& node, double dt);
    double updateGroup(SKNode& node, double dt);
    double updateRepeat(SKNode& node, double dt);

    std::shared_ptr<const SKAction> action_;
    std::shared_ptr<bool> cancelled_;
    bool started_ = false;
    bool done_ = false;
    double duration_ = 0;
    double elapsed_ = 0;
    double lastProgress_ = 0;
    CGFloat startX_ = 0, startY_ = 0;
    UIColor startColor_;
    CGFloat startBlend_ = 0;
    std::shared_ptr<SKTexture> startTexture_;
    int lastFrame_ = -1;
    std::vector<std::unique_ptr<SKActionInstance>> children_;
    std::vector<bool> childDone_;
    std::size_t index_ = 0;
    std::size_t iteration_ = 0;
};
