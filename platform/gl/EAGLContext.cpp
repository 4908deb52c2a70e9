#include "platform/gl/EAGLContext.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/gl/CAEAGLLayer.h"
#include "platform/gl/GLContext.h"
#include "platform/gl/GLErrors.h"
#include "platform/gl/GLRenderTarget.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIView.h"

namespace {

// The share group's root: never current for drawing, alive until the process ends, so that a group
// outlives every view's context.
const GLContext* shareGroupRoot() {
    static const std::shared_ptr<GLContext> root = [] {
        // Creating a context makes it current; whoever was current before stays so.
        const GLContextBinding previous = GLContextBinding::current();
        auto context = GLContext::createHeadless();
        if (context) context->releaseCurrent();
        if (!previous.empty()) previous.makeCurrent();
        return context;
    }();
    return root.get();
}

// The context made current through EAGLContext (main thread only, as the platform's views are).
std::weak_ptr<EAGLContext>& currentEAGLContext() {
    static std::weak_ptr<EAGLContext> current;
    return current;
}

} // namespace

std::shared_ptr<EAGLContext> EAGLContext::create(EAGLRenderingAPI api) {
    if (api == EAGLRenderingAPI::OpenGLES1) {
        TLOG_ERROR("OpenGL ES 1 contexts are not offered");
        return nullptr;
    }
    const GLContext* root = shareGroupRoot();
    if (!root) return nullptr;
    const GLContextBinding previous = GLContextBinding::current();
    auto context = std::shared_ptr<EAGLContext>(new EAGLContext());
    context->api_ = api;
    context->context_ = GLContext::createHeadless(root);
    if (!context->context_) return nullptr;
    // The new context is not current until someone says so, as the platform's.
    context->context_->releaseCurrent();
    if (!previous.empty()) previous.makeCurrent();
    return context;
}

EAGLContext::~EAGLContext() {
    if (!context_) return;
    if (readFramebuffer_) {
        const GLContextBinding previous = GLContextBinding::current();
        if (context_->makeCurrent()) glDeleteFramebuffers(1, &readFramebuffer_);
        if (!previous.empty()) previous.makeCurrent();
    }
}

bool EAGLContext::setCurrentContext(const std::shared_ptr<EAGLContext>& context) {
    if (!context) {
        if (auto current = currentContext()) current->context_->releaseCurrent();
        currentEAGLContext().reset();
        return true;
    }
    if (!context->context_->makeCurrent()) return false;
    currentEAGLContext() = context;
    return true;
}

std::shared_ptr<EAGLContext> EAGLContext::currentContext() {
    auto current = currentEAGLContext().lock();
    if (current && !current->context_->isCurrent()) return nullptr;
    return current;
}

bool EAGLContext::renderbufferStorage(unsigned int target, CAEAGLLayer* drawable) {
    if (target != GL_RENDERBUFFER || !drawable) {
        TLOG_ERROR("renderbufferStorage needs GL_RENDERBUFFER and a layer");
        return false;
    }
    GLint renderbuffer = 0;
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &renderbuffer);
    const CGRect bounds = drawable->bounds();
    const CGFloat scale = drawable->contentsScale();
    const int width = int(std::lround(bounds.size.width * scale));
    const int height = int(std::lround(bounds.size.height * scale));
    if (renderbuffer == 0 || width <= 0 || height <= 0) {
        TLOG_ERROR("renderbufferStorage: no renderbuffer bound or an empty layer ({}x{} pixels)", width,
                   height);
        return false;
    }
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, width, height);
    if (!GLErrors::check("renderbufferStorage")) return false;
    drawable->drawableReplaced();
    drawables_[unsigned(renderbuffer)] = drawable->delegate().shared_from_this();
    return true;
}

bool EAGLContext::presentRenderbuffer(unsigned int target) {
    return presentRenderbuffer(target, std::nullopt);
}

bool EAGLContext::presentRenderbuffer(unsigned int target, std::optional<CGRect> changedPixels) {
    GLint renderbuffer = 0;
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &renderbuffer);
    auto it = drawables_.find(unsigned(renderbuffer));
    auto view = it != drawables_.end() ? it->second.lock() : nullptr;
    auto* layer = view ? dynamic_cast<CAEAGLLayer*>(&view->layer()) : nullptr;
    if (target != GL_RENDERBUFFER || !layer) {
        TLOG_ERROR("presentRenderbuffer: the bound renderbuffer is no layer's drawable");
        return false;
    }
    // Read when somebody looks: the drawable keeps the picture until the view draws into it again, which it
    // does only to present the next one.
    std::weak_ptr<EAGLContext> weak = weak_from_this();
    const GLuint drawable = GLuint(renderbuffer);
    const CGFloat scale = layer->contentsScale();
    // Its size lets the host read only the part a frame shows of a zoomed canvas.
    GLint width = 0, height = 0;
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &width);
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &height);
    layer->present(
        [weak, drawable, scale](std::optional<CGRect> pixels) -> std::shared_ptr<UIImage> {
            auto context = weak.lock();
            return context ? context->readDrawable(drawable, scale, pixels) : nullptr;
        },
        changedPixels, CGSizeMake(width, height));
    return true;
}

std::shared_ptr<UIImage> EAGLContext::readDrawable(unsigned int renderbuffer, double scale,
                                                   std::optional<CGRect> pixels) {
    const GLContextBinding previous = GLContextBinding::current();
    if (!context_->makeCurrent()) return nullptr;
    GLint width = 0, height = 0, previousFramebuffer = 0, previousRenderbuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previousFramebuffer);
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &previousRenderbuffer);
    std::shared_ptr<UIImage> image;
    if (glIsRenderbuffer(renderbuffer)) {
        glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
        glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &width);
        glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &height);
        if (!readFramebuffer_) glGenFramebuffers(1, &readFramebuffer_);
        glBindFramebuffer(GL_FRAMEBUFFER, readFramebuffer_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
        // The drawable's rows run from the bottom, as GL's do.
        const CGRect all = CGRectMake(0, 0, width, height);
        const CGRect part = pixels ? CGRectIntersection(CGRectIntegral(*pixels), all) : all;
        if (CGRectIsEmpty(part)) {
            TLOG_ERROR("Cannot read pixels ({}, {}, {}, {}) of a {}x{} drawable", pixels->origin.x,
                       pixels->origin.y, pixels->size.width, pixels->size.height, width, height);
        } else {
            image = GLRenderTarget::readFramebuffer(readFramebuffer_, int(part.origin.x),
                                                    int(height - CGRectGetMaxY(part)), int(part.size.width),
                                                    int(part.size.height), scale);
        }
        // Attached only while read: a framebuffer still holding the drawable would keep its storage after the
        // view deletes it for one of a new size.
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, 0);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previousFramebuffer));
    glBindRenderbuffer(GL_RENDERBUFFER, GLuint(previousRenderbuffer));
    if (!previous.empty()) {
        previous.makeCurrent();
    } else {
        context_->releaseCurrent();
    }
    return image;
}
