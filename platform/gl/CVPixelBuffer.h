#pragma once
// Core Video's pixel buffer and OpenGL ES texture cache, as the GL canvases use them: a 32-bit BGRA picture
// whose pixels live in a GL texture of the share group, so that a framebuffer can render into it, and whose
// bytes are read back when its base address is locked. Rows are in picture order: what a canvas draws with
// row 0 at the top reads upright.
//
//     auto buffer = CVPixelBuffer::create(width, height, kCVPixelFormatType_32BGRA);
//     auto cache = CVOpenGLESTextureCache::create(context);
//     auto texture = cache->textureFromImage(buffer);   // attach texture->name() to a framebuffer, draw
//     buffer->lockBaseAddress(); ... buffer->baseAddress() ... buffer->unlockBaseAddress();

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class EAGLContext;

inline constexpr std::uint32_t kCVPixelFormatType_32BGRA = 0x42475241; // 'BGRA'
inline constexpr int kCVReturnSuccess = 0;
inline constexpr int kCVReturnInvalidArgument = -6661;
inline constexpr int kCVReturnAllocationFailed = -6662;

class CVPixelBuffer {
public:
    // nullptr for an empty size or another format than 32-bit BGRA.
    static std::shared_ptr<CVPixelBuffer> create(int width, int height, std::uint32_t format);
    ~CVPixelBuffer();
    CVPixelBuffer(const CVPixelBuffer&) = delete;
    CVPixelBuffer& operator=(const CVPixelBuffer&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    std::uint32_t pixelFormatType() const { return kCVPixelFormatType_32BGRA; }
    std::size_t bytesPerRow() const { return std::size_t(width_) * 4; }

    // Reads the texture's picture into memory (in the context that holds it); baseAddress is valid until
    // unlock. Returns kCVReturnSuccess, or an error without a texture or context.
    int lockBaseAddress();
    void unlockBaseAddress();
    const std::uint8_t* baseAddress() const { return locked_ ? bytes_.data() : nullptr; }

    // The GL texture over the buffer (0 until a texture cache made one).
    unsigned int textureName() const { return texture_; }

private:
    friend class CVOpenGLESTextureCache;
    CVPixelBuffer() = default;

    int width_ = 0;
    int height_ = 0;
    unsigned int texture_ = 0;
    std::weak_ptr<EAGLContext> context_;
    std::vector<std::uint8_t> bytes_;
    bool locked_ = false;
};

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
