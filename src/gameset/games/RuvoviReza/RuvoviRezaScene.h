#pragma once
// The colour dot (type 26 "RuvoviReza"). A dot hangs in a corridor between two white bars; columns of four
// coloured tiles, each colour once in a random order, scroll in from the right. Every touch kicks the dot up
// against gravity; crossing the tile of the dot's own colour scores a point and gives the dot a new colour.
// A tile of another colour, or the lower bar, ends the game with a burst of 500 dots; the over scene follows
// 3.0 s later. Everything is drawn from plain shapes: the scene reads no layout resource.
//
// Sizes, speeds, impulses and forces scale with r = the main screen's width / 375. W and H are the main
// screen's bounds in points. Physics in the platform's units (points, 150 a metre; see SKPhysicsBody).
#include <cstdint>
#include <memory>
#include <vector>

#include "gameset/BasePlayScene.h"
#include "platform/graphics/UIColor.h"
#include "platform/sprite/SKPhysicsContactDelegate.h"

class SKLabelNode;
class SKPhysicsBody;
class SKShapeNode;
class SKSpriteNode;

class RuvoviRezaScene : public BasePlayScene, public SKPhysicsContactDelegate {
public:
    static constexpr const char* kFontName = "RittswoodRedStar_Regular_8";
    static constexpr const char* kMoveActionKey = "moveAction";
    static constexpr const char* kTopStripName = "topColor";
    static constexpr const char* kBottomStripName = "bottomColor";

    // Category bits: each body's own, so that contacts tell the tile from the lower bar.
    static constexpr std::uint32_t kDotCategory = 2;
    static constexpr std::uint32_t kTileCategory = 4;
    static constexpr std::uint32_t kBottomEdgeCategory = 8;
    static constexpr std::uint32_t kTopEdgeCategory = 16;
    static constexpr std::uint32_t kEffectDotCategory = 32;
    // Effect dots collide with and report only category 1, which no body has: they pass through all.
    static constexpr std::uint32_t kNothingCategory = 1;

    // The world moves worldMoveSpeed points every kMoveStep seconds (240 r points a second).
    static constexpr double kMoveStep = 0.05;
    static constexpr double kFlickerStep = 0.04;
    static constexpr double kDotMass = 0.05;
    static constexpr double kTileMass = 100;
    static constexpr int kTouchBurstDots = 5;
    static constexpr double kTouchBurstLife = 2.0;
    static constexpr int kGameOverDots = 500;
    static constexpr double kGameOverDotStep = 0.002;
    static constexpr double kOverSceneDelay = 3.0;
    // A tile stays this long after it has left the screen.
    static constexpr double kTileAfterLife = 3.0;

    // Built waiting for the first touch: the belts run, the dot has no body yet, no tiles come.
    [[nodiscard]] bool initWithSize(CGSize size, GameSetGameType mode);

    // --- Building, in this order.
    virtual void drawBackground();
    virtual void drawContent();
    virtual void drawBottom();
    // The colour strips of both bars.
    void createEdgeColor();

    // --- Play.
    // The world, the flicker and the columns start; the dot gets its body.
    void startGame();
    // One column of tiles, just beyond the right edge.
    void spawnTiles();
    // A random order of the colour indices.
    std::vector<std::int64_t> randomIndexs() const;
    void touchesBegan(const SKTouchSet& touches) override;
    // Five small dots blown left from the dot.
    void touchAnimation();
    // Moves the belts of both bars 10 r a frame.
    void update(double currentTime) override;
    // The previous strip's index, cyclically.
    std::int64_t getLastInex(std::int64_t index) const;
    void didBeginContact(const std::shared_ptr<SKPhysicsContact>& contact) override;
    void didEndContact(const std::shared_ptr<SKPhysicsContact>& contact) override;
    // Once: the best score, the miss sound, the world stopped, the burst, the over scene 3.0 s later.
    void onGameOver();
    // One dot of the game-over burst.
    void spawnDots();
    void willMoveFromView(const std::shared_ptr<SKView>& view) override;

    // A tile's colour, read back from its name; -1 for no tile.
    static std::int64_t tileColorIndex(const std::shared_ptr<SKNode>& tile);

    // --- State.
    double rate() const { return rate_; }
    double dotCircleOfRadius() const { return dotCircleOfRadius_; }
    double worldMoveSpeed() const { return worldMoveSpeed_; }
    double dotXPosition() const { return dotXPosition_; }
    CGSize spaceSize() const { return spaceSize_; }
    std::int64_t currentColorIndex() const { return currentColorIndex_; }
    const std::vector<UIColor>& colorArray() const { return colorArray_; }
    bool isPlaying() const { return isPlaying_; }
    bool isGameOver() const { return runEnded(); }
    // The time between two columns: the world moves one screen width in it.
    double columnInterval() const;
    // The impulse a touch gives the dot, straight up.
    double touchImpulse() const;

    const std::shared_ptr<SKNode>& worldNode() const { return worldNode_; }
    const std::shared_ptr<SKShapeNode>& colorNode() const { return colorNode_; }
    const std::shared_ptr<SKSpriteNode>& topEdgeNode() const { return topEdgeNode_; }
    const std::shared_ptr<SKSpriteNode>& bottomEdgeNode() const { return bottomEdgeNode_; }
    const std::shared_ptr<SKSpriteNode>& coverNode() const { return coverNode_; }
    const std::shared_ptr<SKShapeNode>& dotNode() const { return dotNode_; }
    const std::shared_ptr<SKLabelNode>& scoreLabel() const { return scoreLabel_; }

private:
    // A random colour index.
    std::int64_t randomColorIndex() const;
    // The faint rectangle over the corridor takes a random colour.
    void flicker();
    // A body that passes through everything (no body has category 1).
    static std::shared_ptr<SKPhysicsBody> effectDotBody(CGFloat radius);
    // The tile of the contact, if one of its bodies is one.
    static std::shared_ptr<SKNode> tileOf(const SKPhysicsContact& contact);
    void moveStrips(const std::shared_ptr<SKSpriteNode>& bar, bool leftwards);

    double rate_ = 1;
    double dotCircleOfRadius_ = 12;
    double worldMoveSpeed_ = -12;
    double dotXPosition_ = 100;
    CGSize spaceSize_ = CGSizeZero;
    std::int64_t currentColorIndex_ = 0;
    std::vector<UIColor> colorArray_;
    bool isPlaying_ = false;

    std::shared_ptr<SKNode> worldNode_;
    std::shared_ptr<SKShapeNode> colorNode_;
    std::shared_ptr<SKSpriteNode> topEdgeNode_;
    std::shared_ptr<SKSpriteNode> bottomEdgeNode_;
    std::shared_ptr<SKSpriteNode> coverNode_;
    std::shared_ptr<SKShapeNode> dotNode_;
    std::shared_ptr<SKLabelNode> scoreLabel_;
};
