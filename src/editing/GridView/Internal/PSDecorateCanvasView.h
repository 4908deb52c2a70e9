#pragma once
// The gesture surface of one decorated cell: tap, pan, pinch, rotation and long press, each handed to the
// delegate at every state. Pan, pinch and rotation run together; the tap waits until the other four have
// failed, so a tap is reported only when none of them began.

#include <memory>

#include "editing/GridView/Internal/PSDecorateCanvasViewDelegate.h"
#include "platform/ui/UIGestureRecognizer.h"
#include "platform/ui/UIView.h"

class PSDecorateCanvasView : public UIView, public UIGestureRecognizerDelegate {
public:
    static std::shared_ptr<PSDecorateCanvasView> create(CGRect frame);
    void initWithFrame(CGRect frame) override;

    bool gestureRecognizerShouldRecognizeSimultaneouslyWith(UIGestureRecognizer& recognizer,
                                                            UIGestureRecognizer& other) override;
    void pinchHandler(UIPinchGestureRecognizer* gesture);
    void rotateHandler(UIRotationGestureRecognizer* gesture);
    void panHandler(UIPanGestureRecognizer* gesture);
    void tapHandler(UITapGestureRecognizer* gesture);
    void longPressHandler(UILongPressGestureRecognizer* gesture);

    std::shared_ptr<PSDecorateCanvasViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<PSDecorateCanvasViewDelegate>& delegate) { delegate_ = delegate; }

private:
    std::weak_ptr<PSDecorateCanvasViewDelegate> delegate_;
};
