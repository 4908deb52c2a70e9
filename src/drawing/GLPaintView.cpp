#include "drawing/GLPaintView.h"

#include "drawing/GLTexture.h"
#include "drawing/ShaderObject/ColorMixPaintShader.h"
#include "platform/gl/EAGLContext.h"

GLPaintView::~GLPaintView() {
    auto context = this->context();
    if (!context) return;
    EAGLContext::setCurrentContext(context);
    colorLayer_.deleteNames();
    colorDrawShader_.reset();
}

void GLPaintView::initWithFrame(CGRect frame, const std::vector<std::shared_ptr<UIImage>>& brushImages) {
    GLBaseView::initWithFrame(frame, false, brushImages);
    auto self = std::static_pointer_cast<GLPaintView>(shared_from_this());
    setDataSource(std::shared_ptr<GLBaseViewDataSource>(self, static_cast<GLBaseViewDataSource*>(this)));
}

void GLPaintView::setupShaders() {
    colorDrawShader_ = ColorMixPaintShader::create();
}

unsigned int GLPaintView::viewFBORenderTarget() {
    return GL_TEXTURE_2D;
}

void GLPaintView::resizeColorFBO() {
    colorLayer_.resize(backingWidth_, backingHeight_);
}

void GLPaintView::resetColorFBO() {
    beCurrent();
    colorLayer_.reset();
}

bool GLPaintView::setupColorFBO(double scale, int brushIndex, const UIColor& brushColor, double pointSize,
                                double eraseMode) {
    beCurrent();
    // Erasing paints the erase colour.
    const bool erase = eraseMode != 0;
    return colorLayer_.setupStamps(colorDrawShader_.get(), brushTexture(brushIndex).get(), scale,
                                   erase ? eraseColor() : brushColor, pointSize, erase);
}

void GLPaintView::setupRenderBuffer() {
    setupColorFBO(1.0, brushShape(), brushColor(), brushWidth(), eraseModeFloat());
}

void GLPaintView::renderLineWithData(const float* points, std::size_t size) {
    beCurrent();
    colorLayer_.renderLine(points, size);
}

void GLPaintView::drawPaintingInfo(const GLPaintingInfo& info) {
    const double scale = info.brushScale > 0 ? brushScale() / info.brushScale : 1.0;
    if (!setupColorFBO(scale, info.brushShape, info.brushColor, info.brushWidth, info.eraseMode ? 1.0 : 0.0))
        return;
    renderLineWithData(info.brushPath.data(), info.brushPath.size() * sizeof(float));
}
