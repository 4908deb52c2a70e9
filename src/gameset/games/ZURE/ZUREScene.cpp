#include "gameset/games/ZURE/ZUREScene.h"

#include <algorithm>
#include <numbers>

#include <fmt/format.h>

#include "engine/Probability.h"
#include "engine/SKLabelNode+Game.h"
#include "engine/SKSpriteNode+Game.h"
#include "engine/TavikAction.h"
#include "foundation/UIDeviceHardware.h"
#include "foundation/UIInfo.h"
#include "gameset/BaseGameSetSharedObject.h"
#include "gameset/games/PenFruit/PenFruit.h"
#include "platform/core/Log.h"
#include "platform/core/Weakly.h"
#include "platform/sprite/SKAction.h"
#include "platform/sprite/SKLabelNode.h"
#include "platform/sprite/SKPhysicsBody.h"
#include "platform/sprite/SKPhysicsContact.h"
#include "platform/sprite/SKPhysicsWorld.h"
#include "platform/sprite/SKSpriteNode.h"
#include "platform/sprite/SKTexture.h"
#include "platform/ui/UIScreen.h"

namespace {

// The iPad's motions are timed for its wider screen: the phone's times scaled by its width over this many
// points.
constexpr double kZUREPadReferenceWidth = 667;
// The time base of the motions at the start, before the first speed-up, and the floor it never goes below
// (both times the screen rate).
constexpr double kZUREStartDuration = 1.3;
constexpr double kZUREShortestDuration = 0.8;
// Taken off the time base each time a fruit is drawn at a multiple of ten (not scaled on the iPad).
constexpr double kZURESpeedStep = 0.15;
// The sweep's legs are drawn in [d - this, d).
constexpr double kZURESweepSpread = 0.3;
// A lap of a path motion takes the time base plus this.
constexpr double kZURELapExtra = 0.5;

} // namespace

// ---- The motions' paths

CGPath ZUREScene::loopPath(CGPoint start, CGSize sceneSize) {
    const double x = start.x, y = start.y, w = sceneSize.width;
    CGMutablePath path = CGPathCreateMutable();
    CGPathMoveToPoint(path, nullptr, x, y);
    CGPathAddCurveToPoint(path, nullptr, x, 1.4 * y, w - x, 0.7 * y, w - x, y);
    CGPathAddCurveToPoint(path, nullptr, w - x, 1.4 * y, x, 0.7 * y, x, y);
    CGPathCloseSubpath(path);
    return path;
}

CGPath ZUREScene::circlePath(CGSize sceneSize) {
    const double w = sceneSize.width, h = sceneSize.height;
    CGMutablePath path = CGPathCreateMutable();
    // From the top through decreasing angles: clockwise on screen.
    CGPathAddArc(path, nullptr, 0.5 * w, 0.65 * h, 0.25 * w, std::numbers::pi / 2, -3 * std::numbers::pi / 2,
                 true);
    return path;
}

CGPath ZUREScene::archesPath(CGPoint start, CGSize sceneSize, double height) {
    const double x = start.x, y = start.y, w = sceneSize.width;
    CGMutablePath path = CGPathCreateMutable();
    CGPathMoveToPoint(path, nullptr, x, y);
    CGPathAddQuadCurveToPoint(path, nullptr, 0.5 * w, y + height, w - x, y);
    CGPathAddQuadCurveToPoint(path, nullptr, 0.5 * w, y + 2 * height, x, y);
    CGPathCloseSubpath(path);
    return path;
}

// ---- Building

bool ZUREScene::initWithSize(CGSize size) {
    if (!BasePlayScene::initWithSize(size)) return false;
    takeSoundSettings(true);
    setScore(0);

    decodeUI();
    baseSetting();
    drawBackground();
    drawHead();
    drawContent();
    return true;
}

