#pragma once
// The root of a node tree shown by an SKView. Each frame, in this order: update:, actions evaluated,
// didEvaluateActions, physics stepped (contacts delivered), didSimulatePhysics, didApplyConstraints,
// didFinishUpdate; then the view draws.

#include <memory>
#include <utility>
#include <vector>

#include "platform/graphics/UIColor.h"
#include "platform/sprite/SKNode.h"

class SKPhysicsWorld;
class SKView;

enum class SKSceneScaleMode { Fill = 0, AspectFill = 1, AspectFit = 2, ResizeFill = 3 };

class SKScene : public SKNode {
public:
    SKScene();
    ~SKScene() override;

    static std::shared_ptr<SKScene> sceneWithSize(CGSize size);
    // Subclasses override, call through first, and answer false to refuse.
    virtual bool initWithSize(CGSize size);

    CGSize size() const { return size_; }
    void setSize(CGSize size);
    // (0, 0) by default: the origin is the bottom-left corner.
    CGPoint anchorPoint() const { return anchorPoint_; }
    void setAnchorPoint(CGPoint anchor) { anchorPoint_ = anchor; }
    SKSceneScaleMode scaleMode() const { return scaleMode_; }
    void setScaleMode(SKSceneScaleMode mode) { scaleMode_ = mode; }
    const UIColor& backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(const UIColor& color) { backgroundColor_ = color; }
    std::shared_ptr<SKView> view() const { return view_.lock(); }
    SKPhysicsWorld& physicsWorld() { return *physicsWorld_; }
    const SKPhysicsWorld& physicsWorld() const { return *physicsWorld_; }

    CGPoint convertPointFromView(CGPoint point) const;
    CGPoint convertPointToView(CGPoint point) const;

    // The scene's rectangle in its own space: (-anchor * size, size).
    CGRect contentRect() const override;

    // Hooks.
    virtual void update(double currentTime);
    virtual void didEvaluateActions();
    virtual void didSimulatePhysics();
    virtual void didApplyConstraints();
    virtual void didFinishUpdate();
    virtual void didMoveToView(const std::shared_ptr<SKView>& view);
    virtual void willMoveFromView(const std::shared_ptr<SKView>& view);
    virtual void didChangeSize(CGSize oldSize);
    // The desktop's wheel over `viewPoint` (its view's coordinates), handed on by the host; `delta` is how
    // far, in view points (y down), the content under it should move, as under a dragging finger. True
    // when the scene took it; none is by default.
    virtual bool scrollWheel(CGPoint viewPoint, CGPoint delta);

    // The scene ends the responder chain: touches no node took stop here.
    void touchesBegan(const SKTouchSet& touches) override;
    void touchesMoved(const SKTouchSet& touches) override;
    void touchesEnded(const SKTouchSet& touches) override;
    void touchesCancelled(const SKTouchSet& touches) override;

    // One frame of the cycle above (the view calls it; tests may too). `dt` is the time since the last frame.
    void advanceFrame(double currentTime, double dt);
    // Actions and emitters of the whole tree, in tree order; paused subtrees skipped.
    void evaluateActionsInTree(double dt);

private:
    friend class SKView;
    void collectFrameNodes(const std::shared_ptr<SKNode>& node, CGFloat speed);

    CGSize size_ = CGSizeZero;
    CGPoint anchorPoint_ = CGPointZero;
    SKSceneScaleMode scaleMode_ = SKSceneScaleMode::Fill;
    UIColor backgroundColor_ = UIColor(0.15, 0.15, 0.15, 1);
    std::weak_ptr<SKView> view_;
    std::unique_ptr<SKPhysicsWorld> physicsWorld_;
    std::vector<std::pair<std::shared_ptr<SKNode>, CGFloat>> frameNodes_;
};
