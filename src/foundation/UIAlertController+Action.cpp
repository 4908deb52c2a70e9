/*
 * Builds an alert in which each button's closure holds its own copy of the shared handler together
 * with the button's index.
 */
#include "foundation/UIAlertController+Action.h"

#include "platform/core/Log.h"

namespace UIAlertControllerAction {

std::shared_ptr<UIAlertController>
creatAlertControllerWithTitle(const std::string& title, const std::string& message,
                              UIAlertControllerStyle preferredStyle, ActionHandler actionHandler,
                              const std::optional<std::string>& cancelButtonTitle,
                              const std::vector<std::string>& otherButtonTitles) {
    // Checked before anything is built: the closures call the handler without a test, and calling
    // an empty std::function throws.
    if (!actionHandler) {
        TLOG_ERROR("creatAlertControllerWithTitle: an action handler is required");
        return nullptr;
    }
    auto alert = UIAlertController::alertControllerWithTitle(title, message, preferredStyle);
    if (cancelButtonTitle) {
        alert->addAction(UIAlertAction::actionWithTitle(
            *cancelButtonTitle, UIAlertActionStyle::Cancel,
            [actionHandler](UIAlertAction& action) { actionHandler(action, 0); }));
    }
    long index = 1;
    for (const auto& other : otherButtonTitles) {
        // The index is captured by value, so the increment below leaves it alone: titles "A" and
        // "B" report 1 and 2.
        alert->addAction(UIAlertAction::actionWithTitle(
            other, UIAlertActionStyle::Default,
            [actionHandler, index](UIAlertAction& action) { actionHandler(action, index); }));
        ++index;
    }
    return alert;
}

} // namespace UIAlertControllerAction
