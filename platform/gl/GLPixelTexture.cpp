#include "platform/gl/GLPixelTexture.h"

#include <GLES2/gl2.h>

#include "platform/core/Log.h"
#include "platform/gl/GLErrors.h"
#include "platform/graphics/UIImage.h"

namespace {

bool validSize(int width, int height) {
    if (width <= 0 || height <= 0) {
        TLOG_ERROR("Texture size {}x{} is empty", width, height);
        return false;
    }
    int limit = GLPixelTexture::maxSize();
    if (width > limit || height > limit) {
        TLOG_ERROR("Texture size {}x{} exceeds the GL limit {}", width, height, limit);
        return false;
    }
    return true;
}

void upload(int width, int height, const std::uint8_t* pixels, bool resize) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (resize)
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    else
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
}

// Binding for an upload must not disturb whatever texture the caller had bound.
class TextureBinding {
public:
    explicit TextureBinding(GLuint name) {
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous_);
        glBindTexture(GL_TEXTURE_2D, name);
    }
    ~TextureBinding() { glBindTexture(GL_TEXTURE_2D, GLuint(previous_)); }

private:
    GLint previous_ = 0;
};

} // namespace

int GLPixelTexture::maxSize() {
    if (!GLErrors::hasCurrentContext()) return 0;
    GLint size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    return size;
}

std::shared_ptr<GLPixelTexture> GLPixelTexture::create(int pixelWidth, int pixelHeight,
                                                       const std::uint8_t* premultipliedRGBA) {
    if (!GLErrors::hasCurrentContext()) {
        TLOG_ERROR("Cannot create a texture: no current OpenGL context");
        return nullptr;
    }
    if (!validSize(pixelWidth, pixelHeight)) return nullptr;
    GLuint name = 0;
    glGenTextures(1, &name);
    if (name == 0) {
        TLOG_ERROR("glGenTextures failed");
        return nullptr;
    }
    auto texture = std::make_shared<GLPixelTexture>(name, pixelWidth, pixelHeight);
    {
        TextureBinding binding(name);
        // Clamping and no mipmaps: what OpenGL ES 2 allows for sizes that are not powers of two.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        upload(pixelWidth, pixelHeight, premultipliedRGBA, true);
    }
    if (!GLErrors::check("GLPixelTexture::create")) return nullptr;
    return texture;
}

std::shared_ptr<GLPixelTexture> GLPixelTexture::createWithImage(const std::shared_ptr<UIImage>& image) {
    if (!image) {
        TLOG_ERROR("Cannot create a texture from a nil image");
        return nullptr;
    }
    return create(image->pixelWidth(), image->pixelHeight(), image->pixels().data());
}

GLPixelTexture::GLPixelTexture(unsigned int name, int pixelWidth, int pixelHeight)
    : name_(name), width_(pixelWidth), height_(pixelHeight) {}

GLPixelTexture::~GLPixelTexture() {
    if (name_ != 0) glDeleteTextures(1, &name_);
}

bool GLPixelTexture::update(int pixelWidth, int pixelHeight, const std::uint8_t* premultipliedRGBA) {
    if (!premultipliedRGBA) {
        TLOG_ERROR("Texture update without pixels");
        return false;
    }
    if (!validSize(pixelWidth, pixelHeight)) return false;
    {
        TextureBinding binding(name_);
        upload(pixelWidth, pixelHeight, premultipliedRGBA, pixelWidth != width_ || pixelHeight != height_);
    }
    if (!GLErrors::check("GLPixelTexture::update")) return false;
    width_ = pixelWidth;
    height_ = pixelHeight;
    opaque_ = false; // new pixels: the owner says again
    regions_.reset();
    return true;
}

bool GLPixelTexture::updateRect(int x, int y, int width, int height, const std::uint8_t* premultipliedRGBA) {
    if (!premultipliedRGBA || width <= 0 || height <= 0 || x < 0 || y < 0 || x + width > width_ ||
        y + height > height_) {
        TLOG_ERROR("Texture update of ({}, {}, {}, {}) outside its {}x{} texels", x, y, width, height, width_,
                   height_);
        return false;
    }
    {
        TextureBinding binding(name_);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, premultipliedRGBA);
    }
    return GLErrors::check("GLPixelTexture::updateRect");
}

void GLPixelTexture::setLinearFiltering(bool linear) {
    linear_ = linear;
    applyFiltering(linear);
}

void GLPixelTexture::applyFiltering(bool linear) {
    if (linear == appliedLinear_) return;
    appliedLinear_ = linear;
    TextureBinding binding(name_);
    GLint filter = linear ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
}
