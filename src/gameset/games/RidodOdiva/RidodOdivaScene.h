#pragma once
// The arrow swipe (type 30 "RidodOdiva"): a short vertical queue of arrows, the full-size one in slot 1 the
// current. A swipe the way it points (for the second kind, the opposite way) scores, moves the queue on in
// 0.2 s and starts the next arrow's countdown: it fades out over the time allowed, 2.0 s shrinking by 0.5 s
// every 20 points down to 0.5 s. A wrong swipe or a faded arrow ends the game with the arrow's "-wrong"
// picture pulsing. The first arrow of a game is untimed; a hint panel shows the two kinds once per
// installation.
//
// Swipes are judged when the view's gesture recognizers cancel the touch (a pan once the finger has moved,
// a tap at lift-off): from where the touch went down to where it is then. Directions: 0 right, 1 down,
// 2 left, 3 up; 4 none.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "gameset/BasePlayScene.h"

class SKLabelNode;
class SKSpriteNode;
class SKTexture;

class RidodOdivaScene : public BasePlayScene {
public:
    static constexpr const char* kLayoutName = "arrow-swipe";
    static constexpr const char* kFontName = "Heiti SC";
    // User defaults: set when the hint is first shown, so it shows once per installation.
    static constexpr const char* kHintShownKey = "ARROW_HAS_SHOW_HINT_KEY";
    static constexpr const char* kHintNodeName = "ARROW_HINT_KEY";
    // An arrow's user data: the direction to swipe, and its kind.
    static constexpr const char* kDirectionKey = "ARROW_DIRECTION_KEY";
    static constexpr const char* kTypeKey = "ARROW_TYPE_KEY";
    // The current arrow's countdown runs under this key.
    static constexpr const char* kCountDownKey = "REFLSH_ACTION_KEY";

    enum Direction : std::int64_t { kRight = 0, kDown = 1, kLeft = 2, kUp = 3, kNoDirection = 4 };
    // Kind 0: swipe the shown direction; kind 1: the opposite one.
    static constexpr std::int64_t kKinds = 2;

    static constexpr std::size_t kSlotCount = 4;
    // Slot 0 the arrow just answered, 1 the current, 2 the next, 3 where new arrows appear.
    struct Slot {
        double alpha;
        double scale;
    };
    static constexpr std::array<Slot, kSlotCount> kSlots{{{0.6, 0.3}, {1.0, 1.0}, {0.6, 0.5}, {0.6, 0.3}}};
    static constexpr std::int64_t kCurrentSlot = 1;
    static constexpr double kShiftDuration = 0.2;

    // Seconds allowed for an arrow: from the first, less by the step every kScoresPerStep points, to the
    // last.
    static constexpr double kFirstCountDownTime = 2.0;
    static constexpr double kCountDownStep = 0.5;
    static constexpr double kLastCountDownTime = 0.5;
    static constexpr std::int64_t kScoresPerStep = 20;

    // The game-over pulse: three times up to 1.1 and down to 0.9, each leg this long.
    static constexpr double kPulseLeg = 0.3;
    static constexpr std::size_t kPulses = 3;
    // The hint's hands: one swipe, then a blink back to the start.
    static constexpr double kHandMoveDuration = 1.0;
    static constexpr double kHandFadeDuration = 0.05;
    static constexpr double kHandBackDuration = 0.1;

    // Waiting for the first swipe, or for the hint to be closed.
    [[nodiscard]] bool initWithSize(CGSize size) override;

    // The building steps, in this order.
    virtual void baseSetting();
    virtual void decodeUI();
    virtual void drawBackground();
    virtual void drawHead();
    virtual void drawContent();
    virtual void drawBottom() {}

    // Y0 to Y3 from the "play-block" record and its grid (scene points, y up).
    void getPositionArray();
    // Appends one random arrow at slot 3.
    void drawArrow();

    // The direction to swipe for an arrow of the kind showing the direction.
    static std::int64_t getDirection(std::int64_t kind, std::int64_t direction);
    // 0 <-> 2, 1 <-> 3; anything else is logged and answers 0.
    static std::int64_t getOppositeDirection(std::int64_t direction);
    // The larger component of the movement decides; equal components (no movement too) give kNoDirection.
    static std::int64_t getTheDirection(CGPoint beginPosition, CGPoint endPosition);

    void touchesBegan(const SKTouchSet& touches) override;
    // Judges the swipe while swipes are on.
    void touchesCancelled(const SKTouchSet& touches) override;

    // A correct swipe: the sound, the queue moved on, a new arrow, the score, maybe less time.
    void nextArrow();
    // The arrow fades out over the time allowed, then the game-over sequence; under kCountDownKey.
    void runCountDownAction(const std::shared_ptr<SKSpriteNode>& arrow);
    // Stops the current arrow's countdown; the arrow keeps its alpha.
    void removeCountDown();
    // Stores a beaten best, then builds the sequence the current arrow runs to the over scene.
    std::shared_ptr<SKAction> overAction();
    // A wrong swipe: the current arrow runs the game-over sequence.
    void gameOver();
    // The current arrow's "-wrong" picture.
    std::shared_ptr<SKTexture> getWrongTexture() const;

    // The hint panel unless it was ever shown; swipes are on at once when it was.
    void checkToShowHint();
    void drawHint();
    void runHandMoveAction(const std::shared_ptr<SKNode>& hand, CGFloat moveX);
    void closeHint(const Node& sender);
    // The sender's click effect, then the host's home.
    void backToMenu(const Node& sender);

    const std::vector<std::shared_ptr<SKSpriteNode>>& arrowArray() const { return arrowArray_; }
    const std::vector<CGFloat>& positionYArray() const { return positionYArray_; }
    std::shared_ptr<SKSpriteNode> currentArrow() const;
    const std::shared_ptr<SKLabelNode>& scoreLabel() const { return scoreLabel_; }
    const Info& blockInfo() const { return blockInfo_; }
    CGPoint beginTouchPosition() const { return beginTouchPosition_; }
    std::int64_t selectedIndex() const { return selectedIndex_; }
    double countDownTime() const { return countDownTime_; }
    bool canTouch() const { return canTouch_; }
    // The hint panel while it is shown.
    std::shared_ptr<SKNode> hintNode() const;

private:
    // The "play-block" image name with every "0" replaced.
    std::string blockImageName(const std::string& replacement) const;

    Info bgInfo_, blockInfo_, scoreInfo_;
    Info hintBGInfo_, hintCloseInfo_;
    Info hintPureHandInfo_, hintMixtureHandInfo_;
    Info hintPureArrowInfo_, hintMixtureArrowInfo_;
    std::shared_ptr<SKLabelNode> scoreLabel_;
    std::vector<std::shared_ptr<SKSpriteNode>> arrowArray_;
    std::vector<CGFloat> positionYArray_;
    CGPoint beginTouchPosition_ = CGPointZero;
    std::int64_t selectedIndex_ = kCurrentSlot;
    double countDownTime_ = kFirstCountDownTime;
    bool canTouch_ = false;
};
