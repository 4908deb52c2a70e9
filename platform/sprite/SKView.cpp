/*
 * Shows one scene at a time, drives it from a run loop timer and routes touches to its nodes. The
 * timer exists only while the view is running, which follows its window, and the application is
 * active. Each tick advances the transition, then the scenes, then calls the drawer. Drawing and
 * hit testing depend on the same mapping between view points (y down) and scene points (y up).
 * UIKit touches are first turned into SKTouchInput records and then take the same path as the
 * host's own.
 */
#include "platform/sprite/SKView.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/sprite/SKCropNode.h"
#include "platform/sprite/SKDrawList.h"
#include "platform/sprite/SKScene.h"
#include "platform/sprite/SKTexture.h"
#include "platform/sprite/SKTransition.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UITouch.h"
#include "platform/ui/UIWindow.h"

namespace {
struct SceneMapping {
    CGFloat sx = 1, sy = 1, offsetX = 0, offsetY = 0;
};

// Example: a 200 x 200 scene in a 400 x 600 view has fx 2 and fy 3. AspectFit takes 2 and leaves
// 100 points above and below; AspectFill takes 3 and gets offsetX -100, cutting both sides.
SceneMapping mappingFor(CGSize view, const SKScene& scene) {
    SceneMapping m;
    const CGSize size = scene.size();
    // An empty scene keeps the identity mapping, which avoids dividing by zero here and in the
    // inverse conversion.
    if (size.width <= 0 || size.height <= 0) {
        return m;
    }
    const CGFloat fx = view.width / size.width;
    const CGFloat fy = view.height / size.height;
    switch (scene.scaleMode()) {
    case SKSceneScaleMode::Fill:
        m.sx = fx;
        m.sy = fy;
        break;
    case SKSceneScaleMode::AspectFill:
        m.sx = m.sy = std::max(fx, fy);
        break;
    case SKSceneScaleMode::AspectFit:
        m.sx = m.sy = std::min(fx, fy);
        break;
    case SKSceneScaleMode::ResizeFill:
        // The scene is resized to the bounds in this mode, so a scale of 1 already fills the view.
        m.sx = m.sy = 1;
        break;
    }
    // The scene's rectangle is centred in the view (cut on two sides with aspect fill).
    m.offsetX = (view.width - size.width * m.sx) / 2;
    m.offsetY = (view.height - size.height * m.sy) / 2;
    return m;
}
SKView::PresentationHandler& presentationHandler() {
    static SKView::PresentationHandler handler;
    return handler;
}
} // namespace

SKView::SKView() {
    // The platform's view stops its frames while the application is not active.
    auto& center = NotificationCenter::defaultCenter();
    // The callbacks capture a bare this, so the destructor must remove both observers before the
    // view goes away.
    resignObserver_ = center.addObserver(UIApplicationWillResignActiveNotification, nullptr,
                                         [this](const Notification&) { setApplicationActive(false); });
    activeObserver_ = center.addObserver(UIApplicationDidBecomeActiveNotification, nullptr,
                                         [this](const Notification&) { setApplicationActive(true); });
}

SKView::~SKView() {
    auto& center = NotificationCenter::defaultCenter();
    center.removeObserver(resignObserver_);
    center.removeObserver(activeObserver_);
    cancelTimer();
}

std::shared_ptr<SKView> SKView::viewWithFrame(CGRect frame) {
    auto view = std::make_shared<SKView>();
    view->initWithFrame(frame);
    return view;
}

void SKView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
}

std::shared_ptr<SKView> SKView::self() {
    // Needs a view owned by a shared_ptr, so it cannot be used in the constructor; viewWithFrame
    // meets this.
    return std::static_pointer_cast<SKView>(shared_from_this());
}

void SKView::setBounds(CGRect bounds) {
    UIView::setBounds(bounds);
    if (scene_ && scene_->scaleMode() == SKSceneScaleMode::ResizeFill && scene_->size() != bounds.size) {
        scene_->setSize(bounds.size);
    }
}

void SKView::setPresentationHandler(PresentationHandler handler) {
    presentationHandler() = std::move(handler);
}

void SKView::presentScene(const std::shared_ptr<SKScene>& scene) {
    // Compared before replaceScene, which overwrites scene_. The handler then runs last and sees
    // the new scene in place.
    const bool changed = scene != scene_;
    replaceScene(scene);
    if (changed && scene && presentationHandler()) presentationHandler()(*this);
}

