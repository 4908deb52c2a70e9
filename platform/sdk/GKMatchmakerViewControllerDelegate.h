/*
 * Receives the three outcomes of the matchmaking screen. Cancellation and failure must be
 * implemented because the screen relies on its delegate to dismiss it, while a found match is
 * ignored by default.
 */
#pragma once

#include <memory>

#include "platform/sdk/GKError.h"

class GKMatch;
class GKMatchmakerViewController;

// The controller holds its delegate weakly, so something else must own it.
class GKMatchmakerViewControllerDelegate {
public:
    virtual ~GKMatchmakerViewControllerDelegate() = default;
    virtual void matchmakerViewControllerWasCancelled(GKMatchmakerViewController& viewController) = 0;
    // matchmakerViewController:didFailWithError:
    virtual void matchmakerViewController(GKMatchmakerViewController& viewController,
                                          const GKError& error) = 0;
    // matchmakerViewController:didFindMatch:
    virtual void matchmakerViewController(GKMatchmakerViewController& viewController,
                                          const std::shared_ptr<GKMatch>& match) {
        (void)viewController, (void)match;
    }
};
