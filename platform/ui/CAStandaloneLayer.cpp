/*
 * Holds the geometry and animations of a layer without a view, and places its drawing in the
 * superlayer. Position and bounds are the stored values; the frame is worked out from them, both
 * for the model and for what is shown now. Running animations never write to the stored values:
 * presentationValue() lays them over the model value at the current clock time, and the bounds,
 * frame and drawing shown now are built on it. Changes bump a shared content version, which
 * presentationSignature() combines with the time while animations exist.
 */
#include "platform/ui/CAStandaloneLayer.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include <fmt/format.h>

#include "platform/core/Log.h"
#include "platform/ui/CALayer.h"
#include "platform/ui/UIView.h"

namespace {

std::atomic<std::uint64_t> nextStandaloneLayerIdentity{1};

double standaloneLerp(double a, double b, double t) {
    return a + (b - a) * t;
}

CGPoint standaloneLerp(CGPoint a, CGPoint b, double t) {
    return {standaloneLerp(a.x, b.x, t), standaloneLerp(a.y, b.y, t)};
}

} // namespace

// Numbers are blended without limiting t, so a t above 1 goes past `to`. Values that cannot blend
// show `from` until t reaches 1.
CAAnimationValue CAAnimationInterpolate(const CAAnimationValue& from, const CAAnimationValue& to, double t) {
    if (from.index() != to.index()) return t < 1 ? from : to;
    if (auto* a = std::get_if<double>(&from)) return standaloneLerp(*a, std::get<double>(to), t);
    if (auto* a = std::get_if<CGPoint>(&from)) return standaloneLerp(*a, std::get<CGPoint>(to), t);
    if (auto* a = std::get_if<CGSize>(&from)) {
        const auto& b = std::get<CGSize>(to);
        return CGSize{standaloneLerp(a->width, b.width, t), standaloneLerp(a->height, b.height, t)};
    }
    if (auto* a = std::get_if<CGRect>(&from)) {
        const auto& b = std::get<CGRect>(to);
        return CGRect{standaloneLerp(a->origin, b.origin, t),
                      {standaloneLerp(a->size.width, b.size.width, t),
                       standaloneLerp(a->size.height, b.size.height, t)}};
    }
    if (auto* a = std::get_if<CGPath>(&from)) {
        const auto& b = std::get<CGPath>(to);
        const auto& ea = a->elements();
        const auto& eb = b.elements();
        // The size test must come first: std::equal is given no end for the second list and would
        // read past a shorter one.
        const bool same = ea.size() == eb.size() &&
                          std::equal(ea.begin(), ea.end(), eb.begin(),
                                     [](const auto& x, const auto& y) { return x.type == y.type; });
        if (!same) return t < 1 ? from : to;
        CGPath blended;
        for (std::size_t i = 0; i < ea.size(); ++i) {
            CGPathElement element = ea[i];
            for (int k = 0; k < 3; ++k)
                element.points[k] = standaloneLerp(ea[i].points[k], eb[i].points[k], t);
            blended.append(element);
        }
        return blended;
    }
    return t < 1 ? from : to;
}

CAStandaloneLayer::CAStandaloneLayer() : identity_(nextStandaloneLayerIdentity++) {}

CAStandaloneLayer::~CAStandaloneLayer() = default;

CGRect CAStandaloneLayer::frame() const {
    return CGRectMake(position_.x - bounds_.size.width / 2, position_.y - bounds_.size.height / 2,
                      bounds_.size.width, bounds_.size.height);
}

void CAStandaloneLayer::setFrame(CGRect frame) {
    frame = CGRectStandardize(frame);
    position_ = {CGRectGetMidX(frame), CGRectGetMidY(frame)};
    // Only the size is taken, so a scrolled bounds origin survives. Frame (10, 20, 100, 50) gives
    // position (60, 45) and size 100 x 50.
    bounds_.size = frame.size;
    changed();
}

void CAStandaloneLayer::setBounds(CGRect bounds) {
    // The position stays, so the frame grows or shrinks around its centre: widening from 100 to
    // 140 moves the left edge 20 points left.
    bounds_ = CGRectStandardize(bounds);
    changed();
}

void CAStandaloneLayer::setPosition(CGPoint position) {
    position_ = position;
    changed();
}

void CAStandaloneLayer::setHidden(bool hidden) {
    if (hidden_ == hidden) return;
    hidden_ = hidden;
    changed();
}

void CAStandaloneLayer::removeFromSuperlayer() {
    if (superlayer_) superlayer_->removeSublayer(this);
}

bool CAStandaloneLayer::isBelowSubviewOf(const UIView& view) const {
    // The subview is held weakly. A destroyed one, or one now in another view, makes this false.
    const auto subview = belowView_.lock();
    return subview && subview->superview().get() == &view;
}

