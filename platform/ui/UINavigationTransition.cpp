/*
 * Animates a push or pop by moving and fading two views. planFor turns a kind and an axis into
 * forward start and end poses for the incoming and outgoing view, and animateTransition applies
 * the start poses at once, then animates to the end poses. A reversed transition uses the same
 * plan with the roles of the two views and each pair of poses exchanged, so no kind needs a
 * separate pop description. The views and their original alphas stay in running_ from the start of
 * a run until animationEnded puts them back.
 */
#include "platform/ui/UINavigationTransition.h"

#include <cmath>

#include "platform/ui/UIView.h"
#include "platform/ui/UIViewController.h"
#include "platform/ui/UIViewControllerContextTransitioning.h"

namespace {

// Scale that stands for "edge-on": small enough to vanish, large enough to keep the transform invertible.
constexpr CGFloat kEdgeOn = 0.001;

struct Pose {
    CGAffineTransform transform;
    // A factor on the view's own alpha, not an absolute value; see setPose.
    CGFloat alpha = 1;
};

// Where the incoming and outgoing views start and end, forward.
struct Plan {
    // No kind changes inEnd or outStart: forward, the new view always comes to rest untransformed
    // and the old one always starts that way.
    Pose inStart, inEnd, outStart, outEnd;
    // Stacking is fixed for the whole run. It is false where the old view must cover the new one
    // while it goes away.
    bool incomingOnTop = true;
    // The outgoing view moves in the first half, the incoming one in the second.
    bool sequential = false;
};

// Scale about the view's centre, turn, then move: the order the view's own transform applies.
CGAffineTransform make(CGFloat sx, CGFloat sy, CGFloat tx, CGFloat ty, CGFloat angle = 0) {
    const CGFloat c = std::cos(angle), s = std::sin(angle);
    // The scale sits inside the rotation terms and tx, ty are stored as given, so the distance
    // moved depends on neither scale nor angle. With scale 0.7 and tx 256 the view still moves 256
    // points.
    return {sx * c, sx * s, -sy * s, sy * c, tx, ty};
}

struct Axis {
    CGFloat dx = 1, dy = 0; // unit vector from the old screen towards where the new one comes from
    CGFloat extent = 0;     // how far a view travels to leave the screen
    bool horizontal = true;

