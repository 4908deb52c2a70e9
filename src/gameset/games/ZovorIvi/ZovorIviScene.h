#pragma once
// ZovorIvi (type 31): a red disc in the middle, wrapped in rings of equal white segments that turn in
// alternate directions (ring 0, the innermost, counter-clockwise), one segment of a ring black. A touch
// outside the blue circle fires a ball from there straight at the red disc, 300 points a second. A ball
// meeting a white segment knocks it out and is spent; one reaching the red disc passes the level; one meeting
// a black segment ends the game.
//
// One scene is one level; score() is the level index (the label shows it plus one). The stored best under
// "ZovorIvi" is the level to play next: a pass at or above it stores the next index, then a new scene of the
// next level is shown. After the last level a message shows for 4.5 s and the host is asked to go home.
//
// The scene installs no gesture recognizers: it takes raw touches, with the view's multiple touches on while
// it is shown.
#include <cstdint>
#include <memory>
#include <vector>

#include "gameset/BasePlayScene.h"
#include "gameset/games/ZovorIvi/ZovorIviConfig.h"
#include "platform/graphics/CGPath.h"
#include "platform/sprite/SKPhysicsContactDelegate.h"

class SKLabelNode;
class SKPhysicsBody;
class SKShapeNode;
class TavikSectorNode;

class ZovorIviScene : public PlayScene<ZovorIviScene>, public SKPhysicsContactDelegate {
public:
    static constexpr const char* kLayoutName = "orbit-run";
    static constexpr const char* kFontName = "ARBONNIE";
    static constexpr const char* kFinishMessageKey = "zovorIvi_MessageForFinishAllLevels";
    // Ball speed, points a second.
    static constexpr double kShootSpeed = 300;
    static constexpr double kFinishMessageDuration = 4.5;

    // Physics categories: every body only reports contact.
    static constexpr std::uint32_t kShootCategory = 1;
    static constexpr std::uint32_t kWhiteCategory = 2;
    static constexpr std::uint32_t kBlackCategory = 4;
    static constexpr std::uint32_t kRedCategory = 8;

    // Built at that level index (clamped into the level file's range).
    [[nodiscard]] bool initWithSize(CGSize size, std::int64_t level);

    // Contact delegate, font, score, type, the level's rings and the level count.
    void baseSettingWithLevel(std::int64_t level);
    void decodeUI();
    void drawBackground();
    void drawHead() {}
    void drawContent();
    void drawBottom();

    void drawBlueCircle();
    void drawRedCircle();
    // A circle of the record's frame and colour, added to the scene; nullptr without a record.
    std::shared_ptr<SKShapeNode> drawCircleWithInfo(const ConstInfo& info);
    void drawScoreLabel();
    void drawSegment();
    // Segment `index` of a ring, whose segments span `angle` radians each.
    void drawSegmentWithAngle(double angle, std::int64_t index, const ZovorIviRing& ring);
    // A ball with its body, not yet placed.
    std::shared_ptr<SKShapeNode> drawShootCircle();
    void initRedCirclePhysicsBody(const std::shared_ptr<SKShapeNode>& node);
    void initShootCirclePhysicsBody(const std::shared_ptr<SKShapeNode>& node);
    void initSegmentPhysicsBody(const std::shared_ptr<TavikSectorNode>& node, const CGPath& path);

    // Only multiple touches on: the engine's gesture routing is not installed for this scene.
    void didMoveToView(const std::shared_ptr<SKView>& view) override;
    void willMoveFromView(const std::shared_ptr<SKView>& view) override;

    // Fires from the touch unless it is inside the blue circle's frame or the level has ended.
    void touchesBegan(const SKTouchSet& touches) override;
    // A ball from `location` to the red disc at kShootSpeed.
    void runShootCircleAction(CGPoint location);

    void didBeginContact(const std::shared_ptr<SKPhysicsContact>& contact) override;
    void collisionWhiteCircle(const std::shared_ptr<SKPhysicsContact>& contact);
    void collisionRedCircle(const std::shared_ptr<SKPhysicsContact>& contact);
    void collisionBlackCircle(const std::shared_ptr<SKPhysicsContact>& contact);

    // Stops every direct child: the rings stand and balls in flight halt.
    void removeChildrenActions();
    void finishAllLevels();
    void backToHome();

    // The centre of the red disc and of every ring, in scene coordinates.
    CGPoint centre() const;
    // Ring i's radii (points).
    CGFloat innerRadius(std::size_t ring) const;
    CGFloat ringThickness() const;
    CGFloat shootRadius() const;
    CGFloat redRadius() const;

    std::int64_t currentLevel() const { return currentLevel_; }
    std::int64_t totalLevel() const { return totalLevel_; }
    bool isGameOver() const { return runEnded(); }
    const std::vector<ZovorIviRing>& segmentsData() const { return segmentsData_; }
    const std::shared_ptr<SKShapeNode>& redCircle() const { return redCircle_; }
    const std::shared_ptr<SKShapeNode>& blueCircle() const { return blueCircle_; }
    const std::shared_ptr<SKLabelNode>& scoreLabel() const { return scoreLabel_; }
    // The segments still on the board, and the balls fired and not yet spent.
    std::vector<std::shared_ptr<TavikSectorNode>> segments() const;
    std::vector<std::shared_ptr<SKShapeNode>> shootCircles() const;
    // The ring a segment node belongs to.
    static std::size_t ringOfSegment(const SKNode& segment);

private:
    // The node of the contact's body of that category, when it is still in the scene.
    static std::shared_ptr<SKNode> nodeOfCategory(const SKPhysicsContact& contact, std::uint32_t category);

    Info bgInfo_, blueInfo_, redInfo_, shootInfo_, scoreInfo_, hintInfo_, strokeInfo_, alertBGInfo_,
        alertTextAreaInfo_, alertTextInfo_;
    std::shared_ptr<SKShapeNode> redCircle_;
    std::shared_ptr<SKShapeNode> blueCircle_;
    std::shared_ptr<SKLabelNode> scoreLabel_;
    std::vector<ZovorIviRing> segmentsData_;
    std::int64_t currentLevel_ = 0;
    std::int64_t totalLevel_ = 0;
};
