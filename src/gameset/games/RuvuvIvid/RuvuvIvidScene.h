#pragma once
// The Santa tower (type 32, "RuvuvIvid"). Santa runs right without stop and wraps around the screen edges
// over rows of blocks, each with one gap. A tap jumps; rising through the gap of the row above past the
// level line scores one and scrolls the world down a row. Hitting a block from below or the side, or
// dropping through a gap below the row Santa stands on, ends the game; the over scene follows 1.0 s later.
//
// Physics: Santa is a dynamic body pushed by blocks and the ground; only Santa-block contacts are reported,
// and the sign of the contact normal tells a landing from a crash. Lengths are scene points; the row
// patterns, the run, the gravity and the impulses scale with screenRate (screen height / 667). The frame
// order is the platform's: update, actions, physics with its contacts.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gameset/BasePlayScene.h"
#include "platform/sprite/SKPhysicsContactDelegate.h"

class SKLabelNode;
class SKPhysicsContact;
class SKSpriteNode;
class SKTexture;

class RuvuvIvidScene : public PlayScene<RuvuvIvidScene>, public SKPhysicsContactDelegate {
public:
    static constexpr const char* kLayoutName = "santa-jump";
    static constexpr const char* kFontName = "Heiti SC";
    static constexpr const char* kFailSound = "一千块一夜失败音效.mp3";
    static constexpr const char* kSantaName = "SANTA";
    static constexpr const char* kBlockName = "BLOCK";
    static constexpr const char* kEmitterName = "SANTA_EMITTER";
    static constexpr const char* kMoveKey = "SANTA_MOVE_KEY";
    // The running frames, bundle images.
    static constexpr const char* kRunFrames[] = {"santa-jump-play-santa-run0", "santa-jump-play-santa-run1",
                                                 "santa-jump-play-santa-run2"};
    static constexpr double kRunFrameTime = 0.08;
    // Category bits.
    static constexpr std::uint32_t kSantaCategory = 1;
    static constexpr std::uint32_t kBlockCategory = 2;
    static constexpr std::uint32_t kGroundCategory = 4;
    // Figures in units of screenRate: the run per frame, gravity (m/s²), the jump and crash impulses.
    static constexpr double kRunPerFrame = 3.7;
    static constexpr double kGravity = -10;
    static constexpr double kJumpImpulse = 64;
    static constexpr double kCrashImpulse = 20;
    static constexpr double kSantaMass = 0.1;
    // Santa's body is this share of its sprite's width (the sprite's full height).
    static constexpr double kSantaBodyWidth = 0.8;
    // A tap counts for a level this long after it; the next group of rows comes then too.
    static constexpr double kJumpArmDelay = 0.2;
    static constexpr double kScrollDuration = 0.2;
    static constexpr double kSpinDuration = 1.0;
    static constexpr double kOverDelay = 1.0;
    // The background follows the world down only for the first scores.
    static constexpr std::int64_t kBackgroundScrollScores = 2;

    [[nodiscard]] bool initWithSize(CGSize size) override;

    // --- Building steps, in this order.
    void decodeUI();
    void baseSetting();
    void drawBackground();
    void drawHead();
    void drawContent();
    void drawBottom() {}
    // One Santa in the world with its body, animation and trail.
    std::shared_ptr<SKSpriteNode> drawSanta();
    // One row of two blocks a row step above the highest one, its gap starting at x (points).
    void drawBlockWithX(double x);
    // The rows of a random pattern; group 0 (the game's first) leaves out the pattern's first row.
    void createBlock(std::int64_t group);
    void drawEmitter(const std::shared_ptr<SKSpriteNode>& santa);
    void runTextureAction(const std::shared_ptr<SKSpriteNode>& santa);
    void getBlockPosition();

    // The texture of a bundle image, shared by every scene of the class; nullptr when there is no image.
    static std::shared_ptr<SKTexture> textureForName(const std::string& name);
    static void resetForTesting();

    // --- Play.
    void update(double currentTime) override;
    void touchesBegan(const SKTouchSet& touches) override;
    // The jump of every Santa.
    void ruvuvIvid();
    void passBlock();
    void fallWithNode(const std::shared_ptr<SKSpriteNode>& santa);
    void collisionWithContact(const std::shared_ptr<SKPhysicsContact>& contact,
                              const std::shared_ptr<SKSpriteNode>& santa);
    void gameOver();
    void didBeginContact(const std::shared_ptr<SKPhysicsContact>& contact) override;
    void didEndContact(const std::shared_ptr<SKPhysicsContact>& contact) override;

    // --- State, for the host and tests.
    double screenRate() const { return screenRate_; }
    double blockXInterval() const { return blockXInterval_; }
    double blockYInterval() const { return blockYInterval_; }
    double maxBlockPositionY() const { return maxBlockPositionY_; }
    double maxSantaPositionY() const { return maxSantaPositionY_; }
    double worldPositionY() const { return worldPositionY_; }
    bool isJump() const { return isJump_; }
    bool isGameOver() const { return runEnded(); }
    const std::vector<std::vector<double>>& blockXPositions() const { return blockXPositions_; }
    const std::shared_ptr<SKNode>& worldNode() const { return worldNode_; }
    const std::shared_ptr<SKSpriteNode>& bgNode() const { return bgNode_; }
    const std::shared_ptr<SKLabelNode>& scoreLabel() const { return scoreLabel_; }
    const Info& blockInfo() const { return blockInfo_; }
    const Info& santaInfo() const { return santaInfo_; }
    // The Santas and blocks now in the world, in drawing order.
    std::vector<std::shared_ptr<SKSpriteNode>> santas() const;
    std::vector<std::shared_ptr<SKSpriteNode>> blocks() const;

private:
    static double screenHeight();
    std::vector<std::shared_ptr<SKSpriteNode>> childrenNamed(const char* name) const;

    Info bgInfo_, blockInfo_, scoreInfo_, santaInfo_, groundInfo_;
    std::shared_ptr<SKLabelNode> scoreLabel_;
    std::shared_ptr<SKSpriteNode> bgNode_;
    std::shared_ptr<SKNode> worldNode_;
    double screenRate_ = 1;
    double blockXInterval_ = 0;
    double blockYInterval_ = 0;
    double maxBlockPositionY_ = 0;
    double maxSantaPositionY_ = 0;
    double worldPositionY_ = 0;
    std::vector<std::vector<double>> blockXPositions_;
    bool isJump_ = false;
    Action failSoundAction_;
};
