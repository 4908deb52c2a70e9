#pragma once
// Shows one scene and runs its frame cycle at 60 Hz on the main run loop. Touches come in as
// SKTouchInput records: each goes to the topmost node with user interaction on that contains it, else to
// the scene; later phases of a touch go where it began.
// Seam: when platform/ui stands, SKView becomes a UIView subclass; gesture recognizers then attach to it
// and the UIKit touch bridge calls the touches* entries below.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/graphics/Geometry.h"
#include "platform/sprite/SKTouch.h"

class SKNode;
class SKScene;
class SKTexture;
class SKTransition;

class SKView : public std::enable_shared_from_this<SKView> {
public:
    SKView();
    virtual ~SKView();

    static std::shared_ptr<SKView> viewWithFrame(CGRect frame);
    virtual bool initWithFrame(CGRect frame);

    CGRect frame() const { return frame_; }
    void setFrame(CGRect frame);
    CGRect bounds() const { return CGRectMake(0, 0, frame_.size.width, frame_.size.height); }
    // Pixels per point, used for node textures.
    CGFloat contentScaleFactor() const { return contentScale_; }
    void setContentScaleFactor(CGFloat scale) { contentScale_ = scale > 0 ? scale : 1; }

    // The old scene gets willMoveFromView:, then the new one didMoveToView:.
    void presentScene(const std::shared_ptr<SKScene>& scene);
    // The old scene stays drawn, fading out, for the transition's duration; both are paused as the
    // transition says.
    void presentScene(const std::shared_ptr<SKScene>& scene, const std::shared_ptr<SKTransition>& transition);
    const std::shared_ptr<SKScene>& scene() const { return scene_; }
    // During a transition: the scene going away and the progress 0...1; otherwise nullptr and 1.
    const std::shared_ptr<SKScene>& outgoingScene() const { return outgoing_; }
    double transitionProgress() const;

    // A paused view runs no frames; the scene resumes without a jump in time.
    bool isPaused() const { return paused_; }
    void setPaused(bool paused);
    std::int64_t preferredFramesPerSecond() const { return framesPerSecond_; }
    void setPreferredFramesPerSecond(std::int64_t fps) { framesPerSecond_ = fps > 0 ? fps : 60; }
    bool showsFPS() const { return showsFPS_; }
    void setShowsFPS(bool shows) { showsFPS_ = shows; }
    bool showsNodeCount() const { return showsNodeCount_; }
    void setShowsNodeCount(bool shows) { showsNodeCount_ = shows; }
    bool allowsTransparency() const { return allowsTransparency_; }
    void setAllowsTransparency(bool allows) { allowsTransparency_ = allows; }
    bool ignoresSiblingOrder() const { return ignoresSiblingOrder_; }
    void setIgnoresSiblingOrder(bool ignores) { ignoresSiblingOrder_ = ignores; }

    // A texture of the node as drawn (rasterised on first use by the host's renderer).
    std::shared_ptr<SKTexture> textureFromNode(const std::shared_ptr<SKNode>& node) const;
    std::shared_ptr<SKTexture> textureFromNode(const std::shared_ptr<SKNode>& node, CGRect crop) const;

    // View points (origin top left, y down) to and from a scene's space, by its size, anchor and scale mode.
    CGPoint convertPointToScene(CGPoint point, const SKScene& scene) const;
    CGPoint convertPointFromScene(CGPoint point, const SKScene& scene) const;

    // Frames: a repeating timer on the main run loop at preferredFramesPerSecond.
    void startRunning();
    void stopRunning();
    bool isRunning() const { return timer_ != 0; }
    // One frame at this time (seconds on the run loop's clock): the scene's cycle, then the drawer.
    void stepFrame(double currentTime);
    // Called after every frame's cycle: the host's renderer.
    void setFrameDrawer(std::function<void(SKView&)> drawer) { drawer_ = std::move(drawer); }

    void touchesBegan(const std::vector<SKTouchInput>& touches);
    void touchesMoved(const std::vector<SKTouchInput>& touches);
    void touchesEnded(const std::vector<SKTouchInput>& touches);
    void touchesCancelled(const std::vector<SKTouchInput>& touches);
    // The node a touch at this view point goes to (the scene when no interactive node holds it).
    std::shared_ptr<SKNode> touchTargetAtPoint(CGPoint viewPoint) const;

private:
    struct ActiveTouch {
        std::shared_ptr<SKTouch> touch;
        std::shared_ptr<SKNode> target;
    };
    enum class Phase { Moved, Ended, Cancelled };
    void deliver(const std::vector<SKTouchInput>& inputs, Phase phase);
    void finishTransition();

    CGRect frame_ = CGRectZero;
    CGFloat contentScale_ = 1;
    std::shared_ptr<SKScene> scene_;
    std::shared_ptr<SKScene> outgoing_;
    std::shared_ptr<SKTransition> transition_;
    double transitionElapsed_ = 0;
    bool paused_ = false;
    std::int64_t framesPerSecond_ = 60;
    bool showsFPS_ = false;
    bool showsNodeCount_ = false;
    bool allowsTransparency_ = false;
    bool ignoresSiblingOrder_ = false;
    std::uint64_t timer_ = 0;
    bool hasLastTime_ = false;
    double lastTime_ = 0;
    std::function<void(SKView&)> drawer_;
    std::map<std::uint64_t, ActiveTouch> touches_;
};
