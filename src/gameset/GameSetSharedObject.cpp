#include "gameset/GameSetSharedObject.h"

#include "gameset/BaseMenuScene.h"
#include "gameset/GameSetCategoryPortalScene.h"
#include "gameset/GameSetConfig.h"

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
