/*
 * Opens an EGL display, makes OpenGL ES 2 contexts on it that draw without a window, and releases
 * them again. Creation runs from display to configuration to context, adds a tiny pbuffer only
 * where EGL insists on a surface, then makes the result current so that the driver can be asked
 * for its name and version. A step that fails returns nullptr, and the destructor releases what
 * the earlier steps made. Displays are shared by the whole process and recorded under a mutex,
 * while being current is a matter of each thread; GLContextBinding notes what a thread had current
 * so that it can be put back.
 */
#include "platform/gl/GLContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <vector>

#include <sys/mman.h>

#include <fmt/format.h>

#include "platform/core/Log.h"

// Each handle starts at EGL's "none" value, which is how the destructor tells what was made. The
// context and surface belong to this object; the display is shared and is not terminated with it.
struct GLContext::Impl {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    EGLSurface surface = EGL_NO_SURFACE; // a 1x1 pbuffer, only where surfaceless contexts are missing
};

namespace {

std::string eglErrorName(EGLint code) {
    switch (code) {
    case EGL_SUCCESS:
        return "EGL_SUCCESS";
    case EGL_NOT_INITIALIZED:
        return "EGL_NOT_INITIALIZED";
    case EGL_BAD_ACCESS:
        return "EGL_BAD_ACCESS";
    case EGL_BAD_ALLOC:
        return "EGL_BAD_ALLOC";
    case EGL_BAD_ATTRIBUTE:
        return "EGL_BAD_ATTRIBUTE";
    case EGL_BAD_CONFIG:
        return "EGL_BAD_CONFIG";
    case EGL_BAD_CONTEXT:
        return "EGL_BAD_CONTEXT";
    case EGL_BAD_DISPLAY:
        return "EGL_BAD_DISPLAY";
    case EGL_BAD_MATCH:
        return "EGL_BAD_MATCH";
    case EGL_BAD_PARAMETER:
        return "EGL_BAD_PARAMETER";
    case EGL_BAD_SURFACE:
        return "EGL_BAD_SURFACE";
    case EGL_CONTEXT_LOST:
        return "EGL_CONTEXT_LOST";
    default:
        // Codes outside the list are printed in hexadecimal, so 12544 gives "0x3100".
        return fmt::format("0x{:04X}", code);
    }
}

// Finds `name` as a whole word in a space-separated list, so that a longer extension name that
// merely contains it does not count. A null list has no extensions. `name` must not be empty,
// because the search moves on by its length.
bool hasExtension(const char* list, const char* name) {
    if (!list) return false;
    size_t length = std::strlen(name);
    for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += length) {
        // The order of the two tests matters: p[-1] may be read only when p is past the start of
        // the list.
        bool startsWord = p == list || p[-1] == ' ';
        bool endsWord = p[length] == ' ' || p[length] == '\0';
        if (startsWord && endsWord) return true;
    }
    return false;
}

// EGL hands out one display per platform and eglTerminate would end every context on it (and Mesa leaks a
// little on each initialise-terminate cycle), so a display once initialised stays so until the process ends.
std::mutex displayMutex;
// Read and written only with displayMutex held.
std::set<EGLDisplay> initialisedDisplays;

// The lock is held across eglInitialize, so a thread that arrives while another is opening the
// same display waits and then finds it in the set. A failure is not recorded, and the next call
// tries again.
bool initialiseDisplay(EGLDisplay display) {
    std::lock_guard lock(displayMutex);
    if (initialisedDisplays.count(display)) return true;
    EGLint major = 0, minor = 0;
    if (!eglInitialize(display, &major, &minor)) return false;
    initialisedDisplays.insert(display);
    return true;
}

// Mesa's surfaceless platform, not yet initialised; EGL_NO_DISPLAY where EGL has none.
EGLDisplay surfacelessDisplay() {
    // Asked without a display, EGL lists the extensions of the client library itself. An EGL that
    // cannot answer returns null, which hasExtension takes as an empty list.
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!hasExtension(clientExtensions, "EGL_MESA_platform_surfaceless")) return EGL_NO_DISPLAY;
    // An extension's function has to be looked up at run time. A non-null address alone does not
    // prove support, hence the check of the extension list before it.
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) return EGL_NO_DISPLAY;
    return getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
}

// The surfaceless Mesa platform first: it needs no display server and no window system.
EGLDisplay openDisplay() {
    if (EGLDisplay display = surfacelessDisplay(); display != EGL_NO_DISPLAY) {
        if (initialiseDisplay(display)) return display;
        TLOG_WARN("EGL surfaceless platform unavailable ({}), trying the default display",
                  eglErrorName(eglGetError()));
    }
    // Reached when the surfaceless platform is missing or would not initialise.
    EGLDisplay display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (display != EGL_NO_DISPLAY && initialiseDisplay(display)) return display;
    TLOG_ERROR("No EGL display: {} (headless rendering needs Mesa's EGL: libegl-mesa0 and libgl1-mesa-dri)",
               eglErrorName(eglGetError()));
    return EGL_NO_DISPLAY;
}

