#pragma once
// The display side of a running app: a window (SDL2) or an off-screen frame (EGL, surfaceless), the
// renderer that draws the application's windows into it, and the fingers the mouse or a script moves.
// Frames are drawn only when the picture would change. A window of another shape than the screen gets the
// picture drawn off screen at the scale that fits, then placed between bars.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Geometry.h"
#include "platform/ui/UITouch.h"
#include "platform/ui/UIWindow.h"

class GLContext;
class GLRenderTarget;
class HostWindow;
class Renderer;
class SKView;
class UIImage;
class UIWindow;

class HostSession {
public:
    // An off-screen frame of pointSize x scale pixels. nullptr, logged, without OpenGL ES.
    static std::unique_ptr<HostSession> createHeadless(CGSize pointSize, CGFloat scale);
    // A window (see HostWindow::open). nullptr, logged, when none opens.
    static std::unique_ptr<HostSession> createWindowed(const std::string& title, CGSize pointSize,
                                                       CGFloat deviceScale, std::optional<CGFloat> scale);

    HostSession();
    ~HostSession();
    HostSession(const HostSession&) = delete;
    HostSession& operator=(const HostSession&) = delete;

    CGSize pointSize() const { return pointSize_; }
    CGFloat scale() const { return scale_; }
    HostWindow* window() const { return window_.get(); }
    Renderer& renderer() const { return *renderer_; }

    // Draws a frame of the application's windows when it differs from the last one (always when `force`),
    // then, unless the main thread has been busy since the last frame, runs a block of work ahead
    // (RunLoop::postWhenIdle) or, when none waits, uploads a picture decoded ahead
    // (UIImage::preloadImagesNamed), a large one a band at a time. True when a frame was drawn.
    bool drawFrame(bool force = false);
    // The run steps the run loop's clock a frame at a time (a scripted headless run, see Host): work ahead
    // then runs after every frame, busy or not, so that it falls after the same frame on any machine.
    void setClockStepped(bool stepped) { clockStepped_ = stepped; }
    std::uint64_t framesDrawn() const { return framesDrawn_; }
    // Has the renderer build the drawing code later frames commonly need, for the framebuffer frames go to
    // (Renderer::compileAhead). Run once the first frame is on the screen: a software GL compiles a state's
    // code at its first draw, tens of milliseconds each the first time, which would otherwise fall in play.
    void compileAhead();
    // Every frame drawn from now on (each that changed, as drawFrame draws) is also written there, numbered
    // and timed in seconds of the run loop's clock from the first frame drawn: frame-000001-at-0.000s.png,
    // frame-000002-at-0.017s.png...
    bool setFramesDirectory(const std::string& directory);

    // A window's whole drawable as a frame now shows it, bars included (nullptr without a window).
    std::shared_ptr<UIImage> windowPicture();
    // The picture now, drawn at `scale` pixels per point (the session's own scale when not given).
    std::shared_ptr<UIImage> screenshot(std::optional<CGFloat> scale = std::nullopt);

    // One finger (0 for the mouse): changes go to the window the first finger down went down in (the key
    // window at touch-down); fingers that go down while others are down join that window.
    void touch(UITouchPhase phase, CGPoint point, int finger = 0);
    // Changes of several fingers at once, as one event (points in screen points): two fingers that begin or
    // move together reach recognizers as one change, as on a device.
    void touches(const std::vector<UITouchInput>& changes);
    // The mouse wheel over a point (screen points): the views under it, from the deepest up, are offered
    // the move until one takes it: a scroll view, or an SKView's scene (SKScene::scrollWheel). False when
    // none did.
    bool wheel(CGPoint point, CGPoint delta);
    // The process's resident memory in bytes, 0 where /proc cannot tell.
    static std::size_t residentBytes();

private:
    // Draws a frame as drawFrame does, without writing or presenting it.
    bool renderFrame(bool force);
    bool writeFrame();
    bool drawWindowFrame();
    void workAhead();
    // The window's context, or the renderer's off screen, current again.
    bool makeCurrent();
    // Builds the frame as a scene is presented in `view`, so that the pictures its first frame shows are
    // rasterised and uploaded before that frame (SKView::setPresentationHandler).
    void prepareScene(const SKView& view);
    void watchPresentations();

    std::shared_ptr<GLContext> context_;
    std::shared_ptr<GLRenderTarget> target_;
    // The picture of a letterboxed window, before it is placed between the bars.
    std::shared_ptr<GLRenderTarget> letterboxTarget_;
    CGSize windowPixels_ = CGSizeZero;
    std::unique_ptr<HostWindow> window_;
    std::shared_ptr<Renderer> renderer_;
    CGSize pointSize_;
    CGFloat scale_ = 1;
    std::optional<std::uint64_t> lastSignature_;
    std::uint64_t framesDrawn_ = 0;
    double lastFrameThreadSeconds_ = 0; // the main thread's processor time when the last frame ended
    bool clockStepped_ = false;
    std::optional<std::string> framesDirectory_;
    std::uint64_t framesWritten_ = 0;
    double firstFrameTime_ = 0; // the run loop's time of the first frame drawn
    std::weak_ptr<UIWindow> touchWindow_;
    // The fingers down now, at their last points.
    std::map<int, CGPoint> fingers_;
};
