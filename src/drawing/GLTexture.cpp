/*
 * Turns an image into a GL texture by drawing it into a bitmap, uploading the pixels and
 * remembering the context weakly. Binding and deletion go back through that context, because a
 * texture name means something only within its share group.
 */
#include "drawing/GLTexture.h"

#include <GLES2/gl2.h>
#include <vector>

#include "platform/core/Log.h"
#include "platform/gl/EAGLContext.h"
#include "platform/gl/GLContext.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/UIImage.h"

std::shared_ptr<GLTexture> GLTexture::textureWithImageName(const std::string& name,
                                                           const std::shared_ptr<EAGLContext>& context) {
    auto image = UIImage::imageNamed(name);
    if (!image) {
        TLOG_ERROR("No image[{}] for a texture", name);
        return nullptr;
    }
    return textureWithImage(image, context);
}

std::shared_ptr<GLTexture> GLTexture::textureWithImage(const std::shared_ptr<UIImage>& image,
                                                       const std::shared_ptr<EAGLContext>& context) {
    // With a null context the texture is made in whichever context is current, and none is
    // recorded for later binding or deletion.
    if (context) EAGLContext::setCurrentContext(context);
    auto texture = std::make_shared<GLTexture>();
    if (!texture->initWithImage(image)) return nullptr;
    texture->context_ = context;
    return texture;
}

GLTexture::~GLTexture() {
    if (textureName_ == 0) return;
    // Without its context the texture went with the share group's last context... or lives on in it; either
    // way it must not be deleted by name in another context.
    auto context = context_.lock();
    if (!context) return;
    // The caller may be drawing in another context, so its binding is put back after the delete.
    const GLContextBinding previous = GLContextBinding::current();
    if (context->glContext().makeCurrent()) glDeleteTextures(1, &textureName_);
    if (!previous.empty()) previous.makeCurrent();
}

bool GLTexture::initWithImage(const std::shared_ptr<UIImage>& image) {
    if (!image) {
        TLOG_ERROR("A texture needs an image");
        return false;
    }
    // Fractions are cut off before the check: an image 0.5 points wide counts as 0 and is refused.
    const int width = int(image->size().width);
    const int height = int(image->size().height);
    if (width <= 0 || height <= 0) {
        TLOG_ERROR("A texture needs an image of some size, not {}x{}", width, height);
        return false;
    }
    // Drawn upright into a premultiplied RGBA bitmap of one pixel per point: its first row is the image's
    // top row.
    CGContextRef bitmap = CGBitmapContextCreate(width, height);
    if (!bitmap) return false;
    CGContextDrawImage(bitmap, CGRectMake(0, 0, width, height), image);
    auto drawn = CGBitmapContextCreateImage(bitmap);
    if (!drawn) return false;
    const std::vector<std::uint8_t>& pixels = drawn->pixels();
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // The default minifying filter needs mipmaps, and none are uploaded. ES 2.0 also samples sizes
    // that are no power of two only with clamped edges. Without these settings the texture could
    // read as black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    textureName_ = name;
    width_ = width;
    height_ = height;
    return true;
}

void GLTexture::bindToTextureUnit(unsigned int unit) const {
    // The active unit and its bindings belong to the context, so the switch has to come before
    // them. If the context is gone, the current one is used.
    if (auto context = context_.lock()) {
        if (EAGLContext::currentContext() != context) EAGLContext::setCurrentContext(context);
    }
    // `unit` is the enum GL_TEXTURE0 + n, while a sampler uniform takes the plain n.
    glActiveTexture(unit);
    glBindTexture(GL_TEXTURE_2D, textureName_);
}
