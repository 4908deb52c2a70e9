#include "gameset/BasePlayScene.h"

#include "engine/GameKitHelper.h"
#include "foundation/SaturatingCount.h"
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

void BasePlayScene::reportToLeaderboard(GameSetGameType type) {
    auto shared = BaseGameSetSharedObject::instance();
    const auto& prefix = shared->leaderboardIDPrefix();
    if (!prefix) return;
    auto name = BaseGameSetSharedObject::gameEnglishNameByType(type);
    auto board = BaseGameSetSharedObject::gameLeaderboardNameByType(type, prefix);
    if (!name || !board) return;
    GameKitHelper::instance()->reportScore(SaturatingCount::increment(shared->scoreForKey(*name)), *board);
}
