/*
 * Runs a game in which a tap sends a ball to a target through the gaps of turning rings.
 * initWithSize builds the fixed nodes, and the first didMoveToView calls nextLevel, which makes a
 * ball and sets the rings. A tap calls shoot; the physics contacts then decide: reaching the
 * target without touching a ring leads through onHit to nextLevel, while leaving a touched ring
 * leads through onMiss to the over scene. During play score() holds the current level, one more
 * than the hits made, and gameOver takes that one off again.
 */
#include "gameset/games/ZaruVere/ZaruVereScene.h"

#include <cmath>
#include <numbers>

#include <fmt/format.h>

#include "engine/EasingCurves.h"
#include "engine/SKLabelNode+Game.h"
#include "engine/SKSpriteNode+Game.h"
#include "engine/TavikAction.h"
#include "engine/TavikSectorNode.h"
#include "engine/TavikSpriteNode.h"
#include "foundation/UIColor+Tavik.h"
#include "foundation/UIInfo.h"
#include "gameset/BaseGameSetSharedObject.h"
#include "gameset/games/ZaruVere/ZaruVereConfig.h"
#include "platform/core/Log.h"
#include "platform/core/Weakly.h"
#include "platform/sprite/SKAction+SKTExtras.h"
#include "platform/sprite/SKAction.h"
#include "platform/sprite/SKLabelNode.h"
#include "platform/sprite/SKPhysicsBody.h"
#include "platform/sprite/SKPhysicsContact.h"
#include "platform/sprite/SKPhysicsWorld.h"
#include "platform/sprite/SKShapeNode.h"
#include "platform/sprite/SKTMoveEffect.h"
#include "platform/sprite/SKTexture.h"
#include "platform/sprite/SKView.h"

namespace {

constexpr double kZaruVereDegree = std::numbers::pi / 180;
constexpr double kZaruVereTurn = 2 * std::numbers::pi;
// A level's speeds grow by one acceleration step a level within a block of this many.
constexpr std::int64_t kZaruVereLevelsPerBlock = 5;
// With no ring to wait for, the synchronisation takes no longer than this (seconds).
constexpr double kZaruVereNoSyncTime = 1000;

// The launcher kicks back this far (points) and springs home in this long (seconds).
constexpr CGFloat kZaruVereRecoilDistance = 8;
constexpr double kZaruVereRecoilDuration = 0.6;
// The target jumps this far up when hit and springs back in the golden ratio of a second.
constexpr CGFloat kZaruVereBounceHeight = 15;
constexpr double kZaruVereBounceDuration = 0.618;

// The swing is sideways only, in points, and applies to the world node rather than to the scene.
constexpr CGPoint kZaruVereShake = {-30, 0};
constexpr int kZaruVereShakeOscillations = 5;
constexpr double kZaruVereShakeDuration = 1.0;

// Records that replace those of the layout in every scene decoded after they are set; scenes
// already built keep their own.
struct ZaruVereClassWideRecords {
    TavikScene::Info bgInfo, ballInfo;
};

ZaruVereClassWideRecords& zaruVereClassRecords() {
    static ZaruVereClassWideRecords records;
    return records;
}

// The order must match the array of members in decodeUI, which pairs the two by index.
const char* const kZaruVereRecordNames[] = {"play-zaruvere-bg",     "play-zaruvere-score",
                                            "play-zaruvere-target", "play-zaruvere-circle",
                                            "play-zaruvere-ball",   "play-zaruvere-launcher"};

// A full turn forever at `speed` radians per second.
std::shared_ptr<SKAction> zaruVereTurnForever(double speed) {
    // The rotation is relative, one second's worth per repeat, so it carries on from whatever
    // angle the node has when the action starts.
    return SKAction::repeatActionForever(SKAction::rotateByAngle(CGFloat(speed), 1.0));
}

// `angle` reduced by whole turns into [0, 2π) for a ring turning counter-clockwise (or standing), into
// (−2π, 0] for one turning clockwise: the way still to go before it reads that angle.
double zaruVereWayAhead(double angle, double speed) {
    // fmod keeps the sign of its first argument, so one correction by a whole turn is enough. An
    // angle of -90 degrees becomes 270 for a counter-clockwise ring, and 90 becomes -270 for a
    // clockwise one. The result thus has the sign of the speed, and dividing it by the speed gives
    // a time that is not negative.
    double d = std::fmod(angle, kZaruVereTurn);
    if (speed >= 0) {
        if (d < 0) d += kZaruVereTurn;
    } else if (d > 0) {
        d -= kZaruVereTurn;
    }
    return d;
}

std::vector<double> zaruVereNumbers(const Value& list) {
    std::vector<double> numbers;
    // A missing or mistyped list comes back empty, which the length comparison in
    // ringSettingsForLevel rejects when the other lists have numbers.
    if (!list.isArray()) return numbers;
    for (const Value& v : list.array())
        numbers.push_back(v.asDouble());
    return numbers;
}

} // namespace

