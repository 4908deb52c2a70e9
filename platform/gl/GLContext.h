#pragma once
// An OpenGL ES 2 context of its own through EGL, for headless rendering (Mesa's surfaceless platform,
// llvmpipe when there is no GPU). It has no window: draw into a GLRenderTarget. A host with a window may
// make its own context current instead; nothing else in platform/gl depends on EGL.

#include <memory>
#include <string>

class GLContext {
public:
    // A context that draws off screen; nullptr, with a logged error, when no OpenGL ES 2 is available.
    // The new context is current on the calling thread.
    static std::shared_ptr<GLContext> createHeadless();
    // The same, sharing textures, buffers and programs with `shareWith` (and every context sharing with it).
    static std::shared_ptr<GLContext> createHeadless(const GLContext* shareWith);
    // Opens the off-screen display, which loads the GL driver (llvmpipe's compiler is most of a launch's
    // library loading), so that a later createHeadless on any thread finds it open: a launch calls it on a
    // worker meanwhile. Says nothing on failure; createHeadless does.
    static void prepareHeadless();
    // Hands back the pages of the driver's compiler code (LLVM, for llvmpipe) that its start-up and first
    // compiles left resident, some 45 MB; a later compile maps back what it runs. Any thread may call it.
    static void dropDriverCompilerCode();

    ~GLContext();
    GLContext(const GLContext&) = delete;
    GLContext& operator=(const GLContext&) = delete;

    bool makeCurrent();
    // Leaves the calling thread with no current context (when this one was current).
    void releaseCurrent();
    bool isCurrent() const;

    // GL_RENDERER and GL_VERSION as the driver gives them, e.g. "llvmpipe (LLVM 15.0.6, 256 bits)".
    std::string renderer() const { return renderer_; }
    std::string version() const { return version_; }

    struct Impl;
    const Impl& impl() const { return *impl_; }
    explicit GLContext(std::unique_ptr<Impl> impl);

private:
    std::unique_ptr<Impl> impl_;
    std::string renderer_;
    std::string version_;
};

// Whatever EGL context is current on this thread now, with its surfaces: the host's own (headless or a
// window's, which SDL makes through EGL), so that it can be made current again after a canvas made its own
// context current.
class GLContextBinding {
public:
    // The binding current now; empty when no EGL context is.
    static GLContextBinding current();
    bool empty() const { return context_ == nullptr; }
    // Makes the binding current again when it is not; false, logged, when EGL refuses.
    bool makeCurrent() const;

private:
    void* display_ = nullptr;
    void* draw_ = nullptr;
    void* read_ = nullptr;
    void* context_ = nullptr;
};
