/*
 * Implements the base view: geometry, the subview tree, touches and first responder, layout,
 * drawing and animation blocks. Bounds, centre, transform, alpha and background colour pass
 * through willChangeAnimatable before the stored value changes; it records a tween when an enabled
 * animation context is open and otherwise stops the running one. Tree changes call the will-hooks,
 * edit the lists, then call the did-hooks. Drawing has two paths: renderContent pictures one view
 * alone, while drawLayer paints a whole subtree from presentation values. The stack of animation
 * contexts is shared by all views, so each push needs its pop.
 */
#include "platform/ui/UIView.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/CAStandaloneLayer.h"
#include "platform/ui/CATransition.h"
#include "platform/ui/UIGestureRecognizer.h"
#include "platform/ui/UIViewAnimationGroup.h"
#include "platform/ui/UIViewController.h"
#include "platform/ui/UIWindow.h"

namespace {

// One open animation block (or begin/commit pair, or performWithoutAnimation).
struct AnimationContext {
    // False only for performWithoutAnimation and for whatever is opened inside it;
    // willChangeAnimatable then sets values at once.
    bool enabled = true;
    double duration = 0.2;
    double delay = 0;
    CAMediaTimingFunction timing =
        CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionEaseInEaseOut);
    float repeatCount = 0;
    bool autoreverses = false;
    // Stays null until the first animated change or the end of the block asks for it.
    std::shared_ptr<UIViewAnimationGroup> group;
    // The begin/commit form.
    bool beginForm = false;
    std::string animationID;
    std::function<void(const std::string&)> willStart;
    std::function<void(const std::string&, bool)> didStop;

    // The group takes delay, duration, timing, repeat count and autoreverse as they are at the
    // first call. Changing those fields later has no effect on it, so the settings must come
    // before the first animated change of the block.
    const std::shared_ptr<UIViewAnimationGroup>& groupForChange() {
        if (!group)
            group =
                std::make_shared<UIViewAnimationGroup>(delay, duration, timing, repeatCount, autoreverses);
        return group;
    }
};

// The innermost context is at the back. There is one unlocked stack for the whole program, so
// animation blocks and view changes have to stay on one thread.
std::vector<AnimationContext>& contexts() {
    static std::vector<AnimationContext> stack;
    return stack;
}

// A global switch apart from the context stack: willChangeAnimatable needs both this flag and an
// enabled context before it records a tween.
bool& animationsEnabledFlag() {
    static bool enabled = true;
    return enabled;
}

// The pointer goes into the vector, so it holds only until the next context is pushed or popped.
AnimationContext* currentContext() {
    auto& stack = contexts();
    return stack.empty() ? nullptr : &stack.back();
}

// EaseInOut leaves the switch and shares the final return, which also serves a value outside the
// enumeration.
CAMediaTimingFunction curveTiming(UIViewAnimationCurve curve) {
    switch (curve) {
    case UIViewAnimationCurve::EaseIn:
        return CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionEaseIn);
    case UIViewAnimationCurve::EaseOut:
        return CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionEaseOut);
    case UIViewAnimationCurve::Linear:
        return CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionLinear);
    case UIViewAnimationCurve::EaseInOut:
        break;
    }
    return CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionEaseInEaseOut);
}

// Opens a block context; nested blocks inherit the outer duration and curve unless told otherwise.
AnimationContext makeContext(double duration, double delay, UIViewAnimationOptions options,
                             std::optional<CAMediaTimingFunction> timing) {
    AnimationContext context;
    context.duration = duration;
    context.delay = delay;
    // Bits 16 and 17 of the options hold the curve. An explicit timing, such as the spring of the
    // damped animation, wins over them.
    context.timing = timing ? *timing : curveTiming(UIViewAnimationCurve((options >> 16) & 3));
    if (auto* outer = currentContext(); outer && !outer->enabled) {
        context.enabled = false; // nothing animates inside performWithoutAnimation
    } else if (outer) {
        // Duration and curve are inherited separately, and the delay is not inherited at all. A
        // block of 0.5 s inside one of 1 s therefore runs for 1 s unless it sets the override
        // option.
        if (!(options & UIViewAnimationOptionOverrideInheritedDuration)) context.duration = outer->duration;
        // An explicit timing is kept even in a nested block; only a curve taken from the option
        // bits gives way to the outer one.
        if (!(options & UIViewAnimationOptionOverrideInheritedCurve) && !timing)
            context.timing = outer->timing;
    }
    if (options & UIViewAnimationOptionRepeat) context.repeatCount = HUGE_REPEAT_COUNT;
    context.autoreverses = (options & UIViewAnimationOptionAutoreverse) != 0;
    return context;
}

// Runs the changes with the context on top of the stack, so that the setters called by the block
// find it through currentContext, then starts the group they filled.
void runBlock(AnimationContext context, const std::function<void()>& animations,
              std::function<void(bool)> completion) {
    contexts().push_back(std::move(context));
    if (animations) animations();
    // Read back from the stack and not through a reference kept from before: nested blocks push
    // onto the same vector, which may move its elements.
    AnimationContext done = std::move(contexts().back());
    // Popped before the commit, so anything the commit sets off no longer adds its changes to this
    // group.
    contexts().pop_back();
    // A block that changed nothing animatable gets its group here, so the completion still has
    // something to hang on.
    auto group = done.groupForChange();
    group->setCompletion(std::move(completion));
    group->commit();
}

CGPath roundedBoundsPath(CGRect rect, CGFloat radius) {
    if (radius <= 0) return CGPathCreateWithRect(rect);
    // A radius beyond half the shorter side would make the corners overlap. For a rectangle of 100
    // by 20 a radius of 30 becomes 10, which gives a capsule.
    radius = std::min({radius, rect.size.width / 2, rect.size.height / 2});
    return CGPathCreateWithRoundedRect(rect, radius, radius);
}

} // namespace

