#pragma once
// A gesture recognizer: a state machine fed with the touches of its view (and the view's subviews)
// before the view sees them. Continuous gestures go possible -> began -> changed... -> ended or
// cancelled; discrete ones go possible -> recognized (= ended); both may fail. Targets hear every
// change of state except to failed. The window's event routing applies the platform's rules:
// gestureRecognizerShouldBegin, failure requirements, one gesture at a time unless a delegate allows
// simultaneous recognition, and touches cancelled in the view when a recognizer fires
// (cancelsTouchesInView).

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/graphics/Geometry.h"
#include "platform/ui/UIResponder.h"

class UIView;
class UIWindow;
class UITouch;
class UIEvent;
class UIGestureRecognizer;

enum class UIGestureRecognizerState {
    Possible,
    Began,
    Changed,
    Ended,
    Cancelled,
    Failed,
    Recognized = Ended
};

class UIGestureRecognizerDelegate {
public:
    virtual ~UIGestureRecognizerDelegate() = default;
    virtual bool gestureRecognizerShouldBegin(UIGestureRecognizer& recognizer) {
        (void)recognizer;
        return true;
    }
    virtual bool gestureRecognizerShouldRecognizeSimultaneouslyWith(UIGestureRecognizer& recognizer,
                                                                    UIGestureRecognizer& other) {
        (void)recognizer, (void)other;
        return false;
    }
    virtual bool gestureRecognizerShouldReceiveTouch(UIGestureRecognizer& recognizer, UITouch& touch) {
        (void)recognizer, (void)touch;
        return true;
    }
    virtual bool gestureRecognizerShouldRequireFailureOf(UIGestureRecognizer& recognizer,
                                                         UIGestureRecognizer& other) {
        (void)recognizer, (void)other;
        return false;
    }
    virtual bool gestureRecognizerShouldBeRequiredToFailBy(UIGestureRecognizer& recognizer,
                                                           UIGestureRecognizer& other) {
        (void)recognizer, (void)other;
        return false;
    }
};

class UIGestureRecognizer : public std::enable_shared_from_this<UIGestureRecognizer> {
public:
    using Action = std::function<void(UIGestureRecognizer& recognizer)>;

    UIGestureRecognizer();
    virtual ~UIGestureRecognizer();
    UIGestureRecognizer(const UIGestureRecognizer&) = delete;
    UIGestureRecognizer& operator=(const UIGestureRecognizer&) = delete;

    // Target-action: a block, or a member of a target held weakly (the call is skipped once it is gone).
    // `target` identifies the block for removeTarget.
    void addTarget(const void* target, Action action);
    template <class T, class R> void addTarget(const std::shared_ptr<T>& target, void (T::*action)(R*)) {
        std::weak_ptr<T> weak = target;
        addTarget(target.get(), [weak, action](UIGestureRecognizer& r) {
            if (auto t = weak.lock()) {
                if (auto* sender = dynamic_cast<R*>(&r)) ((*t).*action)(sender);
            }
        });
    }
    template <class T> void addTarget(const std::shared_ptr<T>& target, void (T::*action)()) {
        std::weak_ptr<T> weak = target;
        addTarget(target.get(), [weak, action](UIGestureRecognizer&) {
            if (auto t = weak.lock()) ((*t).*action)();
        });
    }
    // A null target removes every target.
    void removeTarget(const void* target);

    UIGestureRecognizerState state() const { return state_; }
    std::shared_ptr<UIView> view() const;
    bool isEnabled() const { return enabled_; }
    // Turning a recognizer off mid-gesture cancels (or fails) it.
    void setEnabled(bool enabled);
    std::shared_ptr<UIGestureRecognizerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<UIGestureRecognizerDelegate>& delegate) { delegate_ = delegate; }

    bool cancelsTouchesInView() const { return cancelsTouchesInView_; }
    void setCancelsTouchesInView(bool cancels) { cancelsTouchesInView_ = cancels; }
    bool delaysTouchesBegan() const { return delaysTouchesBegan_; }
    void setDelaysTouchesBegan(bool delays) { delaysTouchesBegan_ = delays; }
    bool delaysTouchesEnded() const { return delaysTouchesEnded_; }
    void setDelaysTouchesEnded(bool delays) { delaysTouchesEnded_ = delays; }

    // This recognizer waits until `other` fails, and fails when `other` recognizes.
    void requireGestureRecognizerToFail(const std::shared_ptr<UIGestureRecognizer>& other);

    // The centroid of the touches (the last one once they have lifted), in the view's coordinates
    // (the window's for null).
    CGPoint locationInView(const UIView* view) const;
    std::size_t numberOfTouches() const;
    CGPoint locationOfTouch(std::size_t index, const UIView* view) const;

    // For subclasses and the event routing.
    virtual void touchesBegan(const UITouchSet& touches, UIEvent* event);
    virtual void touchesMoved(const UITouchSet& touches, UIEvent* event);
    virtual void touchesEnded(const UITouchSet& touches, UIEvent* event);
    virtual void touchesCancelled(const UITouchSet& touches, UIEvent* event);
    // Back to possible once every touch has lifted after an end, a cancel or a failure.
    virtual void reset();
    // Whether this recognizer may stop `other` / be stopped by it.
    virtual bool canPreventGestureRecognizer(const UIGestureRecognizer& other) const;
    virtual bool canBePreventedByGestureRecognizer(const UIGestureRecognizer& other) const;
    // True while the recognizer still decides with no finger down (a tap waiting for the next tap).
    virtual bool awaitsMoreTouches() const { return false; }
    void ignoreTouch(const std::shared_ptr<UITouch>& touch, UIEvent* event);
    // Subclasses move the state machine; the window applies the rules and calls the targets.
    void setState(UIGestureRecognizerState state);

    // The touches this recognizer follows now.
    const UITouchSet& touches() const { return touches_; }

private:
    friend class UIView;
    friend class UIGestureEnvironment;

    void setViewInternal(UIView* view);
    void sendActions();

    struct Target {
        const void* target;
        Action action;
    };

    UIView* view_ = nullptr;
    std::weak_ptr<UIGestureRecognizerDelegate> delegate_;
    std::vector<Target> targets_;
    UIGestureRecognizerState state_ = UIGestureRecognizerState::Possible;
    bool enabled_ = true;
    bool cancelsTouchesInView_ = true;
    bool delaysTouchesBegan_ = false;
    bool delaysTouchesEnded_ = true;
    std::vector<std::weak_ptr<UIGestureRecognizer>> failureRequirements_;

    // Event routing state.
    UITouchSet touches_;
    CGPoint lastCentroid_;
    std::weak_ptr<UIWindow> window_;
    std::optional<UIGestureRecognizerState> pendingState_;
    std::optional<UIGestureRecognizerState> deferredState_; // recognized, waiting for a failure requirement
    bool changedAgain_ = false;
};
