#pragma once

class GKGameCenterViewController;

class GKGameCenterControllerDelegate {
public:
    virtual ~GKGameCenterControllerDelegate() = default;
    // The player tapped Done; the delegate dismisses the screen.
    virtual void gameCenterViewControllerDidFinish(GKGameCenterViewController& gameCenterViewController) = 0;
};