// Places content of a given size in bounds. The scaling modes choose a new size; the others keep
// the content's own size and choose only the origin, so large content hangs over the edges.
CGRect UIViewContentModeRect(UIViewContentMode mode, CGSize content, CGRect bounds) {
    const CGFloat bw = bounds.size.width, bh = bounds.size.height;
    const CGFloat cw = content.width, ch = content.height;
    CGRect r{bounds.origin, content};
    switch (mode) {
    case UIViewContentMode::ScaleToFill:
    case UIViewContentMode::Redraw:
        return bounds;
    case UIViewContentMode::ScaleAspectFit:
    case UIViewContentMode::ScaleAspectFill: {
        // Empty content has no aspect ratio, and the divisions below would be by zero.
        if (cw <= 0 || ch <= 0) return bounds;
        const CGFloat sx = bw / cw, sy = bh / ch;
        // Content of 200 by 100 in bounds of 100 by 100 has the scales 0.5 and 1. Fit takes 0.5
        // and gives 100 by 50 at y 25; fill takes 1 and gives 200 by 100 at x -50.
        const CGFloat s = mode == UIViewContentMode::ScaleAspectFit ? std::min(sx, sy) : std::max(sx, sy);
        r.size = {cw * s, ch * s};
        r.origin = {bounds.origin.x + (bw - r.size.width) / 2, bounds.origin.y + (bh - r.size.height) / 2};
        return r;
    }
    default:
        break;
    }
    const CGFloat left = bounds.origin.x, top = bounds.origin.y;
    // The origin that leaves equal room on both sides: content 40 wide in bounds 100 wide starts
    // at 30, and at 60 when it is aligned right. Wider content gives a negative offset.
    const CGFloat midX = left + (bw - cw) / 2, midY = top + (bh - ch) / 2;
    const CGFloat right = left + bw - cw, bottom = top + bh - ch;
    switch (mode) {
    case UIViewContentMode::Center:
        r.origin = {midX, midY};
        break;
    case UIViewContentMode::Top:
        r.origin = {midX, top};
        break;
    case UIViewContentMode::Bottom:
        r.origin = {midX, bottom};
        break;
    case UIViewContentMode::Left:
        r.origin = {left, midY};
        break;
    case UIViewContentMode::Right:
        r.origin = {right, midY};
        break;
    case UIViewContentMode::TopLeft:
        r.origin = {left, top};
        break;
    case UIViewContentMode::TopRight:
        r.origin = {right, top};
        break;
    case UIViewContentMode::BottomLeft:
        r.origin = {left, bottom};
        break;
    case UIViewContentMode::BottomRight:
        r.origin = {right, bottom};
        break;
    default:
        break;
    }
    return r;
}

UIView::UIView() = default;

UIView::~UIView() {
    // Running animations end here; their completions hear that they did not finish.
    if (layer_) layer_->removeAllAnimations();
    // Others may share ownership of a recognizer and keep it longer than the view, so its link
    // back must be cleared.
    for (const auto& recognizer : recognizers_)
        recognizer->setViewInternal(nullptr);
}

// The frame is set after make_shared, not in the constructor, because weak_from_this gives nothing
// until a shared pointer owns the view.
std::shared_ptr<UIView> UIView::create(CGRect frame) {
    auto view = std::make_shared<UIView>();
    view->initWithFrame(frame);
    return view;
}

void UIView::initWithFrame(CGRect frame) {
    setFrame(frame);
}

// --- Geometry ---

CGRect UIView::frame() const {
    // The frame is not stored but worked out from bounds, centre, anchor and transform. Without a
    // layer the anchor is the middle, so that asking for the frame doesn't create a layer.
    const CGPoint anchor = layer_ ? layer_->anchorPoint() : CGPoint{0.5, 0.5};
    // The rectangle is laid around the anchor at the origin, transformed there and then moved to
    // the centre. With a size of 100 by 40 and centre (70, 50) the frame is (20, 30, 100, 40). The
    // origin of the bounds plays no part.
    CGRect r{{-anchor.x * bounds_.size.width, -anchor.y * bounds_.size.height}, bounds_.size};
    if (!CGAffineTransformIsIdentity(transform_)) r = CGRectApplyAffineTransform(r, transform_);
    return CGRectOffset(r, center_.x, center_.y);
}

// Stores nothing itself: the work goes to setBounds and setCenter, so a frame change animates as
// two properties and a change of size reaches the subviews.
void UIView::setFrame(CGRect frame) {
    frame = CGRectStandardize(frame);
    const CGPoint anchor = layer_ ? layer_->anchorPoint() : CGPoint{0.5, 0.5};
    if (CGAffineTransformIsIdentity(transform_)) {
        // The bounds origin is kept, so a scrolled view stays scrolled when it gets a new frame.
        setBounds({bounds_.origin, frame.size});
        setCenter(
            {frame.origin.x + anchor.x * frame.size.width, frame.origin.y + anchor.y * frame.size.height});
    } else {
        // The platform leaves this undefined; the transformed view is centred on the new frame.
        const CGRect current = this->frame();
        // Only the distance between the two midpoints is used. The size of the new frame is
        // ignored and the bounds stay as they are.
        setCenter({center_.x + CGRectGetMidX(frame) - CGRectGetMidX(current),
                   center_.y + CGRectGetMidY(frame) - CGRectGetMidY(current)});
    }
}

void UIView::setBounds(CGRect bounds) {
    if (bounds == bounds_) return;
    // Must come before bounds_ is written, because the tween starts from the value shown now and,
    // with no tween running, that comes from the view.
    willChangeAnimatable(CALayer::Property::Bounds,
                         {bounds.origin.x, bounds.origin.y, bounds.size.width, bounds.size.height, 0, 0});
    const CGSize oldSize = bounds_.size;
    bounds_ = bounds;
    // Called with the new bounds already stored. A change of origin alone, as in scrolling, needs
    // no layout or autoresizing.
    if (oldSize != bounds_.size) boundsSizeChanged(oldSize);
}

void UIView::setCenter(CGPoint center) {
    if (center == center_) return;
    willChangeAnimatable(CALayer::Property::Position, {center.x, center.y, 0, 0, 0, 0});
    center_ = center;
}

void UIView::setTransform(CGAffineTransform transform) {
    if (transform == transform_) return;
    const CGAffineTransform old = transform_;
    transform_ = transform;
    // The encoder takes a view and not a transform, so the new transform is put in for the call.
    // The old one goes back before willChangeAnimatable, which must still see the value shown
    // until now.
    auto value = CALayer::encode(CALayer::Property::Transform, *this);
    transform_ = old;
    willChangeAnimatable(CALayer::Property::Transform, value);
    transform_ = transform;
}

// Takes the new value before the setter stores it. The setters return early on an equal value, so
// setting the same value again neither starts nor stops a tween.
void UIView::willChangeAnimatable(CALayer::Property property, const CALayer::PropertyValue& newValue) {
    AnimationContext* context = currentContext();
    if (context && context->enabled && animationsEnabledFlag()) {
        // The lock fails while no shared pointer owns the view, as during construction and
        // destruction; the change is then made without animation.
        auto self = weak_from_this().lock();
        if (self) {
            CALayer& l = layer();
            // Starts from the presentation value and not the stored one, so a change made in the
            // middle of an animation goes on from what is on screen without a jump.
            l.addTween(property, l.presentationValue(property), newValue, context->groupForChange());
            return;
        }
    }
    // An older tween would keep showing its own values over the one about to be stored.
    if (layer_) layer_->stopTween(property);
}

// Maps a point of this view's bounds space to the superview. With bounds origin (0, 50), size 100
// by 200 and centre (50, 100), the point (10, 60) goes to (-40, -90) around the anchor and then to
// (10, 10).
CGAffineTransform UIView::transformToSuperview() const {
    const CGPoint anchor = layer_ ? layer_->anchorPoint() : CGPoint{0.5, 0.5};
    const CGAffineTransform toAnchor =
        CGAffineTransformMakeTranslation(-bounds_.origin.x - anchor.x * bounds_.size.width,
                                         -bounds_.origin.y - anchor.y * bounds_.size.height);
    return CGAffineTransformConcat(CGAffineTransformConcat(toAnchor, transform_),
                                   CGAffineTransformMakeTranslation(center_.x, center_.y));
}

