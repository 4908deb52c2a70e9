/*
 * Renders a picture in two passes that share one context and one backing size. renderFXFBO draws
 * the input texture through the effect program into a framebuffer backed by a pixel buffer;
 * renderViewFBO draws that result into the layer's renderbuffer and presents it. outputImage reads
 * the same pixel buffer, so it needs an earlier draw. Buffers and programs are built at the first
 * drawImage with non-empty bounds. After that setStrength redraws by itself, while a new picture
 * waits for the next draw.
 */
#include "drawing/GLEffectsView.h"

#include <GLES2/gl2.h>

#include "drawing/GLQuadVertices.h"
#include "drawing/GLTexture.h"
#include "drawing/GLUtility.h"
#include "drawing/ShaderObject/QuadEffectsShader.h"
#include "foundation/UIView+TavikEAGL.h"
#include "platform/core/Log.h"
#include "platform/gl/CAEAGLLayer.h"
#include "platform/gl/CVPixelBuffer.h"
#include "platform/gl/EAGLContext.h"
#include "platform/gl/GLKMath.h"

GLEffectsView::~GLEffectsView() {
    // GL deletes act on the current context, so the view's own is made current first and destroyed
    // last.
    auto context = UIViewTavik::myEAGLContext(*this);
    if (!context) return;
    EAGLContext::setCurrentContext(context);
    destroyFrameBuffer(true);
    releaseTextureCaching();
    // Programs and textures go while their context is still there.
    renderShader_.reset();
    fxShader_.reset();
    inputTexture_.reset();
    UIViewTavik::destroyEAGLContext(*this);
}

// setupViewFBO casts the layer to CAEAGLLayer without a check, so the two must change together.
std::unique_ptr<CALayer> GLEffectsView::makeLayer() const {
    return std::make_unique<CAEAGLLayer>(const_cast<GLEffectsView&>(*this));
}

void GLEffectsView::initWithFrame(CGRect frame, const std::shared_ptr<UIImage>& image, int effectsType,
                                  double strength) {
    UIView::initWithFrame(frame);
    // shared_from_this needs the view to be owned by a shared_ptr already. The context comes
    // before the picture because setInputImage makes its texture with it.
    UIViewTavik::setupEAGLContext(shared_from_this(), false);
    setInputImage(image);
    setEffectsType(effectsType);
    setStrength(strength);
    drawImage();
}

// A null picture leaves the previous one and its texture in place.
void GLEffectsView::setInputImage(const std::shared_ptr<UIImage>& image) {
    if (!image) {
        TLOG_ERROR("Param error...");
        return;
    }
    inputImage_ = image;
    inputTexture_ = GLTexture::textureWithImage(image, UIViewTavik::myEAGLContext(*this));
}

// The range check keeps effectsType_ a valid row of GLEffectsAmountRanges, which amount() indexes
// without a check of its own.
void GLEffectsView::setEffectsType(int type) {
    if (type < GLEffectsTypeNone || type > GLEffectsTypeVignette) {
        TLOG_ERROR("Param error: {}", type);
        return;
    }
    effectsType_ = type;
}

void GLEffectsView::setStrength(double strength) {
    // Written as a negated range test so that NaN, for which both comparisons are false, is
    // refused too.
    if (!(strength >= 0 && strength <= 1)) {
        TLOG_ERROR("Param error: {:f}", strength);
        return;
    }
    strength_ = strength;
    if (initialized_) drawImage();
}

// Linear blend between the ends of the type's range: ripple has {0, 50}, so strength 0.5 gives 0 x
// 0.5 + 50 x 0.5 = 25.
double GLEffectsView::amount() const {
    const double* range = GLEffectsAmountRanges[effectsType_];
    return range[0] * (1 - strength_) + range[1] * strength_;
}

std::shared_ptr<UIImage> GLEffectsView::outputImage() {
    if (!initialized_) {
        TLOG_ERROR("Not initialized...");
        return nullptr;
    }
    // The pixel buffer holds the effect pass's output, before the flip renderViewFBO applies for
    // the screen.
    return GLUtility::imageRepresentation(UIViewTavik::myEAGLContext(*this), cvPixelBufferRef_);
}

void GLEffectsView::drawImage() {
    if (bounds().size.width == 0 || bounds().size.height == 0) {
        TLOG_ERROR("Bounds zero...");
        return;
    }
    // Left until the bounds are known to be non-empty, as the renderbuffer takes its size from the
    // layer. The flag stays set, so later draws reuse these buffers and programs.
    if (!initialized_) {
        initialized_ = true;
        resizeRenderBuffer();
        setupShaders();
    }
    render();
}

void GLEffectsView::setupShaders() {
    UIViewTavik::beCurrentEAGLContext(*this);
    renderShader_ = QuadEffectsShader::create();
    fxShader_ = QuadEffectsShader::createWithType(effectsType_);
}

void GLEffectsView::resizeRenderBuffer() {
    UIViewTavik::beCurrentEAGLContext(*this);
    destroyFrameBuffer(false);
    createFrameBuffer();
    // Must run before setupCachedFXFBO: it reads back the backing width and height the pixel
    // buffer is then made with.
    setupViewFBO();
    setupCachedFXFBO();
}

