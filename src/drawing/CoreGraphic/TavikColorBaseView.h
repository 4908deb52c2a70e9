#pragma once
// The abstract base of the Core Graphics painting views (TavikColorSplashView, TavikEraseRecoverView): the
// brush guide (a circle of the brush width at the painting point and a small marker at the finger), the
// undo and redo availability flags with their notices, and the touch notices to a weak delegate. The
// subclasses set the guide up in their initWithFrame (setUpBrushGuide) and draw in drawRect.
//
// Main thread only, like every view.

#include <memory>

#include "drawing/CoreGraphic/TavikColorBaseViewDelegate.h"
#include "platform/graphics/CGPath.h"
#include "platform/graphics/UIColor.h"
#include "platform/ui/CAShapeLayer.h"
#include "platform/ui/UIView.h"

class TavikColorBaseView : public UIView {
public:
    // When YES the guide is never shown.
    bool disableBrushTip() const { return disableBrushTip_; }
    void setDisableBrushTip(bool disable);
    // The guide circle; with showMarker also the finger marker.
    void showBrushTip(bool showMarker);
    void hideBrushTip();
    // The guide circle of `brushWidth` (points) centred at p, the marker `brushOffset` points below it, at
    // the finger.
    void drawBrushGuideCircle(CGPoint p, double brushWidth, double brushOffset);

    // Availability of redo (forward) and undo (backward); a change, and only a change, is announced.
    virtual bool canForward() const { return canForward_; }
    virtual void setCanForward(bool canForward);
    virtual bool canBackward() const { return canBackward_; }
    virtual void setCanBackward(bool canBackward);
    // Redo, undo and clearing everything; nothing in the base.
    virtual void forward() {}
    virtual void backward() {}
    virtual void resetDrawing() {}

    // Send the touch notices; the touches go no further up the responder chain.
    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
    void touchesEnded(const UITouchSet& touches, UIEvent* event) override;

    // The path's bounding box grown by d on every side.
    static CGRect getBoundingBox(const CGPath& path, double inset);

    std::shared_ptr<TavikColorBaseViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<TavikColorBaseViewDelegate>& delegate) { delegate_ = delegate; }

    // The guide circle and the finger marker: shape layers of the view's own layer.
    const std::shared_ptr<CAShapeLayer>& circleLayer() const { return circleLayer_; }
    const std::shared_ptr<CAShapeLayer>& offsetCircleLayer() const { return offsetCircleLayer_; }
    CGPoint currentCirclePoint() const { return currentCirclePoint_; }

protected:
    // The set-up both subclasses make after the view's own: the guide hidden, centred in the frame.
    void setUpBrushGuide(CGRect frame);
    // Shows the guide and marker for new brush settings at the last guide point (a slider's live preview).
    void previewBrushGuide(double brushWidth, double brushOffset);
    // The smoothed piece of a stroke: from the middle of the last two points to the middle of the next two,
    // a quadratic bent towards the point between them.
    static CGPath smoothedSegment(CGPoint lastLastPoint, CGPoint lastPoint, CGPoint currentPoint);
    // The base notices, for subclasses that handle the touches themselves.
    void sendTouchesBegan();
    void sendTouchesEnded();

private:
    std::shared_ptr<CAShapeLayer> circleLayer_;
    std::shared_ptr<CAShapeLayer> offsetCircleLayer_;
    CGPoint currentCirclePoint_;
    bool disableBrushTip_ = false;
    bool canForward_ = false;
    bool canBackward_ = false;
    std::weak_ptr<TavikColorBaseViewDelegate> delegate_;
};
