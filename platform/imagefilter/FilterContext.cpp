/*
 * Holds the OpenGL ES state the filters draw with: one context for the process, programs cached by
 * key, a pool of framebuffers and the quad a pass is drawn with. A caller opens a Scope, which
 * makes the context current or, in a borrowed window context, saves that context's state. Inside
 * it the caller fetches programs and framebuffers and calls drawQuad, none of which switch context
 * themselves. The end of the Scope puts the earlier context or state back. A framebuffer returns
 * to the pool when its last owner lets go.
 */
#include "platform/imagefilter/FilterContext.h"

#include <EGL/egl.h>
#include <GLES2/gl2.h>
#include <map>
#include <mutex>

#include "platform/core/Log.h"
#include "platform/gl/EAGLContext.h"
#include "platform/gl/GLContext.h"
#include "platform/gl/GLProgram.h"
#include "platform/graphics/PixelBufferPool.h"

namespace {

// The one place the library gets its context from: a context of the platform's share group, so that the
// pictures filters leave in textures could be drawn by any GL view.
std::shared_ptr<EAGLContext> makeFilterGLContext() {
    return EAGLContext::create(EAGLRenderingAPI::OpenGLES2);
}

// Pictures the pool keeps for reuse: a few passes' worth at full size (a 1242 x 2208 one is 11 MB).
constexpr std::size_t kFilterPoolLimit = 16;

} // namespace

struct FilterContext::Impl {
    // A window's context of another API (GLX) is current: EGL may not switch away from it, so the filters
    // draw in that context, saving and restoring the state they touch.
    bool borrowed = false;
    // A framebuffer and the texture attached to it; they are created, reused and deleted as a
    // pair.
    struct PooledFramebuffer {
        GLuint framebuffer;
        GLuint texture;
        int width;
        int height;
    };
    std::shared_ptr<EAGLContext> eagl;
    GLContext* context = nullptr; // eagl's
    // A null entry records a program that failed to build.
    std::map<std::string, std::shared_ptr<GLProgram>> programs;
    // Holds idle framebuffers; one in use is taken out until its owner drops it.
    std::vector<PooledFramebuffer> free;
    GLuint quad = 0;
};

FilterContext& FilterContext::shared() {
    // Never destroyed: filters may hand framebuffers back while statics are torn down.
    static FilterContext* context = new FilterContext();
    return *context;
}

FilterContext::FilterContext() : impl_(std::make_unique<Impl>()) {
    EGLDisplay display = eglGetCurrentDisplay();
    EGLSurface draw = eglGetCurrentSurface(EGL_DRAW);
    EGLSurface read = eglGetCurrentSurface(EGL_READ);
    EGLContext previous = eglGetCurrentContext();
    // No EGL context is current, yet GL answers: the current context must belong to another API.
    if (previous == EGL_NO_CONTEXT && glGetString(GL_VERSION) != nullptr) {
        impl_->borrowed = true;
        available_ = true;
        // A Scope cannot be used here, because it calls shared(), whose static is still being
        // built by this very constructor.
        BorrowedState saved; // the window's state as it was, around our buffer's creation
        makeQuad();
        return;
    }
    impl_->eagl = makeFilterGLContext();
    available_ = impl_->eagl != nullptr && impl_->eagl->glContext().makeCurrent();
    // Set even if the switch failed; Scope checks available_ before it uses the pointer.
    if (impl_->eagl) impl_->context = &impl_->eagl->glContext();
    if (!available_) {
        TLOG_ERROR("Image filters: no OpenGL ES 2 context, filters give no pictures");
        return;
    }
    makeQuad();
    impl_->context->releaseCurrent();
    // The caller may be in the middle of its own drawing, so its context and surfaces are bound
    // again.
    if (previous != EGL_NO_CONTEXT) eglMakeCurrent(display, draw, read, previous);
}

