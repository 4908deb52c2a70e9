/*
 * Draws textured, tinted and solid quads into a framebuffer in batches, under a stack of scissor
 * and stencil clips. Between beginFrame and endFrame each draw call turns its quad into four
 * clip-space vertices and queues them; flush sends the batch as one draw call when the texture,
 * blend mode, projection or clip changes, or when the batch is full. Colours are premultiplied
 * throughout. Clips that a rectangle can express become scissors, while others are counted into
 * the stencil buffer, one level for each nested mask. The GL state is set as a whole at the start
 * of a frame and then tracked, so other GL code in between has to be followed by resetState.
 */
#include "platform/gl/Compositor.h"

#include <GLES2/gl2.h>
#include <algorithm>
#include <cmath>
#include <cstddef>

#include "platform/core/Log.h"
#include "platform/gl/GLErrors.h"
#include "platform/gl/GLPixelTexture.h"
#include "platform/gl/GLProgram.h"
#include "platform/gl/GLRenderTarget.h"

namespace {

// 4 vertices a quad and 16-bit indices: 16384 quads would reach index 65536.
constexpr int kMaxQuads = 8192;

// These values serve as attribute locations, so their order has to match the name lists given to
// GLProgram::create. Tint has to stay last: applyState turns off the arrays from Tint + 1 on.
enum Attribute : GLuint { Position, TexCoord, Color, Tint };

// Most quads have no colour blend: they get a shader with fewer varyings and no mix, which matters when
// every pixel is shaded in software.
// Samplers are highp: Mesa lowers a lowp sampler's texels to half floats and back, which costs in every
// textured shader and keeps llvmpipe's fast path for rectangles from taking the plain one at all. That path
// (Mesa 22.3) loses a quad's colour when the colour is not the shader's first varying: v_color comes first.
const char* const kPlainVertexShader = R"(
attribute vec2 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
varying vec4 v_color;
varying vec2 v_texCoord;
void main() {
    v_texCoord = a_texCoord;
    v_color = a_color;
    gl_Position = vec4(a_position, 0.0, 1.0);
}
)";

// The texel and the colour are both premultiplied, so one product applies the alpha to all four
// channels.
const char* const kPlainFragmentShader = R"(
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
precision highp sampler2D;
#else
precision mediump float;
#endif
uniform sampler2D u_texture;
varying vec4 v_color;
varying vec2 v_texCoord;
void main() {
    gl_FragColor = texture2D(u_texture, v_texCoord) * v_color;
}
)";

// Solid quads read no texture: sampling even a one-texel one costs the rasteriser most of a textured fill.
const char* const kSolidVertexShader = R"(
attribute vec2 a_position;
attribute vec4 a_color;
varying vec4 v_color;
void main() {
    v_color = a_color;
    gl_Position = vec4(a_position, 0.0, 1.0);
}
)";

// The colour arrives premultiplied and is written as it is.
const char* const kSolidFragmentShader = R"(
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
varying vec4 v_color;
void main() {
    gl_FragColor = v_color;
}
)";

// The tint travels with the vertices rather than in a uniform, so quads of different tints can
// share a batch.
const char* const kTintVertexShader = R"(
attribute vec2 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
attribute vec4 a_tint;
varying vec2 v_texCoord;
varying vec4 v_color;
varying vec4 v_tint;
void main() {
    v_texCoord = a_texCoord;
    v_color = a_color;
    v_tint = a_tint;
    gl_Position = vec4(a_position, 0.0, 1.0);
}
)";

// Texels are premultiplied: blending toward the tint keeps the texel's coverage (tint.rgb * alpha).
const char* const kTintFragmentShader = R"(
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
precision highp sampler2D;
#else
precision mediump float;
#endif
uniform sampler2D u_texture;
varying vec2 v_texCoord;
varying vec4 v_color;
varying vec4 v_tint;
void main() {
    vec4 texel = texture2D(u_texture, v_texCoord);
    texel.rgb = mix(texel.rgb, v_tint.rgb * texel.a, v_tint.a);
    gl_FragColor = texel * v_color;
}
)";

// A discarded fragment leaves the stencil alone, which is how the mask gets its shape. With a
// threshold of 0.5, a texel of alpha 0.6 under a quad of alpha 1 counts and one of 0.4 does not;
// with 0 the whole quad counts. The colour written is irrelevant, since drawMask turns colour
// writes off.
const char* const kMaskFragmentShader = R"(
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
precision highp sampler2D;
#else
precision mediump float;
#endif
uniform sampler2D u_texture;
uniform float u_threshold;
varying vec2 v_texCoord;
varying vec4 v_color;
void main() {
    if (texture2D(u_texture, v_texCoord).a * v_color.a < u_threshold) discard;
    gl_FragColor = vec4(1.0);
}
)";

// NaN needs its own case: it fails both comparisons in std::clamp and would come out unchanged.
float clamp01(CGFloat v) {
    return std::isnan(v) ? 0.0f : float(std::clamp(v, CGFloat(0), CGFloat(1)));
}

// GL takes offsets into the bound vertex buffer as pointers.
const void* bufferOffset(size_t offset) {
    return reinterpret_cast<const void*>(offset); // NOLINT(performance-no-int-to-ptr)
}

bool finite(const CGAffineTransform& t) {
    return std::isfinite(t.a) && std::isfinite(t.b) && std::isfinite(t.c) && std::isfinite(t.d) &&
           std::isfinite(t.tx) && std::isfinite(t.ty);
}

} // namespace

Compositor::Compositor() = default;

// GL calls are made here, so the context that owns the buffers has to be current when the last
// reference goes.
Compositor::~Compositor() {
    if (vertexBuffer_ != 0) glDeleteBuffers(1, &vertexBuffer_);
    if (indexBuffer_ != 0) glDeleteBuffers(1, &indexBuffer_);
}

int Compositor::maxQuadsPerBatch() {
    return kMaxQuads;
}