void ZUREScene::decodeUI() {
    auto data = BaseGameSetSharedObject::instance()->resources(kLayoutName);
    if (!data) {
        TLOG_ERROR("[ZUREScene] No layout resource: {}", kLayoutName);
        return;
    }
    bgInfo_ = UIInfo::infoWithData(*data, "play-bg");
    penInfo_ = UIInfo::infoWithData(*data, "play-mode0-pen");
    applePenInfo_ = UIInfo::infoWithData(*data, "play-mode0-over-apple");
    zododozuvEdoInfo_ = UIInfo::infoWithData(*data, "play-mode0-over-pineapple");
    scoreInfo_ = UIInfo::infoWithData(*data, "play-level");
}

void ZUREScene::baseSetting() {
    screenRate_ =
        UIDeviceHardware::isPad() ? UIScreen::mainScreen().bounds().size.width / kZUREPadReferenceWidth : 1;
    actionDuration_ = kZUREStartDuration * screenRate_;
    physicsWorld().setContactDelegate(self());
    setType(kGameSetGameTypeZURE);
    setFontName(kFontName);
    penTextures_ = PenFruit::textures(PenFruit::randomPenImageNames());
}

void ZUREScene::drawBackground() {
    // Below the fruits, so that a pen stuck behind a fruit (z -1 in it) still shows.
    if (auto background = SKSpriteNodeGame::spriteNodeWithInfo(bgInfo_, selfScene()))
        background->setZPosition(-1);
}

void ZUREScene::drawHead() {
    scoreLabel_ = SKLabelNodeGame::labelNodeWithInfo(scoreInfo_, "0", selfScene());
    if (scoreLabel_) scoreLabel_->setFontName(fontName());
}

void ZUREScene::drawContent() {
    drawApple();
    drawPen();
}

// ---- Pens and fruits

void ZUREScene::drawPen() {
    penNode_ = PenFruit::drawPen(penInfo_, selfScene(), penTextures_);
    if (!penNode_ || penTextures_.empty()) return;
    penNode_->setPhysicsBody(PenFruit::penOutlineBody(*penNode_, penTextures_.front(), kFruitCategory));
}

std::shared_ptr<SKSpriteNode> ZUREScene::drawPenToNode(const std::shared_ptr<SKNode>& parent) {
    // Not placed by the record: the parent is a scaled fruit, and the caller puts the pen where it struck.
    auto pen = std::make_shared<SKSpriteNode>();
    if (!parent || !SKSpriteNodeGame::initWithInfo(*pen, penInfo_, false)) return nullptr;
    parent->addChild(pen);
    return pen;
}

ZUREScene::Info ZUREScene::randomAppleInfo() {
    appleTextures_ =
        PenFruit::fruitTextures(showApple_, PenFruit::kZUREPineapplePictures, PenFruit::kZUREApplePictures);
    auto data = BaseGameSetSharedObject::instance()->resources(kLayoutName);
    if (!data) return nullptr;
    return UIInfo::infoWithData(*data, showApple_ ? "play-mode0-apple" : "play-mode0-pineapple");
}

void ZUREScene::drawApple() {
    appleInfo_ = randomAppleInfo();
    auto fruit = SKSpriteNodeGame::spriteNodeWithInfo(appleInfo_, selfScene());
    if (!fruit) return;
    fruit->setScale(0.9);
    fruit->setName(kAppleName);
    const double h = size().height;
    fruit->setPosition(CGPointMake(kFruitStartX, Probability::randomFloatWithMin(0.45 * h, 0.7 * h)));

    auto body =
        SKPhysicsBody::bodyWithRectangleOfSize(CGSizeMake(fruit->size().width, 0.5 * fruit->size().height));
    body->setDynamic(false);
    body->setAffectedByGravity(false);
    body->setCategoryBitMask(kFruitCategory);
    body->setCollisionBitMask(0);
    body->setContactTestBitMask(kPenCategory);
    fruit->setPhysicsBody(body);

    appleNode_ = fruit;
    runMoveAction(fruit);
}

// ---- Motions