// --- Appearance ---

void UIView::setAlpha(CGFloat alpha) {
    // Clamped before the comparison, so setting 1.5 on an opaque view counts as no change.
    alpha = std::clamp<CGFloat>(alpha, 0, 1);
    if (alpha == alpha_) return;
    willChangeAnimatable(CALayer::Property::Opacity, {alpha, 0, 0, 0, 0, 0});
    alpha_ = alpha;
}

void UIView::setHidden(bool hidden) {
    hidden_ = hidden;
}

void UIView::setBackgroundColor(UIColor color) {
    if (color == backgroundColor_) return;
    willChangeAnimatable(CALayer::Property::BackgroundColor,
                         {color.red(), color.green(), color.blue(), color.alpha(), 0, 0});
    backgroundColor_ = color;
}

void UIView::setBackgroundPatternImage(std::shared_ptr<UIImage> image) {
    backgroundPattern_ = std::move(image);
}

void UIView::setContentMode(UIViewContentMode mode) {
    if (mode == contentMode_) return;
    contentMode_ = mode;
    contentChanged();
}

CGFloat UIView::contentScaleFactor() const {
    // Zero or less means that the view has no scale of its own and follows the default at the time
    // of the call.
    return contentScaleFactor_ > 0 ? contentScaleFactor_ : UIGraphicsGetDefaultScale();
}

// The nearest colour set on the view or an ancestor wins; if there is none, a standard blue is
// given.
UIColor UIView::tintColor() const {
    for (const UIView* v = this; v; v = v->superview_.lock().get()) {
        if (v->tintColor_) return *v->tintColor_;
    }
    return UIColor(0, 122.0 / 255, 1, 1);
}

void UIView::setTintColor(std::optional<UIColor> color) {
    tintColor_ = color;
    std::vector<UIView*> stack{this};
    while (!stack.empty()) {
        UIView* v = stack.back();
        stack.pop_back();
        // A descendant with its own colour doesn't inherit this one, and neither does anything
        // below it, so the whole branch is skipped.
        if (v != this && v->tintColor_) continue;
        // Called before the children are collected, so subviews that the hook adds are told as
        // well.
        v->tintColorDidChange();
        for (const auto& sub : v->subviews_)
            stack.push_back(sub.get());
    }
}

std::unique_ptr<CALayer> UIView::makeLayer() const {
    return std::make_unique<CALayer>(const_cast<UIView&>(*this));
}

CALayer& UIView::layer() const {
    // Layers are made on first use, even from const methods. Code that only reads a layer setting
    // tests layer_ first, to spare plain views a layer.
    if (!layer_) layer_ = makeLayer();
    return *layer_;
}

// Depth first with the view itself before its subviews, so with duplicate tags the first in that
// order is returned.
std::shared_ptr<UIView> UIView::viewWithTag(int tag) {
    if (tag_ == tag) return shared_from_this();
    for (const auto& sub : subviews_) {
        if (auto found = sub->viewWithTag(tag)) return found;
    }
    return nullptr;
}

// --- Hierarchy ---

UIWindow* UIView::windowPtr() const {
    // The walk starts at the view itself, so a window is its own window.
    for (const UIView* v = this; v;) {
        if (auto* w = dynamic_cast<const UIWindow*>(v)) return const_cast<UIWindow*>(w);
        // The locked pointer keeps the parent alive while the loop moves on to it.
        auto super = v->superview_.lock();
        v = super.get();
    }
    return nullptr;
}

std::shared_ptr<UIWindow> UIView::window() const {
    UIWindow* w = windowPtr();
    if (!w) return nullptr;
    return std::static_pointer_cast<UIWindow>(w->weak_from_this().lock());
}

void UIView::addSubview(const std::shared_ptr<UIView>& view) {
    if (!view) return;
    // A view that is already a child only changes its place, without any of the move hooks.
    if (view->superview().get() == this) {
        bringSubviewToFront(view);
        return;
    }
    insertSubview(view, subviews_.size());
}

void UIView::insertSubview(const std::shared_ptr<UIView>& view, std::size_t index) {
    if (!view) return;
    // The second test asks whether this view lies below the one to be added. Adding it would close
    // a cycle, and the loops that walk the tree up or down would not end.
    if (view.get() == this || isDescendantOfView(view.get())) {
        TLOG_ERROR("Can't add a view as a subview of itself or of its own subview");
        return;
    }
    auto oldSuper = view->superview();
    if (oldSuper.get() == this) {
        auto it = std::find(subviews_.begin(), subviews_.end(), view);
        subviews_.erase(it);
        // The index counts places after the removal, and one past the end is cut to the end. The
        // two sibling methods below rely on this.
        subviews_.insert(subviews_.begin() + std::min(index, subviews_.size()), view);
        return;
    }
    // Keeps the view alive while it is in neither list of subviews.
    auto keep = view;
    UIWindow* oldWindow = view->windowPtr();
    UIWindow* newWindow = windowPtr();
    view->willMoveToSuperview(this);
    // The will-hooks run while the view still hangs in its old place, so they can see the window
    // and superview it is leaving.
    if (oldWindow != newWindow) view->moveToWindow(oldWindow, newWindow);
    if (oldSuper) oldSuper->detachSubview(view);
    // The limit is taken from the list as it is now, since the hooks above may have changed it.
    subviews_.insert(subviews_.begin() + std::min(index, subviews_.size()), view);
    view->superview_ = weak_from_this();
    // The did-hooks run only after both the list and superview_ are set, so window() gives the new
    // window inside them. A move within one window skips the window hooks.
    if (oldWindow != newWindow) {
        std::vector<UIView*> stack{view.get()};
        while (!stack.empty()) {
            UIView* v = stack.back();
            stack.pop_back();
            v->didMoveToWindow();
            // Pushed in reverse so that the stack hands out the subviews in list order, each
            // parent before its children.
            for (auto it = v->subviews_.rbegin(); it != v->subviews_.rend(); ++it)
                stack.push_back(it->get());
        }
    }
    view->didMoveToSuperview();
    didAddSubview(view.get());
    // Has to follow the attachment: setNeedsLayout finds the window by walking up and can schedule
    // nothing without one.
    view->setNeedsLayout();
    setNeedsLayout();
}

void UIView::insertSubviewAbove(const std::shared_ptr<UIView>& view, const std::shared_ptr<UIView>& sibling) {
    auto it = std::find(subviews_.begin(), subviews_.end(), sibling);
    if (it == subviews_.end()) return addSubview(view);
    std::size_t index = std::size_t(it - subviews_.begin()) + 1;
    // Moving a view that is already below the sibling shifts the sibling down by one.
    auto own = std::find(subviews_.begin(), subviews_.end(), view);
    // In [A, B, C], putting A above B starts with index 2. Taking A out first leaves [B, C], so
    // the index drops to 1 and the result is [B, A, C].
    if (own != subviews_.end() && own < it) --index;
    insertSubview(view, index);
}

