#pragma once
// An off-screen framebuffer: a colour texture of a given pixel size and, optionally, a stencil buffer for
// crop masks, allocated when the first mask needs it (a packed depth-stencil buffer is 4 bytes a pixel, and
// most frames draw no mask). Screenshots and golden images read its pixels back.

#include <memory>
#include <string>

#include "platform/graphics/Geometry.h"

class GLPixelTexture;
class UIImage;

class GLRenderTarget {
public:
    // nullptr, with a logged error, for an empty or oversized size, without a current context, or when the
    // driver rejects the framebuffer. `withStencil`: masks may be drawn into it (see attachStencil).
    static std::shared_ptr<GLRenderTarget> create(int pixelWidth, int pixelHeight, bool withStencil = true);

    GLRenderTarget() = default;
    ~GLRenderTarget();
    GLRenderTarget(const GLRenderTarget&) = delete;
    GLRenderTarget& operator=(const GLRenderTarget&) = delete;

    unsigned int framebuffer() const { return framebuffer_; }
    int pixelWidth() const { return width_; }
    int pixelHeight() const { return height_; }
    // Whether the stencil buffer is there (allocated).
    bool hasStencil() const { return stencil_ != 0; }
    // Allocates the stencil buffer of a target made with one, at its first mask; true when it is there.
    // The compositor calls it with the target bound; the stencil's contents start undefined.
    bool attachStencil() const;
    // The colour attachment, drawable as a texture (flipped: GL keeps its rows bottom-up).
    const std::shared_ptr<GLPixelTexture>& texture() const { return texture_; }

    void bind() const;

    // The whole picture, top row first, premultiplied RGBA; `scale` is the image's point scale.
    std::shared_ptr<UIImage> readPixels(CGFloat scale = 1) const;
    // A PNG of readPixels(), written atomically.
    bool writePNG(const std::string& path, CGFloat scale = 1) const;

    // Reads a rectangle (GL window coordinates, bottom-left origin) of any framebuffer, 0 being the
    // window's own; the image has the top row first.
    static std::shared_ptr<UIImage> readFramebuffer(unsigned int framebuffer, int x, int y, int pixelWidth,
                                                    int pixelHeight, CGFloat scale = 1);

private:
    unsigned int framebuffer_ = 0;
    bool wantsStencil_ = false;
    mutable unsigned int stencil_ = 0; // a renderbuffer, made at the first mask
    int width_ = 0;
    int height_ = 0;
    std::shared_ptr<GLPixelTexture> texture_;
};
