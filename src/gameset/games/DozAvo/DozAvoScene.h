#pragma once
// DozAvo (type 29): two cars drive up a road of four lanes, the red one in the left half and the blue one in
// the right. A touch on a half (or on its car) moves that car to its other lane at touch down; multiple
// touches are on, so both halves can be touched at once. Circles and square obstacles come down in both
// halves: a car that takes a circle scores a point, a car that meets an obstacle ends the game after 1 s, and
// a circle that gets past the cars blinks and ends it after 1.5 s. The road speeds up with the score. A hint
// panel with a play button waits in front of the road until the player starts.
//
// The scene reads raw touches: it skips the engine's presentation step, so it installs no recognizers, does
// not register with its host and leaves the banner alone. Once the game has ended nothing more scores or
// ends it again: later contacts and further missed circles are ignored, and the over scene comes once.
#include <cstdint>
#include <memory>

#include "gameset/BasePlayScene.h"
#include "platform/sprite/SKPhysicsContactDelegate.h"

class SKLabelNode;
class SKSpriteNode;
class TavikSpriteNode;

class DozAvoScene : public PlayScene<DozAvoScene>, public SKPhysicsContactDelegate {
public:
    static constexpr const char* kLayoutName = "two-car";
    static constexpr const char* kMusic = "two-car-Music.mp3";
    static constexpr const char* kScoreSound = "two-car-score.mp3";
    static constexpr const char* kDieSound = "two-car-die.mp3";
    static constexpr const char* kItemName = "obstacleNode";
    static constexpr const char* kHintName = "hintAlertNode";
    // Car user data: the centres of its two lanes (point strings) and whether it is in (or heading for) its
    // left lane. Item user data: whether it is a circle, and its image.
    static constexpr const char* kLeftKey = "left";
    static constexpr const char* kRightKey = "right";
    static constexpr const char* kIsLeftKey = "isLeft";
    static constexpr const char* kIsAwardKey = "isAward";
    static constexpr const char* kImageNameKey = "nodeImageName";
    // Cars and items only report contact to each other; neither pushes the other.
    static constexpr std::uint32_t kCarCategory = 1;
    static constexpr std::uint32_t kItemCategory = 2;
    // Points per second: the start, and the rule's ceiling (500 + 5 x score while at or below it).
    static constexpr double kStartSpeed = 500;
    static constexpr double kSpeedPerPoint = 5;
    static constexpr double kSpeedCeiling = 1000;
    // From the end to the over scene (seconds): an obstacle hit, a missed circle.
    static constexpr double kCrashDelay = 1.0;
    static constexpr double kMissDelay = 1.5;

    [[nodiscard]] bool initWithSize(CGSize size) override;
    // Multiple touches on and the exhaust trails started; no recognizers, no host registration.
    void didMoveToView(const std::shared_ptr<SKView>& view) override;
    void willMoveFromView(const std::shared_ptr<SKView>& view) override;
    void update(double currentTime) override;
    void didBeginContact(const std::shared_ptr<SKPhysicsContact>& contact) override;

    // The building steps, in this order.
    void decodeUI();
    void drawBackground();
    void drawHead();
    void drawContent();
    void showHint();
    // The hint's play button.
    void gameStart(const Node& button);

    void drawCar();
    void drawRedCar();
    void drawBlueCar();
    // The centre of a lane frame given in top-left screen points, raised by the space kept for the banner.
    CGPoint getPointWithCGRect(CGRect frame) const;
    void initCarPhysicsBoby(const std::shared_ptr<SKSpriteNode>& car);
    void carEffectOnNode(const std::shared_ptr<SKSpriteNode>& car);

    // One pair of falling items above the last one.
    void drawObstacle();
    void drawLeftObstacleWithYOffset(double y);
    void drawRightObstacleWithYOffset(double y);
    void initObstaclePhysicsBoby(const std::shared_ptr<SKSpriteNode>& item);

    void changeRedLane();
    void changeBlueLane();
    void changeLane(const std::shared_ptr<TavikSpriteNode>& car);
    void moveWithTimeInterval(double dt);

    void pass(const std::shared_ptr<SKNode>& circle);
    void fail(const std::shared_ptr<SKNode>& obstacle);
    void fallOutWithNode(const std::shared_ptr<SKNode>& circle);
    void fallOutAction(const std::shared_ptr<SKNode>& circle);
    void effectOnNode(const std::shared_ptr<SKNode>& node);
    void onGameOver();

    // The speed the rule gives for the score, from the current one: 500 + 5 x score while the current
    // speed is at or below 1000; once above, it stays.
    static double nextSpeed(double currentSpeed, std::int64_t score);
    // The frame of lane (or item column) `index`, 0 to 3, of a record: its grid of four a row.
    static CGRect columnFrame(const ConstInfo& info, long index);

    const std::shared_ptr<TavikSpriteNode>& redCar() const { return redCar_; }
    const std::shared_ptr<TavikSpriteNode>& blueCar() const { return blueCar_; }
    const std::shared_ptr<TavikSpriteNode>& redHalf() const { return redHalf_; }
    const std::shared_ptr<TavikSpriteNode>& blueHalf() const { return blueHalf_; }
    const std::shared_ptr<SKNode>& bgLayer() const { return bgLayer_; }
    const std::shared_ptr<SKLabelNode>& scoreLabel() const { return scoreLabel_; }
    const Info& carInfo() const { return carInfo_; }
    const Info& obstacleInfo() const { return obstacleInfo_; }
    double currentSpeed() const { return currentSpeed_; }
    void setCurrentSpeed(double speed) { currentSpeed_ = speed; }
    double lastHeight() const { return lastHeight_; }
    bool isGameStart() const { return gameStart_; }
    bool isGameOver() const { return runEnded(); }
    // Whether the car is in (or heading for) its left lane.
    static bool isLeft(const SKNode& car);
    // An item's kind.
    static bool isAward(const SKNode& item);

private:
    std::shared_ptr<TavikSpriteNode> drawCarWithImage(const std::string& image, long startLane, long leftLane,
                                                      long rightLane, bool red);
    void drawObstacleWithYOffset(double y, bool right);
    // The score saved and the over scene shown after `delay` seconds.
    void endAfter(double delay);

    Info bgInfo_, carInfo_, obstacleInfo_, scoreInfo_, hintBGInfo_, hintPlayInfo_;
    std::shared_ptr<TavikSpriteNode> redCar_, blueCar_;
    std::shared_ptr<TavikSpriteNode> redHalf_, blueHalf_;
    std::shared_ptr<SKNode> bgLayer_;
    std::shared_ptr<SKLabelNode> scoreLabel_;
    double lastUpdateTime_ = 0;
    double currentSpeed_ = kStartSpeed;
    double lastHeight_ = 0;
    bool gameStart_ = false;
    bool overShown_ = false;
};
