/*
 * Shows the result of a run and offers the ways on from it. initWithSize decodes the layout, draws
 * the scoreboard, stores a new best and reports the score; the buttons wait for the first
 * didMoveToView, which asks then whether a rewarded video is ready. Each button handler passes an
 * action from one of the static builders, or its own, to performAction together with the tapped
 * node. The home and ad switches are shared by the whole class and are read when the buttons are
 * drawn.
 */
#include "gameset/OverSceneV2.h"

#include <fmt/format.h>

#include "ads/ChartboostHelper.h"
#include "ads/RecommendedAD.h"
#include "ads/SelfApp.h"
#include "ads/VideoAD.h"
#include "appshell/Lauvio.h"
#include "engine/BaseGameViewControllerDelegate.h"
#include "engine/GameKitHelper.h"
#include "engine/QTNAudio.h"
#include "engine/SKLabelNode+Game.h"
#include "engine/SKSpriteNode+Game.h"
#include "engine/TavikAction.h"
#include "engine/TavikSpriteNode.h"
#include "foundation/CommonUtility.h"
#include "foundation/UIInfo.h"
#include "gameset/BaseGameSetSharedObject.h"
#include "gameset/BaseMenuScene.h"
#include "platform/core/Log.h"
#include "platform/core/Weakly.h"
#include "platform/graphics/UIImage.h"
#include "platform/sprite/SKAction.h"
#include "platform/sprite/SKLabelNode.h"
#include "platform/sprite/SKSpriteNode.h"
#include "platform/sprite/SKTexture.h"
#include "platform/sprite/SKView.h"

namespace {

struct OverSwitches {
    bool home = true;
    bool ad = false;
};

// Built on first use and shared by all over scenes; until setEnableHome is called, home is on and
// ads are off.
OverSwitches& overSwitches() {
    static OverSwitches s;
    return s;
}

std::string bestText(std::int64_t best) {
    return UIInfo::isChinese() ? fmt::format("最高 {}", best) : fmt::format("Best {}", best);
}

} // namespace

void OverSceneV2::setEnableHome(bool home, bool ad) {
    overSwitches().home = home;
    overSwitches().ad = ad;
}

bool OverSceneV2::enableHome() {
    return overSwitches().home;
}

bool OverSceneV2::enableAD() {
    return overSwitches().ad;
}

void OverSceneV2::resetForTesting() {
    overSwitches() = OverSwitches();
}

bool OverSceneV2::initWithSize(CGSize size, std::int64_t score, GameSetGameType type) {
    if (!TavikScene::initWithSize(size)) return false;
    // Type and score must be in place before drawHead, which shows the score and uses the type to
    // find the stored best.
    type_ = type;
    score_ = score;
    fontName_ = kFontName;
    auto shared = BaseGameSetSharedObject::instance();
    setSoundEnabled(shared->soundEnabled());
    setClickSoundAction(shared->clickSoundAction());

    decodeUI();
    drawBackground();
    drawHead();
    drawBottom();

    // An app without a leaderboard prefix reports nothing. Otherwise the id is prefix, dot,
    // English name: "abc" and "Foo" give "abc.Foo". A type without an English name is skipped.
    const auto& prefix = shared->leaderboardIDPrefix();
    if (prefix && !prefix->empty()) {
        // The run's score under the name as it is, "+" and all.
        if (auto name = BaseGameSetSharedObject::gameEnglishNameByType(type_)) {
            GameKitHelper::instance()->reportScore(score_, fmt::format("{}.{}", *prefix, *name));
        }
    }
    return true;
}

// Reads the layout by itself, as no scene exists yet. The keys repeat those of decodeUI, so a
// picture added there has to be added here to be loaded ahead.
void OverSceneV2::preload() {
    auto data = BaseGameSetSharedObject::instance()->resources(kLayoutName);
    if (!data) return;
    std::vector<std::string> names;
    for (const char* key : {"bg", "scoreboard", "scoreboard-score", "scoreboard-best", "share", "replay",
                            "more", "home", "ranking", "video", "ad0", "ad1"}) {
        if (auto info = UIInfo::infoWithData(*data, key); info && info->imageName())
            names.push_back(*info->imageName());
    }
    UIImage::preloadImagesNamed(names);
    // The two labels are the only records drawn with text, so only they need the font.
    for (const char* key : {"scoreboard-score", "scoreboard-best"}) {
        if (auto info = UIInfo::infoWithData(*data, key)) SKLabelNodeGame::preloadFont(*info, kFontName);
    }
}

