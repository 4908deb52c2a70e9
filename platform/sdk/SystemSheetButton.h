#pragma once
// The plain text button the system screens (composers, share sheet, Game Center pages) show: its title in
// the system blue, a tap running one action.

#include <functional>
#include <memory>
#include <string>

#include "platform/graphics/Geometry.h"
#include "platform/graphics/UIColor.h"

class UIButton;

namespace SystemSheetButton {

UIColor systemBlue();

// `target` identifies the action for removeTarget; `tapped` should hold its controller weakly.
std::shared_ptr<UIButton> create(const void* target, const CGRect& frame, const std::string& title,
                                 std::function<void()> tapped, const UIColor& titleColor = systemBlue());

} // namespace SystemSheetButton
