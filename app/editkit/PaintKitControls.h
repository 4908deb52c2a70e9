#pragma once
// The controls the two Core Graphics painting screens share: a row of titled buttons and a titled slider.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Geometry.h"

class UIButton;
class UISlider;
class UIView;

namespace PaintKitControls {

// Buttons of equal width across `row`, in order, each running its action on a tap.
std::vector<std::shared_ptr<UIButton>>
addButtonRow(UIView& view, CGRect row,
             const std::vector<std::pair<std::string, std::function<void()>>>& buttons);

// A title at the left of `row` and a slider over the rest, reporting each new value.
std::shared_ptr<UISlider> addSliderRow(UIView& view, CGRect row, const std::string& title, float minimum,
                                       float maximum, float value, std::function<void(float)> changed);

} // namespace PaintKitControls
