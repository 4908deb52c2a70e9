/*
 * Passes the app's set-up calls on to the places that take the values: the game lists go to
 * GameSetConfig, the rest to static setters of the category portal and menu scenes. None of these
 * setters calls instance(), so they do not need the shared object to exist.
 */
#include "gameset/GameSetSharedObject.h"

#include "gameset/BaseMenuScene.h"
#include "gameset/GameSetCategoryPortalScene.h"
#include "gameset/GameSetConfig.h"
#include "gameset/GameSetMenuScene.h"

// Each call builds a candidate and offers it to adopt, whose result may be an object made earlier,
// hence the base class as return type.
std::shared_ptr<BaseGameSetSharedObject> GameSetSharedObject::instance() {
    // No once-only store of its own: the engine's shared object is the one instance, and tests reset it.
    return adopt(std::make_shared<GameSetSharedObject>());
}

void GameSetSharedObject::setFirstGames(std::optional<GameTypes> games) {
    GameSetConfig::sharedInstance().setFirstGames(std::move(games));
}

void GameSetSharedObject::setExcludeGames(std::optional<GameTypes> games) {
    GameSetConfig::sharedInstance().setExcludeGames(std::move(games));
}

// Goes through setFirstGames, so it takes the place of a list set before, and the order written
// here is the order passed on.
void GameSetSharedObject::setRadorEdidazGames() {
    setFirstGames(GameTypes{1, 2, 8, 9, 14, 3, 4, 5, 6});
}

void GameSetSharedObject::setCategoryPattern(const std::string& pattern) {
    GameSetCategoryPortalScene::setCategoryPattern(pattern);
}

void GameSetSharedObject::setCategoryNum(std::int64_t categoryNum, std::int64_t oneLineCategoryNum) {
    GameSetCategoryPortalScene::setCategoryNum(categoryNum, oneLineCategoryNum);
}

void GameSetSharedObject::setUseStickManSkin(bool use) {
    BaseMenuScene::setUseStickManSkin(use);
}

void GameSetSharedObject::setOneLineIconNum(std::int64_t count) {
    BaseMenuScene::setOneLineIconNum(count);
}

void GameSetSharedObject::setCategoryNumCurrentCategory(std::int64_t categoryNum,
                                                        std::int64_t currentCategory) {
    BaseMenuScene::setCategoryNum(categoryNum, currentCategory);
}

void GameSetSharedObject::setGamePattern(const std::string& pattern) {
    BaseMenuScene::setGamePattern(pattern);
}

void GameSetSharedObject::setIconHasPhoneAndPadVersion() {
    BaseMenuScene::setIconHasPhoneAndPadVersion();
}

void GameSetSharedObject::setIconIsPNG(bool png) {
    BaseMenuScene::setIconIsPNG(png);
}

void GameSetSharedObject::needTitle() {
    GameSetMenuScene::needTitle();
}

void GameSetSharedObject::needBack() {
    GameSetMenuScene::needBack();
}
