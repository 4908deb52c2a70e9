#pragma once
// DozerOduz (type 19): a side-scrolling pixel-art runner. Each scene draws one of the four characters of
// DozerOduzConfig, which brings its figure, background tile, two obstacle kinds (a "weapon" in the air and a
// "sewer" in the ground) and its scenery. The scene opens on its own start screen (best score, sound switch,
// play button); the first touch starts the world scrolling and every touch on the ground makes the figure
// jump. Landing after clearing a group of one kind scores 1, 3 or 5; touching an obstacle ends the game, the
// figure blinks and the common over scene follows 1.2 s later.
//
// The scene takes the size of its "play-bg" record, fitted into the view. Frames are scene points, y up;
// layout records are screen points with a top-left origin. Physics in the platform's units (150 points a
// metre); the figure's body is its only dynamic one and collides with the floor and the scene's edge only.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gameset/BasePlayScene.h"
#include "platform/sprite/SKPhysicsContactDelegate.h"

class SKLabelNode;
class SKSpriteNode;
class SKTexture;
class Value;

class DozerOduzScene : public PlayScene<DozerOduzScene>, public SKPhysicsContactDelegate {
public:
    static constexpr const char* kLayoutName = "pixel-rush";
    static constexpr const char* kFontName = "Press Start 2P";
    static constexpr const char* kAnimateActionKey = "animate_action";
    static constexpr const char* kWeaponName = "weapon";
    static constexpr const char* kSewerName = "sewer";

    // Physics categories.
    static constexpr std::uint32_t kManCategory = 1;
    static constexpr std::uint32_t kWeaponCategory = 2;
    static constexpr std::uint32_t kSewerCategory = 4;
    static constexpr std::uint32_t kFloorCategory = 8;
    static constexpr std::uint32_t kEdgeCategory = 16;

    // The jump: up this many points in this many seconds.
    static constexpr double kJumpHeight = 90;
    static constexpr double kJumpDuration = 0.22;
    // The world (tiles and scenery) scrolls left at this speed (points per second).
    static constexpr double kWorldSpeed = 200;
    // Points for a cleared group of 1, 2 and 3 obstacles of one kind.
    static constexpr std::int64_t kJumpScores[] = {1, 3, 5};

    // A value in [a, b) (a, b within [0, 2]) whose density follows cos((x - 1) π/2), highest at 1.
    static double floatWithMin(double a, double b);
    static double getX(double y);
    static double getY(double x);

    // The size argument is not used: the scene is the "play-bg" frame's size.
    [[nodiscard]] bool initWithSize(CGSize size) override;
    // The frame of "play-bg", or the zero rectangle without it.
    static CGRect sceneFrame();

    // ---- Building, in this order.
    void decodeUI();
    void initPhysics();
    void drawBackground();
    void drawContent();
    void drawHead() {}
    void drawBottom() {}
    void drawMan();
    // The start elements: the sound label, then the play button (NO) or the game-over button (YES).
    void prepareForPlay(bool over);
    // Back to a new start screen with a newly drawn character (physics world kept).
    void changeCharacter();

    // The record for the entry's "resource_name", its image replaced by the entry's "image" when present,
    // its texture prepared; nullptr (logged) without one.
    Info getInfoFromResources(const Value& data, const Value& entry);
    // The record's image, scaled to the record's size, as its texture, drawn with nearest-neighbour
    // filtering.
    void setTextureForInfo(const Info& info);
    // The bundle image fitted into the size (small images as they are), as a texture; nullptr without a name.
    static std::shared_ptr<SKTexture> textureOfImageNamed(const std::optional<std::string>& name,
                                                          CGSize size);
    // Fits the figure to the pose, gives it a new body and answers the pose's frame animation (cached by
    // pose).
    std::shared_ptr<SKAction> animateActionWithPrefix(const std::string& prefix,
                                                      const std::vector<std::string>& imageNames,
                                                      double timePerFrame, const ConstInfo& info,
                                                      CGPoint contactCenter, CGSize contactSize);
    std::shared_ptr<SKAction> animateActionWithPrefix(const std::string& prefix,
                                                      const std::vector<std::string>& imageNames,
                                                      double timePerFrame, const ConstInfo& info);
    // A red outline of the rectangle on the node, for looking at bodies while tuning.
    static void addDebugShape(const std::shared_ptr<SKNode>& node, CGPoint center, CGSize size);

    // ---- Play.
    void touchesBegan(const SKTouchSet& touches) override;
    void didBeginContact(const std::shared_ptr<SKPhysicsContact>& contact) override;
    void update(double currentTime) override;
    void drawBarrier();
    void drawWeapon();
    void drawSewer();
    void drawOrnament();
    void onLandOff();
    void onDead();
    // Removes the children more than a scene width beyond the left edge.
    void removeDisappearedNodes(const std::shared_ptr<SKNode>& layer);

