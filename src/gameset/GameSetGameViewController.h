#pragma once
// The screen that hosts the whole game set in its one SpriteKit view: the portal first, then on every
// return home the first game (outside a Chinese interface) or the game menu. Scenes reach it through the
// shared game-set object's delegate.
#include "engine/BaseGameViewController.h"

class GameSetGameViewController : public BaseGameViewController {
public:
    // Home is always the menu.
    static void setForcePresentHome();
    static bool isForcePresentHome();
    // Going to the portal goes home instead.
    static void setSkipPortalScene();
    static bool isSkipPortalScene();
    // Both switches off (tests).
    static void resetForTesting();

    void viewDidLoad() override;
    virtual void decodeUI();
    // The portal, as the view has no scene yet.
    void layoutScene() override;

    bool backToPortal() override;
    void backToHome() override;
    // Presents the first game when it is home; answers whether it did.
    bool presentSpecialScene();
    // Decodes in the background the pictures of the first game when it is home, ahead of backToHome.
    static void preloadHome();

protected:
    CGSize sceneSize();
    virtual std::shared_ptr<class GameSetPortalScene> makePortalScene();
};
