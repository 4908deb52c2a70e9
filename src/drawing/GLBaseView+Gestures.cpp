// The brush canvas's surroundings: the recognizers (tap, one-finger paint, two-finger move, pinch, turn),
// the brush tip over the canvas while painting, and the observer view that follows every geometry change.
#include "drawing/GLBaseView.h"

#include <cmath>

#include "foundation/CommonUtility.h"
#include "foundation/GeometryMath.h"
#include "platform/core/Log.h"
#include "platform/ui/CALayer.h"
#include "platform/ui/CAShapeLayer.h"
#include "platform/ui/UIPanGestureRecognizer.h"
#include "platform/ui/UIPinchGestureRecognizer.h"
#include "platform/ui/UIRotationGestureRecognizer.h"
#include "platform/ui/UITapGestureRecognizer.h"

namespace {

// The finger marker's radius, in points.
constexpr CGFloat kGLTipFingerRadius = 10;

} // namespace

// Needs the view to be owned by a shared_ptr already, since shared_from_this is called, so it
// cannot run from the constructor.
void GLBaseView::attachGesture() {
    auto self = std::static_pointer_cast<GLBaseView>(shared_from_this());
    // Shares ownership with self but points at the delegate base, so no second control block is
    // made for the same object.
    const std::shared_ptr<UIGestureRecognizerDelegate> asDelegate(
        self, static_cast<UIGestureRecognizerDelegate*>(this));
    auto attach = [&](const std::shared_ptr<UIGestureRecognizer>& recognizer) {
        recognizer->setDelegate(asDelegate);
        addGestureRecognizer(recognizer);
    };
    tap_ = std::make_shared<UITapGestureRecognizer>();
    tap_->setNumberOfTapsRequired(1);
    tap_->setNumberOfTouchesRequired(1);
    tap_->addTarget(self, &GLBaseView::tapHandler);
    attach(tap_);
    singlePan_ = std::make_shared<UIPanGestureRecognizer>();
    singlePan_->setMinimumNumberOfTouches(1);
    singlePan_->setMaximumNumberOfTouches(1);
    singlePan_->addTarget(self, &GLBaseView::paintHandler);
    attach(singlePan_);
    // With the flag set, only tap and paint are attached. Otherwise the exact touch counts, one
    // for paint and two for move, keep the two pans apart.
    if (disableMovePinchAndRotate_) return;
    doublePan_ = std::make_shared<UIPanGestureRecognizer>();
    doublePan_->setMinimumNumberOfTouches(2);
    doublePan_->setMaximumNumberOfTouches(2);
    doublePan_->addTarget(self, &GLBaseView::moveHandler);
    attach(doublePan_);
    pinch_ = std::make_shared<UIPinchGestureRecognizer>();
    pinch_->addTarget(self, &GLBaseView::scaleHandler);
    attach(pinch_);
    rotate_ = std::make_shared<UIRotationGestureRecognizer>();
    rotate_->addTarget(self, &GLBaseView::rotateHandler);
    attach(rotate_);
}

// Asked for the recognizers attached above, as attach makes this view their delegate.
bool GLBaseView::gestureRecognizerShouldRecognizeSimultaneouslyWith(UIGestureRecognizer& recognizer,
                                                                    UIGestureRecognizer& other) {
    return CommonUtility::gestureRecognizer(&recognizer, &other);
}

void GLBaseView::tapHandler(UITapGestureRecognizer* recognizer) {
    if (CommonUtility::gestureEnded(recognizer)) notifyTapped();
}

// Paints brushOffset_ points above the finger: with an offset of 50, a touch at y 200 paints at y
// 150. The first event only records the start point and shows the tip, the last one draws no
// segment, and those between each draw one from previousLocation_ to location_.
void GLBaseView::paintHandler(UIPanGestureRecognizer* recognizer) {
    const CGPoint touch = recognizer->locationInView(this);
    const CGPoint painted = CGPointMake(touch.x, touch.y - brushOffset_);
    if (CommonUtility::gestureBegan(recognizer)) {
        notifyTouchesBegan();
        initForTouch();
        previousLocation_ = painted;
        drawTip(previousLocation_);
        showTip(true);
        return;
    }
    if (CommonUtility::gestureEnded(recognizer)) {
        hideTip();
        notifyTouchesEnded();
        notifyCanForward(false, true);
        return;
    }
    location_ = painted;
    drawTip(location_);
    drawSegment();
    renderViewFBO(true);
    // Moved on only after the segment is drawn, so the next segment starts where this one stopped.
    previousLocation_ = location_;
}

void GLBaseView::moveHandler(UIPanGestureRecognizer* recognizer) {
    if (CommonUtility::gestureBegan(recognizer)) notifyTouchesBegan();
    if (CommonUtility::gestureEnded(recognizer)) {
        notifyTouchesEnded();
        return;
    }
    auto parent = superview();
    const CGPoint moved = recognizer->translationInView(parent.get());
    setCenter(CGPointMake(center().x + moved.x, center().y + moved.y));
    // The translation adds up over the gesture, so it is zeroed once applied. Without this, a drag
    // of 10 and then 4 points would be reported as 10 and 14 and move the view by 24.
    recognizer->setTranslation(CGPointZero, parent.get());
}