// The four corners are in triangle strip order. The top row of the picture lies at clip y = -1,
// which is row 0 of the framebuffer, and so readPixels needs no flip.
void FilterContext::makeQuad() {
    // Two triangles over the picture: x, y in clip space then u, v; v = 0 is the top row of the picture.
    const GLfloat quad[] = {-1, -1, 0, 0, 1, -1, 1, 0, -1, 1, 0, 1, 1, 1, 1, 1};
    glGenBuffers(1, &impl_->quad);
    glBindBuffer(GL_ARRAY_BUFFER, impl_->quad);
    glBufferData(GL_ARRAY_BUFFER, sizeof(quad), quad, GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

FilterContext::Scope::Scope() {
    auto& shared = FilterContext::shared();
    if (!shared.available_) return;
    if (shared.impl_->borrowed) {
        ok_ = glGetString(GL_VERSION) != nullptr;
        if (ok_) borrowed_ = std::make_unique<BorrowedState>();
        return;
    }
    // Inside another Scope the context is already current. Nothing is switched, so the end of the
    // inner Scope leaves the outer one intact.
    if (shared.impl_->context->isCurrent()) {
        ok_ = true;
        return;
    }
    // These must be read before makeCurrent replaces them.
    display_ = eglGetCurrentDisplay();
    draw_ = eglGetCurrentSurface(EGL_DRAW);
    read_ = eglGetCurrentSurface(EGL_READ);
    context_ = eglGetCurrentContext();
    // Set before the attempt, so the destructor puts the earlier context back even if the switch
    // fails.
    switched_ = true;
    ok_ = shared.impl_->context->makeCurrent();
}

FilterContext::Scope::~Scope() {
    // The saved state goes back while the window's context is still current. In that mode
    // switched_ was not set, so the function ends at the next line.
    borrowed_.reset();
    if (!switched_) return;
    FilterContext::shared().impl_->context->releaseCurrent();
    if (context_ != EGL_NO_CONTEXT) eglMakeCurrent(display_, draw_, read_, context_);
}

// Everything a filter pass changes, read back when a scope begins and set again when it ends.
struct FilterContext::BorrowedState::Saved {
    GLint framebuffer = 0, program = 0, activeTexture = 0, arrayBuffer = 0, pack = 4, unpack = 4;
    GLint viewport[4] = {};
    // Covers texture units 0 to 7; a pass that binds a higher unit would leave it changed in the
    // window's context.
    GLint textures[8] = {};
    GLboolean blend = GL_FALSE, scissor = GL_FALSE, stencil = GL_FALSE, depth = GL_FALSE;
    // One for each of the two vertex attributes drawQuad sets up.
    struct Attribute {
        GLint enabled = 0, buffer = 0, size = 4, type = GL_FLOAT, normalized = 0, stride = 0;
        void* pointer = nullptr;
    } attributes[2];
};

FilterContext::BorrowedState::BorrowedState() : saved_(std::make_unique<Saved>()) {
    Saved& s = *saved_;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &s.framebuffer);
    glGetIntegerv(GL_CURRENT_PROGRAM, &s.program);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &s.activeTexture);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &s.arrayBuffer);
    glGetIntegerv(GL_PACK_ALIGNMENT, &s.pack);
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &s.unpack);
    glGetIntegerv(GL_VIEWPORT, s.viewport);
    // The texture binding belongs to the active unit, so each unit has to be activated to read its
    // own; the window's active unit is set again after the loop.
    for (GLint unit = 0; unit < 8; ++unit) {
        glActiveTexture(GLenum(GL_TEXTURE0 + unit));
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &s.textures[unit]);
    }
    glActiveTexture(GLenum(s.activeTexture));
    s.blend = glIsEnabled(GL_BLEND);
    s.scissor = glIsEnabled(GL_SCISSOR_TEST);
    s.stencil = glIsEnabled(GL_STENCIL_TEST);
    s.depth = glIsEnabled(GL_DEPTH_TEST);
    for (GLuint i = 0; i < 2; ++i) {
        auto& a = s.attributes[i];
        glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &a.enabled);
        glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &a.buffer);
        glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_SIZE, &a.size);
        glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_TYPE, &a.type);
        glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED, &a.normalized);
        glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &a.stride);
        glGetVertexAttribPointerv(i, GL_VERTEX_ATTRIB_ARRAY_POINTER, &a.pointer);
    }
    // The window may have left these tests on, and they would cut away parts of a filter's
    // picture.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_DEPTH_TEST);
}

