/*
 * Prepares a view backed by a CAEAGLLayer for OpenGL ES drawing and keeps its context on the view
 * as an associated object. setupEAGLContext stores that object; making it current or destroying it
 * looks it up again through myEAGLContext, so both log an error until setup has succeeded. The
 * current context is state outside the view, which is why destroying clears it first when it is
 * this view's. The display link does not depend on the context and only watches the view.
 */
#include "foundation/UIView+TavikEAGL.h"

#include <typeinfo>

#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/gl/CADisplayLink.h"
#include "platform/gl/CAEAGLLayer.h"
#include "platform/gl/EAGLContext.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIView.h"

namespace {

// Where a view keeps its context (the platform's associated object of the category).
constexpr const char* kViewEAGLContextKey = "UIViewTavik.myEAGLContext";
// One tick per second of 60 refreshes: the canvases only look for a pending redraw.
constexpr int kEAGLDisplayLinkFrameInterval = 60;

} // namespace

namespace UIViewTavik {

void setupEAGLContext(const std::shared_ptr<UIView>& view, bool opaque) {
    if (!view) return;
    // Held by reference so that typeid below names the layer's actual class rather than CALayer.
    CALayer& viewLayer = view->layer();
    auto* layer = dynamic_cast<CAEAGLLayer*>(&viewLayer);
    if (!layer) {
        TLOG_ERROR("Layer type error: {}", typeid(viewLayer).name());
        return;
    }
    layer->setOpaque(opaque);
    layer->setDrawableProperties({false, kEAGLColorFormatRGBA8});
    view->setContentScaleFactor(UIScreen::mainScreen().scale());
    auto context = EAGLContext::create(EAGLRenderingAPI::OpenGLES2);
    // On failure the layer settings and scale above stay applied, but no context is stored on the
    // view.
    if (!context || !EAGLContext::setCurrentContext(context)) {
        TLOG_ERROR("Create EAGLContext fail...");
        return;
    }
    view->setAssociatedObject(kViewEAGLContextKey, context);
}

std::shared_ptr<EAGLContext> myEAGLContext(const UIView& view) {
    const std::any* value = view.associatedObject(kViewEAGLContextKey);
    if (!value) return nullptr;
    // The pointer form of any_cast gives null instead of throwing when the value is empty or of
    // another type, so both read as no context.
    const auto* context = std::any_cast<std::shared_ptr<EAGLContext>>(value);
    return context ? *context : nullptr;
}

void beCurrentEAGLContext(const UIView& view) {
    auto context = myEAGLContext(view);
    if (!context) {
        TLOG_ERROR("Nil context...");
        return;
    }
    if (EAGLContext::currentContext() == context) return;
    if (!EAGLContext::setCurrentContext(context)) TLOG_ERROR("Set EAGLContext fail...");
}

void destroyEAGLContext(UIView& view) {
    auto context = myEAGLContext(view);
    if (!context) {
        TLOG_ERROR("Nil context...");
        return;
    }
    if (EAGLContext::currentContext() == context && !EAGLContext::setCurrentContext(nullptr)) {
        TLOG_ERROR("Set EAGLContext fail...");
    }
    // Runs even when clearing the current context failed, so the view still gives up its
    // reference.
    view.setAssociatedObject(kViewEAGLContextKey, {});
}

std::shared_ptr<CADisplayLink> setupEAGLDisplayLink(const std::shared_ptr<UIView>& view,
                                                    std::function<void(UIView& view)> action) {
    if (!view || !action) return nullptr;
    std::weak_ptr<UIView> weakView = view;
    auto link = CADisplayLink::displayLinkWithAction([weakView, action](CADisplayLink& link) {
        // The strong reference keeps the view alive until this tick's action has returned.
        auto strongView = weakView.lock();
        if (!strongView) {
            link.invalidate();
            return;
        }
        action(*strongView);
    });
    link->setFrameInterval(kEAGLDisplayLinkFrameInterval);
    link->addToRunLoop(RunLoop::main());
    return link;
}

} // namespace UIViewTavik
