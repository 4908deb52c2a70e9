#pragma once
// Internal to the UI layer: one window's touch routing. It gives each touch to the recognizers of the
// view it began in and of that view's superviews, then to the view, and applies the platform's rules
// between them: a recognizer that may not begin fails; one that requires another to fail waits for it;
// the first to recognize fails the others that share its touches unless a delegate lets them run
// together; a recognizer that fires cancels its touches in the view (cancelsTouchesInView) and may
// hold back touch-began and touch-ended deliveries while it is still undecided.

#include <memory>
#include <vector>

#include "platform/ui/UIGestureRecognizer.h"
#include "platform/ui/UIResponder.h"

class UIWindow;
class UIEvent;
class UITouch;

class UIGestureEnvironment {
public:
    explicit UIGestureEnvironment(UIWindow& window) : window_(window) {}

    // Touches that began have their view set already.
    void sendEvent(UIEvent& event);

    // Called by UIGestureRecognizer::setState.
    void changeState(UIGestureRecognizer& recognizer, UIGestureRecognizerState state);
    // A recognizer left its view or was turned off.
    void recognizerDetached(UIGestureRecognizer& recognizer);

private:
    void tryRecognize(UIGestureRecognizer& recognizer, UIGestureRecognizerState state);
    void fail(UIGestureRecognizer& recognizer);
    void succeed(UIGestureRecognizer& recognizer, UIGestureRecognizerState state);
    bool requirementsPending(UIGestureRecognizer& recognizer, bool& requirementRecognized);
    bool waitsFor(UIGestureRecognizer& recognizer, UIGestureRecognizer& other);
    bool simultaneous(UIGestureRecognizer& a, UIGestureRecognizer& b);
    bool shareTouches(const UIGestureRecognizer& a, const UIGestureRecognizer& b) const;
    void queueActions(UIGestureRecognizer& recognizer);
    void cancelTouchesInView(UIGestureRecognizer& recognizer);
    void track(const std::shared_ptr<UIGestureRecognizer>& recognizer);
    bool undecidedDelayer(const UITouch& touch, bool forBegan) const;

    // The steps of sendEvent: new touches meet their recognizers, the recognizers see the touches,
    // then the views see what no recognizer holds back.
    void attachNewTouches(const UIEvent& event, const std::weak_ptr<UIWindow>& window);
    void recognizersSeeTouches(UIEvent& event);
    void feedRecognizer(UIGestureRecognizer& recognizer, UIEvent& event);
    void viewsSeeTouches(UIEvent& event);
    bool viewBusyWithAnother(const UITouch& touch, const UITouchSet& beganNow) const;

    // Sends queued actions and view cancellations, then the touch deliveries that were held back.
    void process();
    void flushHeldTouches();
    void cleanUp(UIEvent& event);
    void settle();
    void deliver(const UITouchSet& touches, int phase, UIEvent* event);

    UIWindow& window_;
    int delivering_ = 0;
    bool processing_ = false;
    std::vector<std::shared_ptr<UIGestureRecognizer>> tracked_;
    std::vector<std::shared_ptr<UIGestureRecognizer>> actionQueue_;
    UITouchSet cancelQueue_;
    UITouchSet held_;
};
