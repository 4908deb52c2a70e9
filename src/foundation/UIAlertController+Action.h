#pragma once
// An alert controller whose buttons all report to one handler with their index: the cancel button 0,
// the other buttons 1, 2, ... in order (also when there is no cancel button).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/UIAlertController.h"

namespace UIAlertControllerAction {

using ActionHandler = std::function<void(UIAlertAction& action, long index)>;

// The cancel button (cancel style) when a title is given, then a default-style button per other title.
// The alert is answered, not presented; nullptr (logged) without a handler.
std::shared_ptr<UIAlertController>
creatAlertControllerWithTitle(const std::string& title, const std::string& message,
                              UIAlertControllerStyle preferredStyle, ActionHandler actionHandler,
                              const std::optional<std::string>& cancelButtonTitle,
                              const std::vector<std::string>& otherButtonTitles);

} // namespace UIAlertControllerAction