// Needs a current context and returns nullptr when a program, the white texture or a GL call
// fails. The program and buffer bindings it changes on the way are put back.
std::shared_ptr<Compositor> Compositor::create() {
    if (!GLErrors::hasCurrentContext()) {
        TLOG_ERROR("Cannot create the compositor: no current OpenGL context");
        return nullptr;
    }
    auto compositor = std::make_shared<Compositor>();
    const std::vector<std::string> attributes = {"a_position", "a_texCoord", "a_color", "a_tint"};
    compositor->plainProgram_ = GLProgram::create(kPlainVertexShader, kPlainFragmentShader, attributes);
    compositor->tintProgram_ = GLProgram::create(kTintVertexShader, kTintFragmentShader, attributes);
    compositor->solidProgram_ = GLProgram::create(kSolidVertexShader, kSolidFragmentShader, attributes);
    if (!compositor->plainProgram_ || !compositor->tintProgram_ || !compositor->solidProgram_) return nullptr;

    GLint previousProgram = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &previousProgram);
    // The solid program is left out because it has no sampler. The mask program gets its unit in
    // loadMaskProgram.
    for (const auto& program : {compositor->plainProgram_, compositor->tintProgram_}) {
        program->use();
        glUniform1i(program->uniformLocation("u_texture"), 0);
    }
    glUseProgram(GLuint(previousProgram));

    // The index buffer never changes: two triangles a quad.
    std::vector<GLushort> indices(size_t(kMaxQuads) * 6);
    // Corners are numbered (0,0), (1,0), (0,1), (1,1), as appendQuad writes them, so the triangles
    // 0-1-2 and 2-1-3 share the diagonal 1-2. The last quad, 8191, starts at vertex 32764 and ends
    // at 32767, well within 16 bits.
    for (int q = 0; q < kMaxQuads; ++q) {
        GLushort base = GLushort(q * 4);
        GLushort* i = &indices[size_t(q) * 6];
        i[0] = base;
        i[1] = GLushort(base + 1);
        i[2] = GLushort(base + 2);
        i[3] = GLushort(base + 2);
        i[4] = GLushort(base + 1);
        i[5] = GLushort(base + 3);
    }
    GLint previousArray = 0, previousElements = 0;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &previousArray);
    glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &previousElements);
    // The vertex buffer only gets a name here; drawVertices gives it storage at each draw.
    glGenBuffers(1, &compositor->vertexBuffer_);
    glGenBuffers(1, &compositor->indexBuffer_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, compositor->indexBuffer_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(GLushort)), indices.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, GLuint(previousElements));
    glBindBuffer(GL_ARRAY_BUFFER, GLuint(previousArray));

    // Solid, flat and ramp quads are all queued with this one texture, so they batch together
    // whatever their colours.
    const std::uint8_t white[4] = {255, 255, 255, 255};
    compositor->white_ = GLPixelTexture::create(1, 1, white);
    if (!compositor->white_) return nullptr;
    compositor->white_->setLinearFiltering(false);
    compositor->white_->setOpaque(true);
    glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &compositor->maxVertexAttributes_);
    if (!GLErrors::check("Compositor::create")) return nullptr;
    return compositor;
}

// MARK: - Frames

bool Compositor::beginFrame(const GLRenderTarget& target, const std::optional<UIColor>& clearColor) {
    if (!beginFrame(target.framebuffer(), target.pixelWidth(), target.pixelHeight(), clearColor))
        return false;
    // Set after the call, because the other overload clears it. Only the pointer is kept, so the
    // target has to outlive the frame; hasStencil uses it to attach a stencil buffer on demand.
    target_ = &target;
    return true;
}

// Every failure returns before inFrame_ is set, so the draws that follow a false result are
// ignored by ready. The blend mode and the clips start afresh with each frame, while the scale and
// origin carry over from the last setProjection.
bool Compositor::beginFrame(unsigned int framebuffer, int pixelWidth, int pixelHeight,
                            const std::optional<UIColor>& clearColor) {
    if (inFrame_) {
        TLOG_ERROR("Compositor frame begun twice; ending the previous one");
        endFrame();
    }
    if (pixelWidth <= 0 || pixelHeight <= 0) {
        TLOG_ERROR("Compositor frame size {}x{} is empty", pixelWidth, pixelHeight);
        return false;
    }
    if (!GLErrors::hasCurrentContext()) {
        TLOG_ERROR("Compositor frame without a current OpenGL context");
        return false;
    }
    // Errors left by earlier GL code are checked under their own label, so that they are not put
    // down to this frame.
    GLErrors::check("before Compositor::beginFrame");
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        TLOG_ERROR("Compositor framebuffer {} is incomplete: 0x{:04X}", framebuffer, status);
        return false;
    }
    framebuffer_ = framebuffer;
    target_ = nullptr;
    width_ = pixelWidth;
    height_ = pixelHeight;
    // Has to be true before any clip or quad is accepted, and marks the point from which endFrame
    // is due.
    inFrame_ = true;
    complained_ = false;
    stats_ = {};
    batch_.clear();
    batchTexture_.reset();
    batchTinted_ = false;
    batchNearest_ = true;
    batchPixels_ = 0;
    clips_.clear();
    stencilDepth_ = 0;
    pendingMask_.reset();
    blendMode_ = CompositorBlendMode::Alpha;

    stencilBits_ = 0;
    glGetIntegerv(GL_STENCIL_BITS, &stencilBits_);
    // Some contexts answer GL_STENCIL_BITS with an error rather than a number; read that as none.
    while (glGetError() != GL_NO_ERROR)
        stencilBits_ = 0;
    applyState();

    // The stencil is cleared when the frame's first mask needs it: most frames have none.
    stencilCleared_ = false;
    // applyState has just turned the scissor off and colour writes on, so the clear reaches the
    // whole framebuffer. The colour is premultiplied like everything else: red at alpha 0.5 clears
    // to (0.5, 0, 0, 0.5). Without a colour the old contents stay.
    if (clearColor) {
        float a = clamp01(clearColor->alpha());
        glClearColor(clamp01(clearColor->red()) * a, clamp01(clearColor->green()) * a,
                     clamp01(clearColor->blue()) * a, a);
        glClear(GL_COLOR_BUFFER_BIT);
        stats_.clears = 1;
    }
    return true;
}

