#pragma once
// A touch event: every finger on the screen at one moment, those that changed and those that did not.

#include <memory>
#include <vector>

#include "platform/ui/UIResponder.h"

class UIView;
class UIWindow;
class UIGestureRecognizer;

enum class UIEventType { Touches, Motion, RemoteControl };

class UIEvent {
public:
    UIEvent(UIEventType type, double timestamp, UITouchSet touches)
        : type_(type), timestamp_(timestamp), touches_(std::move(touches)) {}

    UIEventType type() const { return type_; }
    double timestamp() const { return timestamp_; }
    const UITouchSet& allTouches() const { return touches_; }
    UITouchSet touchesForView(const UIView* view) const;
    UITouchSet touchesForWindow(const UIWindow* window) const;
    UITouchSet touchesForGestureRecognizer(const UIGestureRecognizer* recognizer) const;

private:
    UIEventType type_;
    double timestamp_;
    UITouchSet touches_;
};
