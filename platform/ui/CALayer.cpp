/*
 * Gives a view its layer face: geometry, opacity, colour and visibility are read from and written
 * to the view, while the anchor point, the contents, the standalone sublayers and the running
 * animations are kept here. Two kinds of animation run over the view's values: tweens, one per
 * property and each tied to a UIViewAnimationGroup, and explicit animations, kept by key in a
 * CAAnimationList. Neither writes to the view; presentationLayer() works out what shows at this
 * moment by starting from the view's values, then laying the tweens and then the explicit
 * animations over them.
 */
#include "platform/ui/CALayer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/core/Log.h"
#include "platform/ui/CABasicAnimation.h"
#include "platform/ui/CAStandaloneLayer.h"
#include "platform/ui/UIView.h"
#include "platform/ui/UIViewAnimationGroup.h"

namespace {

// A transform as translation, rotation, scale and shear, so that tweens turn rather than shrink.
CALayer::PropertyValue decompose(const CGAffineTransform& t) {
    // The rotation is the angle of the vector (a, b) and sx its length, so sx is never negative
    // and a mirror shows in sy instead: a = -1, d = 1 gives rotation pi, sx 1 and sy -1. When a
    // and b are both 0 the angle is taken as 0, which leaves c as the shear and d as sy.
    const double sx = std::hypot(t.a, t.b);
    const double rotation = sx > 0 ? std::atan2(t.b, t.a) : 0;
    const double c = std::cos(rotation), s = std::sin(rotation);
    const double shear = t.c * c + t.d * s;
    const double sy = -t.c * s + t.d * c;
    return {t.tx, t.ty, rotation, sx, sy, shear};
}

// Undoes decompose() up to rounding. Both must keep the slot order tx, ty, rotation, sx, sy,
// shear, and addTween() counts on slot 2 being the rotation.
CGAffineTransform recompose(const CALayer::PropertyValue& v) {
    const double c = std::cos(v[2]), s = std::sin(v[2]);
    return {v[3] * c, v[3] * s, v[5] * c - v[4] * s, v[5] * s + v[4] * c, v[0], v[1]};
}

// The slots used here must match those read() fills for the same property, since numbers encoded
// there are turned back into values here.
void apply(CALayer::Property property, const CALayer::PropertyValue& v, CALayerPresentation& p) {
    switch (property) {
    case CALayer::Property::Position:
        p.position = {v[0], v[1]};
        break;
    case CALayer::Property::Bounds:
        p.bounds = {{v[0], v[1]}, {v[2], v[3]}};
        break;
    case CALayer::Property::Transform:
        p.transform = recompose(v);
        break;
    case CALayer::Property::Opacity:
        p.opacity = v[0];
        break;
    case CALayer::Property::BackgroundColor:
        p.backgroundColor = UIColor(v[0], v[1], v[2], v[3]);
        break;
    }
}

CALayer::PropertyValue read(CALayer::Property property, const CALayerPresentation& p) {
    switch (property) {
    case CALayer::Property::Position:
        return {p.position.x, p.position.y, 0, 0, 0, 0};
    case CALayer::Property::Bounds:
        return {p.bounds.origin.x, p.bounds.origin.y, p.bounds.size.width, p.bounds.size.height, 0, 0};
    case CALayer::Property::Transform:
        return decompose(p.transform);
    case CALayer::Property::Opacity:
        return {p.opacity, 0, 0, 0, 0, 0};
    case CALayer::Property::BackgroundColor: {
        const UIColor& c = p.backgroundColor;
        return {c.red(), c.green(), c.blue(), c.alpha(), 0, 0};
    }
    }
    return {};
}

// t is not clamped, so a value outside 0...1 runs past the ends.
double lerp(double a, double b, double t) {
    return a + (b - a) * t;
}

CAAnimationValue valueForKeyPath(const CALayerPresentation& p, const std::string& keyPath) {
    if (keyPath == "position") return p.position;
    if (keyPath == "position.x") return p.position.x;
    if (keyPath == "position.y") return p.position.y;
    if (keyPath == "opacity") return double(p.opacity);
    if (keyPath == "bounds") return p.bounds;
    if (keyPath == "bounds.size") return p.bounds.size;
    if (keyPath == "backgroundColor") return p.backgroundColor;
    if (keyPath == "transform") return p.transform;
    const auto parts = decompose(p.transform);
    if (keyPath == "transform.rotation" || keyPath == "transform.rotation.z") return parts[2];
    if (keyPath == "transform.scale" || keyPath == "transform.scale.x") return parts[3];
    if (keyPath == "transform.scale.y") return parts[4];
    if (keyPath == "transform.translation.x") return p.transform.tx;
    if (keyPath == "transform.translation.y") return p.transform.ty;
    // The empty value tells applyExplicit() that this key path has nothing to start from or end
    // at, and it then leaves the animation out.
    return std::monostate{};
}

CAAnimationValue interpolate(const CAAnimationValue& from, const CAAnimationValue& to, double t) {
    // Values of different types cannot be blended, so the start value holds until t reaches 1 and
    // the end value then takes over at once.
    if (from.index() != to.index()) return t < 1 ? from : to;
    if (auto* a = std::get_if<double>(&from)) return lerp(*a, std::get<double>(to), t);
    if (auto* a = std::get_if<CGPoint>(&from)) {
        const auto& b = std::get<CGPoint>(to);
        return CGPoint{lerp(a->x, b.x, t), lerp(a->y, b.y, t)};
    }
    if (auto* a = std::get_if<CGSize>(&from)) {
        const auto& b = std::get<CGSize>(to);
        return CGSize{lerp(a->width, b.width, t), lerp(a->height, b.height, t)};
    }
    if (auto* a = std::get_if<CGRect>(&from)) {
        const auto& b = std::get<CGRect>(to);
        return CGRect{{lerp(a->origin.x, b.origin.x, t), lerp(a->origin.y, b.origin.y, t)},
                      {lerp(a->size.width, b.size.width, t), lerp(a->size.height, b.size.height, t)}};
    }
    if (auto* a = std::get_if<CGAffineTransform>(&from)) {
        // Blending the parts keeps the size during a turn: halfway from 0 to half a turn this
        // gives a quarter turn at scale 1, where averaging the matrix entries 1 and -1 would give
        // 0 and flatten the picture.
        auto da = decompose(*a), db = decompose(std::get<CGAffineTransform>(to));
        CALayer::PropertyValue v;
        for (std::size_t i = 0; i < v.size(); ++i)
            v[i] = lerp(da[i], db[i], t);
        return recompose(v);
    }
    if (auto* a = std::get_if<UIColor>(&from)) {
        const auto& b = std::get<UIColor>(to);
        return UIColor(lerp(a->red(), b.red(), t), lerp(a->green(), b.green(), t),
                       lerp(a->blue(), b.blue(), t), lerp(a->alpha(), b.alpha(), t));
    }
    return from;
}

void setKeyPath(CALayerPresentation& p, const std::string& keyPath, const CAAnimationValue& value,
                bool additive) {
    const double* d = std::get_if<double>(&value);
    auto setTransform = [&](const CGAffineTransform& t) {
        // The animated transform comes first and the one already in p second, so an additive
        // translation of 10 over a scale of 2 moves the layer by 20.
        p.transform = additive ? CGAffineTransformConcat(t, p.transform) : t;
    };
    if (keyPath == "position") {
        if (auto* pt = std::get_if<CGPoint>(&value))
            p.position = additive ? CGPoint{p.position.x + pt->x, p.position.y + pt->y} : *pt;
    } else if (keyPath == "position.x" && d) {
        p.position.x = additive ? p.position.x + *d : *d;
    } else if (keyPath == "position.y" && d) {
        p.position.y = additive ? p.position.y + *d : *d;
    } else if (keyPath == "opacity" && d) {
        // The clamp matters most for additive animations: 0.8 plus 0.5 would leave the valid range
        // and becomes 1.
        p.opacity = std::clamp(additive ? p.opacity + *d : *d, 0.0, 1.0);
    } else if (keyPath == "bounds") {
        if (auto* r = std::get_if<CGRect>(&value)) p.bounds = *r;
    } else if (keyPath == "bounds.size") {
        if (auto* s = std::get_if<CGSize>(&value)) p.bounds.size = *s;
    } else if (keyPath == "backgroundColor") {
        if (auto* c = std::get_if<UIColor>(&value)) p.backgroundColor = *c;
    } else if (keyPath == "transform") {
        if (auto* t = std::get_if<CGAffineTransform>(&value)) setTransform(*t);
    } else if ((keyPath == "transform.rotation" || keyPath == "transform.rotation.z") && d) {
        setTransform(CGAffineTransformMakeRotation(*d));
    } else if (keyPath == "transform.scale" && d) {
        setTransform(CGAffineTransformMakeScale(*d, *d));
    } else if (keyPath == "transform.scale.x" && d) {
        setTransform(CGAffineTransformMakeScale(*d, 1));
    } else if (keyPath == "transform.scale.y" && d) {
        setTransform(CGAffineTransformMakeScale(1, *d));
    } else if (keyPath == "transform.translation.x" && d) {
        setTransform(CGAffineTransformMakeTranslation(*d, 0));
    } else if (keyPath == "transform.translation.y" && d) {
        setTransform(CGAffineTransformMakeTranslation(0, *d));
    }
}

} // namespace

