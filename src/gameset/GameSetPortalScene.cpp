/*
 * Builds the opening scene in one pass and turns a tap on its button into a trip home.
 * initWithSize copies the sound settings from the shared game-set object, decodes the layout
 * records and then draws from them, so the order of those calls matters. A tap runs onRate, then
 * goHome, which leaves the trip itself to an action handed to performAction.
 */
#include "gameset/GameSetPortalScene.h"

#include "engine/BaseGameViewControllerDelegate.h"
#include "engine/SKSpriteNode+Game.h"
#include "engine/TavikSpriteNode.h"
#include "foundation/UIInfo.h"
#include "gameset/BaseGameSetSharedObject.h"
#include "gameset/GameSetGameViewController.h"
#include "platform/core/Log.h"
#include "platform/sprite/SKAction.h"

bool GameSetPortalScene::initWithSize(CGSize size) {
    return initWithSize(size, true);
}

bool GameSetPortalScene::initWithSize(CGSize size, bool needPlayButton) {
    if (!TavikScene::initWithSize(size)) return false;
    auto shared = BaseGameSetSharedObject::instance();
    setSoundEnabled(shared->soundEnabled());
    setClickSoundAction(shared->clickSoundAction());
    // Set before decodeUI, which reads it to decide whether the button's record is looked up.
    needPlayButton_ = needPlayButton;
    decodeUI();
    drawBackground();
    drawContent();
    drawRate();
    return true;
}

TavikScene::Info GameSetPortalScene::mainLayoutInfo(const std::string& prefix) {
    auto data = BaseGameSetSharedObject::instance()->resources();
    if (!data) {
        TLOG_ERROR("[GameSetPortalScene] No main layout resource");
        return nullptr;
    }
    return UIInfo::infoWithData(*data, prefix);
}

void GameSetPortalScene::decodeUI() {
    bgInfo_ = mainLayoutInfo("rate-bg");
    if (needPlayButton_) rateInfo_ = mainLayoutInfo("rate-play");
}

void GameSetPortalScene::drawBackground() {
    SKSpriteNodeGame::spriteNodeWithInfo(bgInfo_, shared_from_this());
}

void GameSetPortalScene::drawRate() {
    // Without a play button the record was not decoded, so this is a normal way out.
    if (!rateInfo_) return;
    auto button = TavikSpriteNode::nodeWithInfo(rateInfo_, shared_from_this());
    if (!button) return;
    button->setName("rate-play");
    rateNode_ = button;
    addTarget(button, TavikSceneSelector(&GameSetPortalScene::onRate, "onRate:"));
}

void GameSetPortalScene::onRate(const Node& node) {
    goHome(node);
}

void GameSetPortalScene::goHome(const Node& node) {
    // Home's pictures are decoded while the button's click plays, not in the frame that shows home.
    GameSetGameViewController::preloadHome();
    // The delegate is looked up when the block runs, not at the tap; without one nothing happens.
    performAction(SKAction::runBlock([] {
                      if (auto delegate = BaseGameSetSharedObject::instance()->delegate())
                          delegate->backToHome();
                  }),
                  node);
}
