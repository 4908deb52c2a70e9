#include "InputBarKitScreen.h"

#include "EditKitSample.h"

#include "platform/core/Log.h"
#include "platform/graphics/UIFont.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIScreen.h"

namespace {

// Points from the top: the text view (room to grow to three lines), then the sent text, then the photo.
constexpr CGFloat kTextTop = 64;
constexpr CGFloat kTextHeight = 76;
constexpr CGFloat kSentTop = 146;
constexpr CGFloat kSentHeight = 60;
constexpr CGFloat kPhotoTop = 212;
constexpr CGFloat kMargin = 10;

} // namespace

std::shared_ptr<UIViewController> InputBarKitScreen::make(const std::vector<std::string>&) {
    return std::make_shared<InputBarKitScreen>();
}

void InputBarKitScreen::viewDidLoad() {
    const CGRect bounds = UIScreen::mainScreen().bounds();
    view()->setBackgroundColor(UIColor::colorWithWhite(0.93, 1));

    photoView_ =
        UIImageView::create(CGRectMake(0, kPhotoTop, bounds.size.width, bounds.size.height - kPhotoTop));
    photoView_->setImage(EditKitSample::photo());
    photoView_->setContentMode(UIViewContentMode::ScaleAspectFit);
    view()->addSubview(photoView_);

    sentLabel_ = UILabel::create(CGRectMake(kMargin, kSentTop, bounds.size.width - 2 * kMargin, kSentHeight));
    sentLabel_->setNumberOfLines(2);
    sentLabel_->setFont(UIFont::systemFontOfSize(17));
    sentLabel_->setText("Nothing sent yet");
    view()->addSubview(sentLabel_);

    auto textBackground = UIView::create(
        CGRectMake(kMargin - 2, kTextTop - 2, bounds.size.width - 2 * kMargin + 4, kTextHeight + 4));
    textBackground->setBackgroundColor(UIColor::whiteColor());
    textBackground->setCornerRadius(6);
    view()->addSubview(textBackground);

    auto self = std::dynamic_pointer_cast<InputBarKitScreen>(shared_from_this());
    inputBar_ = TavikEmojiKeyboard::initWithFrame(
        CGRectMake(kMargin, kTextTop, bounds.size.width - 2 * kMargin, kTextHeight), self);
    view()->addSubview(inputBar_);
    EditKitSample::addBackButton(*view());
}

void InputBarKitScreen::viewDidAppear(bool animated) {
    UIViewController::viewDidAppear(animated);
    inputBar_->becomeActive();
}

void InputBarKitScreen::emojiKeyBoardViewDidPressSend(TavikEmojiKeyboard&, const std::string& text) {
    sentLabel_->setText("Sent: " + text);
    TLOG_INFO("editkit: the input bar sent \"{}\"", text);
}

void InputBarKitScreen::emojiKeyBoardViewDidPressFont(TavikEmojiKeyboard&) {
    TLOG_INFO("editkit: the input bar opened its font list");
}

void InputBarKitScreen::emojiKeyBoardViewDidPressDone(TavikEmojiKeyboard&) {
    TLOG_INFO("editkit: the input bar is done");
}

void InputBarKitScreen::emojiKeyboardViewHeightDidChange(TavikEmojiKeyboard&, double height) {
    // The photo keeps to what the keyboard and the function bar leave free.
    const CGRect bounds = UIScreen::mainScreen().bounds();
    if (photoView_)
        photoView_->setFrame(CGRectMake(0, kPhotoTop, bounds.size.width,
                                        std::max<CGFloat>(0, bounds.size.height - height - kPhotoTop)));
    TLOG_INFO("editkit: the input bar covers {:.0f} points", height);
}
