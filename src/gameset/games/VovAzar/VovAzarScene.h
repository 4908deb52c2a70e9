#pragma once
// VovAzar (types 3 to 6): the vertical jumper. A figure (the emoji: a ball, or a stick-man in the stick-man
// skin) rests low on the screen; every touch throws it upward, and it climbs an endless stack of levels, each
// a pair of moving or turning obstacles drawn only once the level below has been passed. A level passed
// scores one; every eighth level the obstacles get faster and a prompt floats up; touching an obstacle or
// dropping below the screen ends the game.
//
// Modes: 0 (type 3) and 1 (type 4) differ only in the timing column they start from; 3 (type 5) shows the
// world only through a window that follows the emoji; 4 (type 6) fades the emoji out and in for ever; 2 (no
// type, built as type 6) ends the game after a 45-second countdown.
//
// Nodes: the scene holds the world node (or, in mode 3, the crop node around it) and the score label; the
// world node holds the background, the block layer and the tip; the block layer holds the emoji and every
// obstacle and scrolls down as the emoji climbs. Level L's bar has its top edge at levelHeight(L) in the
// block layer. Lengths in points, times in seconds, angles in radians (positive counter-clockwise).
#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "gameset/BasePlayScene.h"
#include "platform/core/Value.h"
#include "platform/sprite/SKPhysicsContactDelegate.h"

class SKAction;
class SKCropNode;
class SKLabelNode;
class SKShapeNode;
class SKSpriteNode;
class UIImageView;
class UIView;

class VovAzarScene : public PlayScene<VovAzarScene>, public SKPhysicsContactDelegate {
public:
    static constexpr const char* kLayoutName = "emoji-jump";
    static constexpr const char* kFontName = "Khmer UI Bold";
    static constexpr const char* kFasterPromptKey = "VovAzar_FasterPrompt";
    // The only category in play: every obstacle's.
    static constexpr std::uint32_t kBlockCategory = 1;
    // Obstacle kinds.
    enum BlockKind : std::int64_t {
        kDoor = 0,
        kFlowRight,
        kFlowLeft,
        kSingle,
        kInverseSingle,
        kCross,
        kCross60,
        kInverseCross60,
        kCrossFlexible,
        kWindStick,
        kInverseWindStick,
        kBlockKindCount
    };
    // [minimum, start in mode 0, start in the other modes], seconds.
    using DurationRange = std::array<double, 3>;

    // --- Class-level look: the skin the next scenes copy (0 ball, 1 stick-man) and five custom pictures
    // that replace the layout's when set (nothing in the game set sets them).
    // With a custom background or emoji the ball skin is kept whatever the argument.
    static void setSkinType(std::int64_t skin);
    static std::int64_t skinTypeOfClass();
    static void setBGImageName(const std::string& name);
    static void setEmojiImageName(const std::string& name);
    static void resetForTesting();
    // The pictures' names, read and written on the class-level records (the background's and the emoji's
    // through the class-level setters above); each setter takes the device and language variant of the name.
    std::optional<std::string> bgImageName() const;
    std::optional<std::string> emojiImageName() const;
    std::optional<std::string> longBlockImageName() const;
    void setLongBlockImageName(const std::string& name);
    std::optional<std::string> shortBlockImageName() const;
    void setShortBlockImageName(const std::string& name);
    std::optional<std::string> blockNailImageName() const;
    void setBlockNailImageName(const std::string& name);

    // The modes (see above).
    enum Mode : std::int64_t {
        kPlainMode = 0,
        kPlusMode = 1,
        kCountdownMode = 2,
        kDarkMode = 3,
        kDarkPlusMode = 4
    };
    // Modes 0 to 4. Nothing is drawn until the scene is shown.
    [[nodiscard]] bool initWithSize(CGSize size, std::int64_t mode);

