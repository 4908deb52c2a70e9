#pragma once
// VaduziRariz (type 22, "VezuzAdor"): a globe turns in the middle of the world with small characters of
// three kinds riding on its rim; a UFO hangs above the rim at a fixed angle. Every tap fires a lightning
// bolt from the UFO and is graded against the oldest character: a black one under the UFO is sucked up (a
// point and life back); a red or yellow one, an early or late tap or an empty sky cost life, and so does
// every black character that rides past the UFO untapped. The score sets a level (0 to 4) that shortens the
// time between characters and speeds up the globe; each level step clears the globe, zooms the world and
// reverses the turn. The game ends when the life (six halves on three icons) is used up; the over scene
// comes 1.6 s later.
//
// Angles: rotations in radians, counter-clockwise positive, 0 with a sprite standing straight up from the
// globe centre. Characters, UFO and bolts hang in the world node with anchor points that put their bodies
// at their layout distance from the globe centre, so they turn about it.
#include <array>
#include <cstdint>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "engine/Probability.h"
#include "gameset/BasePlayScene.h"

class SKLabelNode;
class SKSpriteNode;
class SKTexture;

class VaduziRarizScene : public PlayScene<VaduziRarizScene> {
public:
    static constexpr const char* kLayoutName = "alien_kill";
    static constexpr const char* kFontName = "ARBONNIE";
    static constexpr const char* kMusic = "VaduziRarizBGMusic.m4a";
    static constexpr const char* kMissSound = "VaduziRarizMiss.mp3";
    static constexpr const char* kLightningSound = "VaduziRarizLighting.mp3";
    static constexpr const char* kRotateKey = "rotateKey";
    static constexpr const char* kLeftBloodName = "leftbloodNode";
    static constexpr const char* kRightBloodName = "rightbloodNode";

    // Character kinds; the kind's name goes into image names, its number is the sprite's name.
    static constexpr std::int64_t kBlack = 0;
    static constexpr std::int64_t kRed = 1;
    static constexpr std::int64_t kYellow = 2;
    static constexpr std::array<const char*, 3> kCharacterNames = {"black", "red", "yellow"};

    // The UFO and every bolt stand here; the same angle in [0, 2π).
    static constexpr double kUfoRotation = -0.8;
    static constexpr double kUfoAngle = 2 * std::numbers::pi - 0.8;

    // By level 0 to 4: the score a level needs to be strictly above, the time between characters (s) and
    // the globe's turn per 0.4 s (rad).
    static constexpr std::array<std::int64_t, 5> kLevelScores = {0, 4, 8, 16, 32};
    static constexpr std::array<double, 5> kSpawnIntervals = {1.0, 0.8, 0.6, 0.4, 0.3};
    static constexpr std::array<double, 5> kRotations = {std::numbers::pi / 7, std::numbers::pi / 6,
                                                         std::numbers::pi / 5, std::numbers::pi / 4,
                                                         std::numbers::pi / 3};
    static constexpr double kRotationStep = 0.4;
    // The life: the index of the highest life half shown, 5 (all six) down to -1 (none).
    static constexpr std::int64_t kFullBlood = 5;

    // Grades of a tap.
    static constexpr std::int64_t kPerfect = 0;
    static constexpr std::int64_t kGood = 1;
    static constexpr std::int64_t kNearMiss = 2;
    static constexpr std::int64_t kMiss = 3;

    [[nodiscard]] bool initWithSize(CGSize size) override;

    // --- Building steps, in this order.
    void decodeUI();
    void drawBackground();
    void drawHead();
    void initData();
    void drawContent();

    // --- Play.
    void touchesBegan(const SKTouchSet& touches) override;
    void update(double currentTime) override;
    // The grade 0 to 3 of a tap against this character (its rotation and the kind in its name).
    std::int64_t hitRightWithNode(const SKSpriteNode& node) const;
    // Score, life and effects of a grade; any other value counts as a miss.
    void afterHitWithType(std::int64_t type);
    // Whether a character at this rotation has ridden past the UFO for the current direction.
    bool missHitWithRotation(double rotation) const;
    static double changeToABSWithCurrentRotation(double rotation);
    static std::int64_t checkTheLevelWithScore(std::int64_t score);
    // Clamps the life at 5 and brings the life bar to it.
    void refreshBloodAmount();
    void removeBloodNode(const std::shared_ptr<SKNode>& half);
    bool isFail() const { return bloodAmount_ < 0; }
    void randomDirection();
    void randomCurrentType();
    void drawCharacterWithRotation(double rotation);
    void appearActionWithNode(const std::shared_ptr<SKSpriteNode>& node);
    void disAppearActionWithNode(const std::shared_ptr<SKSpriteNode>& node);
    void siphonActionWithNode(const std::shared_ptr<SKSpriteNode>& node);
    void lightningActionWithNode(const std::shared_ptr<SKSpriteNode>& node);
    std::shared_ptr<SKAction> characterJumpActionWithType(std::int64_t type) const;
    std::shared_ptr<SKAction> globeRotateAction() const;
    std::shared_ptr<SKAction> globeAction() const;
    std::shared_ptr<SKAction> ufoAction() const;
    void changeWorldNodeSize();
    void shakeWorldNode();
    // The level step: no spawns for 2.4 s, the globe cleared, the turn reversed, a zoom after 1.2 s.
    void changeGlobeRotateDirection();
    // Once only: the best stored when beaten, everything stops, the world bursts, the over scene.
    void gameOver();