    // Moves by a signed fraction of the extent along the axis: with extent 320 coming from the
    // right, 1 gives +320 and -0.3 gives -96. From the left dx is -1, so the same fractions
    // mirror.
    CGAffineTransform shift(CGFloat fraction, CGFloat scale = 1, CGFloat angle = 0) const {
        return make(scale, scale, dx * extent * fraction, dy * extent * fraction, angle);
    }
    // Shrunk along the axis to `scale`, moved by `fraction` of the extent.
    CGAffineTransform squeeze(CGFloat scale, CGFloat fraction) const {
        return horizontal ? make(scale, 1, dx * extent * fraction, 0)
                          : make(1, scale, 0, dy * extent * fraction);
    }
};

// Uses only the size of the source rectangle, never its origin. Both sides must be positive: a 200
// by 0 rectangle falls back to the container's size even for a horizontal move, which needs just
// the width.
Axis axisFor(int orientation, CGRect sourceRect, CGRect bounds) {
    const CGSize size =
        (sourceRect.size.width > 0 && sourceRect.size.height > 0) ? sourceRect.size : bounds.size;
    switch (orientation) {
    case UINavigationTransitionFromLeft:
        return {-1, 0, size.width, true};
    case UINavigationTransitionFromBottom:
        return {0, 1, size.height, false};
    case UINavigationTransitionFromTop:
        return {0, -1, size.height, false};
    // Takes FromRight and unknown codes alike, so the result is always a usable axis.
    default:
        return {1, 0, size.width, true};
    }
}

// Sets all four poses to rest first, and each case then changes just what differs. A kind without
// a case would therefore leave both views standing still for the whole duration.
Plan planFor(UINavigationTransitionKind kind, const Axis& axis) {
    const CGAffineTransform identity = CGAffineTransformIdentity;
    Plan p;
    p.inEnd = {identity, 1};
    p.outStart = {identity, 1};
    p.inStart = {identity, 1};
    p.outEnd = {identity, 1};
    // One of dx and dy is always 0, so this is +0.3 from the right or the bottom and -0.3 from the
    // left or the top.
    const CGFloat turn = 0.3 * (axis.dx + axis.dy); // sign follows the direction of travel
    switch (kind) {
    case UINavigationTransitionKind::Slide:
        p.inStart.transform = axis.shift(1);
        p.outEnd.transform = axis.shift(-0.3);
        break;
    case UINavigationTransitionKind::Fade:
        p.inStart.alpha = 0;
        p.outEnd.alpha = 0;
        break;
    case UINavigationTransitionKind::BackFade:
        p.inStart.transform = make(0.95, 0.95, 0, 0);
        p.outEnd.alpha = 0;
        p.incomingOnTop = false;
        break;
    case UINavigationTransitionKind::Ghost:
        p.inStart = {make(0.8, 0.8, 0, 0), 0};
        p.outEnd = {make(1.2, 1.2, 0, 0), 0};
        p.incomingOnTop = false;
        break;
    case UINavigationTransitionKind::Cube:
        // Each view keeps one edge on the shared corner of the cube: scaled about its centre, moved half.
        p.inStart.transform = axis.squeeze(kEdgeOn, 0.5);
        // For views 320 wide coming from the right, the new one starts as a sliver centred at +160
        // and the old one ends as a sliver at -160. Half way, the new one is about half as wide
        // around +80 and the old one around -80, so they meet at 0.
        p.outEnd.transform = axis.squeeze(kEdgeOn, -0.5);
        break;
    case UINavigationTransitionKind::Carousel:
        p.inStart = {axis.shift(0.8, 0.7), 0.5};
        p.outEnd = {axis.shift(-0.8, 0.7), 0.5};
        break;
    case UINavigationTransitionKind::Cross:
        p.inStart = {make(1.1, 1.1, 0, 0), 0};
        p.outEnd = {make(0.9, 0.9, 0, 0), 0};
        break;
    case UINavigationTransitionKind::Swipe:
        p.inStart.transform = axis.shift(1);
        break;
    case UINavigationTransitionKind::SwipeFade:
        p.inStart.transform = axis.shift(1);
        p.outEnd.alpha = 0;
        break;
    case UINavigationTransitionKind::Scale:
        // Half the extent puts the small view's centre on the edge it comes from, when the extent
        // matches the container.
        p.inStart = {axis.shift(0.5, 0.05), 0};
        p.outEnd = {make(0.9, 0.9, 0, 0), 0.6};
        break;
    case UINavigationTransitionKind::Glue:
        p.inStart.transform = axis.shift(1);
        p.outEnd.transform = axis.shift(-1);
        break;
    case UINavigationTransitionKind::PushRotate:
        p.inStart.transform = axis.shift(1, 1, turn);
        p.outEnd.transform = axis.shift(-1, 1, -turn);
        break;
    case UINavigationTransitionKind::Fold:
        p.outEnd.transform = axis.squeeze(kEdgeOn, -0.5);
        // The new view is at rest from the start, so it would hide the folding one if it were on
        // top.
        p.incomingOnTop = false;
        break;
    case UINavigationTransitionKind::Swap:
        p.inStart = {axis.shift(0.5, 0.7), 0};
        p.outEnd = {axis.shift(-0.5, 0.7), 0};
        break;
    case UINavigationTransitionKind::Flip:
        // A fraction of 0 keeps each view centred while it narrows. Both use the same spot, which
        // is why the halves must run one after the other.
        p.inStart.transform = axis.squeeze(kEdgeOn, 0);
        p.outEnd.transform = axis.squeeze(kEdgeOn, 0);
        p.sequential = true;
        break;
    case UINavigationTransitionKind::ModernPush:
        p.inStart.transform = axis.shift(1);
        p.outEnd = {axis.shift(-0.3, 0.95), 0.8};
        break;
    }
    return p;
}

// Replaces the transform but multiplies the alpha: a view whose own alpha is 0.5 shows 0.4 at a
// pose alpha of 0.8, and gets 0.5 back at 1.
void setPose(UIView& view, const Pose& pose, CGFloat baseAlpha) {
    view.setTransform(pose.transform);
    view.setAlpha(baseAlpha * pose.alpha);
}

} // namespace

// The kinds listed here are those whose plan never reads the axis. A new kind counts as
// directional unless it is added to the list, and the factories below return nullptr when the
// wrong one is used.
bool UINavigationTransition::isDirectional(UINavigationTransitionKind kind) {
    switch (kind) {
    case UINavigationTransitionKind::Fade:
    case UINavigationTransitionKind::BackFade:
    case UINavigationTransitionKind::Ghost:
    case UINavigationTransitionKind::Cross:
        return false;
    default:
        return true;
    }
}

std::shared_ptr<UINavigationTransition>
UINavigationTransition::transitionWithDuration(UINavigationTransitionKind kind, double duration) {
    if (isDirectional(kind)) return nullptr;
    return std::make_shared<UINavigationTransition>(kind, duration, UINavigationTransitionFromRight,
                                                    CGRectZero);
}

