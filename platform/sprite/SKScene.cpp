/*
 * Runs the scene's frame and holds its size and hooks. advanceFrame sets the order: the action
 * pass walks the tree, then the physics world steps, with hooks called in between. The action pass
 * first lists the running nodes and their combined speeds in frameNodes_, then evaluates them from
 * that list. Point conversion is left to the view, and the hooks here are empty so that subclasses
 * override only what they need.
 */
#include "platform/sprite/SKScene.h"

#include "platform/sprite/SKPhysicsWorld.h"
#include "platform/sprite/SKView.h"

SKScene::SKScene() : physicsWorld_(std::make_unique<SKPhysicsWorld>()) {
    setUserInteractionEnabled(true);
}

SKScene::~SKScene() = default;

std::shared_ptr<SKScene> SKScene::sceneWithSize(CGSize size) {
    auto scene = std::make_shared<SKScene>();
    if (!scene->initWithSize(size)) {
        return nullptr;
    }
    return scene;
}

bool SKScene::initWithSize(CGSize size) {
    size_ = size;
    return true;
}

void SKScene::setSize(CGSize size) {
    if (size == size_) {
        return;
    }
    // The hook runs after size_ has changed, so it reads the new size from size() and gets the old
    // one as its argument.
    const CGSize old = size_;
    size_ = size;
    didChangeSize(old);
}

CGPoint SKScene::convertPointFromView(CGPoint point) const {
    auto v = view();
    // Without a view the point comes back unchanged.
    return v ? v->convertPointToScene(point, *this) : point;
}

CGPoint SKScene::convertPointToView(CGPoint point) const {
    auto v = view();
    return v ? v->convertPointFromScene(point, *this) : point;
}

CGRect SKScene::contentRect() const {
    return CGRectMake(-anchorPoint_.x * size_.width, -anchorPoint_.y * size_.height, size_.width,
                      size_.height);
}

void SKScene::update(double) {}
void SKScene::didEvaluateActions() {}
void SKScene::didSimulatePhysics() {}
void SKScene::didApplyConstraints() {}
void SKScene::didFinishUpdate() {}
void SKScene::didMoveToView(const std::shared_ptr<SKView>&) {}
void SKScene::willMoveFromView(const std::shared_ptr<SKView>&) {}
bool SKScene::scrollWheel(CGPoint /*viewPoint*/, CGPoint /*delta*/) {
    return false;
}

void SKScene::didChangeSize(CGSize) {}

void SKScene::touchesBegan(const SKTouchSet&) {}
void SKScene::touchesMoved(const SKTouchSet&) {}
void SKScene::touchesEnded(const SKTouchSet&) {}
void SKScene::touchesCancelled(const SKTouchSet&) {}

// Speeds multiply down the tree: a child of speed 0.5 under a parent of speed 2 runs at 1. A
// paused node ends the walk for its whole subtree.
void SKScene::collectFrameNodes(const std::shared_ptr<SKNode>& node, CGFloat speed) {
    if (node->isPaused()) {
        return;
    }
    const CGFloat s = speed * node->speed();
    frameNodes_.emplace_back(node, s);
    for (const auto& child : node->children()) {
        collectFrameNodes(child, s);
    }
}

void SKScene::evaluateActionsInTree(double dt) {
    // The shared pointer is empty when no shared_ptr owns the scene; nothing is evaluated then.
    auto self = weak_from_this().lock();
    if (!self) {
        return;
    }
    frameNodes_.clear();
    collectFrameNodes(self, 1);
    // The list is a snapshot: nodes added during the pass wait for the next frame, and nodes that an
    // earlier action took out of this scene are skipped.
    auto nodes = std::move(frameNodes_);
    for (const auto& [node, speed] : nodes) {
        if (node.get() != this && !node->inParentHierarchy(*this)) {
            continue;
        }
        node->evaluateActions(dt * speed);
        node->advanceContent(dt * speed);
    }
    // Clearing drops the node references but keeps the storage, which goes back to the member for
    // the next frame.
    nodes.clear();
    frameNodes_ = std::move(nodes);
}

void SKScene::advanceFrame(double currentTime, double dt) {
    auto self = weak_from_this().lock(); // a hook may replace this scene in its view
    update(currentTime);
    if (!isPaused()) {
        evaluateActionsInTree(dt);
    }
    didEvaluateActions();
    // Asked again because update or an action may have paused the scene; the hooks run even while
    // it is paused.
    if (!isPaused()) {
        physicsWorld_->simulate(*this, dt);
    }
    didSimulatePhysics();
    didApplyConstraints();
    didFinishUpdate();
}
