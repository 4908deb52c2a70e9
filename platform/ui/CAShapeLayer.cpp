#include "platform/ui/CAShapeLayer.h"

#include <algorithm>
#include <optional>

#include "platform/core/Log.h"
#include "platform/ui/CALayer.h"

namespace {

std::optional<CGLineCap> shapeLayerLineCap(const std::string& name) {
    if (name == kCALineCapButt) return kCGLineCapButt;
    if (name == kCALineCapRound) return kCGLineCapRound;
    if (name == kCALineCapSquare) return kCGLineCapSquare;
    return std::nullopt;
}

} // namespace

CAShapeLayer::CAShapeLayer() = default;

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

CAAnimationValue CAShapeLayer::modelValue(const std::string& keyPath) const {
    if (keyPath == "path") return path_;
    return CAStandaloneLayer::modelValue(keyPath);
}

CGPath CAShapeLayer::presentationPath() const {
    if (!hasAnimations()) return path_;
    const CAAnimationValue value = presentationValue("path");
    const CGPath* path = std::get_if<CGPath>(&value);
    return path ? *path : path_;
}

CGRect CAShapeLayer::drawnBounds() const {
    const CGPath path = presentationPath();
    if (isHidden() || path.isEmpty()) return CGRectNull;
    const bool fills = fillColor_.alpha() > 0;
    const bool strokes = strokeColor_.alpha() > 0 && lineWidth_ > 0;
    if (!fills && !strokes) return CGRectNull;
    const CGRect frame = presentationFrame();
    const CGRect bounds = presentationBounds();
    const CGRect box = CGRectOffset(CGPathGetPathBoundingBox(path), frame.origin.x - bounds.origin.x,
                                    frame.origin.y - bounds.origin.y);
    // Half the line lies outside the path (a square cap reaches as far again past an end, at most half
    // the line's diagonal); one more point covers joins and antialiasing.
    const CGFloat half = lineCap_ == kCALineCapSquare ? lineWidth_ * 0.7072 : lineWidth_ / 2;
    const CGFloat outset = strokes ? half + 1 : 1;
    return CGRectInset(box, -outset, -outset);
}

void CAShapeLayer::drawInContext(const CGContextRef& context) const {
    const CGPath path = presentationPath();
    if (isHidden() || path.isEmpty()) return;
    CGContextSaveGState(context);
    if (fillColor_.alpha() > 0) {
        CGContextSetFillColorWithColor(context, fillColor_);
        CGContextAddPath(context, path);
        CGContextFillPath(context);
    }
    if (strokeColor_.alpha() > 0 && lineWidth_ > 0) {
        CGContextSetStrokeColorWithColor(context, strokeColor_);
        CGContextSetLineWidth(context, lineWidth_);
        CGContextSetLineCap(context, shapeLayerLineCap(lineCap_).value_or(kCGLineCapButt));
        if (!lineDashPattern_.empty()) CGContextSetLineDash(context, lineDashPhase_, lineDashPattern_);
        CGContextAddPath(context, path);
        CGContextStrokePath(context);
    }
    CGContextRestoreGState(context);
}
