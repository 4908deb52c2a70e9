/*
 * Paints strokes into an effect layer and a splash layer, then merges both with the input picture
 * into a pixel-buffer texture. Live segments arrive through fullControledPaint and recorded
 * strokes through drawPaintingInfo; both set up one layer at a time and draw it through
 * renderLayerLine, which keeps the two routes alike. Each layer must be drawn before the other is
 * set up, because both use the same GL context state. Two recorded areas tell where the layers may
 * differ from their reset state, and they are emptied together with the layers.
 */
#include "drawing/GLColorSplashView.h"

#include <GLES2/gl2.h>

#include <algorithm>

#include "drawing/GLQuadVertices.h"
#include "drawing/GLStampBlending.h"
#include "drawing/GLTexture.h"
#include "drawing/GLUtility.h"
#include "drawing/ShaderObject/AlphaPaintShader.h"
#include "drawing/ShaderObject/ColorSplashBlendShader.h"
#include "drawing/ShaderObject/ColorSplashPaintShader.h"
#include "drawing/ShaderObject/MultiAlphaEffectsShader.h"
#include "drawing/ShaderObject/QuadEffectsShader.h"
#include "platform/core/Log.h"
#include "platform/gl/CVPixelBuffer.h"
#include "platform/gl/EAGLContext.h"
#include "platform/gl/GLKMath.h"

namespace {

// The effect picture drawn from an image rather than a program.
constexpr int kColorSplashFxFromImage = 7;

// Maps recorded points to the layer: they are multiplied by `scale` first, then the layer's pixels
// are mapped to -1...1. With width 400 and scale 2, x = 100 becomes pixel 200 and lands at 0, the
// centre.
GLKMatrix4 stampProjection(int width, int height, double scale) {
    return GLKMatrix4Scale(GLKMatrix4MakeOrtho(0, float(width), 0, float(height), -1, 1), float(scale),
                           float(scale), 1);
}

// The layer pixels a run of stamps covers: centres scaled by the matrix, a stamp's side around each, and a
// pixel for the filtered edge.
CGRect colorSplashStampsArea(const float* points, std::size_t count, float scale, float pixelSize) {
    // The bounds start from the first pair, so `count` must be at least 1; renderLayerLine ensures
    // it by refusing runs shorter than one pair.
    float minX = points[0], maxX = points[0], minY = points[1], maxY = points[1];
    for (std::size_t i = 1; i < count; ++i) {
        minX = std::min(minX, points[2 * i]);
        maxX = std::max(maxX, points[2 * i]);
        minY = std::min(minY, points[2 * i + 1]);
        maxY = std::max(maxY, points[2 * i + 1]);
    }
    // Half a side plus the extra pixel on both ends: centres from x = 10 to 30 at scale 2 with
    // side 8 give a reach of 5, so the area starts at 15 and is 50 wide.
    const CGFloat reach = CGFloat(pixelSize) / 2 + 1;
    return CGRectMake(minX * scale - reach, minY * scale - reach, (maxX - minX) * scale + 2 * reach,
                      (maxY - minY) * scale + 2 * reach);
}

} // namespace

GLColorSplashView::~GLColorSplashView() {
    auto context = this->context();
    if (!context) return;
    // GL deletions act on the current context, so the canvas's own must be current before any name
    // is deleted. Without a context the clean-up is skipped altogether.
    EAGLContext::setCurrentContext(context);
    destroyFrameBuffer(true);
    // Programs and textures go while their context is still there.
    fxShader_.reset();
    multiAlphaEffectsShader_.reset();
    alphaPaintShader_.reset();
    colorSplashPaintShader_.reset();
    colorSplashBlendShader_.reset();
    inputImageTexture_.reset();
    fxImageTexture_.reset();
}

void GLColorSplashView::initWithFrame(CGRect frame, const std::shared_ptr<UIImage>& inputImage, int fxType,
                                      const std::vector<std::shared_ptr<UIImage>>& brushImages) {
    GLBaseView::initWithFrame(frame, false, brushImages);
    initializeWithInputImage(inputImage, fxType, nullptr);
}

