/*
 * Paints strokes as brush stamps into a texture-backed colour layer. setupColorFBO binds the layer
 * and loads the program's uniforms, and renderLineWithData then stamps points with that state. A
 * live stroke enters through setupRenderBuffer at scale 1, a recorded one through drawPaintingInfo
 * at a scale worked out from its record. stampsReady_, stampsErase_, stampPixelSize_ and
 * stampScale_ carry the setup over to the drawing, so setup has to come first.
 */
#include "drawing/GLPaintView.h"

#include <GLES2/gl2.h>

#include "drawing/GLStampBlending.h"
#include "drawing/GLTexture.h"
#include "drawing/GLUtility.h"
#include "drawing/ShaderObject/ColorMixPaintShader.h"
#include "platform/core/Log.h"
#include "platform/gl/EAGLContext.h"
#include "platform/gl/GLKMath.h"

GLPaintView::~GLPaintView() {
    auto context = this->context();
    if (!context) return;
    // The deletes below, and the shader's release, need this view's context to be current.
    EAGLContext::setCurrentContext(context);
    if (colorFramebuffer_) glDeleteFramebuffers(1, &colorFramebuffer_);
    if (colorTexture_) glDeleteTextures(1, &colorTexture_);
    if (colorVertexbuffer_) glDeleteBuffers(1, &colorVertexbuffer_);
    colorDrawShader_.reset();
}

void GLPaintView::initWithFrame(CGRect frame, const std::vector<std::shared_ptr<UIImage>>& brushImages) {
    GLBaseView::initWithFrame(frame, false, brushImages);
    auto self = std::static_pointer_cast<GLPaintView>(shared_from_this());
    // The pointer shares ownership with the view's existing shared_ptr but points at its data
    // source base. A fresh shared_ptr from `this` would be a second owner and delete the view
    // twice. The view must therefore already be held by a shared_ptr.
    setDataSource(std::shared_ptr<GLBaseViewDataSource>(self, static_cast<GLBaseViewDataSource*>(this)));
}

void GLPaintView::setupShaders() {
    colorDrawShader_ = ColorMixPaintShader::create();
}

unsigned int GLPaintView::viewFBORenderTarget() {
    return GL_TEXTURE_2D;
}

// Does not make the context current itself, so the caller must have done so. The new texture has
// undefined contents until resetColorFBO clears it.
void GLPaintView::resizeColorFBO() {
    if (colorTexture_) glDeleteTextures(1, &colorTexture_);
    glActiveTexture(GL_TEXTURE0);
    glGenTextures(1, &colorTexture_);
    glBindTexture(GL_TEXTURE_2D, colorTexture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, backingWidth_, backingHeight_, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 nullptr);
    // The default minifying filter expects mipmaps, and OpenGL ES 2 needs edge clamping for sizes
    // that are not powers of two; without these settings the texture could not be sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    if (!colorFramebuffer_) glGenFramebuffers(1, &colorFramebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, colorFramebuffer_);
    // The framebuffer name is reused across resizes, but the texture is new each time and must be
    // attached again.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorTexture_, 0);
    glViewport(0, 0, backingWidth_, backingHeight_);
}

void GLPaintView::resetColorFBO() {
    beCurrent();
    glBindFramebuffer(GL_FRAMEBUFFER, colorFramebuffer_);
    glUseProgram(0);
    // glClear obeys the colour mask, so all four channels are opened first.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
}

bool GLPaintView::setupColorFBO(double scale, int brushIndex, const UIColor& brushColor, double pointSize,
                                double eraseMode) {
    // Cleared first, so that after a failed setup renderLineWithData draws nothing instead of
    // using the last stroke's settings.
    stampsReady_ = false;
    beCurrent();
    glBindFramebuffer(GL_FRAMEBUFFER, colorFramebuffer_);
    glViewport(0, 0, backingWidth_, backingHeight_);
    auto brush = brushTexture(brushIndex);
    // A program that failed to build, or a missing brush, draws nothing.
    if (!colorDrawShader_ || !brush || !colorDrawShader_->useProgram()) return false;
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // Points are scaled first, then mapped to clip space: with a backing width of 400 and scale 2,
    // x = 100 becomes 200, the middle, which is 0 in clip space.
    const GLKMatrix4 projection =
        GLKMatrix4Scale(GLKMatrix4MakeOrtho(0, float(backingWidth_), 0, float(backingHeight_), -1, 1),
                        float(scale), float(scale), 1);
    glUniformMatrix4fv(colorDrawShader_->mvpMatrix(), 1, GL_FALSE, projection.m);
    const bool erase = eraseMode != 0;
    glUniform4fv(colorDrawShader_->pointColor(), 1,
                 GLUtility::getColorBuffer(erase ? eraseColor() : brushColor));
    stampPixelSize_ = float(scale * pointSize);
    glUniform1f(colorDrawShader_->pointSize(), stampPixelSize_);
    brush->bindToTextureUnit(GL_TEXTURE0);
    glUniform1i(colorDrawShader_->brushTexture(), 0);
    stampScale_ = float(scale);
    stampsErase_ = erase;
    stampsReady_ = true;
    return true;
}

void GLPaintView::setupRenderBuffer() {
    setupColorFBO(1.0, brushShape(), brushColor(), brushWidth(), eraseModeFloat());
}

void GLPaintView::renderLineWithData(const float* points, std::size_t size) {
    // `size` is in bytes, and one point takes two floats.
    if (!stampsReady_ || !points || size < 2 * sizeof(float)) return;
    beCurrent();
    if (!colorVertexbuffer_) glGenBuffers(1, &colorVertexbuffer_);
    glBindBuffer(GL_ARRAY_BUFFER, colorVertexbuffer_);
    GLStampBlending::begin(stampsErase_);
    colorDrawShader_->drawStamps(points, size, stampPixelSize_, stampScale_);
    GLStampBlending::end();
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// A stroke recorded at brushScale 1 and replayed on a canvas at 2 gets scale 2, so a 64-pixel
// brush stamps 128 pixels wide. A recorded scale of zero or less falls back to 1, which avoids the
// division.
void GLPaintView::drawPaintingInfo(const GLPaintingInfo& info) {
    const double scale = info.brushScale > 0 ? brushScale() / info.brushScale : 1.0;
    if (!setupColorFBO(scale, info.brushShape, info.brushColor, info.brushWidth, info.eraseMode ? 1.0 : 0.0))
        return;
    renderLineWithData(info.brushPath.data(), info.brushPath.size() * sizeof(float));
}