// Draws what is still queued and turns the scissor and stencil tests off. The framebuffer,
// program, buffers and blending stay as the frame left them.
CompositorStats Compositor::endFrame() {
    if (!inFrame_) {
        TLOG_ERROR("Compositor frame ended without beginning");
        return stats_;
    }
    if (pendingMask_) {
        TLOG_ERROR("Compositor frame ended inside a mask; the mask is dropped");
        pendingMask_.reset();
    }
    // Has to come before the clips are dropped, since the queued quads belong under them.
    flush();
    if (!clips_.empty()) {
        TLOG_ERROR("Compositor frame ended with {} clips pushed", clips_.size());
        clips_.clear();
        stencilDepth_ = 0;
    }
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    GLErrors::check("Compositor frame");
    inFrame_ = false;
    target_ = nullptr;
    batchTexture_.reset();
    return stats_;
}

// The scale is in pixels per point. The negated comparison also refuses NaN, and a refused scale
// leaves the origin unchanged too. Clips already pushed are kept in pixels, so a new projection
// does not move them.
void Compositor::setProjection(CGFloat scale, CompositorOrigin origin) {
    if (!(scale > 0) || !std::isfinite(scale)) {
        TLOG_ERROR("Compositor scale {} is not positive; keeping {}", scale, scale_);
        return;
    }
    if (inFrame_) flush();
    scale_ = scale;
    origin_ = origin;
}

CGSize Compositor::pointSize() const {
    return CGSizeMake(width_ / scale_, height_ / scale_);
}

// Setting the mode already in force returns at once and so does not split the batch. Outside a
// frame the choice has no lasting effect, because beginFrame goes back to Alpha.
void Compositor::setBlendMode(CompositorBlendMode mode) {
    if (mode == blendMode_) return;
    // The queued quads were meant for the old mode.
    if (inFrame_) flush();
    blendMode_ = mode;
    if (inFrame_) applyBlendMode();
}

// MARK: - GL state

bool Compositor::ready(const char* operation) {
    // complained_ is shared with textured and queue and cleared by beginFrame, so a caller that
    // errs on every quad logs one line rather than thousands.
    if (inFrame_) return true;
    if (!complained_) TLOG_ERROR("Compositor {} outside a frame is ignored", operation);
    complained_ = true;
    return false;
}

bool Compositor::textured(const std::shared_ptr<GLPixelTexture>& texture, const char* quad) {
    if (texture) return true;
    if (!complained_) TLOG_ERROR("Compositor {} without a texture is skipped", quad);
    complained_ = true;
    return false;
}

void Compositor::resetState() {
    if (!inFrame_) return;
    flush();
    applyState();
}

// Sets every piece of state the drawing code relies on, as other GL code may have changed any of
// it. The vertex and index buffers stay bound for the whole frame; drawVertices counts on that.
void Compositor::applyState() {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glViewport(0, 0, width_, height_);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DITHER);
    glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStencilMask(0xFF);
    glEnable(GL_BLEND);
    applyBlendMode();

    // Forgetting the tracked program forces a real glUseProgram, since other code may have
    // switched programs behind the tracking.
    currentProgram_ = nullptr;
    useProgram(plainProgram_.get());
    glActiveTexture(GL_TEXTURE0);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    // Arrays other GL code left enabled could point at buffers that are gone. Ours are only set again: GL
    // skips setting an array as it already is, but turning ours off and on changed the vertex state every
    // frame, and from the fifth such frame Mesa lays the vertices out another way, whose vertex code a
    // software GL then compiles again, tens of milliseconds in the middle of play.
    for (int i = Tint + 1; i < maxVertexAttributes_; ++i)
        glDisableVertexAttribArray(GLuint(i));
    // glVertexAttribPointer records the buffer bound at that moment, so vertexBuffer_ has to be
    // bound before these calls.
    const GLsizei stride = sizeof(Vertex);
    glVertexAttribPointer(Position, 2, GL_FLOAT, GL_FALSE, stride, bufferOffset(offsetof(Vertex, x)));
    glVertexAttribPointer(TexCoord, 2, GL_FLOAT, GL_FALSE, stride, bufferOffset(offsetof(Vertex, u)));
    glVertexAttribPointer(Color, 4, GL_FLOAT, GL_FALSE, stride, bufferOffset(offsetof(Vertex, r)));
    glVertexAttribPointer(Tint, 4, GL_FLOAT, GL_FALSE, stride, bufferOffset(offsetof(Vertex, tr)));
    for (GLuint a : {Position, TexCoord, Color, Tint})
        glEnableVertexAttribArray(a);
    applyClipState();
}

// Turns the blend mode into GL factors for premultiplied colours. The defaults are those of Alpha,
// source + frame * (1 - alpha), and each case changes only what differs.
void Compositor::applyBlendMode() {
    GLenum equation = GL_FUNC_ADD, source = GL_ONE, destination = GL_ONE_MINUS_SRC_ALPHA;
    GLenum alphaSource = GL_ONE, alphaDestination = GL_ONE_MINUS_SRC_ALPHA;
    switch (blendMode_) {
    case CompositorBlendMode::Alpha:
        break;
    case CompositorBlendMode::Add:
        destination = GL_ONE;
        break;
    case CompositorBlendMode::Subtract:
        // Reverse subtract gives frame minus source; plain subtract would give source minus frame.
        equation = GL_FUNC_REVERSE_SUBTRACT;
        destination = GL_ONE;
        break;
    case CompositorBlendMode::Multiply:
        // The result is source * frame + frame * (1 - alpha), so transparent parts leave the frame
        // as it was. A source of 0.25 at alpha 0.5 over 0.8 gives 0.2 + 0.4 = 0.6.
        source = GL_DST_COLOR;
        break;
    case CompositorBlendMode::MultiplyX2:
        // Both terms are source * frame, which makes twice the product: a source of 0.5 changes
        // nothing, and brighter ones lighten.
        source = GL_DST_COLOR;
        destination = GL_SRC_COLOR;
        break;
    case CompositorBlendMode::Screen:
        // The result is source + frame * (1 - source): 0.5 over 0.5 gives 0.75.
        destination = GL_ONE_MINUS_SRC_COLOR;
        break;
    case CompositorBlendMode::Replace:
        destination = GL_ZERO;
        alphaDestination = GL_ZERO;
        break;
    case CompositorBlendMode::Opaque:
        // With blending off the equation and factors do not matter, so they are left stale. The
        // next other mode sets them all and turns blending on again.
        glDisable(GL_BLEND);
        return;
    }
    glEnable(GL_BLEND);
    // Coverage (alpha) always composites normally, so the frame's alpha stays meaningful in screenshots.
    glBlendEquationSeparate(equation, GL_FUNC_ADD);
    glBlendFuncSeparate(source, destination, alphaSource, alphaDestination);
}