void OverSceneV2::decodeUI() {
    auto data = BaseGameSetSharedObject::instance()->resources(kLayoutName);
    if (!data) {
        TLOG_ERROR("[OverSceneV2] No layout resource: {}", kLayoutName);
        return;
    }
    bgInfo_ = UIInfo::infoWithData(*data, "bg");
    scoreboardInfo_ = UIInfo::infoWithData(*data, "scoreboard");
    scoreInfo_ = UIInfo::infoWithData(*data, "scoreboard-score");
    bestInfo_ = UIInfo::infoWithData(*data, "scoreboard-best");
    shareInfo_ = UIInfo::infoWithData(*data, "share");
    replayInfo_ = UIInfo::infoWithData(*data, "replay");
    moreInfo_ = UIInfo::infoWithData(*data, "more");
    homeInfo_ = UIInfo::infoWithData(*data, "home");
    rankInfo_ = UIInfo::infoWithData(*data, "ranking");
    videoInfo_ = UIInfo::infoWithData(*data, "video");
    adInfo_[0] = UIInfo::infoWithData(*data, "ad0");
    adInfo_[1] = UIInfo::infoWithData(*data, "ad1");
    // The video button stands in for the leaderboard button, and drawContent draws one of them at
    // most, so it takes over that button's rectangle.
    if (videoInfo_ && rankInfo_) videoInfo_->setImageRect(rankInfo_->imageRect());
}

void OverSceneV2::drawBackground() {
    if (bgInfo_ && bgInfo_->color()) setBackgroundColor(*bgInfo_->color());
}

// The labels are children of the scoreboard, so it has to come first. The stored best is read
// before the new score is written; that is how the two can be compared below.
void OverSceneV2::drawHead() {
    scoreboard_ = SKSpriteNodeGame::spriteNodeWithInfo(scoreboardInfo_, shared_from_this());
    if (!scoreboard_) return;
    scoreLabel_ = SKLabelNodeGame::labelNodeWithInfo(scoreInfo_, fmt::format("{}", score_), scoreboard_);
    if (scoreLabel_) scoreLabel_->setFontName(fontName_);

    auto shared = BaseGameSetSharedObject::instance();
    const auto name = BaseGameSetSharedObject::gameEnglishNameByType(type_).value_or("");
    const std::int64_t best = shared->scoreForKey(name);
    bestLabel_ = SKLabelNodeGame::labelNodeWithInfo(bestInfo_, bestText(best), scoreboard_);
    if (bestLabel_) bestLabel_->setFontName(fontName_);
    // Only a higher score counts: with 12 stored, 15 is saved and the label changes to 15 and is
    // animated, while another 12 changes nothing.
    if (best < score_) {
        shared->setScore(score_, name);
        if (bestLabel_) {
            bestLabel_->setText(bestText(score_));
            TavikAction::struggle(bestLabel_);
        }
    }
}

bool OverSceneV2::hasLeaderboard() const {
    const auto& prefix = BaseGameSetSharedObject::instance()->leaderboardIDPrefix();
    return prefix && !prefix->empty();
}

// The name is what buttonNamed searches for later. When no node comes back, no target is
// registered and the caller gets nullptr.
TavikScene::Node OverSceneV2::addButton(const ConstInfo& info, const std::string& name,
                                        TavikSceneSelector action) {
    auto node = TavikSpriteNode::nodeWithInfo(info, shared_from_this());
    if (!node) return nullptr;
    node->setName(name);
    addTarget(node, std::move(action));
    return node;
}

