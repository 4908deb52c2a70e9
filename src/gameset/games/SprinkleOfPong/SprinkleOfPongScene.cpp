#include "gameset/games/SprinkleOfPong/SprinkleOfPongScene.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/Probability.h"
#include "engine/SKLabelNode+Game.h"
#include "engine/SKSpriteNode+Game.h"
#include "engine/TavikSectorNode.h"
#include "foundation/GeometryMath.h"
#include "foundation/UIInfo.h"
#include "gameset/BaseGameSetSharedObject.h"
#include "platform/core/Log.h"
#include "platform/core/Weakly.h"
#include "platform/graphics/CGPath.h"
#include "platform/sprite/SKAction.h"
#include "platform/sprite/SKLabelNode.h"
#include "platform/sprite/SKPhysicsBody.h"
#include "platform/sprite/SKPhysicsContact.h"
#include "platform/sprite/SKPhysicsWorld.h"
#include "platform/sprite/SKShapeNode.h"
#include "platform/sprite/SKSpriteNode.h"
#include "platform/sprite/SKTexture.h"
#include "platform/sprite/SKView.h"

namespace {

constexpr double kSprinkleOfPongPi = std::numbers::pi;
// The racquet's picture hangs below the centre, nine of its own heights down, and turns with the node.
constexpr CGPoint kSprinkleOfPongRacquetAnchor = {0.5, 9.5};
constexpr CGFloat kSprinkleOfPongZ = 1;
// The tail is twice the ball's width long; a cell lies across the path, 0.9 x 0.1 of the ball's width.
constexpr double kSprinkleOfPongTailLengthFactor = 2;
constexpr double kSprinkleOfPongCellWidthFactor = 0.9;
constexpr double kSprinkleOfPongCellHeightFactor = 0.1;
constexpr CGFloat kSprinkleOfPongTailAlpha = 0.1;
// Sums of π/45 steps land a rounding error short of 4π; the limit allows for it.
constexpr double kSprinkleOfPongAngleSlack = 1e-9;

// The angle in (−π, π] equal to `angle` modulo a turn.
double sprinkleOfPongSigned(double angle) {
    return angle > kSprinkleOfPongPi ? angle - 2 * kSprinkleOfPongPi : angle;
}

} // namespace

// ---- Building

bool SprinkleOfPongScene::initWithSize(CGSize size) {
    if (!BasePlayScene::initWithSize(size)) return false;
    takeSoundSettings(false);
    decodeUI();
    baseSetting();
    drawBackground();
    drawHead();
    drawContent();
    drawBottom();
    setScore(0);
    return true;
}

void SprinkleOfPongScene::decodeUI() {
    auto data = BaseGameSetSharedObject::instance()->resources(kLayoutName);
    if (!data) {
        TLOG_ERROR("[SprinkleOfPong] No layout resource: {}", kLayoutName);
        return;
    }
    bgInfo_ = UIInfo::infoWithData(*data, "play-bg");
    pongInfo_ = UIInfo::infoWithData(*data, "play-pong");
    racquetInfo_ = UIInfo::infoWithData(*data, "play-racquet");
    scoreInfo_ = UIInfo::infoWithData(*data, "play-score");
}

CGFloat SprinkleOfPongScene::fieldMeasure() const {
    return racquetInfo_ ? CGFloat(racquetInfo_->imageAdditionalInfo1()) : 0;
}

CGFloat SprinkleOfPongScene::pongWidth() const {
    return pongInfo_ ? pongInfo_->imageRect().size.width : 0;
}

CGSize SprinkleOfPongScene::racquetSize() const {
    return racquetInfo_ ? racquetInfo_->imageRect().size : CGSizeZero;
}

void SprinkleOfPongScene::baseSetting() {
    setFontName(kFontName);
    setType(kGameSetGameTypeSprinkleOfPong);
    physicsWorld().setContactDelegate(self());
    physicsWorld().setGravity(CGVector{0, 0});

    angle_ = kStartAngle;
    const double a = fieldMeasure();
    pongSpeed_ = 2 * a / kCrossDuration;
    // The time the ball takes for a × √2 / 3; with no field to cross, contacts are never too close.
    contactTimeThreshold_ = pongSpeed_ > 0 ? a * std::numbers::sqrt2 / pongSpeed_ / 3 : 0;
    tailColor_ = UIColor::colorWithWhite(1, kSprinkleOfPongTailAlpha);
    collisionSoundAction_ = SKAction::playSoundFileNamed(kCollisionSoundName, false);

    const double bw = pongWidth();
    tailLength_ = kSprinkleOfPongTailLengthFactor * bw;
    cellInterval_ = kTailCellInterval;
    tailCellWidth_ = kSprinkleOfPongCellWidthFactor * bw;
    tailCellHeight_ = kSprinkleOfPongCellHeightFactor * bw;
    tailCellNum_ = std::int64_t(tailLength_ / kTailCellInterval);
}