void ZUREScene::runMoveAction(const std::shared_ptr<SKSpriteNode>& fruit) {
    // Checked only here, when a fruit is drawn: a score that jumps over a multiple of ten skips that step.
    if (score() % 10 == 0)
        actionDuration_ = std::max(actionDuration_ - kZURESpeedStep, kZUREShortestDuration * screenRate_);
    switch (Probability::randomInteger(8)) {
    case 0:
        moveByPath3(fruit);
        break;
    case 1:
        moveByPath(fruit);
        break;
    case 2:
        moveByPath2(fruit);
        break;
    default:
        moveByAction(fruit);
        break;
    }
}

void ZUREScene::moveByAction(const std::shared_ptr<SKSpriteNode>& fruit) {
    motion_ = Motion::Sweep;
    const double d = actionDuration_;
    sweepOut_ = Probability::randomFloatWithMin(d - kZURESweepSpread, d);
    sweepBack_ = score() > 30 ? Probability::randomFloatWithMin(d - kZURESweepSpread, d) : sweepOut_;
    // Between x and W - x, so between kFruitStartX and the mirror place.
    const double across = size().width - 2 * fruit->position().x;
    auto out = SKAction::moveByX(across, 0, sweepOut_);
    out->setTimingMode(SKActionTimingMode::EaseInEaseOut);
    auto back = SKAction::moveByX(-across, 0, sweepBack_);
    back->setTimingMode(SKActionTimingMode::EaseInEaseOut);
    fruit->runAction(SKAction::repeatActionForever(SKAction::sequence({out, back})));
}

void ZUREScene::runLap(const std::shared_ptr<SKSpriteNode>& fruit, const CGPath& path) {
    fruit->runAction(SKAction::repeatActionForever(
        SKAction::followPath(path, false, false, actionDuration_ + kZURELapExtra)));
}

void ZUREScene::moveByPath(const std::shared_ptr<SKSpriteNode>& fruit) {
    motion_ = Motion::Loop;
    runLap(fruit, loopPath(fruit->position(), size()));
}

void ZUREScene::moveByPath2(const std::shared_ptr<SKSpriteNode>& fruit) {
    motion_ = Motion::Circle;
    const CGSize s = size();
    fruit->setPosition(CGPointMake(0.5 * s.width, 0.65 * s.height + 0.25 * s.width));
    runLap(fruit, circlePath(s));
}

void ZUREScene::moveByPath3(const std::shared_ptr<SKSpriteNode>& fruit) {
    motion_ = Motion::Arches;
    runLap(fruit, archesPath(fruit->position(), size(), fruit->size().height));
}

// ---- Play

void ZUREScene::touchesBegan(const SKTouchSet& /*touches*/) {
    throwPen();
}

void ZUREScene::throwPen() {
    if (!penNode_) return;
    // Moves add up: a second touch while the pen flies speeds it up.
    penNode_->runAction(SKAction::sequence({SKAction::moveByX(0, size().height, kThrowDuration),
                                            SKAction::runBlock(weakly(self(), &ZUREScene::missed))}));
}

void ZUREScene::missed() {
    PenFruit::playSoundUnlessOffline(*this, BaseGameSetSharedObject::instance()->zureFailSoundAction());
    // The fruit the pen missed, not one still flying off after an earlier hit.
    if (appleNode_ && !appleTextures_.empty()) appleNode_->setTexture(appleTextures_.back());
    // Every move that ends shows the miss, but the game ends once.
    if (missed_) return;
    missed_ = true;
    runAction(SKAction::sequence(
        {SKAction::waitForDuration(kMissDelay), SKAction::runBlock(weakly(self(), &ZUREScene::fail))}));
}

void ZUREScene::fail() {
    showOverScene();
}

void ZUREScene::didBeginContact(const std::shared_ptr<SKPhysicsContact>& contact) {
    if (!contact->bodyA() || !contact->bodyB()) return;
    if ((contact->bodyA()->categoryBitMask() | contact->bodyB()->categoryBitMask()) !=
        (kPenCategory | kFruitCategory))
        return;
    contactWithApple(contact);
}

