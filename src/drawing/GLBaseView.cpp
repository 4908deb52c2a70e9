/*
 * Turns finger segments into rows of brush stamps, records them stroke by stroke, and rebuilds or
 * presents the picture from those records. Unless the data source paints on its own, a segment
 * goes from drawSegment through interpolation into a process-wide point buffer, on to the data
 * source, and then into the record of the current stroke. renderViewFBO afterwards has the data
 * source merge its layers and copies the result to the view render buffer. The calls have an
 * order: initWithFrame makes the context, the first accepted layout builds buffers and programs,
 * and initForTouch opens a stroke before drawSegment fills it. Undo steps the cursor back and
 * replays the list, while redo draws one more stroke over the present picture.
 */
#include "drawing/GLBaseView.h"

#include <GLES2/gl2.h>
#include <cmath>
#include <new>

#include "drawing/GLQuadVertices.h"
#include "drawing/GLTexture.h"
#include "drawing/GLUtility.h"
#include "drawing/ShaderObject/QuadEffectsShader.h"
#include "foundation/UIView+TavikEAGL.h"
#include "platform/core/Log.h"
#include "platform/core/Weakly.h"
#include "platform/gl/CADisplayLink.h"
#include "platform/gl/CAEAGLLayer.h"
#include "platform/gl/CVPixelBuffer.h"
#include "platform/gl/EAGLContext.h"
#include "platform/gl/GLKMath.h"
#include "platform/graphics/UIImage.h"

namespace {

// The shared point buffer of every canvas: (x, y) float pairs, grown by doubling, never shrunk.
struct GLBrushPointBuffer {
    // Null until the first reservation, then capacity * 2 floats long, because a point takes two.
    std::unique_ptr<float[]> points;
    std::size_t capacity = 0; // in points
};

// Each call returns the same object, so a pointer into it holds only until the next segment is
// interpolated, by this canvas or another one.
GLBrushPointBuffer& brushPointBuffer() {
    static GLBrushPointBuffer buffer;
    return buffer;
}

constexpr std::size_t kBrushPointBufferFirstCapacity = 64;
// A segment of more stamps than this (a jump across 200 million backing pixels, or a point that is no
// number) is not drawn: the buffer would take hundreds of megabytes.
constexpr std::size_t kBrushPointBufferMaxCapacity = std::size_t(1) << 24;
// Stamp centres lie at most this many backing pixels apart.
constexpr float kBrushPointSpacing = 3;

// Empty until a canvas first asks for the limit.
std::optional<int>& processMaxRenderBufferSize() {
    static std::optional<int> size;
    return size;
}

// Grows the buffer to hold `needed` points by doubling from the index that reached the capacity; false,
// logged, when it cannot.
bool reserveBrushPoints(std::size_t needed) {
    GLBrushPointBuffer& buffer = brushPointBuffer();
    if (!buffer.points) {
        TLOG_INFO("------ OpenGLES alloc vertex buffer: {}", kBrushPointBufferFirstCapacity);
        buffer.points.reset(new (std::nothrow) float[kBrushPointBufferFirstCapacity * 2]);
        if (!buffer.points) {
            TLOG_ERROR("The brush point buffer cannot be allocated; the segment is not drawn");
            return false;
        }
        buffer.capacity = kBrushPointBufferFirstCapacity;
    }
    // Doubling keeps the number of reallocations small over a long stroke: a request for 200
    // points takes the buffer from 64 to 128 to 256. Since 64 and the limit are both powers of
    // two, the doubling lands exactly on the limit, and a request of that size still fits.
    while (needed > buffer.capacity) {
        const std::size_t grown = buffer.capacity * 2;
        std::unique_ptr<float[]> points(
            grown <= kBrushPointBufferMaxCapacity ? new (std::nothrow) float[grown * 2] : nullptr);
        // The old array and its capacity are still untouched here, so a refused growth leaves a
        // buffer that serves shorter segments.
        if (!points) {
            TLOG_ERROR("The brush point buffer cannot grow to {} points; the segment is not drawn", grown);
            return false;
        }
        TLOG_INFO("------ OpenGLES realloc vertex buffer: {}", grown);
        std::copy(buffer.points.get(), buffer.points.get() + buffer.capacity * 2, points.get());
        buffer.points = std::move(points);
        buffer.capacity = grown;
    }
    return true;
}

} // namespace

