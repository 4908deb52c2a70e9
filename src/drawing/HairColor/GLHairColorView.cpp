/*
 * Strokes are stamped into a colour layer, and before each presentation a full-canvas pass
 * combines that layer with the photo into a pixel buffer. The merge only reads the layer, so a new
 * blend mode needs just another merge, while colour and strength changes replay the recorded
 * strokes. Live strokes and replayed ones share the same setup and line drawing; they differ in
 * where the brush settings come from.
 */
#include "drawing/HairColor/GLHairColorView.h"

#include <GLES2/gl2.h>
#include <cmath>

#include "drawing/GLQuadVertices.h"
#include "drawing/GLTexture.h"
#include "drawing/GLUtility.h"
#include "drawing/ShaderObject/ColorBlendShader.h"
#include "drawing/ShaderObject/ColorPaintShader.h"
#include "platform/core/Log.h"
#include "platform/gl/CVPixelBuffer.h"
#include "platform/gl/EAGLContext.h"
#include "platform/gl/GLKMath.h"

namespace {

// Strength changes smaller than this are not worth a replay.
constexpr double kHairBlendAlphaStep = 0.05;

} // namespace

GLHairColorView::~GLHairColorView() {
    auto context = this->context();
    if (!context) return;
    // The names below can only be deleted with their own context current. The framebuffer goes
    // before the texture attached to it, so that it no longer holds the texture's storage.
    EAGLContext::setCurrentContext(context);
    if (mergeFramebuffer_) glDeleteFramebuffers(1, &mergeFramebuffer_);
    releaseTextureCaching();
    colorLayer_.deleteNames();
    inputTexture_.reset();
    colorBlendShader_.reset();
    colorPaintShader_.reset();
}

void GLHairColorView::initWithFrame(CGRect frame, const std::shared_ptr<UIImage>& inputImage,
                                    const std::vector<std::shared_ptr<UIImage>>& brushImages) {
    GLBaseView::initWithFrame(frame, true, brushImages);
    // `shared_from_this` needs a view already owned by a shared_ptr, so this cannot be called from
    // a constructor.
    auto self = std::static_pointer_cast<GLHairColorView>(shared_from_this());
    // This pointer addresses the data source base but shares the view's reference count, so no
    // second count could delete the view again.
    setDataSource(std::shared_ptr<GLBaseViewDataSource>(self, static_cast<GLBaseViewDataSource*>(this)));
    setInputImage(inputImage);
}

// --- Owner's settings ---

void GLHairColorView::setInputImage(const std::shared_ptr<UIImage>& image) {
    if (!image) {
        TLOG_ERROR("Param error...");
        return;
    }
    inputImage_ = image;
    // If this fails the texture is null, and `mergeAllFBO` draws nothing until a photo succeeds.
    inputTexture_ = GLTexture::textureWithImage(image, context());
    redrawUsingPlayback(false);
}

void GLHairColorView::setBrushColor(const std::optional<UIColor>& color) {
    if (!color) {
        TLOG_ERROR("Param error...");
        return;
    }
    GLBaseView::setBrushColor(*color);
    // The recorded strokes are recoloured before the replay, because `drawPaintingInfo` takes the
    // colour from each record and not from the view.
    for (const auto& info : currentPaintInfo())
        info->brushColor = *color;
    redrawUsingPlayback(true);
}

void GLHairColorView::setBlendMode(std::int64_t mode) {
    if (mode == blendMode_) return;
    blendMode_ = mode;
    // No redraw: the next presentation merges the whole picture in the new mode.
    invalidatePresentation();
}

void GLHairColorView::setBlendAlpha(double alpha) {
    // The comparison is with the last accepted value, so small steps add up: from 0.50, 0.53 is
    // ignored, but 0.56 is then 0.06 away and passes.
    if (std::fabs(alpha - blendAlpha_) < kHairBlendAlphaStep) return;
    blendAlpha_ = alpha;
    redrawUsingPlayback(true);
}

// --- Layers and passes ---

void GLHairColorView::setupShaders() {
    colorBlendShader_ = ColorBlendShader::create();
    colorPaintShader_ = ColorPaintShader::create();
}

void GLHairColorView::resizeRenderBuffer() {
    resizeMergeFBO();
    resizeColorFBO();
}

unsigned int GLHairColorView::viewFBORenderTarget() {
    return cvTextureRef_ ? cvTextureRef_->target() : GL_TEXTURE_2D;
}

unsigned int GLHairColorView::viewFBORenderTexture() {
    return cvTextureRef_ ? cvTextureRef_->name() : 0;
}

void GLHairColorView::resizeColorFBO() {
    colorLayer_.resize(backingWidth_, backingHeight_);
}

