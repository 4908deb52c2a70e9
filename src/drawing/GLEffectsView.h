#pragma once
// Shows a picture through one of the effect programs (GLEffectsType) at a strength from 0 to 1 and gives
// the result back as an image. A plain GL view, not a brush canvas: no strokes, no gestures, no undo. The
// strength maps to the program's `amount` through GLEffectsAmountRanges; the effect is rendered into a
// pixel buffer (the output image) and that is shown flipped to screen order.
//
//     auto view = std::make_shared<GLEffectsView>();
//     view->initWithFrame(frame, photo, GLEffectsTypeSepia, 0.5);  // drawn at once
//     view->setStrength(0.8); auto picture = view->outputImage();

#include <memory>

#include "platform/ui/UIView.h"

class CVOpenGLESTexture;
class CVOpenGLESTextureCache;
class CVPixelBuffer;
class GLTexture;
class QuadEffectsShader;
class UIImage;

// The amount range of each effect type, {min, max}: amount = min x (1 - strength) + max x strength.
inline constexpr double GLEffectsAmountRanges[7][2] = {
    {0, 0},  // plain copy
    {0, 1},  // brightness
    {0, 0},  // greyscale
    {0, 50}, // ripple
    {0, 25}, // saturation
    {0, 0},  // sepia
    {0, 50}, // vignette
};

class GLEffectsView : public UIView {
public:
    GLEffectsView() = default;
    ~GLEffectsView() override;

    // The layer is a CAEAGLLayer.
    std::unique_ptr<CALayer> makeLayer() const override;
    // The view with its own context (a non-opaque layer), then the picture, the type, the strength and
    // one draw, in that order.
    void initWithFrame(CGRect frame, const std::shared_ptr<UIImage>& image, int effectsType, double strength);
    using UIView::initWithFrame;

    // Renders the effect and shows it. "Bounds zero..." and nothing with an empty view; the first draw
    // builds the buffers and the programs.
    void drawImage();

    const std::shared_ptr<UIImage>& inputImage() const { return inputImage_; }
    // Stores the picture and its texture (no redraw); nullptr logs "Param error...".
    void setInputImage(const std::shared_ptr<UIImage>& image);
    int effectsType() const { return effectsType_; }
    // 0...6 is stored (no redraw; after the first draw the program stays the first type's, only `amount`
    // follows); anything else logs "Param error: %d".
    void setEffectsType(int type);
    double strength() const { return strength_; }
    // Outside [0, 1] logs "Param error: %f" and changes nothing; otherwise redraws once initialised.
    void setStrength(double strength);
    // min x (1 - strength) + max x strength of the type's range.
    double amount() const;
    // The rendered picture at backing size, scale 1; nullptr with "Not initialized..." before the first draw.
    std::shared_ptr<UIImage> outputImage();

    bool isInitialized() const { return initialized_; }
    // The effect program built at the first draw, for tests.
    const std::shared_ptr<QuadEffectsShader>& fxShader() const { return fxShader_; }

private:
    void setupShaders();
    void destroyFrameBuffer(bool all);
    void createFrameBuffer();
    void resizeRenderBuffer();
    void setupViewFBO();
    void setupCachedFXFBO();
    void renderFXFBO();
    void renderViewFBO();
    void render();
    void createTextureCaching();
    void releaseTextureCaching();

    std::shared_ptr<UIImage> inputImage_;
    int effectsType_ = 0;
    double strength_ = 0;

    unsigned int viewFramebuffer_ = 0;
    unsigned int viewRenderbuffer_ = 0;
    unsigned int fxFramebuffer_ = 0;
    std::shared_ptr<CVOpenGLESTextureCache> cvTextureCacheRef_;
    std::shared_ptr<CVOpenGLESTexture> cvTextureRef_;
    std::shared_ptr<CVPixelBuffer> cvPixelBufferRef_;
    int backingWidth_ = 0;
    int backingHeight_ = 0;
    std::shared_ptr<GLTexture> inputTexture_;
    std::shared_ptr<QuadEffectsShader> renderShader_;
    std::shared_ptr<QuadEffectsShader> fxShader_;
    bool initialized_ = false;
};
