/*
 * Animates a view in two ways. Slides and scaling set properties between a begin and a commit of
 * view animations, so the view really ends at the new frame or transform. The rotation and the
 * shake are put on the layer under fixed keys and leave the view's own geometry alone.
 */
#include "foundation/UIView+Action.h"

#include "foundation/CommonUtility.h"
#include "platform/ui/CABasicAnimation.h"
#include "platform/ui/UIView.h"

namespace UIViewAction {

namespace {

// One full turn, as the single-precision constant the rotation has always used.
constexpr float kFullTurn = 6.2831855f;

// Opens an animation block that the caller must close with commitAnimations. Property changes
// belong between the two, because only those are animated with these settings.
void beginEaseOut(const char* animationID, double duration, DidStop completion) {
    UIView::beginAnimations(animationID);
    UIView::setAnimationDuration(duration);
    UIView::setAnimationCurve(UIViewAnimationCurve::EaseOut);
    if (completion) UIView::setAnimationDidStopHandler(std::move(completion));
}

// The frame moved down so that its top edge lies on the screen's bottom edge.
CGRect belowScreen(CGRect frame) {
    // The sum always comes to the screen height: with a height of 667 and y at 100, 100 + 567 =
    // 667. The x position and the size are kept.
    frame.origin.y += CommonUtility::screenBounds().size.height - frame.origin.y;
    return frame;
}

} // namespace

void moveInFromBottomWithDuration(const std::shared_ptr<UIView>& view, double duration, DidStop completion) {
    if (!view) return;
    const CGRect frame = view->frame();
    // Set before the block opens, so the jump below the screen is immediate and only the way back
    // up is animated.
    view->setFrame(belowScreen(frame));
    beginEaseOut(kMoveAnimationID, duration, std::move(completion));
    view->setFrame(frame);
    UIView::commitAnimations();
}

void moveOutToBottomWithDuration(const std::shared_ptr<UIView>& view, double duration, DidStop completion) {
    if (!view) return;
    beginEaseOut(kMoveAnimationID, duration, std::move(completion));
    // The old frame is not kept. A later move in takes the frame it finds as its destination, so
    // the caller must restore the on-screen frame first.
    view->setFrame(belowScreen(view->frame()));
    UIView::commitAnimations();
}

void scaleTo(const std::shared_ptr<UIView>& view, CGFloat scale, double duration, DidStop completion) {
    // Without a view the completion is dropped, not called; both slides do the same.
    if (!view) return;
    beginEaseOut(kScaleAnimationID, duration, std::move(completion));
    view->setTransform(CGAffineTransformMakeScale(scale, scale));
    UIView::commitAnimations();
}

void repeatRotateWithDuration(const std::shared_ptr<UIView>& view, double duration) {
    // While the key is present a call with another duration changes nothing; removeRotate has to
    // come first.
    if (!view || view->layer().animationForKey(kRotateAnimationKey)) return;
    auto rotation = CABasicAnimation::animationWithKeyPath("transform.rotation.z");
    rotation->setFromValue(0.0);
    rotation->setToValue(double(kFullTurn));
    rotation->setDuration(duration);
    rotation->setRepeatCount(HUGE_REPEAT_COUNT);
    view->layer().addAnimation(rotation, kRotateAnimationKey);
}

void removeRotate(const std::shared_ptr<UIView>& view) {
    if (view) view->layer().removeAnimationForKey(kRotateAnimationKey);
}

void horizontalShake(const std::shared_ptr<UIView>& view, CGFloat distance, double duration,
                     long long count) {
    if (!view) return;
    const CGPoint c = view->center();
    auto shake = CABasicAnimation::animationWithKeyPath("position");
    shake->setFromValue(CGPoint{c.x - distance, c.y});
    // With the centre at x = 100 and a distance of 5, the view sweeps from 95 to 105 and back. The
    // duration covers one sweep, so each counted repeat takes twice as long.
    shake->setToValue(CGPoint{c.x + distance, c.y});
    shake->setAutoreverses(true);
    shake->setDuration(duration);
    shake->setRepeatCount(float(count));
    view->layer().addAnimation(shake, kShakeAnimationKey);
}

} // namespace UIViewAction