CGRect CALayerPresentation::frame() const {
    // The rectangle is laid out with the anchor point at the origin, so that the transform turns
    // and scales around the anchor, and only then moved to the position. Bounds of 100 x 40 with
    // anchor (0.5, 0.5) and position (60, 30) start at (-50, -20) and end at (10, 10). The origin
    // of the bounds plays no part.
    CGRect r{{-anchorPoint.x * bounds.size.width, -anchorPoint.y * bounds.size.height}, bounds.size};
    r = CGRectApplyAffineTransform(r, transform);
    return CGRectOffset(r, position.x, position.y);
}

CALayer::CALayer(UIView& view) : view_(view) {}

CALayer::~CALayer() {
    // Sublayers are shared and may outlive this layer, so their pointer back to it is cleared
    // here; it would dangle otherwise.
    for (auto& sublayer : sublayers_)
        sublayer->superlayer_ = nullptr;
}

CGPoint CALayer::position() const {
    return view_.center();
}
void CALayer::setPosition(CGPoint position) {
    view_.setCenter(position);
}
CGRect CALayer::bounds() const {
    return view_.bounds();
}
void CALayer::setBounds(CGRect bounds) {
    view_.setBounds(bounds);
}
CGRect CALayer::frame() const {
    return view_.frame();
}
void CALayer::setFrame(CGRect frame) {
    view_.setFrame(frame);
}
CGAffineTransform CALayer::affineTransform() const {
    return view_.transform();
}
void CALayer::setAffineTransform(CGAffineTransform transform) {
    view_.setTransform(transform);
}
float CALayer::opacity() const {
    return float(view_.alpha());
}
void CALayer::setOpacity(float opacity) {
    view_.setAlpha(opacity);
}
bool CALayer::isHidden() const {
    return view_.isHidden();
}
void CALayer::setHidden(bool hidden) {
    view_.setHidden(hidden);
}
UIColor CALayer::backgroundColor() const {
    return view_.backgroundColor();
}
void CALayer::setBackgroundColor(UIColor color) {
    view_.setBackgroundColor(color);
}

