/*
 * Static helpers that turn colours into shader values, take snapshots, set up a framebuffer that
 * draws into a pixel buffer, and load shader text. Those that take a context switch to it when it
 * is not current, and neither the earlier context nor the GL bindings they change are restored.
 * State kept between calls is limited to the colour buffer and the map of decrypted shader texts;
 * a mutex guards the map, while the colour buffer has no lock.
 */
#include "drawing/GLUtility.h"

#include <GLES2/gl2.h>
#include <cmath>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "foundation/UIImage+Encryption.h"
#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/core/PasswordCryptor.h"
#include "platform/core/UTF8.h"
#include "platform/gl/CVPixelBuffer.h"
#include "platform/gl/EAGLContext.h"
#include "platform/gl/GLDeviceLimits.h"
#include "platform/gl/GLRenderTarget.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIScreen.h"

namespace {

// The side taken off the driver's largest render buffer, as the canvases always have.
constexpr int kGLRenderBufferMargin = 8;

void makeCurrentIfNeeded(const std::shared_ptr<EAGLContext>& context) {
    if (context && EAGLContext::currentContext() != context) EAGLContext::setCurrentContext(context);
}

// Shader files decrypted before, by their password and encrypted bytes: each decryption derives two keys over
// 10,000 rounds, and every canvas reads the shared vertex shader once per program it builds. Keyed by the
// bytes, not the name, so a changed file or another password decrypts again; failures are not kept.
std::optional<std::string> decryptedShaderText(const Data& container, std::string* error) {
    static std::mutex mutex;
    static std::map<std::pair<std::string, Data>, std::string> texts;
    auto key = std::make_pair(UIImageEncryption::encryptKey(), container);
    {
        // The lock covers the lookup but not the slow decryption below. Two threads that miss
        // together both decrypt; `emplace` then keeps the first entry and each returns its own
        // equal text.
        std::lock_guard lock(mutex);
        if (auto found = texts.find(key); found != texts.end()) return found->second;
    }
    auto plain = PasswordCryptor::decrypt(container, key.first, error);
    if (!plain) return std::nullopt;
    std::string text(plain->begin(), plain->end());
    std::lock_guard lock(mutex);
    // The key is moved here, after its last use: its password half was still needed for the
    // decryption.
    texts.emplace(std::move(key), text);
    return text;
}

} // namespace

const float* GLUtility::getColorBuffer(const std::optional<UIColor>& color) {
    static float buffer[4];
    if (!color) {
        buffer[0] = buffer[1] = buffer[2] = buffer[3] = 0;
        return buffer;
    }
    const float alpha = float(color->alpha());
    // Opaque red at half alpha, (1, 0, 0, 0.5), becomes (0.5, 0, 0, 0.5).
    buffer[0] = float(color->red()) * alpha;
    buffer[1] = float(color->green()) * alpha;
    buffer[2] = float(color->blue()) * alpha;
    buffer[3] = alpha;
    return buffer;
}

// A device limit of 4096 gives 4088. Callers have to treat 0 as having no usable size.
int GLUtility::maxRenderBufferSize(const std::shared_ptr<EAGLContext>& context) {
    if (!context) {
        TLOG_ERROR("Context is nil...");
        return 0;
    }
    makeCurrentIfNeeded(context);
    // The phone's limit, not this machine's: the pinch's clamp is written against it.
    return GLDeviceLimits::maxRenderbufferSize() - kGLRenderBufferMargin;
}

std::shared_ptr<UIImage> GLUtility::imageRepresentation(const std::shared_ptr<EAGLContext>& context,
                                                        const std::shared_ptr<CVPixelBuffer>& pixelBuffer) {
    if (!pixelBuffer) return nullptr;
    makeCurrentIfNeeded(context);
    if (pixelBuffer->lockBaseAddress() != kCVReturnSuccess) {
        TLOG_ERROR("Create snapshot fail...");
        return nullptr;
    }
    // BGRA rows in picture order to the image's premultiplied RGBA.
    std::vector<std::uint8_t> pixels(pixelBuffer->baseAddress(),
                                     pixelBuffer->baseAddress() +
                                         pixelBuffer->bytesPerRow() * std::size_t(pixelBuffer->height()));
    // The bytes are copied by now, so the lock can go before the swap, which changes the copy and
    // leaves the canvas's own buffer in BGRA.
    pixelBuffer->unlockBaseAddress();
    // Bytes 0 and 2 of each pixel change places: B, G, R, A of 10, 20, 30, 255 becomes 30, 20, 10,
    // 255. The bound i + 3 keeps the last access inside the vector, also when it is empty.
    for (std::size_t i = 0; i + 3 < pixels.size(); i += 4)
        std::swap(pixels[i], pixels[i + 2]);
    return UIImage::imageWithPixels(pixelBuffer->width(), pixelBuffer->height(), std::move(pixels), 1);
}

