/*
 * Turns touches on one view into calls on a weakly held delegate. Setup creates five recognizers,
 * makes the view both their target and their delegate, and ties the tap to the failure of the
 * rest. Each handler then passes its recognizer on unchanged together with the canvas; once the
 * delegate is gone, gestures are dropped silently.
 */
#include "editing/GridView/Internal/PSDecorateCanvasView.h"

#include "platform/ui/UILongPressGestureRecognizer.h"
#include "platform/ui/UIPanGestureRecognizer.h"
#include "platform/ui/UIPinchGestureRecognizer.h"
#include "platform/ui/UIRotationGestureRecognizer.h"
#include "platform/ui/UITapGestureRecognizer.h"

std::shared_ptr<PSDecorateCanvasView> PSDecorateCanvasView::create(CGRect frame) {
    auto canvas = std::make_shared<PSDecorateCanvasView>();
    canvas->initWithFrame(frame);
    return canvas;
}

void PSDecorateCanvasView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    // The targets are registered through a shared_ptr to this view, so one must already own it, as
    // create arranges; from a constructor this would throw.
    auto self = std::static_pointer_cast<PSDecorateCanvasView>(shared_from_this());
    auto tap = std::make_shared<UITapGestureRecognizer>();
    tap->addTarget(self, &PSDecorateCanvasView::tapHandler);
    auto pan = std::make_shared<UIPanGestureRecognizer>();
    pan->addTarget(self, &PSDecorateCanvasView::panHandler);
    auto pinch = std::make_shared<UIPinchGestureRecognizer>();
    pinch->addTarget(self, &PSDecorateCanvasView::pinchHandler);
    auto rotation = std::make_shared<UIRotationGestureRecognizer>();
    rotation->addTarget(self, &PSDecorateCanvasView::rotateHandler);
    auto longPress = std::make_shared<UILongPressGestureRecognizer>();
    longPress->addTarget(self, &PSDecorateCanvasView::longPressHandler);
    const std::shared_ptr<UIGestureRecognizer> recognizers[] = {tap, pan, pinch, rotation, longPress};
    for (const auto& recognizer : recognizers) {
        // The recognizers ask their delegate whether they may run together; without it UIKit's
        // default lets one gesture block another.
        recognizer->setDelegate(self);
        addGestureRecognizer(recognizer);
        // The tap is left out because it cannot wait for its own failure. The array order does not
        // matter here, as all five exist before the loop starts.
        if (recognizer != tap) tap->requireGestureRecognizerToFail(recognizer);
    }
}

bool PSDecorateCanvasView::gestureRecognizerShouldRecognizeSimultaneouslyWith(UIGestureRecognizer&,
                                                                              UIGestureRecognizer&) {
    // The answer is the same whichever pair is asked about, so a long press can also be reported
    // while a pan or pinch is under way.
    return true;
}

void PSDecorateCanvasView::pinchHandler(UIPinchGestureRecognizer* gesture) {
    if (auto delegate = delegate_.lock()) delegate->canvasViewHandlePinchGesture(this, gesture);
}

void PSDecorateCanvasView::rotateHandler(UIRotationGestureRecognizer* gesture) {
    if (auto delegate = delegate_.lock()) delegate->canvasViewHandleRotateGesture(this, gesture);
}

void PSDecorateCanvasView::panHandler(UIPanGestureRecognizer* gesture) {
    if (auto delegate = delegate_.lock()) delegate->canvasViewHandlePanGesture(this, gesture);
}

void PSDecorateCanvasView::tapHandler(UITapGestureRecognizer* gesture) {
    if (auto delegate = delegate_.lock()) delegate->canvasViewHandleTapGesture(this, gesture);
}

void PSDecorateCanvasView::longPressHandler(UILongPressGestureRecognizer* gesture) {
    if (auto delegate = delegate_.lock()) delegate->canvasViewHandleLongPressGesture(this, gesture);
}
