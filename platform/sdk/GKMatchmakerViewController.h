#pragma once
// The matchmaking screen, simulated: "Finding players..." with a Cancel button. The other side is
// driven from outside (tests): a found match, a failure; Cancel reports the cancellation. The delegate
// (held weakly) dismisses the screen.

#include <memory>

#include "platform/sdk/GKMatchRequest.h"
#include "platform/sdk/GKMatchmakerViewControllerDelegate.h"
#include "platform/ui/UIViewController.h"

class UIButton;

class GKMatchmakerViewController : public UIViewController {
public:
    // Null for a request that asks for fewer than 2 or more than 4 players, or more than it allows.
    static std::shared_ptr<GKMatchmakerViewController> initWithMatchRequest(const GKMatchRequest& request);

    const GKMatchRequest& matchRequest() const { return request_; }
    std::shared_ptr<GKMatchmakerViewControllerDelegate> matchmakerDelegate() const {
        return delegate_.lock();
    }
    void setMatchmakerDelegate(const std::shared_ptr<GKMatchmakerViewControllerDelegate>& delegate) {
        delegate_ = delegate;
    }

    void loadView() override;
    std::shared_ptr<UIButton> cancelButton();

    // --- The other side ---
    void cancel();
    void findMatch(const std::shared_ptr<GKMatch>& match);
    void failWithError(const GKError& error);

private:
    GKMatchRequest request_;
    std::weak_ptr<GKMatchmakerViewControllerDelegate> delegate_;
    std::shared_ptr<UIButton> cancelButton_;
};
