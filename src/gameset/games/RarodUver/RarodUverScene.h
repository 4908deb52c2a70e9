#pragma once
// The stick game. A figure stands near the right edge of a block; while a finger is held a stick grows up
// from that edge; on release it falls to the right and the figure walks along it. A tip on the next block
// (both edges included) scrolls that block into the old one's place, brings in a new block and scores 1,
// or 2 on the block's small red mark; a tip short or beyond drops the figure and ends the game.
//
// The layer `bgLayer` scrolls; blocks, sticks and the figure live in it (points, origin at the bottom of
// the first block). W and H are the main screen's bounds in points; most lengths are fractions of W written
// as pixels of a 768-point-wide design (30/768 W).
#include <memory>
#include <vector>

#include "gameset/BasePlayScene.h"

class SKAction;
class SKLabelNode;
class SKSpriteNode;
class UIGestureRecognizer;

class RarodUverScene : public PlayScene<RarodUverScene> {
public:
    static constexpr const char* kLayoutName = "stick_hero";
    static constexpr const char* kFontName = "ARBONNIE";
    static constexpr const char* kGrowSound = "棍子伸长.mp3";
    static constexpr const char* kAwardSound = "棍子正中红心.mp3";
    static constexpr const char* kLandSound = "棍子落地.mp3";
    static constexpr const char* kPassSound = "过关.mp3";
    static constexpr const char* kFallSound = "火柴人掉地.mp3";
    // How long a finger must rest before the stick grows, in seconds.
    static constexpr double kMinimumPressDuration = 0.07;
    // One step of the release timeline, in seconds; the walk and the scroll take two.
    static constexpr double kStepDuration = 0.2;

    // Design lengths, as fractions of W.
    static constexpr double kFirstBlockWidth = 150.0 / 768;
    static constexpr double kMinBlockWidth = 40.0 / 768;
    static constexpr double kMaxBlockWidth = 150.0 / 768;
    static constexpr double kMinGap = 100.0 / 768;
    // Space a new block leaves before the screen's right edge once scrolled in.
    static constexpr double kRightMargin = 80.0 / 768;
    // Where the figure stands, left of its block's right edge.
    static constexpr double kHeroInset = 30.0 / 768;
    static constexpr double kGrowthPerFrame = 9.0 / 768;
    static constexpr double kAwardWidth = 18.0 / 768;
    static constexpr double kAwardHeight = 12.0 / 768;

    bool initWithSize(CGSize size) override;
    void didMoveToView(const std::shared_ptr<SKView>& view) override;

    // --- Building.
    void initData();
    void decodeUI();
    void drawBackground();
    void drawHead();
    void drawContent();
    void drawBottom() {}
    void drawHero();
    void drawStick();
    // The drifting cloud stream (runs once, when the scene is built).
    void effectOnPass();
    std::shared_ptr<SKSpriteNode> drawBlockWithXCoordinate(double x, double width, bool award);
    CGPoint calculateHeroPositionWithBlock(const SKSpriteNode& block) const;
    CGPoint calculateStickPositionWithBlock(const SKSpriteNode& block) const;
    std::shared_ptr<SKAction> stickManGOAction() const;
    std::shared_ptr<SKAction> stickManKickAction() const;

    // --- Input: each passes the recognizer's state on to press.
    void handleLongPress(UILongPressGestureRecognizer* recognizer) override;
    void handleFurtherPan(UIPanGestureRecognizer* recognizer) override;
    void handleFurtherLongPress(UILongPressGestureRecognizer* recognizer) override;
    // A gesture state: began starts a stick; ended, cancelled or failed releases it.
    void press(std::int64_t state);
    // The six-step release.
    void afterLongPress();

    // --- Rules, on the current stick and the target block (bgLayer coordinates).
    bool judgePass() const;
    bool judgeAward() const;
    // Where the figure walks: its place on the target block after a pass, the stick's tip otherwise.
    CGPoint moveToPostion() const;
    // Once four passed nodes wait, the oldest two go.
    void removeUnUsedNode();
    void gameOver();
    void update(double currentTime) override;

    // --- State, for the host and tests.
    bool isLongPress() const { return longPress_; }
    bool isOneProcess() const { return oneProcess_; }
    bool isGameOver() const { return runEnded(); }
    double blockHeight() const;
    const std::shared_ptr<SKNode>& bgLayer() const { return bgLayer_; }
    const std::shared_ptr<SKSpriteNode>& heroNode() const { return heroNode_; }
    const std::shared_ptr<SKLabelNode>& scoreLabel() const { return scoreLabel_; }
    const std::vector<std::shared_ptr<SKSpriteNode>>& blockNodeArray() const { return blockNodeArray_; }
    const std::vector<std::shared_ptr<SKSpriteNode>>& stickNodeArray() const { return stickNodeArray_; }
    const std::vector<std::shared_ptr<SKNode>>& unUsedNodeArray() const { return unUsedNodeArray_; }
    // The red mark of a block, or nullptr.
    static std::shared_ptr<SKSpriteNode> awardNodeOf(const SKSpriteNode& block);

private:
    static double screenWidth();
    static double screenHeight();
    // Steps 5 and 6 of the release.
    void scrollToNextBlock(bool pass);
    void finishRelease(bool pass, bool award);
    void showAward();

    Info bgInfo_, cloudInfo_, blockInfo_, borderInfo_, heroInfo_, stickInfo_, scoreInfo_, awardInfo_;
    bool longPress_ = false;
    bool oneProcess_ = false;
    std::shared_ptr<SKNode> bgLayer_;
    std::shared_ptr<SKSpriteNode> heroNode_;
    std::shared_ptr<SKLabelNode> scoreLabel_;
    std::shared_ptr<SKAction> goAction_;
    std::shared_ptr<SKAction> kickAction_;
    std::shared_ptr<SKAction> growSound_;
    std::vector<std::shared_ptr<SKSpriteNode>> blockNodeArray_;
    std::vector<std::shared_ptr<SKSpriteNode>> stickNodeArray_;
    std::vector<std::shared_ptr<SKNode>> unUsedNodeArray_;
};
