/*
 * Gives the base controller a category portal to present and sets the header's back button
 * beforehand.
 */
#include "gameset/GameSetCategoryGameViewController.h"

#include "gameset/GameSetCategoryPortalScene.h"
#include "gameset/GameSetSharedObject.h"

#include <mutex>

GameSetCategoryGameViewController::GameSetCategoryGameViewController() {
    initialize();
}

void GameSetCategoryGameViewController::initialize() {
    static std::once_flag once;
    // Later controllers skip this, so a header choice made after the first one stays.
    std::call_once(once, [] { GameSetSharedObject::needBack(); });
}

std::shared_ptr<GameSetPortalScene> GameSetCategoryGameViewController::makePortalScene() {
    auto scene = std::make_shared<GameSetCategoryPortalScene>();
    // With a null scene, backToPortal leaves the present scene in place.
    if (!scene->initWithSize(sceneSize())) return nullptr;
    return scene;
}
