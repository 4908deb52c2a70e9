#pragma once
// ZadeDaduvAdar (type 15): boards stand in two columns, one board per level, each level one step above the
// last and on the left or the right. Every tap on a half of the screen hops the character one level up onto
// that side; it must be the side of the next board, or the run ends. Meanwhile the column sinks, faster with
// every level, and a character too slow sinks out of the screen. The score is the levels climbed.
//
// Skins (class-wide, latched by the first skin records set): 1 plain (a disc on the numbered boards), 0 snake
// (awards on some boards, picked up by touch and handed to the over scene as the score), 2 stick-man (its own
// pictures and music, a flip per hop, facing the screen's middle). Modes: 0 the endless sinking climb (the
// only one the game set builds), 1 a 16-second race.
//
// Nodes: the scene holds the background, the labels, the hints and the board layer; the board layer (at
// (0, -H / 2), the node that sinks) holds the boards, their awards and the character. Board L of side s is
// item 2L + s of the board record's grid: the columns a board width plus the spacing apart, the rows one
// level apart upwards. Lengths in points, times in seconds.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/Probability.h"
#include "gameset/BasePlayScene.h"
#include "platform/sprite/SKPhysicsContactDelegate.h"

class SKAction;
class SKLabelNode;
class SKSpriteNode;
class TavikSpriteNode;

class ZadeDaduvAdarScene : public PlayScene<ZadeDaduvAdarScene>, public SKPhysicsContactDelegate {
public:
    static constexpr const char* kLayoutName = "left-right-jump";
    static constexpr const char* kFontName = "Berlin Sans FB Demi Bold";
    static constexpr const char* kMusicName = "left_right_jump_bg_scene_la.m4a";
    static constexpr const char* kStickJumpImageName = "left-right-jump-stick-jump.png";
    // Physics categories of the snake skin; nothing collides, contacts are only reported.
    static constexpr std::uint32_t kBallCategory = 1;
    static constexpr std::uint32_t kAwardCategory = 2;
    // Mode 1's race, seconds.
    static constexpr double kRaceTime = 16;
    // The endless sinking climb and the race (see above).
    enum Mode : std::int64_t { kClimbMode = 0, kRaceMode = 1 };
    // Board patterns of a run.
    enum Pattern : std::int64_t { kZigzag = 0, kStraight = 1, kRandom = 2 };

    // --- Class level: the skin of the scenes built next. Does nothing while any skin record is set, so the
    // first 0 or 2 fixes the skin for the process; 1 clears the records, other values store only the type.
    static void setSkinType(std::int64_t skin);
    static std::int64_t skinTypeOfClass();
    // Each record given replaces the class-wide one by a copy (nothing in the game set calls it).
    static void setBGInfo(const Info& bgInfo, const Info& blockInfo, const Info& characterInfo,
                          const Info& awardInfo);
    static Info classBGInfo();
    static Info classBlockInfo();
    static Info classCharacterInfo();
    static Info classAwardInfo();
    static void resetForTesting();

    [[nodiscard]] bool initWithSize(CGSize size) override { return initWithSize(size, kClimbMode); }
    // Mode 0 or 1 (see above). The boards and the character are drawn when the scene is first shown.
    [[nodiscard]] bool initWithSize(CGSize size, std::int64_t mode);

    // --- Engine hooks.
    void didMoveToView(const std::shared_ptr<SKView>& view) override;
    // Only the first touch of the event counts; see hopTowards.
    void touchesBegan(const SKTouchSet& touches) override;
    void update(double currentTime) override;
    void didBeginContact(const std::shared_ptr<SKPhysicsContact>& contact) override;

    // --- Building, in this order.
    void initPhysics();
    void initProbality();
    void decodeUI();
    void drawBackground();
    void drawHead();
    void drawContent();
    void drawBall();
    // Where the character stands on the level 0 board, in the board layer; also kept.
    CGPoint ballBeginPosition();

    // --- Boards.
    void drawBoardForLevel(std::int64_t level);
    // The pattern of a run starting at the level, drawn from the weights of its height.
    std::int64_t whichTypeForLevel(std::int64_t level) const;
    void drawBoard(std::int64_t pattern, std::int64_t level);
    void drawAward(std::int64_t side, const std::shared_ptr<SKSpriteNode>& board);
    void passLevel();
    void removeBoard();

    // --- Play.
    // A tap at a scene point: ignored once over, or (logged) when no board is left to judge; otherwise one
    // hop towards that side, judged against the next board's side.
    void hopTowards(CGPoint point);
    // The stick-man's flip over a hop of `duration` seconds.
    std::shared_ptr<SKAction> jumpAction(double duration) const;
    // 1 when the point is on the right half (x at least W / 2), else 0.
    std::int64_t rightOrLeft(CGPoint point) const;
    void moveBg();
    // The character is below the screen's bottom edge.
    bool fallOut() const;
    void gameOver();
    void effectOnCollectAward(const std::shared_ptr<SKNode>& award);