void SKView::replaceScene(const std::shared_ptr<SKScene>& scene) {
    auto self = this->self();
    // This reference keeps the old scene alive through its farewell callback and until the
    // function returns.
    auto old = scene_;
    if (old == scene) {
        return;
    }
    if (old) {
        // Called while the old scene still has its view, so the callback can use it.
        old->willMoveFromView(self);
        old->view_.reset();
    }
    scene_ = scene;
    outgoing_.reset();
    transition_.reset();
    // Fingers already down belong to the old scene's nodes; deliver() ignores their later events
    // because their identifiers are gone.
    touches_.clear();
    if (scene) {
        if (scene->scaleMode() == SKSceneScaleMode::ResizeFill) {
            scene->setSize(bounds().size);
        }
        // Size and view are set before didMoveToView, so the scene can lay itself out there.
        scene->view_ = self;
        scene->didMoveToView(self);
    }
}

void SKView::presentScene(const std::shared_ptr<SKScene>& scene,
                          const std::shared_ptr<SKTransition>& transition) {
    // Without two scenes and a positive duration there is nothing to blend, so the switch is
    // immediate.
    if (!transition || transition->duration() <= 0 || !scene_ || !scene) {
        presentScene(scene);
        return;
    }
    auto old = scene_;
    replaceScene(scene);
    // Must follow replaceScene, which clears outgoing_ and transition_. The outgoing scene has
    // already been told it left the view, but is held until the transition finishes.
    outgoing_ = old;
    transition_ = transition;
    transitionElapsed_ = 0;
    if (old != scene && presentationHandler()) presentationHandler()(*this);
}

// Runs from 0 to 1 and is 1 when no transition is active; 0.5 s into a 2 s transition gives 0.25.
double SKView::transitionProgress() const {
    if (!transition_) {
        return 1;
    }
    return std::min(1.0, transitionElapsed_ / transition_->duration());
}

void SKView::finishTransition() {
    outgoing_.reset();
    transition_.reset();
}

void SKView::setPaused(bool paused) {
    if (paused == paused_) {
        return;
    }
    paused_ = paused;
    // Time spent paused does not count: the next frame starts a fresh time base.
    hasLastTime_ = false;
}

std::shared_ptr<SKTexture> SKView::textureFromNode(const std::shared_ptr<SKNode>& node) const {
    return textureFromNode(node, CGRectNull);
}

std::shared_ptr<SKTexture> SKView::textureFromNode(const std::shared_ptr<SKNode>& node, CGRect crop) const {
    if (!node) {
        TLOG_ERROR("SKView: textureFromNode with a nil node...");
        return nullptr;
    }
    // Passes the view's content scale so that the node is rendered at the view's pixel density.
    return SKTexture::textureWithNode(node, crop, contentScaleFactor());
}

CGPoint SKView::convertPointToScene(CGPoint point, const SKScene& scene) const {
    const CGSize view = bounds().size;
    const SceneMapping m = mappingFor(view, scene);
    const CGSize size = scene.size();
    const CGFloat fromLeft = (point.x - m.offsetX) / m.sx;
    // The flip from y down to y up happens here. With the AspectFit example above and a centred
    // anchor, view point (300, 200) is 150 from the left and (600 - 200 - 100) / 2 = 150 from the
    // bottom, which gives scene point (50, 50).
    const CGFloat fromBottom = (view.height - point.y - m.offsetY) / m.sy;
    return CGPointMake(fromLeft - scene.anchorPoint().x * size.width,
                       fromBottom - scene.anchorPoint().y * size.height);
}

// Exact inverse of convertPointToScene, with the steps in reverse order; a change to one must be
// made in the other.
CGPoint SKView::convertPointFromScene(CGPoint point, const SKScene& scene) const {
    const CGSize view = bounds().size;
    const SceneMapping m = mappingFor(view, scene);
    const CGSize size = scene.size();
    const CGFloat fromLeft = point.x + scene.anchorPoint().x * size.width;
    const CGFloat fromBottom = point.y + scene.anchorPoint().y * size.height;
    return CGPointMake(fromLeft * m.sx + m.offsetX, view.height - (fromBottom * m.sy + m.offsetY));
}

// Reads the matrix off the point conversion: the images of (1, 0) and (0, 1), less that of the
// origin, are its columns. The same example gives (2, 0, 0, -2, 200, 300), the -2 being the y
// flip.
CGAffineTransform SKView::sceneToViewTransform(const SKScene& scene) const {
    const CGPoint origin = convertPointFromScene(CGPointZero, scene);
    const CGPoint x = convertPointFromScene(CGPointMake(1, 0), scene);
    const CGPoint y = convertPointFromScene(CGPointMake(0, 1), scene);
    return CGAffineTransformMake(x.x - origin.x, x.y - origin.y, y.x - origin.x, y.y - origin.y, origin.x,
                                 origin.y);
}

