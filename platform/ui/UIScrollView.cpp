/*
 * Scrolls and zooms by moving the bounds' origin and scaling the delegate's view. Drags and
 * pinches arrive from the recognizers in handlePan and handlePinch, which set the offset directly
 * while fingers move. Deceleration, animated scrolling and animated zooming share one timer and
 * one set of motion fields: startMotion fills them, step works out each frame from the elapsed
 * time, and stopMotion ends whichever is running. Offset changes go through setBounds, which tells
 * the delegate.
 */
#include "platform/ui/UIScrollView.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/UIPanGestureRecognizer.h"
#include "platform/ui/UIPinchGestureRecognizer.h"

namespace {

// A flick at least this fast (points per second) turns the page even before half of it has moved.
constexpr CGFloat kPageFlickVelocity = 250;
constexpr double kFrame = 1.0 / 60;

// The scroll view's own pan: a finger coming down also stops a running deceleration.
class ScrollViewPan : public UIPanGestureRecognizer {
public:
    explicit ScrollViewPan(UIScrollView* scrollView) : scrollView_(scrollView) {}
    void touchesBegan(const UITouchSet& touches, UIEvent* event) override {
        // The raw pointer is used only once it matches the recognizer's current view. Reporting
        // comes before the base class handles the touch, so a running deceleration has stopped by
        // then.
        if (view().get() == scrollView_) scrollView_->touchDown();
        UIPanGestureRecognizer::touchesBegan(touches, event);
    }
    void reset() override {
        UIPanGestureRecognizer::reset();
        // handlePan clears tracking only when a drag ends or is cancelled; this clears it at each
        // reset, so a touch that never became a drag does not leave it set.
        if (view().get() == scrollView_) scrollView_->touchUp();
    }

private:
    UIScrollView* scrollView_;
};

// Fast at first, then slowing: halfway through the time, 0.5 gives 0.75 of the distance.
CGFloat easeOut(CGFloat t) {
    return 1 - (1 - t) * (1 - t);
}

} // namespace

UIScrollView::UIScrollView() {
    setClipsToBounds(true);
    pan_ = std::make_shared<ScrollViewPan>(this);
    pan_->addTarget(this, [this](UIGestureRecognizer& r) {
        if (r.view().get() == this) handlePan(static_cast<UIPanGestureRecognizer&>(r));
    });
    addGestureRecognizer(pan_);
}

UIScrollView::~UIScrollView() {
    // The timer repeats and holds only a weak reference, so it would go on firing for a view that
    // is gone.
    if (timer_) RunLoop::main().cancel(timer_);
}

std::shared_ptr<UIScrollView> UIScrollView::create(CGRect frame) {
    auto view = std::make_shared<UIScrollView>();
    view->initWithFrame(frame);
    return view;
}

void UIScrollView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
}

bool UIScrollView::isScrollEnabled() const {
    // Whether scrolling is enabled is kept in the pan recognizer alone, so changing it there or
    // here has the same effect.
    return pan_->isEnabled();
}

void UIScrollView::setScrollEnabled(bool enabled) {
    pan_->setEnabled(enabled);
}

bool UIScrollView::canCancelContentTouches() const {
    return pan_->cancelsTouchesInView();
}

void UIScrollView::setCanCancelContentTouches(bool cancels) {
    pan_->setCancelsTouchesInView(cancels);
}

CGPoint UIScrollView::minimumContentOffset() const {
    return {-contentInset_.left, -contentInset_.top};
}

CGPoint UIScrollView::maximumContentOffset() const {
    const CGPoint lo = minimumContentOffset();
    // Content smaller than the bounds would put the maximum below the minimum, which std::clamp
    // does not allow. Content 100 wide in bounds 320 wide, without insets, gives -220, raised to
    // 0, so there is a single resting offset.
    const CGSize size = bounds().size;
    return {std::max(lo.x, contentSize_.width + contentInset_.right - size.width),
            std::max(lo.y, contentSize_.height + contentInset_.bottom - size.height)};
}

CGPoint UIScrollView::clampedOffset(CGPoint offset) const {
    const CGPoint lo = minimumContentOffset(), hi = maximumContentOffset();
    return {std::clamp(offset.x, lo.x, hi.x), std::clamp(offset.y, lo.y, hi.y)};
}

