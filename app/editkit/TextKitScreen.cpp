/*
 * Pushes a text screen with this screen as its delegate and waits for one of two answers: a
 * finished sticker, which is added to this view, or a cancel. Both answers pop the text screen, so
 * each push is matched by one pop here.
 */
#include "TextKitScreen.h"

#include "EditKitSample.h"

#include "ads/TavikAD.h"
#include "editing/StickerView/TavikStickerView.h"
#include "editing/TextViewController/TextViewController.h"
#include "platform/core/Log.h"
#include "platform/core/Weakly.h"
#include "platform/ui/UIScreen.h"

std::shared_ptr<UIViewController> TextKitScreen::make(const std::vector<std::string>&) {
    return std::make_shared<TextKitScreen>();
}

void TextKitScreen::viewDidLoad() {
    const CGRect bounds = UIScreen::mainScreen().bounds();
    EditKitSample::showPhoto(*view());

    EditKitSample::addButton(
        *view(), CGRectMake(bounds.size.width - 108, 24, 100, 32), "Add text",
        weakly(std::dynamic_pointer_cast<TextKitScreen>(shared_from_this()), &TextKitScreen::openTextScreen));
    EditKitSample::addBackButton(*view());
}

void TextKitScreen::viewDidAppear(bool animated) {
    UIViewController::viewDidAppear(animated);
    // This runs again when the text screen is popped; without the flag the user would be sent
    // straight back into it.
    if (opened_) return;
    opened_ = true;
    openTextScreen();
}

void TextKitScreen::openTextScreen() {
    auto textScreen = std::make_shared<TextViewController>();
    textScreen->setDelegate(std::dynamic_pointer_cast<TextKitScreen>(shared_from_this()));
    TavikAD::pushViewController(textScreen, true);
}

void TextKitScreen::textViewControllerDidAddText(TextViewController&,
                                                 const std::shared_ptr<TavikStickerView>& sticker) {
    const CGSize size = sticker->bounds().size;
    TLOG_INFO("editkit: a text sticker of type {}, {:.0f} x {:.0f}", sticker->stickerViewType(), size.width,
              size.height);
    sticker->setCenter(view()->center());
    // The sticker joins this view before the pop, so it is already in place when the photo comes
    // back into sight.
    view()->addSubview(sticker);
    TavikAD::popViewControllerAnimated(true);
}

void TextKitScreen::textViewControllerDidCancel(TextViewController&) {
    TLOG_INFO("editkit: the text screen was cancelled");
    TavikAD::popViewControllerAnimated(true);
}
