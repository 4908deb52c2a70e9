#pragma once
// A control: tracks the touch that begins in it, shows itself highlighted while the finger is on it
// and sends target-actions for control events (touch down, drag, up inside or outside, value
// changed, editing). A finger counts as inside within 70 points of the bounds, as on the platform.
// Controls refuse single-tap recognizers of other views, so a tap on a button inside a tappable view
// reaches the button.

#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/UIView.h"

using UIControlState = unsigned;
enum : UIControlState {
    UIControlStateNormal = 0,
    UIControlStateHighlighted = 1 << 0,
    UIControlStateDisabled = 1 << 1,
    UIControlStateSelected = 1 << 2,
};

using UIControlEvents = unsigned;
enum : UIControlEvents {
    UIControlEventTouchDown = 1 << 0,
    UIControlEventTouchDownRepeat = 1 << 1,
    UIControlEventTouchDragInside = 1 << 2,
    UIControlEventTouchDragOutside = 1 << 3,
    UIControlEventTouchDragEnter = 1 << 4,
    UIControlEventTouchDragExit = 1 << 5,
    UIControlEventTouchUpInside = 1 << 6,
    UIControlEventTouchUpOutside = 1 << 7,
    UIControlEventTouchCancel = 1 << 8,
    UIControlEventValueChanged = 1 << 12,
    UIControlEventPrimaryActionTriggered = 1 << 13,
    UIControlEventEditingDidBegin = 1 << 16,
    UIControlEventEditingChanged = 1 << 17,
    UIControlEventEditingDidEnd = 1 << 18,
    UIControlEventEditingDidEndOnExit = 1 << 19,
    UIControlEventAllTouchEvents = 0x00000FFF,
    UIControlEventAllEditingEvents = 0x000F0000,
    UIControlEventAllEvents = 0xFFFFFFFF,
};

enum class UIControlContentHorizontalAlignment { Center, Left, Right, Fill };
enum class UIControlContentVerticalAlignment { Center, Top, Bottom, Fill };

class UIControl : public UIView {
public:
    static constexpr CGFloat kTouchSlop = 70;
    using Action = std::function<void(UIControl& sender, UIEvent* event)>;

    // Target-action: a block identified by `target` (for removeTarget), or a member function of a
    // target held weakly, taking the sender (of the type it names; skipped when it is another), or
    // nothing.
    void addTarget(const void* target, Action action, UIControlEvents events);
    template <class T, class Sender>
    void addTarget(const std::shared_ptr<T>& target, void (T::*action)(Sender*), UIControlEvents events) {
        std::weak_ptr<T> weak = target;
        addTarget(
            target.get(),
            [weak, action](UIControl& sender, UIEvent*) {
                auto t = weak.lock();
                auto* typed = dynamic_cast<Sender*>(&sender);
                if (t && typed) ((*t).*action)(typed);
            },
            events);
    }
    template <class T>
    void addTarget(const std::shared_ptr<T>& target, void (T::*action)(), UIControlEvents events) {
        std::weak_ptr<T> weak = target;
        addTarget(
            target.get(),
            [weak, action](UIControl&, UIEvent*) {
                if (auto t = weak.lock()) ((*t).*action)();
            },
            events);
    }
    // A null target removes the events' actions of every target.
    void removeTarget(const void* target, UIControlEvents events);
    std::vector<const void*> allTargets() const;
    UIControlEvents allControlEvents() const;
    // Calls, in the order they were added, the actions registered for any of the events.
    virtual void sendActionsForControlEvents(UIControlEvents events);

    bool isEnabled() const { return enabled_; }
    virtual void setEnabled(bool enabled);
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted);
    UIControlState state() const;
    bool isTracking() const { return tracking_; }
    bool isTouchInside() const { return touchInside_; }
    UIControlContentHorizontalAlignment contentHorizontalAlignment() const { return horizontalAlignment_; }
    void setContentHorizontalAlignment(UIControlContentHorizontalAlignment a);
    UIControlContentVerticalAlignment contentVerticalAlignment() const { return verticalAlignment_; }
    void setContentVerticalAlignment(UIControlContentVerticalAlignment a);

    // Tracking hooks for subclasses; false from beginTracking stops the continue calls.
    virtual bool beginTrackingWithTouch(UITouch& touch, UIEvent* event);
    virtual bool continueTrackingWithTouch(UITouch& touch, UIEvent* event);
    virtual void endTrackingWithTouch(UITouch* touch, UIEvent* event);
    virtual void cancelTrackingWithEvent(UIEvent* event);

    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
    void touchesMoved(const UITouchSet& touches, UIEvent* event) override;
    void touchesEnded(const UITouchSet& touches, UIEvent* event) override;
    void touchesCancelled(const UITouchSet& touches, UIEvent* event) override;
    bool gestureRecognizerShouldBegin(UIGestureRecognizer& recognizer) override;

protected:
    void sendActions(UIControlEvents events, UIEvent* event);
    // Called after enabled, selected or highlighted change.
    virtual void stateDidChange() { contentChanged(); }

private:
    bool isInside(const UITouch& touch) const;

    struct Target {
        const void* target;
        Action action;
        UIControlEvents events;
    };
    std::vector<Target> targets_;
    bool enabled_ = true;
    bool selected_ = false;
    bool highlighted_ = false;
    bool tracking_ = false;
    bool trackingAccepted_ = false;
    bool touchInside_ = false;
    std::shared_ptr<UITouch> trackedTouch_;
    UIControlContentHorizontalAlignment horizontalAlignment_ = UIControlContentHorizontalAlignment::Center;
    UIControlContentVerticalAlignment verticalAlignment_ = UIControlContentVerticalAlignment::Center;
};