// Fills the places that are left after the optional buttons are settled. The leaderboard wins over
// the video; with home on and neither of those two, home takes the leaderboard's place, and with
// home off and neither, replay takes home's.
void OverSceneV2::drawContent() {
    addButton(shareInfo_, "share", TavikSceneSelector(&OverSceneV2::onShare, "onShare:"));

    const bool hasBoard = hasLeaderboard();
    const bool hasVideo = VideoAD::hasRewardedVideo();
    if (hasBoard) {
        addButton(rankInfo_, "ranking",
                  TavikSceneSelector(&OverSceneV2::showLeaderboards, "showLeaderboards:"));
    } else if (hasVideo) {
        addButton(videoInfo_, "video", TavikSceneSelector(&OverSceneV2::showAD, "showAD:"));
    }
    const bool neither = !hasBoard && !hasVideo;
    // With neither the board nor the video, home moves to the board's place, or replay to home's.
    auto replay = replayInfo_;
    if (enableHome()) {
        auto home = homeInfo_;
        if (neither && homeInfo_ && rankInfo_) {
            // The rectangle is changed on a copy, so homeInfo_ keeps the position from the layout.
            home = homeInfo_->copy();
            home->setImageRect(rankInfo_->imageRect());
        }
        addButton(home, "home", TavikSceneSelector(&OverSceneV2::backToHome, "backToHome:"));
    } else if (neither && replayInfo_ && homeInfo_) {
        replay = replayInfo_->copy();
        replay->setImageRect(homeInfo_->imageRect());
    }
    addButton(replay, "replay", TavikSceneSelector(&OverSceneV2::replay, "replay:"));

    if (enableAD() && !Lauvio::sharedInstance().offlineRelease()) {
        addButton(moreInfo_, "more", TavikSceneSelector(&OverSceneV2::showMoreGames, "showMoreGames:"));
        auto apps = RecommendedAD::getSelfApp(2);
        // The promoted tiles come as a pair: with fewer than two apps, or one of the two records
        // missing, neither is drawn.
        if (apps && apps->size() >= 2 && adInfo_[0] && adInfo_[1]) {
            // Both tiles take their corner radius from the first record: a width of 100 gives 21.
            const CGFloat radius = adInfo_[0]->imageRect().size.width * 0.21;
            for (std::size_t i = 0; i < 2; ++i) {
                auto tile =
                    TavikSpriteNode::nodeWithInfo(adInfo_[i], shared_from_this(), size().height, radius);
                if (!tile) continue;
                tile->setClickType(TavikSpriteNode::ClickTypeFade);
                // Without an icon image the tile keeps the look its record gave it.
                if (auto texture = SKTexture::textureWithImage((*apps)[i].iconImage))
                    tile->setTexture(texture);
                // The name carries the app id as decimal text, which recommendationAction turns
                // back into a number at the tap.
                tile->setName(fmt::format("{}", (*apps)[i].appID));
                addTarget(tile, TavikSceneSelector(&OverSceneV2::showInnerRecommendation,
                                                   "showInnerRecommendation:"));
            }
        }
    }
}

void OverSceneV2::didMoveToView(const std::shared_ptr<SKView>& view) {
    TavikScene::didMoveToView(view);
    // A scene can be presented more than once. The flag keeps a second appearance from adding the
    // buttons again, while the preload and the interstitial request below run each time.
    if (!inited_) {
        inited_ = true;
        drawContent();
    }
    // What the replay button shows next: its pictures are kept for it, or decoded ahead.
    BaseMenuScene::preloadSceneByType(type_);
    VideoAD::showConfigBasedInterstitial();
}

TavikScene::Node OverSceneV2::buttonNamed(const std::string& name) const {
    for (const auto& node : nodes()) {
        if (node && node->name() == name) return node;
    }
    return nullptr;
}

std::string OverSceneV2::shareText(const std::string& gameName, std::int64_t best) {
    if (UIInfo::isChinese()) return fmt::format("我在 #{} 获得{}分，快来打败我吧", gameName, best);
    return fmt::format("I got {} points in #{}", best, gameName);
}