FilterContext::BorrowedState::~BorrowedState() {
    const Saved& s = *saved_;
    for (GLuint i = 0; i < 2; ++i) {
        const auto& a = s.attributes[i];
        // glVertexAttribPointer records whichever buffer is bound at that moment, so the
        // attribute's own buffer goes first. The window's array buffer binding can therefore be
        // restored only after this loop.
        glBindBuffer(GL_ARRAY_BUFFER, GLuint(a.buffer));
        glVertexAttribPointer(i, a.size, GLenum(a.type), GLboolean(a.normalized), a.stride, a.pointer);
        if (a.enabled)
            glEnableVertexAttribArray(i);
        else
            glDisableVertexAttribArray(i);
    }
    glBindBuffer(GL_ARRAY_BUFFER, GLuint(s.arrayBuffer));
    for (GLint unit = 0; unit < 8; ++unit) {
        glActiveTexture(GLenum(GL_TEXTURE0 + unit));
        glBindTexture(GL_TEXTURE_2D, GLuint(s.textures[unit]));
    }
    glActiveTexture(GLenum(s.activeTexture));
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(s.framebuffer));
    glUseProgram(GLuint(s.program));
    glViewport(s.viewport[0], s.viewport[1], s.viewport[2], s.viewport[3]);
    glPixelStorei(GL_PACK_ALIGNMENT, s.pack);
    glPixelStorei(GL_UNPACK_ALIGNMENT, s.unpack);
    auto set = [](GLenum capability, GLboolean on) { on ? glEnable(capability) : glDisable(capability); };
    set(GL_BLEND, s.blend);
    set(GL_SCISSOR_TEST, s.scissor);
    set(GL_STENCIL_TEST, s.stencil);
    set(GL_DEPTH_TEST, s.depth);
}

// The quad supplies two floats for the vec4 position; GL fills in z = 0 and w = 1.
const char* FilterContext::vertexShader() {
    return R"(
attribute vec4 a_position;
attribute vec2 a_uv;
varying vec2 v_uv;
void main() {
    gl_Position = a_position;
    v_uv = a_uv;
}
)";
}

std::shared_ptr<GLProgram> FilterContext::program(const std::string& key, const std::string& fragmentSource) {
    // A hit ignores fragmentSource, so a key has to stand for one source text.
    auto found = impl_->programs.find(key);
    if (found != impl_->programs.end()) return found->second;
    // The prelude comes first, so a filter's source can use its helpers and must not declare them
    // again. The attribute names are in the order of the locations drawQuad fills: 0 for position,
    // 1 for uv.
    auto program = GLProgram::create(vertexShader(), std::string(fragmentPrelude()) + fragmentSource,
                                     {"a_position", "a_uv"});
    if (!program) TLOG_ERROR("Image filter program {} does not build", key);
    impl_->programs[key] = program; // a failed one is not tried again
    return program;
}

std::size_t FilterContext::programCount() const {
    return impl_->programs.size();
}

// Needs a current context when no pooled framebuffer fits. A new one is left bound while a reused
// one is not, so callers have to bind the result themselves. Its contents are undefined or left
// over from earlier use, so the whole picture must be drawn or uploaded.
FilterFramebufferPtr FilterContext::framebuffer(int width, int height) {
    if (!available_ || width <= 0 || height <= 0 || width > 8192 || height > 8192) {
        TLOG_ERROR("Image filter picture of {} x {} refused", width, height);
        return nullptr;
    }
    // Name 0 marks that nothing was found in the pool; GL does not generate it for a framebuffer.
    Impl::PooledFramebuffer entry{0, 0, width, height};
    auto& free = impl_->free;
    for (auto it = free.begin(); it != free.end(); ++it) {
        // The size has to match exactly, because the texture is neither resized nor drawn in part.
        if (it->width == width && it->height == height) {
            entry = *it;
            free.erase(it);
            break;
        }
    }
    if (entry.framebuffer == 0) {
        glGenTextures(1, &entry.texture);
        glBindTexture(GL_TEXTURE_2D, entry.texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // The null pointer reserves storage without filling it.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glGenFramebuffers(1, &entry.framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, entry.framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, entry.texture, 0);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            TLOG_ERROR("Image filter framebuffer of {} x {} incomplete", width, height);
            glDeleteFramebuffers(1, &entry.framebuffer);
            glDeleteTextures(1, &entry.texture);
            return nullptr;
        }
    }
    // The deleter keeps a plain pointer, which stays valid because the shared context is not
    // destroyed.
    Impl* impl = impl_.get();
    return FilterFramebufferPtr(
        new FilterFramebuffer(entry.framebuffer, entry.texture, width, height),
        [impl](FilterFramebuffer* fb) {
            // The names are copied out first, since fb is gone before they reach the pool.
            Impl::PooledFramebuffer back{fb->framebuffer(), fb->texture(), fb->width(), fb->height()};
            delete fb;
            // Returning to the pool makes no GL call, so here it does not matter which context is
            // current.
            if (impl->free.size() < kFilterPoolLimit) {
                impl->free.push_back(back);
                return;
            }
            // The last owner may let go outside a Scope, and the names must be deleted in the
            // context that made them.
            Scope scope;
            glDeleteFramebuffers(1, &back.framebuffer);
            glDeleteTextures(1, &back.texture);
        });
}