    // --- State, for the host and tests.
    std::int64_t mode() const { return mode_; }
    std::int64_t skinType() const { return skinType_; }
    bool isHelp() const { return isHelp_; }
    void setIsHelp(bool help) { isHelp_ = help; }
    bool isGameStarted() const { return gameStart_; }
    bool isGameOver() const { return runEnded(); }
    double timeLeft() const { return timeLeft_; }
    double moveSpeed() const { return moveSpeed_; }
    double xOffset() const { return xOffset_; }
    double yOffset() const { return yOffset_; }
    std::int64_t numBoardOnePage() const { return numBoardOnePage_; }
    std::int64_t tapTimes() const { return tapTimes_; }
    std::int64_t getAwardNum() const { return getAwardNum_; }
    std::int64_t nextAwardIndex() const { return nextAwardIndex_; }
    // The current run of boards: its first level, its length and its pattern.
    std::int64_t lastLevel() const { return lastLevel_; }
    std::int64_t numLevel() const { return numLevel_; }
    std::int64_t currentType() const { return currentType_; }
    // The duration of the latest hop, seconds.
    double lastHopDuration() const { return lastHopDuration_; }
    CGPoint beginPosition() const { return ballBeginPosition_; }
    const std::deque<std::shared_ptr<SKSpriteNode>>& boardNodeArray() const { return boardNodeArray_; }
    // Sides "0" (left) or "1" (right), in the boards' order; the first is the board stood on.
    const std::deque<std::string>& boardDirectionArray() const { return boardDirectionArray_; }
    const Probability& probForRank(std::size_t rank) const { return probForRank_[rank]; }
    const Info& bgInfo() const { return bgInfo_; }
    const Info& ballInfo() const { return ballInfo_; }
    const Info& boardInfo() const { return boardInfo_; }
    const Info& awardInfo() const { return awardInfo_; }
    const std::shared_ptr<SKNode>& boardLayer() const { return boardLayer_; }
    const std::shared_ptr<SKSpriteNode>& ballNode() const { return ballNode_; }
    const std::shared_ptr<SKLabelNode>& scoreLabel() const { return scoreLabel_; }
    const std::shared_ptr<SKLabelNode>& timeLabel() const { return timeLabel_; }
    const std::shared_ptr<TavikSpriteNode>& tapLeftNode() const { return tapLeftNode_; }
    const std::shared_ptr<TavikSpriteNode>& tapRightNode() const { return tapRightNode_; }

private:
    // The main screen's height, points: every speed scales with it.
    static double screenHeight();
    void drawHelp();
    void updateHelp(std::int64_t scoreBefore);
    void countDown();
    // The end of the closing: the awards become the score, then the over scene.
    void endStep();

    std::int64_t mode_ = 0;
    std::int64_t skinType_ = 1;
    double timeLeft_ = kRaceTime;
    double moveSpeed_ = 0;
    bool isHelp_ = false;
    double xOffset_ = 0;
    double yOffset_ = 0;
    std::int64_t numBoardOnePage_ = 0;
    std::int64_t lastLevel_ = 0;
    std::int64_t numLevel_ = 0;
    std::int64_t currentType_ = 0;
    std::int64_t numBoard_ = 0;
    Probability probForRank_[4];
    std::int64_t nextAwardIndex_ = 0;
    std::int64_t getAwardNum_ = 0;
    std::int64_t tapTimes_ = 0;
    CGPoint ballBeginPosition_{};
    double lastUpdateTime_ = 0;
    double deltaTimeTime_ = 0;
    double lastTapTime_ = 0;
    double accuDeltaTime_ = 0;
    double lastHopDuration_ = 0;
    bool gameStart_ = false;
    bool contentDrawn_ = false;

    Info bgInfo_, ballInfo_, boardInfo_, awardInfo_;
    Info survivalScoreInfo_, arcadeScoreInfo_, arcadeTimeInfo_, tapLeftInfo_, tapRightInfo_;
    std::shared_ptr<SKNode> boardLayer_;
    std::shared_ptr<SKSpriteNode> ballNode_;
    std::shared_ptr<SKLabelNode> scoreLabel_, timeLabel_;
    std::shared_ptr<TavikSpriteNode> tapLeftNode_, tapRightNode_;
    std::deque<std::shared_ptr<SKSpriteNode>> boardNodeArray_;
    std::deque<std::string> boardDirectionArray_;
};