void SKView::startRunning() {
    // Recorded even while the application is inactive, so that setApplicationActive knows to start
    // the timer later.
    running_ = true;
    if (applicationActive_) {
        scheduleTimer();
    }
}

void SKView::stopRunning() {
    running_ = false;
    cancelTimer();
}

void SKView::scheduleTimer() {
    // A non-zero handle means a timer exists; a second one would step the scene twice per frame.
    if (timer_ != 0) {
        return;
    }
    // A weak reference keeps the timer from owning the view. The cast below holds because the
    // pointer comes from this SKView.
    std::weak_ptr<UIView> weak = weak_from_this();
    timer_ = RunLoop::main().schedule(1.0 / double(framesPerSecond_), true, [weak] {
        if (auto view = weak.lock()) {
            static_cast<SKView&>(*view).stepFrame(RunLoop::main().now());
        }
    });
}

void SKView::cancelTimer() {
    if (timer_ != 0) {
        RunLoop::main().cancel(timer_);
        // Clearing the handle is what lets scheduleTimer start again.
        timer_ = 0;
    }
}

void SKView::setApplicationActive(bool active) {
    // Repeated notifications of the same state must not reset the time base.
    if (active == applicationActive_) {
        return;
    }
    applicationActive_ = active;
    if (!active) {
        cancelTimer();
        return;
    }
    // The time away does not count as a frame's time.
    hasLastTime_ = false;
    if (running_) {
        scheduleTimer();
    }
}

void SKView::didMoveToWindow() {
    UIView::didMoveToWindow();
    if (window()) {
        startRunning();
    } else {
        stopRunning();
    }
}

void SKView::stepFrame(double currentTime) {
    // A paused view skips drawing as well, and the transition does not advance.
    if (paused_) {
        return;
    }
    // The first frame after a start or pause gets 0, and a clock that steps back counts as 0
    // rather than a negative time.
    const double dt = hasLastTime_ ? std::max(0.0, currentTime - lastTime_) : 0;
    lastTime_ = currentTime;
    hasLastTime_ = true;
    // Scene callbacks or the drawer may drop the last outside reference to the view; this one
    // keeps it alive to the end of the frame.
    auto keep = weak_from_this().lock();
    if (transition_) {
        transitionElapsed_ += dt;
        // The small tolerance absorbs rounding in the summed frame times, which could otherwise
        // cost one more frame. Finishing before the scenes are advanced lets the incoming scene
        // move in this same frame.
        if (transitionElapsed_ >= transition_->duration() - 1e-9) {
            finishTransition();
        }
    }
    // A local copy, because advanceFrame may present another scene and replace scene_ while the
    // old one is still running.
    auto scene = scene_;
    if (scene && !(transition_ && transition_->pausesIncomingScene())) {
        scene->advanceFrame(currentTime, dt);
    }
    auto outgoing = outgoing_;
    // transition_ is tested again because the incoming scene's frame may have ended it.
    if (outgoing && transition_ && !transition_->pausesOutgoingScene()) {
        outgoing->advanceFrame(currentTime, dt);
    }
    if (drawer_) {
        drawer_(*this);
    }
}

// Finds the topmost node that accepts touches by walking the draw list from back to front and
// keeping the last hit. If no node is hit, the scene itself is the target.
std::shared_ptr<SKNode> SKView::touchTargetAtPoint(CGPoint viewPoint) const {
    if (!scene_) {
        return nullptr;
    }
    const CGPoint point = convertPointToScene(viewPoint, *scene_);
    const auto items = SKDrawList::collect(scene_);
    std::shared_ptr<SKNode> target;
    for (std::size_t i = 1; i < items.size(); ++i) {
        const SKDrawItem& item = items[i];
        const CGPoint local = CGPointApplyAffineTransform(point, CGAffineTransformInvert(item.transform));
        if (item.cropEnd > 0) {
            const auto* crop = static_cast<const SKCropNode*>(item.node.get());
            // The mask is tested by its frame, not its shape. A miss rules out the whole clipped
            // group: with i = 3 and cropEnd = 7, i becomes 6 and the loop's increment moves on to
            // item 7.
            if (crop->maskNode() &&
                !CGRectContainsPoint(crop->maskNode()->calculateAccumulatedFrame(), local)) {
                i = item.cropEnd - 1;
                continue;
            }
        }
        if (!item.node->isUserInteractionEnabled()) {
            continue;
        }
        // containsPoint takes a point in the parent's space, so the local point goes up one level
        // first.
        const CGPoint inParent = CGPointApplyAffineTransform(local, item.node->nodeToParentTransform());
        if (item.node->containsPoint(inParent)) {
            target = item.node; // later items are drawn above
        }
    }
    return target ? target : std::static_pointer_cast<SKNode>(scene_);
}

