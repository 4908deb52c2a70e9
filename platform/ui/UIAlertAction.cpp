/*
 * Builds alert buttons through a factory that fills the private fields, and runs their handler on
 * request.
 */
#include "platform/ui/UIAlertAction.h"

std::shared_ptr<UIAlertAction> UIAlertAction::actionWithTitle(std::string title, UIAlertActionStyle style,
                                                              Handler handler) {
    auto action = std::make_shared<UIAlertAction>();
    action->title_ = std::move(title);
    action->style_ = style;
    action->handler_ = std::move(handler);
    return action;
}

void UIAlertAction::perform() {
    // Calling an empty std::function would throw, so an action without a handler does nothing.
    if (handler_) handler_(*this);
}
