#pragma once
// The base of the game-set menus. Here: the scene registry, the one place where a game type becomes a new
// play scene, and the stick-man skin setting it hands to the games that have skins.
//
// The menu itself is a vertical scroll grid of icons: first the cross-promotion items, then the games in the
// order of the game-set data (or one slice of that list with categories on); a tap on a game icon opens the
// game. The first menu of the process shows a hint scroll; later ones open where the last one was left.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/TavikScene.h"
#include "engine/TavikScrollNodeDelegate.h"
#include "gameset/GameSetGameType.h"
#include "platform/core/Value.h"

class TavikScrollNode;

class BaseMenuScene : public TavikScene, public TavikScrollNodeDelegate {
public:
    // A new play scene of the type at the root controller's view size; nullptr (logged) for a type outside
    // 0...36 or a game this build does not have. A TavikScene, as not every game ends in the common over
    // scene (RuvevoDavar has its own).
    static std::shared_ptr<TavikScene> getSceneByType(GameSetGameType type);
    // Decodes in the background the pictures of the scene getSceneByType makes for the type, where its game
    // lists them; the others are decoded as their scenes are built.
    static void preloadSceneByType(GameSetGameType type);

    static void setUseStickManSkin(bool use);
    static bool useStickManSkin();

    // The menu's slice of the game list: `categoryNum` slices (0: the whole list), showing `currentCategory`.
    static void setCategoryNum(std::int64_t categoryNum, std::int64_t currentCategory);
    static std::int64_t categoryNum();
    static std::int64_t currentCategory();

    // Skin on, no categories (tests). Also the menu's settings and scroll memory back to their start.
    static void resetForTesting();

    // --- The menu's class-level settings.
    static void setOneLineIconNum(std::int64_t count);
    static std::int64_t oneLineIconNum();
    // The first part of a game icon's image name ("game").
    static void setGamePattern(const std::string& pattern);
    static const std::string& gamePattern();
    // Icon names then carry "-i6plus" on a phone, "-pad" elsewhere.
    static void setIconHasPhoneAndPadVersion();
    static void setIconIsPNG(bool png);
    // The scroll memory: whether a menu has appeared in this process, and where the last one was left.
    static bool menuHasAppeared();
    static CGPoint lastScrollLayerPosition();

    // --- The menu.
    // Sound switch and click sound from the shared game-set object; padding 15.
    [[nodiscard]] bool initWithSize(CGSize size) override;
    ~BaseMenuScene() override;
    // The hint on the first appearance of any menu, the saved position on every later one.
    void didMoveToView(const std::shared_ptr<SKView>& view) override;
    // The wheel over the list moves it within its range (TavikScrollNode::scrollWheel), so wheeling up meets
    // the top as a drag does; elsewhere, or over a top node, as any scene takes it.
    bool scrollWheel(CGPoint viewPoint, CGPoint delta) override;

    // Reads the game-set data: the "GameSet" section of the game configuration in a game, else the stored
    // random game set.
    void loadConfig();
    // Lays out the scroll area below the icon grid's first cell, centred on the screen, above the banner.
    void setGameInfo(const ConstInfo& info, double padding);
    void setGameInfo(const ConstInfo& info) { setGameInfo(info, 0); }
    // loadConfig, initScorllNode, drawExGames, drawGames.
    void drawMenus(bool flag);
    void initScorllNode();
    void drawExGames(bool flag);
    void drawGames(bool flag);
    // The icon image name of a game type (pattern "game") or a cross-promotion item ("ex-game").
    std::string originalImageName(const std::string& pattern, std::int64_t index) const;

    // TavikScrollNodeDelegate (and the scene's default): a cross-promotion item or a game.
    void scrollNode(const Node& scrollNode, const Node& child, std::int64_t index) override;
    virtual void showGame(const Node& node);
    virtual void showExGame(const Node& /*node*/) {}

    // The slice of the combined list (cross-promotion items, then games) for the current category, and its
    // two parts; [start, end).
    void getBasicIndex(std::int64_t& start, std::int64_t& end) const;
    void getExGamesIndex(std::int64_t& start, std::int64_t& end) const;
    void getGamesIndex(std::int64_t& start, std::int64_t& end) const;

    const Info& gameInfo() const { return gameInfo_; }
    const Info& scrollBGInfo() const { return scrollBGInfo_; }
    const Info& scrollAreaInfo() const { return scrollAreaInfo_; }
    double scrollPadding() const { return scrollPadding_; }
    void setScrollPadding(double padding) { scrollPadding_ = padding; }
    const std::vector<Node>& itemNodes() const { return itemNodes_; }
    void setItemNodes(std::vector<Node> nodes) { itemNodes_ = std::move(nodes); }
    const std::shared_ptr<TavikScrollNode>& scrollNode() const { return scrollNode_; }
    std::int64_t exGameNum() const { return exGameNum_; }
    std::int64_t gameNum() const { return gameNum_; }
    const ValueArray& selectedGames() const { return selectedGames_; }
    const ValueArray& lockedExGames() const { return lockedExGames_; }

private:
    Info scrollBGInfo_;
    Info scrollAreaInfo_;
    std::int64_t exGameNum_ = 0;
    std::int64_t gameNum_ = 0;
    ValueArray lockedExGames_;
    ValueArray selectedGames_;
    std::shared_ptr<TavikScrollNode> scrollNode_;
    Info gameInfo_;
    double scrollPadding_ = 15;
    std::vector<Node> itemNodes_;
};
