/*
 * Takes a run from its start settings to the game-over scene. Sound switches, best scores and the
 * leaderboard prefix come from the shared game-set object, and scores are filed there under a
 * game's English name, which is why the static steps can serve a type without having its play
 * scene. The scene itself holds only what belongs to one run.
 */
#include "gameset/BasePlayScene.h"

#include "engine/GameKitHelper.h"
#include "foundation/SaturatingCount.h"
#include "gameset/BaseGameSetSharedObject.h"
#include "gameset/OverSceneV2.h"
#include "platform/core/Weakly.h"
#include "platform/sprite/SKAction.h"
#include "platform/sprite/SKView.h"
#include "platform/ui/UIScreen.h"

void BasePlayScene::didMoveToView(const std::shared_ptr<SKView>& view) {
    TavikScene::didMoveToView(view);
    OverSceneV2::preload();
}

void BasePlayScene::showOverScene() {
    reportToLeaderboard();
    auto over = std::make_shared<OverSceneV2>();
    // The report has already gone out by now, so a failed initialisation costs only the change of
    // scene.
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
    // The number comes from the stored best, not from score_: a stored 41 is reported as 42. A new
    // best therefore has to go through keepBestScore before the report.
    GameKitHelper::instance()->reportScore(SaturatingCount::increment(shared->scoreForKey(*name)), *board);
}

void BasePlayScene::takeSoundSettings(TavikScene& scene, bool withMusic) {
    auto shared = BaseGameSetSharedObject::instance();
    scene.setSoundEnabled(shared->soundEnabled());
    if (withMusic) scene.setMusicEnabled(shared->musicEnabled());
    scene.setClickSoundAction(shared->clickSoundAction());
}

bool BasePlayScene::endRun() {
    if (runEnded_) return false;
    runEnded_ = true;
    return true;
}

bool BasePlayScene::keepBestScore(GameSetGameType type, std::int64_t score) {
    auto name = BaseGameSetSharedObject::gameEnglishNameByType(type);
    if (!name) return false;
    auto shared = BaseGameSetSharedObject::instance();
    // A tie is not a new best: with 10 stored, 10 answers false and 11 is stored.
    if (score <= shared->scoreForKey(*name)) return false;
    shared->setScore(score, *name);
    return true;
}

void BasePlayScene::showOverSceneAfter(double delay) {
    // The scene will hold this action, so a strong capture of the scene would keep it alive
    // through its own action.
    auto show = SKAction::runBlock(
        weakly(std::static_pointer_cast<BasePlayScene>(shared_from_this()), &BasePlayScene::showOverScene));
    // A zero or negative delay runs the block without a wait in front of it.
    SKNode::runAction(delay > 0 ? SKAction::sequence({SKAction::waitForDuration(delay), show}) : show);
}
