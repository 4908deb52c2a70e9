#pragma once
// ZaruVere (type 7): a target disc inside up to four concentric rings, each an arc with a gap, turning at
// their own speeds. A touch fires the ball from its place by the launcher straight at the target; it must
// pass the gaps of every ring. Reaching the target scores and starts the next level (a new ball, the rings
// set for that level); touching a ring forfeits the target, and the game ends when ball and ring part.
//
// During play score() is the level L (1 for the first ball); the label shows L - 1, the targets hit. The
// rings come from ZaruVereConfig in blocks of five levels: at the first level of each block they are
// brought to their start angles at one moment, within a block each level turns them a step faster.
//
// Positions: the target's and the rings' centre is the midpoint of their records' rectangles, taken as it
// stands as a world-node position; the ball, launcher and label are placed by the layout factories.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "gameset/BasePlayScene.h"
#include "platform/sprite/SKPhysicsContactDelegate.h"

class SKLabelNode;
class SKShapeNode;
class TavikSectorNode;
class TavikSpriteNode;
class Value;

class ZaruVereScene : public PlayScene<ZaruVereScene>, public SKPhysicsContactDelegate {
public:
    static constexpr const char* kLayoutName = "ball-dash";
    static constexpr const char* kFontName = "Geometos Rounded";
    static constexpr std::size_t kMaxRings = 4;

    // Physics categories; no body collides with another, contacts are only reported.
    static constexpr std::uint32_t kBallCategory = 1;
    static constexpr std::uint32_t kTargetCategory = 2;
    static constexpr std::uint32_t kRingCategory = 4;

    // One ring at a level: its start angle (radians) and its turn (radians per second, positive
    // counter-clockwise).
    struct RingSetting {
        double startAngle;
        double speed;
    };
    // The rings of level L (1 ...) by the policy's "circle" table, ring 0 first; nullopt when the level lies
    // past the table or its entry is unusable (lists of unequal length, more rings than "circle_angle").
    static std::optional<std::vector<RingSetting>> ringSettingsForLevel(const Value& policy,
                                                                        std::int64_t level);

    // Class-wide replacements of the background and ball records for the scenes built after; a null
    // argument keeps the stored one.
    static void setBGInfo(const Info& bgInfo, const Info& ballInfo);
    static void resetForTesting();

    [[nodiscard]] bool initWithSize(CGSize size) override;

    // The building steps, in this order.
    virtual void decodeUI();
    virtual void drawBackground() {}
    virtual void drawHead();
    virtual void drawContent();
    virtual void drawBottom();
    void initPhysicsWorld();

    // A new ball at its record's place.
    void drawBall();
    // Ring `index` with a solid arc of `angle` radians, appended to the rings.
    void drawCircle(std::size_t index, double angle);
    // The rings of the current level.
    void drawCircles();
    // Level L + 1: the label shows the targets hit, a new ball, the rings updated.
    void nextLevel();

    // The first appearance sets the background and starts level 1.
    void didMoveToView(const std::shared_ptr<SKView>& view) override;
    void touchesBegan(const SKTouchSet& touches) override;
    void update(double /*currentTime*/) override {}

    // The ball to the target; the launcher recoils. Repeated touches restart the flight.
    void shoot();
    void didBeginContact(const std::shared_ptr<SKPhysicsContact>& contact) override;
    void didEndContact(const std::shared_ptr<SKPhysicsContact>& contact) override;
    void onHit();
    void effectOnHitTarget();
    void onMiss();
    // The shake (with the dead sound when the shared sound switch is on), then gameOver.
    void onGameOver();
    // The best under "ZaruVere" when beaten, score = L - 1, then the over scene.
    void gameOver();

    // The rings' centre in the world node, and ring i's radii (points).
    CGPoint circleCentre() const;
    CGFloat innerRadius(std::size_t index) const;
    CGFloat ringThickness() const;

    bool hitMiss() const { return hitMiss_; }
    bool inMiss() const { return inMiss_; }
    bool drawFinished() const { return drawFinished_; }
    double ballDuration() const { return ballDuration_; }
    const Value& policyData() const { return *policyData_; }
    const std::array<UIColor, kMaxRings>& circleColors() const { return circleColors_; }
    const std::shared_ptr<SKShapeNode>& worldNode() const { return worldNode_; }
    const std::shared_ptr<SKLabelNode>& scoreLabel() const { return scoreLabel_; }
    const std::shared_ptr<SKShapeNode>& target() const { return target_; }
    const std::vector<std::shared_ptr<TavikSectorNode>>& circles() const { return circles_; }
    const std::shared_ptr<TavikSpriteNode>& ball() const { return ball_; }
    const std::shared_ptr<TavikSpriteNode>& launcher() const { return launcher_; }
    const Info& bgInfo() const { return bgInfo_; }
    const Info& targetInfo() const { return targetInfo_; }
    const Info& circleInfo() const { return circleInfo_; }
    const Info& ballInfo() const { return ballInfo_; }
    const Info& launcherInfo() const { return launcherInfo_; }

private:
    Info bgInfo_, scoreInfo_, targetInfo_, circleInfo_, ballInfo_, launcherInfo_;
    std::shared_ptr<SKLabelNode> scoreLabel_;
    std::shared_ptr<SKShapeNode> target_;
    std::vector<std::shared_ptr<TavikSectorNode>> circles_;
    std::shared_ptr<TavikSpriteNode> ball_;
    std::shared_ptr<TavikSpriteNode> launcher_;
    std::shared_ptr<SKShapeNode> worldNode_;
    bool drawFinished_ = false;
    bool hitMiss_ = false;
    bool inMiss_ = false;
    const Value* policyData_ = nullptr;
    double ballDuration_ = 0;
    std::array<UIColor, kMaxRings> circleColors_;
};