// --- Animations ---

void CAStandaloneLayer::addAnimation(std::shared_ptr<CAAnimation> animation, const std::string& key) {
    auto* basic = dynamic_cast<CABasicAnimation*>(animation.get());
    // An empty model value means the layer lacks the property. Together with the cast this ensures
    // that the list holds only CABasicAnimation objects, as the static_cast in presentationValue()
    // requires.
    if (!basic || std::holds_alternative<std::monostate>(modelValue(basic->keyPath()))) {
        TLOG_ERROR("CAStandaloneLayer: no animation of a property this layer has, for key {}", key);
        return;
    }
    animations_.remove(key); // first, so that the value it starts from is not the replaced animation's
    // The value shown now is recorded as the start for an animation without a from value, so it
    // continues from what is on screen. weak_from_this() is empty unless a shared_ptr owns the
    // layer.
    animations_.add(animation, key, presentationValue(basic->keyPath()), weak_from_this());
}

std::shared_ptr<CAAnimation> CAStandaloneLayer::animationForKey(const std::string& key) const {
    return animations_.find(key);
}

std::vector<std::string> CAStandaloneLayer::animationKeys() const {
    return animations_.keys();
}

void CAStandaloneLayer::removeAnimationForKey(const std::string& key) {
    animations_.remove(key);
}

void CAStandaloneLayer::removeAllAnimations() {
    animations_.removeAll();
}

CAAnimationValue CAStandaloneLayer::modelValue(const std::string& keyPath) const {
    if (keyPath == "bounds") return bounds_;
    // The empty value is how addAnimation() learns to refuse a key path, so a subclass with more
    // properties should fall back to this answer for unknown ones.
    return std::monostate{};
}

CAAnimationValue CAStandaloneLayer::presentationValue(const std::string& keyPath) const {
    CAAnimationValue value = modelValue(keyPath);
    if (animations_.empty()) return value;
    const double now = RunLoop::main().now();
    for (const auto& running : animations_.running()) {
        auto* basic = static_cast<const CABasicAnimation*>(running.animation.get());
        // Other properties' animations share the list, and one with a later start does not show
        // yet.
        if (basic->keyPath() != keyPath || now < running.start) continue;
        CAAnimationValue from = basic->fromValue();
        if (std::holds_alternative<std::monostate>(from)) from = running.fromState;
        CAAnimationValue to = basic->toValue();
        // A missing end value means the result so far, which is the model value for the first
        // animation. From width 50 to a model width of 100, progress 0.5 shows 75.
        if (std::holds_alternative<std::monostate>(to)) to = value;
        value = CAAnimationInterpolate(from, to, basic->progressAt(now - running.start));
    }
    return value;
}

CGRect CAStandaloneLayer::presentationBounds() const {
    const CAAnimationValue value = presentationValue("bounds");
    const CGRect* bounds = std::get_if<CGRect>(&value);
    // An animation may carry values of another type, such as a number for "bounds"; the model
    // bounds then stand in.
    return bounds ? *bounds : bounds_;
}

CGRect CAStandaloneLayer::presentationFrame() const {
    const CGRect bounds = presentationBounds();
    return CGRectMake(position_.x - bounds.size.width / 2, position_.y - bounds.size.height / 2,
                      bounds.size.width, bounds.size.height);
}

std::string CAStandaloneLayer::presentationSignature() const {
    if (animations_.empty()) return fmt::format("{}", contentVersion_);
    return fmt::format("{}@{:.4f}", contentVersion_, RunLoop::main().now());
}

// --- Drawing ---

CGRect CAStandaloneLayer::drawnBounds() const {
    if (hidden_) return CGRectNull;
    const CGRect frame = presentationFrame();
    // An empty frame is reported as null, so a layer without size covers nothing, not even a point
    // at its position.
    return CGRectIsEmpty(frame) ? CGRectNull : frame;
}

void CAStandaloneLayer::drawInContext(const CGContextRef&) const {}

void CAStandaloneLayer::renderInContext(const CGContextRef& context) const {
    if (hidden_) return;
    const CGRect frame = presentationFrame();
    const CGRect bounds = presentationBounds();
    CGContextSaveGState(context);
    // Puts the bounds origin on the frame origin. Frame origin (10, 20) with bounds origin (5, 0)
    // shifts by (5, 20), so the layer's own point (5, 0) lands on (10, 20).
    CGContextTranslateCTM(context, frame.origin.x - bounds.origin.x, frame.origin.y - bounds.origin.y);
    // Must follow the translation, as the bounds are in the layer's own coordinates. The restore
    // below undoes both the shift and the clip for the next layer.
    if (clipsToBounds()) CGContextClipToRect(context, bounds);
    drawInContext(context);
    CGContextRestoreGState(context);
}