// ---- Class-level

std::optional<std::vector<ZaruVereScene::RingSetting>>
ZaruVereScene::ringSettingsForLevel(const Value& policy, std::int64_t level) {
    const Value& table = policy["circle"];
    if (!table.isArray()) return std::nullopt;
    for (const Value& entry : table.array()) {
        // Entries ascend, so the first one not below the level is its block. A level above the
        // last entry falls out of the loop and yields nullopt.
        if (entry["level"].asInt() < level) continue;
        const auto speeds = zaruVereNumbers(entry["speed"]);
        const auto accelerations = zaruVereNumbers(entry["acceleration"]);
        const auto starts = zaruVereNumbers(entry["start_angle"]);
        const std::size_t n = speeds.size();
        // This check lets drawCircles index the arcs and the settings by ring without testing
        // bounds again.
        if (accelerations.size() != n || starts.size() != n ||
            n > zaruVereNumbers(policy["circle_angle"]).size())
            return std::nullopt;
        // Levels done within the block, 0 to 4: level 6 gives 0 and level 8 gives 2, so the second
        // ring of that block turns at 120 + 2 * 3.6 = 127.2 degrees per second. Adding the block
        // length before the second remainder keeps the step from going negative for a level of 0
        // or less.
        const auto step = double(((level - 1) % kZaruVereLevelsPerBlock + kZaruVereLevelsPerBlock) %
                                 kZaruVereLevelsPerBlock);
        // The speed is negated because the table counts clockwise as positive, whereas a positive
        // node rotation is counter-clockwise.
        std::vector<RingSetting> rings;
        // Read as floats, as the table's numbers always were.
        for (std::size_t i = 0; i < n; ++i)
            rings.push_back(
                {double(float(starts[i])) * kZaruVereDegree,
                 -double(float(speeds[i]) + float(accelerations[i]) * float(step)) * kZaruVereDegree});
        return rings;
    }
    return std::nullopt;
}

void ZaruVereScene::setBGInfo(const Info& bgInfo, const Info& ballInfo) {
    // An empty record leaves the earlier one in place, so either can be replaced alone.
    if (bgInfo) zaruVereClassRecords().bgInfo = bgInfo;
    if (ballInfo) zaruVereClassRecords().ballInfo = ballInfo;
}

void ZaruVereScene::resetForTesting() {
    zaruVereClassRecords() = {};
}

// ---- Building

bool ZaruVereScene::initWithSize(CGSize size) {
    if (!BasePlayScene::initWithSize(size)) return false;
    takeSoundSettings(false);
    setType(kGameSetGameTypeZaruVere);
    setScore(0);
    setFontName(kFontName);
    hitMiss_ = false;
    inMiss_ = false;

    // Parent of the label, target, launcher, ball and rings, so shaking this one node at the end
    // moves them together. It has to exist before any of the draw calls below.
    worldNode_ = SKShapeNode::shapeNodeWithRect(CGRectMake(0, 0, size.width, size.height));
    worldNode_->setPosition(CGPointZero);
    worldNode_->setStrokeColor(UIColor::clearColor());
    addChild(worldNode_);

    policyData_ = &ZaruVereConfig::data();
    ballDuration_ = double(float(policyData()["ball_shoot_duration"].asDouble()));
    circleColors_ = {
        UIColorTavik::colorWithIntegerRed(242, 53, 84), UIColorTavik::colorWithIntegerRed(53, 111, 242),
        UIColorTavik::colorWithIntegerRed(242, 240, 53), UIColorTavik::colorWithIntegerRed(63, 255, 48)};

    // The records must be decoded before the nodes are drawn from them. The ball and the rings
    // wait for didMoveToView, since a ball drawn from a colour needs a view to render its texture.
    decodeUI();
    drawBackground();
    drawHead();
    drawContent();
    drawBottom();
    initPhysicsWorld();
    return true;
}

