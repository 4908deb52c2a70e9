/*
 * Builds a fixed-size button whose tap starts a login with the read permissions held at that
 * moment. No handler is passed, so the outcome shows just in the current access token and the
 * simulator's records.
 */
#include "platform/sdk/FBSDKLoginButton.h"

#include "platform/core/SystemText.h"
#include "platform/sdk/AdPlaceholderViewController.h"
#include "platform/sdk/FBSDKLoginManager.h"

std::shared_ptr<FBSDKLoginButton> FBSDKLoginButton::create() {
    auto button = std::make_shared<FBSDKLoginButton>();
    button->initWithFrame(CGRectMake(0, 0, 220, 40));
    button->setTitle(SystemText::localized("Log in with Facebook"), UIControlStateNormal);
    button->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    button->setBackgroundColor(UIColor(0.23, 0.35, 0.6));
    button->setCornerRadius(4);
    // Captured weakly, since a button held by its own handler would never be freed.
    std::weak_ptr<FBSDKLoginButton> weak = button;
    button->addTarget(
        button.get(),
        [weak](UIControl&, UIEvent*) {
            if (auto self = weak.lock())
                FBSDKLoginManager().logInWithReadPermissions(
                    self->readPermissions_, AdPlaceholderViewController::keyWindowPresenter(), nullptr);
        },
        UIControlEventTouchUpInside);
    return button;
}
