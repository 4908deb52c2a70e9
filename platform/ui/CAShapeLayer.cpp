#include "platform/ui/CAShapeLayer.h"

#include <algorithm>
#include <atomic>
#include <optional>

#include "platform/core/Log.h"
#include "platform/ui/CALayer.h"

namespace {

std::atomic<std::uint64_t> nextShapeLayerIdentity{1};

std::optional<CGLineCap> shapeLayerLineCap(const std::string& name) {
    if (name == kCALineCapButt) return kCGLineCapButt;
    if (name == kCALineCapRound) return kCGLineCapRound;
    if (name == kCALineCapSquare) return kCGLineCapSquare;
    return std::nullopt;
}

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

void CAShapeLayer::setLineCap(const std::string& cap) {
    if (!shapeLayerLineCap(cap)) {
        TLOG_ERROR("CAShapeLayer: unknown line cap \"{}\" (butt, round or square)", cap);
        return;
    }
    lineCap_ = cap;
    changed();
}

void CAShapeLayer::setLineDashPattern(std::vector<CGFloat> pattern) {
    const bool negative = std::any_of(pattern.begin(), pattern.end(), [](CGFloat l) { return l < 0; });
    const bool allZero =
        !pattern.empty() && std::all_of(pattern.begin(), pattern.end(), [](CGFloat l) { return l == 0; });
    if (negative || allZero) {
        TLOG_ERROR("CAShapeLayer: a dash pattern needs lengths of zero or more, not all zero");
        return;
    }
    lineDashPattern_ = std::move(pattern);
    changed();
}

void CAShapeLayer::setLineDashPhase(CGFloat phase) {
    lineDashPhase_ = phase;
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
    // Half the line lies outside the path (a square cap reaches as far again past an end, at most half
    // the line's diagonal); one more point covers joins and antialiasing.
    const CGFloat half = lineCap_ == kCALineCapSquare ? lineWidth_ * 0.7072 : lineWidth_ / 2;
    const CGFloat outset = strokes ? half + 1 : 1;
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
        CGContextSetLineCap(context, shapeLayerLineCap(lineCap_).value_or(kCGLineCapButt));
        if (!lineDashPattern_.empty()) CGContextSetLineDash(context, lineDashPhase_, lineDashPattern_);
        CGContextAddPath(context, path_);
        CGContextStrokePath(context);
    }
    CGContextRestoreGState(context);
}
