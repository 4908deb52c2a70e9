#include "gameset/BasePlayScene.h"

#include "engine/GameKitHelper.h"
#include "gameset/BaseGameSetSharedObject.h"
#include "gameset/OverSceneV2.h"
#include "platform/sprite/SKView.h"
#include "platform/ui/UIScreen.h"

void BasePlayScene::didMoveToView(const std::shared_ptr<SKView>& view) {
    TavikScene::didMoveToView(view);
    OverSceneV2::preload();
}

void BasePlayScene::showOverScene() {
    reportToLeaderboard();
    auto over = std::make_shared<OverSceneV2>();
    if (!over->initWithSize(UIScreen::mainScreen().bounds().size, score_, type_)) return;
    if (auto skView = view()) skView->presentScene(over);
}

void BasePlayScene::reportToLeaderboard() {
    auto shared = BaseGameSetSharedObject::instance();
    const auto& prefix = shared->leaderboardIDPrefix();
    if (!prefix) return;
    auto name = BaseGameSetSharedObject::gameEnglishNameByType(type_);
    auto board = BaseGameSetSharedObject::gameLeaderboardNameByType(type_, prefix);
    if (!name || !board) return;
    GameKitHelper::instance()->reportScore(shared->scoreForKey(*name) + 1, *board);
}