// The type passed on lies outside the range of effect programs, so a null `fxImage` ends in the
// error branch of initializeWithInputImage instead of choosing a program.
void GLColorSplashView::initWithFrame(CGRect frame, const std::shared_ptr<UIImage>& inputImage,
                                      const std::shared_ptr<UIImage>& fxImage,
                                      const std::vector<std::shared_ptr<UIImage>>& brushImages) {
    GLBaseView::initWithFrame(frame, false, brushImages);
    initializeWithInputImage(inputImage, kColorSplashFxFromImage, fxImage);
}

void GLColorSplashView::initializeWithInputImage(const std::shared_ptr<UIImage>& inputImage, int fxType,
                                                 const std::shared_ptr<UIImage>& fxImage) {
    // A shared_ptr must already own the canvas here, so it cannot be initialised from a
    // constructor or live on the stack. The data source pointer addresses the other base class but
    // shares the canvas's ownership count.
    auto self = std::static_pointer_cast<GLColorSplashView>(shared_from_this());
    setDataSource(std::shared_ptr<GLBaseViewDataSource>(self, static_cast<GLBaseViewDataSource*>(this)));
    // Zero alpha makes setupSplashFBO clear instead of paint, so paint strokes leave no colour
    // until a brush colour is chosen.
    setBrushColor(UIColor::clearColor());
    if (inputImage) setInputImage(inputImage);
    // An effect picture takes precedence: when one is given, `fxType` is not looked at and fxType_
    // keeps its value.
    if (fxImage) {
        setFxImage(fxImage);
    } else if (fxType >= GLEffectsTypeNone && fxType <= GLEffectsTypeVignette) {
        fxType_ = fxType;
    } else {
        TLOG_ERROR("FX image param error...");
    }
}

void GLColorSplashView::replaceInputImage(const std::shared_ptr<UIImage>& inputImage,
                                          const std::shared_ptr<UIImage>& fxImage, bool playback) {
    if (inputImage) setInputImage(inputImage);
    if (fxImage) setFxImage(fxImage);
    // The effect layer still holds the rendering of the old picture, while the merge already reads
    // the new one. The redraw brings the two back into step.
    redrawUsingPlayback(playback);
}

void GLColorSplashView::setInputImage(const std::shared_ptr<UIImage>& image) {
    if (!image) {
        TLOG_ERROR("Param error...");
        return;
    }
    inputImage_ = image;
    inputImageTexture_ = GLTexture::textureWithImage(image, context());
    // The merge reads the new picture at once.
    invalidatePresentation();
}

void GLColorSplashView::setFxImage(const std::shared_ptr<UIImage>& image) {
    if (!image) {
        TLOG_ERROR("fxImage is nil...");
        return;
    }
    fxImage_ = image;
    fxImageTexture_ = GLTexture::textureWithImage(image, context());
    invalidatePresentation();
}

// --- Programs and layers ---

void GLColorSplashView::setupShaders() {
    // With an effect picture the layer is a plain copy drawn by renderShader(), so no effect
    // program is built.
    if (!fxImage_) fxShader_ = QuadEffectsShader::createWithType(fxType_);
    multiAlphaEffectsShader_ = MultiAlphaEffectsShader::create();
    alphaPaintShader_ = AlphaPaintShader::create();
    colorSplashPaintShader_ = ColorSplashPaintShader::create();
    colorSplashBlendShader_ = ColorSplashBlendShader::create();
}

// The old textures must go first, because createFrameBuffer generates new names without looking at
// the old ones. The merge target gets its storage inside that call, so just the two stroke layers
// are sized here. Their pixels are undefined until resetRenderBuffer runs.
void GLColorSplashView::resizeRenderBuffer() {
    destroyFrameBuffer(false);
    createFrameBuffer();
    resizeTextureFBO(fxFramebuffer_, fxTexture_);
    resizeTextureFBO(splashFramebuffer_, splashTexture_);
}

