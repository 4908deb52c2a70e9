#pragma once
// ZivarOz (type 34): a plank pinned at its centre tips like a seesaw above a touch strip. Every tap releases
// a bubble from the strip's top edge straight below it; the bubble rises and pushes the plank from below.
// Each level puts one of six balance modes on the plank (a bounce ball, a heavy ball, people, balloons and a
// thorn, monsters, a bomb between kettles) and passes when the mode's goal is met: the next level is a new
// scene behind a fade. Anything that leaves the screen sideways or sinks below the strip's top explodes and
// ends the run. The score is the level, so a run's score is the number of levels passed.
//
// The order of modes is one process-wide queue: a run that starts at level 0 appends two shuffled blocks
// of the six, and every level takes the head, so a new run first plays what the last one did not reach.
// Physics units are the platform's: forces and impulses on the bodies' masses, 150 points a metre.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "gameset/BasePlayScene.h"
#include "platform/core/RunLoop.h"
#include "platform/sprite/SKPhysicsContactDelegate.h"

class SKLabelNode;
class SKPhysicsBody;
class SKSpriteNode;

class ZivarOzScene : public PlayScene<ZivarOzScene>, public SKPhysicsContactDelegate {
public:
    static constexpr const char* kLayoutName = "level-me";
    static constexpr const char* kFontName = "BrandonGrotesque-Medium";
    static constexpr const char* kBubbleName = "Bubble";
    static constexpr const char* kBallName = "ball";
    static constexpr const char* kBalloonName = "balloon";
    static constexpr const char* kCanRotateKey = "canRotate";
    static constexpr const char* kJumpKey = "JUMP_KEY";
    // The drop sequence of the people and monster modes runs on the scene under this key.
    static constexpr const char* kDropKey = "DROP_KEY";

    // The modes, in the queue's numbers.
    static constexpr std::int64_t kBounceBallMode = 0;
    static constexpr std::int64_t kHeavyBallMode = 1;
    static constexpr std::int64_t kPeopleMode = 2;
    static constexpr std::int64_t kBalloonMode = 3;
    static constexpr std::int64_t kMonsterMode = 4;
    static constexpr std::int64_t kBombMode = 5;
    static constexpr std::int64_t kModeCount = 6;

    // Physics categories; a contact is known by the OR of the two.
    static constexpr std::uint32_t kPlankCategory = 1;
    static constexpr std::uint32_t kFixedPointCategory = 2;
    static constexpr std::uint32_t kHeavyBallCategory = 4;
    static constexpr std::uint32_t kBounceBallCategory = 8;
    static constexpr std::uint32_t kPeopleCategory = 16;
    static constexpr std::uint32_t kBubbleCategory = 32;
    static constexpr std::uint32_t kBalloonCategory = 64;
    static constexpr std::uint32_t kThornCategory = 128;
    static constexpr std::uint32_t kBombCategory = 256;
    static constexpr std::uint32_t kKettleCategory = 512;

    // At most this many bubbles; the oldest go first.
    static constexpr std::size_t kMaxBubbles = 20;
    // The count shown (and counted down) is at most this.
    static constexpr std::int64_t kMaxGameNum = 20;
    // The plank turns at most 12 degrees a second either way (radians per second).
    static constexpr double kMaxAngularVelocity = 0.20943951023931953;
    // The heavy ball rolls on the plank at most this fast sideways (points per second).
    static constexpr double kMaxRollSpeed = 35;

    // --- The level rules, for the scene and its tests. W is the plank's width (points).
    // The mode's count N at a level: 10, then 2 more every 6 levels from level 5.
    static std::int64_t gameNumForLevel(std::int64_t level);
    // How far from the plank's centre a ball is dropped: 0.13 W more every 6 levels, at most 0.425 W.
    static double dropOffset(std::int64_t level, double plankWidth);
    // How far from the centre the balloons stand: 0.25 W, 0.075 W more every 6 levels, at most 0.4 W.
    static double balloonOffset(std::int64_t level, double plankWidth);
    // How far from the centre a kettle stands: 0.25 W, from level 5 `k` kettle widths more, at most 0.4 W.
    static double kettleOffset(std::int64_t level, std::int64_t k, double plankWidth, double kettleWidth);

    // --- The process-wide order of modes. Its head is the mode of the next level built.
    static std::deque<std::int64_t>& levelQueue();
    // Appends two blocks, each a random order of the six modes.
    static void getRandomLevel();
    // Drops the head, refilling the queue when that empties it.
    static void removeCurrentLevel();
    // Empties the queue.
    static void resetForTesting();

    ZivarOzScene() = default;
    ~ZivarOzScene() override;

    // The level a run starts at.
    static constexpr std::int64_t kFirstLevel = 0;
    // The scene of that level (kFirstLevel starts a run); the mode is the queue's head.
    [[nodiscard]] bool initWithSize(CGSize size, std::int64_t level);
    // The scene leaving its view stops the count-down: no tick of a scene that is no longer shown.
    void willMoveFromView(const std::shared_ptr<SKView>& view) override;