std::shared_ptr<UINavigationTransition>
UINavigationTransition::transitionWithDuration(UINavigationTransitionKind kind, double duration,
                                               int orientation, CGRect sourceRect) {
    if (!isDirectional(kind)) return nullptr;
    return std::make_shared<UINavigationTransition>(kind, duration, orientation, sourceRect);
}

// A negative or NaN duration is stored as 0, which makes animateTransition complete without
// animating.
UINavigationTransition::UINavigationTransition(UINavigationTransitionKind kind, double duration,
                                               int orientation, CGRect sourceRect)
    : kind_(kind), duration_(duration > 0 ? duration : 0), orientation_(orientation),
      sourceRect_(sourceRect) {}

// Works on a fresh object, so the original can still play forward and the views of a run under way
// are not shared. Reversing twice gives the forward direction again.
std::shared_ptr<UINavigationTransition> UINavigationTransition::reversedTransition() const {
    auto copy = std::make_shared<UINavigationTransition>(kind_, duration_, orientation_, sourceRect_);
    copy->reversed_ = !reversed_;
    return copy;
}

double UINavigationTransition::transitionDuration(const UIViewControllerContextTransitioning&) const {
    return duration_;
}

void UINavigationTransition::animateTransition(
    const std::shared_ptr<UIViewControllerContextTransitioning>& context) {
    const auto& container = context->containerView();
    const auto fromView = context->fromView();
    const auto toView = context->toView();
    // Completes at once, before any pose is set, so a skipped animation leaves no transform or
    // alpha to undo.
    if (!container || !fromView || !toView || duration_ <= 0) {
        context->completeTransition(true);
        return;
    }
    const Plan plan = planFor(kind_, axisFor(orientation_, sourceRect_, container->bounds()));
    // Forward the pushed (to) view comes in; backwards the popped (from) view plays that part in reverse.
    const auto inView = reversed_ ? fromView : toView;
    const auto outView = reversed_ ? toView : fromView;
    container->bringSubviewToFront(plan.incomingOnTop ? inView : outView);

    // Must be read before setPose writes alpha, since later poses and the final restore are scaled
    // from these values.
    const CGFloat inAlpha = inView->alpha();
    const CGFloat outAlpha = outView->alpha();
    const Pose inFrom = reversed_ ? plan.inEnd : plan.inStart;
    const Pose inTo = reversed_ ? plan.inStart : plan.inEnd;
    const Pose outFrom = reversed_ ? plan.outEnd : plan.outStart;
    const Pose outTo = reversed_ ? plan.outStart : plan.outEnd;
    // The start poses have to take effect immediately, so that the animations below run from them
    // and not from wherever the views stood.
    UIView::performWithoutAnimation([&] {
        setPose(*inView, inFrom, inAlpha);
        setPose(*outView, outFrom, outAlpha);
    });

    running_ = {inView, outView, inAlpha, outAlpha};

    auto toController = context->toViewController();
    // Ignores the flag it is given: an animation that was cut short still completes as true if
    // neither check stops it.
    auto finish = [context, toController](bool) {
        // A transition the navigation controller already ended (a newer push or pop) is left alone.
        if (context->isFinished() ||
            toController->appearanceState() != UIViewController::AppearanceState::Appearing)
            return;
        context->completeTransition(true);
    };
    constexpr auto curve = UIViewAnimationOptionCurveEaseInOut;
    if (!plan.sequential) {
        UIView::animateWithDuration(
            duration_, 0, curve,
            [=] {
                setPose(*inView, inTo, inAlpha);
                setPose(*outView, outTo, outAlpha);
            },
            finish);
        return;
    }
    // Forward the old view turns away first; backwards the popped view does.
    const double half = duration_ / 2;
    const auto firstView = reversed_ ? inView : outView;
    const auto secondView = reversed_ ? outView : inView;
    const Pose firstTo = reversed_ ? inTo : outTo;
    const Pose secondTo = reversed_ ? outTo : inTo;
    const CGFloat firstAlpha = reversed_ ? inAlpha : outAlpha;
    const CGFloat secondAlpha = reversed_ ? outAlpha : inAlpha;
    UIView::animateWithDuration(half, 0, curve, [=] { setPose(*firstView, firstTo, firstAlpha); });
    // Only this later animation carries finish; on the first one it would complete the transition
    // half way.
    UIView::animateWithDuration(
        half, half, curve, [=] { setPose(*secondView, secondTo, secondAlpha); }, finish);
}

void UINavigationTransition::animationEnded(bool) {
    // However the transition ended, both views are left as they were before it.
    auto running = std::move(running_);
    running_ = {};
    UIView::performWithoutAnimation([&] {
        if (running.inView) setPose(*running.inView, {CGAffineTransformIdentity, 1}, running.inAlpha);
        if (running.outView) setPose(*running.outView, {CGAffineTransformIdentity, 1}, running.outAlpha);
    });
}