// Kept in the layer, not in the view; presentationLayer() copies it, and
// CALayerPresentation::frame() places the bounds by it.
void CALayer::setAnchorPoint(CGPoint anchorPoint) {
    // The position stays; the bounds move around it, as on the platform.
    anchorPoint_ = anchorPoint;
}

void CALayer::setContents(std::shared_ptr<UIImage> image) {
    contents_ = std::move(image);
    view_.setNeedsDisplay();
}

void CALayer::setNeedsDisplay() {
    view_.setNeedsDisplay();
}

// --- Explicit animations ---

void CALayer::addAnimation(std::shared_ptr<CAAnimation> animation, const std::string& key) {
    if (!animation) {
        TLOG_ERROR("addAnimation: no animation for key {}", key);
        return;
    }
    explicit_.remove(key); // first, so that the state it starts from is not the replaced animation's
    // The snapshot is taken after the removal above, so it includes whatever a stop callback
    // changed in the view. The list uses it when the animation has no from value. A view that no
    // shared pointer holds gives an expired weak pointer, and the animation then gets no end timer
    // and stays until it is removed.
    explicit_.add(animation, key, presentationLayer(), view_.weak_from_this());
}

std::shared_ptr<CAAnimation> CALayer::animationForKey(const std::string& key) const {
    return explicit_.find(key);
}