GLBaseView::GLBaseView() = default;

GLBaseView::~GLBaseView() {
    // The link goes first, so no redraw tick can arrive while the GL objects are being taken down.
    if (displayLink_) displayLink_->invalidate();
    if (auto own = context()) {
        // GL deletes names in whichever context is current, and another canvas may have made its
        // own current since.
        EAGLContext::setCurrentContext(own);
        if (viewFramebuffer_) glDeleteFramebuffers(1, &viewFramebuffer_);
        if (viewRenderbuffer_) glDeleteRenderbuffers(1, &viewRenderbuffer_);
        // Programs and textures go while their context is still there.
        renderShader_.reset();
        brushTextures_.clear();
        UIViewTavik::destroyEAGLContext(*this);
    }
}

std::unique_ptr<CALayer> GLBaseView::makeLayer() const {
    return std::make_unique<CAEAGLLayer>(const_cast<GLBaseView&>(*this));
}

std::shared_ptr<EAGLContext> GLBaseView::context() const {
    return UIViewTavik::myEAGLContext(*this);
}

void GLBaseView::beCurrent() const {
    UIViewTavik::beCurrentEAGLContext(*this);
}

void GLBaseView::initWithFrame(CGRect frame, bool opaque,
                               const std::vector<std::shared_ptr<UIImage>>& brushImages) {
    // shared_from_this is used below, so the canvas must already be owned by a shared_ptr; this
    // work could not be done in the constructor.
    UIView::initWithFrame(frame);
    setMultipleTouchEnabled(true);
    UIViewTavik::setupEAGLContext(std::static_pointer_cast<UIView>(shared_from_this()), opaque);
    currentPaintInfo_.clear();
    currentPaintInfoCount_ = 0;
    // Comes after the context is set up, because the brush textures are created with it.
    if (!brushImages.empty()) setBrushImages(brushImages);
    brushShape_ = 1;
    brushWidth_ = 128;
    brushOffset_ = 0;
    brushColor_ = UIColor::blackColor();
    eraseMode_ = false;
    showBrushTip_ = true;
    autoRedrawWhenSizeChanged_ = false;
    disableMovePinchAndRotate_ = false;
}

void GLBaseView::layoutSubviews() {
    auto source = dataSource();
    if (!source) {
        TLOG_ERROR("Please add self.dataSource = self in init;");
        return;
    }
    const bool full = source->respondsToFullControledPaint();
    const bool setup = source->respondsToSetupRenderBuffer();
    const bool line = source->respondsToRenderLineWithData();
    if (!full && !setup && !line) {
        TLOG_ERROR("Please implement one draw method");
        return;
    }
    // Two combinations pass: full control alone, or setup and line together without full control.
    // Setup without line, or full control beside either of them, is refused, and initialized_
    // stays false so that a later layout tries again.
    if (!((full && !setup && !line) || (!full && setup && line))) {
        TLOG_ERROR("Please only implement one draw method");
        return;
    }
    if (initialized_) {
        needRedraw_ = true;
        return;
    }
    // Set before the redraw below, which returns at once on a canvas that is not initialized.
    initialized_ = true;
    createTip();
    attachGesture();
    displayLink_ = UIViewTavik::setupEAGLDisplayLink(
        shared_from_this(), weakly(std::static_pointer_cast<GLBaseView>(shared_from_this()),
                                   [](GLBaseView& canvas, UIView&) { canvas.automaticallyRedraw(); }));
    // There are no strokes to keep at the start, so this takes the reset path: buffers, programs,
    // then an empty picture presented.
    redrawUsingPlayback(false);
}

// --- Render buffers and presentation ---

void GLBaseView::redrawUsingPlayback(bool playBack) {
    if (!initialized_) return;
    resizeRenderBuffer();
    // The programs are built after the first sizing of the buffers and before the replay, which
    // needs them to draw and present.
    setupShadersOnce();
    if (playBack) {
        playback();
    } else {
        reset();
    }
}

void GLBaseView::resizeRenderBuffer() {
    beCurrent();
    // New storage holds no earlier picture, so the next presentation must cover all of it and not
    // just a patch.
    presentationWhole_ = false;
    resizeViewFBO();
    if (auto source = dataSource()) source->resizeRenderBuffer();
}