// The picture and the text are made when this is called, that is at the tap and before the action
// runs; the block only hands them to the host. The snapshot needs a view, so without one the icon
// is used on newer systems too.
std::shared_ptr<SKAction> OverSceneV2::shareAction(TavikScene& scene, GameSetGameType type) {
    std::shared_ptr<UIImage> image;
    auto skView = scene.view();
    if (CommonUtility::versionEqualOrAbove(9.0) && skView) {
        if (auto texture = skView->textureFromNode(scene.shared_from_this())) image = texture->image();
    } else {
        image = scene.iconImage();
    }
    auto shared = BaseGameSetSharedObject::instance();
    // Two names with two uses: the English one is the key of the stored best, the localized one is
    // shown in the text. A missing name becomes an empty string.
    const auto name = BaseGameSetSharedObject::gameEnglishNameByType(type).value_or("");
    const auto shown = BaseGameSetSharedObject::gameLocalizedNameByType(type).value_or("");
    const std::string text = shareText(shown, shared->scoreForKey(name));
    return SKAction::runBlock(weakly(shared, [image, text](BaseGameSetSharedObject& object) {
        if (auto delegate = object.delegate()) delegate->onShare(image, text);
    }));
}

// The delegate is fetched when the block runs. It is first asked for the game-set home, and
// backToHome follows only if that returns false. The music is paused before either, and even when
// there is no delegate.
std::shared_ptr<SKAction> OverSceneV2::homeAction(bool pauseMusic) {
    return SKAction::runBlock([pauseMusic] {
        if (pauseMusic) QTNAudio::sharedInstance().pauseBackgroundMusic();
        auto delegate = BaseGameSetSharedObject::instance()->delegate();
        if (!delegate) {
            TLOG_ERROR("Can't be here...");
            return;
        }
        if (!delegate->backToGameSetHome()) delegate->backToHome();
    });
}

std::shared_ptr<SKAction> OverSceneV2::leaderboardsAction() {
    return SKAction::runBlock([] {
        if (auto delegate = BaseGameSetSharedObject::instance()->delegate()) delegate->showLeaderboards();
    });
}

// Decided when the action runs, not when the button was drawn, so a video no longer on hand by
// then falls back to the interstitial.
std::shared_ptr<SKAction> OverSceneV2::rewardedVideoAction() {
    return SKAction::runBlock([] {
        if (!VideoAD::showRewardedVideo()) VideoAD::showConfigBasedInterstitial();
    });
}

std::shared_ptr<SKAction> OverSceneV2::moreGamesAction() {
    return SKAction::runBlock([] {
        if (!ChartboostHelper::showMoreApps()) RecommendedAD::requestAD(4);
    });
}

std::shared_ptr<SKAction> OverSceneV2::recommendationAction(const Node& node) {
    std::uint64_t appID = 0;
    if (node) {
        // std::stoull throws for text that does not start with a number and for one too large for
        // its type; both exceptions derive from std::exception and end in nullptr, which
        // showInnerRecommendation takes as nothing to do.
        try {
            appID = std::stoull(node->name());
        } catch (const std::exception&) {
            TLOG_ERROR("[OverSceneV2] Not an app id: {}", node->name());
            return nullptr;
        }
    }
    return SKAction::runBlock([appID] { Lauvio::sharedInstance().openRatingsPageInAppStoreForAppID(appID); });
}

void OverSceneV2::onShare(const Node& node) {
    performAction(shareAction(*this, type_), node);
}

// The next scene is obtained at the tap and held by the block until the action presents it. The
// view is bound through weakly instead of being captured directly.
void OverSceneV2::replay(const Node& node) {
    auto next = BaseMenuScene::getSceneByType(type_);
    performAction(SKAction::runBlock(weakly(view(),
                                            [next](SKView& skView) {
                                                if (next) skView.presentScene(next);
                                            })),
                  node);
}

void OverSceneV2::backToHome(const Node& node) {
    performAction(homeAction(true), node);
}

// Passes the home button's node so that the key runs the same action as a tap; buttonNamed gives
// nullptr when home is switched off. The key counts as handled in both cases.
bool OverSceneV2::backKeyPressed() {
    backToHome(buttonNamed("home"));
    return true;
}

void OverSceneV2::showLeaderboards(const Node& node) {
    performAction(leaderboardsAction(), node);
}

void OverSceneV2::showAD(const Node& node) {
    performAction(rewardedVideoAction(), node);
}

void OverSceneV2::showMoreGames(const Node& node) {
    performAction(moreGamesAction(), node);
}

void OverSceneV2::showInnerRecommendation(const Node& node) {
    if (auto action = recommendationAction(node)) performAction(action, node);
}
