#pragma once
// Buttons built from layout records for elements shown over the sprite view. The fake-state builders and
// their registry are the foundation's (UIButtonTavik); this category keeps no second copy.

#include <memory>

#include "platform/ui/UIControl.h"

class UIButton;
class UIInfo;
class UIView;

namespace UIButtonGame {

// A custom-type button with the record's rectangle (less the parent's frame origin when adjustRect) and
// the record's normal background; the action on touch-up-inside when both target and action are given;
// added to the parent.
std::shared_ptr<UIButton> buttonWithInfo(const std::shared_ptr<const UIInfo>& info,
                                         const std::shared_ptr<UIView>& addToView, const void* target,
                                         UIControl::Action action, bool adjustRect);
std::shared_ptr<UIButton> buttonWithInfo(const std::shared_ptr<const UIInfo>& info,
                                         const std::shared_ptr<UIView>& addToView, const void* target,
                                         UIControl::Action action);
std::shared_ptr<UIButton> buttonWithInfo(const std::shared_ptr<const UIInfo>& info,
                                         const std::shared_ptr<UIView>& addToView);

// With an image name: the bundle image (else the image folder's) as the state's background; without one,
// the record's colour as the button's background for every state.
void setBackground(const std::shared_ptr<UIButton>& button, const std::shared_ptr<const UIInfo>& info,
                   UIControlState state);

// Fits the button to its title and pads it by `textOffset` on both sides: alignment 0 keeps the left edge,
// 2 the right edge, 1 pads the fitted frame where it starts.
void sizeToFitWithAlignment(UIButton& button, unsigned long alignment, CGFloat textOffset);

} // namespace UIButtonGame
