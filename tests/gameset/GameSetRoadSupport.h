#pragma once
// What the tests that launch the whole app share: this app's game-set hooks, with the first game as a
// parameter, and the scene the host shows.
#include <memory>

#include "ads/ADConfigClient.h"
#include "appshell/TavikAppDelegate.h"
#include "engine/TavikSKView.h"
#include "gameset/GameSetGameViewController.h"
#include "gameset/GameSetSharedObject.h"
#include "platform/sprite/SKScene.h"
#include "platform/sprite/SKView.h"

namespace gamesettest {

class FirstGameDelegate : public TavikAppDelegate {
public:
    explicit FirstGameDelegate(GameSetGameType firstGame = kGameSetGameTypeDaroriraRava)
        : firstGame_(firstGame) {}
    void preConfigure() override { ADConfigClient::setIsGame(true); }
    void applicationDidFinishLaunchingPre() override {
        setFirstAPPController(std::make_shared<GameSetGameViewController>());
    }
    void applicationDidFinishLaunchingPost() override {
        GameSetSharedObject::instance()->createMaterialEnvironment();
        GameSetSharedObject::setFirstGames(GameSetSharedObject::GameTypes{firstGame_});
    }

private:
    GameSetGameType firstGame_;
};

// The scene in the host's view, or nullptr.
inline std::shared_ptr<SKScene> shownScene() {
    auto host =
        std::dynamic_pointer_cast<GameSetGameViewController>(GameSetSharedObject::instance()->delegate());
    return host && host->skView() ? host->skView()->scene() : nullptr;
}

} // namespace gamesettest