void GLBaseView::resizeViewFBO() {
    auto context = this->context();
    if (!context) return;
    if (viewRenderbuffer_) {
        // A framebuffer keeps a deleted attachment's storage until it is detached: let the old size go
        // before the new one is made.
        GLUtility::detachColorAttachment(viewFramebuffer_);
        glDeleteRenderbuffers(1, &viewRenderbuffer_);
    }
    glGenRenderbuffers(1, &viewRenderbuffer_);
    glBindRenderbuffer(GL_RENDERBUFFER, viewRenderbuffer_);
    // The storage takes its size from the layer, which is why the width and height are read back
    // from GL afterwards and not computed from the bounds.
    context->renderbufferStorage(GL_RENDERBUFFER, static_cast<CAEAGLLayer*>(&layer()));
    GLint width = 0, height = 0;
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &width);
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &height);
    backingWidth_ = width;
    backingHeight_ = height;
    // The framebuffer is made once and kept across size changes; only its colour attachment is
    // replaced.
    if (!viewFramebuffer_) glGenFramebuffers(1, &viewFramebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, viewFramebuffer_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, viewRenderbuffer_);
    glViewport(0, 0, backingWidth_, backingHeight_);
}

void GLBaseView::setupShadersOnce() {
    if (shadersInitialized_) return;
    shadersInitialized_ = true;
    beCurrent();
    renderShader_ = QuadEffectsShader::create();
    if (auto source = dataSource()) source->setupShaders();
}

void GLBaseView::renderViewFBO(bool segments) {
    auto source = dataSource();
    auto context = this->context();
    if (!source || !context || !renderShader_) return;
    beCurrent();
    // A live segment changes a brush-sized patch of a phone-sized picture: merging and drawing the whole of
    // it again costs dozens of times the stamps.
    std::optional<CGRect> area;
    // A patch is enough only when the targets already hold a whole picture and the stamped area is
    // known; otherwise area stays empty and everything is drawn. Rounding outwards keeps partly
    // covered pixels, and the intersection cuts off stamps beyond the edge.
    if (segments && presentationWhole_ && segmentsArea_)
        area = CGRectIntersection(CGRectIntegral(*segmentsArea_),
                                  CGRectMake(0, 0, backingWidth_, backingHeight_));
    // Cleared after a whole presentation too, since that covers the pending segments as well.
    segmentsArea_.reset();
    // The intersection of rectangles that do not meet is the null rectangle, whose origin is
    // infinite and cannot be converted to GLint. The zero rectangle makes the scissor pass
    // nothing.
    if (area && CGRectIsEmpty(*area)) area = CGRectZero;
    if (area) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(GLint(area->origin.x), GLint(area->origin.y), GLsizei(area->size.width),
                  GLsizei(area->size.height));
    }
    // Runs with the scissor on, so the merge is limited to the patch. It may bind a framebuffer
    // and viewport of its own, hence both are set again right after.
    source->beforePresentRenderbuffer();
    glBindFramebuffer(GL_FRAMEBUFFER, viewFramebuffer_);
    glViewport(0, 0, backingWidth_, backingHeight_);
    // The view render buffer holds the picture upside down.
    if (area)
        glScissor(GLint(area->origin.x), GLint(backingHeight_ - CGRectGetMaxY(*area)),
                  GLsizei(area->size.width), GLsizei(area->size.height));
    // A program that failed to build draws nothing rather than with whatever program was current.
    if (renderShader_->useProgram()) {
        // Stroke drawing may leave a colour mask or blending behind; the quad has to replace the
        // old pixels, alpha included.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDisable(GL_BLEND);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(source->viewFBORenderTarget(), source->viewFBORenderTexture());
        glUniform1i(renderShader_->sourceTexture(), 0);
        // Picture rows run from the top; the screen's from the bottom: flip y.
        const GLKMatrix4 flip = GLKMatrix4MakeScale(1, -1, 1);
        glUniformMatrix4fv(renderShader_->mvpMatrix(), 1, GL_FALSE, flip.m);
        GLDrawQuad(renderShader_->position(), renderShader_->textureCoordinate());
        glBindTexture(source->viewFBORenderTarget(), 0);
        glUseProgram(0);
    }
    // The scissor test is context state: left on, it would clip later clears and draws to this
    // patch.
    if (area) glDisable(GL_SCISSOR_TEST);
    if (!area) presentationWhole_ = true;
    glBindRenderbuffer(GL_RENDERBUFFER, viewRenderbuffer_);
    // Only the patch changed: the host reads and uploads only that.
    context->presentRenderbuffer(GL_RENDERBUFFER, area);
}