std::vector<std::string> CALayer::animationKeys() const {
    return explicit_.keys();
}

void CALayer::removeAnimationForKey(const std::string& key) {
    explicit_.remove(key);
}

void CALayer::removeAllAnimations() {
    // The tweens leave the member before any group is told, so the loop runs over a list of its
    // own and a group that looks at this layer finds none of them left.
    auto tweens = std::move(tweens_);
    tweens_.clear();
    for (auto& tween : tweens)
        tween.group->tweenInterrupted();
    explicit_.removeAll();
}

void CALayer::applyExplicit(const Running& running, CALayerPresentation& p, double now) const {
    auto* basic = dynamic_cast<const CABasicAnimation*>(running.animation.get());
    // Other kinds of animation change nothing here, and one with a begin time shows nothing before
    // it: added at 10 with begin time 0.5, it is skipped at 10.2 and has run for 0.1 s at 10.6.
    if (!basic || now < running.start) return;
    const std::string& keyPath = basic->keyPath();
    CAAnimationValue from = basic->fromValue();
    // The start comes from the snapshot taken when the animation was added, so it stays fixed
    // while the view changes; the missing end below is read from p afresh each time, with the
    // tweens and earlier animations already in it.
    if (std::holds_alternative<std::monostate>(from)) from = valueForKeyPath(running.fromState, keyPath);
    CAAnimationValue to = basic->toValue();
    if (std::holds_alternative<std::monostate>(to)) to = valueForKeyPath(p, keyPath);
    if (std::holds_alternative<std::monostate>(from) || std::holds_alternative<std::monostate>(to)) return;
    // Progress is clamped to the active span, so an animation kept on completion goes on showing
    // the value of its last moment.
    const double t = basic->progressAt(now - running.start);
    setKeyPath(p, keyPath, interpolate(from, to, t), basic->isAdditive());
}

// --- Presentation ---

CALayerPresentation CALayer::presentationLayer() const {
    CALayerPresentation p;
    p.position = view_.center();
    p.bounds = view_.bounds();
    p.anchorPoint = anchorPoint_;
    p.transform = view_.transform();
    p.opacity = view_.alpha();
    p.backgroundColor = view_.backgroundColor();
    if (tweens_.empty() && explicit_.empty()) return p;
    // The clock is read once so that all tweens and animations are shown at the same instant.
    const double now = RunLoop::main().now();
    for (const auto& tween : tweens_) {
        const double t = tween.group->progressAt(now);
        PropertyValue v;
        for (std::size_t i = 0; i < v.size(); ++i)
            v[i] = lerp(tween.from[i], tween.to[i], t);
        apply(tween.property, v, p);
    }
    // They apply in the order they were added: on the same key path a later one replaces the
    // earlier result, or adds to it when additive.
    for (const auto& running : explicit_.running())
        applyExplicit(running, p, now);
    return p;
}

void CALayer::addSublayer(const std::shared_ptr<CAStandaloneLayer>& layer) {
    addStandalone(layer, false);
}

void CALayer::insertSublayerBelowSubviews(const std::shared_ptr<CAStandaloneLayer>& layer) {
    addStandalone(layer, true);
}

void CALayer::insertSublayerBelow(const std::shared_ptr<CAStandaloneLayer>& layer, const UIView& subview) {
    if (!layer) return;
    addStandalone(layer, false);
    // This must follow addStandalone(), which clears belowView_. The subview has to be held by a
    // shared pointer, as shared_from_this() throws otherwise.
    layer->belowView_ = subview.shared_from_this();
}

