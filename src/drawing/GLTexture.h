#pragma once
// An image as a GL texture of the canvases' share group: the image's top row is texture row 0 (the picture
// row order of every canvas), premultiplied RGBA, linear filters, clamped at the edges. Its size is the
// image's size in points (the image's scale is not applied). The texture is deleted in the context it was
// made in.
//
//     auto brush = GLTexture::textureWithImage(UIImage::imageNamed("brush-1"), context);
//     brush->bindToTextureUnit(GL_TEXTURE0);

#include <memory>
#include <string>

class EAGLContext;
class UIImage;

class GLTexture {
public:
    // The bundle image of that name; nullptr, logged, when there is none.
    static std::shared_ptr<GLTexture> textureWithImageName(const std::string& name,
                                                           const std::shared_ptr<EAGLContext>& context);
    // Makes the context current and makes the texture there; nullptr, logged, for a nil or empty image.
    static std::shared_ptr<GLTexture> textureWithImage(const std::shared_ptr<UIImage>& image,
                                                       const std::shared_ptr<EAGLContext>& context);
    GLTexture() = default;
    ~GLTexture();
    GLTexture(const GLTexture&) = delete;
    GLTexture& operator=(const GLTexture&) = delete;

    // In the current context; false, logged, for a nil or empty image.
    [[nodiscard]] bool initWithImage(const std::shared_ptr<UIImage>& image);
    // Makes the recorded context current, activates the unit (GL_TEXTURE0...) and binds the texture.
    void bindToTextureUnit(unsigned int unit) const;

    unsigned int textureName() const { return textureName_; }
    std::shared_ptr<EAGLContext> context() const { return context_.lock(); }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    unsigned int textureName_ = 0;
    std::weak_ptr<EAGLContext> context_;
    int width_ = 0;
    int height_ = 0;
};