void UIView::insertSubviewBelow(const std::shared_ptr<UIView>& view, const std::shared_ptr<UIView>& sibling) {
    auto it = std::find(subviews_.begin(), subviews_.end(), sibling);
    if (it == subviews_.end()) return addSubview(view);
    std::size_t index = std::size_t(it - subviews_.begin());
    auto own = std::find(subviews_.begin(), subviews_.end(), view);
    // In [A, B, C], putting A below C starts with index 2. With A taken out C stands at 1, so
    // index 1 gives [B, A, C].
    if (own != subviews_.end() && own < it) --index;
    insertSubview(view, index);
}

void UIView::bringSubviewToFront(const std::shared_ptr<UIView>& view) {
    auto it = std::find(subviews_.begin(), subviews_.end(), view);
    if (it == subviews_.end()) return;
    // Turns only the part from the view to the end, so the others keep their order: B brought
    // forward in [A, B, C, D] gives [A, C, D, B].
    std::rotate(it, it + 1, subviews_.end());
}

void UIView::sendSubviewToBack(const std::shared_ptr<UIView>& view) {
    auto it = std::find(subviews_.begin(), subviews_.end(), view);
    if (it == subviews_.end()) return;
    // The mirror image: C sent back in [A, B, C, D] gives [C, A, B, D].
    std::rotate(subviews_.begin(), it, it + 1);
}

void UIView::exchangeSubviewAtIndex(std::size_t index1, std::size_t index2) {
    if (index1 >= subviews_.size() || index2 >= subviews_.size()) {
        TLOG_ERROR("exchangeSubviewAtIndex: index out of range ({}, {}) of {}", index1, index2,
                   subviews_.size());
        return;
    }
    std::swap(subviews_[index1], subviews_[index2]);
}

// The old parent's half of a move. The view's own hooks and its superview_ are left to
// insertSubview, which is about to set a new parent.
void UIView::detachSubview(const std::shared_ptr<UIView>& view) {
    willRemoveSubview(view.get());
    auto it = std::find(subviews_.begin(), subviews_.end(), view);
    if (it != subviews_.end()) subviews_.erase(it);
}

void UIView::removeFromSuperview() {
    auto super = superview();
    if (!super) return;
    // The parent's list may hold the last reference, and the hooks below still need the view once
    // it is erased from there.
    auto self = shared_from_this();
    UIWindow* oldWindow = windowPtr();
    super->willRemoveSubview(this);
    willMoveToSuperview(nullptr);
    if (oldWindow) moveToWindow(oldWindow, nullptr);
    // Looked up only after the will-hooks, which could have changed the list and made an earlier
    // iterator invalid.
    auto it = std::find(super->subviews_.begin(), super->subviews_.end(), self);
    if (it != super->subviews_.end()) super->subviews_.erase(it);
    // Cleared before the did-hooks, so window() and superview() already give null inside them.
    superview_.reset();
    if (oldWindow) {
        std::vector<UIView*> stack{this};
        while (!stack.empty()) {
            UIView* v = stack.back();
            stack.pop_back();
            v->didMoveToWindow();
            for (auto sub = v->subviews_.rbegin(); sub != v->subviews_.rend(); ++sub)
                stack.push_back(sub->get());
        }
    }
    didMoveToSuperview();
}

void UIView::moveToWindow(UIWindow* oldWindow, UIWindow* newWindow) {
    // The window hears of it first, while the subtree is still attached and can be walked up to
    // it.
    if (oldWindow) oldWindow->subtreeLeaving(this);
    std::vector<UIView*> stack{this};
    while (!stack.empty()) {
        UIView* v = stack.back();
        stack.pop_back();
        v->willMoveToWindow(newWindow);
        for (auto it = v->subviews_.rbegin(); it != v->subviews_.rend(); ++it)
            stack.push_back(it->get());
    }
}

// A view counts as its own descendant, which endEditing uses when the view itself is the first
// responder.
bool UIView::isDescendantOfView(const UIView* view) const {
    if (!view) return false;
    for (const UIView* v = this; v;) {
        if (v == view) return true;
        auto super = v->superview_.lock();
        v = super.get();
    }
    return false;
}

// --- Touches ---

std::shared_ptr<UIView> UIView::hitTest(CGPoint point, const UIEvent* event) {
    // These tests shut out the whole subtree. They read the stored alpha, so a view fading to 0
    // stops taking touches when the fade begins, not when it ends.
    if (hidden_ || !userInteractionEnabled_ || alpha_ <= 0.01) return nullptr;
    // Subviews that hang outside the bounds can't be hit there, even though they may be drawn.
    if (!pointInside(point, event)) return nullptr;
    // A copy, since an overridden hitTest or pointInside could change the list during the loop.
    const auto subviews = subviews_;
    // The last subview is drawn on top, so it is asked first.
    for (auto it = subviews.rbegin(); it != subviews.rend(); ++it) {
        const auto& sub = *it;
        const CGPoint local =
            CGPointApplyAffineTransform(point, CGAffineTransformInvert(sub->transformToSuperview()));
        if (auto hit = sub->hitTest(local, event)) return hit;
    }
    return shared_from_this();
}

bool UIView::pointInside(CGPoint point, const UIEvent*) const {
    // The left and top edges belong to the view, the right and bottom ones don't. Of two views
    // meeting at x 100, only the right one gets a touch there.
    return point.x >= bounds_.origin.x && point.y >= bounds_.origin.y &&
           point.x < bounds_.origin.x + bounds_.size.width &&
           point.y < bounds_.origin.y + bounds_.size.height;
}

void UIView::addGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer) {
    if (!recognizer) return;
    // A recognizer has one view at a time. It leaves the old one first, because that removal sets
    // its view to null and would undo the link made below.
    if (auto old = recognizer->view(); old && old.get() != this) old->removeGestureRecognizer(recognizer);
    if (std::find(recognizers_.begin(), recognizers_.end(), recognizer) != recognizers_.end()) return;
    recognizers_.push_back(recognizer);
    recognizer->setViewInternal(this);
}

void UIView::removeGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer) {
    auto it = std::find(recognizers_.begin(), recognizers_.end(), recognizer);
    if (it == recognizers_.end()) return;
    // The argument may refer to the very element that is erased, and the list may hold the last
    // reference.
    auto keep = *it;
    recognizers_.erase(it);
    keep->setViewInternal(nullptr);
}

bool UIView::gestureRecognizerShouldBegin(UIGestureRecognizer&) {
    return true;
}

UIResponder* UIView::nextResponder() const {
    // A controller stands between its view and the superview in the chain.
    if (viewController_) return viewController_;
    return superview_.lock().get();
}

