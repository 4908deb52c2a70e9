#pragma once
// The host controller whose portal shows category icons.
#include "gameset/GameSetGameViewController.h"

class GameSetCategoryGameViewController : public GameSetGameViewController {
protected:
    std::shared_ptr<GameSetPortalScene> makePortalScene() override;
};
