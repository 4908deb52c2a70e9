#pragma once
// The colour wheel (types 1 "RadorEdidaz" and 2 "RadorEdidaz+"): a needle turns about the centre of a wheel
// of four or five coloured sectors and shows a target colour. A tap while it points into the target scores,
// reverses it and picks another target; it turns faster over the first 30 (hard: 40) points. A tap outside
// the target, or letting the needle run through the target without a tap, ends the game with a 1 s shake.
// In the stick-man skin the needle is a figure running on the wheel's rim.
#include <array>
#include <cstdint>
#include <memory>

#include "gameset/BasePlayScene.h"

class SKLabelNode;
class SKShapeNode;
class SKSpriteNode;
class TavikSpriteNode;

class RududAduvozEduzeScene : public PlayScene<RududAduvozEduzeScene> {
public:
    static constexpr const char* kLayoutName = "color-switch-wheel";
    static constexpr const char* kFontName = "Khmer UI Bold";
    static constexpr std::int64_t kMaxColors = 5;
    // The stick man's colours, each with its own running frames.
    static constexpr std::int64_t kRunColors = 4;
    // One turn action lasts this long; the speed is the angle it turns.
    static constexpr double kTurnDuration = 1.0;
    static constexpr double kRunFrameTime = 0.084;
    static constexpr double kShakeDuration = 1.0;

    // One row of the mode-and-skin table. Speeds in radians per second.
    struct Setting {
        std::int64_t colorNum;
        const char* background;
        const char* needle;
        double startSpeed;
        double topSpeed;
        std::int64_t topSpeedScore;
    };
    // skin 1 is the stick man, anything else the colour needle.
    static const Setting& settingFor(bool hard, std::int64_t skin);

    // The skin the next scenes copy when they are built: 0 colour needle, 1 stick man.
    static void setSkinType(std::int64_t skin);
    static std::int64_t classSkinType();

    // Built waiting for the first touch, which only starts the needle.
    [[nodiscard]] bool initWithSize(CGSize size, bool hard);

    // The building steps, in this order.
    virtual void decodeUI();
    virtual void drawBackground();
    virtual void drawContent();
    virtual void drawHead();
    virtual void drawBottom() {}
    // Makes the stick man's four running animations.
    virtual void runAction();
    using BasePlayScene::runAction;
    void drawCircle();

    // A sector index other than the target's, every other one equally likely.
    std::int64_t nextColorIndex();
    // Signed: positive turns counter-clockwise.
    double rotateSpeed() const;
    // The sector under the needle at that rotation (any real angle, negative too).
    std::int64_t colorIndexByRotation(double rotation) const;
    bool hitTheRightColor() const;

    void touchesBegan(const SKTouchSet& touches) override;
    // Ends the game when the needle has left the target it crossed without a tap.
    void update(double currentTime) override;
    // Once: the needle stops, the shake with the dead sound, then gameOver.
    void onGameOver();
    // The best score, then the over scene.
    void gameOver();

    bool hard() const { return hard_; }
    std::int64_t skinType() const { return skinType_; }
    std::int64_t colorNum() const { return colorNum_; }
    double anglePerRotation() const { return anglePerRotation_; }
    std::int64_t colorIndex() const { return colorIndex_; }
    std::int64_t antiClockwise() const { return antiClockwise_; }
    bool crossTargetColor() const { return crossTargetColor_; }
    bool isGameOver() const { return runEnded(); }
    const std::array<UIColor, kMaxColors>& needleColors() const { return needleColors_; }
    const std::shared_ptr<SKShapeNode>& worldNode() const { return worldNode_; }
    const std::shared_ptr<TavikSpriteNode>& needle() const { return needle_; }
    const std::shared_ptr<SKSpriteNode>& tip() const { return tip_; }
    const std::shared_ptr<SKLabelNode>& scoreLabel() const { return scoreLabel_; }
    const Info& circleInfo() const { return circleInfo_; }
    // The wheel's centre in the scene.
    CGPoint wheelCentre() const;

private:
    // The turn repeated forever, from the current score, speed and direction.
    void startTurning();
    std::string matchmanImageName() const;

    Info bgInfo_, needleInfo_, scoreInfo_, circleInfo_, tipInfo_;
    std::shared_ptr<SKLabelNode> scoreLabel_;
    std::shared_ptr<TavikSpriteNode> needle_;
    std::shared_ptr<SKSpriteNode> tip_;
    std::shared_ptr<SKShapeNode> worldNode_;
    std::array<UIColor, kMaxColors> needleColors_;
    std::int64_t antiClockwise_ = 1;
    std::int64_t colorNum_ = 4;
    double anglePerRotation_ = 0;
    std::int64_t colorIndex_ = 0;
    bool crossTargetColor_ = false;
    bool hard_ = false;
    std::int64_t skinType_ = 0;
    std::array<Action, kRunColors> runActions_;
};
