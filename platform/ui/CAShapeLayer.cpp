#include "platform/ui/CAShapeLayer.h"

#include <atomic>

#include "platform/ui/CALayer.h"

namespace {

std::atomic<std::uint64_t> nextShapeLayerIdentity{1};

} // namespace

CAShapeLayer::CAShapeLayer() : identity_(nextShapeLayerIdentity++) {}

void CAShapeLayer::setPath(CGPath path) {
    if (path == path_) return;
    path_ = std::move(path);
    changed();
}

void CAShapeLayer::setFillColor(UIColor color) {
    fillColor_ = color;
    changed();
}

void CAShapeLayer::setStrokeColor(UIColor color) {
    strokeColor_ = color;
    changed();
}

void CAShapeLayer::setLineWidth(CGFloat width) {
    lineWidth_ = width < 0 ? 0 : width;
    changed();
}

void CAShapeLayer::setHidden(bool hidden) {
    hidden_ = hidden;
}

void CAShapeLayer::removeFromSuperlayer() {
    if (superlayer_) superlayer_->removeSublayer(this);
}

CGRect CAShapeLayer::drawnBounds() const {
    if (hidden_ || path_.isEmpty()) return CGRectNull;
    const bool fills = fillColor_.alpha() > 0;
    const bool strokes = strokeColor_.alpha() > 0 && lineWidth_ > 0;
    if (!fills && !strokes) return CGRectNull;
    const CGRect box = CGPathGetPathBoundingBox(path_);
    // Half the line lies outside the path; one more point covers joins and antialiasing.
    const CGFloat outset = strokes ? lineWidth_ / 2 + 1 : 1;
    return CGRectInset(box, -outset, -outset);
}

void CAShapeLayer::drawInContext(const CGContextRef& context) const {
    if (hidden_ || path_.isEmpty()) return;
    CGContextSaveGState(context);
    if (fillColor_.alpha() > 0) {
        CGContextSetFillColorWithColor(context, fillColor_);
        CGContextAddPath(context, path_);
        CGContextFillPath(context);
    }
    if (strokeColor_.alpha() > 0 && lineWidth_ > 0) {
        CGContextSetStrokeColorWithColor(context, strokeColor_);
        CGContextSetLineWidth(context, lineWidth_);
        CGContextAddPath(context, path_);
        CGContextStrokePath(context);
    }
    CGContextRestoreGState(context);
}
