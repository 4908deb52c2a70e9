#pragma once
// The window: the root of a view tree, hidden until made visible. It holds the root view controller,
// tracks the first responder, lays its views out once per run-loop turn and routes touch events:
// hit-testing at touch-down, gesture recognizers first, then the view.

#include <map>
#include <memory>
#include <vector>

#include "platform/ui/UITouch.h"
#include "platform/ui/UIView.h"

class UIViewController;
class UIGestureEnvironment;
class UIEvent;

// One finger's change for UIWindow::sendTouches; fingers are numbered by the caller.
struct UITouchInput {
    int finger = 0;
    UITouchPhase phase = UITouchPhase::Began;
    CGPoint location; // window coordinates
};

using UIWindowLevel = CGFloat;
inline constexpr UIWindowLevel UIWindowLevelNormal = 0;
inline constexpr UIWindowLevel UIWindowLevelAlert = 2000;
inline constexpr UIWindowLevel UIWindowLevelStatusBar = 1000;

class UIWindow : public UIView {
public:
    UIWindow();
    ~UIWindow() override;

    static std::shared_ptr<UIWindow> create(CGRect frame);
    void initWithFrame(CGRect frame) override;

    std::shared_ptr<UIViewController> rootViewController() const { return rootViewController_; }
    // Installs the controller's view over the whole window; appearance callbacks run when the window
    // is (or becomes) visible.
    void setRootViewController(std::shared_ptr<UIViewController> controller);

    void makeKeyAndVisible();
    void makeKeyWindow();
    bool isKeyWindow() const;
    virtual void becomeKeyWindow() {}
    virtual void resignKeyWindow() {}
    void setHidden(bool hidden) override;
    UIWindowLevel windowLevel() const { return windowLevel_; }
    void setWindowLevel(UIWindowLevel level) { windowLevel_ = level; }

    // Delivers one touch event (touches that began are hit-tested first).
    virtual void sendEvent(UIEvent& event);
    // Builds the event for a set of finger changes (the other fingers down are stationary), with tap
    // counts, timestamps on the run-loop clock and previous locations, and sends it.
    void sendTouches(const std::vector<UITouchInput>& changes);
    // Shorthands for scripts and tests: one finger down and up at a point; a drag in `steps` moves.
    void tapAt(CGPoint point, int finger = 0);
    void dragFrom(CGPoint from, CGPoint to, int steps = 10, int finger = 0);
    // The touches down now.
    UITouchSet activeTouches() const;

    std::shared_ptr<UIView> firstResponder() const { return firstResponder_.lock(); }

    UIResponder* nextResponder() const override;

    // --- Internal to the UI layer ---
    void setFirstResponder(const std::shared_ptr<UIView>& responder) { firstResponder_ = responder; }
    void scheduleLayout();
    void subtreeLeaving(UIView* view);
    UIGestureEnvironment& gestureEnvironment() { return *environment_; }

private:
    std::shared_ptr<UIViewController> rootViewController_;
    UIWindowLevel windowLevel_ = UIWindowLevelNormal;
    std::weak_ptr<UIView> firstResponder_;
    std::unique_ptr<UIGestureEnvironment> environment_;
    std::map<int, std::shared_ptr<UITouch>> fingers_;
    bool layoutScheduled_ = false;
    // The last tap, for tap counts.
    CGPoint lastTapLocation_;
    double lastTapTime_ = -1e9;
    int lastTapCount_ = 0;
    std::map<int, CGPoint> fingerStarts_;
};
