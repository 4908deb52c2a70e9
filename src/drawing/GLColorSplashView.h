#pragma once
// The colour-splash canvas: the brush canvas of the colour-splash and erase/restore tools. Three layers of
// the backing size: the input picture, the effect layer (a copy of the effect picture, or the input through
// an effect program) that strokes erase and restore, and the splash layer that strokes paint with a colour
// or clear. A merge composes them into one pixel buffer, which is at once the presented texture and the
// snapshot. Drawing flavour A: it draws each live segment on both layers itself.
//
// The effect layer keeps the picture's colour under erased pixels (its alpha is the erase mask), and the
// merge reads the picture's own alpha again from the picture, so restoring a cut-out brings back its soft
// edges rather than an opaque square.
//
//     auto canvas = std::make_shared<GLColorSplashView>();     // the erase editor's set-up
//     canvas->initWithFrame(frame, nullptr, photo, brushImages);
//     canvas->setIgnoreOriginalLayer(true); canvas->setIgnoreSplashLayer(true);
//     canvas->setColorSplashType(ColorSplashTypeErase); window->addSubview(canvas);

#include <memory>
#include <optional>
#include <vector>

#include "drawing/GLBaseView.h"

class AlphaPaintShader;
class ColorSplashBlendShader;
class ColorSplashPaintShader;
class CVOpenGLESTexture;
class CVOpenGLESTextureCache;
class GLTexture;
class MultiAlphaEffectsShader;
class QuadEffectsShader;

// What a stroke does to the effect layer and (unless it is ignored) the splash layer.
enum ColorSplashType : int {
    ColorSplashTypeErase = 0,   // effect erased, splash cleared
    ColorSplashTypeRestore = 1, // effect restored, splash cleared
    ColorSplashTypePaint = 2,   // effect restored, splash painted with the stroke's colour
};

class GLColorSplashView : public GLBaseView, public GLBaseViewDataSource {
public:
    GLColorSplashView() = default;
    ~GLColorSplashView() override;

    // The effect layer through the effect program of `fxType` (0...6) over the input picture (nullptr: none).
    void initWithFrame(CGRect frame, const std::shared_ptr<UIImage>& inputImage, int fxType,
                       const std::vector<std::shared_ptr<UIImage>>& brushImages);
    // The effect layer as a copy of `fxImage`; nullptr logs "FX image param error...".
    void initWithFrame(CGRect frame, const std::shared_ptr<UIImage>& inputImage,
                       const std::shared_ptr<UIImage>& fxImage,
                       const std::vector<std::shared_ptr<UIImage>>& brushImages);
    using GLBaseView::initWithFrame;
    // Own data source, clear brush colour, the pictures; without an effect picture a type outside 0...6
    // logs "FX image param error..." and keeps the plain copy (0).
    void initializeWithInputImage(const std::shared_ptr<UIImage>& inputImage, int fxType,
                                  const std::shared_ptr<UIImage>& fxImage);

    // Each non-null picture replaces its predecessor, then the canvas redraws: replaying its strokes over
    // the new pictures (true) or discarding them (false).
    void replaceInputImage(const std::shared_ptr<UIImage>& inputImage,
                           const std::shared_ptr<UIImage>& fxImage, bool playback);
    // Store the picture and its texture (no redraw); nullptr logs "Param error..." / "fxImage is nil...".
    void setInputImage(const std::shared_ptr<UIImage>& image);
    void setFxImage(const std::shared_ptr<UIImage>& image);

    const std::shared_ptr<UIImage>& inputImage() const { return inputImage_; }
    const std::shared_ptr<UIImage>& fxImage() const { return fxImage_; }
    // Counts only when the programs are built (the first redraw).
    int fxType() const { return fxType_; }
    void setFxType(int type) { fxType_ = type; }
    // Read at every live segment, replayed stroke and presentation; a stroke keeps the type it began with.
    int colorSplashType() const { return colorSplashType_; }
    void setColorSplashType(int type) { colorSplashType_ = type; }
    // With both flags the display shows the effect layer alone; ignoreSplashLayer skips every splash pass.
    bool ignoreOriginalLayer() const { return ignoreOriginalLayer_; }
    void setIgnoreOriginalLayer(bool ignore) {
        ignoreOriginalLayer_ = ignore;
        invalidatePresentation();
    }
    bool ignoreSplashLayer() const { return ignoreSplashLayer_; }
    void setIgnoreSplashLayer(bool ignore) {
        ignoreSplashLayer_ = ignore;
        invalidatePresentation();
    }

