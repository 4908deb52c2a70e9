#pragma once
// The colour painting canvas: one colour layer over a transparent background, on which strokes paint the
// brush colour, or take the layer away in erase mode. The simplest brush canvas (drawing flavour B); its
// picture is read back from the view render buffer. Stamps wider than the driver's largest point are drawn
// as quads that give the same picture.
//
//     auto canvas = std::make_shared<GLPaintView>();
//     canvas->initWithFrame(CGRectMake(0, 0, 200, 200), {UIImage::imageNamed("brush-1")});
//     canvas->setBrushShape(0); canvas->setBrushColor(UIColor(1, 0, 0, 1)); window->addSubview(canvas);

#include <memory>
#include <vector>

#include "drawing/GLBaseView.h"
#include "drawing/GLColorLayer.h"

class ColorMixPaintShader;

class GLPaintView : public GLBaseView, public GLBaseViewDataSource {
public:
    GLPaintView() = default;
    ~GLPaintView() override;

    // A non-opaque canvas that is its own data source.
    void initWithFrame(CGRect frame, const std::vector<std::shared_ptr<UIImage>>& brushImages);

    void setupShaders() override;
    void resizeRenderBuffer() override { resizeColorFBO(); }
    void resetRenderBuffer() override { resetColorFBO(); }
    void beforePresentRenderbuffer() override {}
    unsigned int viewFBORenderTarget() override;
    unsigned int viewFBORenderTexture() override { return colorLayer_.texture(); }
    std::shared_ptr<CVPixelBuffer> snapshotBuffer() override { return nullptr; }
    void initPaintingInfo(GLPaintingInfo& info) override { (void)info; }
    void drawPaintingInfo(const GLPaintingInfo& info) override;
    bool respondsToSetupRenderBuffer() const override { return true; }
    void setupRenderBuffer() override;
    bool respondsToRenderLineWithData() const override { return true; }
    void renderLineWithData(const float* points, std::size_t size) override;

    // The layer's GL names, for tests.
    unsigned int colorFramebuffer() const { return colorLayer_.framebuffer(); }
    unsigned int colorTexture() const { return colorLayer_.texture(); }

private:
    void resizeColorFBO();
    void resetColorFBO();
    // Binds the layer and the stamp program with the brush at `brushIndex`: false, and nothing is drawn,
    // without the program or the brush.
    bool setupColorFBO(double scale, int brushIndex, const UIColor& brushColor, double pointSize,
                       double eraseMode);

    GLColorLayer colorLayer_;
    std::shared_ptr<ColorMixPaintShader> colorDrawShader_;
};