FilterFramebufferPtr FilterContext::framebufferWithPixels(int width, int height, const std::uint8_t* pixels) {
    auto fb = framebuffer(width, height);
    if (fb) fb->upload(pixels);
    return fb;
}

// Frees the idle framebuffers; those in use are not in the list and still return to the pool
// later.
void FilterContext::releasePooledFramebuffers() {
    if (!available_ || impl_->free.empty()) return;
    Scope scope;
    if (!scope.ok()) return;
    for (const auto& pooled : impl_->free) {
        glDeleteFramebuffers(1, &pooled.framebuffer);
        glDeleteTextures(1, &pooled.texture);
    }
    impl_->free.clear();
}

// The caller must have bound the target framebuffer, the viewport and the program. Each vertex is
// four floats, 16 bytes, with the uv pair starting at byte 8.
void FilterContext::drawQuad() const {
    glBindBuffer(GL_ARRAY_BUFFER, impl_->quad);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(GLfloat), nullptr);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(GLfloat),
                          reinterpret_cast<const void*>(2 * sizeof(GLfloat)));
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

std::vector<std::uint8_t> FilterFramebuffer::readPixels() const {
    std::vector<std::uint8_t> pixels;
    readPixels(pixels);
    return pixels;
}

void FilterFramebuffer::readPixels(std::vector<std::uint8_t>& pixels) const {
    pixels.resize(std::size_t(width_) * std::size_t(height_) * 4);
    // The framebuffer stays bound afterwards, so a caller that goes on drawing elsewhere must bind
    // its own target again.
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    // Rows must be packed without gaps to fit the buffer: with an alignment of 8, a row of 3
    // pixels would take 16 bytes instead of 12.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Row 0 of the framebuffer is the top of the picture, so the rows come out in picture order.
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
}

// Takes its buffer from the pool and hands it out read-only through share, so that repeated
// readings need not allocate each time.
std::shared_ptr<const std::vector<std::uint8_t>> FilterFramebuffer::readPixelStorage() const {
    auto buffer = PixelBufferPool::take(std::size_t(width_) * std::size_t(height_) * 4);
    readPixels(*buffer);
    return PixelBufferPool::share(std::move(buffer));
}

// Expects width * height * 4 bytes of tightly packed RGBA with the top row first, and replaces the
// whole picture.
void FilterFramebuffer::upload(const std::uint8_t* pixels) const {
    glBindTexture(GL_TEXTURE_2D, texture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
}

const char* FilterContext::fragmentPrelude() {
    // Colours come in premultiplied; the operations work on straight colour and premultiply again.
    // Luminance uses the Rec. 709 weights throughout.
    return R"(precision highp float;
varying vec2 v_uv;
uniform sampler2D u_input0;
uniform sampler2D u_input1;
uniform sampler2D u_source;
uniform sampler2D u_previous;
uniform vec2 u_texel;
uniform vec2 u_size;
uniform vec2 u_outputSize;
const vec3 kLuma = vec3(0.2125, 0.7154, 0.0721);
vec4 unpremul(vec4 c) { return c.a > 0.0 ? vec4(c.rgb / c.a, c.a) : vec4(0.0); }
vec4 premul(vec4 c) { return vec4(c.rgb * c.a, c.a); }
vec4 straight(vec2 uv) { return unpremul(texture2D(u_input0, uv)); }
float luma(vec3 c) { return dot(c, kLuma); }
)";
}