void ZaruVereScene::decodeUI() {
    auto data = BaseGameSetSharedObject::instance()->resources(kLayoutName);
    // Without the layout the records stay as they are, and the class-wide ones are not applied
    // either.
    if (!data) {
        TLOG_ERROR("[ZaruVere] No layout resource: {}", kLayoutName);
        return;
    }
    Info* records[] = {&bgInfo_, &scoreInfo_, &targetInfo_, &circleInfo_, &ballInfo_, &launcherInfo_};
    for (std::size_t i = 0; i < std::size(records); ++i)
        *records[i] = UIInfo::infoWithData(*data, kZaruVereRecordNames[i]);
    // Applied last, so a class-wide record wins over the one just read from the layout.
    if (zaruVereClassRecords().bgInfo) bgInfo_ = zaruVereClassRecords().bgInfo;
    if (zaruVereClassRecords().ballInfo) ballInfo_ = zaruVereClassRecords().ballInfo;
}

void ZaruVereScene::initPhysicsWorld() {
    // Hits and misses are found only through this delegate; the ball's flight itself decides
    // nothing.
    physicsWorld().setContactDelegate(self());
    setPhysicsBody(SKPhysicsBody::bodyWithEdgeLoopFromRect(frame()));
}

void ZaruVereScene::drawHead() {
    scoreLabel_ = SKLabelNodeGame::labelNodeWithInfo(scoreInfo_, "0", worldNode_);
    if (scoreLabel_) scoreLabel_->setFontName(fontName());
}

void ZaruVereScene::drawContent() {
    // drawCircles takes the size of this list as the number of rings already turning, so it must
    // start empty.
    circles_.clear();
    if (!targetInfo_) return;
    const CGRect rect = targetInfo_->imageRect();
    const CGFloat radius = rect.size.width / 2;
    target_ = SKShapeNode::shapeNodeWithCircleOfRadius(radius);
    target_->setPosition(CGPointMake(CGRectGetMidX(rect), CGRectGetMidY(rect)));
    const UIColor color = targetInfo_->color().value_or(UIColor::whiteColor());
    target_->setFillColor(color);
    target_->setStrokeColor(color);
    target_->setLineWidth(1);
    target_->setName("TARGET");
    auto body = SKPhysicsBody::bodyWithCircleOfRadius(radius);
    // Contacts are reported only when at least one of the two bodies is dynamic. Gravity is off
    // and the collision mask is zero, so the target stays put and the ball passes into it instead
    // of bouncing off.
    body->setDynamic(true);
    body->setAffectedByGravity(false);
    body->setCategoryBitMask(kTargetCategory);
    body->setContactTestBitMask(kBallCategory);
    body->setCollisionBitMask(0);
    target_->setPhysicsBody(body);
    worldNode_->addChild(target_);
}

void ZaruVereScene::drawBottom() {
    launcher_ = TavikSpriteNode::nodeWithInfo(launcherInfo_, worldNode_);
}

