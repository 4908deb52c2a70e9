#pragma once
// The hair-colour canvas: strokes are painted into a colour layer and blended onto a photo by a blend mode
// (0 tint, 1 multiply, 2 screen, 3 overlay, 4 soft light, 6 colour; see HairColorConfig) and a strength,
// instead of being laid on top. The blend result lives in a pixel buffer that is both the presented
// texture and the snapshot. A new photo starts a new drawing; a new colour or strength replays it.
//
//     auto canvas = std::make_shared<GLHairColorView>();
//     canvas->initWithFrame(frame, photo, {UIImage::imageNamed("Particle")}); // then add it to a window
//     canvas->setBrushColor(colour); canvas->setBlendMode(4); canvas->setBlendAlpha(1.0);

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "drawing/GLBaseView.h"
#include "drawing/GLColorLayer.h"

class ColorBlendShader;
class ColorPaintShader;
class CVOpenGLESTexture;
class CVOpenGLESTextureCache;
class CVPixelBuffer;

class GLHairColorView : public GLBaseView, public GLBaseViewDataSource {
public:
    GLHairColorView() = default;
    ~GLHairColorView() override;

    // An opaque canvas over the photo, its own data source.
    void initWithFrame(CGRect frame, const std::shared_ptr<UIImage>& inputImage,
                       const std::vector<std::shared_ptr<UIImage>>& brushImages);

    // A nil photo logs "Param error..." and changes nothing; otherwise every stroke is dropped.
    void setInputImage(const std::shared_ptr<UIImage>& image);
    // A nil colour logs "Param error..."; otherwise every stroke, undone ones too, takes the colour and the
    // drawing is replayed.
    void setBrushColor(const std::optional<UIColor>& color);
    // Shows at the next merge.
    void setBlendMode(std::int64_t mode);
    // 0 ... 1; a change under 0.05 is ignored, any other replays the drawing.
    void setBlendAlpha(double alpha);

    // The photo, held weakly: its texture is the canvas's own.
    std::shared_ptr<UIImage> inputImage() const { return inputImage_.lock(); }
    std::int64_t blendMode() const { return blendMode_; }
    double blendAlpha() const { return blendAlpha_; }

    // Data source.
    void setupShaders() override;
    void resizeRenderBuffer() override;
    void resetRenderBuffer() override { resetColorFBO(); }
    void beforePresentRenderbuffer() override { mergeAllFBO(); }
    unsigned int viewFBORenderTarget() override;
    unsigned int viewFBORenderTexture() override;
    std::shared_ptr<CVPixelBuffer> snapshotBuffer() override { return cvPixelBufferRef_; }
    void initPaintingInfo(GLPaintingInfo& info) override { (void)info; }
    void drawPaintingInfo(const GLPaintingInfo& info) override;
    bool respondsToSetupRenderBuffer() const override { return true; }
    void setupRenderBuffer() override;
    bool respondsToRenderLineWithData() const override { return true; }
    void renderLineWithData(const float* points, std::size_t size) override;

    // Blends the colour layer onto the photo into the pixel buffer (before each presentation).
    void mergeAllFBO();

    // GL names, for tests and benchmarks.
    unsigned int colorFramebuffer() const { return colorLayer_.framebuffer(); }
    unsigned int colorTexture() const { return colorLayer_.texture(); }
    unsigned int mergeFramebuffer() const { return mergeFramebuffer_; }

private:
    void resizeColorFBO();
    void resetColorFBO();
    // Binds the layer and the stamp program: false, and nothing is drawn, without the program or the brush.
    bool setupColorFBO(double scale, int brushIndex, const UIColor& brushColor, double pointSize,
                       double eraseMode);
    void resizeMergeFBO();
    void createTextureCaching();
    void releaseTextureCaching();

    unsigned int mergeFramebuffer_ = 0;
    std::shared_ptr<CVOpenGLESTextureCache> cvTextureCacheRef_;
    std::shared_ptr<CVOpenGLESTexture> cvTextureRef_;
    std::shared_ptr<CVPixelBuffer> cvPixelBufferRef_;
    GLColorLayer colorLayer_;
    std::shared_ptr<GLTexture> inputTexture_;
    std::shared_ptr<ColorBlendShader> colorBlendShader_;
    std::shared_ptr<ColorPaintShader> colorPaintShader_;
    std::weak_ptr<UIImage> inputImage_;
    std::int64_t blendMode_ = 0;
    double blendAlpha_ = 0;
};