bool UIView::becomeFirstResponder() {
    if (isFirstResponder()) return true;
    if (!canBecomeFirstResponder()) return false;
    auto w = window();
    if (!w) return false;
    if (auto current = w->firstResponder()) {
        // The current responder may refuse, and then nothing has changed. The new one is set only
        // after the old one has let go.
        if (!current->resignFirstResponder()) return false;
    }
    w->setFirstResponder(shared_from_this());
    return true;
}

bool UIView::resignFirstResponder() {
    // Only the actual first responder is cleared, so resigning by another view doesn't disturb it;
    // the answer is true in both cases.
    if (auto w = window(); w && w->firstResponder().get() == this) w->setFirstResponder(nullptr);
    return true;
}

bool UIView::isFirstResponder() const {
    auto w = window();
    return w && w->firstResponder().get() == this;
}

// True means that nothing in this subtree is first responder any more, including when nothing was.
// With force, a responder that refuses is dropped without its consent.
bool UIView::endEditing(bool force) {
    auto w = window();
    if (!w) return true;
    auto responder = w->firstResponder();
    if (!responder || !responder->isDescendantOfView(this)) return true;
    if (responder->resignFirstResponder()) return true;
    if (force) {
        w->setFirstResponder(nullptr);
        return true;
    }
    return false;
}

// --- Coordinates ---

CGPoint UIView::convertPointToWindow(CGPoint point) const {
    for (const UIView* v = this; v;) {
        // Window coordinates are those inside the window, so its own position and transform are
        // left out. Without a window the walk ends in the space around the topmost view.
        if (dynamic_cast<const UIWindow*>(v)) break;
        point = CGPointApplyAffineTransform(point, v->transformToSuperview());
        auto super = v->superview_.lock();
        v = super.get();
    }
    return point;
}