void ZaruVereScene::drawBall() {
    if (!ballInfo_) return;
    // The texture is made once and kept in the record, so later balls reuse it. A colour takes
    // precedence over an image name.
    if (!ballInfo_->texture()) {
        if (ballInfo_->color()) {
            auto disc = SKShapeNode::shapeNodeWithCircleOfRadius(ballInfo_->imageRect().size.width / 2);
            disc->setFillColor(*ballInfo_->color());
            disc->setStrokeColor(*ballInfo_->color());
            disc->setLineWidth(1);
            // With no view the texture stays unset, and the next ball tries again.
            if (auto v = view()) ballInfo_->setTexture(v->textureFromNode(disc));
        } else if (ballInfo_->imageName()) {
            ballInfo_->setTexture(SKTexture::textureWithImageNamed(*ballInfo_->imageName()));
        }
    }
    ball_ = TavikSpriteNode::nodeWithInfo(ballInfo_, worldNode_);
    if (!ball_) return;
    ball_->setName("BALL");
    auto body = SKPhysicsBody::bodyWithCircleOfRadius(ballInfo_->imageRect().size.width / 2);
    body->setDynamic(true);
    body->setAffectedByGravity(false);
    body->setUsesPreciseCollisionDetection(true);
    body->setCategoryBitMask(kBallCategory);
    // Both kinds are tested, because a ring contact must be noticed before the target contact is
    // judged.
    body->setContactTestBitMask(kTargetCategory | kRingCategory);
    body->setCollisionBitMask(0);
    ball_->setPhysicsBody(body);
}

CGPoint ZaruVereScene::circleCentre() const {
    if (!circleInfo_) return CGPointZero;
    const CGRect rect = circleInfo_->imageRect();
    return CGPointMake(CGRectGetMidX(rect), CGRectGetMidY(rect));
}

CGFloat ZaruVereScene::innerRadius(std::size_t index) const {
    if (!circleInfo_) return 0;
    const auto spacing = CGFloat(circleInfo_->imageAdditionalInfo());
    // Each ring starts one thickness plus one spacing beyond the start of the previous one. With a
    // width of 100, a spacing of 10 and a thickness of 8, ring 0 starts at radius 50 and ring 2 at
    // 50 + 2 * 18 = 86.
    return circleInfo_->imageRect().size.width / 2 + CGFloat(index) * (spacing + ringThickness());
}

CGFloat ZaruVereScene::ringThickness() const {
    return circleInfo_ ? CGFloat(circleInfo_->imageAdditionalInfo1()) : 0;
}

// Adds one ring at the end of circles_; the angle is its solid arc in radians, not its rotation,
// which drawCircles sets afterwards. Rings must be drawn in index order, since a ring's place in
// circles_ picks its settings.
void ZaruVereScene::drawCircle(std::size_t index, double angle) {
    if (index >= kMaxRings) return;
    const CGFloat inner = innerRadius(index);
    const CGFloat outer = inner + ringThickness();
    auto ring = std::make_shared<TavikSectorNode>();
    if (!ring->initWithInnerRadius(inner, outer, CGFloat(angle))) return;
    ring->setPosition(circleCentre());
    ring->setName("CIRCLE");
    ring->setFillColor(circleColors_[index]);
    ring->setStrokeColor(circleColors_[index]);
    ring->setLineWidth(1);
    // The body is built from the same kind of path as the drawn sector. If none can be made, the
    // ring still shows and turns but takes part in no contacts.
    if (auto body = SKPhysicsBody::bodyWithPolygonFromPath(
            TavikSectorNode::pathWithInnerRadius(inner, outer, CGFloat(angle)))) {
        body->setDynamic(true);
        body->setAffectedByGravity(false);
        body->setCategoryBitMask(kRingCategory);
        body->setContactTestBitMask(kBallCategory);
        body->setCollisionBitMask(0);
        ring->setPhysicsBody(body);
    }
    worldNode_->addChild(ring);
    circles_.push_back(std::move(ring));
}

// ---- Levels

