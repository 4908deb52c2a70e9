#pragma once
// The GL side of UIView(Tavik): a view's own OpenGL ES context (kept with the view), making it current and
// letting it go, and the display link that ticks a GL view. For views whose layer is a CAEAGLLayer.

#include <functional>
#include <memory>

class CADisplayLink;
class EAGLContext;
class UIView;

namespace UIViewTavik {

// Sets the layer's opaque flag and drawable properties (no retained backing, RGBA8), the view's content
// scale to the main screen's, and creates an OpenGL ES 2 context kept as the view's and made current.
// "Layer type error: ..." for a layer of another class, "Create EAGLContext fail..." when no context is made
// or made current (both at error level; nothing else changes).
void setupEAGLContext(const std::shared_ptr<UIView>& view, bool opaque);
// The view's context; nullptr when it has none.
std::shared_ptr<EAGLContext> myEAGLContext(const UIView& view);
// Makes the view's context current: "Nil context..." without one, "Set EAGLContext fail..." when that
// fails (error level, and on in both cases).
void beCurrentEAGLContext(const UIView& view);
// Leaves no context current when the view's is ("Set EAGLContext fail..." when that fails), then drops the
// view's context; "Nil context..." without one.
void destroyEAGLContext(UIView& view);
// A display link that runs `action` on the view once per 60 refreshes on the current (main) run loop. The
// link holds the view weakly and ends itself once the view is gone, so a discarded view is not kept alive
// by its link; the view keeps no reference to it. Returned for callers that end it sooner.
std::shared_ptr<CADisplayLink> setupEAGLDisplayLink(const std::shared_ptr<UIView>& view,
                                                    std::function<void(UIView& view)> action);

} // namespace UIViewTavik