void ZUREScene::contactWithApple(const std::shared_ptr<SKPhysicsContact>& contact) {
    const bool aIsFruit = contact->bodyA()->categoryBitMask() == kFruitCategory;
    auto fruit =
        std::dynamic_pointer_cast<SKSpriteNode>((aIsFruit ? contact->bodyA() : contact->bodyB())->node());
    auto pen =
        std::dynamic_pointer_cast<SKSpriteNode>((aIsFruit ? contact->bodyB() : contact->bodyA())->node());
    if (!fruit || !pen) return;
    const CGVector normal = contact->contactNormal();
    TLOG_INFO("{:f} {:f}", normal.dx, normal.dy);
    // A touch on the fruit's side is no hit: the pen flies on.
    if (normal.dy == 0) return;

    const CGPoint point = contact->contactPoint();
    addEmitterNode(point);
    pen->setPhysicsBody(nullptr);
    fruit->setPhysicsBody(nullptr);
    // The pen's flight stops here, and its miss with it.
    pen->removeAllActions();
    fruit->removeAllActions();
    auto shared = BaseGameSetSharedObject::instance();
    playSound(shared->zureHitSoundAction());

    if (auto stuck = drawPenToNode(fruit)) {
        stuck->setZPosition(-1);
        if (auto parent = pen->parent())
            stuck->setPosition(fruit->convertPointFromNode(pen->position(), *parent));
    }

    const double offCentre = pen->position().x - fruit->position().x;
    if (offCentre > -kCentreBand && offCentre < kCentreBand) {
        setScore(score() + 2);
        updateScore(score());
        showAddingScore(2, point);
        PenFruit::playSoundUnlessOffline(*this, showApple_ ? shared->zureAppleSoundAction()
                                                           : shared->zurePineappleSoundAction());
    } else {
        setScore(score() + 1);
        updateScore(score());
        showAddingScore(1, point);
    }
    pen->removeFromParent();
    pass(fruit);
}

void ZUREScene::pass(const std::shared_ptr<SKSpriteNode>& fruit) {
    if (!appleTextures_.empty()) fruit->setTexture(appleTextures_.front());
    showApple_ = !showApple_;
    drawPen();
    drawApple();

    // The hit fruit spins off: up a little, then down past the bottom edge, shrinking.
    const double width = fruit->size().width;
    auto up = SKAction::moveByX(0, 2 * width, 0.3);
    up->setTimingMode(SKActionTimingMode::EaseOut);
    auto down = SKAction::moveByX(0, 2 * width - size().height, 0.8);
    down->setTimingMode(SKActionTimingMode::EaseIn);
    fruit->runAction(
        SKAction::sequence({SKAction::group({SKAction::rotateByAngle(3 * std::numbers::pi, 1.1),
                                             SKAction::sequence({up, down}), SKAction::scaleTo(0.7, 0.3)}),
                            SKAction::removeFromParent()}));
}

void ZUREScene::updateScore(std::int64_t value) {
    if (!scoreLabel_) return;
    scoreLabel_->setText(fmt::format("{}", value));
    TavikAction::struggle(scoreLabel_);
}

void ZUREScene::showAddingScore(std::int64_t points, CGPoint position) {
    auto label = SKLabelNodeGame::labelNodeWithInfo(scoreInfo_, fmt::format("+{}", points), selfScene());
    if (!label) return;
    label->setFontName(fontName());
    label->setPosition(position);
    const double rise = scoreInfo_->imageRect().size.width;
    label->runAction(SKAction::sequence(
        {SKAction::group({SKAction::moveByX(0, rise, 0.8), SKAction::fadeOutWithDuration(0.8)}),
         SKAction::removeFromParent()}));
}

void ZUREScene::addEmitterNode(CGPoint point) {
    PenFruit::addEmitterNode(selfScene(), point);
}

std::shared_ptr<SKTexture> ZUREScene::passAppleTexture() const {
    const Info& info = showApple_ ? applePenInfo_ : zododozuvEdoInfo_;
    if (!info || !info->imageName()) return nullptr;
    return SKTexture::textureWithImageNamed(*info->imageName());
}

void ZUREScene::willMoveFromView(const std::shared_ptr<SKView>& view) {
    BasePlayScene::willMoveFromView(view);
    for (const auto& child : children())
        child->removeAllActions();
}
