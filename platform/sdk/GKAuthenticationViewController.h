#pragma once
// The Game Center sign-in screen GameKit hands to the app: the player's alias and two buttons. "Sign
// In" signs the local player in, "Cancel" gives up; either closes the screen, then answers through the
// local player's authentication handler.

#include <memory>

#include "platform/ui/UIViewController.h"

class UIButton;

class GKAuthenticationViewController : public UIViewController {
public:
    static std::shared_ptr<GKAuthenticationViewController> create();

    void loadView() override;
    std::shared_ptr<UIButton> signInButton();
    std::shared_ptr<UIButton> cancelButton();

    void signIn();
    void cancel();

private:
    void finish(bool signedIn);

    std::shared_ptr<UIButton> signInButton_;
    std::shared_ptr<UIButton> cancelButton_;
    bool finished_ = false;
};
