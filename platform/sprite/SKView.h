#pragma once
// A view that shows one scene and runs its frame cycle at 60 Hz on the main run loop while it is in a
// window (and not while the application is inactive). Touches come in as SKTouchInput records: each goes to
// the topmost node with user interaction on that contains it, else to the scene; later phases of a touch go
// where it began. As a UIView it takes gesture recognizers like any view, and the UIKit touches it receives
// feed those same entries.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/graphics/Geometry.h"
#include "platform/sprite/SKTouch.h"
#include "platform/ui/UIView.h"

class NotificationObserver;
class SKNode;
class SKScene;
class SKTexture;
class SKTransition;

class SKView : public UIView {
public:
    SKView();
    ~SKView() override;

    static std::shared_ptr<SKView> viewWithFrame(CGRect frame);
    void initWithFrame(CGRect frame) override;
    // A scene that resizes to fill the view follows the bounds.
    void setBounds(CGRect bounds) override;

    // The old scene gets willMoveFromView:, then the new one didMoveToView:.
    void presentScene(const std::shared_ptr<SKScene>& scene);
    // The old scene stays drawn, fading out, for the transition's duration; both are paused as the
    // transition says.
    void presentScene(const std::shared_ptr<SKScene>& scene, const std::shared_ptr<SKTransition>& transition);
    // Called once a scene is presented, after its didMoveToView: (and with its transition set up); set by
    // the host's renderer, which rasterises and uploads what the scene's first frame shows there, so that
    // the frame that shows it makes no texture.
    using PresentationHandler = std::function<void(SKView&)>;
    static void setPresentationHandler(PresentationHandler handler);
    const std::shared_ptr<SKScene>& scene() const { return scene_; }
    // During a transition: the scene going away and the progress 0...1; otherwise nullptr and 1.
    const std::shared_ptr<SKScene>& outgoingScene() const { return outgoing_; }
    const std::shared_ptr<SKTransition>& transition() const { return transition_; }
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
    // The scene's space to the view's bounds, as an affine map (y turned over): what a renderer draws with.
    CGAffineTransform sceneToViewTransform(const SKScene& scene) const;

    // Frames: a repeating timer on the main run loop at preferredFramesPerSecond. Joining a window starts
    // it and leaving stops it; while the application is inactive the timer is held back.
    void startRunning();
    void stopRunning();
    bool isRunning() const { return running_; }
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

    // UIKit touches that reach the view (those the gesture recognizers let through) feed the entries above.
    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
    void touchesMoved(const UITouchSet& touches, UIEvent* event) override;
    void touchesEnded(const UITouchSet& touches, UIEvent* event) override;
    void touchesCancelled(const UITouchSet& touches, UIEvent* event) override;

    void didMoveToWindow() override;

private:
    struct ActiveTouch {
        std::shared_ptr<SKTouch> touch;
        std::shared_ptr<SKNode> target;
    };
    enum class Phase { Moved, Ended, Cancelled };
    void deliver(const std::vector<SKTouchInput>& inputs, Phase phase);
    // presentScene without telling the presentation handler.
    void replaceScene(const std::shared_ptr<SKScene>& scene);
    void finishTransition();
    std::shared_ptr<SKView> self();
    std::vector<SKTouchInput> inputsFor(const UITouchSet& touches) const;
    void scheduleTimer();
    void cancelTimer();
    void setApplicationActive(bool active);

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
    bool running_ = false;
    bool applicationActive_ = true;
    std::shared_ptr<NotificationObserver> resignObserver_;
    std::shared_ptr<NotificationObserver> activeObserver_;
    bool hasLastTime_ = false;
    double lastTime_ = 0;
    std::function<void(SKView&)> drawer_;
    std::map<std::uint64_t, ActiveTouch> touches_;
};