// With false only the renderbuffer goes; the framebuffer names are kept and createFrameBuffer
// reuses them. Names are zeroed so that a second call deletes nothing.
void GLEffectsView::destroyFrameBuffer(bool all) {
    if (viewRenderbuffer_) glDeleteRenderbuffers(1, &viewRenderbuffer_);
    viewRenderbuffer_ = 0;
    if (!all) return;
    for (unsigned int* framebuffer : {&viewFramebuffer_, &fxFramebuffer_}) {
        if (*framebuffer) glDeleteFramebuffers(1, framebuffer);
        *framebuffer = 0;
    }
}

void GLEffectsView::createFrameBuffer() {
    if (!viewFramebuffer_) glGenFramebuffers(1, &viewFramebuffer_);
    glGenRenderbuffers(1, &viewRenderbuffer_);
    if (!fxFramebuffer_) glGenFramebuffers(1, &fxFramebuffer_);
}

void GLEffectsView::setupViewFBO() {
    auto context = UIViewTavik::myEAGLContext(*this);
    if (!context) return;
    glBindRenderbuffer(GL_RENDERBUFFER, viewRenderbuffer_);
    // The storage comes from the layer, so its size in pixels is not known here and has to be read
    // back.
    context->renderbufferStorage(GL_RENDERBUFFER, static_cast<CAEAGLLayer*>(&layer()));
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &backingWidth_);
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &backingHeight_);
    glBindFramebuffer(GL_FRAMEBUFFER, viewFramebuffer_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, viewRenderbuffer_);
    glViewport(0, 0, backingWidth_, backingHeight_);
}

void GLEffectsView::setupCachedFXFBO() {
    releaseTextureCaching();
    createTextureCaching();
    glViewport(0, 0, backingWidth_, backingHeight_);
}

void GLEffectsView::createTextureCaching() {
    GLUtility::createTextureCaching(UIViewTavik::myEAGLContext(*this), fxFramebuffer_, backingWidth_,
                                    backingHeight_, &cvTextureCacheRef_, &cvTextureRef_, &cvPixelBufferRef_);
}

void GLEffectsView::releaseTextureCaching() {
    cvTextureRef_.reset();
    cvPixelBufferRef_.reset();
    cvTextureCacheRef_.reset();
}

void GLEffectsView::render() {
    UIViewTavik::beCurrentEAGLContext(*this);
    renderFXFBO();
    renderViewFBO();
}

void GLEffectsView::renderFXFBO() {
    glBindFramebuffer(GL_FRAMEBUFFER, fxFramebuffer_);
    glViewport(0, 0, backingWidth_, backingHeight_);
    // Without a picture or a program the pass draws nothing rather than with whatever was bound.
    if (!fxShader_ || !inputTexture_ || !fxShader_->useProgram()) return;
    // This pass does not clear, so blending must be off for the new pixels, alpha included, to
    // replace the old ones.
    glDisable(GL_BLEND);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    inputTexture_->bindToTextureUnit(GL_TEXTURE0);
    glUniform1i(fxShader_->sourceTexture(), 0);
    // The shader's amount() is a uniform location, negative when the program has none; the view's
    // amount() is the value.
    if (fxShader_->amount() >= 0) glUniform1f(fxShader_->amount(), float(amount()));
    glUniformMatrix4fv(fxShader_->mvpMatrix(), 1, GL_FALSE, GLKMatrix4Identity.m);
    GLDrawQuad(fxShader_->position(), fxShader_->textureCoordinate());
    glBindTexture(GL_TEXTURE_2D, 0);
    glUseProgram(0);
}

void GLEffectsView::renderViewFBO() {
    auto context = UIViewTavik::myEAGLContext(*this);
    if (!context) return;
    glBindFramebuffer(GL_FRAMEBUFFER, viewFramebuffer_);
    glViewport(0, 0, backingWidth_, backingHeight_);
    if (renderShader_ && cvTextureRef_ && renderShader_->useProgram()) {
        glDisable(GL_BLEND);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(cvTextureRef_->target(), cvTextureRef_->name());
        glUniform1i(renderShader_->sourceTexture(), 0);
        // Picture rows run from the top; the screen's from the bottom: flip y.
        const GLKMatrix4 flip = GLKMatrix4MakeScale(1, -1, 1);
        // The quad's t = 0 edge moves from y = -1 to y = 1, which puts the buffer's first row at
        // the top.
        glUniformMatrix4fv(renderShader_->mvpMatrix(), 1, GL_FALSE, flip.m);
        GLDrawQuad(renderShader_->position(), renderShader_->textureCoordinate());
        glBindTexture(cvTextureRef_->target(), 0);
        glUseProgram(0);
    }
    // Presenting works on the bound renderbuffer, so the view's own is bound again just before.
    glBindRenderbuffer(GL_RENDERBUFFER, viewRenderbuffer_);
    context->presentRenderbuffer(GL_RENDERBUFFER);
}
