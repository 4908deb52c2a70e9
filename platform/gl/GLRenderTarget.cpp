/*
 * Renders into a texture through a framebuffer object and reads framebuffers back into images.
 * create() attaches a colour texture and lets the driver judge the result; attachStencil() adds a
 * renderbuffer to that same framebuffer later, when masks call for one. readPixels() and
 * writePNG() both end in the static readFramebuffer(), which turns GL's rows over and its colours
 * to RGBA. Functions that need a framebuffer for a moment use a FramebufferBinding, so the
 * caller's binding survives them, while bind() changes it to stay.
 */
#include "platform/gl/GLRenderTarget.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <cstring>
#include <vector>

#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"
#include "platform/gl/GLErrors.h"
#include "platform/gl/GLPixelTexture.h"
#include "platform/graphics/UIImage.h"

namespace {

// Matches whole words of the space-separated list: a search for GL_OES_depth must pass over
// GL_OES_depth24, where the character after the hit is neither a space nor the end.
bool hasGLExtension(const char* name) {
    const char* list = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (!list) return false;
    size_t length = std::strlen(name);
    for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += length) {
        if ((p == list || p[-1] == ' ') && (p[length] == ' ' || p[length] == '\0')) return true;
    }
    return false;
}

// Binds a framebuffer for the length of a scope and puts the previous one back on the way out,
// early returns included.
class FramebufferBinding {
public:
    explicit FramebufferBinding(GLuint name) {
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous_);
        glBindFramebuffer(GL_FRAMEBUFFER, name);
    }
    ~FramebufferBinding() { glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous_)); }

private:
    GLint previous_ = 0;
};

} // namespace

std::shared_ptr<GLRenderTarget> GLRenderTarget::create(int pixelWidth, int pixelHeight, bool withStencil) {
    if (!GLErrors::hasCurrentContext()) {
        TLOG_ERROR("Cannot create a render target: no current OpenGL context");
        return nullptr;
    }
    auto texture = GLPixelTexture::create(pixelWidth, pixelHeight, nullptr);
    if (!texture) return nullptr;
    texture->setFlipped(true);

    auto target = std::make_shared<GLRenderTarget>();
    target->width_ = pixelWidth;
    target->height_ = pixelHeight;
    target->texture_ = texture;
    glGenFramebuffers(1, &target->framebuffer_);
    // Declared after `target`, so on a failed return the caller's framebuffer is bound again
    // before the target's destructor deletes this one.
    FramebufferBinding binding(target->framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture->name(), 0);

    target->wantsStencil_ = withStencil;

    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        TLOG_ERROR("Render target {}x{} incomplete: 0x{:04X}", pixelWidth, pixelHeight, status);
        return nullptr;
    }
    if (!GLErrors::check("GLRenderTarget::create")) return nullptr;
    return target;
}

bool GLRenderTarget::attachStencil() const {
    // Later masks stop here without a GL call. A failed attempt leaves stencil_ at 0, so the next
    // call tries again.
    if (stencil_ != 0) return true;
    if (!wantsStencil_) return false;
    FramebufferBinding binding(framebuffer_);
    GLint previousRenderbuffer = 0;
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &previousRenderbuffer);
    glGenRenderbuffers(1, &stencil_);
    glBindRenderbuffer(GL_RENDERBUFFER, stencil_);
    // Packed depth-stencil is the combination drivers most surely accept as complete.
    const bool packed = hasGLExtension("GL_OES_packed_depth_stencil");
    // One renderbuffer serves both attachment points here, which is why the failure path below
    // clears the depth point as well.
    if (packed) {
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, width_, height_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, stencil_);
    } else {
        glRenderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, width_, height_);
    }
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, stencil_);
    glBindRenderbuffer(GL_RENDERBUFFER, GLuint(previousRenderbuffer));
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE || !GLErrors::check("GLRenderTarget::attachStencil")) {
        TLOG_ERROR("Render target {}x{} refused its stencil buffer: 0x{:04X}", width_, height_, status);
        // Without the refused buffer the framebuffer has its colour texture alone, as create()
        // left it. stencil_ must return to 0, or the destructor would delete the same name again
        // and the next call would report a stencil that is gone.
        if (packed) glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
        glDeleteRenderbuffers(1, &stencil_);
        stencil_ = 0;
        return false;
    }
    return true;
}

