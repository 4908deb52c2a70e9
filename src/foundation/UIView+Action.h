#pragma once
// Slide-in and slide-out from the bottom of the screen and an animated scale (begin-and-commit view
// animations with the ease-out curve, under the identifiers "move" and "scale"), an endless rotation
// ("RotateAnimation") and a horizontal shake ("position") on the view's layer.
//
// The did-stop operation gets the animation identifier and whether it ran to its end. The delegate forms
// hold the delegate weakly and call its member function; both must be given for anything to be called.

#include <functional>
#include <memory>
#include <string>

#include "platform/core/Weakly.h"
#include "platform/graphics/Geometry.h"

class UIView;

namespace UIViewAction {

using DidStop = std::function<void(const std::string& animationID, bool finished)>;

inline constexpr const char* kRotateAnimationKey = "RotateAnimation";
inline constexpr const char* kShakeAnimationKey = "position";
inline constexpr const char* kMoveAnimationID = "move";
inline constexpr const char* kScaleAnimationID = "scale";

// From just below the screen's bottom edge up into the view's current frame.
void moveInFromBottomWithDuration(const std::shared_ptr<UIView>& view, double duration,
                                  DidStop completion = {});
// Down until the view's top edge is at the screen's bottom edge.
void moveOutToBottomWithDuration(const std::shared_ptr<UIView>& view, double duration,
                                 DidStop completion = {});
// To a uniform scale, replacing any other transform.
void scaleTo(const std::shared_ptr<UIView>& view, CGFloat scale, double duration, DidStop completion = {});
// Endless turns about the z axis, one per `duration`; a rotation already running is kept.
void repeatRotateWithDuration(const std::shared_ptr<UIView>& view, double duration);
void removeRotate(const std::shared_ptr<UIView>& view);
// Left and right by `distance` around the centre, autoreversing, `count` times.
void horizontalShake(const std::shared_ptr<UIView>& view, CGFloat distance, double duration, long long count);

// The delegate forms.
template <class T>
DidStop didStop(const std::shared_ptr<T>& delegate, void (T::*completion)(const std::string&, bool)) {
    if (!delegate || !completion) return {};
    return weakly(delegate, completion);
}

template <class T>
void moveInFromBottomWithDuration(const std::shared_ptr<UIView>& view, double duration,
                                  const std::shared_ptr<T>& delegate,
                                  void (T::*completion)(const std::string&, bool)) {
    moveInFromBottomWithDuration(view, duration, didStop(delegate, completion));
}

template <class T>
void moveOutToBottomWithDuration(const std::shared_ptr<UIView>& view, double duration,
                                 const std::shared_ptr<T>& delegate,
                                 void (T::*completion)(const std::string&, bool)) {
    moveOutToBottomWithDuration(view, duration, didStop(delegate, completion));
}

template <class T>
void scaleTo(const std::shared_ptr<UIView>& view, CGFloat scale, double duration,
             const std::shared_ptr<T>& delegate, void (T::*completion)(const std::string&, bool)) {
    scaleTo(view, scale, duration, didStop(delegate, completion));
}

} // namespace UIViewAction
