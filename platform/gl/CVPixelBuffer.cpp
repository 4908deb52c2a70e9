/*
 * Lets a framebuffer render into a BGRA pixel buffer by giving the buffer a GL texture, and brings
 * the pixels back into its bytes when they are read. The cache makes the texture on the first
 * request and hands it to the buffer as its backing, so later requests find the same name there.
 * Both the cache and the backing hold the context weakly: once it is gone, requests and reads fail
 * and nothing is deleted.
 */
#include "platform/gl/CVPixelBuffer.h"

#include <GLES2/gl2.h>

#include <utility>

#include "platform/gl/EAGLContext.h"
#include "platform/gl/GLContext.h"

namespace {

// A BGRA buffer's picture in a texture of a context; the texture goes with the buffer.
class CVTextureBacking : public CVPixelBuffer::Backing {
public:
    CVTextureBacking(GLuint texture, const std::shared_ptr<EAGLContext>& context)
        : texture_(texture), context_(context) {}

    // Deleting a texture needs its context current, and the last reference to a buffer may be
    // dropped while another one is, so the caller's binding is put back afterwards.
    ~CVTextureBacking() override {
        auto context = context_.lock();
        if (!texture_ || !context) return;
        const GLContextBinding previous = GLContextBinding::current();
        if (context->glContext().makeCurrent()) glDeleteTextures(1, &texture_);
        if (!previous.empty()) previous.makeCurrent();
    }

    unsigned int textureName() const override { return texture_; }

    // Attaches the texture to a temporary framebuffer, as ES 2 cannot read a texture directly, and
    // copies it into the buffer's first plane. False leaves the bytes as they were.
    bool read(CVPixelBuffer& buffer) override {
        auto context = context_.lock();
        if (!texture_ || !context) return false;
        const GLContextBinding previous = GLContextBinding::current();
        if (!context->glContext().makeCurrent()) return false;
        // The caller may be in the middle of drawing in this context, so its framebuffer binding
        // is restored below.
        GLint framebufferBefore = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebufferBefore);
        GLuint framebuffer = 0;
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
        std::uint8_t* bytes = buffer.baseAddressOfPlane(0);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        // Texture row 0 is the picture's top row: read in GL's order, the rows come out upright.
        glReadPixels(0, 0, buffer.width(), buffer.height(), GL_RGBA, GL_UNSIGNED_BYTE, bytes);
        glBindFramebuffer(GL_FRAMEBUFFER, GLuint(framebufferBefore));
        glDeleteFramebuffers(1, &framebuffer);
        if (!previous.empty()) previous.makeCurrent();
        const std::size_t size = buffer.bytesPerRow() * std::size_t(buffer.height());
        for (std::size_t i = 0; i + 3 < size; i += 4)
            std::swap(bytes[i], bytes[i + 2]); // RGBA to BGRA
        return true;
    }

private:
    GLuint texture_;
    std::weak_ptr<EAGLContext> context_;
};

} // namespace

std::shared_ptr<CVOpenGLESTextureCache>
CVOpenGLESTextureCache::create(const std::shared_ptr<EAGLContext>& context, int* status) {
    if (status) *status = context ? kCVReturnSuccess : kCVReturnInvalidArgument;
    if (!context) return nullptr;
    auto cache = std::make_shared<CVOpenGLESTextureCache>();
    cache->context_ = context;
    return cache;
}

std::shared_ptr<CVOpenGLESTexture>
CVOpenGLESTextureCache::textureFromImage(const std::shared_ptr<CVPixelBuffer>& buffer, int* status) {
    auto context = context_.lock();
    // Only a BGRA picture goes into a texture; a buffer backed elsewhere keeps its backing.
    if (!context || !buffer || buffer->pixelFormatType() != kCVPixelFormatType_32BGRA ||
        (buffer->backing() && !buffer->textureName())) {
        if (status) *status = kCVReturnInvalidArgument;
        return nullptr;
    }
    if (!buffer->textureName()) {
        // The new texture belongs to whichever context is current. The cache's context stays
        // current after this call.
        if (EAGLContext::currentContext() != context) EAGLContext::setCurrentContext(context);
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, buffer->width(), buffer->height(), 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        if (name == 0) {
            if (status) *status = kCVReturnAllocationFailed;
            return nullptr;
        }
        // From here the buffer owns the texture name, and the backing deletes it when it is
        // destroyed.
        buffer->setBacking(std::make_unique<CVTextureBacking>(name, context));
    }
    auto texture = std::make_shared<CVOpenGLESTexture>();
    texture->target_ = GL_TEXTURE_2D;
    texture->name_ = buffer->textureName();
    // Holding the buffer keeps its backing alive, and with it the GL name this object hands out.
    texture->buffer_ = buffer;
    if (status) *status = kCVReturnSuccess;
    return texture;
}
