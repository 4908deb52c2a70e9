/*
 * Shows the result of a finished game and turns button taps into actions. Creation loads the
 * layout, draws background, labels and main buttons in that order and then reports to the
 * leaderboard; the bottom row waits until the scene is on a view. Labels and main buttons are
 * children of bgNode_, so without it none of them is drawn. Each button is made by addButton,
 * which ties a node to a handler, and the handlers hand an action to performAction together with
 * the tapped node. Most actions come from OverSceneV2, while replay builds its own.
 */
#include "gameset/games/RuvevoDavar/RuvevoDavarOverScene.h"

#include <fmt/format.h>

#include "ads/RecommendedAD.h"
#include "ads/SelfApp.h"
#include "ads/VideoAD.h"
#include "appshell/Lauvio.h"
#include "engine/SKLabelNode+Game.h"
#include "engine/SKSpriteNode+Game.h"
#include "engine/TavikAction.h"
#include "engine/TavikSpriteNode.h"
#include "foundation/UIInfo.h"
#include "gameset/BaseGameSetSharedObject.h"
#include "gameset/BasePlayScene.h"
#include "gameset/OverSceneV2.h"
#include "gameset/games/RuvevoDavar/RuvevoDavarScene.h"
#include "platform/core/Log.h"
#include "platform/core/Weakly.h"
#include "platform/sprite/SKAction.h"
#include "platform/sprite/SKLabelNode.h"
#include "platform/sprite/SKSpriteNode.h"
#include "platform/sprite/SKTexture.h"
#include "platform/sprite/SKView.h"

namespace {

constexpr const char* kFontName = "Press Start 2P";
// The promoted-app tiles' corner radius, as a share of the first tile's width.
constexpr double kTileCornerRatio = 0.21;

// A missing prefix and an empty one both mean that there is no leaderboard. drawContent then
// offers the video in its place, if one is ready.
bool hasPrefix() {
    const auto& prefix = BaseGameSetSharedObject::instance()->leaderboardIDPrefix();
    return prefix && !prefix->empty();
}

} // namespace

// Score and type are set before the drawing steps because drawHead reads both. The report comes
// last, after drawHead has had its chance to store a new best.
bool RuvevoDavarOverScene::initWithSize(CGSize size, std::int64_t score, bool character) {
    if (!TavikScene::initWithSize(size)) return false;
    BasePlayScene::takeSoundSettings(*this, false);
    isNinja_ = character;
    type_ = kGameSetGameTypeRuvevoDavar;
    score_ = score;

    decodeUI();
    drawBackground();
    drawHead();
    drawContent();
    reportToLeaderboard();
    return true;
}

// Without the layout the records stay null and initWithSize still returns true.
void RuvevoDavarOverScene::decodeUI() {
    auto data = BaseGameSetSharedObject::instance()->resources(RuvevoDavarScene::kLayoutName);
    if (!data) {
        TLOG_ERROR("[RuvevoDavarOverScene] No layout resource: {}", RuvevoDavarScene::kLayoutName);
        return;
    }
    bgInfo_ = UIInfo::infoWithData(*data, "over-timber");
    bestScoreInfo_ = UIInfo::infoWithData(*data, "over-timber-best");
    scoreInfo_ = UIInfo::infoWithData(*data, "over-timber-score");
    shareInfo_ = UIInfo::infoWithData(*data, "over-timber-share");
    rankingInfo_ = UIInfo::infoWithData(*data, "over-timber-ranking");
    videoInfo_ = UIInfo::infoWithData(*data, "over-timber-video");
    homeInfo_ = UIInfo::infoWithData(*data, "over-timber-home");
    replayInfo_ = UIInfo::infoWithData(*data, "over-timber-replay");
    moreInfo_ = UIInfo::infoWithData(*data, "over-timber-more");
    adInfo_[0] = UIInfo::infoWithData(*data, "over-timber-ad0");
    adInfo_[1] = UIInfo::infoWithData(*data, "over-timber-ad1");
    // Ranking and video share one place on the screen; drawContent draws at most one of them.
    if (videoInfo_ && rankingInfo_) videoInfo_->setImageRect(rankingInfo_->imageRect());
}