bool UIScrollView::scrollsHorizontally() const {
    // Content that exactly fits, insets included, does not scroll on that axis unless it is set to
    // bounce.
    return alwaysBounceHorizontal_ ||
           contentSize_.width + contentInset_.left + contentInset_.right > bounds().size.width;
}

bool UIScrollView::scrollsVertically() const {
    return alwaysBounceVertical_ ||
           contentSize_.height + contentInset_.top + contentInset_.bottom > bounds().size.height;
}

void UIScrollView::setBounds(CGRect bounds) {
    // The old origin must be read before the base class replaces it. A change of size alone is not
    // reported as a scroll.
    const CGPoint old = this->bounds().origin;
    UIView::setBounds(bounds);
    if (old != bounds.origin) {
        if (auto d = delegate()) d->scrollViewDidScroll(*this);
    }
}

void UIScrollView::setContentOffset(CGPoint offset) {
    setContentOffset(offset, false);
}

void UIScrollView::setContentOffset(CGPoint offset, bool animated) {
    if (!animated) {
        // A running motion would overwrite the new offset at its next frame.
        stopMotion();
        setBounds({offset, bounds().size});
        return;
    }
    // Starts no motion of its own when already there, so the delegate gets no end-of-animation
    // call for this request.
    if (offset == contentOffset()) return;
    startMotion(Motion::Animating, offset, kScrollAnimationDuration, false);
}

void UIScrollView::scrollRectToVisible(CGRect rect, bool animated) {
    const CGRect visible = bounds();
    CGPoint target = visible.origin;
    // The far edge is handled first and the near edge second, so the near edge wins when the
    // rectangle is larger than the visible area. With 0 to 320 visible, a rectangle from 400 to
    // 500 gives 180; one from 100 to 600 gives 280, then 100.
    if (CGRectGetMaxX(rect) > CGRectGetMaxX(visible)) target.x = CGRectGetMaxX(rect) - visible.size.width;
    if (CGRectGetMinX(rect) < target.x) target.x = CGRectGetMinX(rect);
    if (CGRectGetMaxY(rect) > CGRectGetMaxY(visible)) target.y = CGRectGetMaxY(rect) - visible.size.height;
    if (CGRectGetMinY(rect) < target.y) target.y = CGRectGetMinY(rect);
    target = clampedOffset(target);
    if (target != visible.origin) setContentOffset(target, animated);
}

// --- Dragging ---

void UIScrollView::touchDown() {
    tracking_ = true;
    // An animated scroll or zoom carries on under a resting finger; it stops only when a drag or
    // pinch begins.
    if (motion_ == Motion::Decelerating) stopMotion();
}

void UIScrollView::touchUp() {
    tracking_ = false;
}

