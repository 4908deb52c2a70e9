#pragma once
// Class-level helpers of the GL canvases. Shader sources are bundle resources kept encrypted in the
// resource container under "en-glsl-" followed by the shader's file name.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

class CVOpenGLESTexture;
class CVOpenGLESTextureCache;
class CVPixelBuffer;
class EAGLContext;
class UIColor;
class UIImage;

class GLUtility {
public:
    // The colour's premultiplied components (red x alpha, green x alpha, blue x alpha, alpha) in one shared
    // 4-float buffer, overwritten by the next call; nullopt fills transparent black. Main thread only.
    static const float* getColorBuffer(const std::optional<UIColor>& color);
    // The largest render-buffer side the canvases may use: the device's maximum (GLDeviceLimits) less 8,
    // with the context made current. 0, with "Context is nil...", without a context.
    static int maxRenderBufferSize(const std::shared_ptr<EAGLContext>& context);
    // The whole pixel buffer as an image of scale 1 (its size in points is its size in pixels), upright.
    static std::shared_ptr<UIImage> imageRepresentation(const std::shared_ptr<EAGLContext>& context,
                                                        const std::shared_ptr<CVPixelBuffer>& pixelBuffer);
    // A colour renderbuffer of width x height pixels, as an image at the screen's scale whose size in points
    // is the pixel size over that scale, truncated; upright. nullptr, with "Create snapshot fail...".
    static std::shared_ptr<UIImage> imageRepresentation(const std::shared_ptr<EAGLContext>& context,
                                                        unsigned int frameBuffer, unsigned int renderBuffer,
                                                        int width, int height);
    // Takes the colour attachment off the framebuffer (0: none), leaving the framebuffer bound: a deleted
    // texture or renderbuffer keeps its storage while a framebuffer that is not bound still holds it.
    static void detachColorAttachment(unsigned int framebuffer);
    // A texture cache of the context, a BGRA pixel buffer of that size and a texture over it attached to the
    // framebuffer as its colour: what is drawn there can be read at once as the buffer. All three are the
    // caller's. On a failed cache ("Error at CVOpenGLESTextureCacheCreate %d") nothing is made.
    static void createTextureCaching(const std::shared_ptr<EAGLContext>& context, unsigned int framebuffer,
                                     int width, int height,
                                     std::shared_ptr<CVOpenGLESTextureCache>* textureCacheRefPtr,
                                     std::shared_ptr<CVOpenGLESTexture>* textureRefPtr,
                                     std::shared_ptr<CVPixelBuffer>* pixelBufferRefPtr);

    // The largest shader file read: a shader's source is a few kilobytes.
    static constexpr std::size_t kMaxShaderFileSize = std::size_t(1) << 20;
    // The decrypted UTF-8 text of the bundle resource "en-glsl-" + name (the name carries its ".vsh" or
    // ".fsh"); nullopt, logged, when the resource is missing, larger than kMaxShaderFileSize or does not
    // decrypt.
    static std::optional<std::string> readFile(const std::string& name);
};