void CALayer::addStandalone(const std::shared_ptr<CAStandaloneLayer>& layer, bool belowSubviews) {
    if (!layer) return;
    // Held here while it leaves its old layer, which may hold the last other reference.
    auto kept = layer;
    // Leaving the old place first, even when that is this same layer, keeps the sublayer from
    // being listed twice; adding it again moves it to the end.
    kept->removeFromSuperlayer();
    kept->superlayer_ = this;
    kept->belowSubviews_ = belowSubviews;
    // Clears the place left from an earlier insertSublayerBelow(), which would otherwise still
    // apply here.
    kept->belowView_.reset();
    sublayers_.push_back(std::move(kept));
}

void CALayer::removeSublayer(const CAStandaloneLayer* layer) {
    auto it = std::find_if(sublayers_.begin(), sublayers_.end(),
                           [&](const std::shared_ptr<CAStandaloneLayer>& s) { return s.get() == layer; });
    if (it == sublayers_.end()) return;
    (*it)->superlayer_ = nullptr;
    // This may destroy the sublayer, so the pointer back is cleared before it, and `layer` must
    // not be used after it.
    sublayers_.erase(it);
}

void CALayer::renderInContext(const CGContextRef& context) const {
    view_.drawHierarchy(context);
}

// --- View animation tweens ---

CALayer::PropertyValue CALayer::encode(Property property, const UIView& view) {
    // Takes the values set on the view, not those showing. During a linear fade from 0 to 1,
    // encode() gives an opacity of 1 halfway through, while presentationValue() gives 0.5.
    CALayerPresentation p;
    p.position = view.center();
    p.bounds = view.bounds();
    p.transform = view.transform();
    p.opacity = view.alpha();
    p.backgroundColor = view.backgroundColor();
    return read(property, p);
}

CALayer::PropertyValue CALayer::presentationValue(Property property) const {
    return read(property, presentationLayer());
}

// Keeps one tween per property. Each tween stored here is announced to its group once, and one
// dropped before its end reports tweenInterrupted() once; changing the target within the same
// group does neither and keeps the original start.
void CALayer::addTween(Property property, const PropertyValue& from, const PropertyValue& to,
                       const std::shared_ptr<UIViewAnimationGroup>& group) {
    PropertyValue target = to;
    // Angles from decompose() lie within -pi...pi, so a turn from 170 to -170 degrees would go
    // back through 340. Adding a full turn makes the target 190, a turn of 20 degrees to the same
    // end, since recompose() uses only the sine and cosine.
    if (property == Property::Transform) {
        // Turn the short way round.
        while (target[2] - from[2] > std::numbers::pi)
            target[2] -= 2 * std::numbers::pi;
        while (target[2] - from[2] < -std::numbers::pi)
            target[2] += 2 * std::numbers::pi;
    }
    auto it =
        std::find_if(tweens_.begin(), tweens_.end(), [&](const Tween& t) { return t.property == property; });
    if (it != tweens_.end()) {
        if (it->group == group) {
            it->to = target; // set twice in one block: the last value counts
            return;
        }
        // Erasing the tween drops its hold on the group, so a copy keeps the group alive for the
        // call. The call comes last because it may lead back into this layer, and `it` is no
        // longer valid by then.
        auto old = it->group;
        tweens_.erase(it);
        old->tweenInterrupted();
    }
    tweens_.push_back({property, from, target, group});
    // The view must be held by a shared pointer here, or shared_from_this() throws.
    group->addTween(view_.shared_from_this());
}

// The property jumps to the view's own value, unless an explicit animation covers it. As in
// addTween(), the tween is gone before its group hears of it.
void CALayer::stopTween(Property property) {
    auto it =
        std::find_if(tweens_.begin(), tweens_.end(), [&](const Tween& t) { return t.property == property; });
    if (it == tweens_.end()) return;
    auto group = it->group;
    tweens_.erase(it);
    group->tweenInterrupted();
}

// Drops the group's tweens without tweenInterrupted(), unlike the other ways out, so the group is
// not told that they were cut short.
void CALayer::finishTweens(const std::shared_ptr<UIViewAnimationGroup>& group) {
    std::erase_if(tweens_, [&](const Tween& t) { return t.group == group; });
}
