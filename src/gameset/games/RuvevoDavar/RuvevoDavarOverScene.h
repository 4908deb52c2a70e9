#pragma once
// RuvevoDavar's game-over scene: the common over scene's twin, drawn from the game's own layout. A
// background picture holds the labels and the main buttons; the best is a bare number. The buttons are
// drawn at creation, more games and the promoted apps once at the first appearance, an interstitial is
// asked for at every appearance. Replay builds a new RuvevoDavar with the same skin, not through the
// registry; home leaves the music alone (the game paused it). The home and ad switches are OverSceneV2's.
#include <array>
#include <cstdint>
#include <memory>

#include "engine/TavikScene.h"
#include "gameset/GameSetGameType.h"

class SKLabelNode;
class SKSpriteNode;

class RuvevoDavarOverScene : public TavikScene {
public:
    using TavikScene::initWithSize;
    // `character`: the skin of the game that ended (yes: the ninja).
    bool initWithSize(CGSize size, std::int64_t score, bool character);

    void decodeUI();
    void drawBackground();
    void drawHead();
    void drawContent();
    // More games and the two promoted apps: once, when switched on and the release is in the store.
    void drawBottom();
    // With a leaderboard prefix: the stored best plus one to the "Plus"-named board of type 16.
    void reportToLeaderboard();
    void didMoveToView(const std::shared_ptr<SKView>& view) override;

    // Button actions (the tapped node).
    void onShare(const Node& node);
    void showLeaderboards(const Node& node);
    void backToHome(const Node& node);
    void replay(const Node& node);
    void showInnerRecommendation(const Node& node);
    void showMoreGames(const Node& node);
    void showAD(const Node& node);
    // Home, as the home button.
    bool backKeyPressed() override;

    GameSetGameType type() const { return type_; }
    std::int64_t score() const { return score_; }
    bool isNinja() const { return isNinja_; }
    bool hasDrawnBottom() const { return hasDrawnBottom_; }
    const std::shared_ptr<SKSpriteNode>& bgNode() const { return bgNode_; }
    const std::shared_ptr<SKLabelNode>& scoreLabel() const { return scoreLabel_; }
    const std::shared_ptr<SKLabelNode>& bestLabel() const { return bestLabel_; }
    // The buttons drawn, by name: "share", "ranking", "video", "home", "replay", "more", and the tiles by id.
    Node buttonNamed(const std::string& name) const;

private:
    Node addButton(const ConstInfo& info, const Node& parent, const std::string& name,
                   TavikSceneSelector action);

    Info bgInfo_, bestScoreInfo_, scoreInfo_, shareInfo_, rankingInfo_, videoInfo_, homeInfo_, replayInfo_,
        moreInfo_;
    std::array<Info, 2> adInfo_;
    std::shared_ptr<SKSpriteNode> bgNode_;
    std::shared_ptr<SKLabelNode> scoreLabel_;
    std::shared_ptr<SKLabelNode> bestLabel_;
    std::int64_t score_ = 0;
    GameSetGameType type_ = kGameSetGameTypeRuvevoDavar;
    bool isNinja_ = true;
    bool hasDrawnBottom_ = false;
};
