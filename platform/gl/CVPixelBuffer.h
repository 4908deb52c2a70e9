#pragma once
// Core Video's OpenGL ES texture cache, as the GL canvases use it: it keeps a 32-bit BGRA pixel buffer's
// picture in a GL texture of the share group, so that a framebuffer can render into it; the buffer's bytes
// are read back from the texture when its base address is locked. Rows are in picture order: what a canvas
// draws with row 0 at the top reads upright.
//
//     auto buffer = CVPixelBuffer::create(width, height, kCVPixelFormatType_32BGRA);
//     auto cache = CVOpenGLESTextureCache::create(context);
//     auto texture = cache->textureFromImage(buffer);   // attach texture->name() to a framebuffer, draw
//     buffer->lockBaseAddress(); ... buffer->baseAddress() ... buffer->unlockBaseAddress();

#include <memory>

#include "platform/graphics/CVPixelBuffer.h"

class EAGLContext;

// A texture of the cache over a pixel buffer.
class CVOpenGLESTexture {
public:
    unsigned int target() const { return target_; }
    unsigned int name() const { return name_; }

private:
    friend class CVOpenGLESTextureCache;
    unsigned int target_ = 0;
    unsigned int name_ = 0;
    std::shared_ptr<CVPixelBuffer> buffer_; // the texture lives as long as its buffer
};

class CVOpenGLESTextureCache {
public:
    // The status is kCVReturnSuccess or an error (and nullptr) without a context.
    static std::shared_ptr<CVOpenGLESTextureCache> create(const std::shared_ptr<EAGLContext>& context,
                                                          int* status = nullptr);
    // The texture of the buffer, made in the cache's context at the first request (RGBA storage of the
    // buffer's size, linear filters, clamped). nullptr, with the status, when the context is gone.
    std::shared_ptr<CVOpenGLESTexture> textureFromImage(const std::shared_ptr<CVPixelBuffer>& buffer,
                                                        int* status = nullptr);

private:
    std::weak_ptr<EAGLContext> context_;
};
