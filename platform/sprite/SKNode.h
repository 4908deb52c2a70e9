#pragma once
// The node tree: ordered children, transforms, alpha, z order, actions, physics body and touch entry.
// Nodes live in std::shared_ptr; the parent is held weakly. The renderer walks the tree through
// nodeToParentTransform(), alpha(), zPosition() and each subclass's content.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Value.h"
#include "platform/graphics/Geometry.h"

class SKAction;
class SKActionInstance;
class SKPhysicsBody;
class SKScene;
class SKTouch;

using SKTouchSet = std::vector<std::shared_ptr<SKTouch>>;

class SKNode : public std::enable_shared_from_this<SKNode> {
public:
    SKNode();
    virtual ~SKNode();
    SKNode(const SKNode&) = delete;
    SKNode& operator=(const SKNode&) = delete;

    static std::shared_ptr<SKNode> node();

    // Tree. Adding a node that already has a parent logs an error and does nothing, as the platform refuses
    // it.
    void addChild(const std::shared_ptr<SKNode>& node);
    void insertChild(const std::shared_ptr<SKNode>& node, std::size_t index);
    // Subclasses may override (and call through); removeAllChildren does not call it.
    virtual void removeFromParent();
    void removeAllChildren();
    void removeChildrenInArray(const std::vector<std::shared_ptr<SKNode>>& nodes);
    const std::vector<std::shared_ptr<SKNode>>& children() const { return children_; }
    std::shared_ptr<SKNode> parent() const { return parent_.lock(); }
    // The scene at the root of the tree, or nullptr.
    std::shared_ptr<SKScene> scene() const;
    // Whether `parent` is this node or one of its ancestors.
    bool inParentHierarchy(const SKNode& parent) const;

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    // Search syntax: "name" among the children, "//name" through the whole tree from the root,
    // "a/b" by path; "*" matches any run of characters within a name.
    std::shared_ptr<SKNode> childNodeWithName(const std::string& name) const;
    void enumerateChildNodesWithName(
        const std::string& name,
        const std::function<void(const std::shared_ptr<SKNode>&, bool* stop)>& block) const;
    std::vector<std::shared_ptr<SKNode>> objectForKeyedSubscript(const std::string& name) const;

    // Properties.
    CGPoint position() const { return position_; }
    void setPosition(CGPoint position) { position_ = position; }
    CGFloat zPosition() const { return zPosition_; }
    // Virtual so that nodes with companions (a panel and its shade) can keep them in order.
    virtual void setZPosition(CGFloat z) { zPosition_ = z; }
    CGFloat zRotation() const { return zRotation_; }
    void setZRotation(CGFloat radians) { zRotation_ = radians; }
    CGFloat xScale() const { return xScale_; }
    void setXScale(CGFloat s) { xScale_ = s; }
    CGFloat yScale() const { return yScale_; }
    void setYScale(CGFloat s) { yScale_ = s; }
    void setScale(CGFloat s) { xScale_ = yScale_ = s; }
    CGFloat alpha() const { return alpha_; }
    void setAlpha(CGFloat alpha) { alpha_ = alpha; }
    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden) { hidden_ = hidden; }
    // Speed of this node's actions (and its descendants'), multiplied down the tree.
    CGFloat speed() const { return speed_; }
    void setSpeed(CGFloat speed) { speed_ = speed; }
    // A paused node and its descendants run no actions.
    bool isPaused() const { return paused_; }
    virtual void setPaused(bool paused) { paused_ = paused; }
    bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
    void setUserInteractionEnabled(bool enabled) { userInteractionEnabled_ = enabled; }
    ValueDictionary& userData() { return userData_; }
    const ValueDictionary& userData() const { return userData_; }
    void setUserData(ValueDictionary data) { userData_ = std::move(data); }

    // Geometry. frame: the content's bounding box in the parent's space (a zero-size rectangle at the
    // position for a node without content).
    virtual CGRect frame() const;
    // The content's rectangle in the node's own space; CGRectNull for a node that draws nothing itself.
    virtual CGRect contentRect() const;
    // This node's frame joined with its descendants', in the parent's space.
    CGRect calculateAccumulatedFrame() const;
    // Point in the parent's space, tested against the accumulated frame.
    virtual bool containsPoint(CGPoint point) const;
    // Point in this node's space. Descendants whose content holds the point (tested in their own space,
    // so rotation counts), hidden ones excluded, in draw order: the last is drawn on top.
    std::vector<std::shared_ptr<SKNode>> nodesAtPoint(CGPoint point) const;
    // The topmost of nodesAtPoint, or this node when none.
    std::shared_ptr<SKNode> nodeAtPoint(CGPoint point);
    CGPoint convertPointToNode(CGPoint point, const SKNode& node) const;
    CGPoint convertPointFromNode(CGPoint point, const SKNode& node) const;
    // Scale, then rotation, then translation to the position.
    CGAffineTransform nodeToParentTransform() const;
    // From this node's space to the root's (the scene's) space.
    CGAffineTransform nodeToRootTransform() const;
    // Alpha multiplied down from the root.
    CGFloat accumulatedAlpha() const;
    // zPosition added up from the root.
    CGFloat globalZPosition() const;
    // Hidden itself or below a hidden ancestor.
    bool isHiddenInTree() const;

    // Actions. An action starts (with no elapsed time) at the next evaluation of this node's actions: in the
    // current frame when run from update: or from an earlier action of the frame, else in the next one.
    void runAction(const std::shared_ptr<SKAction>& action);
    // Replaces a running action of that key.
    void runAction(const std::shared_ptr<SKAction>& action, const std::string& key);
    // The completion runs after the action has finished (not when it is removed).
    void runAction(const std::shared_ptr<SKAction>& action, std::function<void()> completion);
    std::shared_ptr<SKAction> actionForKey(const std::string& key) const;
    void removeActionForKey(const std::string& key);
    void removeAllActions();
    bool hasActions() const;

    // Physics.
    const std::shared_ptr<SKPhysicsBody>& physicsBody() const { return physicsBody_; }
    void setPhysicsBody(std::shared_ptr<SKPhysicsBody> body);

    // Touches (the responder chain): a node that does not handle them passes them to its parent.
    virtual void touchesBegan(const SKTouchSet& touches);
    virtual void touchesMoved(const SKTouchSet& touches);
    virtual void touchesEnded(const SKTouchSet& touches);
    virtual void touchesCancelled(const SKTouchSet& touches);

    // Advances this node's actions by dt of its time (the scene's frame cycle calls it).
    void evaluateActions(double dt);
    // Per-frame work of the node's content (emitters simulate their particles).
    virtual void advanceContent(double dt);

private:
    struct RunningAction;
    void attachChild(const std::shared_ptr<SKNode>& node, std::size_t index);
    void detachFromParent();
    void addRunningAction(const std::shared_ptr<SKAction>& action, std::string key,
                          std::function<void()> completion);
    void purgeActions();

    std::weak_ptr<SKNode> parent_;
    std::vector<std::shared_ptr<SKNode>> children_;
    std::string name_;
    CGPoint position_ = CGPointZero;
    CGFloat zPosition_ = 0;
    CGFloat zRotation_ = 0;
    CGFloat xScale_ = 1;
    CGFloat yScale_ = 1;
    CGFloat alpha_ = 1;
    CGFloat speed_ = 1;
    bool hidden_ = false;
    bool paused_ = false;
    bool userInteractionEnabled_ = false;
    ValueDictionary userData_;
    std::vector<std::shared_ptr<RunningAction>> actions_;
    int evaluating_ = 0;
    std::shared_ptr<SKPhysicsBody> physicsBody_;
};