std::shared_ptr<UIImage> GLBaseView::imageRepresentation() {
    auto source = dataSource();
    if (!source) return nullptr;
    // The data source's pixel buffer is preferred; the view render buffer is read back only when
    // there is none.
    if (auto buffer = source->snapshotBuffer()) return GLUtility::imageRepresentation(context(), buffer);
    return GLUtility::imageRepresentation(context(), viewFramebuffer_, viewRenderbuffer_, backingWidth_,
                                          backingHeight_);
}

// --- Strokes, undo and replay ---

void GLBaseView::playback() {
    auto source = dataSource();
    if (!source) return;
    beCurrent();
    // Replay starts from an empty picture, as strokes drawn over the old one would be blended in
    // twice.
    source->resetRenderBuffer();
    for (std::size_t i = 0; i < currentPaintInfoCount_ && i < currentPaintInfo_.size(); ++i)
        source->drawPaintingInfo(*currentPaintInfo_[i]);
    renderViewFBO();
    const std::size_t count = currentPaintInfo_.size();
    // With 5 strokes and the cursor at 3 both directions are open; at 5 only undo is, at 0 only
    // redo, and with an empty list neither.
    notifyCanForward(count > 0 && currentPaintInfoCount_<count, count> 0 && currentPaintInfoCount_ > 0);
}

void GLBaseView::reset() {
    currentPaintInfo_.clear();
    currentPaintInfoCount_ = 0;
    // With the list empty the replay loop draws nothing, so this clears the layers, presents them
    // and reports both directions as closed.
    playback();
}

void GLBaseView::backward() {
    if (currentPaintInfoCount_ == 0 || currentPaintInfo_.empty()) {
        TLOG_ERROR("Can't backward...");
        return;
    }
    --currentPaintInfoCount_;
    playback();
    // playback has normally reported the same values already, and notifyCanForward then sends
    // nothing more; without a data source playback returns early and this is the report that
    // counts.
    notifyCanForward(true, currentPaintInfoCount_ > 0);
}

void GLBaseView::forward() {
    auto source = dataSource();
    if (currentPaintInfoCount_ >= currentPaintInfo_.size() || !source) {
        TLOG_ERROR("Can't forward...");
        return;
    }
    beCurrent();
    // The cursor is the index of the first undone stroke. The picture already shows all strokes
    // before it, so drawing this one alone is enough.
    source->drawPaintingInfo(*currentPaintInfo_[currentPaintInfoCount_]);
    renderViewFBO();
    ++currentPaintInfoCount_;
    notifyCanForward(currentPaintInfoCount_ < currentPaintInfo_.size(), true);
}

void GLBaseView::initForTouch() {
    const std::size_t count = currentPaintInfo_.size();
    if (currentPaintInfoCount_ < count) {
        TLOG_INFO("Need remove PaintInfo: current={} max={} delta={}", currentPaintInfoCount_, count,
                  count - currentPaintInfoCount_);
        // A new stroke ends the chance to redo. With 5 strokes and the cursor at 3, strokes 3 and
        // 4 are dropped, the new one takes index 3 and the cursor becomes 4.
        currentPaintInfo_.resize(currentPaintInfoCount_);
    }
    auto info = std::make_shared<GLPaintingInfo>();
    // The settings are stored with the stroke so that a replay does not depend on what the brush
    // is set to by then.
    info->brushShape = brushShape_;
    info->brushWidth = brushWidth_;
    info->brushColor = brushColor_;
    info->brushScale = brushScale();
    info->eraseMode = eraseMode_;
    if (auto source = dataSource()) source->initPaintingInfo(*info);
    currentPaintInfo_.push_back(std::move(info));
    currentPaintInfoCount_ = currentPaintInfo_.size();
}

GLPaintingInfo* GLBaseView::currentStroke() {
    if (currentPaintInfoCount_ == 0 || currentPaintInfoCount_ > currentPaintInfo_.size()) return nullptr;
    return currentPaintInfo_[currentPaintInfoCount_ - 1].get();
}