void GLColorSplashView::destroyFrameBuffer(bool all) {
    // The layers' storage goes now, not when their framebuffers are given the next size's.
    for (unsigned int framebuffer : {mergeFramebuffer_, fxFramebuffer_, splashFramebuffer_})
        GLUtility::detachColorAttachment(framebuffer);
    releaseTextureCaching();
    if (fxTexture_) glDeleteTextures(1, &fxTexture_);
    if (splashTexture_) glDeleteTextures(1, &splashTexture_);
    fxTexture_ = splashTexture_ = 0;
    // Framebuffers, vertex buffers and the transparent texel do not depend on the size, so a
    // resize keeps them and createFrameBuffer finds them non-zero.
    if (!all) return;
    for (unsigned int* framebuffer : {&mergeFramebuffer_, &fxFramebuffer_, &splashFramebuffer_}) {
        if (*framebuffer) glDeleteFramebuffers(1, framebuffer);
        *framebuffer = 0;
    }
    for (unsigned int* buffer : {&fxVertexbuffer_, &splashVertexbuffer_}) {
        if (*buffer) glDeleteBuffers(1, buffer);
        *buffer = 0;
    }
    if (transparentTexture_) glDeleteTextures(1, &transparentTexture_);
    transparentTexture_ = 0;
}

