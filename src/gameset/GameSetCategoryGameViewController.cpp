#include "gameset/GameSetCategoryGameViewController.h"

#include "gameset/GameSetCategoryPortalScene.h"

std::shared_ptr<GameSetPortalScene> GameSetCategoryGameViewController::makePortalScene() {
    auto scene = std::make_shared<GameSetCategoryPortalScene>();
    if (!scene->initWithSize(sceneSize())) return nullptr;
    return scene;
}
