/*
 * Decides which scene fills the view. Loading the view leads through layoutScene to backToPortal,
 * which presents the portal or, with the skip switch on, goes straight home. backToHome first
 * tries the first game and builds the menu only when that was not presented. Both switches belong
 * to the process, not to a controller, so they can be set before one exists.
 */
#include "gameset/GameSetGameViewController.h"

#include <optional>

#include "engine/TavikSKView.h"
#include "foundation/UIInfo.h"
#include "gameset/BaseMenuScene.h"
#include "gameset/GameSetConfig.h"
#include "gameset/GameSetMenuScene.h"
#include "gameset/GameSetPortalScene.h"
#include "gameset/GameSetSharedObject.h"
#include "gameset/OverSceneV2.h"
#include "platform/core/Log.h"
#include "platform/ui/UIView.h"

namespace {

// The public setters only turn these on; resetForTesting is the way back.
struct Switches {
    bool forcePresentHome = false;
    bool skipPortalScene = false;
};

Switches& switches() {
    static Switches s;
    return s;
}

// The first game, when home is it; empty when home is the menu.
std::optional<GameSetGameType> specialSceneType() {
    const auto& firstGames = GameSetConfig::sharedInstance().firstGames();
    // All conditions must hold for a game to be home. With first games 16 and 3, home is 16; with
    // the force switch, an empty list or a Chinese interface it is the menu.
    if (GameSetGameViewController::isForcePresentHome() || !firstGames || firstGames->empty() ||
        UIInfo::isChinese())
        return std::nullopt;
    return firstGames->front();
}

} // namespace

void GameSetGameViewController::setForcePresentHome() {
    switches().forcePresentHome = true;
}

bool GameSetGameViewController::isForcePresentHome() {
    return switches().forcePresentHome;
}

void GameSetGameViewController::setSkipPortalScene() {
    switches().skipPortalScene = true;
}

bool GameSetGameViewController::isSkipPortalScene() {
    return switches().skipPortalScene;
}

void GameSetGameViewController::resetForTesting() {
    switches() = Switches();
}

void GameSetGameViewController::viewDidLoad() {
    BaseGameViewController::viewDidLoad();
    decodeUI();
    drawADAndShareButton();
    // From here on, scenes that ask the shared object for its delegate reach this controller.
    GameSetSharedObject::instance()->setDelegate(selfController());
}

void GameSetGameViewController::decodeUI() {
    auto data = GameSetSharedObject::instance()->resources(OverSceneV2::kLayoutName);
    if (!data) {
        TLOG_ERROR("[GameSetGameViewController] No layout resource: {}", OverSceneV2::kLayoutName);
        // Without the layout, the share and ad infos are left as they were.
        return;
    }
    setShareInfo(UIInfo::infoWithData(*data, "share"));
    setAdInfo(UIInfo::infoWithData(*data, "share"));
}

void GameSetGameViewController::layoutScene() {
    backToPortal();
}

CGSize GameSetGameViewController::sceneSize() {
    return view()->bounds().size;
}

// The hook for another kind of portal; backToPortal sets the scale mode and presents whatever
// comes back, so an override only has to create and initialise it.
std::shared_ptr<GameSetPortalScene> GameSetGameViewController::makePortalScene() {
    auto scene = std::make_shared<GameSetPortalScene>();
    if (!scene->initWithSize(sceneSize())) return nullptr;
    return scene;
}

bool GameSetGameViewController::backToPortal() {
    if (isSkipPortalScene()) {
        backToHome();
        return true;
    }
    auto portal = makePortalScene();
    // The answer is true here as well, though the present scene stays.
    if (!portal) return true;
    portal->setScaleMode(SKSceneScaleMode::AspectFill);
    if (skView()) skView()->presentScene(portal);
    return true;
}

void GameSetGameViewController::preloadHome() {
    // Uses the same test as presentSpecialScene, so what is decoded ahead is the game that will be
    // shown.
    if (auto type = specialSceneType()) BaseMenuScene::preloadSceneByType(*type);
}

bool GameSetGameViewController::presentSpecialScene() {
    bool menuIsHome = true;
    if (auto type = specialSceneType()) {
        if (auto scene = BaseMenuScene::getSceneByType(*type)) {
            if (skView()) skView()->presentScene(scene);
            menuIsHome = false;
        } else {
            // A type without a scene leaves menuIsHome true, and backToHome goes on to the menu.
            TLOG_ERROR("Can't find special scene with type: {}", *type);
        }
    }
    // Runs on both paths, so the over scene's setting follows each return home and cannot keep the
    // value of an earlier one.
    OverSceneV2::setEnableHome(menuIsHome, false);
    return !menuIsHome;
}

void GameSetGameViewController::backToHome() {
    if (presentSpecialScene()) return;
    // Built anew on each return, so header settings changed in the meantime take effect.
    auto menu = std::make_shared<GameSetMenuScene>();
    if (!menu->initWithSize(sceneSize())) return;
    menu->setScaleMode(SKSceneScaleMode::AspectFill);
    if (skView()) skView()->presentScene(menu);
}
