#pragma once
// FillGrid (type 25, best-score key "DareDizu"): the player swipes a character from tile to tile across a
// rectangular grid; every tile it lands on gets a board, and octopuses hop to a random neighbouring tile
// once a second. Touching an octopus fails the attempt. When every tile carries a board the next level
// starts on a new grid, the grids growing and the octopuses multiplying along a ten-row table; the score is
// the index of the level reached. Once per scene a failed level can be played again from its start by
// watching a rewarded video.
//
// Cells: the tile in column c (0 at the left) and row r (0 at the top) is cell r × columns + c. The
// character and each octopus carry, as their node name, the decimal cell they stand on or are hopping to:
// that name is the only record of a piece's cell. Directions: 0 down, 1 up, 2 left, 3 right.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gameset/BasePlayScene.h"
#include "platform/sprite/SKPhysicsContactDelegate.h"

class SKSpriteNode;
class TavikAlertNode;

class FillGridScene : public PlayScene<FillGridScene>, public SKPhysicsContactDelegate {
public:
    static constexpr const char* kLayoutName = "grid_jump";
    static constexpr const char* kMusic = "一千块一夜背景音乐.m4a";
    static constexpr const char* kJumpSound = "一千块一夜蹦的音效.mp3";
    static constexpr const char* kFailSound = "一千块一夜失败音效.mp3";
    static constexpr const char* kBoardName = "boardNode";
    static constexpr const char* kAlertName = "adAlertNode";
    // Physics categories: only the character meeting an octopus is reported.
    static constexpr std::uint32_t kOctopusCategory = 1;
    static constexpr std::uint32_t kCharacterCategory = 2;

    struct Level {
        std::int64_t columns, rows, octopuses;
    };
    static constexpr std::array<Level, 10> kLevels{{
        {4, 4, 1},
        {4, 4, 2},
        {5, 5, 2},
        {5, 5, 3},
        {6, 6, 2},
        {6, 6, 3},
        {6, 6, 4},
        {7, 7, 3},
        {7, 7, 4},
        {7, 7, 5},
    }};
    // The row index clamped into the table, logged when it had to move.
    static std::int64_t clampLevel(std::int64_t level);

    // Seconds: a hop, the wait between an octopus's hops, the octopuses' fade after a pass, the pause from
    // a pass to the next level, and from the failure to the offer or the over scene.
    static constexpr double kHopDuration = 0.25;
    static constexpr double kOctopusInterval = 1;
    static constexpr double kFadeDuration = 0.5;
    static constexpr double kNextLevelDelay = 1.5;
    static constexpr double kFailDelay = 2;
    // Continues a scene may buy.
    static constexpr std::int64_t kMaxContinues = 1;

    // Level 0.
    [[nodiscard]] bool initWithSize(CGSize size) override;
    // A level outside 0...9 clamps into the table (logged).
    [[nodiscard]] bool initWithSize(CGSize size, std::int64_t level);
    void initDataWithLevel(std::int64_t level);
    // Clears the grid and its pieces and builds the level; the score and the continues stay.
    void startNextWithLevel(std::int64_t level);

    // --- Building.
    void decodeUI();
    // The records that depend on the column count (4 to 7).
    void multipleUI();
    void drawBackground();
    void drawContent();
    void drawPlancon();
    void drawCharacter();
    void drawOctopus();
    // A random free cell; -1 when none is free.
    std::int64_t getTheRandomTag() const;
    // No piece carries the cell as its name.
    bool IsEmptyWithTheTag(std::int64_t tag) const;

    // --- Swipes.
    void handlePan(UIPanGestureRecognizer* recognizer) override;
    // The direction of the displacement, or of the velocity when the displacement is under 0.001 points.
    static std::int64_t getTheDirectionWithBeginPosition(CGPoint beginPosition, CGPoint endPosition,
                                                         CGPoint velocity);
    // Of a vector in view coordinates (y down).
    static std::int64_t getDirection(CGPoint vector);
    // Whether the move stays on the grid.
    bool judgeTheDirection(std::int64_t direction, std::int64_t currentTag) const;
    std::int64_t nextTagWithCurrentTag(std::int64_t currentTag, std::int64_t direction) const;
    // Where a piece whose position on cell 0 is `initCoordinate` stands on the cell.
    CGPoint getNextPositionWithNextTag(std::int64_t nextTag, CGPoint initCoordinate) const;
    void changeCharacterTextureWithDirection(std::int64_t direction);
    void characterActionWithDirection(std::int64_t direction);
    static std::shared_ptr<SKAction> jumpToPositionAction(CGPoint position,
                                                          const std::shared_ptr<SKNode>& node);
    static std::shared_ptr<SKAction> afterJumpAction();

