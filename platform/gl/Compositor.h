#pragma once
// Composites a frame from textures with OpenGL ES 2: quads with transforms, alpha, colour blend and blend
// modes, clipped by rectangles (scissor) and crop masks (stencil). Consecutive quads of one texture go out
// as one draw call, so callers draw in texture runs where the picture allows.
//
// Works on whatever context is current (an EGL one of GLContext, or a window's own) and owns no window.
// Positions are in points; setProjection maps them to the framebuffer's pixels. Textures whose texels fall
// one to one onto pixels (unrotated, unscaled, on whole pixels) are sampled nearest, which gives the same
// picture for less work; all others linearly. At 2 or more pixels a point, quads of the texels' own size
// off the pixel grid are moved onto it (by under half a pixel) to be sampled nearest too.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/graphics/Geometry.h"
#include "platform/graphics/UIColor.h"

class GLProgram;
class GLRenderTarget;
class GLPixelTexture;

// How a quad's premultiplied colour meets the framebuffer (SpriteKit's blend modes). Opaque is Alpha for
// quads known to cover every pixel they touch with full alpha: the colour is written with blending off,
// which reads nothing back from the framebuffer.
enum class CompositorBlendMode { Alpha, Add, Subtract, Multiply, MultiplyX2, Screen, Replace, Opaque };

// Where (0, 0) is: UIKit's top-left with y down, or SpriteKit's bottom-left with y up.
enum class CompositorOrigin { TopLeft, BottomLeft };

// Opaque texels whose rows are each one colour, the colours running evenly down the texture: `top` at texture
// row `from` and `bottom` at row `to` (unit coordinates, as a texture rectangle's y; `top` throughout when
// from equals to).
struct CompositorRamp {
    CGFloat from = 0, to = 0;
    UIColor top, bottom;
    bool operator==(const CompositorRamp&) const = default;
};

struct CompositorStats {
    int drawCalls = 0; // including those that write crop masks
    int quads = 0;     // quads drawn (masks included), after skipping invisible ones
    // Pixels the rasteriser fills, as the quads' areas within the frame and the rectangle clips (masks
    // not counted): what a frame costs on a software GL. Clears are counted apart, in whole frames.
    double pixels = 0;
    double blendedPixels = 0;  // read back from the framebuffer and blended
    double filteredPixels = 0; // sampled linearly (the rest nearest, or one texel)
    int clears = 0;
};

class Compositor {
public:
    static constexpr CGFloat defaultMaskAlphaThreshold = 0.05;

    // Builds the shaders and buffers in the current context; nullptr, logged, without one.
    static std::shared_ptr<Compositor> create();

    Compositor();
    ~Compositor();
    Compositor(const Compositor&) = delete;
    Compositor& operator=(const Compositor&) = delete;

    // Starts a frame: binds the framebuffer (0 is the window's own), sets the viewport and every GL state the
    // compositor relies on, and clears to `clearColor` (not premultiplied; nullopt keeps the old picture).
    // The blend mode starts as Alpha. False (logged) for an empty size or an incomplete framebuffer.
    bool beginFrame(unsigned int framebuffer, int pixelWidth, int pixelHeight,
                    const std::optional<UIColor>& clearColor = UIColor());
    bool beginFrame(const GLRenderTarget& target, const std::optional<UIColor>& clearColor = UIColor());
    // Draws what is pending, checks the clip stack is balanced and GL reported no error.
    CompositorStats endFrame();
    bool inFrame() const { return inFrame_; }

    // Points to pixels: a point is `scale` pixels; kept from frame to frame.
    void setProjection(CGFloat scale, CompositorOrigin origin = CompositorOrigin::TopLeft);
    CGFloat scale() const { return scale_; }
    CompositorOrigin origin() const { return origin_; }
    // The frame's size in points.
    CGSize pointSize() const;

    void setBlendMode(CompositorBlendMode mode);
    CompositorBlendMode blendMode() const { return blendMode_; }

