#pragma once
// UU (type 36): a fruit turns in the middle of the screen on the programme of the current level; the pens
// of the current group wait on a ring around it, and a tap fires the whole group, each pen from its own
// place. The pens stick and turn with the fruit; two pens that touch end the game. When every group is in,
// the level is passed and the next one starts at once with the other fruit. The score is the level (entry
// level mod 60 of the table); it starts at the stored best, which the over scene keeps.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gameset/BasePlayScene.h"
#include "gameset/games/UU/UUConfig.h"
#include "platform/sprite/SKPhysicsContactDelegate.h"

class SKLabelNode;
class SKSpriteNode;
class SKTexture;

class UUScene : public PlayScene<UUScene>, public SKPhysicsContactDelegate {
public:
    static constexpr const char* kLayoutName = "zure-uu";
    static constexpr const char* kFontName = "ARBONNIE";
    // Seconds a group flies.
    static constexpr double kFlightDuration = 0.1;
    static constexpr std::uint32_t kPenCategory = 1;

    // Built at that level; the start pens are drawn when the scene is first shown.
    [[nodiscard]] bool initWithSize(CGSize size, std::int64_t level);

    void didMoveToView(const std::shared_ptr<SKView>& view) override;
    // Any touch fires the waiting group, unless a pass or fail runs or a modal node is up.
    void touchesBegan(const SKTouchSet& touches) override;
    void didBeginContact(const std::shared_ptr<SKPhysicsContact>& contact) override;

    // The scene's own steps.
    void decodeUI();
    void initAppleInfo();
    void baseSetting();
    void parseLevelParameter();
    void drawBackground();
    void drawHead();
    void drawContent();
    void drawPenNum(std::int64_t total);
    void updatePenNum(std::int64_t total, std::int64_t remainPenNum);
    void drawApple();
    void drawPenAtAngle(double angle);
    std::shared_ptr<SKSpriteNode> drawPenWithInfo(const ConstInfo& info);
    void movePen(const std::shared_ptr<SKSpriteNode>& pen, double angle);
    void drawStartPen();
    void drawShootPen();
    void startNextLevel();
    void shoot();
    void succeedToLaunchPen(const std::shared_ptr<SKSpriteNode>& pen);
    void pass();
    void fail();
    void updateScore(std::int64_t value);
    void addEmitterNode(CGPoint point);
    // Layout debugging: a red outline of the rectangle (centre and size in the node's space, or a
    // top-left screen rectangle) on the node.
    static void addDebugShape(const std::shared_ptr<SKNode>& node, CGPoint center, CGSize size);
    static void addDebugShape(const std::shared_ptr<SKNode>& node, CGRect rect);

    const UULevelParameter& levelParam() const { return levelParam_; }
    std::int64_t targetPenNum() const { return targetPenNum_; }
    std::int64_t currentShotPenNum() const { return currentShotPenNum_; }
    std::int64_t penNum() const { return penNum_; }
    double starTrackRadius() const { return starTrackRadius_; }
    CGPoint shootTargetPosition() const { return shootTargetPosition_; }
    bool finishDrawn() const { return finishDrawn_; }
    bool isGameOver() const { return gameOver_; }
    bool ballInLaunch() const { return ballInLaunch_; }
    bool showApple() const { return showApple_; }
    const std::shared_ptr<SKSpriteNode>& star() const { return star_; }
    const std::vector<std::shared_ptr<SKSpriteNode>>& pens() const { return pens_; }
    const std::vector<std::shared_ptr<SKTexture>>& penTextures() const { return penTextures_; }
    const std::vector<std::shared_ptr<SKTexture>>& appleTextures() const { return appleTextures_; }
    const std::shared_ptr<SKLabelNode>& penLabel() const { return penLabel_; }
    const std::shared_ptr<SKLabelNode>& penNumLabel() const { return penNumLabel_; }
    const std::shared_ptr<SKLabelNode>& scoreLabel() const { return scoreLabel_; }
    const Info& bottomPenInfo() const { return bottomPenInfo_; }

private:
    // The end of one pen's flight.
    void land(const std::shared_ptr<SKSpriteNode>& pen);

    Info bgInfo_, levelInfo_, penShotInfo_, bottomPenInfo_, penNumInfo_, penLabelInfo_, appleInfo_,
        pineappleLeafInfo_;
    std::shared_ptr<SKSpriteNode> star_;
    std::vector<std::shared_ptr<SKSpriteNode>> pens_;
    // The waiting group has been made at least once.
    bool pensMade_ = false;
    UULevelParameter levelParam_;
    std::int64_t targetPenNum_ = 0;
    std::int64_t currentShotPenNum_ = 0;
    std::int64_t penNum_ = 0;
    double starTrackRadius_ = 0;
    CGPoint shootTargetPosition_ = CGPointZero;
    bool finishDrawn_ = false;
    bool gameOver_ = false;
    bool ballInLaunch_ = false;
    bool showApple_ = false;
    std::vector<std::shared_ptr<SKTexture>> penTextures_;
    std::vector<std::shared_ptr<SKTexture>> appleTextures_;
    std::shared_ptr<SKLabelNode> penLabel_, penNumLabel_, scoreLabel_;
};