std::pair<const float*, std::size_t> GLBaseView::getDataFromPoint(CGPoint from, CGPoint to) {
    const CGFloat scale = contentScaleFactor();
    const float ax = float(from.x * scale), ay = float(from.y * scale);
    const float dx = float(to.x * scale) - ax, dy = float(to.y * scale) - ay;
    const float length = std::sqrt(dx * dx + dy * dy);
    // Checked before the conversion to an integer below, which is undefined for a value that is no
    // number or out of range.
    if (!std::isfinite(length) || !std::isfinite(ax) || !std::isfinite(ay) ||
        length / kBrushPointSpacing > float(kBrushPointBufferMaxCapacity)) {
        TLOG_ERROR("A segment from ({}, {}) to ({}, {}) is too long to stamp; it is not drawn", from.x,
                   from.y, to.x, to.y);
        return {nullptr, 0};
    }
    // Rounding up keeps the gaps at or below the spacing, and the minimum of 1 gives a zero-length
    // segment, a dot, its single stamp.
    const std::size_t count = std::max<std::size_t>(std::size_t(std::ceil(length / kBrushPointSpacing)), 1);
    if (!reserveBrushPoints(count)) return {nullptr, 0};
    float* points = brushPointBuffer().points.get();
    for (std::size_t i = 0; i < count; ++i) {
        // t stays below 1, so the end point is left for the next segment to stamp as its start.
        // From (0, 0) to (5, 0) at scale 2 the length is 10, the count 4, and x runs 0, 2.5, 5,
        // 7.5; the answer is 32 bytes.
        const float t = float(i) / float(count);
        points[2 * i] = ax + dx * t;
        points[2 * i + 1] = ay + dy * t;
    }
    return {points, count * 2 * sizeof(float)};
}

void GLBaseView::renderLineFromPoint(CGPoint from, CGPoint to) {
    const auto [points, size] = getDataFromPoint(from, to);
    if (!points || size == 0) return;
    if (auto source = dataSource()) source->renderLineWithData(points, size);
    // Copied out because the next segment overwrites the shared buffer. size is in bytes, so the
    // division gives the number of floats. The record is in backing pixels, and a segment that
    // could not be interpolated never gets here.
    if (GLPaintingInfo* stroke = currentStroke())
        stroke->brushPath.insert(stroke->brushPath.end(), points, points + size / sizeof(float));
}

void GLBaseView::drawSegment() {
    auto source = dataSource();
    if (!source) return;
    // The stamps lie on the line from A to B, a brush width across (live stamps are not rescaled), and the
    // quad pass's linear filter reads one texel beyond.
    const CGFloat scale = contentScaleFactor();
    // A negative width counts as 0, as it would otherwise shrink the area.
    const CGFloat reach = std::max(brushWidth_, 0.0) / 2 + 2;
    // Moving left or up gives a negative width or height, which standardizing turns round before
    // the growth. From (10, 10) to (20, 10) at scale 2 with a brush of 20, the reach is 12 and the
    // area starts at (8, 8), 44 wide and 24 high.
    const CGRect segment =
        CGRectInset(CGRectStandardize(CGRectMake(previousLocation_.x * scale, previousLocation_.y * scale,
                                                 (location_.x - previousLocation_.x) * scale,
                                                 (location_.y - previousLocation_.y) * scale)),
                    -reach, -reach);
    // A segment of no number stamps nothing (the interpolation refuses it).
    if (std::isfinite(segment.origin.x) && std::isfinite(segment.origin.y) &&
        std::isfinite(segment.size.width) && std::isfinite(segment.size.height))
        segmentsArea_ = segmentsArea_ ? CGRectUnion(*segmentsArea_, segment) : segment;
    if (source->respondsToFullControledPaint()) {
        source->fullControledPaint();
    } else {
        // Comes before the stamps, so that the data source can prepare the target they are drawn
        // into.
        source->setupRenderBuffer();
        renderLineFromPoint(previousLocation_, location_);
    }
}

