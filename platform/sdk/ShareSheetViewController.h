#pragma once
// The sheet the share stand-ins show: a dimmed screen with a panel at the bottom that names the service
// and lists one row per entry, then "Cancel". Choosing a row or "Cancel" dismisses the sheet (animated)
// and, once it is gone, tells the handler: the entry's identifier, or none for "Cancel".

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/UIViewController.h"

class UIButton;

class ShareSheetViewController : public UIViewController {
public:
    struct Entry {
        std::string identifier;
        std::string title;
    };
    using ChoiceHandler = std::function<void(const std::optional<std::string>& identifier)>;

    ShareSheetViewController(std::string heading, std::vector<Entry> entries);
    ~ShareSheetViewController() override;

    const std::string& heading() const { return heading_; }
    const std::vector<Entry>& entries() const { return entries_; }
    void setChoiceHandler(ChoiceHandler handler) { handler_ = std::move(handler); }

    void loadView() override;
    // The rows' buttons, in entry order; the cancel button.
    std::vector<std::shared_ptr<UIButton>> entryButtons();
    std::shared_ptr<UIButton> cancelButton();

    // As a tap on the row of that identifier (false when there is none) or on "Cancel".
    bool choose(const std::string& identifier);
    void cancel();
    bool isFinished() const { return finished_; }

private:
    void finish(const std::optional<std::string>& identifier);

    std::string heading_;
    std::vector<Entry> entries_;
    ChoiceHandler handler_;
    std::vector<std::shared_ptr<UIButton>> buttons_;
    std::shared_ptr<UIButton> cancelButton_;
    bool finished_ = false;
};
