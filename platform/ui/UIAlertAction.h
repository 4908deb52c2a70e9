#pragma once
// One button of an alert or action sheet: a title, a style and the block run when it is tapped.

#include <functional>
#include <memory>
#include <string>

enum class UIAlertActionStyle { Default, Cancel, Destructive };

class UIAlertAction {
public:
    using Handler = std::function<void(UIAlertAction& action)>;

    static std::shared_ptr<UIAlertAction> actionWithTitle(std::string title, UIAlertActionStyle style,
                                                          Handler handler = {});

    const std::string& title() const { return title_; }
    UIAlertActionStyle style() const { return style_; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    // Runs the handler (the alert calls it after closing).
    void perform();

private:
    std::string title_;
    UIAlertActionStyle style_ = UIAlertActionStyle::Default;
    Handler handler_;
    bool enabled_ = true;
};
