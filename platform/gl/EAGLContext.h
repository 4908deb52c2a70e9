#pragma once
// The platform's OpenGL ES context object, one per GL view: an EGL context without a surface (Mesa's
// surfaceless platform) in the process's one share group, so textures and programs made in one are seen by
// all. A view draws into renderbuffers and framebuffers of its own; the renderbuffer given storage from the
// view's layer (renderbufferStorage) is the view's drawable, and presentRenderbuffer hands its picture to the
// layer, which the host shows.
//
// Making a context current leaves it current: the host makes its own context current again before it
// builds, draws or reads a frame.
//
//     auto context = EAGLContext::create(EAGLRenderingAPI::OpenGLES2);
//     EAGLContext::setCurrentContext(context);
//     context->renderbufferStorage(GL_RENDERBUFFER, layer); ...
//     context->presentRenderbuffer(GL_RENDERBUFFER);

#include <map>
#include <memory>
#include <optional>

#include "platform/graphics/Geometry.h"

class CAEAGLLayer;
class UIView;
class GLContext;
class UIImage;

enum class EAGLRenderingAPI { OpenGLES1 = 1, OpenGLES2 = 2, OpenGLES3 = 3 };

class EAGLContext : public std::enable_shared_from_this<EAGLContext> {
public:
    // nullptr, logged, without OpenGL ES 2 (ES 1 is not offered; ES 3 gives the same ES 2 context).
    static std::shared_ptr<EAGLContext> create(EAGLRenderingAPI api = EAGLRenderingAPI::OpenGLES2);
    ~EAGLContext();
    EAGLContext(const EAGLContext&) = delete;
    EAGLContext& operator=(const EAGLContext&) = delete;

    // Makes the context current on this thread (nullptr: none is); false, logged, when EGL refuses.
    static bool setCurrentContext(const std::shared_ptr<EAGLContext>& context);
    // The context made current last, while it still is (another's making current ends it).
    static std::shared_ptr<EAGLContext> currentContext();

    EAGLRenderingAPI API() const { return api_; }

    // Gives the renderbuffer bound to GL_RENDERBUFFER storage for the layer's picture: its bounds times its
    // contents scale, in pixels, RGBA8. The context must be current. False, logged, for an empty layer.
    bool renderbufferStorage(unsigned int target, CAEAGLLayer* drawable);
    // Shows the bound renderbuffer (one given storage from a layer) as that layer's picture, read back when
    // the layer's picture is first asked for. The context must be current. False, logged, for a renderbuffer
    // of no layer.
    bool presentRenderbuffer(unsigned int target);
    // The same, saying that only `changedPixels` (row 0 at the top of the picture) differ from the picture
    // presented before, so that the host reads and uploads only those (a stroke segment's patch).
    bool presentRenderbuffer(unsigned int target, std::optional<CGRect> changedPixels);

    GLContext& glContext() const { return *context_; }

private:
    EAGLContext() = default;
    // The renderbuffer's picture, or the part of it in `pixels` (row 0 at the top), top row first; nullptr
    // when it is gone. Whatever context was current stays so.
    std::shared_ptr<UIImage> readDrawable(unsigned int renderbuffer, double scale,
                                          std::optional<CGRect> pixels);

    std::shared_ptr<GLContext> context_;
    EAGLRenderingAPI api_ = EAGLRenderingAPI::OpenGLES2;
    unsigned int readFramebuffer_ = 0; // for reading drawables back
    // Renderbuffer name -> the view whose layer gave it storage.
    std::map<unsigned int, std::weak_ptr<UIView>> drawables_;
};
