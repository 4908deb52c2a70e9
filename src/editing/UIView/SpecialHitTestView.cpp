/*
 * Redirects touches in a set rectangle to a view found by its tag. The lookup runs anew on each
 * touch there, so the target may be added, removed or hidden at any time; without a visible target
 * the ordinary hit test decides.
 */
#include "editing/UIView/SpecialHitTestView.h"

#include "platform/core/Log.h"

#include <cstdlib>
#include <cxxabi.h>
#include <fmt/format.h>
#include <typeinfo>

namespace {

// A view as the system log names it: its class, frame and tag.
std::string specialHitTestViewDescription(const UIView& view) {
    // The demangler allocates its result, so the name is copied into a string before the buffer is
    // freed. On failure the raw type name is used, and freeing null does nothing.
    int status = 0;
    const char* mangled = typeid(view).name();
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    const std::string name = status == 0 && demangled ? demangled : mangled;
    std::free(demangled);
    return fmt::format("<{}: frame = {}; tag = {}>", name, NSStringFromCGRect(view.frame()), view.tag());
}

} // namespace

std::shared_ptr<SpecialHitTestView> SpecialHitTestView::create(CGRect frame) {
    auto view = std::make_shared<SpecialHitTestView>();
    view->initWithFrame(frame);
    return view;
}

std::shared_ptr<UIView> SpecialHitTestView::hitTest(CGPoint point, const UIEvent* event) {
    if (CGRectContainsPoint(specialRect_, point)) {
        if (auto special = viewWithTag(int(specialTag_))) {
            // The target is returned directly, without asking its own hitTest, so its frame need
            // not contain the point.
            if (!special->isHidden()) return special;
            Log::systemLog(fmt::format("@@@ [SpecialHitTest]: hit rect[{}], view[{}] igonred by hidden",
                                       NSStringFromCGRect(specialRect_),
                                       specialHitTestViewDescription(*special)));
        }
    }
    return UIView::hitTest(point, event);
}