// Sizes are computed from the bounds saved at the start, because the recognizer's scale counts
// from there too. A width of 300 becomes 450 at scale 1.5 and 600 at scale 2; multiplying the
// current bounds instead would compound the steps.
void GLBaseView::scaleHandler(UIPinchGestureRecognizer* recognizer) {
    if (CommonUtility::gestureBegan(recognizer)) {
        notifyTouchesBegan();
        lastScale_ = brushScale();
        lastBounds_ = bounds();
    }
    if (CommonUtility::gestureEnded(recognizer)) {
        lastScale_ = brushScale();
        lastBounds_ = bounds();
        // The bounds only change during the pinch; the redraw waits for its end and comes before
        // the delegate is told.
        manuallyRedraw();
        notifyTouchesEnded();
        return;
    }
    const CGFloat newWidth = lastBounds_.size.width * recognizer->scale();
    const CGFloat newHeight = lastBounds_.size.height * recognizer->scale();
    const int max = maxRenderBufferSize();
    const float scale = float(contentScaleFactor());
    // The limit applies to backing pixels, not points, and is strict. With a maximum of 4096 and a
    // content scale of 2, a side of 2047 points gives 4094 and passes, while 2048 gives 4096 and
    // takes the fitting path below.
    if (std::ceil(float(newWidth) * scale) < float(max) && std::ceil(float(newHeight) * scale) < float(max)) {
        setBounds(CGRectMake(0, 0, newWidth, newHeight));
        return;
    }
    TLOG_ERROR("Pixel: newWidth={:.1f} newHeight={:.1f} maxSize={}", newWidth * scale, newHeight * scale,
               max);
    // The largest side in points: 4096 / 2 = 2048 in the same example. The current bounds supply
    // the proportions to fit into that square.
    const CGFloat side = max / scale;
    CGRect fitted =
        GeometryMath::makeRectWithAspectRatioInsideRect(bounds().size, CGRectMake(0, 0, side, side));
    // A bounds origin other than zero would shift the view's own coordinates, and the touch points
    // read in them.
    fitted.origin = CGPointZero;
    setBounds(fitted);
}

void GLBaseView::rotateHandler(UIRotationGestureRecognizer* recognizer) {
    if (CommonUtility::gestureBegan(recognizer)) notifyTouchesBegan();
    if (CommonUtility::gestureEnded(recognizer)) {
        // The next gesture counts its rotation from zero again, so the remembered angle must too.
        lastRotation_ = 0;
        manuallyRedraw();
        notifyTouchesEnded();
        return;
    }
    const double rotation = recognizer->rotation();
    // The recognizer reports the whole angle since the start, so only the difference is added:
    // reports of 0.2 and then 0.5 turn the view by 0.2 and then 0.3.
    setTransform(CGAffineTransformRotate(transform(), CGFloat(rotation - lastRotation_)));
    lastRotation_ = rotation;
}

// --- The tip ---

void GLBaseView::createTip() {
    // Without the tip no layers are made here, which is why drawTip, showTip and hideTip test each
    // layer for null.
    if (!showBrushTip_) return;
    circleLayer_ = std::make_shared<CAShapeLayer>();
    circleLayer_->setStrokeColor(UIColor(1, 0, 0, 1));
    circleLayer_->setFillColor(UIColor(1, 0, 0, 0.5));
    circleLayer_->setLineWidth(1);
    offsetCircleLayer_ = std::make_shared<CAShapeLayer>();
    offsetCircleLayer_->setStrokeColor(UIColor(1, 0, 0, 1));
    offsetCircleLayer_->setFillColor(UIColor(1, 0, 0, 1));
    offsetCircleLayer_->setLineWidth(1);
    layer().addSublayer(circleLayer_);
    layer().addSublayer(offsetCircleLayer_);
    hideTip();
}

// Takes the painted point, not the touch. A brushWidth_ of 40 at content scale 2 gives a circle of
// radius 10 points, and adding brushOffset_ back puts the finger marker under the finger.
void GLBaseView::drawTip(CGPoint point) {
    if (circleLayer_) {
        // The stamp's outline: its diameter is in backing pixels.
        const CGFloat radius = brushWidth_ * 0.5 / contentScaleFactor();
        circleLayer_->setPath(GeometryMath::makeCircleAtLocation(point, radius));
    }
    if (offsetCircleLayer_) {
        offsetCircleLayer_->setPath(GeometryMath::makeCircleAtLocation(
            CGPointMake(point.x, point.y + brushOffset_), kGLTipFingerRadius));
    }
}

void GLBaseView::showTip(bool flag) {
    if (circleLayer_) circleLayer_->setHidden(false);
    // The finger marker's hidden state takes the flag, as the system's does: painting shows the circle only.
    if (offsetCircleLayer_) offsetCircleLayer_->setHidden(flag);
}

// The layers are hidden, not removed, so the next stroke can reuse them.
void GLBaseView::hideTip() {
    if (circleLayer_) circleLayer_->setHidden(true);
    if (offsetCircleLayer_) offsetCircleLayer_->setHidden(true);
}

// --- Geometry, passed to the observer first ---

void GLBaseView::setCenter(CGPoint center) {
    // The gesture handlers change geometry through these overrides, so the observer view gets the
    // same values as this one.
    if (auto follower = observer()) follower->setCenter(center);
    UIView::setCenter(center);
}

void GLBaseView::setBounds(CGRect bounds) {
    if (auto follower = observer()) follower->setBounds(bounds);
    UIView::setBounds(bounds);
}

void GLBaseView::setTransform(CGAffineTransform transform) {
    if (auto follower = observer()) follower->setTransform(transform);
    UIView::setTransform(transform);
}

void GLBaseView::setFrame(CGRect frame) {
    // The frame is not meaningful under a transform other than identity, so rotation is dropped
    // first. Going through the override resets the observer as well, before it receives the frame.
    setTransform(CGAffineTransformIdentity);
    // Keeps the size given here; a later pinch goes through setBounds, which leaves initSize_
    // alone.
    initSize_ = frame.size;
    if (auto follower = observer()) follower->setFrame(frame);
    UIView::setFrame(frame);
}
