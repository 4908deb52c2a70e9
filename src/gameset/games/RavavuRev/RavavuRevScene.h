#pragma once
// RavavuRev (type 17): the sliding staircase. The character stands on an endless staircase of blocks that
// rises to the right; from the first landing the whole staircase, character and all, slides down and to the
// left towards a saw hanging at the left edge. A tap on the left half (the middle line included) jumps one
// step, on the right half two. New steps appear at the upper end, some of them holes (never two in a row);
// landing above a hole, or being carried into the saw, ends the run. The score is the steps climbed.
//
// Nodes: the scene holds the background layer (two tiles that scroll and leapfrog), the block layer (the
// character, every block and both particle effects; the node that slides and zooms), the saw and the head
// display. `blocks()` is the staircase from its lower to its upper end: a block sprite, or a hole kept as
// the point where its block would stand (block-layer coordinates).
//
// Two skins: 0, the box with a random saw colour, spinning while it jumps; 1, the stick-man, flipping. A
// class-wide custom skin (set from outside; nothing in the game set does) can replace skin 0's pictures.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "gameset/BasePlayScene.h"
#include "platform/graphics/UIColor.h"

class SKAction;
class SKEmitterNode;
class SKLabelNode;
class SKSpriteNode;
class SKTexture;

class RavavuRevScene : public PlayScene<RavavuRevScene> {
public:
    static constexpr const char* kLayoutName = "steppy-box";
    static constexpr const char* kFontName = "RittswoodRedStar_Regular_8";
    static constexpr const char* kMusic = "steppy-box-background.mp3";
    static constexpr const char* kStickMusic = "stickman-bgm_1.mp3";
    static constexpr const char* kRedSaw = "ravavuRev-sawtooth-red.png";
    static constexpr const char* kYellowSaw = "ravavuRev-sawtooth-yellow.png";
    static constexpr const char* kStickJump = "ravavuRev-stick-jump.png";
    static constexpr const char* kYellowBlock = "block-yellow.png";
    static constexpr const char* kSinkActionKey = "block-layer-sink";

    static constexpr double kShortJumpDuration = 0.15;
    static constexpr double kLongJumpDuration = 0.18;
    static constexpr double kSpinDuration = 0.08;
    // The zoom-out at the start, about the character.
    static constexpr double kStartScale = 0.75;
    static constexpr double kStartScaleDuration = 0.3;
    // The background scrolls left this many points a second.
    static constexpr double kBackgroundSpeed = 100;
    static constexpr double kHoleFallDuration = 2.0;
    static constexpr double kSawCutDuration = 1.0;
    static constexpr double kBlockFallDuration = 0.5;
    // The staircase's speed: screen width / the divisor of the first threshold a landing passes.
    static constexpr std::array<std::int64_t, 3> kSinkThresholds{0, 20, 60};
    static constexpr std::array<double, 3> kSinkDivisors{1.75, 1.5, 1.35};

    // One staircase position: a block sprite or a hole's point.
    using Step = std::variant<std::shared_ptr<SKSpriteNode>, CGPoint>;

    // --- Class level (shared by every RavavuRev scene of the process).
    // The skin of the scenes built later; 0 whatever is passed while a custom skin is set.
    static void setSkinType(std::int64_t skin);
    static std::int64_t skinTypeOfClass();
    static bool rotateWhenJumped();
    static void setRotateWhenJumped(bool rotate);
    static bool hasCustomSkin();
    // The custom skin: four records (or only their pictures' names), each setter marks the skin as set.
    static void setBGInfo(const Info& bg, const Info& character, const Info& sawtooth, const Info& block,
                          bool rotateWhenJumped);
    static void setBGImageName(const std::string& bg, const std::string& character,
                               const std::string& sawtooth, const std::string& block, bool rotateWhenJumped);
    static const Info& changeBgInfo();
    static void setChangeBgInfo(const Info& info);
    static const Info& changeCharacterInfo();
    static void setChangeCharacterInfo(const Info& info);
    static const Info& changeSawtoothInfo();
    static void setChangeSawtoothInfo(const Info& info);
    static const Info& changeBlockInfo();
    static void setChangeBlockInfo(const Info& info);
    static std::optional<std::string> changeBgImageName();
    static void setChangeBgImageName(const std::string& name);
    static std::optional<std::string> changeCharacterImageName();
    static void setChangeCharacterImageName(const std::string& name);
    static std::optional<std::string> changeSawtoothImageName();
    static void setChangeSawtoothImageName(const std::string& name);
    static std::optional<std::string> changeBlockImageName();
    static void setChangeBlockImageName(const std::string& name);
    // The two particle emitters kept for reuse.
    static const std::shared_ptr<SKEmitterNode>& jumpEmitter();
    static const std::shared_ptr<SKEmitterNode>& sawEmitter();
    static void resetForTesting();

    [[nodiscard]] bool initWithSize(CGSize size) override;

    // --- Engine hooks.
    // super, then the background, the staircase with the character and saw, and the head display.
    void didMoveToView(const std::shared_ptr<SKView>& view) override;
    // Any touch: a short jump on the left half and the middle line, a long one on the right half.
    void touchesBegan(const SKTouchSet& touches) override;
    void update(double currentTime) override;