void SprinkleOfPongScene::drawBackground() {
    SKSpriteNodeGame::spriteNodeWithInfo(bgInfo_, shared_from_this());
}

void SprinkleOfPongScene::drawHead() {
    scoreLabel_ = SKLabelNodeGame::labelWithInfo(scoreInfo_, "0", shared_from_this());
    if (scoreLabel_) scoreLabel_->setFontName(fontName());
}

void SprinkleOfPongScene::drawContent() {
    drawPong();
    drawRacquet();
    drawPongBG();
}

void SprinkleOfPongScene::drawPong() {
    pongNode_ = SKSpriteNodeGame::spriteNodeWithInfo(pongInfo_, shared_from_this());
    if (!pongNode_) return;
    pongNode_->setZPosition(kSprinkleOfPongZ);
    auto body = SKPhysicsBody::bodyWithCircleOfRadius(pongNode_->size().width / 2);
    body->setDynamic(true);
    body->setAffectedByGravity(false);
    body->setAllowsRotation(true);
    body->setMass(1);
    body->setFriction(0.5);
    body->setRestitution(0);
    body->setLinearDamping(0);
    body->setCategoryBitMask(kPongCategory);
    body->setContactTestBitMask(kRacquetCategory);
    body->setCollisionBitMask(0);
    pongNode_->setPhysicsBody(body);

    circlePoint_ = pongNode_->position();
    beginPoint_ = circlePoint_;
    pongVelocity_ = CGVector{0, -pongSpeed_};
    // The ball rests at the centre, then moves straight down.
    pongNode_->runAction(
        SKAction::sequence({SKAction::waitForDuration(kRestDuration),
                            SKAction::runBlock(weakly(self(), [](SprinkleOfPongScene& scene) {
                                if (auto ball = scene.pongNode_; ball && ball->physicsBody())
                                    ball->physicsBody()->setVelocity(scene.pongVelocity_);
                            }))}));
}

CGPath SprinkleOfPongScene::pathWithInnerRadius(CGFloat innerRadius, CGFloat outerRadius, CGFloat angle) {
    // The engine's sector from 0 to the angle, turned to start at −angle/2 − π/2.
    const CGAffineTransform turn = CGAffineTransformMakeRotation(-angle / 2 - CGFloat(kSprinkleOfPongPi / 2));
    return CGPathCreateCopyByTransformingPath(
        TavikSectorNode::pathWithInnerRadius(innerRadius, outerRadius, angle), &turn);
}

void SprinkleOfPongScene::drawRacquet() {
    racquetNode_ = SKSpriteNodeGame::spriteNodeWithInfo(racquetInfo_, shared_from_this());
    if (!racquetNode_) return;
    racquetNode_->setPosition(circlePoint_);
    racquetNode_->setZPosition(kSprinkleOfPongZ);
    racquetNode_->setAnchorPoint(kSprinkleOfPongRacquetAnchor);

    const CGSize racquet = racquetSize();
    const CGFloat bw = pongWidth();
    const CGFloat r0 = racquet.width / 2 + fieldMeasure() - 1 - bw;
    const CGFloat r1 = r0 + racquet.height / 2;
    if (auto body = SKPhysicsBody::bodyWithPolygonFromPath(pathWithInnerRadius(r0, r1, kRacquetAngle))) {
        body->setDynamic(false);
        body->setAffectedByGravity(false);
        body->setAllowsRotation(false);
        body->setFriction(0.5);
        body->setRestitution(0);
        body->setLinearDamping(0);
        body->setAngularDamping(0);
        body->setMass(1);
        body->setCategoryBitMask(kRacquetCategory);
        body->setContactTestBitMask(kPongCategory);
        body->setCollisionBitMask(0);
        racquetNode_->setPhysicsBody(body);
    }
    turnRacquet();
}

void SprinkleOfPongScene::turnRacquet() {
    if (!racquetNode_) return;
    racquetNode_->runAction(
        SKAction::repeatActionForever(SKAction::rotateByAngle(CGFloat(angle_), kTurnDuration)));
}

