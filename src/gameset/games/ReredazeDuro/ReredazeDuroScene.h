#pragma once
// The falling stick men (types 27 "DiviZodi" and 28 "DiviZodi+"): the screen is split into lanes, two side by
// side or four in two rows. In each lane a stick man clings to one side while blocks rise from the lane's
// bottom on either side; touching a lane makes its man jump across. Every block that leaves its lane at the
// top scores; a block touching a man ends the game with a flash of that lane. Blocks rise faster and come
// more often every 10 points.
//
// Lane coordinates: each lane's container is a crop node at the lane's centre, so a lane's contents are
// placed from its middle (points, y up) and clipped to the lane. There is no per-frame update: all timing
// comes from actions, and contacts from the physics world, whose contact delegate the scene is.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gameset/BasePlayScene.h"
#include "platform/sprite/SKPhysicsContactDelegate.h"

class SKCropNode;
class SKEmitterNode;
class SKLabelNode;
class SKSpriteNode;
class TavikSpriteNode;

class ReredazeDuroScene : public PlayScene<ReredazeDuroScene>, public SKPhysicsContactDelegate {
public:
    static constexpr const char* kLayoutName = "stickman_fall";
    static constexpr const char* kFontName = "BrandonGrotesque-Medium";
    // Slots for the most lanes; only the first stickmanCount() are used.
    static constexpr std::size_t kMaxLanes = 4;
    // Left of this much short of the lane's half width (from the lane's centre), a man is on the left side.
    static constexpr double kSideThreshold = 76;
    static constexpr double kJumpDuration = 0.1;
    // The man turns round this far into his jump.
    static constexpr double kTurnDelay = 0.07;
    static constexpr double kStartMoveDuration = 2.0;
    // Below this crossing time the blocks speed up no further.
    static constexpr double kFastestMoveDuration = 0.8;

    static constexpr std::uint32_t kStickmanCategory = 1;
    static constexpr std::uint32_t kBlockCategory = 2;

    // Built ready to play: the block loops start with the first frame. mode: the game type, 27 or 28.
    [[nodiscard]] bool initWithSize(CGSize size, GameSetGameType mode);

    // The building steps, in this order.
    virtual void baseSetting();
    virtual void decodeUI();
    // The class-level skin over this scene's records: role, block, then background.
    void reflashAllInfo();
    void reflashRoleInfo();
    void reflashBlockInfo();
    void reflashBGInfo();
    virtual void drawBackground() {}
    virtual void drawHead();
    virtual void drawContent();
    virtual void drawBottom() {}

    // One lane t (0 ... 3): its tile with the clipped container, its man and his trail.
    void drawBGWithType(std::int64_t t);
    void drawStickmanWithType(std::int64_t t);
    void drawEmitterWithType(std::int64_t t);

    // Starts every lane's block loop; drawBlock is one pass of lane t's loop (a wait, then a block).
    void spwanBlock();
    void drawBlock(std::int64_t t);
    // The side of lane t's next block (never three in a row on one side) and the block's start, below the
    // lane's bottom edge, in the lane's centred coordinates.
    CGPoint getBlockBeginPosition(std::int64_t t, const std::shared_ptr<SKSpriteNode>& node);

    // The tile's action: the jump of the tile's lane.
    void onJump(const std::shared_ptr<SKNode>& tile);
    // Lane t's man jumps to the other side, unless he is jumping already.
    void goToNextPosition(std::int64_t t);

    // One point, and every 10 points a faster, denser block stream.
    void ajustScore();

    // The lane holding a scene point, by the scene's halves (points on a dividing line fall to the
    // right-hand, lower lane).
    std::int64_t getStickmanTypeFromPoint(CGPoint point) const;

    void didBeginContact(const std::shared_ptr<SKPhysicsContact>& contact) override;
    // Once: the best score, everything in the lanes stops, lane t flashes, then the over scene.
    void onGameOverWithType(std::int64_t t);