void ZaruVereScene::drawCircles() {
    // The score has already been raised by nextLevel, so it is the number of the level about to be
    // played.
    const std::int64_t level = score();
    const auto rings = ringSettingsForLevel(policyData(), level);
    // Past the table, or an unusable entry: the rings keep turning as they are.
    if (!rings) return;
    const std::size_t n = rings->size();
    // Rings are dropped from the end, which keeps the remaining indices matched to their settings.
    while (circles_.size() > n) {
        circles_.back()->removeAllActions();
        circles_.back()->removeFromParent();
        circles_.pop_back();
    }
    // Taken after the trimming and before new rings are added: indices below it are rings already
    // turning, the others are new and still at rest.
    const std::size_t before = circles_.size();
    const auto arcs = zaruVereNumbers(policyData()["circle_angle"]);
    for (std::size_t i = before; i < n; ++i)
        drawCircle(i, double(float(arcs[i])) * kZaruVereDegree);

    // Inside a block only the speeds change, so each ring goes on from its present angle. The old
    // endless turn must be removed first, or both rotations would add up.
    if (level % kZaruVereLevelsPerBlock != 1) {
        for (std::size_t i = 0; i < circles_.size(); ++i) {
            circles_[i]->removeAllActions();
            circles_[i]->runAction(zaruVereTurnForever((*rings)[i].speed));
        }
        return;
    }

    // The first level of a block: every ring reaches its start angle at the same moment T, the soonest
    // any ring already turning gets there at its new speed; new rings start where that puts them.
    std::vector<double> ways(before, 0);
    // With no ring turning yet, as on level 1, the meeting time is zero and the new ring is simply
    // placed at its start angle.
    double meet = before == 0 ? 0 : kZaruVereNoSyncTime;
    for (std::size_t i = 0; i < before; ++i) {
        const RingSetting& ring = (*rings)[i];
        ways[i] = zaruVereWayAhead(ring.startAngle - double(circles_[i]->zRotation()), ring.speed);
        // A standing ring has no arrival time and is left out, which also avoids a division by
        // zero. The way and the speed share their sign, so the quotient is never negative.
        if (ring.speed != 0) meet = std::min(meet, ways[i] / ring.speed);
    }
    for (std::size_t i = 0; i < circles_.size(); ++i) {
        const RingSetting& ring = (*rings)[i];
        auto& node = circles_[i];
        node->removeAllActions();
        // An existing ring covers its own way in the common time, so a later one hurries: with 180
        // degrees to go at 120 per second and another ring needing only 0.5 seconds, it turns at
        // 360 per second until they meet. A new ring moves at its normal speed throughout.
        double way = ways.size() > i ? ways[i] : ring.speed * meet;
        // Set back by what it will turn before the meeting. On level 6, if ring 0 stands at 0 and
        // needs 1 second to reach -180, ring 1 at -120 per second starts at -60 and arrives at
        // -180 with it.
        if (i >= before) node->setZRotation(CGFloat(ring.startAngle - meet * ring.speed));
        node->runAction(SKAction::sequence(
            {SKAction::rotateByAngle(CGFloat(way), meet), zaruVereTurnForever(ring.speed)}));
    }
}

void ZaruVereScene::nextLevel() {
    // Raised first because drawCircles reads the level from it. The label shows one less, the hits
    // so far, so the first call makes it level 1 and shows 0.
    setScore(score() + 1);
    if (scoreLabel_) {
        scoreLabel_->setText(fmt::format("{}", score() - 1));
        TavikAction::struggle(scoreLabel_);
    }
    drawBall();
    drawCircles();
}

void ZaruVereScene::didMoveToView(const std::shared_ptr<SKView>& view) {
    BasePlayScene::didMoveToView(view);
    // Being shown again must not call nextLevel, which would raise the level and add a second
    // ball.
    if (drawFinished_) return;
    if (bgInfo_ && bgInfo_->color()) {
        setBackgroundColor(*bgInfo_->color());
    } else if (auto background = SKSpriteNodeGame::spriteNodeWithInfo(bgInfo_, selfScene())) {
        // Added to the scene itself and behind the world node, so it stays still while the world
        // shakes.
        background->setZPosition(-1);
    }
    nextLevel();
    drawFinished_ = true;
}

// ---- Play

void ZaruVereScene::touchesBegan(const SKTouchSet& /*touches*/) {
    // Where the tap lands does not matter; only an open alert holds back the shot.
    if (alertNode()) return;
    shoot();
}