    // --- Data source ---
    void setupShaders() override;
    void resizeRenderBuffer() override;
    void resetRenderBuffer() override;
    void beforePresentRenderbuffer() override { mergeFBO(); }
    unsigned int viewFBORenderTarget() override;
    unsigned int viewFBORenderTexture() override;
    std::shared_ptr<CVPixelBuffer> snapshotBuffer() override { return cvPixelBufferRef_; }
    void initPaintingInfo(GLPaintingInfo& info) override;
    void drawPaintingInfo(const GLPaintingInfo& info) override;
    bool respondsToFullControledPaint() const override { return true; }
    void fullControledPaint() override;

    // The layers' GL names, for tests and benches.
    unsigned int fxFramebuffer() const { return fxFramebuffer_; }
    unsigned int splashFramebuffer() const { return splashFramebuffer_; }
    unsigned int fxVertexbuffer() const { return fxVertexbuffer_; }
    unsigned int fxTexture() const { return fxTexture_; }
    unsigned int splashTexture() const { return splashTexture_; }

private:
    void resizeTextureFBO(unsigned int framebuffer, unsigned int texture);
    // Releases the pixel buffer and deletes the layer textures; `all` also the framebuffers and buffers.
    void destroyFrameBuffer(bool all);
    void createFrameBuffer();
    void resetFXFBO();
    void resetFXFBOByShader();
    void resetFXFBOByImage();
    // Draws `texture` (or nothing) through `shader` into the effect layer, whose mask becomes intact.
    void resetFXFBOWith(const QuadEffectsShader* shader, const GLTexture* texture);
    // Binds a layer and its stamp program with the brush at `brushIndex`: false, and nothing is drawn,
    // without the program or the brush.
    bool setupFXFBO(double scale, bool eraseMode, double pointSize, int brushIndex);
    void resetSplashFBO();
    bool setupSplashFBO(double scale, const UIColor& brushColor, double pointSize, int brushIndex);
    void mergeFBO();
    void mergeAllFBO();
    void mergeFXFBO();
    // The picture the effect layer was made from (its alpha is read at the merge): the effect picture, the
    // input picture, or a transparent texel.
    unsigned int fxImageTextureName() const;
    void renderLineFromPoint(CGPoint from, CGPoint to, bool fx);
    void renderLayerLine(const float* points, std::size_t size, bool fx);
    void createTextureCaching();
    void releaseTextureCaching();

    std::shared_ptr<UIImage> inputImage_;
    std::shared_ptr<UIImage> fxImage_;
    int fxType_ = 0;
    int colorSplashType_ = ColorSplashTypeErase;
    bool ignoreOriginalLayer_ = false;
    bool ignoreSplashLayer_ = false;

    unsigned int mergeFramebuffer_ = 0;
    std::shared_ptr<CVOpenGLESTextureCache> cvTextureCacheRef_;
    std::shared_ptr<CVOpenGLESTexture> cvTextureRef_;
    std::shared_ptr<CVPixelBuffer> cvPixelBufferRef_;
    unsigned int fxFramebuffer_ = 0;
    unsigned int fxTexture_ = 0;
    unsigned int fxVertexbuffer_ = 0;
    unsigned int splashFramebuffer_ = 0;
    unsigned int splashTexture_ = 0;
    unsigned int splashVertexbuffer_ = 0;
    unsigned int transparentTexture_ = 0; // one transparent texel: no picture to read alpha from

    std::shared_ptr<GLTexture> inputImageTexture_;
    std::shared_ptr<GLTexture> fxImageTexture_;
    std::shared_ptr<QuadEffectsShader> fxShader_;
    std::shared_ptr<MultiAlphaEffectsShader> multiAlphaEffectsShader_;
    std::shared_ptr<AlphaPaintShader> alphaPaintShader_;
    std::shared_ptr<ColorSplashPaintShader> colorSplashPaintShader_;
    std::shared_ptr<ColorSplashBlendShader> colorSplashBlendShader_;

    // The settings of the stamps being drawn on each layer (setup...FBO to renderLayerLine).
    struct StampSettings {
        bool ready = false;
        bool erase = false; // erase on the effect layer, clear on the splash layer
        float scale = 1;
        float pixelSize = 0;
    };
    StampSettings fxStamps_;
    StampSettings splashStamps_;
    // Layer pixels where erase stamps may have taken the effect layer away since its reset, and where paint
    // stamps may have coloured the splash layer since its clear. Restoring an intact layer or clearing an
    // empty one changes no pixel, so such stamps outside these areas are not drawn: a replay of splash
    // strokes would otherwise stamp the whole effect layer back to what it is.
    std::optional<CGRect> fxErasedArea_;
    std::optional<CGRect> splashPaintedArea_;
};