void GLBaseView::drawPoints(const std::vector<CGPoint>& points, bool dot) {
    // Nobody sees a canvas in no window between strokes: it presents once, after the last (a hidden canvas
    // may be handed tens of thousands of points).
    const bool shown = window() != nullptr;
    for (std::size_t i = 0; i < points.size(); ++i) {
        previousLocation_ = points[i];
        // The index wraps round, so points A, B and C give the strokes A to B, B to C and C to A,
        // and a single point gives a dot even without the flag.
        location_ = dot ? points[i] : points[(i + 1) % points.size()];
        initForTouch();
        drawSegment();
        if (shown) renderViewFBO(true);
    }
    if (!shown && !points.empty()) renderViewFBO(true);
}

void GLBaseView::automaticallyRedraw() {
    // Runs on display link ticks, so several layouts between two ticks cost one rebuild. While the
    // setting is off the mark stays and waits.
    if (autoRedrawWhenSizeChanged_ && needRedraw_) {
        needRedraw_ = false;
        redrawUsingPlayback(true);
    }
}

void GLBaseView::manuallyRedraw() {
    if (!autoRedrawWhenSizeChanged_) redrawUsingPlayback(true);
}

// --- Brushes ---

void GLBaseView::setBrushImages(const std::vector<std::shared_ptr<UIImage>>& images) {
    if (images.empty()) {
        TLOG_ERROR("Param error...");
        return;
    }
    brushImages_ = images;
    brushTextures_.clear();
    for (const auto& image : images)
        brushTextures_.push_back(GLTexture::textureWithImage(image, context()));
}

std::shared_ptr<GLTexture> GLBaseView::brushTexture(int index) const {
    if (index < 0 || std::size_t(index) >= brushTextures_.size() || !brushTextures_[std::size_t(index)]) {
        TLOG_ERROR("No brush texture at index {} (the canvas has {}); the stroke is not drawn", index,
                   brushTextures_.size());
        return nullptr;
    }
    return brushTextures_[std::size_t(index)];
}

int GLBaseView::maxRenderBufferSize() const {
    auto& size = processMaxRenderBufferSize();
    // size is a reference to the process-wide value, so the answer is stored for later canvases;
    // the first one to ask must have its context set up.
    if (!size) size = GLUtility::maxRenderBufferSize(context());
    return *size;
}

void GLBaseView::resetForTesting(std::optional<int> maxRenderBufferSize) {
    processMaxRenderBufferSize() = maxRenderBufferSize;
    // Assigning a fresh buffer frees the old array and returns the capacity to 0, so the next
    // segment allocates the first size again.
    brushPointBuffer() = GLBrushPointBuffer();
}

double GLBaseView::brushScale() const {
    // A frame set 200 wide with bounds now 100 wide gives 0.5. Without a width to compare with, 1
    // avoids a division by zero.
    return initSize_.width > 0 ? bounds().size.width / initSize_.width : 1.0;
}

// --- Delegate messages ---

void GLBaseView::notifyTapped() {
    auto target = delegate();
    // The delegate's answer tells whether it handles the message, so a missing delegate and a
    // false answer are logged alike.
    if (!target || !target->glBaseViewTapped(*this)) TLOG_ERROR("Please implement glBaseViewTapped...");
}

void GLBaseView::notifyTouchesBegan() {
    auto target = delegate();
    if (!target || !target->glBaseViewTouchesBegan(*this))
        TLOG_ERROR("Please implement glBaseViewTouchesBegan...");
}

void GLBaseView::notifyTouchesEnded() {
    auto target = delegate();
    if (!target || !target->glBaseViewTouchesEnded(*this))
        TLOG_ERROR("Please implement glBaseViewTouchesEnded...");
}

void GLBaseView::notifyCanForward(bool canForward, bool canBackward) {
    auto target = delegate();
    if (!target || !target->respondsToDidChangedForward()) {
        TLOG_ERROR("Please implement glBaseViewDidChangedForward:toEnable:...");
        return;
    }
    // Only changes are sent, which lets callers report after each replay. The flag is stored
    // before its message, so a delegate that reads it back sees the new value; the backward flag
    // is still the old one during the forward message.
    if (canForward != canForward_) {
        canForward_ = canForward;
        target->glBaseViewDidChangedForward(*this, true, canForward);
    }
    if (canBackward != canBackward_) {
        canBackward_ = canBackward;
        target->glBaseViewDidChangedForward(*this, false, canBackward);
    }
}