void ZaruVereScene::shoot() {
    if (ball_ && target_) {
        // The ball heads for where the target stands at the moment of the tap. Easing in makes it
        // start slowly and arrive at its fastest.
        auto flight = SKAction::moveTo(target_->position(), ballDuration_);
        flight->setTimingMode(SKActionTimingMode::EaseIn);
        ball_->runAction(flight);
    }
    if (launcher_) {
        const CGPoint home = launcher_->position();
        // The effect starts 8 points below home and ends at home, so the launcher snaps down and
        // the elastic curve swings it back.
        auto recoil = SKTMoveEffect::effectWithNode(
            launcher_, kZaruVereRecoilDuration, CGPointMake(home.x, home.y - kZaruVereRecoilDistance), home);
        recoil->setTimingFunction(EaseElasticOut);
        launcher_->runAction(SKActionSKTExtras::actionWithEffect(recoil));
    }
}

void ZaruVereScene::didBeginContact(const std::shared_ptr<SKPhysicsContact>& contact) {
    const auto& a = contact->bodyA();
    const auto& b = contact->bodyB();
    if (!a || !b) return;
    const std::uint32_t pair = a->categoryBitMask() | b->categoryBitMask();
    // The combined mask has to match exactly, so a contact with a body of some other category
    // falls through. The order of the two bodies does not matter.
    if (pair == (kBallCategory | kRingCategory)) {
        // The touch only marks the shot as lost; the run ends when that contact ends. Until then
        // the mark stops a target contact from counting as a hit.
        hitMiss_ = true;
    } else if (pair == (kBallCategory | kTargetCategory) && !hitMiss_) {
        auto nodeA = a->node();
        auto nodeB = b->node();
        // A node taken out of the tree has no scene, so a contact reported for a ball that onHit
        // has already removed is not counted twice.
        if (nodeA && nodeB && nodeA->scene() && nodeB->scene()) onHit();
    }
}

void ZaruVereScene::didEndContact(const std::shared_ptr<SKPhysicsContact>& contact) {
    const auto& a = contact->bodyA();
    const auto& b = contact->bodyB();
    if (!a || !b) return;
    // The miss is acted on when the ball leaves the ring. The flag lets just the first such end
    // through, so crossing several rings closes the run once.
    if ((a->categoryBitMask() | b->categoryBitMask()) == (kBallCategory | kRingCategory) && !inMiss_)
        onMiss();
}

void ZaruVereScene::onHit() {
    if (ball_) {
        // The old ball must go before nextLevel puts a new one into ball_, or its node would stay
        // in the world with nothing pointing to it.
        ball_->removeAllActions();
        ball_->removeFromParent();
    }
    playSound(BaseGameSetSharedObject::instance()->hitSoundAction());
    effectOnHitTarget();
    nextLevel();
}

void ZaruVereScene::effectOnHitTarget() {
    if (!target_) return;
    const CGPoint home = target_->position();
    auto bounce = SKTMoveEffect::effectWithNode(target_, kZaruVereBounceDuration,
                                                CGPointMake(home.x, home.y + kZaruVereBounceHeight), home);
    bounce->setTimingFunction(EaseElasticOut);
    target_->runAction(SKActionSKTExtras::actionWithEffect(bounce));
}

void ZaruVereScene::onMiss() {
    // Set before the ball is removed, so that a contact ended by the removal cannot start the
    // closing again.
    inMiss_ = true;
    if (ball_) {
        ball_->removeAllActions();
        ball_->removeFromParent();
    }
    onGameOver();
}

void ZaruVereScene::onGameOver() {
    auto shared = BaseGameSetSharedObject::instance();
    auto shake = SKActionSKTExtras::screenShakeWithNode(worldNode_, kZaruVereShake,
                                                        kZaruVereShakeOscillations, kZaruVereShakeDuration);
    // A plain sound action, played only when the shared switch is on.
    if (shared->soundEnabled() && shared->deadSoundAction())
        shake = SKAction::group({shake, shared->deadSoundAction()});
    worldNode_->runAction(
        SKAction::sequence({shake, SKAction::runBlock(weakly(self(), &ZaruVereScene::gameOver))}));
}

void ZaruVereScene::gameOver() {
    // The level being played was not completed: a miss on level 4 leaves 3 hits, and one on level
    // 1 leaves 0. The corrected score is stored before the over scene is requested.
    const std::int64_t finalScore = score() - 1;
    keepBestScore(finalScore);
    setScore(finalScore);
    showOverSceneAfter();
}