// Only the top clip is consulted, because each clip's scissor already includes those below it. For
// masks a pixel passes when its stencil count equals the depth: inside two nested masks it has to
// hold 2, and a pixel in only the outer one holds 1.
void Compositor::applyClipState() {
    if (auto scissor = currentScissor()) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(scissor->x, scissor->y, scissor->width, scissor->height);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
    if (stencilDepth_ > 0) {
        glEnable(GL_STENCIL_TEST);
        glStencilFunc(GL_EQUAL, stencilDepth_, 0xFF);
        glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    } else {
        glDisable(GL_STENCIL_TEST);
    }
}

// currentProgram_ has to match what GL really uses. Code that calls glUseProgram itself has to
// restore the old program, as loadMaskProgram does.
void Compositor::useProgram(const GLProgram* program) {
    if (program == currentProgram_) return;
    program->use();
    currentProgram_ = program;
}

// MARK: - Quads

CGPoint Compositor::toPixels(CGPoint p) const {
    // GL counts pixel rows from the bottom, so a top-left origin is turned over: with scale 2 and
    // a height of 100, y = 10 lands on row 80.
    CGFloat x = p.x * scale_;
    CGFloat y = origin_ == CompositorOrigin::TopLeft ? height_ - p.y * scale_ : p.y * scale_;
    return {x, y};
}