void UIScrollView::handlePan(UIPanGestureRecognizer& pan) {
    // Delegate calls below may drop the last outside reference to this view, so it is held until
    // the method returns.
    auto keep = shared_from_this();
    const auto state = pan.state();
    if (state == UIGestureRecognizerState::Began) {
        stopMotion();
        // The pan's translation is applied to this fixed offset rather than to the last one, so
        // the halving past an edge does not build up from move to move.
        dragStart_ = contentOffset();
        dragging_ = true;
        if (auto d = delegate()) d->scrollViewWillBeginDragging(*this);
    }
    if (state == UIGestureRecognizerState::Began || state == UIGestureRecognizerState::Changed) {
        const CGPoint t = pan.translationInView(this);
        const CGPoint lo = minimumContentOffset(), hi = maximumContentOffset();
        // Past an edge the content follows the finger at half speed when it bounces.
        auto axis = [this](CGFloat start, CGFloat delta, CGFloat min, CGFloat max, bool scrolls,
                           CGFloat current) {
            if (!scrolls) return current;
            // Content moves against the offset: from offset 0, a finger moving 40 right gives -40,
            // which becomes -20 with bouncing and 0 without.
            CGFloat p = start - delta;
            if (p < min) p = bounces_ ? min - (min - p) / 2 : min;
            if (p > max) p = bounces_ ? max + (p - max) / 2 : max;
            return p;
        };
        const CGPoint current = contentOffset();
        setBounds({{axis(dragStart_.x, t.x, lo.x, hi.x, scrollsHorizontally(), current.x),
                    axis(dragStart_.y, t.y, lo.y, hi.y, scrollsVertically(), current.y)},
                   bounds().size});
        return;
    }
    if (state != UIGestureRecognizerState::Ended && state != UIGestureRecognizerState::Cancelled) return;

    const CGPoint fingerVelocity = pan.velocityInView(this);
    const CGPoint velocity{scrollsHorizontally() ? -fingerVelocity.x : 0,
                           scrollsVertically() ? -fingerVelocity.y : 0};
    const CGPoint offset = contentOffset();
    CGPoint target;
    bool decelerationCurve = false;
    if (pagingEnabled_) {
        target = pagingTarget(offset, velocity);
    } else {
        // Where the content would come to rest: v * r / (1 - r) per millisecond, within the content.
        const CGFloat reach = decelerationRate_ / (1 - decelerationRate_) / 1000;
        const CGPoint resting{offset.x + velocity.x * reach, offset.y + velocity.y * reach};
        target = clampedOffset(resting);
        // Released past an edge, the content has to come back, so it takes the short ease-out
        // instead of the deceleration curve.
        decelerationCurve = clampedOffset(offset) == offset;
    }
    if (auto d = delegate())
        d->scrollViewWillEndDragging(*this, {velocity.x / 1000, velocity.y / 1000}, target);
    dragging_ = false;
    tracking_ = false;
    // Compared after the delegate has had its chance to change the target: setting it to the
    // current offset means no deceleration and no further calls.
    const bool decelerate = target != offset;
    if (auto d = delegate()) d->scrollViewDidEndDragging(*this, decelerate);
    if (!decelerate) return;
    if (auto d = delegate()) d->scrollViewWillBeginDecelerating(*this);
    double duration = kPagingDuration;
    // The time for the speed to fall to a thousandth, from rate^(1000 * seconds) = 0.001: about
    // 3.45 seconds at 0.998 and 0.69 at 0.99.
    if (decelerationCurve) duration = std::log(0.001) / (1000 * std::log(double(decelerationRate_)));
    startMotion(Motion::Decelerating, target, duration, decelerationCurve);
}

CGPoint UIScrollView::pagingTarget(CGPoint offset, CGPoint velocity) const {
    const CGSize page = bounds().size;
    CGPoint target = offset;
    auto axis = [](CGFloat position, CGFloat start, CGFloat v, CGFloat size) {
        // The result stays within one page of where the drag began. With pages of 320 and a start
        // at 0, release at 100 rounds back to page 0, but a flick at 300 points per second goes to
        // page 1; a slow release at 700 rounds to page 2 and is held to page 1.
        const CGFloat startPage = std::round(start / size);
        CGFloat p = std::round(position / size);
        if (v > kPageFlickVelocity)
            p = std::floor(position / size) + 1;
        else if (v < -kPageFlickVelocity)
            p = std::ceil(position / size) - 1;
        return std::clamp(p, startPage - 1, startPage + 1) * size;
    };
    if (scrollsHorizontally() && page.width > 0)
        target.x = axis(offset.x, dragStart_.x, velocity.x, page.width);
    if (scrollsVertically() && page.height > 0)
        target.y = axis(offset.y, dragStart_.y, velocity.y, page.height);
    return clampedOffset(target);
}

// --- Frame-by-frame motion ---

void UIScrollView::startMotion(Motion motion, CGPoint target, double duration, bool decelerationCurve) {
    // Has to come first: it cancels the previous timer, whose id is about to be replaced, and it
    // resets motion_.
    stopMotion();
    motion_ = motion;
    motionFrom_ = contentOffset();
    motionTo_ = target;
    motionStart_ = RunLoop::main().now();
    motionDuration_ = std::max(duration, kFrame);
    decelerationCurve_ = decelerationCurve;
    // The timer must not own the view, or a long motion would keep it alive.
    std::weak_ptr<UIView> weak = weak_from_this();
    timer_ = RunLoop::main().schedule(kFrame, true, [weak] {
        if (auto view = std::static_pointer_cast<UIScrollView>(weak.lock())) view->step();
    });
}

