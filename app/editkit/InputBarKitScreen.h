#pragma once
// "input-bar": the input bar over the sample photo, as a chat-like host sets it up: the text view at the
// top, the sent text under it, the photo filling what the keyboard and the function bar leave free. The
// bar's reports are logged.

#include <memory>
#include <string>
#include <vector>

#include "editing/TavikEmojiKeyboard/TavikEmojiKeyboard.h"
#include "platform/ui/UIViewController.h"

class UIImageView;
class UILabel;

class InputBarKitScreen : public UIViewController, public TavikEmojiKeyboardDelegate {
public:
    static std::shared_ptr<UIViewController> make(const std::vector<std::string>& arguments);

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    void emojiKeyBoardViewDidPressSend(TavikEmojiKeyboard& bar, const std::string& text) override;
    void emojiKeyBoardViewDidPressFont(TavikEmojiKeyboard& bar) override;
    void emojiKeyBoardViewDidPressDone(TavikEmojiKeyboard& bar) override;
    void emojiKeyboardViewHeightDidChange(TavikEmojiKeyboard& bar, double height) override;

    const std::shared_ptr<TavikEmojiKeyboard>& inputBar() const { return inputBar_; }
    const std::shared_ptr<UILabel>& sentLabel() const { return sentLabel_; }
    const std::shared_ptr<UIImageView>& photoView() const { return photoView_; }

private:
    std::shared_ptr<TavikEmojiKeyboard> inputBar_;
    std::shared_ptr<UILabel> sentLabel_;
    std::shared_ptr<UIImageView> photoView_;
};