    // --- Boards, octopuses, the end.
    void addBoardToPlanconNode(std::int64_t tag);
    bool judgeSuccessWihtScore(std::int64_t score) const;
    void octopusActionWith(const std::shared_ptr<SKSpriteNode>& octopus);
    void didBeginContact(const std::shared_ptr<SKPhysicsContact>& contact) override;
    // Once only: later contacts of the same failure change nothing.
    void gameOverWithTag(std::int64_t tag);

    // --- The continue.
    void showADUI();
    using TavikScene::alertNode;
    void alertNode(const std::shared_ptr<TavikAlertNode>& alert, const Node& child,
                   std::int64_t index) override;
    void watchVideo(const Node& button);
    void noWatchVideo(const Node& button);
    void sceneWillAppear() override;
    void afterWatchVideo();
    // Once only: the offer's answer and a refused video must not present a second over scene.
    void showOverScene() override;

    // --- State, for tests and players.
    std::int64_t level() const { return level_; }
    std::int64_t boardSizeX() const { return boardSizeX_; }
    std::int64_t boardSizeY() const { return boardSizeY_; }
    std::int64_t octopusNum() const { return octopusNum_; }
    std::int64_t finishNum() const { return finishNum_; }
    std::int64_t continueTimes() const { return continueTimes_; }
    bool isOneProcess() const { return oneProcess_; }
    bool isGameOver() const { return gameOver_; }
    // From the last board of a level until the next level starts.
    bool isPassing() const { return passing_; }
    const std::shared_ptr<SKSpriteNode>& characterNode() const { return characterNode_; }
    const std::shared_ptr<SKSpriteNode>& deadNode() const { return deadNode_; }
    const std::vector<std::shared_ptr<SKSpriteNode>>& planconNodeArray() const { return planconNodeArray_; }
    const std::vector<std::shared_ptr<SKSpriteNode>>& octopusNodeArray() const { return octopusNodeArray_; }
    CGPoint characterInitPosition() const { return characterInitPosition_; }
    CGPoint octopusInitPosition() const { return octopusInitPosition_; }
    const Info& characterInfo() const { return characterInfo_; }
    const Info& planconInfo() const { return planconInfo_; }
    // The cell a piece's name carries; -1 for a name that is not a cell.
    static std::int64_t tagOf(const SKNode& node);

private:
    static double screenWidth();
    bool onGrid(std::int64_t tag) const;
    // The failure's end: the offer when one may still be bought and a video is ready, else the over scene.
    void afterFailure();
    // The key of the hop timer of the octopus at that index of the array.
    static std::string hopKey(std::size_t index);

    Info bgInfo_, characterInfo_, octopusInfo_, planconInfo_, planconBoardInfo_, deadInfo_;
    Info adBGInfo_, adYESInfo_, adNOInfo_;
    std::int64_t level_ = 0;
    std::int64_t boardSizeX_ = 0, boardSizeY_ = 0, octopusNum_ = 0;
    std::int64_t finishNum_ = 0;
    std::int64_t continueTimes_ = 0;
    bool oneProcess_ = false;
    bool gameOver_ = false;
    bool passing_ = false;
    // The offer was answered: a second tap during the button's click effect changes nothing.
    bool offerAnswered_ = false;
    bool overShown_ = false;
    CGPoint beginPosition_ = CGPointZero;
    CGPoint characterInitPosition_ = CGPointZero;
    CGPoint octopusInitPosition_ = CGPointZero;
    std::shared_ptr<SKSpriteNode> characterNode_, deadNode_;
    std::vector<std::shared_ptr<SKSpriteNode>> planconNodeArray_;
    std::vector<std::shared_ptr<SKSpriteNode>> octopusNodeArray_;
};