void SprinkleOfPongScene::drawPongBG() {
    const CGFloat radius = fieldMeasure() + 2 * pongWidth() / 3 - racquetSize().height;
    pongBGNode_ = SKShapeNode::shapeNodeWithCircleOfRadius(radius);
    pongBGNode_->setPosition(circlePoint_);
    pongBGNode_->setLineWidth(0);
    addChild(pongBGNode_);
}

// ---- The tail

void SprinkleOfPongScene::didMoveToView(const std::shared_ptr<SKView>& view) {
    BasePlayScene::didMoveToView(view);
    // Shown again (after a screen over it), the scene keeps the tail it has.
    if (tailCells_.empty()) createTailFor(pongNode_);
}

void SprinkleOfPongScene::createTailFor(const std::shared_ptr<SKNode>& node) {
    if (!node) return;
    auto cell = SKShapeNode::shapeNodeWithRectOfSize(CGSizeMake(tailCellWidth_, tailCellHeight_));
    cell->setFillColor(tailColor_);
    cell->setStrokeColor(tailColor_);
    cell->setLineWidth(1);
    auto v = view();
    auto texture = v ? v->textureFromNode(cell) : nullptr;
    if (!texture) {
        TLOG_ERROR("no cell texture...");
        return;
    }

    tailCells_.clear();
    xPositionSequence_.clear();
    yPositionSequence_.clear();
    const CGPoint p = node->position();
    const auto n = tailCellNum_;
    for (std::int64_t i = 0; i < n; ++i) {
        auto sprite = SKSpriteNode::spriteNodeWithTexture(texture);
        sprite->setPosition(CGPointMake(p.x, p.y + kTailCellInterval * double(n - 1 - i)));
        sprite->setXScale(CGFloat(double(i) / double(n)));
        sprite->setYScale(CGFloat(double(i) / double(n)));
        addChild(sprite);
        tailCells_.push_back(sprite);
        xPositionSequence_.push_back(sprite->position().x);
        yPositionSequence_.push_back(sprite->position().y);
    }
    if (!tailCells_.empty()) tailCells_.back()->setHidden(true);
}

void SprinkleOfPongScene::adjustTail(const std::shared_ptr<SKNode>& node) {
    if (!node || tailCells_.empty()) return;
    const CGPoint p = node->position();
    xPositionSequence_.push_back(p.x);
    yPositionSequence_.push_back(p.y);
    cellInterval_ = kTailCellInterval;
    const auto n = std::int64_t(tailCells_.size());
    tailCells_.back()->setPosition(p);

    // Walk the path back from the ball, segment by segment, placing each cell m intervals along it.
    std::int64_t k = n - 2;
    double walked = 0;
    for (auto j = std::int64_t(xPositionSequence_.size()) - 2; j >= 0 && k >= 0; --j) {
        const auto uj = std::size_t(j);
        const CGPoint newer = CGPointMake(xPositionSequence_[uj + 1], yPositionSequence_[uj + 1]);
        const CGPoint d = CGPointMake(newer.x - xPositionSequence_[uj], newer.y - yPositionSequence_[uj]);
        const double len = std::hypot(d.x, d.y);
        for (; k >= 0; --k) {
            const double along = double(n - 1 - k) * cellInterval_;
            if (along > walked + len || len <= 0) break;
            const double t = (along - walked) / len;
            auto& cell = tailCells_[std::size_t(k)];
            cell->setPosition(CGPointMake(newer.x - d.x * t, newer.y - d.y * t));
            cell->setZRotation(GeometryMath::crossAngle(CGPointMake(0, -1), d));
        }
        if (k < 0) {
            // Every cell is placed: the points older than this segment are no longer needed.
            xPositionSequence_.erase(xPositionSequence_.begin(), xPositionSequence_.begin() + j);
            yPositionSequence_.erase(yPositionSequence_.begin(), yPositionSequence_.begin() + j);
            return;
        }
        walked += len;
    }
}

// ---- Play

void SprinkleOfPongScene::touchesBegan(const SKTouchSet& /*touches*/) {
    if (!racquetNode_) return;
    racquetNode_->removeAllActions();
    angle_ = -angle_;
    turnRacquet();
}

void SprinkleOfPongScene::update(double currentTime) {
    currentTime_ = currentTime;
    if (!startTime_) startTime_ = currentTime;
    if (pongNode_ && isOutsideField(pongNode_->position())) onGameOver();
}

