#pragma once
// An alert (centred box) or action sheet (at the bottom on a phone; by its source view on a pad):
// title, message, text fields and a button per action, drawn over a dimmed screen. It is presented like
// any controller; every presentation is recorded for tests. A button tap (a real touch, or
// tapActionAtIndex) closes it without animation and then runs the action's handler. A tap on the dimmed
// area of an action sheet taps its cancel action.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/UIAlertAction.h"
#include "platform/ui/UIViewController.h"

class UITextField;

enum class UIAlertControllerStyle { ActionSheet = 0, Alert = 1 };

class UIAlertController : public UIViewController {
public:
    UIAlertController();
    static std::shared_ptr<UIAlertController> alertControllerWithTitle(std::string title, std::string message,
                                                                       UIAlertControllerStyle style);

    const std::string& message() const { return message_; }
    void setMessage(std::string message) { message_ = std::move(message); }
    UIAlertControllerStyle preferredStyle() const { return style_; }

    void addAction(const std::shared_ptr<UIAlertAction>& action);
    const std::vector<std::shared_ptr<UIAlertAction>>& actions() const { return actions_; }
    std::shared_ptr<UIAlertAction> preferredAction() const { return preferredAction_; }
    void setPreferredAction(const std::shared_ptr<UIAlertAction>& action) { preferredAction_ = action; }
    // Alerts only.
    void addTextFieldWithConfigurationHandler(const std::function<void(UITextField&)>& configure = {});
    const std::vector<std::shared_ptr<UITextField>>& textFields() const { return textFields_; }

    // False (logged) for an index out of range or a disabled action.
    bool tapActionAtIndex(std::size_t index);
    // The first action with that title.
    bool tapActionWithTitle(const std::string& title);

    // Alerts presented since the last reset, oldest first (at most the last 64).
    static std::vector<std::shared_ptr<UIAlertController>> presentedForTesting();
    static void resetForTesting();

    void loadView() override;
    void viewWillAppear(bool animated) override;

protected:
    CGRect frameForPresentation(CGRect windowBounds) override;

private:
    friend class UIAlertControllerView;

    void tappedOutside();

    std::string message_;
    UIAlertControllerStyle style_ = UIAlertControllerStyle::Alert;
    std::vector<std::shared_ptr<UIAlertAction>> actions_;
    std::shared_ptr<UIAlertAction> preferredAction_;
    std::vector<std::shared_ptr<UITextField>> textFields_;
    bool recorded_ = false;
};
