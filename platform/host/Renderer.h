#pragma once
// Draws the application's windows with OpenGL ES 2. Each frame is first built as a render list: the view
// trees are walked with their presentation values (what animations show now), each view's own drawing is
// rasterised into a texture only when its content version changes, SKViews add their scenes' nodes, and
// quads are grouped by texture where the picture allows. Then the list is composited in one pass.
//
// Needs a current OpenGL (ES) context at creation, on the main thread: it keeps that context and makes it
// current again before it builds, draws or reads a frame (GL views leave their own contexts current). While
// one exists it renders the node textures of SKTexture::textureWithNode.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/gl/Compositor.h"
#include "platform/gl/GLContext.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/UIColor.h"

class CAEAGLLayer;
class CAStandaloneLayer;
class ContentCache;
struct ContentTexture;
class GLRenderTarget;
class RenderList;
class SceneRenderer;
class SKNode;
class UIImage;
class UIImageView;
class UIView;
class UIWindow;

struct RendererStats {
    std::size_t commands = 0;         // in the last built list
    int drawCalls = 0;                // of the last drawn frame
    int quads = 0;                    // of the last drawn frame
    CompositorStats fill;             // of the last drawn frame: its pixels, blended and filtered
    std::uint64_t rasterisations = 0; // Cairo pictures drawn so far
    std::uint64_t uploads = 0;        // texture uploads so far
    std::uint64_t texturesMade = 0;   // of those, into textures the driver made for them
};

class Renderer {
public:
    // nullptr, logged, without a current context.
    static std::shared_ptr<Renderer> create();
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Builds the frame of these windows (lowest first) for a screen of `pointSize` at `scale` pixels per
    // point, rasterising what changed. Answers the frame's signature: equal signatures draw the same picture.
    std::uint64_t buildFrame(const std::vector<std::shared_ptr<UIWindow>>& windows, CGSize pointSize,
                             CGFloat scale);
    // Composites the last built frame into a framebuffer (0: the window's own) of this pixel size.
    bool drawFrame(unsigned int framebuffer, int pixelWidth, int pixelHeight);
    bool drawFrame(const GLRenderTarget& target);
    // Has the driver build, for frames drawn into this framebuffer (0: the window's own) or target, the code
    // of the drawing states frames commonly use (Compositor::compileAhead). Changes no pixel.
    bool compileAhead(unsigned int framebuffer, int pixelWidth, int pixelHeight);
    bool compileAhead(const GLRenderTarget& target);
    // Builds and draws the windows off screen and reads the picture back (top row first).
    std::shared_ptr<UIImage> renderImage(const std::vector<std::shared_ptr<UIWindow>>& windows,
                                         CGSize pointSize, CGFloat scale);
    // A node and its descendants within `rect` of its parent's space, as SKTexture's node textures want.
    std::shared_ptr<UIImage> renderNode(const std::shared_ptr<SKNode>& node, CGRect rect, CGFloat scale);
    // Rows of a node's picture drawn at a time (1.2 MB of target at a phone screen's width).
    static constexpr int kNodeBandRows = 256;

    // Makes the context the renderer was made in current again (GL views make their own current).
    bool makeContextCurrent() const;

    // Waits until GL has drawn everything sent (for timing).
    void finish();

    // Hands what was sent to GL over to be drawn, without waiting for it.
    void flush();

    const RenderList& renderList() const { return *list_; }
    RendererStats stats() const;
    ContentCache& contentCache() { return *cache_; }
    Compositor& compositor() { return *compositor_; }

private:
    struct ViewFrame;
    // A view with its subviews, in their order: background, clip, content, standalone layers and
    // subviews, border.
    void addView(UIView& view, const CGAffineTransform& parentTransform, CGFloat parentAlpha);
    void addViewBackground(const ViewFrame& v, const UIColor& color);
    // True when it pushed a clip for the view's subviews, which the caller pops.
    bool beginViewClip(const ViewFrame& v);
    void addViewContent(const ViewFrame& v, bool clipped);
    void addImageViewContent(const ViewFrame& v, UIImageView& imageView, bool clipped);
    void addDrawableContent(const ViewFrame& v, const CAEAGLLayer& layer);
    // The pixels of a GL view's drawable (row 0 at the top) that the frame and the clips in force can show;
    // nullopt when not known (a turned view, a drawable of unknown size).
    std::optional<CGRect> shownDrawablePixels(const ViewFrame& v, const CAEAGLLayer& layer) const;
    void addViewChildren(const ViewFrame& v);
    void addStandaloneLayer(const ViewFrame& v, const CAStandaloneLayer& sublayer);
    void addViewBorder(const ViewFrame& v);
    // The view's rounded rectangle in white, filled (`lineWidth` 0) or stroked, for the compositor to tint.
    ContentTexture roundedShape(const ViewFrame& v, CGFloat lineWidth);
    // That shape over the view's bounds in `color`.
    void addRoundedShape(const ViewFrame& v, CGFloat lineWidth, const UIColor& color);
    std::optional<UIColor> clearColor(int pixelWidth, int pixelHeight) const;
    bool playFrame(); // the built list into the frame begun

    GLContextBinding context_;
    std::shared_ptr<Compositor> compositor_;
    std::unique_ptr<ContentCache> cache_;
    std::unique_ptr<SceneRenderer> scenes_;
    std::unique_ptr<RenderList> list_;
    CGSize pointSize_;
    CGFloat scale_ = 1;
    CompositorStats drawn_;
};