// The pbuffer bit is asked for because EGL otherwise looks for configurations that can draw to
// windows, and because the fallback surface is a pbuffer. The colour sizes are minimums, not exact
// figures.
bool chooseConfig(EGLDisplay display, EGLConfig* config) {
    const EGLint attributes[] = {EGL_SURFACE_TYPE,
                                 EGL_PBUFFER_BIT,
                                 EGL_RENDERABLE_TYPE,
                                 EGL_OPENGL_ES2_BIT,
                                 EGL_RED_SIZE,
                                 8,
                                 EGL_GREEN_SIZE,
                                 8,
                                 EGL_BLUE_SIZE,
                                 8,
                                 EGL_ALPHA_SIZE,
                                 8,
                                 EGL_NONE};
    EGLint count = 0;
    // EGL reports success even when nothing matches, with a count of 0, so both conditions are
    // needed.
    return eglChooseConfig(display, attributes, config, 1, &count) && count > 0;
}

// The GL driver's compiler library (LLVM, for llvmpipe) runs only when the rasteriser compiles a drawing
// state new to it, yet its start-up and the first compiles leave some 45 MB of its code resident. Code is
// never written: dropped from the process's pages it stays in the system's file cache, and a later compile
// maps back, page by page, what it runs.
struct CodeRange {
    // Addresses of one mapping; `end` is the first byte after it.
    std::uintptr_t begin = 0, end = 0;
};

// A line starting "7f10a000-7f10c000 r-xp" gives a range of 0x2000 bytes. Where the maps file
// cannot be opened the list is empty, and there is nothing to drop.
std::vector<CodeRange> driverCompilerCode() {
    std::vector<CodeRange> ranges;
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        // begin-end perms offset device inode path
        if (line.find("/libLLVM") == std::string::npos) continue;
        std::istringstream fields(line);
        std::string span, perms;
        fields >> span >> perms;
        const auto dash = span.find('-');
        // Only private mappings that can be run but not written qualify: their pages can be read
        // again from the library's file, whereas changes made in a writable private mapping would
        // be lost.
        if (perms != "r-xp" || dash == std::string::npos) continue;
        // The first conversion stops at the dash by itself; the second starts just after it.
        ranges.push_back({std::uintptr_t(std::strtoull(span.c_str(), nullptr, 16)),
                          std::uintptr_t(std::strtoull(span.c_str() + dash + 1, nullptr, 16))});
    }
    return ranges;
}

} // namespace

