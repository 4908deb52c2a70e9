#pragma once
// The host controller whose portal shows category icons.
#include "gameset/GameSetGameViewController.h"

class GameSetCategoryGameViewController : public GameSetGameViewController {
public:
    GameSetCategoryGameViewController();
    // Once per process, before the first controller of this kind: its menus show a back button in their
    // header instead of the rate button.
    static void initialize();

protected:
    std::shared_ptr<GameSetPortalScene> makePortalScene() override;
};
