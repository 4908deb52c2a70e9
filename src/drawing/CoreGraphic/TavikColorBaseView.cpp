/*
 * Gives painting views a brush guide made of two shape layers, change notices and the geometry of
 * a smoothed stroke. setUpBrushGuide has to run before the guide is shown, hidden or drawn, since
 * those methods use the layers without testing them. Drawing sets the shapes and remembers the
 * point, while showing is a separate step. Notices go to the delegate only if it is still alive.
 */
#include "drawing/CoreGraphic/TavikColorBaseView.h"

#include "foundation/GeometryMath.h"

namespace {

// The finger marker's radius, points.
constexpr CGFloat kBrushMarkerRadius = 10;

} // namespace

void TavikColorBaseView::setUpBrushGuide(CGRect frame) {
    circleLayer_ = std::make_shared<CAShapeLayer>();
    offsetCircleLayer_ = std::make_shared<CAShapeLayer>();
    layer().addSublayer(circleLayer_);
    layer().addSublayer(offsetCircleLayer_);
    hideBrushTip();
    currentCirclePoint_ = CGPointMake(frame.size.width / 2, frame.size.height / 2);
}

void TavikColorBaseView::setDisableBrushTip(bool disable) {
    disableBrushTip_ = disable;
    // Enabling the guide again shows nothing by itself; it returns with the next showBrushTip.
    if (disable) hideBrushTip();
}

void TavikColorBaseView::showBrushTip(bool showMarker) {
    circleLayer_->setHidden(disableBrushTip_);
    offsetCircleLayer_->setHidden(disableBrushTip_ || !showMarker);
}

void TavikColorBaseView::hideBrushTip() {
    circleLayer_->setHidden(true);
    offsetCircleLayer_->setHidden(true);
}

void TavikColorBaseView::drawBrushGuideCircle(CGPoint p, double brushWidth, double brushOffset) {
    circleLayer_->setPath(GeometryMath::makeCircleAtLocation(p, brushWidth / 2));
    circleLayer_->setStrokeColor(UIColor::redColor());
    circleLayer_->setFillColor(UIColor::redColor().colorWithAlphaComponent(0.5));
    circleLayer_->setLineWidth(1);
    // y grows downwards, so adding the offset leads back to the finger: a circle at y 140 with an
    // offset of 60 puts the marker at 200.
    offsetCircleLayer_->setPath(
        GeometryMath::makeCircleAtLocation(CGPointMake(p.x, p.y + brushOffset), kBrushMarkerRadius));
    offsetCircleLayer_->setStrokeColor(UIColor::redColor());
    offsetCircleLayer_->setFillColor(UIColor::redColor());
    offsetCircleLayer_->setLineWidth(1);
    currentCirclePoint_ = p;
}

void TavikColorBaseView::previewBrushGuide(double brushWidth, double brushOffset) {
    drawBrushGuideCircle(currentCirclePoint_, brushWidth, brushOffset);
    showBrushTip(true);
}

CGPath TavikColorBaseView::smoothedSegment(CGPoint lastLastPoint, CGPoint lastPoint, CGPoint currentPoint) {
    const CGPoint m1 = GeometryMath::midPoint(lastLastPoint, lastPoint);
    const CGPoint m2 = GeometryMath::midPoint(lastPoint, currentPoint);
    CGPath segment = CGPathCreateMutable();
    // For (0, 0), (10, 0) and (10, 10) the piece runs from (5, 0) to (10, 5), bending towards (10,
    // 0). A next piece given the last two points first starts at (10, 5), so the two join without
    // a corner.
    CGPathMoveToPoint(segment, nullptr, m1.x, m1.y);
    CGPathAddQuadCurveToPoint(segment, nullptr, lastPoint.x, lastPoint.y, m2.x, m2.y);
    return segment;
}

void TavikColorBaseView::setCanForward(bool canForward) {
    auto d = delegate();
    // The notice carries the new value because the field is written only after the delegate
    // returns. Without a delegate the value is just stored.
    if (d && canForward_ != canForward) d->tavikColorBaseView(*this, true, canForward);
    canForward_ = canForward;
}

void TavikColorBaseView::setCanBackward(bool canBackward) {
    auto d = delegate();
    if (d && canBackward_ != canBackward) d->tavikColorBaseView(*this, false, canBackward);
    canBackward_ = canBackward;
}

void TavikColorBaseView::touchesBegan(const UITouchSet&, UIEvent*) {
    sendTouchesBegan();
}

void TavikColorBaseView::touchesEnded(const UITouchSet&, UIEvent*) {
    sendTouchesEnded();
}

void TavikColorBaseView::sendTouchesBegan() {
    if (auto d = delegate()) d->tavikColorBaseViewTouchesBegan(*this);
}

void TavikColorBaseView::sendTouchesEnded() {
    if (auto d = delegate()) d->tavikColorBaseViewTouchesEnded(*this);
}

CGRect TavikColorBaseView::getBoundingBox(const CGPath& path, double inset) {
    // A negative inset grows the box: 10 x 10 with an inset of 3 becomes 16 x 16.
    return CGRectInset(CGPathGetBoundingBox(path), -inset, -inset);
}