void GLHairColorView::resetColorFBO() {
    beCurrent();
    colorLayer_.reset();
}

bool GLHairColorView::setupColorFBO(double scale, int brushIndex, const UIColor& brushColor, double pointSize,
                                    double eraseMode) {
    beCurrent();
    // The brush's shared_ptr is a temporary that lives until this statement ends, long enough for
    // the call.
    return colorLayer_.setupStamps(colorPaintShader_.get(), brushTexture(brushIndex).get(), scale, brushColor,
                                   pointSize, eraseMode != 0);
}

void GLHairColorView::setupRenderBuffer() {
    setupColorFBO(1.0, brushShape(), brushColor(), brushWidth(), eraseModeFloat());
}

void GLHairColorView::renderLineWithData(const float* points, std::size_t size) {
    beCurrent();
    colorLayer_.renderLine(points, size);
}

void GLHairColorView::drawPaintingInfo(const GLPaintingInfo& info) {
    // Fits a stroke recorded at one brush scale to the present one: recorded at 2 and replayed at
    // 3, it is drawn with 1.5. A record without a positive scale uses 1.0, which also avoids
    // dividing by zero.
    const double scale = info.brushScale > 0 ? brushScale() / info.brushScale : 1.0;
    if (!setupColorFBO(scale, info.brushShape, info.brushColor, info.brushWidth, info.eraseMode ? 1.0 : 0.0))
        return;
    // The size is in bytes, not floats: 6 floats are passed as 24.
    renderLineWithData(info.brushPath.data(), info.brushPath.size() * sizeof(float));
}

void GLHairColorView::resizeMergeFBO() {
    if (!mergeFramebuffer_) glGenFramebuffers(1, &mergeFramebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, mergeFramebuffer_);
    // The old objects go first because a failed cache leaves the members untouched. They are then
    // null, and the merge skips instead of drawing with a texture of the old size.
    releaseTextureCaching();
    createTextureCaching();
    glViewport(0, 0, backingWidth_, backingHeight_);
}

void GLHairColorView::createTextureCaching() {
    GLUtility::createTextureCaching(context(), mergeFramebuffer_, backingWidth_, backingHeight_,
                                    &cvTextureCacheRef_, &cvTextureRef_, &cvPixelBufferRef_);
}

void GLHairColorView::releaseTextureCaching() {
    // Released from the dependent end: the texture lies over the buffer and came from the cache.
    cvTextureRef_.reset();
    cvPixelBufferRef_.reset();
    cvTextureCacheRef_.reset();
}

void GLHairColorView::mergeAllFBO() {
    beCurrent();
    glBindFramebuffer(GL_FRAMEBUFFER, mergeFramebuffer_);
    glViewport(0, 0, backingWidth_, backingHeight_);
    // Without the program, the photo or the buffer the merge cannot draw: the last picture stays.
    if (!colorBlendShader_ || !inputTexture_ || !cvTextureRef_ || !colorBlendShader_->useProgram()) return;
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDisable(GL_BLEND);
    // With no buffer bound, the pointers below are read as addresses of the quad arrays; otherwise
    // GL would take them as offsets into that buffer.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    const GLuint position = GLuint(colorBlendShader_->position());
    const GLuint coordinate = GLuint(colorBlendShader_->textureCoordinate());
    glVertexAttribPointer(position, 2, GL_FLOAT, GL_FALSE, 0, GLQuadPositions);
    glEnableVertexAttribArray(position);
    glVertexAttribPointer(coordinate, 2, GL_FLOAT, GL_FALSE, 0, GLQuadTextureCoordinates);
    glEnableVertexAttribArray(coordinate);
    // The photo sits on unit 0 and the layer on unit 1, matching the sampler values 0 and 1.
    inputTexture_->bindToTextureUnit(GL_TEXTURE0);
    glUniform1i(colorBlendShader_->sourceTexture(), 0);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, colorLayer_.texture());
    glUniform1i(colorBlendShader_->colorTexture(), 1);
    glUniform1f(colorBlendShader_->blendMode(), float(blendMode_));
    glUniform1f(colorBlendShader_->blendAlpha(), float(blendAlpha_));
    const GLKMatrix4 identity = GLKMatrix4Identity;
    glUniformMatrix4fv(colorBlendShader_->mvpMatrix(), 1, GL_FALSE, identity.m);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    // Unit 1 is still active here, so this unbinds the layer, which is a render target again at
    // the next stroke. Switching to unit 0 first would unbind the photo instead.
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    glDisableVertexAttribArray(position);
    glDisableVertexAttribArray(coordinate);
    glUseProgram(0);
}