void RuvevoDavarOverScene::drawBackground() {
    bgNode_ = SKSpriteNodeGame::spriteNodeWithInfo(bgInfo_, shared_from_this());
}

// The best label first shows the stored value and is rewritten if this score beats it. With 50
// stored, a score of 57 is saved, shown and animated, while another 50 changes nothing.
void RuvevoDavarOverScene::drawHead() {
    if (!bgNode_) return;
    scoreLabel_ = SKLabelNodeGame::labelNodeWithInfo(scoreInfo_, fmt::format("{}", score_), bgNode_);
    if (scoreLabel_) scoreLabel_->setFontName(kFontName);

    auto shared = BaseGameSetSharedObject::instance();
    const auto name = BaseGameSetSharedObject::gameEnglishNameByType(type_).value_or("");
    const std::int64_t best = shared->scoreForKey(name);
    bestLabel_ = SKLabelNodeGame::labelNodeWithInfo(bestScoreInfo_, fmt::format("{}", best), bgNode_);
    if (bestLabel_) bestLabel_->setFontName(kFontName);
    // The game stores a new record itself, so this is for a scene that did not.
    if (best < score_) {
        shared->setScore(score_, name);
        if (bestLabel_) {
            bestLabel_->setText(fmt::format("{}", score_));
            TavikAction::struggle(bestLabel_);
        }
    }
}

void RuvevoDavarOverScene::reportToLeaderboard() {
    BasePlayScene::reportToLeaderboard(type_);
}

// Returns null when no node could be made, and then no target is registered. The name is what
// buttonNamed searches for, so it should be unique in the scene.
TavikScene::Node RuvevoDavarOverScene::addButton(const ConstInfo& info, const Node& parent,
                                                 const std::string& name, TavikSceneSelector action) {
    auto node = TavikSpriteNode::nodeWithInfo(info, parent);
    if (!node) return nullptr;
    node->setName(name);
    addTarget(node, std::move(action));
    return node;
}

void RuvevoDavarOverScene::drawContent() {
    if (!bgNode_) return;
    using Self = RuvevoDavarOverScene;
    addButton(shareInfo_, bgNode_, "share", TavikSceneSelector(&Self::onShare, "onShare:"));

    // Both conditions are read once, at creation. A video that becomes ready later does not add
    // its button to this scene.
    const bool hasBoard = hasPrefix();
    const bool hasVideo = VideoAD::hasRewardedVideo();
    if (hasBoard) {
        addButton(rankingInfo_, bgNode_, "ranking",
                  TavikSceneSelector(&Self::showLeaderboards, "showLeaderboards:"));
    } else if (hasVideo) {
        addButton(videoInfo_, bgNode_, "video", TavikSceneSelector(&Self::showAD, "showAD:"));
    }
    const bool neither = !hasBoard && !hasVideo;
    // With neither the board nor the video, home moves to the board's place, or replay to home's.
    auto replay = replayInfo_;
    // If the ranking place is filled, home and replay keep their own layout places, whether or not
    // home is switched on.
    if (OverSceneV2::enableHome()) {
        auto home = homeInfo_;
        if (neither && homeInfo_ && rankingInfo_) {
            // Moved on a copy, so homeInfo_ keeps the place that the layout gave it.
            home = homeInfo_->copy();
            home->setImageRect(rankingInfo_->imageRect());
        }
        addButton(home, bgNode_, "home", TavikSceneSelector(&Self::backToHome, "backToHome:"));
    } else if (neither && replayInfo_ && homeInfo_) {
        replay = replayInfo_->copy();
        replay->setImageRect(homeInfo_->imageRect());
    }
    addButton(replay, bgNode_, "replay", TavikSceneSelector(&Self::replay, "replay:"));
}