// Public so that make_shared can reach it, though Impl is defined only here.
GLContext::GLContext(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

// Leaves the display in initialisedDisplays, so openDisplay later gets the same handle and returns
// without initialising it again. The default display is not tried here.
void GLContext::prepareHeadless() {
    if (EGLDisplay display = surfacelessDisplay(); display != EGL_NO_DISPLAY) initialiseDisplay(display);
}

std::shared_ptr<GLContext> GLContext::createHeadless() {
    return createHeadless(nullptr);
}

std::shared_ptr<GLContext> GLContext::createHeadless(const GLContext* shareWith) {
    auto impl = std::make_unique<Impl>();
    impl->display = openDisplay();
    if (impl->display == EGL_NO_DISPLAY) return nullptr;
    // From here the destructor releases whatever was made.
    auto context = std::make_shared<GLContext>(std::move(impl));
    Impl& d = *context->impl_;

    // The bound API is a setting of the calling thread and decides which kind of context
    // eglCreateContext makes, so it is set on each creation.
    if (!eglBindAPI(EGL_OPENGL_ES_API)) {
        TLOG_ERROR("EGL has no OpenGL ES: {}", eglErrorName(eglGetError()));
        return nullptr;
    }
    const char* displayExtensions = eglQueryString(d.display, EGL_EXTENSIONS);
    // Two separate abilities: a context made without a configuration, and a context made current
    // without a surface.
    bool configless = hasExtension(displayExtensions, "EGL_KHR_no_config_context") ||
                      hasExtension(displayExtensions, "EGL_MESA_configless_context");
    bool surfaceless = hasExtension(displayExtensions, "EGL_KHR_surfaceless_context");

    EGLConfig config = nullptr;
    bool haveConfig = chooseConfig(d.display, &config);
    // Doing without a configuration takes both abilities, since the context would be made from a
    // null one and a pbuffer cannot be made without a real one.
    if (!haveConfig && (!configless || !surfaceless)) {
        TLOG_ERROR("No EGL configuration for OpenGL ES 2: {}", eglErrorName(eglGetError()));
        return nullptr;
    }
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    // EGL shares objects only between compatible contexts of the same display; otherwise creation
    // fails and is logged below.
    const EGLContext shared = shareWith ? shareWith->impl_->context : EGL_NO_CONTEXT;
    d.context =
        eglCreateContext(d.display, haveConfig ? config : EGLConfig(nullptr), shared, contextAttributes);
    if (d.context == EGL_NO_CONTEXT) {
        TLOG_ERROR("Cannot create an OpenGL ES 2 context: {}", eglErrorName(eglGetError()));
        return nullptr;
    }
    // With surfaceless support `surface` stays EGL_NO_SURFACE, which makeCurrent then passes on.
    // Otherwise the check above has ensured that `config` is a real one.
    if (!surfaceless) {
        const EGLint pbufferAttributes[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
        d.surface = eglCreatePbufferSurface(d.display, config, pbufferAttributes);
        if (d.surface == EGL_NO_SURFACE) {
            TLOG_ERROR("Cannot create an EGL pbuffer: {}", eglErrorName(eglGetError()));
            return nullptr;
        }
    }
    // glGetString answers only for a current context. This displaces whatever the thread had
    // current, so a caller that needs it back takes a GLContextBinding first.
    if (!context->makeCurrent()) return nullptr;

    auto text = [](GLenum what) {
        const GLubyte* s = glGetString(what);
        return s ? std::string(reinterpret_cast<const char*>(s)) : std::string();
    };
    context->renderer_ = text(GL_RENDERER);
    context->version_ = text(GL_VERSION);
    if (context->version_.empty()) {
        TLOG_ERROR("The OpenGL ES context answers no version; treating it as unusable");
        return nullptr;
    }
    // One line for the first context; contexts sharing with it (one per GL view) are the same driver.
    if (!shareWith) TLOG_INFO("OpenGL ES context: {} ({})", context->renderer_, context->version_);
    return context;
}

GLContext::~GLContext() {
    if (!impl_ || impl_->display == EGL_NO_DISPLAY) return;
    // EGL puts off destroying a context while it is current, so this thread lets go of it first.
    if (isCurrent()) eglMakeCurrent(impl_->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (impl_->surface != EGL_NO_SURFACE) eglDestroySurface(impl_->display, impl_->surface);
    if (impl_->context != EGL_NO_CONTEXT) eglDestroyContext(impl_->display, impl_->context);
}

// The surfaces are compared as well as the context, because EGL can bind one context to different
// surfaces.
bool GLContext::makeCurrent() {
    // Already current: Mesa would flush the pending drawing on every repeated call, and the canvases make
    // their context current before each pass.
    if (eglGetCurrentContext() == impl_->context && eglGetCurrentSurface(EGL_DRAW) == impl_->surface &&
        eglGetCurrentSurface(EGL_READ) == impl_->surface)
        return true;
    if (!eglMakeCurrent(impl_->display, impl_->surface, impl_->surface, impl_->context)) {
        TLOG_ERROR("Cannot make the OpenGL ES context current: {}", eglErrorName(eglGetError()));
        return false;
    }
    return true;
}

// Another context that is current on this thread is left alone.
void GLContext::releaseCurrent() {
    if (isCurrent()) eglMakeCurrent(impl_->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

// The first test matters: with nothing current EGL returns EGL_NO_CONTEXT, which would equal the
// handle of a context that was never created.
bool GLContext::isCurrent() const {
    return impl_->context != EGL_NO_CONTEXT && eglGetCurrentContext() == impl_->context;
}

// Copies bare handles and owns nothing, so the context and surfaces must still exist when the
// binding is made current again.
GLContextBinding GLContextBinding::current() {
    GLContextBinding binding;
    const EGLContext context = eglGetCurrentContext();
    if (context == EGL_NO_CONTEXT) return binding;
    binding.display_ = eglGetCurrentDisplay();
    binding.draw_ = eglGetCurrentSurface(EGL_DRAW);
    binding.read_ = eglGetCurrentSurface(EGL_READ);
    binding.context_ = context;
    return binding;
}

// An empty binding returns false without a log line and leaves the current context in place.
bool GLContextBinding::makeCurrent() const {
    if (empty()) return false;
    if (eglGetCurrentContext() == context_ && eglGetCurrentSurface(EGL_DRAW) == draw_) return true;
    if (!eglMakeCurrent(display_, draw_, read_, context_)) {
        TLOG_ERROR("Cannot make the host's OpenGL ES context current again: {}", eglErrorName(eglGetError()));
        return false;
    }
    return true;
}

void GLContext::dropDriverCompilerCode() {
    // The mappings are read once, at the first call, and C++ lets other threads wait for that. The
    // driver's compiler must be loaded by then, since a library mapped later does not enter the
    // list.
    static const std::vector<CodeRange> compilerCode = driverCompilerCode();
    for (const CodeRange& range : compilerCode)
        madvise(reinterpret_cast<void*>(range.begin), range.end - range.begin, MADV_DONTNEED);
}