GLRenderTarget::~GLRenderTarget() {
    if (framebuffer_ != 0) glDeleteFramebuffers(1, &framebuffer_);
    if (stencil_ != 0) glDeleteRenderbuffers(1, &stencil_);
}

void GLRenderTarget::bind() const {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
}

std::shared_ptr<UIImage> GLRenderTarget::readPixels(CGFloat scale) const {
    return readFramebuffer(framebuffer_, 0, 0, width_, height_, scale);
}

bool GLRenderTarget::writePNG(const std::string& path, CGFloat scale) const {
    auto image = readPixels(scale);
    if (!image) return false;
    Data png = UIImagePNGRepresentation(image);
    if (png.empty()) {
        TLOG_ERROR("Encode PNG for [{}] failed", path);
        return false;
    }
    return FileSystem::writeFileAtomically(path, png);
}

std::shared_ptr<UIImage> GLRenderTarget::readFramebuffer(unsigned int framebuffer, int x, int y,
                                                         int pixelWidth, int pixelHeight, CGFloat scale) {
    if (!GLErrors::hasCurrentContext()) {
        TLOG_ERROR("Cannot read pixels: no current OpenGL context");
        return nullptr;
    }
    if (pixelWidth <= 0 || pixelHeight <= 0 || x < 0 || y < 0) {
        TLOG_ERROR("Cannot read pixels of rectangle ({}, {}, {}, {})", x, y, pixelWidth, pixelHeight);
        return nullptr;
    }
    // Written as a negation so that NaN is turned away along with zero and negative scales.
    if (!(scale > 0)) {
        TLOG_ERROR("Cannot read pixels with scale {}", scale);
        return nullptr;
    }
    GLErrors::check("before GLRenderTarget::readFramebuffer");
    size_t stride = size_t(pixelWidth) * 4;
    // One buffer, turned over in place: a frame is megabytes, and fresh pages are slow to fault in.
    std::vector<std::uint8_t> pixels(stride * size_t(pixelHeight));
    // A BGRA target (our textures) is read in its own order and turned to RGBA below: Mesa's own conversion
    // takes about four times as long as the read.
    bool bgra = false;
    {
        FramebufferBinding binding(framebuffer);
        GLint format = GL_RGBA, type = GL_UNSIGNED_BYTE;
        // The preferred read format belongs to the bound framebuffer, so the query has to follow
        // the binding. If it writes nothing, the initial values stand and plain RGBA is read.
        glGetIntegerv(GL_IMPLEMENTATION_COLOR_READ_FORMAT, &format);
        glGetIntegerv(GL_IMPLEMENTATION_COLOR_READ_TYPE, &type);
        bgra = format == GL_BGRA_EXT && type == GL_UNSIGNED_BYTE;
        // Rows must be packed tightly to match `stride`: under an alignment of 8, a picture 3
        // pixels wide would take 16 bytes a row instead of 12.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(x, y, pixelWidth, pixelHeight, bgra ? GL_BGRA_EXT : GL_RGBA, GL_UNSIGNED_BYTE,
                     pixels.data());
    }
    if (!GLErrors::check("glReadPixels")) return nullptr;
    // GL rows run bottom-up; images run top-down.
    const auto copyRow = [&](const std::uint8_t* from, std::uint8_t* to) {
        // For the middle row `from` is `to`: the swap works in place, and memcpy is skipped
        // because its ranges must not overlap.
        if (bgra)
            GLPixelTexture::swapRedAndBlue(from, to, size_t(pixelWidth));
        else if (from != to)
            std::memcpy(to, from, stride);
    };
    std::vector<std::uint8_t> row(stride);
    int top = 0, bottom = pixelHeight - 1;
    // Five rows swap 0 with 4 and 1 with 3, leaving row 2 for the line after the loop; four rows
    // swap 0 with 3 and 1 with 2, and `top` ends past `bottom` with no middle left.
    for (; top < bottom; ++top, --bottom) {
        std::uint8_t* a = &pixels[size_t(top) * stride];
        std::uint8_t* b = &pixels[size_t(bottom) * stride];
        std::memcpy(row.data(), a, stride);
        copyRow(b, a);
        copyRow(row.data(), b);
    }
    // The middle row keeps its place but may still be BGRA, so it goes through copyRow too.
    if (top == bottom) copyRow(&pixels[size_t(top) * stride], &pixels[size_t(top) * stride]);
    return UIImage::imageWithPixels(pixelWidth, pixelHeight, std::move(pixels), scale);
}