    // --- Engine hooks.
    void didMoveToView(const std::shared_ptr<SKView>& view) override;
    // Any touch anywhere: a jump (the first also starts the game).
    void touchesBegan(const SKTouchSet& touches) override;
    void update(double currentTime) override;
    // Clamps the emoji's vertical speed.
    void didEvaluateActions() override;
    // Mode 3: the window follows the emoji.
    void didSimulatePhysics() override;
    void didBeginContact(const std::shared_ptr<SKPhysicsContact>& contact) override;
    // The countdown does not run while away; nothing calls these yet (the view pauses while inactive).
    void enterBackground() override;
    void enterForeground() override;

    // --- Building.
    void initFromConfig();
    void decodeUI();
    void changeBGAndEmojiAndBlockInfo();
    void drawBackground();
    void drawContent();
    void drawHead();
    void initPhysics();

    // --- Play.
    void adjustPosition();
    // The top edge of level L's bar in the block layer.
    double levelHeight(std::int64_t level) const;
    // The emoji's y in the scene.
    double emojiHeightInScene() const;
    bool emojiPassLevel() const;
    bool emojiFallOff() const;
    // Level L's period from a timing triple: one sixth of the range shorter every 8 levels, never below the
    // minimum.
    double duraionForLevel(std::int64_t level, const DurationRange& range) const;
    void onFasterLevel();
    void onGameOver();
    void gameOver();
    // The stick-man's flying frames, 0.2 s each.
    static std::shared_ptr<SKAction> flyAction();

    // --- Levels: one obstacle of a kind at level L's height.
    // Chooses a kind (never one of the last three) and draws level L.
    void drawBlockForLevel(std::int64_t level);
    void drawBlock(std::int64_t kind, std::int64_t level);
    void drawBlockLevelDoor(std::int64_t level);
    void drawBlockLevelFlow(std::int64_t level, bool direction);
    void drawBlockLevelSingle(std::int64_t level, bool clockwise, bool mirror);
    void drawBlockLevelCross(std::int64_t level, double angle, bool clockwise);
    void drawBlockLevelCrossFlexible(std::int64_t level);
    void drawBlockLevelWindStick(std::int64_t level, bool clockwise);
    // The deadly body: a rectangle over the sprite whatever its anchor, moved only by its actions.
    static void setPhysicsForBlock(const std::shared_ptr<SKSpriteNode>& node);
    // The long stick's centre in its bar's coordinates; the right one mirrored.
    double leftBlockPositionX() const;
    double rightBlockPositionX() const;
    // A blade turns about a point half a long-stick height below its top edge.
    CGPoint windStickBlockAnchorPoint() const;