    // --- State, for the host and tests.
    bool isGameOver() const { return runEnded(); }
    bool hitMistake() const { return hitMistake_; }
    bool oneProcess() const { return oneProcess_; }
    std::int64_t antiClockwise() const { return antiClockwise_; }
    void setAntiClockwise(std::int64_t direction) { antiClockwise_ = direction; }
    std::int64_t bloodAmount() const { return bloodAmount_; }
    void setBloodAmount(std::int64_t blood) { bloodAmount_ = blood; }
    std::int64_t lastBloodAmount() const { return lastBloodAmount_; }
    std::int64_t lastLevel() const { return lastLevel_; }
    std::int64_t siphonNum() const { return siphonNum_; }
    std::int64_t currentType() const { return currentType_; }
    CGPoint characterAnchorPoint() const { return characterAnchorPoint_; }
    CGPoint ufoAnchorPoint() const { return ufoAnchorPoint_; }
    CGPoint lightningAnchorPoint() const { return lightningAnchorPoint_; }
    const Probability& probForRank() const { return probForRank_; }
    const std::vector<std::shared_ptr<SKSpriteNode>>& charecterNodeArray() const {
        return charecterNodeArray_;
    }
    const std::vector<std::shared_ptr<SKSpriteNode>>& lifeBGNodeArray() const { return lifeBGNodeArray_; }
    const std::shared_ptr<SKSpriteNode>& worldNode() const { return worldNode_; }
    const std::shared_ptr<SKSpriteNode>& globeNode() const { return globeNode_; }
    const std::shared_ptr<SKSpriteNode>& ufoNode() const { return ufoNode_; }
    const std::shared_ptr<SKSpriteNode>& bgNode() const { return bgNode_; }
    const std::shared_ptr<SKLabelNode>& scoreLabel() const { return scoreLabel_; }
    const Info& characterInfo() const { return characterInfo_; }
    // The bolts now in the world.
    std::vector<std::shared_ptr<SKSpriteNode>> lightnings() const;

private:
    static CGSize screenSize();
    // A sprite from a record into the world node, placed as at scale 1 whatever the zoom.
    std::shared_ptr<SKSpriteNode> worldSpriteWithInfo(const ConstInfo& info);
    // The centre of a record's rectangle in bottom-left screen coordinates.
    static CGPoint centreOf(const ConstInfo& info);
    std::shared_ptr<SKTexture> textureNamed(const std::string& name);
    // The half named so in life icon `icon`, or nullptr.
    std::shared_ptr<SKNode> bloodHalf(std::int64_t icon, const char* name) const;
    void addBloodHalf(std::int64_t icon, std::size_t side);
    void endIfFailed();

    Info bgInfo_, globeInfo_, characterInfo_, ufoInfo_, lightningInfo_, lifeBGInfo_, scoreInfo_;
    std::array<Info, 2> lifeBloodInfo_;
    std::int64_t currentType_ = kBlack;
    CGPoint characterAnchorPoint_ = CGPointMake(0.5, 0.5);
    CGPoint ufoAnchorPoint_ = CGPointMake(0.5, 0.5);
    CGPoint lightningAnchorPoint_ = CGPointMake(0.5, 0.5);
    std::shared_ptr<SKSpriteNode> bgNode_, globeNode_, ufoNode_, worldNode_;
    std::shared_ptr<SKLabelNode> scoreLabel_;
    std::vector<std::shared_ptr<SKSpriteNode>> charecterNodeArray_;
    std::vector<std::shared_ptr<SKSpriteNode>> lifeBGNodeArray_;
    std::array<std::shared_ptr<SKAction>, 3> characterAction_;
    std::array<std::shared_ptr<SKTexture>, 3> characterTextures_;
    double lastUpdateTime_ = 0;
    double deltaTimeTime_ = 0;
    std::int64_t antiClockwise_ = 1;
    std::int64_t lastLevel_ = 0;
    std::int64_t siphonNum_ = 0;
    std::int64_t bloodAmount_ = kFullBlood;
    std::int64_t lastBloodAmount_ = kFullBlood;
    bool hitMistake_ = false;
    bool oneProcess_ = false;
    Probability probForRank_;
};