bool SprinkleOfPongScene::isOutsideField(CGPoint point) const {
    const double reach = kFieldExtent * fieldMeasure();
    return point.x > size().width || point.x < 0 || point.y > circlePoint_.y + reach ||
           point.y < circlePoint_.y - reach;
}

void SprinkleOfPongScene::didSimulatePhysics() {
    adjustTail(pongNode_);
}

bool SprinkleOfPongScene::isInsideInnerCircle(CGPoint point) const {
    return pongBGNode_ && CGRectContainsPoint(pongBGNode_->frame(), point);
}

void SprinkleOfPongScene::didBeginContact(const std::shared_ptr<SKPhysicsContact>& contact) {
    if (!contact || runEnded()) return;
    const double dt = currentTime_ - lastContactTime_;
    TLOG_INFO("cotact time delta, {} - {} = {}", currentTime_, lastContactTime_, dt);
    // Still touching, or touching twice in one pass: not another hit.
    if (dt < contactTimeThreshold_) return;
    lastContactTime_ = currentTime_;
    if (pongNode_ && isInsideInnerCircle(pongNode_->position()))
        onHit(*contact);
    else
        onMiss();
}

void SprinkleOfPongScene::onHit(const SKPhysicsContact& contact) {
    playSound(collisionSoundAction_);
    const CGVector v = calculateReflactDirection(contact);
    pongVelocity_ = v;
    beginPoint_ = contact.contactPoint();
    if (pongNode_ && pongNode_->physicsBody()) pongNode_->physicsBody()->setVelocity(v);
    setScore(score() + 1);
    if (scoreLabel_) scoreLabel_->setText(fmt::format("{}", score()));
    // Takes effect at the next reversal.
    if (std::fabs(angle_) < kMaxAngle - kSprinkleOfPongAngleSlack)
        angle_ += angle_ < 0 ? -kAngleStep : kAngleStep;
}

void SprinkleOfPongScene::onMiss() {
    missed_ = true;
    if (racquetNode_) racquetNode_->setPhysicsBody(nullptr);
    runAction(SKAction::sequence({SKAction::waitForDuration(kMissDelay),
                                  SKAction::runBlock(weakly(self(), &SprinkleOfPongScene::onGameOver))}));
}

CGVector SprinkleOfPongScene::calculateReflactDirection(const SKPhysicsContact& contact) {
    const CGPoint c = contact.contactPoint();
    const CGPoint v = CGPointMake(pongVelocity_.dx, pongVelocity_.dy);
    const CGPoint n = CGPointMake(c.x - circlePoint_.x, c.y - circlePoint_.y);
    const double s = GeometryMath::areaForPointA(beginPoint_, c, circlePoint_);
    // The direction the ball came from.
    const double beta = GeometryMath::crossAngle(CGPointMake(1, 0), CGPointMake(-v.x, -v.y));

    // θ is the angle between the path and the radius at the contact, taken the short way: on a path
    // along a radius (s = 0, as the first flight is) a contact a rounding error to one side would
    // otherwise read as nearly a full turn. The mirror direction is the same modulo a turn.
    double theta = 0;
    double mirror = 0;
    if (s < 0) {
        theta = sprinkleOfPongSigned(GeometryMath::crossAngle(v, n));
        mirror = beta + 2 * theta;
    } else {
        theta = sprinkleOfPongSigned(GeometryMath::crossAngle(n, v));
        mirror = beta - 2 * theta;
    }

    // A random deflection along the racquet's turn: one of two ranges, by the path's side and the turn.
    const bool clockwise = angle_ < 0;
    const double mu = std::min(kSprinkleOfPongPi / 4 - theta, kSprinkleOfPongPi / 12);
    double x = 0;
    if ((s < 0) == clockwise) {
        x = Probability::randomFloatWithMin(mu / 2, mu);
        // Past 45° the range turns negative: the deflection is μ itself.
        if (mu < 0) x = mu;
    } else {
        x = Probability::randomFloatWithMin(kSprinkleOfPongPi / 24, kSprinkleOfPongPi / 12);
    }
    const double phi = clockwise ? mirror + x : mirror - x;
    return CGVector{pongSpeed_ * std::cos(phi), pongSpeed_ * std::sin(phi)};
}

void SprinkleOfPongScene::onGameOver() {
    // The ball outside the field on many frames, and the miss's delayed call: the game ends once.
    if (!endRun()) return;
    keepBestScore();
    showOverScene();
}