// The way down can't be found from the top, so the ancestors are collected on the way up and their
// inverses applied from the outermost in. With A at (10, 10) and B at (5, 5) in A, window point
// (20, 20) becomes (10, 10) and then (5, 5).
CGPoint UIView::convertPointFromWindow(CGPoint point) const {
    std::vector<const UIView*> chain;
    for (const UIView* v = this; v;) {
        if (dynamic_cast<const UIWindow*>(v)) break;
        chain.push_back(v);
        auto super = v->superview_.lock();
        v = super.get();
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        point = CGPointApplyAffineTransform(point, CGAffineTransformInvert((*it)->transformToSuperview()));
    return point;
}

// Window space is the meeting point of both views, so the result has a meaning only if they are in
// the same tree.
CGPoint UIView::convertPointToView(CGPoint point, const UIView* view) const {
    const CGPoint inWindow = convertPointToWindow(point);
    return view ? view->convertPointFromWindow(inWindow) : inWindow;
}

CGPoint UIView::convertPointFromView(CGPoint point, const UIView* view) const {
    const CGPoint inWindow = view ? view->convertPointToWindow(point) : point;
    return convertPointFromWindow(inWindow);
}

// Converts the four corners and returns the upright box around them. Under a rotation of 90
// degrees 100 by 50 becomes 50 by 100; at other angles the box is larger than the shape, so
// converting back doesn't restore the original.
CGRect UIView::convertRectToView(CGRect rect, const UIView* view) const {
    rect = CGRectStandardize(rect);
    const CGPoint corners[4] = {rect.origin,
                                {rect.origin.x + rect.size.width, rect.origin.y},
                                {rect.origin.x, rect.origin.y + rect.size.height},
                                {rect.origin.x + rect.size.width, rect.origin.y + rect.size.height}};
    // Infinite starting values let the first corner set all four limits.
    CGFloat minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (const CGPoint& c : corners) {
        const CGPoint p = convertPointToView(c, view);
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
    return {{minX, minY}, {maxX - minX, maxY - minY}};
}

// The same corner method in the other direction, so a rotated view gives an enclosing box here
// too.
CGRect UIView::convertRectFromView(CGRect rect, const UIView* view) const {
    rect = CGRectStandardize(rect);
    const CGPoint corners[4] = {rect.origin,
                                {rect.origin.x + rect.size.width, rect.origin.y},
                                {rect.origin.x, rect.origin.y + rect.size.height},
                                {rect.origin.x + rect.size.width, rect.origin.y + rect.size.height}};
    CGFloat minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (const CGPoint& c : corners) {
        const CGPoint p = convertPointFromView(c, view);
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
    return {{minX, minY}, {maxX - minX, maxY - minY}};
}

// --- Layout ---

void UIView::layoutSubviews() {}

void UIView::setNeedsLayout() {
    needsLayout_ = true;
    // Outside a window only the flag is set; it waits until layoutIfNeeded is called on the view
    // or an ancestor.
    if (auto* w = windowPtr()) w->scheduleLayout();
}

void UIView::layoutIfNeeded() {
    // The layout hooks may remove this view from its parent, which could otherwise destroy it
    // during the call.
    auto keep = weak_from_this().lock();
    if (needsLayout_) {
        // Cleared before the hooks, so a setNeedsLayout made during layout is kept for the next
        // pass.
        needsLayout_ = false;
        if (viewController_) viewController_->viewWillLayoutSubviews();
        layoutSubviews();
        if (viewController_) viewController_->viewDidLayoutSubviews();
    }
    const auto subviews = subviews_;
    // Goes down even when this view needed nothing, because a descendant may be flagged. Parents
    // come first, since their layout sets the sizes the children work with.
    for (const auto& sub : subviews)
        sub->layoutIfNeeded();
}

CGSize UIView::sizeThatFits(CGSize) const {
    // The base answer is the present size, with which sizeToFit changes nothing.
    return bounds_.size;
}

void UIView::sizeToFit() {
    const CGSize size = sizeThatFits(bounds_.size);
    const CGRect f = frame();
    // The frame's origin stays, so the view grows or shrinks at its right and bottom edges.
    setFrame({f.origin, size});
}

void UIView::boundsSizeChanged(CGSize oldSize) {
    setNeedsLayout();
    contentChanged();
    if (!autoresizesSubviews_) return;
    const CGSize newSize = bounds_.size;
    const auto subviews = subviews_;
    for (const auto& sub : subviews) {
        // A subview without a mask keeps its frame, and so its distance from the top left.
        const UIViewAutoresizing mask = sub->autoresizingMask_;
        if (mask == UIViewAutoresizingNone) continue;
        CGRect f = sub->frame();
        // Each axis shares its change among its flexible parts in proportion to their sizes.
        auto resize = [](CGFloat oldTotal, CGFloat delta, bool flexLead, bool flexSize, bool flexTrail,
                         CGFloat& origin, CGFloat& length) {
            // Measured against the old size, since bounds_ already holds the new one.
            const CGFloat lead = origin, trail = oldTotal - origin - length;
            const int count = int(flexLead) + int(flexSize) + int(flexTrail);
            if (count == 0 || delta == 0) return;
            CGFloat total = (flexLead ? lead : 0) + (flexSize ? length : 0) + (flexTrail ? trail : 0);
            // When the parent grows from 300 to 400, a subview at 50 that is 100 wide with
            // flexible width and right margin shares 100 over 100 + 150. The width gets 40 and the
            // margin 60. If all flexible parts are zero, they share equally.
            auto share = [&](CGFloat part) { return total > 0 ? delta * part / total : delta / count; };
            const CGFloat dLead = flexLead ? share(lead) : 0;
            const CGFloat dSize = flexSize ? share(length) : 0;
            origin += dLead;
            // The trailing margin isn't stored; it is what remains. The length stops at zero when
            // the parent shrinks further than the subview can.
            length = std::max<CGFloat>(0, length + dSize);
        };
        resize(oldSize.width, newSize.width - oldSize.width, mask & UIViewAutoresizingFlexibleLeftMargin,
               mask & UIViewAutoresizingFlexibleWidth, mask & UIViewAutoresizingFlexibleRightMargin,
               f.origin.x, f.size.width);
        resize(oldSize.height, newSize.height - oldSize.height, mask & UIViewAutoresizingFlexibleTopMargin,
               mask & UIViewAutoresizingFlexibleHeight, mask & UIViewAutoresizingFlexibleBottomMargin,
               f.origin.y, f.size.height);
        // Passes through the animated setters, so inside an animation block the subviews resize
        // together with the parent.
        sub->setFrame(f);
    }
}

// --- Drawing ---

void UIView::drawRect(CGRect) {
    // Tells renderContent, which clears the flag beforehand, that nothing was drawn. An override
    // that doesn't call this one counts as having drawn.
    drawsNothing_ = true;
}

void UIView::setNeedsDisplay() {
    contentChanged();
}

void UIView::setNeedsDisplayInRect(CGRect rect) {
    rect = CGRectStandardize(rect);
    if (CGRectIsNull(rect) || CGRectIsEmpty(rect)) return;
    // From here on the view holds on to its bitmap, so that a later change can repaint a part of
    // it. needsWholeRedraw_ is left alone; setting it would defeat the partial repaint.
    keepsRaster_ = true;
    dirtyRect_ = CGRectUnion(dirtyRect_, rect);
    ++contentVersion_;
}

void UIView::contentChanged() {
    // Rules out the partial repaint in redrawKeptRaster, so the next picture is drawn from the
    // start.
    needsWholeRedraw_ = true;
    ++contentVersion_;
}

// Repaints only the dirty part of the kept bitmap. False means that the bitmap doesn't fit the
// present state and renderContent must draw everything; true also covers the case where nothing
// visible was dirty.
bool UIView::redrawKeptRaster(CGFloat scale) {
    if (!keptRaster_ || needsWholeRedraw_ || keptRaster_->scale() != scale || keptRasterBounds_ != bounds_)
        return false;
    CGRect dirty = CGRectIntersection(dirtyRect_, bounds_);
    dirtyRect_ = CGRectNull;
    if (CGRectIsNull(dirty) || CGRectIsEmpty(dirty)) return true;
    // Whole pixels: a clip edge through a pixel would clear it partly and draw it partly, leaving a seam.
    const CGRect pixels = CGRectIntegral(CGRectMake((dirty.origin.x - bounds_.origin.x) * scale,
                                                    (dirty.origin.y - bounds_.origin.y) * scale,
                                                    dirty.size.width * scale, dirty.size.height * scale));
    // At scale 2 a dirty span from 10.3 to 15.3 points is 20.6 to 30.6 pixels, widened to 20 to
    // 31, and comes back as 10 to 15.5 points.
    dirty = CGRectMake(pixels.origin.x / scale + bounds_.origin.x, pixels.origin.y / scale + bounds_.origin.y,
                       pixels.size.width / scale, pixels.size.height / scale);
    const CGContextRef& context = keptRaster_;
    CGContextSaveGState(context);
    CGContextTranslateCTM(context, -bounds_.origin.x, -bounds_.origin.y);
    CGContextClipToRect(context, dirty);
    // The old pixels must go first, or they would show through wherever the new drawing is
    // transparent.
    CGContextClearRect(context, dirty);
    const auto& contents = layer_ ? layer_->contents() : nullptr;
    if (contents) CGContextDrawImage(context, bounds_, contents);
    // drawRect finds its target through the current context, which is this bitmap until the pop.
    UIGraphicsPushContext(context);
    drawRect(dirty);
    UIGraphicsPopContext();
    CGContextRestoreGState(context);
    return true;
}

// Pictures the layer contents and the view's own drawing, without background, border or subviews.
// Null means that there is nothing to show.
std::shared_ptr<UIImage> UIView::renderContent(CGFloat scale) {
    if (bounds_.size.width <= 0 || bounds_.size.height <= 0) return nullptr;
    if (scale <= 0) scale = contentScaleFactor();
    drawsNothing_ = false;
    if (keepsRaster_ && redrawKeptRaster(scale))
        return UIImage::imageWithImage(CGBitmapContextCreateImage(keptRaster_), scale,
                                       UIImageOrientation::Up);
    // The bitmap is made only when the drawing asks for it: most views of a screen are containers that
    // draw nothing, and clearing a large bitmap for them would cost more than all the rest.
    const auto& contents = layer_ ? layer_->contents() : nullptr;
    const CGRect bounds = bounds_;
    const bool begun =
        UIGraphicsBeginDeferredImageContext(bounds.size, false, scale, [&](const CGContextRef& made) {
            CGContextSaveGState(made);
            CGContextTranslateCTM(made, -bounds.origin.x, -bounds.origin.y);
            if (contents) CGContextDrawImage(made, bounds, contents);
        });
    if (!begun) return nullptr;
    if (contents || keepsRaster_) {
        // Asking for the current context is what creates the deferred bitmap. Contents and a kept
        // raster need it even if drawRect draws nothing.
        if (!UIGraphicsGetCurrentContext()) {
            UIGraphicsEndImageContext();
            return nullptr;
        }
    }
    drawRect(bounds_);
    // Tested before the context is fetched, because fetching it would create the bitmap this is
    // meant to avoid.
    const bool made = UIGraphicsCurrentImageContextIsMade();
    CGContextRef context = made ? UIGraphicsGetCurrentContext() : nullptr;
    // Takes back the shift by the bounds origin. redrawKeptRaster applies its own shift to a kept
    // bitmap, and the two would otherwise add up.
    if (context) CGContextRestoreGState(context);
    // A view that drew nothing has no picture to copy out: most views of a screen are such containers.
    const bool blank = !context || (drawsNothing_ && !contents);
    std::shared_ptr<UIImage> image;
    if (blank) {
        UIGraphicsEndImageContext();
    } else if (keepsRaster_) {
        // Here the context lives on as the kept raster, so the image is taken while it stays
        // intact; the other branch gives its context away.
        image = UIGraphicsGetImageFromCurrentImageContext();
        UIGraphicsEndImageContext();
    } else {
        image = UIGraphicsGetImageAndEndImageContext(std::move(context));
    }
    needsWholeRedraw_ = false;
    dirtyRect_ = CGRectNull;
    keptRaster_ = keepsRaster_ ? context : nullptr;
    // Kept with the origin, because the bitmap was drawn shifted by it and doesn't fit after
    // scrolling.
    keptRasterBounds_ = bounds_;
    return image;
}

std::string UIView::sharedContentSignature() const {
    // Layer contents and kept rasters are the view's own; so is a picture of no size.
    if (keepsRaster_ || bounds_.size.width <= 0 || bounds_.size.height <= 0) return {};
    if (layer_ && layer_->contents()) return {};
    return contentSignature();
}

std::shared_ptr<UIImage> UIView::renderToImage(CGFloat scale) {
    if (bounds_.size.width <= 0 || bounds_.size.height <= 0) {
        TLOG_ERROR("renderToImage: empty bounds {}", NSStringFromCGRect(bounds_));
        return nullptr;
    }
    if (scale <= 0) scale = contentScaleFactor();
    // Pending layout is done first, so the picture shows the subviews where they belong.
    layoutIfNeeded();
    UIGraphicsBeginImageContextWithOptions(bounds_.size, false, scale);
    CGContextRef context = UIGraphicsGetCurrentContext();
    if (!context) return nullptr;
    drawHierarchy(context);
    return UIGraphicsGetImageAndEndImageContext(std::move(context));
}

void UIView::drawHierarchy(const CGContextRef& context) {
    CGContextSaveGState(context);
    CGContextTranslateCTM(context, -bounds_.origin.x, -bounds_.origin.y);
    // As the root the view is drawn without its own position and transform, so the picture starts
    // at its top left corner; its opacity still counts.
    drawLayer(context, true);
    CGContextRestoreGState(context);
}

// Paints from back to front: background, pattern, layer contents, drawRect, sublayers and
// subviews, then the border. It reads presentation values, so a picture taken during an animation
// shows the state at that moment.
void UIView::drawLayer(const CGContextRef& context, bool isRoot) {
    const CALayerPresentation p = layer().presentationLayer();
    if (hidden_ || p.opacity <= 0) return;
    CGContextSaveGState(context);
    if (!isRoot) {
        const CGAffineTransform toAnchor =
            CGAffineTransformMakeTranslation(-p.bounds.origin.x - p.anchorPoint.x * p.bounds.size.width,
                                             -p.bounds.origin.y - p.anchorPoint.y * p.bounds.size.height);
        CGContextConcatCTM(
            context, CGAffineTransformConcat(CGAffineTransformConcat(toAnchor, p.transform),
                                             CGAffineTransformMakeTranslation(p.position.x, p.position.y)));
    }
    // The transparency layer fades the finished picture as one. Fading each part alone would let
    // the background show through an opaque subview.
    const bool grouped = p.opacity < 1;
    if (grouped) {
        CGContextSetAlpha(context, p.opacity);
        CGContextBeginTransparencyLayer(context);
    }
    const CALayer& l = layer();
    const CGPath shape = roundedBoundsPath(p.bounds, l.cornerRadius());
    if (p.backgroundColor.alpha() > 0) {
        CGContextSetFillColorWithColor(context, p.backgroundColor);
        CGContextAddPath(context, shape);
        CGContextFillPath(context);
    }
    if (backgroundPattern_) {
        CGContextSaveGState(context);
        CGContextAddPath(context, shape);
        CGContextClip(context);
        CGContextDrawTiledImage(context, {p.bounds.origin, backgroundPattern_->size()}, backgroundPattern_);
        CGContextRestoreGState(context);
    }
    // This clip lasts until the final restore and so covers the subviews too. The background is
    // already filled to the same shape.
    if (l.masksToBounds()) {
        CGContextAddPath(context, shape);
        CGContextClip(context);
    }
    if (l.contents()) CGContextDrawImage(context, p.bounds, l.contents());
    // The clip to the bounds applies to drawRect alone; the restore after it lets subviews reach
    // beyond the edges when masksToBounds is off.
    CGContextSaveGState(context);
    CGContextClipToRect(context, p.bounds);
    UIGraphicsPushContext(context);
    if (p.bounds.size != bounds_.size && bounds_.size.width > 0 && bounds_.size.height > 0) {
        // While the bounds animate the content is drawn at its own size and stretched to the shown one, as
        // the window's renderer shows it.
        CGContextTranslateCTM(context, p.bounds.origin.x, p.bounds.origin.y);
        // With stored bounds 100 wide and 150 shown, the drawing is stretched by 1.5. The test
        // above keeps zero sizes out of the division.
        CGContextScaleCTM(context, p.bounds.size.width / bounds_.size.width,
                          p.bounds.size.height / bounds_.size.height);
        CGContextTranslateCTM(context, -bounds_.origin.x, -bounds_.origin.y);
        drawRect(bounds_);
    } else {
        drawRect(p.bounds);
    }
    UIGraphicsPopContext();
    CGContextRestoreGState(context);
    const auto sublayers = l.sublayers();
    for (const auto& sublayer : sublayers) {
        if (sublayer->isBelowSubviews()) sublayer->renderInContext(context);
    }
    const auto subviews = subviews_;
    for (const auto& sub : subviews) {
        for (const auto& sublayer : sublayers) {
            // A sublayer tied to a subview is painted just before it, and so lies above the
            // earlier subviews.
            if (sublayer->belowView() == sub) sublayer->renderInContext(context);
        }
        sub->drawLayer(context, false);
    }
    for (const auto& sublayer : sublayers) {
        if (!sublayer->isBelowSubviews() && !sublayer->isBelowSubviewOf(*this))
            sublayer->renderInContext(context);
    }
    if (l.borderWidth() > 0 && l.borderColor().alpha() > 0) {
        const CGFloat w = l.borderWidth();
        CGContextSetStrokeColorWithColor(context, l.borderColor());
        CGContextSetLineWidth(context, w);
        // A stroke lies half on each side of its path. Moving the path in by half the width keeps
        // it inside the bounds: width 4 and radius 10 give an inset of 2 and a radius of 8.
        CGContextAddPath(context, roundedBoundsPath(CGRectInset(p.bounds, w / 2, w / 2),
                                                    std::max<CGFloat>(0, l.cornerRadius() - w / 2)));
        CGContextStrokePath(context);
    }
    if (grouped) CGContextEndTransparencyLayer(context);
    CGContextRestoreGState(context);
}

// --- Attached values ---

void UIView::setAssociatedObject(const std::string& key, std::any value) {
    // An empty value removes the key, so a stored entry is never empty.
    if (!value.has_value()) {
        associated_.erase(key);
        return;
    }
    associated_[key] = std::move(value);
}

const std::any* UIView::associatedObject(const std::string& key) const {
    auto it = associated_.find(key);
    return it == associated_.end() ? nullptr : &it->second;
}

// --- Animations ---

void UIView::animateWithDuration(double duration, std::function<void()> animations,
                                 std::function<void(bool)> completion) {
    animateWithDuration(duration, 0, UIViewAnimationOptionCurveEaseInOut, std::move(animations),
                        std::move(completion));
}

void UIView::animateWithDuration(double duration, double delay, UIViewAnimationOptions options,
                                 std::function<void()> animations, std::function<void(bool)> completion) {
    runBlock(makeContext(duration, delay, options, std::nullopt), animations, std::move(completion));
}

void UIView::animateWithDuration(double duration, double delay, CGFloat dampingRatio, CGFloat velocity,
                                 UIViewAnimationOptions options, std::function<void()> animations,
                                 std::function<void(bool)> completion) {
    // The spring goes in as explicit timing, so the curve bits of the options and the curve of an
    // outer block are both passed over.
    runBlock(makeContext(duration, delay, options,
                         CAMediaTimingFunction::springWithDamping(dampingRatio, velocity, duration)),
             animations, std::move(completion));
}

void UIView::transitionWithView(const std::shared_ptr<UIView>& view, double duration,
                                UIViewAnimationOptions options, std::function<void()> animations,
                                std::function<void(bool)> completion) {
    if (!view) {
        TLOG_ERROR("transitionWithView: no view");
        return;
    }
    // The content changes at once; the transition itself is a layer animation for the compositor.
    performWithoutAnimation([&] {
        if (animations) animations();
    });
    auto transition = CATransition::animation();
    static const char* const kinds[] = {"",           "oglFlip",         "oglFlip", "pageCurl",
                                        "pageUnCurl", kCATransitionFade, "oglFlip", "oglFlip"};
    static const char* const sides[] = {"", kCATransitionFromLeft, kCATransitionFromRight, "", "",
                                        "", kCATransitionFromTop,  kCATransitionFromBottom};
    // Bits 20 to 22 hold the kind, which indexes both tables, so their rows must stay in step.
    // Kind 6, for example, is a flip from the top; kind 0 falls back to a fade.
    const unsigned kind = (options >> 20) & 7;
    transition->setType(kind ? kinds[kind] : kCATransitionFade);
    transition->setSubtype(sides[kind]);
    transition->setDuration(duration);
    transition->setDidStop(std::move(completion));
    view->layer().addAnimation(transition, "transition");
}

void UIView::transitionFromView(const std::shared_ptr<UIView>& from, const std::shared_ptr<UIView>& to,
                                double duration, UIViewAnimationOptions options,
                                std::function<void(bool)> completion) {
    if (!from || !to) {
        TLOG_ERROR("transitionFromView: missing view");
        return;
    }
    auto container = from->superview();
    if (!container) {
        TLOG_ERROR("transitionFromView: the view has no superview");
        return;
    }
    transitionWithView(
        container, duration, options,
        [&] {
            if (options & UIViewAnimationOptionShowHideTransitionViews) {
                from->setHidden(true);
                to->setHidden(false);
            } else {
                // Goes in before the old view leaves, which still marks the place among the
                // siblings.
                container->insertSubviewAbove(to, from);
                from->removeFromSuperview();
            }
        },
        std::move(completion));
}

// Works for the length of the call, and makeContext passes the ban on to blocks opened inside.
// setAnimationsEnabled, by contrast, holds until it is changed.
void UIView::performWithoutAnimation(const std::function<void()>& actions) {
    AnimationContext context;
    context.enabled = false;
    contexts().push_back(std::move(context));
    if (actions) actions();
    contexts().pop_back();
}

void UIView::setAnimationsEnabled(bool enabled) {
    animationsEnabledFlag() = enabled;
}

bool UIView::areAnimationsEnabled() {
    return animationsEnabledFlag();
}

// Leaves its context open across calls until commitAnimations, so every begin needs a commit. The
// duration stays 0.2 s even inside another block, while the curve is inherited.
void UIView::beginAnimations(const std::string& animationID) {
    AnimationContext context =
        makeContext(0.2, 0, UIViewAnimationOptionOverrideInheritedDuration, std::nullopt);
    context.beginForm = true;
    context.animationID = animationID;
    contexts().push_back(std::move(context));
}

void UIView::commitAnimations() {
    auto& stack = contexts();
    // Only a context of the begin form may be closed here; popping that of a running block would
    // leave runBlock with the wrong one.
    if (stack.empty() || !stack.back().beginForm) {
        TLOG_ERROR("commitAnimations without beginAnimations");
        return;
    }
    AnimationContext done = std::move(stack.back());
    stack.pop_back();
    auto group = done.groupForChange();
    if (done.willStart) done.willStart(done.animationID);
    if (done.didStop) {
        // The identifier is copied and the handler moved into the lambda, because the local
        // context is gone by the time an animation ends.
        group->setCompletion(
            [id = done.animationID, stop = std::move(done.didStop)](bool finished) { stop(id, finished); });
    }
    group->commit();
}

namespace {
// The settings apply to the changes made after them; a group already started keeps its own.
AnimationContext* openBeginContext(const char* what) {
    // Takes the innermost context of either form, so the setters also work within a block, as long
    // as its group has not been made yet.
    AnimationContext* context = currentContext();
    if (!context) TLOG_ERROR("{} outside beginAnimations/commitAnimations", what);
    return context;
}
} // namespace

void UIView::setAnimationDuration(double duration) {
    if (auto* c = openBeginContext("setAnimationDuration")) c->duration = duration;
}

void UIView::setAnimationDelay(double delay) {
    if (auto* c = openBeginContext("setAnimationDelay")) c->delay = delay;
}

void UIView::setAnimationCurve(UIViewAnimationCurve curve) {
    if (auto* c = openBeginContext("setAnimationCurve")) c->timing = curveTiming(curve);
}

void UIView::setAnimationBeginsFromCurrentState(bool) {
    // Every animation here starts from what is shown now.
}

void UIView::setAnimationRepeatAutoreverses(bool autoreverses) {
    if (auto* c = openBeginContext("setAnimationRepeatAutoreverses")) c->autoreverses = autoreverses;
}

void UIView::setAnimationRepeatCount(float count) {
    if (auto* c = openBeginContext("setAnimationRepeatCount")) c->repeatCount = count;
}

void UIView::setAnimationWillStartHandler(std::function<void(const std::string&)> handler) {
    if (auto* c = openBeginContext("setAnimationWillStartHandler")) c->willStart = std::move(handler);
}

void UIView::setAnimationDidStopHandler(std::function<void(const std::string&, bool)> handler) {
    if (auto* c = openBeginContext("setAnimationDidStopHandler")) c->didStop = std::move(handler);
}

std::size_t UIView::runningAnimationCount() {
    // Counts groups across all views, not those of a single one.
    return UIViewAnimationGroup::runningCount();
}