    // Through the base scene's steps, then multiple touch on (several lanes at once) or off.
    void didMoveToView(const std::shared_ptr<SKView>& view) override;
    // Also stops the block loops and lets go of the lanes.
    void willMoveFromView(const std::shared_ptr<SKView>& view) override;

    // Skins for a single scene: the men's picture at once, or the picture of blocks made from now on.
    void replaceRoleWithImageNamed(const std::string& imageName);
    void replaceBlockWithImageNamed(const std::string& imageName);

    // The class-level skin the next scenes take: the role and block pictures and the two backgrounds
    // (behind all lanes: normal for 2 lanes, hard for 4).
    static void setRoleImageName(const std::string& roleImageName, const std::string& blockImageName,
                                 const std::string& normalBGImageName, const std::string& hardBGImageName);
    // Forgets the class-level skin.
    static void resetForTesting();

    std::int64_t stickmanCount() const { return stickmanCount_; }
    bool isGameOver() const { return runEnded(); }
    double blockMoveDuration() const { return blockMoveDuration_; }
    double blockGenerateInterval() const { return blockGenerateInterval_; }
    CGSize bgSize() const { return bgSize_; }
    std::int64_t randomIndex(std::int64_t t) const { return randomIndex_[std::size_t(t)]; }
    std::int64_t randomInterval(std::int64_t t) const { return randomInterval_[std::size_t(t)]; }
    const std::array<UIColor, kMaxLanes>& bgColorArray() const { return bgColorArray_; }
    const std::shared_ptr<SKCropNode>& bgNode(std::int64_t t) const { return bgNode_[std::size_t(t)]; }
    const std::shared_ptr<TavikSpriteNode>& tile(std::int64_t t) const { return tiles_[std::size_t(t)]; }
    const std::shared_ptr<SKSpriteNode>& stickmanNode(std::int64_t t) const {
        return stickmanNode_[std::size_t(t)];
    }
    const std::shared_ptr<SKEmitterNode>& emitterNode(std::int64_t t) const {
        return emitterNode_[std::size_t(t)];
    }
    // The blocks in lane t now, oldest first.
    std::vector<std::shared_ptr<SKSpriteNode>> blocks(std::int64_t t) const;
    const std::shared_ptr<SKLabelNode>& scoreLabel() const { return scoreLabel_; }
    const Info& bgInfo() const { return bgInfo_; }
    const Info& blockInfo() const { return blockInfo_; }
    const Info& stickmanInfo() const { return stickmanInfo_; }
    const Info& wholeBGInfo() const { return wholeBGInfo_; }
    // The jump's action key of lane t: "stickman<t>Avtion".
    static std::string jumpKey(std::int64_t t);
    const std::optional<std::string>& roleImageName() const { return roleImageName_; }
    void setRoleImageName(std::optional<std::string> name) { roleImageName_ = std::move(name); }

private:
    // Lane t's next block: made, placed, given its body and sent up; scores when it leaves.
    void createBlock(std::int64_t t);

    Info bgInfo_, blockInfo_, stickmanInfo_, scoreBGInfo_, scoreLabelInfo_, wholeBGInfo_;
    std::int64_t stickmanCount_ = 2;
    std::array<UIColor, kMaxLanes> bgColorArray_;
    std::array<std::shared_ptr<TavikSpriteNode>, kMaxLanes> tiles_;
    std::array<std::shared_ptr<SKCropNode>, kMaxLanes> bgNode_;
    std::array<std::shared_ptr<SKSpriteNode>, kMaxLanes> stickmanNode_;
    std::array<std::shared_ptr<SKEmitterNode>, kMaxLanes> emitterNode_;
    std::shared_ptr<SKLabelNode> scoreLabel_;
    CGSize bgSize_ = CGSizeZero;
    double blockMoveDuration_ = kStartMoveDuration;
    double blockGenerateInterval_ = 0;
    std::array<std::int64_t, kMaxLanes> randomIndex_{};
    std::array<std::int64_t, kMaxLanes> randomInterval_{};
    std::optional<std::string> roleImageName_;
};
