#pragma once
// Buttons that take touches in a margin around their bounds. The margins are attached to the button;
// the hit test of every button of the app goes through here once installed (load, or the first margin
// set). A hidden, transparent, non-interactive or disabled button is left to the platform's own hit
// test, so its margins take nothing.

#include <memory>

#include "platform/graphics/Geometry.h"

class UIButton;

namespace UIButtonEnlargeTouchArea {

// The class-load hook: installs the enlarged hit test for all buttons. Later calls do nothing.
void load();

void setEnlargeEdgeWithTop(const std::shared_ptr<UIButton>& button, double top, double right, double bottom,
                           double left);
// Half the width on the left and the right, half the height at the top and the bottom.
void setEnlargeEdgeWithWidth(const std::shared_ptr<UIButton>& button, double width, double height);
// The bounds grown by the margins; the bounds themselves while any margin is missing.
CGRect enlargedRect(const UIButton& button);

} // namespace UIButtonEnlargeTouchArea