void GLColorSplashView::createFrameBuffer() {
    // The merge framebuffer has to exist before createTextureCaching, which is handed its name.
    if (!mergeFramebuffer_) glGenFramebuffers(1, &mergeFramebuffer_);
    createTextureCaching();
    if (!fxFramebuffer_) glGenFramebuffers(1, &fxFramebuffer_);
    glGenTextures(1, &fxTexture_);
    if (!fxVertexbuffer_) glGenBuffers(1, &fxVertexbuffer_);
    if (!splashFramebuffer_) glGenFramebuffers(1, &splashFramebuffer_);
    glGenTextures(1, &splashTexture_);
    if (!splashVertexbuffer_) glGenBuffers(1, &splashVertexbuffer_);
    if (!transparentTexture_) {
        // A single texel with nearest filtering gives transparent black at every coordinate, so
        // the merge programs can sample it in place of an absent picture.
        const unsigned char texel[4] = {0, 0, 0, 0};
        glGenTextures(1, &transparentTexture_);
        glBindTexture(GL_TEXTURE_2D, transparentTexture_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
}

// Gives a layer texture storage of the backing size and attaches it to its framebuffer. Clamping
// is required in OpenGL ES 2 for sizes that are not powers of two; with the default repeat mode
// the merge would sample black.
void GLColorSplashView::resizeTextureFBO(unsigned int framebuffer, unsigned int texture) {
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, backingWidth_, backingHeight_, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    glViewport(0, 0, backingWidth_, backingHeight_);
}

void GLColorSplashView::createTextureCaching() {
    GLUtility::createTextureCaching(context(), mergeFramebuffer_, backingWidth_, backingHeight_,
                                    &cvTextureCacheRef_, &cvTextureRef_, &cvPixelBufferRef_);
}

void GLColorSplashView::releaseTextureCaching() {
    // The texture is dropped before the pixel buffer and the cache it was created with. Someone
    // who still holds the pointer from snapshotBuffer keeps that pixel buffer alive.
    cvTextureRef_.reset();
    cvPixelBufferRef_.reset();
    cvTextureCacheRef_.reset();
}

unsigned int GLColorSplashView::viewFBORenderTarget() {
    // Before the first resize there is no merge texture, so the presenter gets the ordinary target
    // together with name 0.
    return cvTextureRef_ ? cvTextureRef_->target() : GL_TEXTURE_2D;
}

unsigned int GLColorSplashView::viewFBORenderTexture() {
    return cvTextureRef_ ? cvTextureRef_->name() : 0;
}

unsigned int GLColorSplashView::fxImageTextureName() const {
    // An effect picture whose texture is absent falls through to the transparent texel, not to the
    // input picture, whose alpha would belong to a different image.
    if (fxImage_ && fxImageTexture_) return fxImageTexture_->textureName();
    if (!fxImage_ && inputImageTexture_) return inputImageTexture_->textureName();
    return transparentTexture_;
}

// --- Empty state ---

void GLColorSplashView::resetRenderBuffer() {
    resetFXFBO();
    resetSplashFBO();
}

void GLColorSplashView::resetFXFBO() {
    // The layer is about to become intact, so no erased area remains and restore stamps can be
    // skipped until something is erased again.
    fxErasedArea_.reset();
    if (fxImage_) {
        resetFXFBOByImage();
    } else {
        resetFXFBOByShader();
    }
}

void GLColorSplashView::resetFXFBOByImage() {
    resetFXFBOWith(renderShader(), fxImageTexture_.get());
}

void GLColorSplashView::resetFXFBOByShader() {
    // Without an input picture there is nothing to run the effect over: the layer starts transparent
    // (rather than sampling whatever texture was bound).
    resetFXFBOWith(fxShader_.get(), inputImageTexture_.get());
}

void GLColorSplashView::resetFXFBOWith(const QuadEffectsShader* shader, const GLTexture* texture) {
    beCurrent();
    glBindFramebuffer(GL_FRAMEBUFFER, fxFramebuffer_);
    glViewport(0, 0, backingWidth_, backingHeight_);
    // With blending off the quad writes the picture's colours as they are instead of mixing them
    // with the cleared layer.
    glDisable(GL_BLEND);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    if (shader && texture && shader->useProgram()) {
        texture->bindToTextureUnit(GL_TEXTURE0);
        glUniform1i(shader->sourceTexture(), 0);
        glUniformMatrix4fv(shader->mvpMatrix(), 1, GL_FALSE, GLKMatrix4Identity.m);
        GLDrawQuad(shader->position(), shader->textureCoordinate());
        glBindTexture(GL_TEXTURE_2D, 0);
        glUseProgram(0);
    }
    // The alpha channel is the erase mask: all intact. The picture's own alpha is read at the merge.
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // The mask is context-wide state; left at alpha only, it would stop later passes from writing
    // colour.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

void GLColorSplashView::resetSplashFBO() {
    // An empty splash layer has nothing to clear, so clearing stamps are skipped until paint
    // arrives.
    splashPaintedArea_.reset();
    beCurrent();
    glBindFramebuffer(GL_FRAMEBUFFER, splashFramebuffer_);
    glUseProgram(0);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
}

// --- Stamps ---

bool GLColorSplashView::setupFXFBO(double scale, bool eraseMode, double pointSize, int brushIndex) {
    // Readiness is withdrawn first, so after a failed set-up renderLayerLine draws nothing instead
    // of using the previous stroke's settings.
    fxStamps_.ready = false;
    beCurrent();
    glBindFramebuffer(GL_FRAMEBUFFER, fxFramebuffer_);
    glViewport(0, 0, backingWidth_, backingHeight_);
    auto brush = brushTexture(brushIndex);
    if (!alphaPaintShader_ || !brush || !alphaPaintShader_->useProgram()) return false;
    glUniformMatrix4fv(alphaPaintShader_->mvpMatrix(), 1, GL_FALSE,
                       stampProjection(backingWidth_, backingHeight_, scale).m);
    glUniform1f(alphaPaintShader_->eraseMode(), eraseMode ? 1.0f : 0.0f);
    // The side is scaled like the points: a stroke 20 wide replayed at scale 1.5 gets stamps of 30
    // pixels.
    fxStamps_.pixelSize = float(scale * pointSize);
    glUniform1f(alphaPaintShader_->pointSize(), fxStamps_.pixelSize);
    brush->bindToTextureUnit(GL_TEXTURE0);
    glUniform1i(alphaPaintShader_->brushTexture(), 0);
    fxStamps_.scale = float(scale);
    fxStamps_.erase = eraseMode;
    fxStamps_.ready = true;
    return true;
}

bool GLColorSplashView::setupSplashFBO(double scale, const UIColor& brushColor, double pointSize,
                                       int brushIndex) {
    splashStamps_.ready = false;
    beCurrent();
    glBindFramebuffer(GL_FRAMEBUFFER, splashFramebuffer_);
    glViewport(0, 0, backingWidth_, backingHeight_);
    auto brush = brushTexture(brushIndex);
    if (!colorSplashPaintShader_ || !brush || !colorSplashPaintShader_->useProgram()) return false;
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glUniformMatrix4fv(colorSplashPaintShader_->mvpMatrix(), 1, GL_FALSE,
                       stampProjection(backingWidth_, backingHeight_, scale).m);
    const float* color = GLUtility::getColorBuffer(brushColor);
    // The colour decides the mode: zero alpha turns the stamps into clearing ones, which is how
    // erase and restore strokes reach this layer through eraseColor().
    splashStamps_.erase = color[3] <= 0;
    glUniform4fv(colorSplashPaintShader_->brushColor(), 1, color);
    splashStamps_.pixelSize = float(scale * pointSize);
    glUniform1f(colorSplashPaintShader_->pointSize(), splashStamps_.pixelSize);
    brush->bindToTextureUnit(GL_TEXTURE0);
    glUniform1i(colorSplashPaintShader_->brushTexture(), 0);
    splashStamps_.scale = float(scale);
    splashStamps_.ready = true;
    return true;
}

void GLColorSplashView::renderLayerLine(const float* points, std::size_t size, bool fx) {
    const StampSettings& stamps = fx ? fxStamps_ : splashStamps_;
    // `size` counts bytes, so 8 is the least that holds one (x, y) pair. This also protects the
    // bounds computation, which reads the first pair unconditionally.
    if (!stamps.ready || !points || size < 2 * sizeof(float)) return;
    // Erasing the effect layer and painting the splash layer change it; restoring and clearing only undo
    // such changes.
    const CGRect area =
        colorSplashStampsArea(points, size / (2 * sizeof(float)), stamps.scale, stamps.pixelSize);
    std::optional<CGRect>& changed = fx ? fxErasedArea_ : splashPaintedArea_;
    // True for the two changing cases, erasing with `fx` set and painting with it unset. Those
    // grow the area; the opposite stamps are drawn just where they meet it. If the area spans x =
    // 15 to 65, a restore run from 100 to 140 returns early. Restoring does not shrink the area,
    // so it may be larger than what is still erased, which costs some drawing but loses no stamp.
    if (stamps.erase == fx) {
        changed = changed ? CGRectUnion(*changed, area) : area;
    } else if (!changed || !CGRectIntersectsRect(*changed, area)) {
        return;
    }
    beCurrent();
    // drawStamps is given no buffer name here, so the layer's vertex buffer is bound before the
    // call.
    glBindBuffer(GL_ARRAY_BUFFER, fx ? fxVertexbuffer_ : splashVertexbuffer_);
    // Effect stamps change the erase mask (alpha) alone; the colour under it stays for a restore.
    if (fx) glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
    GLStampBlending::begin(stamps.erase);
    // `ready` is set only after the layer's program was found non-null, which is why it is
    // dereferenced without another test.
    const GLStampShader& shader = fx ? static_cast<const GLStampShader&>(*alphaPaintShader_)
                                     : static_cast<const GLStampShader&>(*colorSplashPaintShader_);
    shader.drawStamps(points, size, stamps.pixelSize, stamps.scale);
    GLStampBlending::end();
    if (fx) glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void GLColorSplashView::renderLineFromPoint(CGPoint from, CGPoint to, bool fx) {
    const auto [points, size] = getDataFromPoint(from, to);
    if (!points || size == 0) return;
    renderLayerLine(points, size, fx);
    // Both layers follow the same path, so just the effect pass records it; recording in the
    // splash pass too would store each segment twice.
    if (!fx) return;
    if (GLPaintingInfo* stroke = currentStroke())
        stroke->brushPath.insert(stroke->brushPath.end(), points, points + size / sizeof(float));
}

void GLColorSplashView::initPaintingInfo(GLPaintingInfo& info) {
    // Stored with the stroke so that a replay does not depend on the tool selected later.
    info.colorSplashType = colorSplashType_;
}

void GLColorSplashView::fullControledPaint() {
    // Live points are already in backing pixels, hence the scale of 1.
    setupFXFBO(1.0, colorSplashType_ == ColorSplashTypeErase, brushWidth(), brushShape());
    // The points are recorded even when the layer could not be drawn, so a replay draws what was meant.
    renderLineFromPoint(previousLocation_, location_, true);
    if (ignoreSplashLayer_) return;
    // Set up only after the effect segment is drawn, since this call replaces the bound
    // framebuffer, program and brush uniforms.
    setupSplashFBO(1.0, colorSplashType_ == ColorSplashTypePaint ? brushColor() : eraseColor(), brushWidth(),
                   brushShape());
    renderLineFromPoint(previousLocation_, location_, false);
}

void GLColorSplashView::drawPaintingInfo(const GLPaintingInfo& info) {
    // Converts a stroke recorded at another canvas scale: brushScale() of 3 over a recorded 2
    // gives 1.5, so a point at 100 is drawn at 150. A recorded scale of zero or less counts as
    // unscaled, which avoids a division by zero.
    const double scale = info.brushScale > 0 ? brushScale() / info.brushScale : 1.0;
    const std::size_t size = info.brushPath.size() * sizeof(float);
    if (setupFXFBO(scale, info.colorSplashType == ColorSplashTypeErase, info.brushWidth, info.brushShape))
        renderLayerLine(info.brushPath.data(), size, true);
    // The splash pass uses the type and colour stored in the stroke, not the canvas's current
    // ones, which may have changed since.
    if (ignoreSplashLayer_) return;
    const UIColor color = info.colorSplashType == ColorSplashTypePaint ? info.brushColor : eraseColor();
    if (setupSplashFBO(scale, color, info.brushWidth, info.brushShape))
        renderLayerLine(info.brushPath.data(), size, false);
}

// --- Merge ---

void GLColorSplashView::mergeFBO() {
    // The short pass needs both flags. With only one set, the full blend still runs and samples
    // all the layers.
    if (ignoreOriginalLayer_ && ignoreSplashLayer_) {
        mergeFXFBO();
    } else {
        mergeAllFBO();
    }
}

void GLColorSplashView::mergeFXFBO() {
    if (!multiAlphaEffectsShader_) return;
    beCurrent();
    glBindFramebuffer(GL_FRAMEBUFFER, mergeFramebuffer_);
    glViewport(0, 0, backingWidth_, backingHeight_);
    // When the program cannot be used, the merge texture keeps what it held before.
    if (!multiAlphaEffectsShader_->useProgram()) return;
    glDisable(GL_BLEND);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, fxTexture_);
    glUniform1i(multiAlphaEffectsShader_->sourceTexture(), 0);
    glActiveTexture(GL_TEXTURE1);
    // The effect layer's alpha holds just the erase mask, so the picture is bound as a second
    // source for its own transparency.
    glBindTexture(GL_TEXTURE_2D, fxImageTextureName());
    glUniform1i(multiAlphaEffectsShader_->fxImageTexture(), 1);
    glUniformMatrix4fv(multiAlphaEffectsShader_->mvpMatrix(), 1, GL_FALSE, GLKMatrix4Identity.m);
    GLDrawQuad(multiAlphaEffectsShader_->position(), multiAlphaEffectsShader_->textureCoordinate());
    glBindTexture(GL_TEXTURE_2D, 0);
    // Unit 0 is made active again, so later code that binds a texture without choosing a unit does
    // not land on unit 1.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glUseProgram(0);
}

void GLColorSplashView::mergeAllFBO() {
    if (!colorSplashBlendShader_) return;
    beCurrent();
    glBindFramebuffer(GL_FRAMEBUFFER, mergeFramebuffer_);
    glViewport(0, 0, backingWidth_, backingHeight_);
    if (!colorSplashBlendShader_->useProgram()) return;
    glDisable(GL_BLEND);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // The position in this array is the texture unit, so its order must match the four sampler
    // uniforms set below. Without an input picture its place is taken by the transparent texel.
    const unsigned int units[4] = {inputImageTexture_ ? inputImageTexture_->textureName()
                                                      : transparentTexture_,
                                   fxTexture_, splashTexture_, fxImageTextureName()};
    for (unsigned int unit = 0; unit < 4; ++unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, units[unit]);
    }
    glUniform1i(colorSplashBlendShader_->sourceTexture(), 0);
    glUniform1i(colorSplashBlendShader_->fxTexture(), 1);
    glUniform1i(colorSplashBlendShader_->splashTexture(), 2);
    glUniform1i(colorSplashBlendShader_->fxImageTexture(), 3);
    glUniformMatrix4fv(colorSplashBlendShader_->mvpMatrix(), 1, GL_FALSE, GLKMatrix4Identity.m);
    GLDrawQuad(colorSplashBlendShader_->position(), colorSplashBlendShader_->textureCoordinate());
    // Counts 3, 2, 1, 0: the test comes before the decrement, so the unsigned counter does not
    // wrap inside the loop, and unit 0 is left active at the end.
    for (unsigned int unit = 4; unit-- > 0;) {
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    glUseProgram(0);
}