std::shared_ptr<UIImage> GLUtility::imageRepresentation(const std::shared_ptr<EAGLContext>& context,
                                                        unsigned int frameBuffer, unsigned int renderBuffer,
                                                        int width, int height) {
    makeCurrentIfNeeded(context);
    glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, renderBuffer);
    // The renderbuffer is attached first because the read below takes whatever is the
    // framebuffer's colour attachment. It stays attached and bound afterwards.
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderBuffer);
    const CGFloat scale = UIScreen::mainScreen().scale();
    // GL's bottom-up rows come back top row first: the presented picture stands upright.
    auto read = width > 0 && height > 0
                    ? GLRenderTarget::readFramebuffer(frameBuffer, 0, 0, width, height, scale)
                    : nullptr;
    // At scale 2, 751 pixels make 375 points. A side shorter than one point, such as 1 pixel at
    // scale 2, becomes 0 and fails below.
    const CGSize points = CGSizeMake(std::floor(width / scale), std::floor(height / scale));
    if (!read || points.width <= 0 || points.height <= 0) {
        TLOG_ERROR("Create snapshot fail...");
        return nullptr;
    }
    // Checks whether the truncated size still covers every pixel. At scale 2, 750 pixels give 375
    // points and 750 again, so the read image is returned as it is; 751 also gives 750 and is
    // redrawn.
    if (read->pixelWidth() == int(std::lround(points.width * scale)) &&
        read->pixelHeight() == int(std::lround(points.height * scale))) {
        return read;
    }
    // A size that is no whole number of points: drawn into the truncated size, as the platform's image
    // context does.
    UIGraphicsBeginImageContextWithOptions(points, false, scale);
    CGContextRef drawing = UIGraphicsGetCurrentContext();
    if (drawing) CGContextDrawImage(drawing, CGRectMake(0, 0, points.width, points.height), read);
    auto image = drawing ? UIGraphicsGetImageFromCurrentImageContext() : nullptr;
    // Ends the image context on the failing path too, since the begin call above pushed it on a
    // stack that later drawing would otherwise find changed.
    UIGraphicsEndImageContext();
    if (!image) TLOG_ERROR("Create snapshot fail...");
    return image;
}

void GLUtility::detachColorAttachment(unsigned int framebuffer) {
    // Name 0 stands for the default framebuffer, which has no attachment of ours to take off.
    if (!framebuffer) return;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, 0);
}

void GLUtility::createTextureCaching(const std::shared_ptr<EAGLContext>& context, unsigned int framebuffer,
                                     int width, int height,
                                     std::shared_ptr<CVOpenGLESTextureCache>* textureCacheRefPtr,
                                     std::shared_ptr<CVOpenGLESTexture>* textureRefPtr,
                                     std::shared_ptr<CVPixelBuffer>* pixelBufferRefPtr) {
    makeCurrentIfNeeded(context);
    int status = kCVReturnSuccess;
    auto cache = CVOpenGLESTextureCache::create(context, &status);
    if (!cache) {
        TLOG_ERROR("Error at CVOpenGLESTextureCacheCreate {}", status);
        return;
    }
    // IOSurface-backed, as the system asks: the texture holds the picture, memory only a snapshot's lock.
    auto buffer = CVPixelBuffer::create(width, height, kCVPixelFormatType_32BGRA, true);
    auto texture = buffer ? cache->textureFromImage(buffer, &status) : nullptr;
    if (texture) {
        glBindTexture(texture->target(), texture->name());
        // The attachment goes to the bound framebuffer, so binding has to come first. Both the
        // texture and the framebuffer stay bound on return.
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture->name(), 0);
    } else {
        TLOG_ERROR("Cannot make a {}x{} pixel buffer texture: {}", width, height, status);
    }
    // After a failed cache the early return leaves the caller's pointers as they were. From here
    // on they are overwritten even when the buffer or texture failed, so a caller has to test the
    // texture for null before drawing.
    if (textureCacheRefPtr) *textureCacheRefPtr = cache;
    if (textureRefPtr) *textureRefPtr = texture;
    if (pixelBufferRefPtr) *pixelBufferRefPtr = buffer;
}

std::optional<std::string> GLUtility::readFile(const std::string& name) {
    const std::string resource = "en-glsl-" + name;
    auto path = Bundle::mainBundle().pathForResource(resource, "");
    if (!path) {
        const std::string stars(49, '*');
        TLOG_ERROR("{}", stars);
        TLOG_ERROR("Add a run script with command: `~/bin/encrypt.sh`");
        TLOG_ERROR("{}", stars);
        TLOG_ERROR("GLSL file[{}] not exists", resource);
        return std::nullopt;
    }
    std::string error;
    // The limit of 1,048,576 bytes is handed to the reader, so an oversized file is turned down
    // before any key is derived. Reading and decrypting share `error`, and the one log line below
    // reports whichever failed.
    auto container = PasswordCryptor::readContainerFile(*path, &error, kMaxShaderFileSize);
    std::optional<std::string> text;
    if (container) text = decryptedShaderText(*container, &error);
    if (!text) {
        TLOG_ERROR("Decrypt GLSL file[{}] failed: {}", resource, error);
        return std::nullopt;
    }
    // Checked on every call, since the map keeps decrypted text without looking at its encoding.
    // Text that is not UTF-8 gives nullopt with no log line.
    if (!UTF8::isValid(*text)) return std::nullopt;
    return text;
}
