#pragma once
// What the two ring games share (RodorEreza's falling balls, DizedeVazore's bouncing ball): a world node
// holding everything drawn, so the closing shake moves it all; a ring of TavikChordNode blocks, block i in
// colour i, that every tap after the first turns one block clockwise; the instruction tip the first tap
// removes; the score label; judging a touched block by its index; and the once-only game-over sequence
// (dead sound and a one-second shake, then the best score and the over scene).
//
// A scene built on it calls initSwirl first, then draws its own parts with the helpers below.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "gameset/BasePlayScene.h"
#include "platform/graphics/CGPath.h"
#include "platform/graphics/UIColor.h"
#include "platform/sprite/SKPhysicsContactDelegate.h"

class SKLabelNode;
class SKNode;
class SKPhysicsBody;
class SKShapeNode;
class SKSpriteNode;
class TavikChordNode;

class SwirlRingScene : public PlayScene<SwirlRingScene>, public SKPhysicsContactDelegate {
public:
    // Physics categories: balls collide with blocks only (and the screen's edge loop); blocks with nothing.
    static constexpr std::uint32_t kBallCategory = 1;
    static constexpr std::uint32_t kBlockCategory = 4;
    // One tap turns the ring in this long (seconds).
    static constexpr double kTurnDuration = 0.05;
    static constexpr double kShakeDuration = 1.0;
    static constexpr int kShakeOscillations = 5;

    // Ignored once the game is over; the first tap only removes the tip, later ones turn the ring.
    void touchesBegan(const SKTouchSet& touches) override;
    // Every block a turn of −2π/n over kTurnDuration: block (k mod n) comes where block 0 was after k turns.
    void turnRing();
    // The ring position of a touched block node, or nothing when it is not one of this ring's blocks.
    std::optional<std::size_t> blockIndex(const SKNode* node) const;

    // Once: the hook, the dead sound (run directly, whatever the sound switch) together with the shake of
    // the world node, then gameOver; and one more game played.
    void onGameOver();
    // The best score under the type's English name when strictly higher, then the over scene.
    void gameOver();

    std::int64_t blockNum() const { return blockNum_; }
    double anglePerRotation() const { return anglePerRotation_; }
    bool isGameOver() const { return runEnded(); }
    const std::vector<std::shared_ptr<TavikChordNode>>& blocks() const { return blocks_; }
    const std::shared_ptr<SKShapeNode>& worldNode() const { return worldNode_; }
    const std::shared_ptr<SKLabelNode>& scoreLabel() const { return scoreLabel_; }
    const std::shared_ptr<SKSpriteNode>& tip() const { return tip_; }

protected:
    // The base scene, the sound switch and click sound from the shared object, the type, score 0, the ring's
    // block count and the world node. False when the base fails.
    [[nodiscard]] bool initSwirl(CGSize size, GameSetGameType type, std::int64_t blockNum);

    // The background record's colour as the scene's background.
    void drawBackgroundColor(const ConstInfo& bgInfo);
    void drawTip(const ConstInfo& tipInfo);
    void drawScoreLabel(const ConstInfo& scoreInfo, const std::string& font);
    // n blocks of the path about `centre`, block i in colors[i] turned by firstRotation + i·2π/n (counter-
    // clockwise), each with a polygon body of the block category that collides with nothing.
    void drawRing(const CGPath& path, CGPoint centre, double firstRotation, std::span<const UIColor> colors,
                  bool dynamic);
    // The edge loop round the screen, this scene as contact delegate, and gravity (0, −strength).
    void initPhysicsWithGravity(double strength);

    // A falling ball's body: dynamic, under gravity, precise, not turning, no damping; it collides with and
    // reports the blocks only.
    static std::shared_ptr<SKPhysicsBody> ballBody(CGFloat radius, CGFloat restitution);
    // A vertical speed above `limit` either way becomes exactly that, straight up or down.
    static void holdVerticalSpeed(SKPhysicsBody& body, double limit);

    void addPoint();
    // Called once when the game ends, before the closing effects.
    virtual void willEndGame() {}

    std::int64_t blockNum_ = 0;
    double anglePerRotation_ = 0;
    std::vector<std::shared_ptr<TavikChordNode>> blocks_;
    std::shared_ptr<SKShapeNode> worldNode_;
    std::shared_ptr<SKLabelNode> scoreLabel_;
    std::shared_ptr<SKSpriteNode> tip_;
};
