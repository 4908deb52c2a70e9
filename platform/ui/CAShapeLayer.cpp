/*
 * Keeps the look of one path and its "path" animations, and paints the result of both. Setters
 * store a value and bump the content version through changed(), which tells a cache that the
 * picture is out of date. Bounds, drawing and the animated version all start from
 * presentationPath(), so they agree on the shape at a given clock time. There is no timer here:
 * animations that have run out are dropped, and their stop reported, when a query such as
 * hasAnimations() or presentationPath() next runs.
 */
#include "platform/ui/CAShapeLayer.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <optional>

#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/CABasicAnimation.h"
#include "platform/ui/CALayer.h"

namespace {

// Atomic, so that layers created on different threads still get different numbers.
std::atomic<std::uint64_t> nextShapeLayerIdentity{1};

std::optional<CGLineCap> shapeLayerLineCap(const std::string& name) {
    if (name == kCALineCapButt) return kCGLineCapButt;
    if (name == kCALineCapRound) return kCGLineCapRound;
    if (name == kCALineCapSquare) return kCGLineCapSquare;
    return std::nullopt;
}

// The path between two paths of the same elements, point by point; otherwise the start until the end.
CGPath shapeLayerPathBetween(const CGPath& from, const CGPath& to, double t) {
    const auto& a = from.elements();
    const auto& b = to.elements();
    // Sizes are compared first, so the loop never indexes past the shorter path.
    bool same = a.size() == b.size();
    for (std::size_t i = 0; same && i < a.size(); ++i)
        same = a[i].type == b[i].type;
    if (!same) return t < 1 ? from : to;
    CGPath path;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Starts as a copy of the start element, so each coordinate moves from its own start
        // value: 10 towards 30 at t = 0.25 gives 15.
        CGPathElement e = a[i];
        for (int k = 0; k < 3; ++k) {
            e.points[k].x += (b[i].points[k].x - e.points[k].x) * t;
            e.points[k].y += (b[i].points[k].y - e.points[k].y) * t;
        }
        path.append(e);
    }
    return path;
}

} // namespace

CAShapeLayer::CAShapeLayer() : identity_(nextShapeLayerIdentity++) {}

