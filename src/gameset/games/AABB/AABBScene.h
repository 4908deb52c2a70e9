#pragma once
// AABB (type 0): a target turns in the upper part of the screen with items already stuck in it; every touch
// fires the top item of the column below straight up into it, where it sticks at the bottom and turns with
// it. An item landing too close to a stuck one loses; an empty column passes the level, and the next level
// of the level table starts in the same scene. The score is the level index, and the stored best is where
// the next game resumes.
//
// Two skins, chosen class-wide before a build: 0 the ball set (tinted, numbered balls on bars, each with a
// contact body), 1 the stick-man skin (stick-men fired at a dial, each leaving a needle in it at the touch).
// A class-level custom look may replace the skin's pictures.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "gameset/BasePlayScene.h"
#include "gameset/games/AABB/AABBConfig.h"
#include "gameset/games/PenFruit/PenFruit.h"
#include "platform/graphics/UIColor.h"
#include "platform/sprite/SKPhysicsContactDelegate.h"

class SKLabelNode;
class SKSpriteNode;

class AABBScene : public PlayScene<AABBScene>, public SKPhysicsContactDelegate {
public:
    static constexpr const char* kLayoutName = "aabb";
    static constexpr const char* kFontName = "ARBONNIE";
    static constexpr const char* kStuckName = "launch_ball";
    // Two needles closer than this (radians) collide.
    static constexpr double kConflictAngle = 0.16;
    static constexpr std::uint32_t kBallCategory = 1;
    static constexpr std::size_t kPaletteSize = 17;

    // The skin the next scenes copy: 0 ball set, 1 stick-man.
    static void setSkinType(std::int64_t skin);
    static std::int64_t classSkinType();
    // The custom look: copies of the records given; a background, centre or ball sets the look flag, a
    // stick the stick flag.
    static void setBGInfo(const Info& bg, const Info& center, const Info& ball, const Info& stick);
    static void resetForTesting();

    // Built at that level index (clamped into the table); the items are drawn when first shown.
    [[nodiscard]] bool initWithSize(CGSize size, std::int64_t level);

    void didMoveToView(const std::shared_ptr<SKView>& view) override;
    // Fires, unless the game is closed or the guide or the final alert is up.
    void touchesBegan(const SKTouchSet& touches) override;
    void didBeginContact(const std::shared_ptr<SKPhysicsContact>& contact) override;

    // The scene's own steps.
    void parseLevelParameter();
    void decodeUI();
    void refreshAllChangeInfo();
    void initBallColors();
    void drawBackground();
    void drawContent();
    void drawHead();
    void drawBalls();
    void drawBallAtAngle(double angle);
    std::shared_ptr<SKSpriteNode> drawBallWithRadius(double radius, const UIColor& color);
    void moveBall(const std::shared_ptr<SKSpriteNode>& ball, double angle);
    void drawSupportAtAngle(double angle);
    void shoot();
    void succeedToLaunchBall(const std::shared_ptr<SKSpriteNode>& ball);
    bool didLaunchBallConflict(const std::shared_ptr<SKSpriteNode>& ball);
    void pass();
    void startNextLevel();
    void fail();
    void finishAllLevels();
    void showGuide();

    std::int64_t skinType() const { return skinType_; }
    const LevelParameter& levelParam() const { return level_.parameter; }
    std::int64_t totalLevel() const { return level_.total; }
    bool isGameOver() const { return gameOver_; }
    bool ballInLaunch() const { return ballInLaunch_; }
    bool finishDrawn() const { return finishDrawn_; }
    const std::shared_ptr<SKSpriteNode>& star() const { return star_; }
    const std::shared_ptr<SKLabelNode>& levelLabel() const { return levelLabel_; }
    const std::shared_ptr<SKLabelNode>& starNumLabel() const { return starNumLabel_; }
    const std::vector<std::shared_ptr<SKSpriteNode>>& launchBalls() const { return launchBalls_; }
    const std::vector<std::shared_ptr<SKSpriteNode>>& supportNodes() const { return supportNodeArray_; }
    const std::vector<UIColor>& launchBallColors() const { return launchBallColors_; }
    double starTrackRadius() const { return starTrackRadius_; }
    double ballRadius() const { return ballRadius_; }
    CGPoint shootTargetPosition() const { return shootTargetPosition_; }
    const Info& ballInfo() const { return ballInfo_; }
    const Info& starInfo() const { return starInfo_; }

private:
    // The ball set's play: balls stick at arrival on bars and carry bodies (skin 0, or the custom look
    // without a custom stick).
    bool playsBallSet() const;
    // The skin's own pictures and rules, no custom look.
    bool plainLook() const;
    // The item's flight ended.
    void arrive(const std::shared_ptr<SKSpriteNode>& ball);

    Info bgInfo_, levelInfo_, starInfo_, startNumInfo_, ballSupportInfo_, ballInfo_, ballIndexInfo_,
        alertBGInfo_, alertTextAreaInfo_, alertTextInfo_;
    std::shared_ptr<SKLabelNode> levelLabel_;
    std::shared_ptr<SKSpriteNode> star_;
    std::shared_ptr<SKLabelNode> starNumLabel_;
    std::vector<std::shared_ptr<SKSpriteNode>> launchBalls_;
    UIColor starBallColor_;
    std::vector<UIColor> launchBallColors_;
    std::vector<std::shared_ptr<SKSpriteNode>> supportNodeArray_;
    double starTrackRadius_ = 0;
    double ballRadius_ = 0;
    CGPoint shootTargetPosition_ = CGPointZero;
    PenFruit::Level level_;
    std::int64_t skinType_ = 0;
    bool customLook_ = false;
    bool customStick_ = false;
    bool finishDrawn_ = false;
    bool gameOver_ = false;
    bool ballInLaunch_ = false;
};