    // A texture on the rectangle (0, 0, size) of a space that `transform` maps into points. The texture's
    // `textureRect` (unit coordinates, y running the way the projection's y runs) fills the rectangle.
    // `alpha` fades the whole quad; `colorBlendFactor` mixes the texture's colour toward `color` (its alpha
    // is ignored), 0 leaving the texture as it is and 1 giving `color` in the texture's shape.
    void drawQuad(const std::shared_ptr<GLPixelTexture>& texture, const CGAffineTransform& transform,
                  CGSize size, CGFloat alpha = 1, const UIColor& color = UIColor(),
                  CGFloat colorBlendFactor = 0, CGRect textureRect = CGRectMake(0, 0, 1, 1));
    // A part of a texture whose texels are all `color` (opaque): placed as drawQuad would place it (on the
    // pixel grid alike), filled with the colour without reading the texture.
    void drawFlatQuad(const std::shared_ptr<GLPixelTexture>& texture, const CGAffineTransform& transform,
                      CGSize size, CGFloat alpha, const UIColor& color, CGRect textureRect);
    // A part of a texture whose texels are `ramp`: placed as drawQuad would place it, shaded from the
    // ramp's colours without reading the texture.
    void drawRampQuad(const std::shared_ptr<GLPixelTexture>& texture, const CGAffineTransform& transform,
                      CGSize size, CGFloat alpha, const CompositorRamp& ramp, CGRect textureRect);
    // A quad of one colour (not premultiplied), faded by `alpha`.
    void drawSolidQuad(const UIColor& color, const CGAffineTransform& transform, CGSize size,
                       CGFloat alpha = 1);
    void fillRect(CGRect rect, const UIColor& color);

    // Clips everything drawn after, until the matching pop. Clips nest: each one narrows the one before.
    // An axis-aligned rectangle in points (the scissor, cheap).
    void pushClipRect(CGRect rect);
    // The rectangle (0, 0, size) under `transform`: the scissor when it stays axis-aligned, else the stencil.
    void pushClipQuad(const CGAffineTransform& transform, CGSize size);
    // Keeps only where the texture's alpha reaches `alphaThreshold`. Masks need a stencil buffer; without
    // one (or past 255 nested masks) the mask's bounding box clips instead, with a logged error. A mask's
    // textures must keep their pixels until it is popped: the pop draws them again.
    void pushMask(const std::shared_ptr<GLPixelTexture>& texture, const CGAffineTransform& transform,
                  CGSize size, CGRect textureRect = CGRectMake(0, 0, 1, 1),
                  CGFloat alphaThreshold = defaultMaskAlphaThreshold);
    // A mask made of several quads: draws between beginMask and endMask write the mask (their alpha times the
    // texture's alpha is tested) instead of colour. endMask pushes it.
    void beginMask(CGFloat alphaThreshold = defaultMaskAlphaThreshold);
    void endMask();
    // Undoes the latest push of any kind.
    void popClip();
    void popMask() { popClip(); }
    int clipDepth() const { return int(clips_.size()); }

    // Sends what is pending to GL, e.g. before other GL code draws into the same frame.
    void flush();
    // Has the driver build the code of the drawing states frames commonly use (each program, blended or
    // not, filtered or not) that no frame of this compositor has used yet, by drawing a quad without area
    // in each: a software GL compiles a state's code at the first draw that needs it, for tens of
    // milliseconds. Inside a frame, as the code depends on its framebuffer's format; changes no pixel and
    // counts in no stats.
    void compileAhead();
    // Sets the compositor's GL state again after other GL code changed it during a frame.
    void resetState();

    // Counts since beginFrame.
    const CompositorStats& stats() const { return stats_; }
    static int maxQuadsPerBatch();

private:
    struct Vertex {
        float x, y;              // normalised device coordinates
        float u, v;              // texture coordinates
        float r, g, b, a;        // premultiplied colour the texel is multiplied by
        float tr, tg, tb, blend; // colour blend: target colour and factor
    };
    struct PixelRect {
        int x = 0, y = 0, width = 0, height = 0; // GL window coordinates, bottom-left origin
    };
    struct MaskQuads {
        std::vector<Vertex> vertices;                          // 4 per quad
        std::vector<std::shared_ptr<GLPixelTexture>> textures; // one per quad
        float threshold = 0;
    };
    struct Clip {
        std::optional<PixelRect> scissor; // in force at this level
        bool stencil = false;             // a stencil level to undo on pop
        MaskQuads mask;
    };