void UIScrollView::stopMotion() {
    if (timer_) RunLoop::main().cancel(timer_);
    timer_ = 0;
    motion_ = Motion::None;
}

void UIScrollView::step() {
    auto keep = shared_from_this();
    // Progress depends on the clock, not on a count of frames, so a late frame catches up.
    const double t = RunLoop::main().now() - motionStart_;
    // Copied because stopMotion clears motion_, and the end of this method still needs to know
    // which motion finished.
    const Motion motion = motion_;
    CGPoint p = motionTo_;
    CGFloat zoom = zoomTo_;
    const bool done = t >= motionDuration_;
    if (!done) {
        double f;
        if (decelerationCurve_) {
            const double r = decelerationRate_;
            // The divisor makes the curve reach exactly 1 at the end. At 0.998 over 3.45 seconds,
            // one second already covers about 0.87 of the way.
            f = (1 - std::pow(r, 1000 * t)) / (1 - std::pow(r, 1000 * motionDuration_));
        } else {
            f = easeOut(t / motionDuration_);
        }
        p = {motionFrom_.x + (motionTo_.x - motionFrom_.x) * f,
             motionFrom_.y + (motionTo_.y - motionFrom_.y) * f};
        zoom = zoomFrom_ + (zoomTo_ - zoomFrom_) * f;
    } else {
        // On the last frame the position and zoom keep their exact end values. Stopping before the
        // delegate is called lets it start a new motion that is not cancelled here.
        stopMotion();
    }
    // Zooming first updates the content size, so the scroll callback sees the size that belongs to
    // the new offset.
    if (motion == Motion::Zooming) applyZoomScale(zoom);
    setBounds({p, bounds().size});
    if (!done) return;
    if (auto d = delegate()) {
        if (motion == Motion::Decelerating)
            d->scrollViewDidEndDecelerating(*this);
        else if (motion == Motion::Zooming)
            d->scrollViewDidEndZooming(*this, d->viewForZoomingInScrollView(*this).get(), zoomScale_);
        else
            d->scrollViewDidEndScrollingAnimation(*this);
    }
}

// --- Zooming ---

void UIScrollView::setMinimumZoomScale(CGFloat scale) {
    minimumZoomScale_ = scale;
    updatePinch();
}

void UIScrollView::setMaximumZoomScale(CGFloat scale) {
    maximumZoomScale_ = scale;
    updatePinch();
}

void UIScrollView::updatePinch() {
    // The pinch recognizer is attached only while there is a range to zoom in. Changing the limits
    // leaves the current scale as it is.
    const bool zooms = maximumZoomScale_ > minimumZoomScale_;
    if (zooms && !pinch_) {
        pinch_ = std::make_shared<UIPinchGestureRecognizer>();
        pinch_->addTarget(this, [this](UIGestureRecognizer& r) {
            if (r.view().get() == this) handlePinch(static_cast<UIPinchGestureRecognizer&>(r));
        });
        addGestureRecognizer(pinch_);
    } else if (!zooms && pinch_) {
        removeGestureRecognizer(pinch_);
        pinch_.reset();
    }
}

void UIScrollView::setZoomScale(CGFloat scale) {
    setZoomScale(scale, false);
}

CGFloat UIScrollView::clampedZoomScale(CGFloat scale) const {
    // Keeps the upper limit from falling below the lower one, as it can while the two are set one
    // after the other; the minimum then wins.
    return std::clamp(scale, minimumZoomScale_, std::max(minimumZoomScale_, maximumZoomScale_));
}

void UIScrollView::setZoomScale(CGFloat scale, bool animated) {
    scale = clampedZoomScale(scale);
    if (!animated) {
        if (motion_ == Motion::Zooming) stopMotion();
        applyZoomScale(scale);
        return;
    }
    const CGSize size = bounds().size;
    const CGFloat current = zoomScale_ > 0 ? zoomScale_ : 1;
    // The middle of the visible area in unscaled coordinates. In bounds 320 wide at offset 0,
    // going from scale 1 to 2 gives middle 160 and a rectangle from 80 to 240, which zoomToRect
    // turns into scale 2 and offset 160 if the content allows.
    const CGPoint middle{(contentOffset().x + size.width / 2) / current,
                         (contentOffset().y + size.height / 2) / current};
    zoomToRect({{middle.x - size.width / scale / 2, middle.y - size.height / scale / 2},
                {size.width / scale, size.height / scale}},
               true);
}