    // --- Building.
    void decodeUI();
    void refreshAllInfo();
    void refreshBGInfo();
    void refreshCharacterInfo();
    void refreshBlockInfo();
    void refreshSawtoothInfo();
    void chooseTheme();
    void drawBackground();
    void drawContent();
    void drawCharacter();
    void drawBlocks();
    void drawSawtooth();
    void drawHead();
    void drawJumpPrompt();

    // --- Play.
    void onGameStarted();
    // A jump of `steps` (1 or 2) as a tap starts it; its landing follows its own group.
    void jump(std::int64_t steps);
    // The stick-man's flip: shows the jumping picture at once and returns the turn that ends upright.
    std::shared_ptr<SKAction> jumpActionDuration(double duration);
    // The end of one jump's group.
    void land(std::int64_t steps);
    bool checkIfJumpOK() const;
    // The x of the point within the rectangle's extent, both ends included.
    static bool isPointHorizontalInRect(CGPoint point, CGRect rect);
    // The staircase's speed after a landing from `oldScore` to the current score.
    void makeBlockSink(std::int64_t oldScore);
    // The divisor of the first threshold crossed from oldScore to newScore, if any.
    static std::optional<double> sinkDivisor(std::int64_t oldScore, std::int64_t newScore);
    void jumpIntoHole();
    void killBySawtooth();
    void onGameOver();
    bool isCharacterCutBySawtooth() const;
    void joinUpBackground();
    void joinUpBlocks();
    void addNewBlock();
    void effectOnJump(const std::shared_ptr<SKNode>& node);
    void effectOnCutBySawtooth(const std::shared_ptr<SKNode>& node, double duration);
    // YES when the character's rotation, in quarter turns rounded half away from zero, is even.
    bool isEmojiVertical() const;
    // Nothing in the game set calls these: the text shared with the stored best, the share (a snapshot of
    // the scene and that text), the rating and the leaderboards, each through the host after the sender's
    // click effect.
    std::string shareText() const;
    void onShare(const Node& sender);
    void onRate(const Node& sender);
    void showLeaderboards(const Node& sender);

    // --- State, for the host and tests.
    std::int64_t skinType() const { return skinType_; }
    bool isGameStarted() const { return gameStarted_; }
    bool isGameOver() const { return runEnded(); }
    std::int64_t currentScore() const { return score_; }
    std::int64_t lastScore() const { return lastScore_; }
    CGVector blockInterval() const { return blockInterval_; }
    const UIColor& bloodColor() const { return bloodColor_; }
    const std::vector<Step>& blocks() const { return blocks_; }
    const std::shared_ptr<SKNode>& bgLayer() const { return bgLayer_; }
    const std::shared_ptr<SKNode>& blockLayer() const { return blockLayer_; }
    const std::shared_ptr<SKSpriteNode>& headBGNode() const { return headBGNode_; }
    const std::shared_ptr<SKSpriteNode>& tailBGNode() const { return tailBGNode_; }
    const std::shared_ptr<SKSpriteNode>& character() const { return character_; }
    const std::shared_ptr<SKSpriteNode>& sawtooth() const { return sawtooth_; }
    const std::shared_ptr<SKSpriteNode>& bestNode() const { return bestNode_; }
    const std::shared_ptr<SKLabelNode>& bestScoreLabel() const { return bestScoreLabel_; }
    const std::shared_ptr<SKLabelNode>& scoreLabel(std::size_t i) const { return scoreLabel_[i]; }
    const std::shared_ptr<SKSpriteNode>& longJumpNode() const { return longJumpNode_; }
    const std::shared_ptr<SKSpriteNode>& shortJumpNode() const { return shortJumpNode_; }
    const Info& characterInfo() const { return characterInfo_; }
    const Info& sawtoothInfo() const { return sawtoothInfo_; }
    const Info& currentBlockInfo() const { return currentBlockInfo_; }
    const Info& blockInfo(std::size_t i) const { return blockInfo_[i]; }
    const Info& scoreInfo(std::size_t i) const { return scoreInfo_[i]; }

private:
    static double screenWidth();
    // The scene's height in whole points, the parent height of the layout records.
    long parentHeight() const;
    // The saw's right edge in the scene.
    double sawRightEdge() const;
    static std::shared_ptr<SKEmitterNode> buildEmitter(const std::shared_ptr<SKView>& view,
                                                       const std::shared_ptr<SKNode>& particle);

    std::int64_t skinType_ = 0;
    Info bgInfo_, characterInfo_, sawtoothInfo_, currentBlockInfo_;
    std::array<Info, 2> blockInfo_;
    Info bestInfo_, bestScoreInfo_, longJumpInfo_, shortJumpInfo_, lastscoreInfo_;
    std::array<Info, 2> scoreInfo_;
    std::shared_ptr<SKNode> bgLayer_, blockLayer_;
    std::shared_ptr<SKSpriteNode> headBGNode_, tailBGNode_, character_, sawtooth_, bestNode_;
    std::shared_ptr<SKSpriteNode> longJumpNode_, shortJumpNode_;
    std::shared_ptr<SKLabelNode> bestScoreLabel_;
    std::array<std::shared_ptr<SKLabelNode>, 2> scoreLabel_;
    std::shared_ptr<SKTexture> stickJumpTexture_, standTexture_;
    std::vector<Step> blocks_;
    CGVector blockInterval_{};
    UIColor bloodColor_{186.0 / 255, 63.0 / 255, 88.0 / 255, 0.6};
    bool gameStarted_ = false;
    std::int64_t score_ = 0;
    std::int64_t lastScore_ = -1;
};
