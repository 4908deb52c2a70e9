#pragma once
// SprinkleOfPong (type 33), pong in a ring. The ball rests at the field's centre for 1.5 s, then flies
// straight down at a constant speed; a curved racquet (a sector of the ring, drawn below the centre) turns
// about the centre all the time, and every touch reverses it. A ball meeting the racquet inside the inner
// circle bounces back into the field with a small random deflection and scores; each counted hit makes the
// racquet's next reversal faster, up to two turns per 1.5 s. A ball that slips past the racquet's edge,
// or leaves the field, ends the game. A faint tail of thin cells lies across the ball's recent path.
//
// Lengths in points, times in seconds, angles in radians (y up). The field's measure a is the racquet
// record's vertical spacing; the ball crosses 2a in 1.325 s.
#include <cstdint>
#include <memory>
#include <numbers>
#include <optional>
#include <vector>

#include "gameset/BasePlayScene.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/UIColor.h"
#include "platform/sprite/SKPhysicsContactDelegate.h"

class CGPath;
class SKAction;
class SKLabelNode;
class SKShapeNode;
class SKSpriteNode;

class SprinkleOfPongScene : public PlayScene<SprinkleOfPongScene>, public SKPhysicsContactDelegate {
public:
    static constexpr const char* kLayoutName = "sprinkle-of-pong";
    static constexpr const char* kFontName = "ARBONNIE";
    static constexpr const char* kCollisionSoundName = "sprinkle-of-pong-collision";
    // Physics categories: contacts only, nothing collides.
    static constexpr std::uint32_t kPongCategory = 1;
    static constexpr std::uint32_t kRacquetCategory = 2;

    // The racquet's first turn per kTurnDuration (clockwise), its growth per counted hit and its limit.
    static constexpr double kStartAngle = -1.8 * std::numbers::pi;
    static constexpr double kAngleStep = std::numbers::pi / 45;
    static constexpr double kMaxAngle = 4 * std::numbers::pi;
    static constexpr double kTurnDuration = 1.5;
    // The ball rests this long before its first flight.
    static constexpr double kRestDuration = 1.5;
    // The ball crosses twice the field measure in this long.
    static constexpr double kCrossDuration = 1.325;
    // The racquet's sector, centred downwards.
    static constexpr double kRacquetAngle = std::numbers::pi / 6;
    // A miss ends the game this much later (unless the ball leaves the field first).
    static constexpr double kMissDelay = 0.5;
    // The field reaches this many field measures above and below the centre.
    static constexpr double kFieldExtent = 1.2;
    static constexpr double kTailCellInterval = 1;

    [[nodiscard]] bool initWithSize(CGSize size) override;

    // ---- Building, in this order.
    void decodeUI();
    void baseSetting();
    void drawBackground();
    void drawHead();
    void drawContent();
    void drawBottom() {}
    void drawPong();
    void drawRacquet();
    void drawPongBG();

    // The closed ring sector from r0 to r1, `angle` wide, centred on the downward direction.
    static CGPath pathWithInnerRadius(CGFloat innerRadius, CGFloat outerRadius, CGFloat angle);

    // ---- Play.
    // The tail, once: its cells need the view to render their texture.
    void didMoveToView(const std::shared_ptr<SKView>& view) override;
    // Any touch reverses the racquet, at its grown speed.
    void touchesBegan(const SKTouchSet& touches) override;
    void update(double currentTime) override;
    void didSimulatePhysics() override;
    void didBeginContact(const std::shared_ptr<SKPhysicsContact>& contact) override;
    // The ball's new velocity after a hit at the contact's point (same speed, mirrored and deflected).
    CGVector calculateReflactDirection(const SKPhysicsContact& contact);
    // Once: a new best under "PingPong", then the over scene.
    void onGameOver();

    // ---- The tail.
    void createTailFor(const std::shared_ptr<SKNode>& node);
    void adjustTail(const std::shared_ptr<SKNode>& node);

    // The field measure a, the ball's width and the racquet's size, from the layout.
    CGFloat fieldMeasure() const;
    CGFloat pongWidth() const;
    CGSize racquetSize() const;
    // Whether the ball's centre lies inside the inner circle's frame: a contact there is a hit.
    bool isInsideInnerCircle(CGPoint point) const;
    bool isOutsideField(CGPoint point) const;

    double angle() const { return angle_; }
    void setAngle(double angle) { angle_ = angle; }
    double pongSpeed() const { return pongSpeed_; }
    CGVector pongVelocity() const { return pongVelocity_; }
    void setPongVelocity(CGVector velocity) { pongVelocity_ = velocity; }
    CGPoint circlePoint() const { return circlePoint_; }
    CGPoint beginPoint() const { return beginPoint_; }
    void setBeginPoint(CGPoint point) { beginPoint_ = point; }
    double contactTimeThreshold() const { return contactTimeThreshold_; }
    double lastContactTime() const { return lastContactTime_; }
    double currentTime() const { return currentTime_; }
    // The time of the scene's first frame, from which the ball's rest is counted; nullopt before it.
    std::optional<double> startTime() const { return startTime_; }
    std::int64_t tailCellNum() const { return tailCellNum_; }
    double tailLength() const { return tailLength_; }
    CGSize tailCellSize() const { return {tailCellWidth_, tailCellHeight_}; }
    bool isGameOver() const { return runEnded(); }
    bool isMissed() const { return missed_; }
    const std::shared_ptr<SKSpriteNode>& pongNode() const { return pongNode_; }
    const std::shared_ptr<SKSpriteNode>& racquetNode() const { return racquetNode_; }
    const std::shared_ptr<SKShapeNode>& pongBGNode() const { return pongBGNode_; }
    const std::shared_ptr<SKLabelNode>& scoreLabel() const { return scoreLabel_; }
    const std::vector<std::shared_ptr<SKSpriteNode>>& tailCells() const { return tailCells_; }
    std::size_t pathPointCount() const { return xPositionSequence_.size(); }
    const Info& racquetInfo() const { return racquetInfo_; }
    const Info& pongInfo() const { return pongInfo_; }

private:
    // The racquet turning for ever by the current angle per kTurnDuration.
    void turnRacquet();
    void onHit(const SKPhysicsContact& contact);
    void onMiss();

    Info bgInfo_, pongInfo_, racquetInfo_, scoreInfo_;
    std::shared_ptr<SKLabelNode> scoreLabel_;
    std::shared_ptr<SKSpriteNode> pongNode_;
    std::shared_ptr<SKSpriteNode> racquetNode_;
    std::shared_ptr<SKShapeNode> pongBGNode_;
    std::shared_ptr<SKAction> collisionSoundAction_;

    double angle_ = kStartAngle;
    CGPoint circlePoint_ = CGPointZero;
    CGPoint beginPoint_ = CGPointZero;
    double pongSpeed_ = 0;
    CGVector pongVelocity_{0, 0};
    double currentTime_ = 0;
    std::optional<double> startTime_;
    double lastContactTime_ = 0;
    double contactTimeThreshold_ = 0;
    bool missed_ = false;

    double tailLength_ = 0;
    double tailCellWidth_ = 0;
    double tailCellHeight_ = 0;
    std::int64_t tailCellNum_ = 0;
    double cellInterval_ = kTailCellInterval;
    UIColor tailColor_;
    std::vector<std::shared_ptr<SKSpriteNode>> tailCells_;
    std::vector<double> xPositionSequence_, yPositionSequence_;
};
