#pragma once
// ZododozuvEdo (type 10): the AABB level table played with pens and a fruit. A pineapple or an apple turns in
// the upper part of the screen with pens already stuck in it; every touch fires the pen waiting below
// straight up into it, where it sticks at the bottom and turns with it, and a new pen comes up from the
// bottom edge. A pen touching another pen loses; when the level's pens are all in, the level is passed and
// the next one starts in the same scene. The score is the level index; a pass stores the level just passed.
//
// The fruit is a class-level flag: the pineapple first, and each loss turns it, so the over scene's replay
// shows the other fruit.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "gameset/BasePlayScene.h"
#include "gameset/games/AABB/AABBConfig.h"
#include "gameset/games/PenFruit/PenFruit.h"
#include "platform/sprite/SKPhysicsContactDelegate.h"

class SKLabelNode;
class SKSpriteNode;
class SKTexture;

class ZododozuvEdoScene : public PlayScene<ZododozuvEdoScene>, public SKPhysicsContactDelegate {
public:
    static constexpr const char* kLayoutName = "zure";
    static constexpr const char* kFontName = "ARBONNIE";
    static constexpr const char* kPenName = "pen";
    static constexpr const char* kLeafPicture = "zure-pineapple1.png";

    // The fruit the next scene shows: NO the pineapple, YES the apple.
    static bool showApple();
    static void resetForTesting();

    // Built at that level index (clamped into the table); the pens are drawn when first shown.
    [[nodiscard]] bool initWithSize(CGSize size, std::int64_t level);

    void didMoveToView(const std::shared_ptr<SKView>& view) override;
    // Fires, unless the game is closed or the guide or the final alert is up.
    void touchesBegan(const SKTouchSet& touches) override;
    void didBeginContact(const std::shared_ptr<SKPhysicsContact>& contact) override;

    // The scene's own steps.
    void parseLevelParameter();
    void decodeUI();
    void drawBackground();
    void drawHead();
    void drawContent();
    void drawPensOnStar();
    void drawBallAtAngle(double angle);
    // A waiting pen at the start place, animating, with its body.
    std::shared_ptr<SKSpriteNode> drawPen();
    void movePen(const std::shared_ptr<SKSpriteNode>& pen, double angle);
    void playStartSound();
    void shoot();
    void succeedToLaunchPen(const std::shared_ptr<SKSpriteNode>& pen);
    void pass();
    void startNextLevel();
    void fail();
    void finishAllLevels();
    void showGuide();

    const LevelParameter& levelParam() const { return level_.parameter; }
    std::int64_t totalLevel() const { return level_.total; }
    std::int64_t targetPenNum() const { return targetPenNum_; }
    std::int64_t currentShotPenNum() const { return currentShotPenNum_; }
    bool isGameOver() const { return gameOver_; }
    bool ballInLaunch() const { return ballInLaunch_; }
    bool finishDrawn() const { return finishDrawn_; }
    const std::shared_ptr<SKSpriteNode>& star() const { return star_; }
    const std::shared_ptr<SKSpriteNode>& pen() const { return pen_; }
    const std::shared_ptr<SKLabelNode>& penNumLabel() const { return penNumLabel_; }
    const std::shared_ptr<SKLabelNode>& levelLabel() const { return levelLabel_; }
    double starTrackRadius() const { return starTrackRadius_; }
    CGPoint shootTargetPosition() const { return shootTargetPosition_; }
    // The pens stuck in the fruit.
    std::vector<std::shared_ptr<SKNode>> stuckPens() const;

private:
    // The shot pen reached the fruit.
    void arrive(const std::shared_ptr<SKSpriteNode>& pen);
    // A new waiting pen comes in from the bottom edge.
    void bringNextPen();
    void showAlert(const std::string& message, double duration, std::function<void()> onClose);

    Info bgInfo_, levelInfo_, penNumInfo_, appleInfo_, pineappleLeafInfo_, penStartInfo_, penShotInfo_,
        alertBGInfo_, alertTextAreaInfo_, alertTextInfo_;
    std::shared_ptr<SKSpriteNode> star_;
    std::shared_ptr<SKSpriteNode> pen_;
    std::shared_ptr<SKLabelNode> penNumLabel_;
    std::shared_ptr<SKLabelNode> levelLabel_;
    std::vector<std::shared_ptr<SKTexture>> penTextures_;
    std::int64_t targetPenNum_ = 0;
    std::int64_t currentShotPenNum_ = 0;
    double starTrackRadius_ = 0;
    CGPoint shootTargetPosition_ = CGPointZero;
    PenFruit::Level level_;
    bool finishDrawn_ = false;
    bool gameOver_ = false;
    bool ballInLaunch_ = false;
};
