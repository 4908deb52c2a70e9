/*
 * Keeps an OpenGL texture filled from premultiplied RGBA pixels. Creation and both kinds of update
 * check their arguments, bind the texture for the length of the upload and send the rows in bands,
 * with red and blue swapped on the way. They then drain the GL error queue to decide whether they
 * succeeded. The calls act on the current context, which must be the texture's own or one sharing
 * with it.
 */
#include "platform/gl/GLPixelTexture.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "platform/core/Log.h"
#include "platform/gl/GLErrors.h"
#include "platform/graphics/UIImage.h"

namespace {

// Without a current context the limit is 0, so every size is refused; update relies on this,
// having no context check of its own.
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

// Texels are stored BGRA: llvmpipe's fast path for rectangles samples only B8G8R8A8 textures and draws only
// into B8G8R8A8 targets. Callers hand over RGBA rows; they go up a band at a time, red and blue swapped in
// a buffer that stays in cache.
constexpr std::size_t kBandBytes = 256 * 1024;

// Four texels in one register (GCC's and clang's vector extension): the compilers leave the plain loop
// scalar.
using TexelWords = std::uint32_t __attribute__((vector_size(16)));

// Works alike on one texel and on four, since the operators act on each 32-bit word. On a
// little-endian machine the bytes 11 22 33 44 (hexadecimal) read as 0x44332211; green and alpha
// stay as 0x44002200, blue moves down to 0x33 and red up to 0x110000. The result 0x44112233 is
// stored as 33 22 11 44.
template <typename Words> Words redAndBlueSwapped(Words words) {
    if constexpr (std::endian::native == std::endian::little)
        return (words & 0xff00ff00u) | (words >> 16 & 0xffu) | (words & 0xffu) << 16;
    else
        return (words & 0x00ff00ffu) | (words >> 16 & 0xff00u) | (words & 0xff00u) << 16;
}

// Expects the texture to be bound, the rectangle to lie inside it, both sides to be positive, and
// the rows to follow one another without gaps.
void uploadRect(int x, int y, int width, int height, const std::uint8_t* premultipliedRGBA) {
    const std::size_t rowBytes = std::size_t(width) * 4;
    // A width of 1000 gives rows of 4000 bytes and bands of 65 rows, so a height of 200 goes up as
    // 65, 65, 65 and 5. A row longer than the whole band would give 0, which the clamp raises to 1
    // so that the loop advances.
    const int bandRows = int(std::clamp<std::size_t>(kBandBytes / rowBytes, 1, std::size_t(height)));
    // Kept between uploads to save allocating each time, and one per thread so that no lock is
    // needed.
    thread_local std::vector<std::uint8_t> band;
    band.resize(rowBytes * std::size_t(bandRows));
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (int top = 0; top < height; top += bandRows) {
        const int rows = std::min(bandRows, height - top);
        GLPixelTexture::swapRedAndBlue(premultipliedRGBA + std::size_t(top) * rowBytes, band.data(),
                                       std::size_t(width) * std::size_t(rows));
        // GL has taken its copy of the data when this returns, so the next band may overwrite the
        // buffer.
        glTexSubImage2D(GL_TEXTURE_2D, 0, x, y + top, width, rows, GL_BGRA_EXT, GL_UNSIGNED_BYTE,
                        band.data());
    }
}

// With `resize` and no pixels the texture gets storage whose contents are undefined until
// something is drawn or uploaded.
void upload(int width, int height, const std::uint8_t* pixels, bool resize) {
    // OpenGL ES wants the internal format to be the format of the pixels given.
    if (resize)
        glTexImage2D(GL_TEXTURE_2D, 0, GL_BGRA_EXT, width, height, 0, GL_BGRA_EXT, GL_UNSIGNED_BYTE, nullptr);
    if (pixels) uploadRect(0, 0, width, height, pixels);
}

// Binding for an upload must not disturb whatever texture the caller had bound.
class TextureBinding {
public:
    // Saves and restores the binding of the active texture unit, so that unit must not change
    // during the object's life.
    explicit TextureBinding(GLuint name) {
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous_);
        glBindTexture(GL_TEXTURE_2D, name);
    }
    ~TextureBinding() { glBindTexture(GL_TEXTURE_2D, GLuint(previous_)); }

private:
    GLint previous_ = 0;
};

} // namespace

// Whole groups of four go first, then the remainder one by one: 6 texels are one group and two
// singles. The memcpy calls allow for any alignment, and as each group is loaded before it is
// stored, `from` and `to` may be the same buffer.
void GLPixelTexture::swapRedAndBlue(const std::uint8_t* from, std::uint8_t* to, std::size_t texels) {
    std::size_t i = 0;
    for (; i + 4 <= texels; i += 4) {
        TexelWords words;
        std::memcpy(&words, from + i * 4, sizeof words);
        words = redAndBlueSwapped(words);
        std::memcpy(to + i * 4, &words, sizeof words);
    }
    for (; i < texels; ++i) {
        std::uint32_t word;
        std::memcpy(&word, from + i * 4, 4);
        word = redAndBlueSwapped(word);
        std::memcpy(to + i * 4, &word, 4);
    }
}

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
    // From here the object owns the name, so the failure return below deletes the texture too.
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

// The deletion acts on whatever context is current, so the last owner must let go while the
// texture's context, or one sharing with it, is current.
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
        // Storage is allocated anew only when the size differs. The comparison needs the old size,
        // which is why width_ and height_ change only after the upload has succeeded.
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
    // The bounds are tested by subtraction because x + width could overflow. In a texture 100
    // wide, a rectangle 30 wide may start at 70 at most.
    if (!premultipliedRGBA || width <= 0 || height <= 0 || x < 0 || y < 0 || x > width_ - width ||
        y > height_ - height) {
        TLOG_ERROR("Texture rectangle {}x{} at {},{} is not inside {}x{}", width, height, x, y, width_,
                   height_);
        return false;
    }
    {
        // The size, opaque_ and regions_ stay as they were, unlike after a full update.
        TextureBinding binding(name_);
        uploadRect(x, y, width, height, premultipliedRGBA);
    }
    return GLErrors::check("GLPixelTexture::updateRect");
}

void GLPixelTexture::setLinearFiltering(bool linear) {
    // linear_ keeps the setting asked for here, while appliedLinear_ follows what GL was last
    // told; applyFiltering on its own changes only the latter.
    linear_ = linear;
    applyFiltering(linear);
}

void GLPixelTexture::applyFiltering(bool linear) {
    // The filter is stored in the texture object and lasts between draws, so a repeated request
    // can skip the binding and the GL calls.
    if (linear == appliedLinear_) return;
    appliedLinear_ = linear;
    TextureBinding binding(name_);
    GLint filter = linear ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
}