    // ---- State, for the host and tests.
    std::int64_t currentCharacterIndex() const { return currentCharacterIndex_; }
    const Value& characterData() const { return *characterData_; }
    bool isGameStart() const { return gameStart_; }
    bool isGameOver() const { return gameOver_; }
    bool isInJump() const { return inJump_; }
    double gravity() const { return gravity_; }
    double barrierSpeed() const { return barrierSpeed_; }
    double lifeTimeForBarrier() const { return lifeTimeForBarrier_; }
    double lifeTimeForOrnament() const { return lifeTimeForOrnament_; }
    double nextBarrierTime() const { return nextBarrierTime_; }
    double nextOrnamentTime() const { return nextOrnamentTime_; }
    double currentTime() const { return currentTime_; }
    double jumpStartTime() const { return jumpStartTime_; }
    std::int64_t maxWeaponNum() const { return maxWeaponNum_; }
    std::int64_t maxSewerNum() const { return maxSewerNum_; }
    // For tests of the group rules: the largest group of each kind.
    void setMaxNums(std::int64_t weapons, std::int64_t sewers) {
        maxWeaponNum_ = weapons;
        maxSewerNum_ = sewers;
    }
    CGPoint manInitPosition() const { return manInitPosition_; }
    CGPoint manRunContactAreaCenter() const { return manRunContactAreaCenter_; }
    CGSize manRunContactAreaSize() const { return manRunContactAreaSize_; }
    CGPoint manJumpContactAreaCenter() const { return manJumpContactAreaCenter_; }
    CGSize manJumpContactAreaSize() const { return manJumpContactAreaSize_; }
    const Info& bgInfo() const { return bgInfo_; }
    const Info& singleBGInfo() const { return singleBGInfo_; }
    const Info& soundInfo() const { return soundInfo_; }
    const Info& manStandByInfo() const { return manStandByInfo_; }
    const Info& manRunInfo() const { return manRunInfo_; }
    const Info& manJumpInfo() const { return manJumpInfo_; }
    const Info& weaponInfo() const { return weaponInfo_; }
    const Info& sewerInfo() const { return sewerInfo_; }
    const Info& floorInfo() const { return floorInfo_; }
    const std::vector<Info>& ornamentInfos() const { return ornamentInfos_; }
    const std::shared_ptr<SKNode>& contentLayer() const { return contentLayer_; }
    const std::shared_ptr<SKNode>& barrierLayer() const { return barrierLayer_; }
    const std::shared_ptr<SKLabelNode>& soundLabel() const { return soundLabel_; }
    const std::shared_ptr<SKLabelNode>& scoreLabel() const { return scoreLabel_; }
    const std::shared_ptr<SKLabelNode>& scoreNumLabel() const { return scoreNumLabel_; }
    const std::shared_ptr<SKLabelNode>& gameLabel() const { return gameLabel_; }
    const std::shared_ptr<SKSpriteNode>& gameNode() const { return gameNode_; }
    const std::shared_ptr<SKSpriteNode>& man() const { return man_; }
    const std::shared_ptr<SKSpriteNode>& floor() const { return floor_; }
    const std::vector<std::shared_ptr<SKSpriteNode>>& tileScenes() const { return tileScenes_; }
    const std::map<std::string, std::shared_ptr<SKAction>>& textureActions() const { return textureActions_; }

private:
    // A pose's frame names and contact rectangle from the character's part record.
    void decodePose(const Value& data, const Value& part, Info& info, std::vector<std::string>& imageNames,
                    CGPoint* contactCenter, CGSize* contactSize);
    // One obstacle of the group at scene x, with its static body.
    void addBarrier(Info& info, const char* name, std::uint32_t category, CGFloat x);
    std::shared_ptr<SKAction> animateTextures(const std::vector<std::string>& imageNames, double timePerFrame,
                                              CGSize size) const;
    void startGame();
    void jump();
    // Whether the figure's body touches any weapon or sewer now.
    bool manTouchesBarrier() const;

    const Value* characterData_ = nullptr;
    std::int64_t currentCharacterIndex_ = 0;
    Info bgInfo_, singleBGInfo_, soundInfo_, scoreInfo_, scoreNumInfo_, playBGInfo_, playTextInfo_,
        overTextInfo_, restartInfo_;
    Info manStandByInfo_, manRunInfo_, manJumpInfo_;
    std::vector<std::string> manStandByImageNames_, manRunImageNames_, manJumpImageNames_;
    CGPoint manRunContactAreaCenter_ = CGPointZero, manJumpContactAreaCenter_ = CGPointZero;
    CGSize manRunContactAreaSize_ = CGSizeZero, manJumpContactAreaSize_ = CGSizeZero;
    Info weaponInfo_, sewerInfo_;
    std::int64_t maxWeaponNum_ = 0, maxSewerNum_ = 0;
    std::vector<Info> ornamentInfos_;
    Info floorInfo_;
    double barrierSpeed_ = 0;
    double lifeTimeForBarrier_ = 0;
    double lifeTimeForOrnament_ = 0;
    double nextBarrierTime_ = 0, nextOrnamentTime_ = 0;
    double currentTime_ = 0;
    double jumpStartTime_ = 0;
    double gravity_ = 0;
    CGPoint manInitPosition_ = CGPointZero;
    bool gameStart_ = false, gameOver_ = false, inJump_ = false;
    std::shared_ptr<SKNode> contentLayer_, barrierLayer_;
    std::shared_ptr<SKLabelNode> soundLabel_, scoreLabel_, scoreNumLabel_, gameLabel_;
    std::shared_ptr<SKSpriteNode> gameNode_, man_, floor_;
    std::vector<std::shared_ptr<SKSpriteNode>> tileScenes_;
    std::map<std::string, std::shared_ptr<SKAction>> textureActions_;
};
