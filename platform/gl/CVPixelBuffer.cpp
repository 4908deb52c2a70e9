#include "platform/gl/CVPixelBuffer.h"

#include <GLES2/gl2.h>

#include "platform/gl/EAGLContext.h"
#include "platform/gl/GLContext.h"

std::shared_ptr<CVPixelBuffer> CVPixelBuffer::create(int width, int height, std::uint32_t format) {
    if (width <= 0 || height <= 0 || format != kCVPixelFormatType_32BGRA) return nullptr;
    auto buffer = std::shared_ptr<CVPixelBuffer>(new CVPixelBuffer());
    buffer->width_ = width;
    buffer->height_ = height;
    return buffer;
}

CVPixelBuffer::~CVPixelBuffer() {
    auto context = context_.lock();
    if (!texture_ || !context) return;
    const GLContextBinding previous = GLContextBinding::current();
    if (context->glContext().makeCurrent()) glDeleteTextures(1, &texture_);
    if (!previous.empty()) previous.makeCurrent();
}

int CVPixelBuffer::lockBaseAddress() {
    auto context = context_.lock();
    if (!texture_ || !context) return kCVReturnInvalidArgument;
    const GLContextBinding previous = GLContextBinding::current();
    if (!context->glContext().makeCurrent()) return kCVReturnInvalidArgument;
    GLint framebufferBefore = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebufferBefore);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
    bytes_.assign(bytesPerRow() * std::size_t(height_), 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // Texture row 0 is the picture's top row: read in GL's order, the rows come out upright.
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, bytes_.data());
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(framebufferBefore));
    glDeleteFramebuffers(1, &framebuffer);
    if (!previous.empty()) previous.makeCurrent();
    for (std::size_t i = 0; i + 3 < bytes_.size(); i += 4)
        std::swap(bytes_[i], bytes_[i + 2]); // RGBA to BGRA
    locked_ = true;
    return kCVReturnSuccess;
}

void CVPixelBuffer::unlockBaseAddress() {
    locked_ = false;
}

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
    if (!context || !buffer) {
        if (status) *status = kCVReturnInvalidArgument;
        return nullptr;
    }
    if (!buffer->texture_) {
        if (EAGLContext::currentContext() != context) EAGLContext::setCurrentContext(context);
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, buffer->width_, buffer->height_, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        if (name == 0) {
            if (status) *status = kCVReturnAllocationFailed;
            return nullptr;
        }
        buffer->texture_ = name;
        buffer->context_ = context;
    }
    auto texture = std::make_shared<CVOpenGLESTexture>();
    texture->target_ = GL_TEXTURE_2D;
    texture->name_ = buffer->texture_;
    texture->buffer_ = buffer;
    if (status) *status = kCVReturnSuccess;
    return texture;
}
