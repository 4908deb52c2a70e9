#pragma once
// The common game-over scene of the game set: the run's score and the stored best (stored anew when
// beaten), and buttons for share, replay, home (in the menu flow), the leaderboard or a rewarded video, and,
// when switched on, more games and two promoted apps. Every appearance asks for an interstitial as the ad
// configuration decides.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/TavikScene.h"
#include "gameset/GameSetGameType.h"

class SKAction;
class SKLabelNode;
class SKSpriteNode;

class OverSceneV2 : public TavikScene {
public:
    static constexpr const char* kLayoutName = "gameset-over-v2";
    static constexpr const char* kFontName = "RittswoodRedStar_Regular_8";

    // The host sets both on every return home.
    static void setEnableHome(bool home, bool ad);
    static bool enableHome();
    static bool enableAD();
    // Home on, ads off (tests).
    static void resetForTesting();

    // Decodes the scene's pictures in the background and loads its labels' fonts while the main thread is
    // idle, ahead of its first appearance (a game calls it as it starts), so that the frame where a game
    // ends does not wait on them.
    static void preload();

    using TavikScene::initWithSize;
    [[nodiscard]] bool initWithSize(CGSize size, std::int64_t score, GameSetGameType type);

    virtual void decodeUI();
    virtual void drawBackground();
    virtual void drawHead();
    virtual void drawContent();
    virtual void drawBottom() {}

    // Buttons on the first appearance, an interstitial request on each.
    void didMoveToView(const std::shared_ptr<SKView>& view) override;
    void update(double) override {}

    // Button actions (the tapped node).
    void onShare(const Node& node);
    void replay(const Node& node);
    void backToHome(const Node& node);
    void showLeaderboards(const Node& node);
    void showAD(const Node& node);
    void showMoreGames(const Node& node);
    void showInnerRecommendation(const Node& node);
    // Home, as the home button.
    bool backKeyPressed() override;

    GameSetGameType type() const { return type_; }
    std::int64_t score() const { return score_; }
    const std::string& fontName() const { return fontName_; }
    bool inited() const { return inited_; }
    const std::shared_ptr<SKLabelNode>& scoreLabel() const { return scoreLabel_; }
    const std::shared_ptr<SKLabelNode>& bestLabel() const { return bestLabel_; }
    // The buttons drawn, by name: "share", "ranking", "video", "home", "replay", "more", "ad0", "ad1".
    Node buttonNamed(const std::string& name) const;

    // The share text for a game and a best score, in the interface language.
    static std::string shareText(const std::string& gameName, std::int64_t best);

    // What the buttons do once their click effect has played; RuvevoDavar's over scene shares them.
    // Share: the scene's snapshot (or its icon before system 9) and the text with the stored best of the
    // type.
    static std::shared_ptr<SKAction> shareAction(TavikScene& scene, GameSetGameType type);
    // The host's game-set home, else its home, else "Can't be here..." logged.
    static std::shared_ptr<SKAction> homeAction(bool pauseMusic);
    static std::shared_ptr<SKAction> leaderboardsAction();
    // A rewarded video, else a configuration-based interstitial.
    static std::shared_ptr<SKAction> rewardedVideoAction();
    static std::shared_ptr<SKAction> moreGamesAction();
    // The store reviews page of the app whose id is the tile's name; nullptr (logged) for a bad name.
    static std::shared_ptr<SKAction> recommendationAction(const Node& node);

private:
    Node addButton(const ConstInfo& info, const std::string& name, TavikSceneSelector action);
    bool hasLeaderboard() const;

    Info bgInfo_, scoreboardInfo_, scoreInfo_, bestInfo_, shareInfo_, replayInfo_, rankInfo_, videoInfo_,
        moreInfo_, homeInfo_;
    std::array<Info, 2> adInfo_;
    GameSetGameType type_ = 0;
    std::int64_t score_ = 0;
    std::string fontName_ = kFontName;
    bool inited_ = false;
    std::shared_ptr<SKSpriteNode> scoreboard_;
    std::shared_ptr<SKLabelNode> scoreLabel_;
    std::shared_ptr<SKLabelNode> bestLabel_;
};
