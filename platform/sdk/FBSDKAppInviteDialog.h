#pragma once
// Facebook's app-invite dialog, simulated: shown over a controller as a placeholder screen
// ("Facebook app invite"); a tap closes it. It can show when the content has an App Link URL and the
// script ("Facebook", "appInvite", "ready") does not say otherwise. Recorded, nothing sent.

#include <memory>

#include "platform/sdk/FBSDKSharingContent.h"

class UIViewController;

class FBSDKAppInviteDialog {
public:
    // Nullptr when it can't show.
    static std::shared_ptr<FBSDKAppInviteDialog>
    showFromViewController(const std::shared_ptr<UIViewController>& viewController,
                           const FBSDKAppInviteContent& content);
    static bool canShow(const FBSDKAppInviteContent& content);
};
