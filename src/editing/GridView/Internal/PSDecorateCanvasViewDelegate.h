#pragma once
// What a decorate canvas reports: each of its gestures, at every state, with the canvas and the recognizer.
// All optional; the default bodies ignore the gesture.

class PSDecorateCanvasView;
class UIPanGestureRecognizer;
class UIPinchGestureRecognizer;
class UIRotationGestureRecognizer;
class UITapGestureRecognizer;
class UILongPressGestureRecognizer;

class PSDecorateCanvasViewDelegate {
public:
    virtual ~PSDecorateCanvasViewDelegate() = default;
    virtual void canvasViewHandlePanGesture(PSDecorateCanvasView* canvasView,
                                            UIPanGestureRecognizer* gesture) {
        (void)canvasView, (void)gesture;
    }
    virtual void canvasViewHandlePinchGesture(PSDecorateCanvasView* canvasView,
                                              UIPinchGestureRecognizer* gesture) {
        (void)canvasView, (void)gesture;
    }
    virtual void canvasViewHandleRotateGesture(PSDecorateCanvasView* canvasView,
                                               UIRotationGestureRecognizer* gesture) {
        (void)canvasView, (void)gesture;
    }
    // Also sent with neither (the controller does so when a pan starts).
    virtual void canvasViewHandleTapGesture(PSDecorateCanvasView* canvasView,
                                            UITapGestureRecognizer* gesture) {
        (void)canvasView, (void)gesture;
    }
    virtual void canvasViewHandleLongPressGesture(PSDecorateCanvasView* canvasView,
                                                  UILongPressGestureRecognizer* gesture) {
        (void)canvasView, (void)gesture;
    }
};