void CAShapeLayer::setPath(CGPath path) {
    // An equal path keeps the version, so setting the same path again causes no new drawing.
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
    // A negative width becomes 0, which drawnBounds() and drawInContext() treat as no stroke.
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
    // all_of is true for an empty list, so the empty check is what lets an empty pattern through
    // to restore a solid line. {0, 4} is accepted, {0, 0} is not.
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

void CAShapeLayer::addAnimation(std::shared_ptr<CAAnimation> animation, const std::string& key) {
    auto* basic = dynamic_cast<CABasicAnimation*>(animation.get());
    // Lets in only CABasicAnimation objects, which is what makes the unchecked static_cast in
    // presentationPath() valid.
    if (!basic || basic->keyPath() != "path") {
        TLOG_ERROR("CAShapeLayer: only \"path\" animates, not the animation for key {}", key);
        return;
    }
    removeAnimationForKey(key);
    // The start lies in the future when beginTime is positive; until then presentationPath() skips
    // the animation. `basic` stays valid after the move because the list entry now owns the
    // object.
    animations_.push_back({key, std::move(animation), RunLoop::main().now() + basic->beginTime()});
    animations_.back().animation->notifyDidStart();
    changed();
}

std::shared_ptr<CAAnimation> CAShapeLayer::animationForKey(const std::string& key) const {
    dropEndedAnimations();
    for (const auto& running : animations_) {
        if (running.key == key) return running.animation;
    }
    return nullptr;
}

std::vector<std::string> CAShapeLayer::animationKeys() const {
    dropEndedAnimations();
    std::vector<std::string> keys;
    for (const auto& running : animations_)
        keys.push_back(running.key);
    return keys;
}

void CAShapeLayer::removeAnimationForKey(const std::string& key) {
    auto it = std::find_if(animations_.begin(), animations_.end(), [&](const Running& r) { return r.key == key; });
    if (it == animations_.end()) return;
    // Holds the animation past the erase, so it is still alive for the stop call, and a callback
    // that looks up the key no longer finds it.
    auto animation = it->animation;
    animations_.erase(it);
    animation->notifyDidStop(false);
    changed();
}

void CAShapeLayer::removeAllAnimations() {
    // The key passed is a reference into the entry being erased, so removeAnimationForKey must not
    // read it after its erase.
    while (!animations_.empty())
        removeAnimationForKey(animations_.front().key);
}

bool CAShapeLayer::hasAnimations() const {
    dropEndedAnimations();
    return !animations_.empty();
}

void CAShapeLayer::dropEndedAnimations() const {
    const double now = RunLoop::main().now();
    std::vector<std::shared_ptr<CAAnimation>> ended;
    std::erase_if(animations_, [&](const Running& r) {
        // An animation that is not removed on completion stays in the list and goes on being
        // applied, and hasAnimations() stays true for it.
        const bool over = r.animation->isRemovedOnCompletion() && now >= r.start + r.animation->activeDuration();
        if (over) ended.push_back(r.animation);
        return over;
    });
    // Reported only once the list is settled, because a callback may add or remove animations,
    // which would break the erase pass above.
    for (const auto& animation : ended)
        animation->notifyDidStop(true);
}

CGPath CAShapeLayer::presentationPath() const {
    dropEndedAnimations();
    CGPath path = path_;
    const double now = RunLoop::main().now();
    for (const auto& running : animations_) {
        const auto& basic = static_cast<const CABasicAnimation&>(*running.animation);
        if (now < running.start) continue;
        const CGPath* from = std::get_if<CGPath>(&basic.fromValue());
        const CGPath* to = std::get_if<CGPath>(&basic.toValue());
        // Animations apply in the order added. A missing start value means the path as the earlier
        // ones left it; a missing end value means the model path, not that blended one.
        path = shapeLayerPathBetween(from ? *from : path, to ? *to : path_,
                                     basic.progressAt(now - running.start));
    }
    return path;
}

std::uint64_t CAShapeLayer::contentVersion() const {
    // This call also drops finished animations, so the plain counter comes back once the last one
    // has ended.
    if (!hasAnimations()) return contentVersion_;
    // The picture moves with the clock: a version per shown path, apart from the still ones.
    std::uint64_t h = contentVersion_;
    for (const auto& e : presentationPath().elements()) {
        for (const auto& p : e.points)
            h = h * 1099511628211ULL ^ std::hash<double>{}(p.x) ^ (std::hash<double>{}(p.y) << 1);
    }
    // The top bit separates these hashes from the plain counter, which counts up from a small
    // number. Two moments that show the same path with the same settings get the same version.
    return h | (1ULL << 63);
}

CGRect CAShapeLayer::drawnBounds() const {
    const CGPath shown = presentationPath();
    if (hidden_ || shown.isEmpty()) return CGRectNull;
    const bool fills = fillColor_.alpha() > 0;
    const bool strokes = strokeColor_.alpha() > 0 && lineWidth_ > 0;
    if (!fills && !strokes) return CGRectNull;
    const CGRect box = CGPathGetPathBoundingBox(shown);
    // Half the line lies outside the path (a square cap reaches as far again past an end, at most half
    // the line's diagonal); one more point covers joins and antialiasing.
    const CGFloat half = lineCap_ == kCALineCapSquare ? lineWidth_ * 0.7072 : lineWidth_ / 2;
    const CGFloat outset = strokes ? half + 1 : 1;
    return CGRectInset(box, -outset, -outset);
}

void CAShapeLayer::drawInContext(const CGContextRef& context) const {
    const CGPath shown = presentationPath();
    if (hidden_ || shown.isEmpty()) return;
    // Keeps the colours, line width, cap and dash set below from leaking into whatever is drawn
    // next.
    CGContextSaveGState(context);
    if (fillColor_.alpha() > 0) {
        CGContextSetFillColorWithColor(context, fillColor_);
        CGContextAddPath(context, shown);
        CGContextFillPath(context);
    }
    // The stroke comes after the fill, so the inner half of the line is not painted over. The path
    // is added again because in Core Graphics filling uses up the current path.
    if (strokeColor_.alpha() > 0 && lineWidth_ > 0) {
        CGContextSetStrokeColorWithColor(context, strokeColor_);
        CGContextSetLineWidth(context, lineWidth_);
        CGContextSetLineCap(context, shapeLayerLineCap(lineCap_).value_or(kCGLineCapButt));
        if (!lineDashPattern_.empty()) CGContextSetLineDash(context, lineDashPhase_, lineDashPattern_);
        CGContextAddPath(context, shown);
        CGContextStrokePath(context);
    }
    CGContextRestoreGState(context);
}