// Appends exactly four vertices and tells whether texels fall one to one on pixels, in which case
// nearest sampling will do. The texture is asked only for its size and row order here, so it need
// not be the one that gets sampled.
bool Compositor::appendQuad(std::vector<Vertex>& out, const GLPixelTexture& texture,
                            const CGAffineTransform& transform, CGSize size, const float color[4],
                            const float tint[4], CGRect textureRect, const float* farColor) const {
    static constexpr CGFloat corners[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    CGPoint pixels[4];
    for (int i = 0; i < 4; ++i)
        pixels[i] = toPixels(CGPointApplyAffineTransform(
            CGPointMake(corners[i][0] * size.width, corners[i][1] * size.height), transform));
    // One to one: the quad's edges run along the pixel grid as long as the texels they span, and start on
    // whole pixels; then every pixel centre falls on a texel centre, and nearest and linear sampling agree.
    // A quad of that size off the grid is moved onto it (by less than half a pixel) where pixels are small
    // (2 or more to the point, so the move is under a quarter point): filtering it would cost more than half
    // its fill again, for a blur no one sees. At 1 pixel a point the move would show, and it is filtered.
    constexpr CGFloat tolerance = 1e-3;
    auto whole = [](CGFloat v) { return std::fabs(v - std::round(v)) < tolerance; };
    const CGFloat texelsAcross = textureRect.size.width * texture.pixelWidth();
    const CGFloat texelsDown = textureRect.size.height * texture.pixelHeight();
    const CGPoint across = {pixels[1].x - pixels[0].x, pixels[1].y - pixels[0].y};
    const CGPoint down = {pixels[2].x - pixels[0].x, pixels[2].y - pixels[0].y};
    // A mirrored quad still qualifies because lengths are compared without their sign. A rotated
    // one does not, even by a quarter turn, since its sides leave their axes.
    const bool texelSized = std::fabs(across.y) < tolerance && std::fabs(down.x) < tolerance &&
                            std::fabs(std::fabs(across.x) - std::fabs(texelsAcross)) < tolerance &&
                            std::fabs(std::fabs(down.y) - std::fabs(texelsDown)) < tolerance &&
                            whole(textureRect.origin.x * texture.pixelWidth()) &&
                            whole(textureRect.origin.y * texture.pixelHeight());
    const bool snapped = texelSized && scale_ >= 2;
    if (snapped) {
        // All four corners take the same shift, so the size is kept. At scale 2 a quad at x = 10.2
        // starts at pixel 20.4 and moves to 20.
        const CGPoint shift = {std::round(pixels[0].x) - pixels[0].x, std::round(pixels[0].y) - pixels[0].y};
        for (CGPoint& p : pixels)
            p = {p.x + shift.x, p.y + shift.y};
    }
    for (int i = 0; i < 4; ++i) {
        const auto& corner = corners[i];
        const CGPoint pixel = pixels[i];
        // Rows of the picture from its top, then as the texture stores them.
        CGFloat s = textureRect.origin.x + corner[0] * textureRect.size.width;
        CGFloat row = textureRect.origin.y + corner[1] * textureRect.size.height;
        // The two turns cancel out: under a bottom-left origin, a flipped texture is read with its
        // rows as given.
        if (origin_ == CompositorOrigin::BottomLeft) row = 1 - row;
        if (texture.isFlipped()) row = 1 - row;
        Vertex v;
        // Clip space runs from -1 to 1 across the frame: pixel 50 of 200 becomes -0.5.
        v.x = float(pixel.x / width_ * 2 - 1);
        v.y = float(pixel.y / height_ * 2 - 1);
        v.u = float(s);
        v.v = float(row);
        // Corners on the side y = size.height take the far colour when there is one, and the
        // rasteriser blends between the two sides.
        const float* c = farColor && corner[1] == 1 ? farColor : color;
        v.r = c[0];
        v.g = c[1];
        v.b = c[2];
        v.a = c[3];
        v.tr = tint[0];
        v.tg = tint[1];
        v.tb = tint[2];
        v.blend = tint[3];
        out.push_back(v);
    }
    return snapped || (texelSized && whole(pixels[0].x) && whole(pixels[0].y));
}

// The way in for every quad, whether it goes to the frame or to a mask being collected. `texture`
// is what gets sampled and decides the batch; `placement`, when given, supplies the size and row
// order instead, so a flat quad lands on the same pixels as the textured quad it stands for.
void Compositor::queue(const std::shared_ptr<GLPixelTexture>& texture, const CGAffineTransform& transform,
                       CGSize size, const float color[4], const float tint[4], CGRect textureRect,
                       const GLPixelTexture* placement, const float* farColor) {
    // A single NaN would spread through the vertices and the pixel counts, so the quad is dropped
    // before anything is changed.
    if (!finite(transform) || !std::isfinite(size.width) || !std::isfinite(size.height)) {
        if (!complained_) TLOG_ERROR("Compositor quad with a non-finite transform or size is skipped");
        complained_ = true;
        return;
    }
    if (size.width == 0 || size.height == 0) return;
    // Mask quads skip the transparency and off-frame tests below. Each one adds four vertices and
    // one texture, and drawMask depends on that pairing to find a quad's vertices.
    if (pendingMask_) {
        (void)appendQuad(pendingMask_->vertices, placement ? *placement : *texture, transform, size, color,
                         tint, textureRect, farColor);
        pendingMask_->textures.push_back(texture);
        return;
    }
    // A fully transparent quad changes nothing, except where Replace writes its zeros.
    if (color[3] <= 0 && blendMode_ != CompositorBlendMode::Replace) return;
    size_t start = batch_.size();
    // A batch samples one texture. After the flush it is empty, so the new quad starts at 0.
    if (batchTexture_ && batchTexture_ != texture) {
        flush();
        start = 0;
    }
    const bool texelsOnPixels = appendQuad(batch_, placement ? *placement : *texture, transform, size, color,
                                           tint, textureRect, farColor);
    // Off the frame entirely: nothing to fill.
    bool left = true, right = true, below = true, above = true;
    // All four corners have to lie beyond the same edge. A slanted quad that passes just outside a
    // corner of the frame is kept, which costs little and draws nothing wrong.
    for (size_t i = start; i < start + 4; ++i) {
        left = left && batch_[i].x < -1;
        right = right && batch_[i].x > 1;
        below = below && batch_[i].y < -1;
        above = above && batch_[i].y > 1;
    }
    if (left || right || below || above) {
        // Takes back only the new quad; the batch's texture and flags have not been touched yet.
        batch_.resize(start);
        return;
    }
    batchTexture_ = texture;
    // One tinted quad moves the whole batch to the tint program. The untinted ones still come out
    // right, as a blend of 0 leaves their texels alone.
    batchTinted_ = batchTinted_ || tint[3] > 0;
    // Nearest sampling is used only if every quad in the batch is aligned; a single one off the
    // grid makes the whole batch filter.
    batchNearest_ = batchNearest_ && texelsOnPixels;
    batchPixels_ += filledPixels(&batch_[start]);
    // The index buffer covers no more than kMaxQuads quads.
    if (batch_.size() >= size_t(kMaxQuads) * 4) flush();
}

// An estimate for the statistics; drawing does not depend on it. A 100 by 100 quad half off the
// frame has an area of 10000, and its box keeps 50 by 100 of 10000, so it counts as 5000.
double Compositor::filledPixels(const Vertex* quad) const {
    auto pixel = [&](const Vertex& v) { return CGPoint{(v.x + 1) / 2 * width_, (v.y + 1) / 2 * height_}; };
    const CGPoint p0 = pixel(quad[0]), p1 = pixel(quad[1]), p2 = pixel(quad[2]);
    // The cross product of two sides gives the area of the parallelogram, rotated or not.
    const CGFloat area = std::fabs((p1.x - p0.x) * (p2.y - p0.y) - (p1.y - p0.y) * (p2.x - p0.x));
    CGRect box = CGRectNull;
    for (int i = 0; i < 4; ++i) {
        const CGPoint p = pixel(quad[i]);
        box = CGRectUnion(box, CGRectMake(p.x, p.y, 0, 0));
    }
    const CGFloat boxArea = box.size.width * box.size.height;
    // A quad flattened to a line has no box area, and the division below would fail.
    if (!(boxArea > 0)) return 0;
    // The part of the bounding box left by the frame and the scissor, taken as the part of the quad left.
    CGRect visible = CGRectIntersection(box, CGRectMake(0, 0, width_, height_));
    if (auto scissor = currentScissor())
        visible =
            CGRectIntersection(visible, CGRectMake(scissor->x, scissor->y, scissor->width, scissor->height));
    if (CGRectIsNull(visible)) return 0;
    return area * visible.size.width * visible.size.height / boxArea;
}

// The texels are premultiplied, so the alpha goes into all four channels. The colour's own alpha
// is ignored: how far the texels move toward it is given by colorBlendFactor alone.
void Compositor::drawQuad(const std::shared_ptr<GLPixelTexture>& texture, const CGAffineTransform& transform,
                          CGSize size, CGFloat alpha, const UIColor& color, CGFloat colorBlendFactor,
                          CGRect textureRect) {
    if (!ready("drawQuad") || !textured(texture, "quad")) return;
    float a = clamp01(alpha);
    const float modulate[4] = {a, a, a, a};
    const float tint[4] = {clamp01(color.red()), clamp01(color.green()), clamp01(color.blue()),
                           clamp01(colorBlendFactor)};
    queue(texture, transform, size, modulate, tint, textureRect);
}

// Fills the place of a textured quad with one colour. The texture only settles the placement and
// is never sampled; white_ is queued, so these quads join the solid batch. The colour's own alpha
// is not used.
void Compositor::drawFlatQuad(const std::shared_ptr<GLPixelTexture>& texture,
                              const CGAffineTransform& transform, CGSize size, CGFloat alpha,
                              const UIColor& color, CGRect textureRect) {
    if (!ready("drawFlatQuad") || !textured(texture, "flat quad")) return;
    const float a = clamp01(alpha);
    const float premultiplied[4] = {clamp01(color.red()) * a, clamp01(color.green()) * a,
                                    clamp01(color.blue()) * a, a};
    const float noTint[4] = {0, 0, 0, 0};
    queue(white_, transform, size, premultiplied, noTint, textureRect, texture.get());
}

// Like drawFlatQuad, but with a colour for each of two opposite sides, taken from where the quad's
// texture rows fall on the ramp. For a ramp from 0 to 1 with a channel going from 0.2 to 0.6, a
// quad spanning rows 0.25 to 0.75 gets 0.3 and 0.5, each times alpha.
void Compositor::drawRampQuad(const std::shared_ptr<GLPixelTexture>& texture,
                              const CGAffineTransform& transform, CGSize size, CGFloat alpha,
                              const CompositorRamp& ramp, CGRect textureRect) {
    if (!ready("drawRampQuad") || !textured(texture, "ramp quad")) return;
    const float a = clamp01(alpha);
    // The ramp's colour at a texture row, premultiplied; the rasteriser shades the rows between.
    auto colourAt = [&](CGFloat row, float out[4]) {
        // A ramp of no length would divide by zero; it takes the top colour throughout.
        const CGFloat t = ramp.to == ramp.from ? 0 : (row - ramp.from) / (ramp.to - ramp.from);
        auto channel = [&](CGFloat top, CGFloat bottom) { return clamp01(top + (bottom - top) * t) * a; };
        out[0] = channel(ramp.top.red(), ramp.bottom.red());
        out[1] = channel(ramp.top.green(), ramp.bottom.green());
        out[2] = channel(ramp.top.blue(), ramp.bottom.blue());
        out[3] = a;
    };
    float first[4], last[4]; // at the quad's sides y = 0 and y = size.height
    colourAt(textureRect.origin.y, first);
    colourAt(textureRect.origin.y + textureRect.size.height, last);
    const float noTint[4] = {0, 0, 0, 0};
    queue(white_, transform, size, first, noTint, textureRect, texture.get(), last);
}

// Here the colour's alpha does count, multiplied by the other: 0.5 and 0.5 give 0.25.
void Compositor::drawSolidQuad(const UIColor& color, const CGAffineTransform& transform, CGSize size,
                               CGFloat alpha) {
    if (!ready("drawSolidQuad")) return;
    float a = clamp01(color.alpha()) * clamp01(alpha);
    const float premultiplied[4] = {clamp01(color.red()) * a, clamp01(color.green()) * a,
                                    clamp01(color.blue()) * a, a};
    const float noTint[4] = {0, 0, 0, 0};
    queue(white_, transform, size, premultiplied, noTint, CGRectMake(0, 0, 1, 1));
}

void Compositor::fillRect(CGRect rect, const UIColor& color) {
    // A rectangle with negative sizes is turned into the same area with positive ones, so its
    // origin is the corner to translate to.
    rect = CGRectStandardize(rect);
    drawSolidQuad(color, CGAffineTransformMakeTranslation(rect.origin.x, rect.origin.y), rect.size);
}

// Draws the batch and empties it. It has to run before anything that changes the blending, clip or
// stencil, since queued quads belong to the state in force when they were queued.
void Compositor::flush() {
    if (batch_.empty()) return;
    // Without a tint a white texel only passes the vertex colour through, so the shader that reads
    // no texture gives the same result.
    const bool solid = batchTexture_ == white_ && !batchTinted_;
    useProgram(solid ? solidProgram_.get() : batchTinted_ ? tintProgram_.get() : plainProgram_.get());
    // One texel reads the same either way.
    const bool single = batchTexture_->pixelWidth() == 1 && batchTexture_->pixelHeight() == 1;
    const bool linear = !single && batchTexture_->linearFiltering() && !batchNearest_;
    if (!single) batchTexture_->applyFiltering(linear);
    // Noted so that compileAhead can skip the states that real drawing has already used.
    drawnStates_ |= stateBit(currentProgram_, blendMode_, linear);
    // Bound every time: a texture deleted since may have handed its name to a new one.
    glBindTexture(GL_TEXTURE_2D, batchTexture_->name());
    drawVertices(batch_, 0, batch_.size() / 4);
    stats_.pixels += batchPixels_;
    if (blendMode_ != CompositorBlendMode::Opaque) stats_.blendedPixels += batchPixels_;
    if (!single && !batchNearest_ && batchTexture_->linearFiltering()) stats_.filteredPixels += batchPixels_;
    batch_.clear();
    // The batch's reference kept the texture alive until it was drawn, even if the caller let go
    // of it in the meantime.
    batchTexture_.reset();
    batchTinted_ = false;
    batchNearest_ = true;
    batchPixels_ = 0;
}

// Gives each program, mode and filter its own bit, four to a program: tinted, opaque and linear is
// 4 + 2 + 1, bit 7. Modes other than Alpha and Opaque give 0, which means they are not tracked.
// The solid program ignores the filter, as it samples nothing.
std::uint32_t Compositor::stateBit(const GLProgram* program, CompositorBlendMode mode, bool linear) const {
    if (mode != CompositorBlendMode::Alpha && mode != CompositorBlendMode::Opaque) return 0;
    const bool solid = program == solidProgram_.get();
    const int kind = solid ? 2 : program == tintProgram_.get() ? 1 : 0;
    return 1u << (kind * 4 + (mode == CompositorBlendMode::Opaque ? 2 : 0) + (linear && !solid ? 1 : 0));
}

// Draws once with each combination of program, mode and filter not seen yet, so that the driver's
// work for it is done now rather than at its first real use. It has to be called inside a frame,
// and later calls repeat nothing already marked.
void Compositor::compileAhead() {
    if (!ready("compileAhead")) return;
    // The batch has to be empty here, or the first change of mode below would flush it in the
    // middle of the loop.
    flush();
    loadMaskProgram();
    if (!compileTexture_) {
        const std::uint8_t texels[3 * 3 * 4] = {};
        compileTexture_ = GLPixelTexture::create(3, 3, texels);
        if (!compileTexture_) return;
    }
    // Mode and statistics are put back at the end, so these draws do not show in the frame's
    // numbers.
    const CompositorBlendMode frameMode = blendMode_;
    const CompositorStats frameStats = stats_;
    // Four vertices at one point: the driver builds the state's code, and the rasteriser fills nothing.
    const std::vector<Vertex> point(4, Vertex{});
    for (const GLProgram* program : {plainProgram_.get(), tintProgram_.get(), solidProgram_.get()}) {
        const bool solid = program == solidProgram_.get();
        for (CompositorBlendMode mode : {CompositorBlendMode::Alpha, CompositorBlendMode::Opaque}) {
            for (bool linear : {false, true}) {
                const std::uint32_t bit = stateBit(program, mode, linear);
                if ((solid && linear) || (drawnStates_ & bit)) continue;
                setBlendMode(mode);
                useProgram(program);
                // The solid program's texture is white_ (one texel), as flush gives it.
                const auto& texture = solid ? white_ : compileTexture_;
                if (!solid) texture->applyFiltering(linear);
                glBindTexture(GL_TEXTURE_2D, texture->name());
                // Drawn directly rather than through queue, which would drop a quad of no size.
                drawVertices(point, 0, 1);
                drawnStates_ |= bit;
            }
        }
    }
    setBlendMode(frameMode);
    stats_ = frameStats;
}

// Draws with whatever program and texture are bound. The chosen quads are copied to the start of
// the buffer, so the indices always begin at 0 and quadCount has to be between 1 and kMaxQuads.
void Compositor::drawVertices(const std::vector<Vertex>& vertices, size_t firstQuad, size_t quadCount) {
    // Orphaning the buffer each time lets the driver keep drawing from the previous contents.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(quadCount * 4 * sizeof(Vertex)), &vertices[firstQuad * 4],
                 GL_STREAM_DRAW);
    glDrawElements(GL_TRIANGLES, GLsizei(quadCount * 6), GL_UNSIGNED_SHORT, nullptr);
    ++stats_.drawCalls;
    stats_.quads += int(quadCount);
}