void SKView::touchesBegan(const std::vector<SKTouchInput>& inputs) {
    if (!scene_) {
        return;
    }
    auto self = this->self();
    // Groups touches by target so that a node gets one call with all its new fingers. A vector
    // keeps the order in which targets were first hit.
    std::vector<std::pair<std::shared_ptr<SKNode>, SKTouchSet>> groups;
    for (const auto& input : inputs) {
        auto target = touchTargetAtPoint(input.location);
        auto touch = std::make_shared<SKTouch>(input.identifier, self);
        touch->update(input, SKTouchPhase::Began);
        touches_[input.identifier] = ActiveTouch{touch, target};
        auto it =
            std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == target; });
        if (it == groups.end()) {
            groups.emplace_back(target, SKTouchSet{touch});
        } else {
            it->second.push_back(touch);
        }
    }
    // Handlers run after all touches are registered. One may present another scene and clear
    // touches_, but groups holds its own references and the loop goes on unharmed.
    for (const auto& [target, set] : groups) {
        target->touchesBegan(set);
    }
}

// Sends events to the node found when the finger went down, without a new hit test, so a drag that
// leaves the node still reaches it.
void SKView::deliver(const std::vector<SKTouchInput>& inputs, Phase phase) {
    auto self = this->self();
    std::vector<std::pair<std::shared_ptr<SKNode>, SKTouchSet>> groups;
    for (const auto& input : inputs) {
        auto found = touches_.find(input.identifier);
        if (found == touches_.end()) {
            continue; // a touch that began before the scene was presented
        }
        // A copy, since the entry may be erased below while its touch and target are still needed.
        ActiveTouch active = found->second;
        const SKTouchPhase touchPhase = phase == Phase::Moved   ? SKTouchPhase::Moved
                                        : phase == Phase::Ended ? SKTouchPhase::Ended
                                                                : SKTouchPhase::Cancelled;
        active.touch->update(input, touchPhase);
        if (phase != Phase::Moved) {
            // Erased before the handlers run; the finger's next touch-down starts with a new
            // SKTouch and hit test.
            touches_.erase(found);
        }
        auto it = std::find_if(groups.begin(), groups.end(),
                               [&](const auto& g) { return g.first == active.target; });
        if (it == groups.end()) {
            groups.emplace_back(active.target, SKTouchSet{active.touch});
        } else {
            it->second.push_back(active.touch);
        }
    }
    for (const auto& [target, set] : groups) {
        switch (phase) {
        case Phase::Moved:
            target->touchesMoved(set);
            break;
        case Phase::Ended:
            target->touchesEnded(set);
            break;
        case Phase::Cancelled:
            target->touchesCancelled(set);
            break;
        }
    }
}

void SKView::touchesMoved(const std::vector<SKTouchInput>& touches) {
    deliver(touches, Phase::Moved);
}

void SKView::touchesEnded(const std::vector<SKTouchInput>& touches) {
    deliver(touches, Phase::Ended);
}

void SKView::touchesCancelled(const std::vector<SKTouchInput>& touches) {
    deliver(touches, Phase::Cancelled);
}

// MARK: - UIKit touches

std::vector<SKTouchInput> SKView::inputsFor(const UITouchSet& touches) const {
    std::vector<SKTouchInput> inputs;
    inputs.reserve(touches.size());
    for (const auto& touch : touches) {
        SKTouchInput input;
        // A UITouch object stands for one finger from touch-down to lift-off.
        input.identifier = std::uint64_t(reinterpret_cast<std::uintptr_t>(touch.get()));
        // Both locations are asked for in this view's space, which the scene mapping expects.
        input.location = touch->locationInView(this);
        input.previousLocation = touch->previousLocationInView(this);
        input.timestamp = touch->timestamp();
        input.tapCount = touch->tapCount();
        inputs.push_back(input);
    }
    return inputs;
}

// The four UIKit overloads convert and forward to the record-based ones; the event is not used.
void SKView::touchesBegan(const UITouchSet& touches, UIEvent*) {
    touchesBegan(inputsFor(touches));
}

void SKView::touchesMoved(const UITouchSet& touches, UIEvent*) {
    touchesMoved(inputsFor(touches));
}

void SKView::touchesEnded(const UITouchSet& touches, UIEvent*) {
    touchesEnded(inputsFor(touches));
}

void SKView::touchesCancelled(const UITouchSet& touches, UIEvent*) {
    touchesCancelled(inputsFor(touches));
}
