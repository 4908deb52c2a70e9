#pragma once
// The chopping game. A figure stands at the foot of a tree of stacked trunk segments, some with a branch
// to the left or right. A touch on either half of the screen puts the figure on that side and chops the
// bottom segment away; the tree drops one segment. Walking into a branch, a branch coming down on the
// figure's side, or an empty time bar ends the game. The bar drains at a constant rate from the first
// touch; each chop refills it a little, less as the score grows.
//
// Not a BasePlayScene: it keeps its own type and score and ends in its own over scene. Two skins: the ninja
// (the registry's) and a lumberjack. Day or night scenery is drawn at random for each game.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/TavikScene.h"
#include "gameset/GameSetGameType.h"

class SKAction;
class SKLabelNode;
class SKSpriteNode;

class RuvevoDavarScene : public TavikScene {
public:
    static constexpr const char* kLayoutName = "timber-ninja";
    static constexpr const char* kFontName = "Press Start 2P";
    static constexpr const char* kMusic = "timber_ninja_background.mp3";
    static constexpr const char* kCutSound = "timber_ninja_cut.mp3";
    static constexpr const char* kDeadSound = "timber_ninja_dead.mp3";
    static constexpr const char* kNinjaRip = "timber-ninja-rip.png";

    // Segment kinds, and the sides coded the same way.
    static constexpr std::int64_t kLeft = 0;
    static constexpr std::int64_t kPlain = 1;
    static constexpr std::int64_t kRight = 2;

    // A full bar drains in 11 s: half its width every 5.5 s.
    static constexpr double kHalfBarSeconds = 5.5;
    // The sky drifts left this many points a second.
    static constexpr double kSkySpeed = 50;

    using TavikScene::initWithSize;
    // `character`: yes the ninja, no the lumberjack.
    bool initWithSize(CGSize size, bool character);

    // The refill per chop at a level: the drain rate / (level + 5).
    double bloodIncreaseStepOnLevel(std::int64_t level) const;

    // --- Building.
    void timberAction();
    void decodeUI();
    void drawBackground();
    void drawHead();
    void drawContent();
    void drawBottom();
    // Segment n, n rows above the bottom one; its kind by the branch rule.
    void drawTreeOnNum(std::int64_t n);
    // The chopped log flies away from the figure's side, then goes.
    std::shared_ptr<SKAction> treeRemoveAction(std::int64_t side) const;

    // --- Play.
    void touchesBegan(const SKTouchSet& touches) override;
    // 0 (left) for x below half the scene's width, else 2 (right).
    std::int64_t rightOrLeft(CGPoint point) const;
    void onPassLevel();
    void onGameOver();
    void update(double currentTime) override;
    void skyMove();

    // --- State, for tests.
    GameSetGameType type() const { return type_; }
    std::int64_t score() const { return score_; }
    bool isNinja() const { return isNinja_; }
    std::int64_t dayOrNight() const { return dayOrNight_; }
    bool gameStart() const { return gameStart_; }
    bool isGameOver() const { return gameOver_; }
    std::int64_t numTreeOnePage() const { return numTreeOnePage_; }
    double bloodDecreaseStep() const { return bloodDecreaseStep_; }
    double bloodIncreaseStep() const { return bloodIncreaseStep_; }
    // The bar's width in points (never below 0) and its full width.
    double timeWidth() const;
    double fullTimeWidth() const;
    const std::vector<std::int64_t>& treeDirection() const { return treeDirection_; }
    const std::vector<std::shared_ptr<SKSpriteNode>>& treeNodes() const { return treeNodes_; }
    const std::shared_ptr<SKSpriteNode>& timberNode() const { return timberNode_; }
    const std::shared_ptr<SKSpriteNode>& timeNode() const { return timeNode_; }
    const std::shared_ptr<SKLabelNode>& scoreLabel() const { return scoreLabel_; }
    const std::shared_ptr<SKNode>& skyLayerNode() const { return skyLayerNode_; }
    const std::array<CGPoint, 2>& timberPosition() const { return timberPosition_; }

private:
    std::shared_ptr<RuvevoDavarScene> self();
    void setTimeWidth(double width);
    // The three steps a chop runs on the figure.
    void chop(std::int64_t side);

    Info skyInfo_, bgInfo_;
    std::array<Info, 3> treeInfo_;
    Info timeBgInfo_, timeInfo_, scoreInfo_, timberActionInfo_;
    std::array<Info, 2> ripInfo_;
    std::array<Info, 2> tapInfo_;
    std::shared_ptr<SKNode> skyLayerNode_;
    std::shared_ptr<SKLabelNode> scoreLabel_;
    std::shared_ptr<SKSpriteNode> timeNode_;
    std::shared_ptr<SKSpriteNode> timberNode_;
    std::shared_ptr<SKSpriteNode> tapLeftNode_, tapRightNode_;
    std::shared_ptr<SKAction> timberStandbyAction_, timberCuttingAction_;
    std::shared_ptr<SKAction> cutSoundAction_;
    std::array<CGPoint, 2> timberPosition_{};
    std::int64_t dayOrNight_ = 0;
    std::vector<std::shared_ptr<SKSpriteNode>> treeNodes_;
    std::vector<std::int64_t> treeDirection_;
    bool gameStart_ = false;
    bool gameOver_ = false;
    GameSetGameType type_ = kGameSetGameTypeRuvevoDavar;
    std::int64_t numTreeOnePage_ = 0;
    std::int64_t score_ = 0;
    bool hasUpdated_ = false;
    double lastUpdateTime_ = 0;
    double deltaTime_ = 0;
    double bloodDecreaseStep_ = 0;
    double bloodIncreaseStep_ = 0;
    // The bar's width as the rules see it; the sprite shows it clamped at 0.
    double timeWidth_ = 0;
    std::string characterStandImageName_, characterCuttingImageName_;
    bool isNinja_ = true;
};