    bool ready(const char* operation);
    // Answers whether `texture` is there, complaining once when it is not.
    bool textured(const std::shared_ptr<GLPixelTexture>& texture, const char* quad);
    void applyState();
    void applyBlendMode();
    void applyClipState();
    void useProgram(const GLProgram* program);
    // Crop masks' program, loaded at the first mask or compileAhead, whichever comes first: a launch's first
    // frame rarely crops, and each program loaded before it delays it. False, logged, when it cannot load.
    bool loadMaskProgram();
    // Answers whether the quad's texels fall one to one onto pixels (moving it onto the grid if need be).
    // `farColor`, when given, is the colour of the corners at y = size.height (`color` the others').
    bool appendQuad(std::vector<Vertex>& out, const GLPixelTexture& texture,
                    const CGAffineTransform& transform, CGSize size, const float color[4],
                    const float tint[4], CGRect textureRect, const float* farColor = nullptr) const;
    // `placement`, when given, is the texture the quad is placed for, though it draws `texture`.
    void queue(const std::shared_ptr<GLPixelTexture>& texture, const CGAffineTransform& transform,
               CGSize size, const float color[4], const float tint[4], CGRect textureRect,
               const GLPixelTexture* placement = nullptr, const float* farColor = nullptr);
    // The pixels a queued quad (4 vertices) fills within the frame and the scissor.
    double filledPixels(const Vertex* quad) const;
    void drawVertices(const std::vector<Vertex>& vertices, size_t firstQuad, size_t quadCount);
    // A common state's bit in drawnStates_ (program, blended or not, filtered or not); 0 for the others.
    std::uint32_t stateBit(const GLProgram* program, CompositorBlendMode mode, bool linear) const;
    void drawMask(const MaskQuads& mask, bool add);
    void pushScissor(PixelRect rect);
    // Whether masks can use the stencil, making the frame target's stencil buffer at the first ask.
    bool hasStencil();
    void pushStencil(MaskQuads mask);
    CGPoint toPixels(CGPoint point) const;
    PixelRect pixelBounds(const std::vector<CGPoint>& pixels) const; // GL window coordinates in
    std::optional<PixelRect> currentScissor() const;

    std::shared_ptr<GLProgram> plainProgram_;
    std::shared_ptr<GLProgram> tintProgram_;
    std::shared_ptr<GLProgram> solidProgram_;
    std::shared_ptr<GLProgram> maskProgram_;
    int maskThresholdUniform_ = -1;
    unsigned int vertexBuffer_ = 0;
    unsigned int indexBuffer_ = 0;
    std::shared_ptr<GLPixelTexture> white_;
    int maxVertexAttributes_ = 0;

    const GLRenderTarget* target_ = nullptr; // the frame's, when begun with one: its stencil comes on demand
    bool inFrame_ = false;
    bool complained_ = false; // one error line per frame for misuse, not one per quad
    unsigned int framebuffer_ = 0;
    int width_ = 0;
    int height_ = 0;
    int stencilBits_ = 0;
    CGFloat scale_ = 1;
    CompositorOrigin origin_ = CompositorOrigin::TopLeft;
    CompositorBlendMode blendMode_ = CompositorBlendMode::Alpha;
    const GLProgram* currentProgram_ = nullptr;

    std::vector<Vertex> batch_;
    std::shared_ptr<GLPixelTexture> batchTexture_;
    bool batchTinted_ = false;
    bool batchNearest_ = true; // every quad of the batch maps texels onto pixels
    double batchPixels_ = 0;   // the batch's fill, for the stats
    std::vector<Clip> clips_;
    int stencilDepth_ = 0;
    bool stencilCleared_ = false;
    std::optional<MaskQuads> pendingMask_;
    CompositorStats stats_;
    std::uint32_t drawnStates_ = 0; // stateBit of each state drawn: the driver has built its code
    // Sampled by compileAhead: its sides are not powers of two, as most pictures' are not, which the
    // driver's code for a texture depends on.
    std::shared_ptr<GLPixelTexture> compileTexture_;
};