void UIScrollView::applyZoomScale(CGFloat scale) {
    auto d = delegate();
    auto view = d ? d->viewForZoomingInScrollView(*this) : nullptr;
    zoomScale_ = scale;
    // The scale is remembered even when there is no view to apply it to.
    if (!view) return;
    const CGSize size = view->bounds().size;
    view->setTransform(CGAffineTransformMakeScale(scale, scale));
    // Half the scaled size as the centre keeps the view's top-left corner at the content's origin
    // as it grows.
    view->setCenter({size.width * scale / 2, size.height * scale / 2});
    contentSize_ = {size.width * scale, size.height * scale};
    d->scrollViewDidZoom(*this);
}

void UIScrollView::zoomToRect(CGRect rect, bool animated) {
    auto d = delegate();
    auto view = d ? d->viewForZoomingInScrollView(*this) : nullptr;
    const CGSize size = bounds().size;
    if (!view || rect.size.width <= 0 || rect.size.height <= 0) return;
    // The smaller ratio is taken so the whole rectangle fits: 100 by 50 in bounds of 320 by 480
    // gives 3.2, not 9.6.
    const CGFloat scale =
        clampedZoomScale(std::min(size.width / rect.size.width, size.height / rect.size.height));
    // The rectangle's middle goes to the middle of the bounds, then the offset keeps to the new content.
    const CGSize content{view->bounds().size.width * scale, view->bounds().size.height * scale};
    // The limits are worked out for the final scale, because contentSize_ still describes the
    // current one and clampedOffset would use that.
    const CGPoint lo = minimumContentOffset();
    const CGPoint hi{std::max(lo.x, content.width + contentInset_.right - size.width),
                     std::max(lo.y, content.height + contentInset_.bottom - size.height)};
    const CGPoint target{std::clamp(CGRectGetMidX(rect) * scale - size.width / 2, lo.x, hi.x),
                         std::clamp(CGRectGetMidY(rect) * scale - size.height / 2, lo.y, hi.y)};
    if (!animated) {
        stopMotion();
        applyZoomScale(scale);
        setBounds({target, size});
        return;
    }
    startMotion(Motion::Zooming, target, kScrollAnimationDuration, false);
    zoomFrom_ = zoomScale_;
    zoomTo_ = scale;
}

void UIScrollView::handlePinch(UIPinchGestureRecognizer& pinch) {
    auto keep = shared_from_this();
    auto d = delegate();
    auto view = d ? d->viewForZoomingInScrollView(*this) : nullptr;
    if (!view) return;
    switch (pinch.state()) {
    case UIGestureRecognizerState::Began:
        stopMotion();
        zooming_ = true;
        // The pinch's scale is relative to its start, so it multiplies this value and not the
        // latest zoom.
        zoomStart_ = zoomScale_;
        d->scrollViewWillBeginZooming(*this, view.get());
        [[fallthrough]];
    case UIGestureRecognizerState::Changed: {
        // The content under the fingers stays under them.
        const CGPoint focus = pinch.locationInView(this);
        const CGPoint offset = contentOffset();
        const CGFloat old = zoomScale_;
        setZoomScale(zoomStart_ * pinch.scale());
        // Uses the scale really applied after clamping, so at a limit the ratio is 1 and the
        // offset stays put. With focus 300 and offset 200 the fingers are 100 from the edge; a
        // ratio of 1.5 gives 450 - 100 = 350.
        const CGFloat ratio = old > 0 ? zoomScale_ / old : 1;
        setBounds({{focus.x * ratio - (focus.x - offset.x), focus.y * ratio - (focus.y - offset.y)},
                   bounds().size});
        break;
    }
    case UIGestureRecognizerState::Ended:
    case UIGestureRecognizerState::Cancelled:
        zooming_ = false;
        // During the pinch the offset may leave the content; it is brought back here in one step,
        // without animation.
        setBounds({clampedOffset(contentOffset()), bounds().size});
        d->scrollViewDidEndZooming(*this, view.get(), zoomScale_);
        break;
    default:
        break;
    }
}