// The flag is set before the checks, so a first appearance with the row switched off settles it
// for good. These nodes hang on the scene itself and do not need bgNode_.
void RuvevoDavarOverScene::drawBottom() {
    if (hasDrawnBottom_) return;
    hasDrawnBottom_ = true;
    if (Lauvio::sharedInstance().offlineRelease() || !OverSceneV2::enableAD()) return;
    using Self = RuvevoDavarOverScene;
    addButton(moreInfo_, shared_from_this(), "more",
              TavikSceneSelector(&Self::showMoreGames, "showMoreGames:"));
    auto apps = RecommendedAD::getSelfApp(2);
    // The tiles come as a pair: with one app or one layout record missing, neither is drawn.
    if (!apps || apps->size() < 2 || !adInfo_[0] || !adInfo_[1]) return;
    // Both tiles take their radius from the first one's width; 60 points give 12.6.
    const CGFloat radius = adInfo_[0]->imageRect().size.width * kTileCornerRatio;
    for (std::size_t i = 0; i < 2; ++i) {
        auto tile = TavikSpriteNode::nodeWithInfo(adInfo_[i], shared_from_this(), size().height, radius);
        if (!tile) continue;
        tile->setClickType(TavikSpriteNode::ClickTypeFade);
        // Without an icon texture the tile keeps what its layout record gave it.
        if (auto texture = SKTexture::textureWithImage((*apps)[i].iconImage)) tile->setTexture(texture);
        // The tap handler receives nothing but the node, so the app's id travels in its name.
        tile->setName(fmt::format("{}", (*apps)[i].appID));
        addTarget(tile, TavikSceneSelector(&Self::showInnerRecommendation, "showInnerRecommendation:"));
    }
}

// drawBottom guards itself against a second appearance; the interstitial request has no such guard
// here and is repeated each time.
void RuvevoDavarOverScene::didMoveToView(const std::shared_ptr<SKView>& view) {
    TavikScene::didMoveToView(view);
    drawBottom();
    VideoAD::showConfigBasedInterstitial();
}

// Returns the first match, or null for a button that was not drawn, such as "ranking" without a
// leaderboard.
TavikScene::Node RuvevoDavarOverScene::buttonNamed(const std::string& name) const {
    for (const auto& node : nodes()) {
        if (node && node->name() == name) return node;
    }
    return nullptr;
}

// performAction gets the tapped node along with the action, as in the other handlers below.
void RuvevoDavarOverScene::onShare(const Node& node) {
    performAction(OverSceneV2::shareAction(*this, type_), node);
}

void RuvevoDavarOverScene::showLeaderboards(const Node& node) {
    performAction(OverSceneV2::leaderboardsAction(), node);
}

void RuvevoDavarOverScene::backToHome(const Node& node) {
    // The music was paused when the game ended.
    performAction(OverSceneV2::homeAction(false), node);
}

// With home switched off there is no such button, and backToHome is called with a null node.
bool RuvevoDavarOverScene::backKeyPressed() {
    backToHome(buttonNamed("home"));
    return true;
}

// The skin is copied into the block, which therefore does not need this scene when it runs. The
// view is passed through weakly, so the pending action does not own it.
void RuvevoDavarOverScene::replay(const Node& node) {
    const bool character = isNinja_;
    performAction(SKAction::runBlock(weakly(view(),
                                            [character](SKView& skView) {
                                                auto next = std::make_shared<RuvevoDavarScene>();
                                                // The new game is sized by the view as it is now,
                                                // not by this scene. If it cannot be built, nothing
                                                // is presented and the over scene stays.
                                                if (!next->initWithSize(skView.bounds().size, character))
                                                    return;
                                                next->setScaleMode(SKSceneScaleMode::AspectFill);
                                                skView.presentScene(next);
                                            })),
                  node);
}

// A node that yields no action makes the tap do nothing.
void RuvevoDavarOverScene::showInnerRecommendation(const Node& node) {
    if (auto action = OverSceneV2::recommendationAction(node)) performAction(action, node);
}

void RuvevoDavarOverScene::showMoreGames(const Node& node) {
    performAction(OverSceneV2::moreGamesAction(), node);
}

void RuvevoDavarOverScene::showAD(const Node& node) {
    performAction(OverSceneV2::rewardedVideoAction(), node);
}
