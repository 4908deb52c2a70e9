/*
 * Turns a touch's window position into a view's coordinates, or hands it back unchanged for a null
 * view, and lists the recognizers still alive, since the touch holds them only weakly.
 */
#include "platform/ui/UITouch.h"

#include "platform/ui/UIGestureRecognizer.h"
#include "platform/ui/UIView.h"

std::vector<std::shared_ptr<UIGestureRecognizer>> UITouch::gestureRecognizers() const {
    std::vector<std::shared_ptr<UIGestureRecognizer>> result;
    for (const auto& weak : recognizers_) {
        if (auto recognizer = weak.lock()) result.push_back(recognizer);
    }
    return result;
}

CGPoint UITouch::locationInView(const UIView* view) const {
    return view ? view->convertPointFromWindow(location_) : location_;
}

CGPoint UITouch::previousLocationInView(const UIView* view) const {
    return view ? view->convertPointFromWindow(previousLocation_) : previousLocation_;
}