// MARK: - Clipping

std::optional<Compositor::PixelRect> Compositor::currentScissor() const {
    // nullopt means that no rectangle limits drawing; an empty rectangle means that nothing can be
    // drawn.
    return clips_.empty() ? std::nullopt : clips_.back().scissor;
}

// The points may come in any order, as a flipped axis or a rotation swaps them.
Compositor::PixelRect Compositor::pixelBounds(const std::vector<CGPoint>& pixels) const {
    if (pixels.empty()) return {};
    CGFloat x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (const auto& p : pixels) {
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    // Pixels whose centres are inside, as the rasteriser fills a quad; clamped to the frame.
    auto edge = [](CGFloat v, int limit) {
        // Edges at 10.4 and 20.6 round to 10 and 21: the centres 10.5 and 20.5 are both inside, so
        // the width is 11. Points wholly off the frame clamp to one edge and give a width of 0.
        return int(std::clamp(std::round(v), CGFloat(0), CGFloat(limit)));
    };
    PixelRect r;
    r.x = edge(x0, width_);
    r.y = edge(y0, height_);
    r.width = edge(x1, width_) - r.x;
    r.height = edge(y1, height_) - r.y;
    return r;
}

// Stores the intersection with the current scissor, so popping needs no recalculation. With an
// outer clip over x 0 to 100, a rectangle from 80 to 150 leaves 80 to 100.
void Compositor::pushScissor(PixelRect rect) {
    if (auto outer = currentScissor()) {
        int x0 = std::max(rect.x, outer->x), y0 = std::max(rect.y, outer->y);
        int x1 = std::min(rect.x + rect.width, outer->x + outer->width);
        int y1 = std::min(rect.y + rect.height, outer->y + outer->height);
        // Rectangles that do not meet would give a negative size, which glScissor rejects; at zero
        // they clip everything away.
        rect = {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    }
    // The quads queued so far were drawn under the outer clip only.
    flush();
    Clip clip;
    clip.scissor = rect;
    clips_.push_back(std::move(clip));
    applyClipState();
}

void Compositor::pushClipRect(CGRect rect) {
    if (!ready("pushClipRect")) return;
    rect = CGRectStandardize(rect);
    pushScissor(pixelBounds({toPixels(rect.origin),
                             toPixels({rect.origin.x + rect.size.width, rect.origin.y + rect.size.height})}));
}

void Compositor::pushClipQuad(const CGAffineTransform& transform, CGSize size) {
    if (!ready("pushClipQuad")) return;
    // Under these transforms, a quarter turn included, the quad stays an upright rectangle and a
    // scissor describes it. The order of the test below also keeps hasStencil from attaching a
    // buffer when none is needed.
    bool axisAligned = (transform.b == 0 && transform.c == 0) || (transform.a == 0 && transform.d == 0);
    if (axisAligned || !hasStencil()) {
        std::vector<CGPoint> corners = {{0, 0}, {size.width, 0}, {0, size.height}, {size.width, size.height}};
        for (auto& c : corners)
            c = toPixels(CGPointApplyAffineTransform(c, transform));
        pushScissor(pixelBounds(corners));
        return;
    }
    // The white quad has alpha 1, so every pixel it covers passes the threshold.
    beginMask(0.5);
    drawSolidQuad(UIColor::whiteColor(), transform, size);
    endMask();
}

// Without a texture the quad is skipped but a clip is pushed all the same, so the caller's popClip
// still matches; nothing shows under it.
void Compositor::pushMask(const std::shared_ptr<GLPixelTexture>& texture, const CGAffineTransform& transform,
                          CGSize size, CGRect textureRect, CGFloat alphaThreshold) {
    if (!ready("pushMask")) return;
    beginMask(alphaThreshold);
    drawQuad(texture, transform, size, 1, UIColor(), 0, textureRect);
    endMask();
}

// From here until endMask, quads are collected as the shape of the mask instead of being drawn.
// One threshold holds for all of them.
void Compositor::beginMask(CGFloat alphaThreshold) {
    if (!ready("beginMask")) return;
    if (pendingMask_) {
        TLOG_ERROR("Compositor mask begun inside a mask; the outer one is dropped");
    }
    pendingMask_ = MaskQuads{};
    pendingMask_->threshold = float(std::clamp(std::isnan(alphaThreshold) ? 0 : alphaThreshold, 0.0, 1.0));
}

void Compositor::endMask() {
    if (!ready("endMask")) return;
    if (!pendingMask_) {
        TLOG_ERROR("Compositor endMask without beginMask");
        return;
    }
    MaskQuads mask = std::move(*pendingMask_);
    // Ends the collecting, so quads drawn from now on go to the frame again.
    pendingMask_.reset();
    pushStencil(std::move(mask));
}

// Attaches a stencil buffer the first time one is needed, which is possible only when the frame
// was begun with a render target. A frame begun with a bare framebuffer has to make do with the
// bits it came with.
bool Compositor::hasStencil() {
    if (stencilBits_ == 0 && target_ && target_->attachStencil()) {
        glGetIntegerv(GL_STENCIL_BITS, &stencilBits_);
        while (glGetError() != GL_NO_ERROR)
            stencilBits_ = 0;
        stencilCleared_ = false; // a new buffer holds nothing yet
    }
    return stencilBits_ > 0;
}

void Compositor::pushStencil(MaskQuads mask) {
    // Called for its effect: it may attach a buffer and change stencilBits_.
    hasStencil();
    // Without a stencil buffer (a window asked for none) the mask's bounding box is the best clip left.
    if (stencilBits_ == 0 || stencilDepth_ >= (1 << std::min(stencilBits_, 8)) - 1) {
        TLOG_ERROR("Compositor has no stencil level left for a crop mask (stencil bits {}, depth {}); "
                   "clipping to its bounds",
                   stencilBits_, stencilDepth_);
        std::vector<CGPoint> pixels;
        // The vertices are already in clip space, so they are turned back into pixels, the reverse
        // of the step in appendQuad.
        for (const auto& v : mask.vertices)
            pixels.push_back({(v.x + 1) / 2.0 * width_, (v.y + 1) / 2.0 * height_});
        pushScissor(pixelBounds(pixels));
        return;
    }
    // The queued quads have to be drawn before the stencil values they are tested against change.
    flush();
    if (!stencilCleared_) {
        // Depth too: stencil packed with depth clears in one pass only when both are cleared.
        glDisable(GL_SCISSOR_TEST);
        glClearStencil(0);
        glClearDepthf(1);
        glDepthMask(GL_TRUE);
        glClear(GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        stencilCleared_ = true;
        applyClipState();
    }
    Clip clip;
    // The mask inherits the outer rectangle, so the top clip alone describes both limits.
    clip.scissor = currentScissor();
    clip.stencil = true;
    clip.mask = std::move(mask);
    // Drawn while stencilDepth_ is still the outer level: pixels holding that count and inside the
    // mask go up by one, and only then does the depth follow.
    drawMask(clip.mask, true);
    ++stencilDepth_;
    clips_.push_back(std::move(clip));
    applyClipState();
}

// Made at the first mask, or earlier by compileAhead. It calls GL directly and restores the
// program afterwards, so currentProgram_ stays true.
bool Compositor::loadMaskProgram() {
    if (maskProgram_) return true;
    maskProgram_ = GLProgram::create(kPlainVertexShader, kMaskFragmentShader,
                                     {"a_position", "a_texCoord", "a_color", "a_tint"});
    if (!maskProgram_) return false;
    maskThresholdUniform_ = maskProgram_->uniformLocation("u_threshold");
    GLint previousProgram = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &previousProgram);
    maskProgram_->use();
    glUniform1i(maskProgram_->uniformLocation("u_texture"), 0);
    glUseProgram(GLuint(previousProgram));
    return true;
}

// Draws a mask's quads into the stencil only, raising the count on push and lowering it on pop.
// Both callers follow it with applyClipState, which sets the stencil test back for ordinary
// drawing.
void Compositor::drawMask(const MaskQuads& mask, bool add) {
    if (!loadMaskProgram()) return;
    // Only where the level below holds, so nested masks intersect; INCR then fails the test for a second
    // overlapping quad of the same mask, so overlaps count once (and DECR likewise on pop).
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_EQUAL, stencilDepth_, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, add ? GL_INCR : GL_DECR);
    // The mask must leave its mark in the stencil and none in the picture.
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    useProgram(maskProgram_.get());
    glUniform1f(maskThresholdUniform_, mask.threshold);
    size_t quads = mask.textures.size();
    // Neighbouring quads with the same texture go out together: textures A, A, B make two draws,
    // of two quads and one. The cap keeps each draw within the index buffer.
    for (size_t first = 0; first < quads;) {
        size_t end = first + 1;
        while (end < quads && end - first < size_t(kMaxQuads) && mask.textures[end] == mask.textures[first])
            ++end;
        glBindTexture(GL_TEXTURE_2D, mask.textures[first]->name());
        drawVertices(mask.vertices, first, end - first);
        first = end;
    }
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

// Takes off the latest clip of either kind. A mask is undone by drawing it again, so its textures
// have to hold the same pixels as when it was pushed; otherwise the counts would not return to the
// outer level.
void Compositor::popClip() {
    if (!ready("popClip")) return;
    if (clips_.empty()) {
        TLOG_ERROR("Compositor popClip with no clip pushed");
        return;
    }
    // Quads queued inside the clip have to be drawn while it still holds.
    flush();
    Clip clip = std::move(clips_.back());
    clips_.pop_back();
    if (clip.stencil) {
        // Still under the scissor the mask was pushed with: it is the top clip's until applyClipState.
        drawMask(clip.mask, false);
        // Lowered only after the redraw, which looks for pixels still at the inner level: at depth
        // 1 the mask's pixels go from 1 back to 0.
        --stencilDepth_;
    }
    applyClipState();
}
