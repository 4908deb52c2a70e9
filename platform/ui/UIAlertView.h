#pragma once
// The older alert: a title, a message and buttons (the cancel button first, index 0, when there is
// one), shown over the key window's top-most controller and reporting the tapped button's index to its
// delegate. It keeps itself alive while shown; every alert shown is recorded for tests.

#include <memory>
#include <optional>
#include <string>
#include <vector>

class UIAlertView;
class UIAlertController;

enum class UIAlertViewStyle { Default, SecureTextInput, PlainTextInput, LoginAndPasswordInput };

class UIAlertViewDelegate {
public:
    virtual ~UIAlertViewDelegate() = default;
    virtual void alertViewClickedButtonAtIndex(UIAlertView& alertView, long buttonIndex) {
        (void)alertView, (void)buttonIndex;
    }
    virtual void willPresentAlertView(UIAlertView& alertView) { (void)alertView; }
    virtual void didPresentAlertView(UIAlertView& alertView) { (void)alertView; }
    virtual void alertViewWillDismissWithButtonIndex(UIAlertView& alertView, long buttonIndex) {
        (void)alertView, (void)buttonIndex;
    }
    virtual void alertViewDidDismissWithButtonIndex(UIAlertView& alertView, long buttonIndex) {
        (void)alertView, (void)buttonIndex;
    }
};

class UIAlertView : public std::enable_shared_from_this<UIAlertView> {
public:
    static std::shared_ptr<UIAlertView> create(std::string title, std::string message,
                                               const std::shared_ptr<UIAlertViewDelegate>& delegate,
                                               std::optional<std::string> cancelButtonTitle,
                                               std::vector<std::string> otherButtonTitles = {});

    const std::string& title() const { return title_; }
    const std::string& message() const { return message_; }
    std::shared_ptr<UIAlertViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<UIAlertViewDelegate>& delegate) { delegate_ = delegate; }
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    UIAlertViewStyle alertViewStyle() const { return style_; }
    void setAlertViewStyle(UIAlertViewStyle style) { style_ = style; }

    long addButtonWithTitle(const std::string& title);
    long numberOfButtons() const { return long(buttons_.size()); }
    // Empty for an index out of range.
    std::string buttonTitleAtIndex(long index) const;
    long cancelButtonIndex() const { return cancelIndex_; }
    long firstOtherButtonIndex() const;
    bool isVisible() const { return visible_; }

    void show();
    // As if the button had been tapped, without the clicked callback.
    void dismissWithClickedButtonIndex(long index, bool animated);
    // A tap on a button: the clicked, will-dismiss and did-dismiss callbacks.
    bool tapButtonAtIndex(long index);

    static std::vector<std::shared_ptr<UIAlertView>> shownForTesting();
    static void resetForTesting();

private:
    void close(long index, bool clicked);

    std::string title_;
    std::string message_;
    std::weak_ptr<UIAlertViewDelegate> delegate_;
    std::vector<std::string> buttons_;
    long cancelIndex_ = -1;
    int tag_ = 0;
    UIAlertViewStyle style_ = UIAlertViewStyle::Default;
    bool visible_ = false;
    std::shared_ptr<UIAlertController> controller_;
};