    // --- State, for the host and tests.
    std::int64_t mode() const { return mode_; }
    std::int64_t skinType() const { return skinType_; }
    bool isGameStarted() const { return gameStarted_; }
    bool isGameOver() const { return runEnded(); }
    double emojiMaxSpeed() const { return emojiMaxSpeed_; }
    double gravityStrength() const { return gravityStrength_; }
    double timeLeft() const { return timeLeft_; }
    const std::deque<std::int64_t>& prevBlockTypes() const { return prevBlockTypes_; }
    // For the kind rule's tests: the history it reads.
    void setPrevBlockTypes(std::deque<std::int64_t> kinds) { prevBlockTypes_ = std::move(kinds); }
    const DurationRange& doorMoveDuration() const { return doorMoveDuration_; }
    const DurationRange& flowMoveDuration() const { return flowMoveDuration_; }
    const DurationRange& singleRotateDuration() const { return singleRotateDuration_; }
    const DurationRange& inverseSingleRotateDuration() const { return inverseSingleRotateDuration_; }
    const DurationRange& syncSingleRotateDuration() const { return syncSingleRotateDuration_; }
    const DurationRange& crossRotateDuration() const { return crossRotateDuration_; }
    const DurationRange& inverseCrossRotateDuration() const { return inverseCrossRotateDuration_; }
    const DurationRange& windStickRotateDuration() const { return windStickRotateDuration_; }
    const DurationRange& inverseWindStickRotateDuration() const { return inverseWindStickRotateDuration_; }
    const ValueArray& crossFlexibleDatas() const { return crossFlexibleDatas_; }
    // An entry's "duration" triple, read as floats.
    static DurationRange crossFlexibleRange(const Value& entry);
    const Info& emojiInfo() const { return emojiInfo_; }
    const Info& blockSupportInfo() const { return blockSupportInfo_; }
    const Info& longBlockInfo() const { return blockInfo_[0]; }
    const Info& shortBlockInfo() const { return blockInfo_[1]; }
    const Info& blockInfoOfRight() const { return blockInfoOfRight_; }
    const Info& fasterInfo() const { return fasterInfo_; }
    const std::shared_ptr<SKShapeNode>& worldNode() const { return worldNode_; }
    const std::shared_ptr<SKNode>& blockLayer() const { return blockLayer_; }
    const std::shared_ptr<SKSpriteNode>& emoji() const { return emoji_; }
    const std::shared_ptr<SKSpriteNode>& tip() const { return tip_; }
    const std::shared_ptr<SKLabelNode>& scoreLabel() const { return scoreLabel_; }
    const std::shared_ptr<SKLabelNode>& timeLabel() const { return timeLabel_; }
    const std::shared_ptr<SKCropNode>& cropNode() const { return cropNode_; }
    const std::shared_ptr<SKSpriteNode>& mask() const { return mask_; }
    const std::shared_ptr<SKSpriteNode>& upMask() const { return upMask_; }

private:
    // Level L's bar: the support record moved down to the level, `width` wide (the record's when 0), moved
    // right by `dx`; a sprite in the block layer.
    std::shared_ptr<SKSpriteNode> barForLevel(std::int64_t level, double width = 0, double dx = 0);
    // The left and right bars of a turning kind (no bodies).
    std::array<std::shared_ptr<SKSpriteNode>, 2> sideBarsForLevel(std::int64_t level);
    // A stick or blade in a bar, turned to `rotation`, running `action` for ever, with the deadly body.
    std::shared_ptr<SKSpriteNode> addStick(const ConstInfo& info, const std::shared_ptr<SKSpriteNode>& bar,
                                           double rotation, const std::shared_ptr<SKAction>& forever);
    void addNail(const std::shared_ptr<SKSpriteNode>& bar, CGPoint position);
    void drawDarkWindow();
    void drawBlink();
    void countDown(double dt);
    // The shake moves the whole view: the backdrop is laid behind it for the time, so the edge it uncovers
    // shows the game's backdrop rather than the host's black.
    void showShakeBackdrop(UIView& view);
    void removeShakeBackdrop();

    std::int64_t mode_ = 0;
    std::int64_t skinType_ = 0;
    bool gameStarted_ = false;
    bool inBackground_ = false;
    std::deque<std::int64_t> prevBlockTypes_;
    std::int64_t minIntervalOfSameBlocType_ = 3;
    std::int64_t durationRank_ = 6;
    std::int64_t levelForFasten_ = 8;
    double emojiMaxSpeed_ = 485;
    double gravityStrength_ = 7.2;
    double firstLevelHeight_ = 0;
    double levelYInterval_ = 0;
    DurationRange doorMoveDuration_{}, flowMoveDuration_{}, singleRotateDuration_{},
        inverseSingleRotateDuration_{}, syncSingleRotateDuration_{}, crossRotateDuration_{},
        inverseCrossRotateDuration_{}, windStickRotateDuration_{}, inverseWindStickRotateDuration_{};
    ValueArray crossFlexibleDatas_;
    double timeLeft_ = 0;
    double accuDeltaTime_ = 0;
    double lastUpdateTime_ = 0;

    Info bgInfo_, emojiInfo_, scoreInfo_, blockSupportInfo_, blockInfoOfRight_, blockNailInfo_, tipInfo_,
        fasterInfo_, darkShadeInfo_;
    std::array<Info, 2> blockInfo_;
    std::shared_ptr<SKShapeNode> worldNode_;
    std::shared_ptr<SKNode> blockLayer_;
    std::shared_ptr<SKSpriteNode> emoji_, tip_, mask_, upMask_;
    std::shared_ptr<SKLabelNode> scoreLabel_, timeLabel_;
    std::shared_ptr<SKCropNode> cropNode_;
    std::shared_ptr<UIImageView> shakeBackdrop_;
};
