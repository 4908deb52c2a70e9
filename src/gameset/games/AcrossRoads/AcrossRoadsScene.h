#pragma once
// The road crossing. A figure walks straight up across an endless series of roads of two or three lanes,
// one car a lane, the cars driving left or right and wrapping around the scene's sides. The first touch
// starts the walk; the figure then walks slowly by itself and fast while a finger is held (a long press or
// a pan). The world layer scrolls down under it, so the figure keeps its place on the screen; the score is
// the distance walked in hundreds of points. The first car that touches the figure ends the game.
//
// Roads, cars and the figure live in the world layer (points; it starts at the scene's origin and only
// moves down). W is the main screen's width in points: speeds and the bodies' margins are fractions of it
// written as pixels of a 768-point-wide design (180/768 W).
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "gameset/BasePlayScene.h"
#include "platform/sprite/SKPhysicsContactDelegate.h"

class SKAction;
class SKLabelNode;
class SKSpriteNode;

class AcrossRoadsScene : public PlayScene<AcrossRoadsScene>, public SKPhysicsContactDelegate {
public:
    static constexpr const char* kLayoutName = "crossy_road";
    static constexpr const char* kFontName = "ARBONN";
    static constexpr const char* kWalkSound = "过马路走路音效.mp3";
    static constexpr const char* kCrashSound = "过马路撞车的音效.mp3";
    // Physics categories: only a car meeting the figure is reported.
    static constexpr std::uint32_t kCarCategory = 1;
    static constexpr std::uint32_t kCharacterCategory = 2;
    // How long a finger must rest before it counts as a hold, in seconds.
    static constexpr double kMinimumPressDuration = 0.08;
    // From the crash to the over scene, in seconds.
    static constexpr double kOverDelay = 0.4;
    // Walking speeds, in 768ths of W per second: the slow pace, the bound a hold raises the speed to (in
    // steps of kSpeedUp) and the steps in which a release lowers it again.
    static constexpr double kSlowSpeed = 180;
    static constexpr double kFastBound = 650;
    static constexpr double kSpeedUp = 50;
    static constexpr double kSlowDown = 10;
    // Points walked per point of score.
    static constexpr double kPointsPerScore = 100;

    [[nodiscard]] bool initWithSize(CGSize size) override;
    // The base's recognizers, then the first long press made to begin after kMinimumPressDuration.
    void didMoveToView(const std::shared_ptr<SKView>& view) override;

    // --- Building, in this order.
    void decodeUI();
    void drawBackground();
    void initData();
    void drawHead();
    void drawContent();
    void drawCharacter();

    // --- Roads. A road of n dashed lines has n + 1 lanes of one car each; its upper line carries trees.
    void drawOneLevelWithDashNum(std::int64_t dashNum);
    // 1 or 2.
    static std::int64_t randomDashNum();
    // One to three trees on the line's 4 slots; with three, slot 1 or 2 stays empty.
    void drawTreeWithLineNode(const std::shared_ptr<SKSpriteNode>& lineNode);
    // One tree at slot `count` (0 to 3).
    void drawTreeWithLineNode(const std::shared_ptr<SKSpriteNode>& lineNode, std::int64_t count);
    // A car at height y of the world layer, driving for ever.
    std::shared_ptr<SKSpriteNode> drawCarWithYCoordinate(double y);
    // Drives by direction x scene width every `moveSpeed` seconds, for ever.
    std::shared_ptr<SKAction> carActionWithMoveSpeed(double moveSpeed, std::int64_t direction) const;
    static std::shared_ptr<SKAction> carRunAction();
    // -1 (left) or 1 (right).
    static std::int64_t randomDirection();
    static std::shared_ptr<SKAction> characterAction();

    // --- The frame.
    void update(double currentTime) override;
    // Cars beyond a side come back at the other.
    void repeatCarAction();
    // The figure walks up by the distance and the world layer moves down by it.
    void moveWithSpeed(double distance);
    void removeUselessNode();
    void refreshScore();

    // --- Input.
    void touchesBegan(const SKTouchSet& touches) override;
    void handleLongPress(UILongPressGestureRecognizer* recognizer) override;
    void handleFurtherPan(UIPanGestureRecognizer* recognizer) override;
    void handleFurtherLongPress(UILongPressGestureRecognizer* recognizer) override;
    // Began turns fast walking on; ended, cancelled and failed turn it off.
    void press(UIGestureRecognizerState state);

    // --- The end.
    void didBeginContact(const std::shared_ptr<SKPhysicsContact>& contact) override;
    void gameOver();

    // --- State, for the host and tests.
    bool isGameStart() const { return gameStart_; }
    bool isGameOver() const { return runEnded(); }
    bool isLongPress() const { return longPress_; }
    // Points per second.
    double currentMoveSpeed() const;
    double driveInterval() const { return driveInterval_; }
    double driveWayInterval() const { return driveWayInterval_; }
    double roadSideInterval() const { return roadSideInterval_; }
    double lastHeight() const { return lastHeight_; }
    double characterInitHeight() const { return characterInitHeight_; }
    const std::shared_ptr<SKNode>& bgLayer() const { return bgLayer_; }
    const std::shared_ptr<SKSpriteNode>& characterNode() const { return characterNode_; }
    const std::shared_ptr<SKLabelNode>& scoreLabel() const { return scoreLabel_; }
    // The cars, in creation order.
    const std::vector<std::shared_ptr<SKSpriteNode>>& itemNodeArray() const { return itemNodeArray_; }
    const Info& carInfo() const { return carInfo_; }
    const Info& treeInfo() const { return treeInfo_; }
    const Info& characterInfo() const { return characterInfo_; }

private:
    static double screenWidth();
    static double screenHeight();
    // A sprite of the record in the world layer at x = scene width / 2 and height y.
    std::shared_ptr<SKSpriteNode> drawLineWithInfo(const ConstInfo& info, double y);
    void playWalkSound();

    Info bgInfo_, carInfo_, lineInfo_, dashedInfo_, treeInfo_, scoreInfo_, characterInfo_;
    std::shared_ptr<SKNode> bgLayer_;
    std::shared_ptr<SKSpriteNode> characterNode_;
    double characterInitHeight_ = 0;
    std::shared_ptr<SKLabelNode> scoreLabel_;
    std::vector<std::shared_ptr<SKSpriteNode>> itemNodeArray_;
    double driveInterval_ = 0;
    double driveWayInterval_ = 0;
    double roadSideInterval_ = 0;
    double lastHeight_ = 0;
    // The walking speed in 768ths of W per second: whole numbers, so the steps meet their bounds exactly.
    double moveSpeed768_ = kSlowSpeed;
    // Unset until the walk's first frame.
    std::optional<double> lastUpdateTime_;
    double deltaTimeTime_ = 0;
    bool longPress_ = false;
    bool gameStart_ = false;
};