    // --- Building.
    void decodeUI();
    void baseSetting(std::int64_t level);
    void drawBackground();
    void drawHead();
    void drawContent();
    void drawBottom();
    void drawPlank();
    void drawFixedPoint();
    void initZivarOzGametype(std::int64_t mode);

    // --- Play.
    void touchesBegan(const SKTouchSet& touches) override;
    std::shared_ptr<SKSpriteNode> drawBubbleWithPosition(CGPoint position);
    void update(double currentTime) override;
    void didBeginContact(const std::shared_ptr<SKPhysicsContact>& contact) override;
    void didEndContact(const std::shared_ptr<SKPhysicsContact>& contact) override;
    void contactWithBubble(const std::shared_ptr<SKPhysicsContact>& contact);
    // A repeating one-second timer on the main run loop; it counts only while beginCountDown() holds.
    void beginCountDown();
    void countDown();
    void reflashHintLabel();
    static void setCanRotateForNode(SKNode& node);
    static bool canRotateForNode(const SKNode& node);
    std::shared_ptr<SKSpriteNode> runExplodeActionWithPosition(CGPoint position);
    // The level is decided once: the first of a pass and a game over wins, the other is ignored.
    void passLevel();
    void gameOver();

    // --- The modes.
    void initBounceBallGame();
    void initHeavyBallGame();
    void initPeopleGame();
    void initBalloonGame();
    void initMonsterGame();
    void initBombGame();
    void drawBounceBall();
    void drawHeavyBall();
    void drawPeople();
    void drawMonster();
    void drawBalloon();
    void drawThorn();
    void drawBomb();
    void drawKettle();
    void initBalloonPhysicsBody(SKSpriteNode& balloon);
    void initKettlePhysicsBody(SKSpriteNode& kettle);
    double getRandomPositionX();
    double getKettlePositionX();
    void contactWithHeavyBall(const std::shared_ptr<SKPhysicsContact>& contact);
    void contactWithBounceBall(const std::shared_ptr<SKPhysicsContact>& contact);
    void contactWithPeople(const std::shared_ptr<SKPhysicsContact>& contact);
    void contactWithBalloon(const std::shared_ptr<SKPhysicsContact>& contact);
    void contactWithBomb(const std::shared_ptr<SKPhysicsContact>& contact);

    // --- State, for the host and tests.
    std::int64_t mode() const { return mode_; }
    std::int64_t gameNum() const { return gameNum_; }
    bool isGameOver() const { return runEnded(); }
    bool isPassed() const { return isPassed_; }
    bool beginsCountDown() const { return beginCountDown_; }
    bool isRoll() const { return isRoll_; }
    bool countDownScheduled() const;
    const std::shared_ptr<SKSpriteNode>& plankNode() const { return plankNode_; }
    const std::shared_ptr<SKSpriteNode>& touchNode() const { return touchNode_; }
    const std::shared_ptr<SKLabelNode>& scoreLabel() const { return scoreLabel_; }
    const std::shared_ptr<SKLabelNode>& gameNumLabel() const { return gameNumLabel_; }
    const std::shared_ptr<SKLabelNode>& hintLabel() const { return hintLabel_; }
    // The y (scene points) at which a bubble is released: the strip's top less half a bubble.
    double bubbleReleaseY() const;
    const Info& plankInfo() const { return plankInfo_; }
    const Info& bubbleInfo() const { return bubbleInfo_; }
    const Info& kettleInfo() const { return kettleInfo_; }

private:
    // L: one more every 6 levels from level 5.
    std::int64_t levelStep() const;
    // The plank's top at its centre, plus half of a record's height: where an object stands on it.
    double standingY(const ConstInfo& info) const;
    // A sprite from the record in the scene at the point, with the body.
    std::shared_ptr<SKSpriteNode> placeSprite(const ConstInfo& info, CGPoint position,
                                              const std::shared_ptr<SKPhysicsBody>& body);
    // The people and monster modes: N drops, one every 2 s, each by `drop`.
    void scheduleDrops(void (ZivarOzScene::*drop)());
    // One person or monster of the record with "block0" or "alien0" replaced by the drawn variant.
    void dropFigure(const ConstInfo& info, const std::string& stem, std::int64_t variants);
    void jump(SKNode& node);
    void stopCountDown();
    // The node of the contact's body of that category.
    static std::shared_ptr<SKNode> nodeOfCategory(const SKPhysicsContact& contact, std::uint32_t category);

    Info bgInfo_, plankInfo_, touchInfo_, scoreInfo_, hintInfo_, fixedPointInfo_, heavyBallInfo_,
        bounceBallInfo_, bubbleInfo_, peopleInfo_, monsterInfo_, leftBalloonInfo_, rightBalloonInfo_,
        thornInfo_, bombInfo_, kettleInfo_, explodeInfo_, gameNumInfo_;
    std::shared_ptr<SKLabelNode> scoreLabel_, gameNumLabel_, hintLabel_;
    std::shared_ptr<SKSpriteNode> touchNode_, plankNode_, fixedPointNode_;
    std::int64_t mode_ = 0;
    std::int64_t gameNum_ = 0;
    bool isPassed_ = false;
    bool beginCountDown_ = false;
    bool isRoll_ = false;
    TimerId countDownTimer_ = 0;
};
