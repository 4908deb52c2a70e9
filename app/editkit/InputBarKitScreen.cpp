#include "InputBarKitScreen.h"

#include "EditKitSample.h"

#include <algorithm>
#include <cmath>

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
// Below the iPhone 5's height the keyboard and the function bar leave a few points under the sent text: the
// photo takes a column beside the texts instead, this part of the width, from the text view's top.
constexpr CGFloat kRoomyScreenHeight = 568;
constexpr CGFloat kPhotoColumnShare = 0.4;

bool photoBesideTexts() {
    return UIScreen::mainScreen().bounds().size.height < kRoomyScreenHeight;
}

// The photo's frame with the keyboard and the bar covering `covered` points of the screen's bottom.
CGRect photoFrame(CGFloat covered) {
    const CGRect bounds = UIScreen::mainScreen().bounds();
    if (!photoBesideTexts()) {
        return CGRectMake(0, kPhotoTop, bounds.size.width,
                          std::max<CGFloat>(0, bounds.size.height - covered - kPhotoTop));
    }
    const CGFloat width = std::floor(bounds.size.width * kPhotoColumnShare);
    return CGRectMake(bounds.size.width - width - kMargin, kTextTop, width,
                      std::max<CGFloat>(0, bounds.size.height - covered - kTextTop - kMargin));
}

// The width of the text view and of the sent text.
CGFloat textWidth() {
    const CGRect bounds = UIScreen::mainScreen().bounds();
    const CGFloat width = bounds.size.width - 2 * kMargin;
    return photoBesideTexts() ? width - photoFrame(0).size.width - kMargin : width;
}

} // namespace

std::shared_ptr<UIViewController> InputBarKitScreen::make(const std::vector<std::string>&) {
    return std::make_shared<InputBarKitScreen>();
}

void InputBarKitScreen::viewDidLoad() {
    view()->setBackgroundColor(UIColor::colorWithWhite(0.93, 1));

    photoView_ = UIImageView::create(photoFrame(0));
    photoView_->setImage(EditKitSample::photo());
    photoView_->setContentMode(UIViewContentMode::ScaleAspectFit);
    view()->addSubview(photoView_);

    sentLabel_ = UILabel::create(CGRectMake(kMargin, kSentTop, textWidth(), kSentHeight));
    sentLabel_->setNumberOfLines(2);
    sentLabel_->setFont(UIFont::systemFontOfSize(17));
    sentLabel_->setText("Nothing sent yet");
    view()->addSubview(sentLabel_);

    auto textBackground =
        UIView::create(CGRectMake(kMargin - 2, kTextTop - 2, textWidth() + 4, kTextHeight + 4));
    textBackground->setBackgroundColor(UIColor::whiteColor());
    textBackground->setCornerRadius(6);
    view()->addSubview(textBackground);

    auto self = std::dynamic_pointer_cast<InputBarKitScreen>(shared_from_this());
    inputBar_ =
        TavikEmojiKeyboard::initWithFrame(CGRectMake(kMargin, kTextTop, textWidth(), kTextHeight), self);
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
    if (photoView_) photoView_->setFrame(photoFrame(height));
    TLOG_INFO("editkit: the input bar covers {:.0f} points", height);
}
