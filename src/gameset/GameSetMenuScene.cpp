/*
 * Builds the game menu: a background, an optional title, the grid of games and one header button,
 * either rate or back. Initialisation reads the layout records into infos first and then draws
 * from them, so the header settings have to be chosen before initWithSize. Taps are passed to the
 * hosting controller, which is looked up through the shared object when the action runs.
 */
#include "gameset/GameSetMenuScene.h"

#include <algorithm>

#include "appshell/Lauvio.h"
#include "engine/BaseGameViewControllerDelegate.h"
#include "engine/SKSpriteNode+Game.h"
#include "engine/TavikSpriteNode.h"
#include "foundation/UIInfo.h"
#include "gameset/BaseGameSetSharedObject.h"
#include "platform/core/Log.h"
#include "platform/sprite/SKAction.h"

namespace {

// Shared by all menus of the process; a menu already initialised does not change with them.
struct HeaderSettings {
    bool title = false;
    std::int64_t mode = GameSetMenuScene::kHeaderRate;
};

HeaderSettings& header() {
    static HeaderSettings settings;
    return settings;
}

std::shared_ptr<BaseGameViewControllerDelegate> host() {
    return BaseGameSetSharedObject::instance()->delegate();
}

} // namespace

void GameSetMenuScene::needTitle() {
    header().title = true;
}

void GameSetMenuScene::needRate() {
    header().mode = kHeaderRate;
}

void GameSetMenuScene::needBack() {
    header().mode = kHeaderBack;
}

bool GameSetMenuScene::titleWanted() {
    return header().title;
}

std::int64_t GameSetMenuScene::headerMode() {
    return header().mode;
}

void GameSetMenuScene::resetForTesting() {
    header() = HeaderSettings();
}

bool GameSetMenuScene::initWithSize(CGSize size) {
    return initWithSize(size, 0);
}

// The type is ignored, so both overloads build the same menu.
bool GameSetMenuScene::initWithSize(CGSize size, std::int64_t /*type*/) {
    if (!BaseMenuScene::initWithSize(size)) return false;
    // Has to come before the drawing steps, which work from the infos and the grid position set
    // here.
    decodeUI();
    drawBackground();
    drawContent();
    drawHead();
    return true;
}

void GameSetMenuScene::decodeUI() {
    auto shared = BaseGameSetSharedObject::instance();
    // A missing resource is replaced by a null Value, so the lookups below have something to work
    // on.
    const Value main = shared->resources().value_or(Value());
    const Value iap = shared->resources("game-set-iap").value_or(Value());

    bgInfo_ = UIInfo::infoWithData(main, "home-bg");
    if (titleWanted()) titleInfo_ = UIInfo::infoWithData(main, "home-title");
    if (headerMode() == kHeaderBack) {
        const auto& entries = main.dictionary();
        const bool hasBack = std::any_of(entries.begin(), entries.end(), [](const auto& entry) {
            // Tests for a prefix: a key such as "home-back-x" counts, while one with "home-back"
            // further in does not.
            return entry.first.rfind("home-back", 0) == 0;
        });
        if (hasBack) {
            backInfo_ = UIInfo::infoWithData(main, "home-back");
        } else {
            TLOG_ERROR("You should provide home-back");
            // The rate button stands in, so that the header has a button even without a back
            // record.
            rateInfo_ = UIInfo::infoWithData(iap, "game-set-rate");
        }
    } else {
        rateInfo_ = UIInfo::infoWithData(iap, "game-set-rate");
    }

    double headerBottom = 0;
    for (const auto& info : {titleInfo_, backInfo_, rateInfo_}) {
        // Keeps the largest lower edge of the header parts present: with edges at 60 and 90 it is
        // 90.
        if (info) headerBottom = std::max<double>(headerBottom, CGRectGetMaxY(info->imageRect()));
    }
    // A third of that edge goes to the grid, 30 for an edge of 90, and 0 when there is no header
    // part.
    setGameInfo(UIInfo::infoWithData(main, "home-game"), headerBottom / 3);
}

void GameSetMenuScene::drawBackground() {
    SKSpriteNodeGame::spriteNodeWithInfo(bgInfo_, shared_from_this());
    // Drawn after the background, as a node of its own.
    if (titleInfo_) SKSpriteNodeGame::spriteNodeWithInfo(titleInfo_, shared_from_this());
}

void GameSetMenuScene::drawContent() {
    drawMenus(true);
}

void GameSetMenuScene::drawHead() {
    // At most one of the two infos is set by decodeUI. An offline release therefore shows no
    // header button in rate mode, because backInfo_ is empty then.
    if (rateInfo_ && !Lauvio::sharedInstance().offlineRelease()) {
        headNode_ = TavikSpriteNode::nodeWithInfo(rateInfo_, shared_from_this());
        if (headNode_) addTarget(headNode_, TavikSceneSelector(&GameSetMenuScene::onRate, "onRate:"));
    } else if (backInfo_) {
        headNode_ = TavikSpriteNode::nodeWithInfo(backInfo_, shared_from_this());
        if (headNode_) addTarget(headNode_, TavikSceneSelector(&GameSetMenuScene::onBack, "onBack:"));
    }
}

void GameSetMenuScene::onRate(const Node& node) {
    performAction(SKAction::runBlock([] {
                      // The host is fetched when the block runs and may be gone by then, hence the
                      // check.
                      if (auto delegate = host()) delegate->onRate();
                  }),
                  node);
}

void GameSetMenuScene::onBack(const Node& node) {
    performAction(SKAction::runBlock([] {
                      auto delegate = host();
                      // The host may handle the step back itself; only when it answers false does
                      // the portal come up.
                      if (delegate && !delegate->backFromGameSetHome()) delegate->backToPortal();
                  }),
                  node);
}

bool GameSetMenuScene::backKeyPressed() {
    // There is no tapped node for a key press. The key goes back in either header mode, even when
    // the header shows the rate button.
    onBack(nullptr);
    return true;
}

void GameSetMenuScene::showExGame(const Node& node) {
    // The block holds the item weakly, so a waiting action does not keep it alive; if it has gone,
    // the host gets null.
    std::weak_ptr<SKNode> item = node;
    performAction(SKAction::runBlock([item] {
                      if (auto delegate = host()) delegate->onShowExGame(item.lock());
                  }),
                  node);
}
