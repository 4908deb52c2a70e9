#pragma once
// ZURE (type 35): a fruit, a pineapple first and then an apple in turn, moves across the upper part of the
// screen on one of four motions; a pen waits at its place below, and a touch throws it straight up. A hit
// scores 1, or 2 when the pen strikes within kCentreBand points of the fruit's middle; the hit fruit flies
// off with the pen stuck in it while the next pen and fruit appear. A throw that misses ends the game. The
// motions speed up each time a fruit is drawn at a score that is a multiple of ten. No levels, nothing kept:
// the over scene stores the best score.
//
// Every thrown move of the pen counts: a second touch while the pen flies adds a second upward move. Each
// move that ends without a hit shows the miss again, but the game ends once, a second after the first.
#include <cstdint>
#include <memory>
#include <vector>

#include "gameset/BasePlayScene.h"
#include "platform/graphics/CGPath.h"
#include "platform/sprite/SKPhysicsContactDelegate.h"

class SKLabelNode;
class SKSpriteNode;
class SKTexture;

class ZUREScene : public PlayScene<ZUREScene>, public SKPhysicsContactDelegate {
public:
    static constexpr const char* kLayoutName = "zure-uu";
    static constexpr const char* kFontName = "ARBONNIE";
    static constexpr const char* kAppleName = "APPLE_NAME";
    // No body pushes another; contacts are only reported.
    static constexpr std::uint32_t kPenCategory = 1;
    static constexpr std::uint32_t kFruitCategory = 2;
    // A hit whose pen is closer than this (points) to the fruit's middle scores 2.
    static constexpr double kCentreBand = 7;
    // The pen flies the scene's height in this time (seconds).
    static constexpr double kThrowDuration = 0.5;
    // From the end of a missing throw to the over scene (seconds).
    static constexpr double kMissDelay = 1.0;
    // Where every fruit starts (points from the left edge).
    static constexpr double kFruitStartX = 80;

    enum class Motion { Sweep, Loop, Circle, Arches };

    // The motions' paths in the scene's coordinates (y up), each one closed lap. `start` is where the fruit
    // stands when its motion begins, `height` the fruit's height.
    static CGPath loopPath(CGPoint start, CGSize sceneSize);
    static CGPath circlePath(CGSize sceneSize);
    static CGPath archesPath(CGPoint start, CGSize sceneSize, double height);

    [[nodiscard]] bool initWithSize(CGSize size) override;

    // Any touch throws the current pen.
    void touchesBegan(const SKTouchSet& touches) override;
    void didBeginContact(const std::shared_ptr<SKPhysicsContact>& contact) override;
    // Every child stops its actions.
    void willMoveFromView(const std::shared_ptr<SKView>& view) override;

    // The building steps, in this order.
    void decodeUI();
    void baseSetting();
    void drawBackground();
    void drawHead();
    void drawContent();

    // The next pen at its place, animating, with its body.
    void drawPen();
    // A still pen sprite from the pen record, added to the parent (not yet placed).
    std::shared_ptr<SKSpriteNode> drawPenToNode(const std::shared_ptr<SKNode>& parent);
    // The next fruit at x = kFruitStartX, moving.
    void drawApple();
    // The record of the fruit to draw; sets its hit and miss textures.
    Info randomAppleInfo();
    // Speeds up at a multiple of ten, then starts one of the four motions, drawn 5:1:1:1.
    void runMoveAction(const std::shared_ptr<SKSpriteNode>& fruit);
    void moveByAction(const std::shared_ptr<SKSpriteNode>& fruit);
    void moveByPath(const std::shared_ptr<SKSpriteNode>& fruit);
    void moveByPath2(const std::shared_ptr<SKSpriteNode>& fruit);
    void moveByPath3(const std::shared_ptr<SKSpriteNode>& fruit);

    void throwPen();
    void contactWithApple(const std::shared_ptr<SKPhysicsContact>& contact);
    void pass(const std::shared_ptr<SKSpriteNode>& fruit);
    void fail();
    void updateScore(std::int64_t value);
    void showAddingScore(std::int64_t points, CGPoint position);
    void addEmitterNode(CGPoint point);
    // The over picture of the fruit showing; nothing in the game asks for it.
    std::shared_ptr<SKTexture> passAppleTexture() const;

    const std::shared_ptr<SKSpriteNode>& penNode() const { return penNode_; }
    // The fruit now moving (the last one drawn).
    const std::shared_ptr<SKSpriteNode>& appleNode() const { return appleNode_; }
    const std::shared_ptr<SKLabelNode>& scoreLabel() const { return scoreLabel_; }
    double actionDuration() const { return actionDuration_; }
    double screenRate() const { return screenRate_; }
    bool showApple() const { return showApple_; }
    Motion motion() const { return motion_; }
    // The sweep's two legs (seconds) of the last sweep drawn.
    double sweepOutDuration() const { return sweepOut_; }
    double sweepBackDuration() const { return sweepBack_; }
    const std::vector<std::shared_ptr<SKTexture>>& penTextures() const { return penTextures_; }
    const std::vector<std::shared_ptr<SKTexture>>& appleTextures() const { return appleTextures_; }
    // A throw has missed: the over scene is on its way.
    bool hasMissed() const { return missed_; }

private:
    // A throw's move ended without a hit.
    void missed();
    // The motion runs as a lap repeated for ever.
    void runLap(const std::shared_ptr<SKSpriteNode>& fruit, const CGPath& path);

    Info bgInfo_, penInfo_, appleInfo_, applePenInfo_, zododozuvEdoInfo_, scoreInfo_;
    std::shared_ptr<SKSpriteNode> penNode_;
    std::shared_ptr<SKSpriteNode> appleNode_;
    std::shared_ptr<SKLabelNode> scoreLabel_;
    double actionDuration_ = 0;
    double screenRate_ = 1;
    double sweepOut_ = 0, sweepBack_ = 0;
    std::vector<std::shared_ptr<SKTexture>> penTextures_;
    std::vector<std::shared_ptr<SKTexture>> appleTextures_;
    Motion motion_ = Motion::Sweep;
    bool showApple_ = false;
    bool missed_ = false;
};
