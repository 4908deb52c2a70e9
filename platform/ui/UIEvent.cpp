/*
 * Picks out of an event the touches that belong to one view, window or gesture recognizer.
 * Matching is by object identity, and each result keeps the event's touch order, empty when
 * nothing matches.
 */
#include "platform/ui/UIEvent.h"

#include <algorithm>

#include "platform/ui/UIGestureRecognizer.h"
#include "platform/ui/UITouch.h"
#include "platform/ui/UIWindow.h"

UITouchSet UIEvent::touchesForView(const UIView* view) const {
    UITouchSet result;
    for (const auto& touch : touches_) {
        // A null view matches the touches that have no view.
        if (touch->view().get() == view) result.push_back(touch);
    }
    return result;
}

UITouchSet UIEvent::touchesForWindow(const UIWindow* window) const {
    UITouchSet result;
    for (const auto& touch : touches_) {
        if (touch->window().get() == window) result.push_back(touch);
    }
    return result;
}

UITouchSet UIEvent::touchesForGestureRecognizer(const UIGestureRecognizer* recognizer) const {
    UITouchSet result;
    for (const auto& touch : touches_) {
        auto recognizers = touch->gestureRecognizers();
        // any_of adds a touch once at most.
        if (std::any_of(recognizers.begin(), recognizers.end(),
                        [&](const auto& r) { return r.get() == recognizer; }))
            result.push_back(touch);
    }
    return result;
}
