/*
 * Builds the sign-in screen in code and turns its two buttons into a single answer for the local
 * player. The buttons, like direct calls to signIn and cancel, end in finish, which closes the
 * screen if it is presented and then tells GKLocalPlayer. The buttons are made in loadView, so
 * their getters load the view first.
 */
#include "platform/sdk/GKAuthenticationViewController.h"

#include "platform/core/SystemText.h"
#include "platform/sdk/GKLocalPlayer.h"
#include "platform/sdk/GameCenterSimulator.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIScreen.h"

std::shared_ptr<GKAuthenticationViewController> GKAuthenticationViewController::create() {
    auto controller = std::make_shared<GKAuthenticationViewController>();
    controller->setTitle(SystemText::localized("Game Center"));
    return controller;
}

void GKAuthenticationViewController::loadView() {
    const CGRect bounds = UIScreen::mainScreen().bounds();
    auto view = UIView::create(bounds);
    view->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    view->setBackgroundColor(UIColor(0.94, 0.94, 0.96));
    const CGFloat width = bounds.size.width;
    // The controls are placed around the middle: on a screen 480 points high it is 240, so the
    // title starts at 130, the account line at 180, Sign In at 240 and Cancel at 300.
    const CGFloat middle = bounds.size.height / 2;

    auto title = UILabel::create(CGRectMake(0, middle - 110, width, 40));
    title->setText(SystemText::localized("Game Center"));
    title->setFont(UIFont::boldSystemFontOfSize(28));
    title->setTextAlignment(NSTextAlignment::Center);
    view->addSubview(title);

    auto account = UILabel::create(CGRectMake(0, middle - 60, width, 24));
    account->setText(SystemText::localized("Sign in as") + " " +
                     GameCenterSimulator::sharedInstance().alias());
    account->setFont(UIFont::systemFontOfSize(17));
    account->setTextColor(UIColor(0.3, 0.3, 0.35));
    account->setTextAlignment(NSTextAlignment::Center);
    view->addSubview(account);

    // The controller owns the buttons, so a strong pointer to it in their actions would form a
    // cycle and neither would be freed. shared_from_this needs a controller held by a shared_ptr,
    // as create() makes it.
    std::weak_ptr<GKAuthenticationViewController> weak =
        std::static_pointer_cast<GKAuthenticationViewController>(shared_from_this());
    auto makeButton = [&](const std::string& text, CGFloat y, UIColor color, bool signIn) {
        auto button = UIButton::create(CGRectMake(width / 2 - 110, y, 220, 44));
        button->setTitle(text, UIControlStateNormal);
        button->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
        button->setBackgroundColor(color);
        button->setCornerRadius(8);
        button->addTarget(
            this,
            [weak, signIn](UIControl&, UIEvent*) {
                if (auto self = weak.lock()) signIn ? self->signIn() : self->cancel();
            },
            UIControlEventTouchUpInside);
        view->addSubview(button);
        return button;
    };
    signInButton_ = makeButton(SystemText::localized("Sign In"), middle, UIColor(0.0, 0.48, 1.0), true);
    cancelButton_ = makeButton(SystemText::localized("Cancel"), middle + 60, UIColor(0.55, 0.55, 0.6), false);
    setView(view);
}

std::shared_ptr<UIButton> GKAuthenticationViewController::signInButton() {
    // Asking for the view builds it if needed; before that the button pointer is null.
    view();
    return signInButton_;
}

std::shared_ptr<UIButton> GKAuthenticationViewController::cancelButton() {
    view();
    return cancelButton_;
}

void GKAuthenticationViewController::signIn() {
    finish(true);
}

void GKAuthenticationViewController::cancel() {
    finish(false);
}

void GKAuthenticationViewController::finish(bool signedIn) {
    // A second tap, or a cancel after signing in, is ignored, so the player is answered once.
    if (finished_) return;
    finished_ = true;
    // Keeps the controller alive to the end of this method, as dismissing may release the last
    // other reference.
    auto self = shared_from_this();
    // Closing comes first, so code run by the player's answer no longer finds this screen in the
    // way. A controller that was not presented just answers.
    if (presentingViewController()) dismissViewControllerAnimated(false);
    auto player = GKLocalPlayer::localPlayer();
    signedIn ? player->completeSignIn() : player->cancelSignIn();
}
