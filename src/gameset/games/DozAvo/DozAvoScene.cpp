/*
 * Runs a two-lane-pair dodging game by scrolling one layer of items down past two cars that keep
 * their height on the screen. initWithSize builds the layer, the cars and the first pair of items,
 * and the hint's button sets gameStart_, which lets update move the layer and changeLane react.
 * Each frame sets the speed from the score, scrolls, adds items above and looks for circles that
 * have slipped by, while physics contacts arrive through didBeginContact. Both routes to the end
 * pass through endRun(), so one of them wins and a single delayed onGameOver follows.
 */
#include "gameset/games/DozAvo/DozAvoScene.h"

#include <numbers>
#include <vector>

#include <fmt/format.h>

#include "ads/TavikAD.h"
#include "engine/Probability.h"
#include "engine/QTNAudio.h"
#include "engine/SKLabelNode+Game.h"
#include "engine/SKSpriteNode+Game.h"
#include "engine/TavikAlertNode.h"
#include "engine/TavikSpriteNode.h"
#include "foundation/UIInfo.h"
#include "gameset/BaseGameSetSharedObject.h"
#include "platform/core/Log.h"
#include "platform/core/Weakly.h"
#include "platform/sprite/SKAction.h"
#include "platform/sprite/SKEmitterNode.h"
#include "platform/sprite/SKLabelNode.h"
#include "platform/sprite/SKPhysicsBody.h"
#include "platform/sprite/SKPhysicsContact.h"
#include "platform/sprite/SKPhysicsWorld.h"
#include "platform/sprite/SKSpriteNode.h"
#include "platform/sprite/SKTexture.h"
#include "platform/sprite/SKView.h"
#include "platform/ui/UIScreen.h"

namespace {

// Lanes and item columns: a grid of four a row; the left half holds 0 and 1, the right 2 and 3.
constexpr long kDozAvoColumns = 4;
// The car's body is its sprite less these fractions of its width (the wheels and the rounded ends).
constexpr double kDozAvoCarWidthCut = 15.0 / 62;
constexpr double kDozAvoCarHeightCut = 10.0 / 31;
// An item's body is its sprite less this fraction of its width (the soft edge of the picture).
constexpr double kDozAvoItemCut = 3.0 / 14;
// The tilt of a lane change (radians), its move, and the tilt's way there and back (seconds).
constexpr double kDozAvoTilt = std::numbers::pi / 6;
constexpr double kDozAvoLaneMove = 0.2;
constexpr double kDozAvoTiltOut = 0.15;
// The tilt takes 0.15 + 0.075 = 0.225 s in all, slightly longer than the 0.2 s move, so the car
// straightens just after it reaches its lane.
constexpr double kDozAvoTiltBack = 0.075;
// The exhaust trail's square and its colours.
constexpr double kDozAvoExhaustSide = 15;
constexpr double kDozAvoExhaustGap = 10;
const UIColor kDozAvoRed(0.93359375, 0.21875, 0.38671875, 1);
const UIColor kDozAvoBlue(0, 0.6640625, 0.73828125, 1);
// A missed circle's blink (seconds a step, and its low alpha).
constexpr double kDozAvoBlinkStep = 0.2;
constexpr double kDozAvoBlinkAlpha = 0.4;
// How long a burst stays before it removes itself (seconds).
constexpr double kDozAvoBurstLife = 10;

CGRect dozAvoScreenBounds() {
    return UIScreen::mainScreen().bounds();
}

// Contacts need at least one dynamic body, so both kinds are dynamic. Gravity and physics rotation
// are off because the layer's scrolling and the lane actions alone decide where things are and how
// they tilt.
void dozAvoStillBody(SKPhysicsBody& body) {
    body.setDynamic(true);
    body.setAffectedByGravity(false);
    body.setAllowsRotation(false);
}

} // namespace

// ---- Building

bool DozAvoScene::initWithSize(CGSize size) {
    if (!BasePlayScene::initWithSize(size)) return false;
    takeSoundSettings(true);
    if (musicEnabled()) QTNAudio::sharedInstance().playBackgroundMusic(kMusic);
    setScore(0);
    setFontName("");
    setType(kGameSetGameTypeDozAvo);
    lastHeight_ = dozAvoScreenBounds().size.height;
    currentSpeed_ = kStartSpeed;

    decodeUI();
    drawBackground();
    drawHead();
    drawContent();
    showHint();
    return true;
}

void DozAvoScene::decodeUI() {
    auto data = BaseGameSetSharedObject::instance()->resources(kLayoutName);
    if (!data) {
        TLOG_ERROR("[DozAvoScene] No layout resource: {}", kLayoutName);
        // The records stay null here and building goes on; columnFrame answers a null record with
        // an empty rectangle.
        return;
    }
    bgInfo_ = UIInfo::infoWithData(*data, "play-bg");
    carInfo_ = UIInfo::infoWithData(*data, "play-car");
    obstacleInfo_ = UIInfo::infoWithData(*data, "play-obstacle");
    scoreInfo_ = UIInfo::infoWithData(*data, "play-score");
    hintBGInfo_ = UIInfo::infoWithData(*data, "play-hint");
    hintPlayInfo_ = UIInfo::infoWithData(*data, "play");
}

void DozAvoScene::drawBackground() {
    SKSpriteNodeGame::spriteNodeWithInfo(bgInfo_, selfScene());
    bgLayer_ = std::make_shared<SKNode>();
    bgLayer_->setZPosition(0);
    addChild(bgLayer_);
    // The scene itself receives the contacts; without this line didBeginContact is not called, so
    // nothing scores and no obstacle ends the run.
    physicsWorld().setContactDelegate(self());
}

void DozAvoScene::drawHead() {
    scoreLabel_ = SKLabelNodeGame::labelWithInfo(scoreInfo_, fmt::format("{}", score()), selfScene());
    if (!scoreLabel_) return;
    scoreLabel_->setZPosition(2);
    scoreLabel_->setFontName(fontName());
}

void DozAvoScene::drawContent() {
    drawCar();
    drawObstacle();
}

// ---- The hint

void DozAvoScene::showHint() {
    auto alert = TavikAlertNode::alertWithBGInfo(hintBGInfo_, selfScene(), self());
    if (!alert) return;
    alert->setName(kHintName);
    if (auto play = alert->addButtonWithInfo(hintPlayInfo_)) play->addTarget(self(), &DozAvoScene::gameStart);
    addTopTarget(alert);
}

void DozAvoScene::gameStart(const Node& button) {
    playClickSound();
    if (auto play = std::dynamic_pointer_cast<TavikSpriteNode>(button)) {
        if (auto effect = play->clickAction()) play->runAction(effect);
    }
    // Until this is set, update does not scroll and changeLane ignores touches, so the road stands
    // still behind the hint.
    gameStart_ = true;
    closeAlert();
}

// ---- Cars

void DozAvoScene::drawCar() {
    drawRedCar();
    drawBlueCar();
}

// Layout frames count y downwards while the scene counts it upwards, hence the subtraction. On a
// screen 800 high, a frame centred at y 700 with 50 kept for the banner gives 800 - 700 + 50 =
// 150.
CGPoint DozAvoScene::getPointWithCGRect(CGRect frame) const {
    const double height = dozAvoScreenBounds().size.height;
    return CGPointMake(CGRectGetMidX(frame),
                       height - CGRectGetMidY(frame) + TavikAD::bannerADHeightConsiderPay());
}

CGRect DozAvoScene::columnFrame(const ConstInfo& info, long index) {
    return info ? info->getIconFrame(index, kDozAvoColumns, false) : CGRectZero;
}

// Builds the invisible touch area for one half, then the car on it. The half is stored before the
// car is made, so it exists even when nullptr is returned for the car. Both nodes call the same
// lane change, because the car lies over its half and would otherwise take the touch itself.
std::shared_ptr<TavikSpriteNode> DozAvoScene::drawCarWithImage(const std::string& image, long startLane,
                                                               long leftLane, long rightLane, bool red) {
    const CGRect screen = dozAvoScreenBounds();
    auto half = std::make_shared<TavikSpriteNode>();
    half->setColor(UIColor::clearColor());
    half->setSize(CGSizeMake(screen.size.width / 2, screen.size.height));
    // Both halves sit at the origin and the anchor does the shifting: an x anchor of -1 moves the
    // sprite right by its own width. On a screen 400 wide the red half covers 0 to 200 and the
    // blue one 200 to 400.
    half->setAnchorPoint(red ? CGPointMake(0, 0) : CGPointMake(-1, 0));
    half->setPosition(CGPointZero);
    half->setUserInteractionEnabled(true);
    if (red) {
        half->addTarget(self(), &DozAvoScene::changeRedLane);
        redHalf_ = half;
    } else {
        half->addTarget(self(), &DozAvoScene::changeBlueLane);
        blueHalf_ = half;
    }
    addChild(half);

    // A fresh record is made for each car, since carInfo_ describes the whole grid and is read
    // again for the other lanes.
    auto info = std::make_shared<UIInfo>();
    info->setImageName(image);
    info->setImageRect(columnFrame(carInfo_, startLane));
    auto car = TavikSpriteNode::nodeWithInfo(info, selfScene());
    if (!car) return nullptr;
    if (red) {
        car->addTarget(self(), &DozAvoScene::changeRedLane);
    } else {
        car->addTarget(self(), &DozAvoScene::changeBlueLane);
    }
    car->setZPosition(2);
    car->setPosition(getPointWithCGRect(columnFrame(carInfo_, startLane)));
    // Both lane centres are worked out once and kept as strings; changeLane parses them back and
    // needs no layout record.
    car->userData()[kLeftKey] =
        Value(NSStringFromCGPoint(getPointWithCGRect(columnFrame(carInfo_, leftLane))));
    car->userData()[kRightKey] =
        Value(NSStringFromCGPoint(getPointWithCGRect(columnFrame(carInfo_, rightLane))));
    // Red starts in lane 0, which is its left lane, so this is true; blue starts in lane 3 with 2
    // as its left lane, so it is false. Both cars begin in the outer lanes.
    car->userData()[kIsLeftKey] = Value(startLane == leftLane);
    initCarPhysicsBoby(car);
    return car;
}

void DozAvoScene::drawRedCar() {
    redCar_ = drawCarWithImage("two-car-play-car-red.png", 0, 0, 1, true);
}

void DozAvoScene::drawBlueCar() {
    blueCar_ = drawCarWithImage("two-car-play-car-blue.png", 3, 2, 3, false);
}

// Both cuts are taken from the width, the height's too: a sprite 62 wide and 100 high gets a body
// of 62 - 15 = 47 by 100 - 20 = 80.
void DozAvoScene::initCarPhysicsBoby(const std::shared_ptr<SKSpriteNode>& car) {
    const CGSize s = car->size();
    auto body = SKPhysicsBody::bodyWithRectangleOfSize(
        CGSizeMake(s.width - kDozAvoCarWidthCut * s.width, s.height - kDozAvoCarHeightCut * s.width));
    dozAvoStillBody(*body);
    body->setCategoryBitMask(kCarCategory);
    body->setContactTestBitMask(kItemCategory);
    body->setCollisionBitMask(kCarCategory);
    car->setPhysicsBody(body);
}

// Rendering the coloured square into a texture needs a view, which is why this runs from
// didMoveToView and not while the scene is built.
void DozAvoScene::carEffectOnNode(const std::shared_ptr<SKSpriteNode>& car) {
    auto view = this->view();
    if (!car || !view) return;
    auto square = SKSpriteNode::spriteNodeWithColor(car == redCar_ ? kDozAvoRed : kDozAvoBlue,
                                                    CGSizeMake(kDozAvoExhaustSide, kDozAvoExhaustSide));
    auto emitter = SKEmitterNode::emitterNode();
    emitter->setParticleTexture(view->textureFromNode(square));
    emitter->setParticleBirthRate(15);
    // Zero means no limit, so the trail keeps going as long as the emitter exists.
    emitter->setNumParticlesToEmit(0);
    emitter->setEmissionAngle(-std::numbers::pi / 2);
    emitter->setEmissionAngleRange(0);
    emitter->setParticleSpeed(100);
    emitter->setParticleSpeedRange(80);
    emitter->setParticleLifetime(2);
    emitter->setParticleLifetimeRange(0.3);
    emitter->setParticleScale(0.8);
    emitter->setParticleScaleRange(0.8);
    emitter->setParticleScaleSpeed(-1);
    emitter->setParticleAlpha(0.9);
    emitter->setParticleAlphaRange(0.9);
    emitter->setParticleAlphaSpeed(-1);
    emitter->setParticleRotationSpeed(std::numbers::pi);
    emitter->setParticlePositionRange(CGVectorMake(25, 0));
    // The emitter is a child of the car, so it follows lane changes and tilts. Its position is
    // measured from the car's centre: for a car 100 high it is -50 - 10 = -60, just behind the
    // rear edge.
    emitter->setPosition(CGPointMake(0, -car->size().height / 2 - kDozAvoExhaustGap));
    car->addChild(emitter);
}

// ---- Falling items

void DozAvoScene::drawObstacle() {
    // Drawn as separate statements: the order of the draws is the game's.
    const double a = Probability::randomFloatWithMin(320, 200);
    drawLeftObstacleWithYOffset(lastHeight_ + a);
    const double b = Probability::randomFloatWithMin(110, 70);
    drawRightObstacleWithYOffset(lastHeight_ + a + b);
    lastHeight_ += a + b;
}

void DozAvoScene::drawLeftObstacleWithYOffset(double y) {
    drawObstacleWithYOffset(y, false);
}

void DozAvoScene::drawRightObstacleWithYOffset(double y) {
    drawObstacleWithYOffset(y, true);
}

// Kind and lane are drawn independently, each with ratio 0.5. A circle on the right with first
// false uses two-car-play-circle-blue.png and column 2 + 1 = 3; an obstacle on the left with first
// true uses column 0.
void DozAvoScene::drawObstacleWithYOffset(double y, bool right) {
    const bool award = Probability::randomRatio(0.5);
    const bool first = Probability::randomRatio(0.5);
    const char* colour = right ? "blue" : "red";
    const std::string image = fmt::format("two-car-play-{}-{}.png", award ? "circle" : "obstacle", colour);
    const long column = (right ? 2 : 0) + (first ? 0 : 1);

    auto info = std::make_shared<UIInfo>();
    info->setImageName(image);
    info->setImageRect(columnFrame(obstacleInfo_, column));
    auto item = SKSpriteNodeGame::spriteNodeWithInfo(info, bgLayer_);
    if (!item) return;
    // The record supplies the x of the column; only the height is replaced.
    item->setPosition(CGPointMake(item->position().x, y));
    // This must be set before initObstaclePhysicsBoby, which reads it through isAward to choose a
    // round or a square body.
    item->userData()[kIsAwardKey] = Value(award);
    item->userData()[kImageNameKey] = Value(image);
    item->setName(kItemName);
    initObstaclePhysicsBoby(item);
}

// A sprite 42 wide loses 9 and leaves 33: a circle of radius 16.5, or a square of 33 by 33.
void DozAvoScene::initObstaclePhysicsBoby(const std::shared_ptr<SKSpriteNode>& item) {
    const double side = item->size().width - kDozAvoItemCut * item->size().width;
    auto body = isAward(*item) ? SKPhysicsBody::bodyWithCircleOfRadius(side / 2)
                               : SKPhysicsBody::bodyWithRectangleOfSize(CGSizeMake(side, side));
    dozAvoStillBody(*body);
    body->setCategoryBitMask(kItemCategory);
    body->setContactTestBitMask(kCarCategory);
    body->setCollisionBitMask(kItemCategory);
    item->setPhysicsBody(body);
}

bool DozAvoScene::isLeft(const SKNode& car) {
    const auto it = car.userData().find(kIsLeftKey);
    return it != car.userData().end() && it->second.asBool();
}

bool DozAvoScene::isAward(const SKNode& item) {
    const auto it = item.userData().find(kIsAwardKey);
    return it != item.userData().end() && it->second.asBool();
}

// ---- Lanes

void DozAvoScene::changeRedLane() {
    changeLane(redCar_);
}

void DozAvoScene::changeBlueLane() {
    changeLane(blueCar_);
}

// The flag flips as soon as the move starts, not when it ends, so a second touch during the move
// sends the car back to the lane it left. The targets are absolute points and angles, so repeated
// touches do not build up an offset.
void DozAvoScene::changeLane(const std::shared_ptr<TavikSpriteNode>& car) {
    if (!car || !gameStart_ || runEnded()) return;
    const bool left = isLeft(*car);
    const auto target = car->userData().find(left ? kRightKey : kLeftKey);
    if (target == car->userData().end()) return;
    // Positive angles turn anticlockwise, so a move to the right tilts by a negative angle and a
    // move to the left by a positive one.
    const double angle = left ? -kDozAvoTilt : kDozAvoTilt;
    car->runAction(SKAction::group({
        SKAction::moveTo(CGPointFromString(target->second.asString()), kDozAvoLaneMove),
        SKAction::sequence(
            {SKAction::rotateToAngle(angle, kDozAvoTiltOut), SKAction::rotateToAngle(0, kDozAvoTiltBack)}),
    }));
    car->userData()[kIsLeftKey] = Value(!left);
}

// ---- The frame loop

double DozAvoScene::nextSpeed(double currentSpeed, std::int64_t score) {
    if (currentSpeed > kSpeedCeiling) return currentSpeed;
    return kStartSpeed + kSpeedPerPoint * double(score);
}

void DozAvoScene::update(double currentTime) {
    BasePlayScene::update(currentTime);
    if (!gameStart_ || runEnded()) return;
    // Zero stands for no frame yet. The first frame after the start therefore gets dt = 0, and the
    // time spent on the hint does not become one large jump.
    if (lastUpdateTime_ == 0) lastUpdateTime_ = currentTime;
    const double dt = currentTime - lastUpdateTime_;
    lastUpdateTime_ = currentTime;
    currentSpeed_ = nextSpeed(currentSpeed_, score());
    moveWithTimeInterval(dt);
}

// Scrolls by speed times time, so 500 points per second over 0.016 s is 8 points. It then adds at
// most one pair a frame while the newest item is less than two screen heights up, which keeps new
// items out of sight.
void DozAvoScene::moveWithTimeInterval(double dt) {
    if (!bgLayer_) return;
    CGPoint layer = bgLayer_->position();
    layer.y -= currentSpeed_ * dt;
    bgLayer_->setPosition(layer);

    if (convertPointFromNode(CGPointMake(0, lastHeight_), *bgLayer_).y < 2 * dozAvoScreenBounds().size.height)
        drawObstacle();

    if (!redCar_) return;
    // The red car's lower edge serves for both halves, because the two cars take their frames from
    // the same row of the grid.
    const double carBottom = redCar_->position().y - redCar_->size().height / 2;
    // Over a copy: passed items leave the layer.
    const auto children = bgLayer_->children();
    for (const auto& child : children) {
        if (child->name() != kItemName) continue;
        const double y = convertPointFromNode(child->position(), *bgLayer_).y;
        const double top = y + child->frame().size.height / 2;
        // The item's upper edge is still above the car's lower edge, so it can still be touched
        // and is not yet missed.
        if (top > carBottom) continue;
        // Only the first missed circle ends the game; the rest of the frame's passes stay where they are.
        if (isAward(*child) && !runEnded()) fallOutWithNode(child);
        // Passed obstacles stay until they are wholly below the screen, then leave, so the layer
        // does not grow without end.
        if (top < 0) child->removeFromParent();
    }
}

// ---- Contacts and the end

void DozAvoScene::didBeginContact(const std::shared_ptr<SKPhysicsContact>& contact) {
    // After the end nothing scores and nothing ends the game again, whatever the physics step still
    // reports.
    if (runEnded() || !contact || !contact->bodyA() || !contact->bodyB()) return;
    const auto& a = contact->bodyA();
    const auto& b = contact->bodyB();
    // The masks combine to 1 | 2 = 3 only for one car and one item; two cars give 1 and two items
    // give 2, and both are dropped. The order of the two bodies is not fixed, so the item is
    // picked by its mask.
    if ((a->categoryBitMask() | b->categoryBitMask()) != (kCarCategory | kItemCategory)) return;
    auto item = (a->categoryBitMask() == kCarCategory ? b : a)->node();
    // A circle taken earlier in the same step has already left.
    if (!item || !item->parent()) return;
    if (isAward(*item)) {
        pass(item);
    } else {
        fail(item);
    }
}

void DozAvoScene::pass(const std::shared_ptr<SKNode>& circle) {
    if (runEnded()) return;
    playSound(SKAction::playSoundFileNamed(kScoreSound, false));
    setScore(score() + 1);
    if (scoreLabel_) scoreLabel_->setText(fmt::format("{}", score()));
    // Removing the circle keeps moveWithTimeInterval from counting it as missed later.
    if (circle) circle->removeFromParent();
}

void DozAvoScene::fail(const std::shared_ptr<SKNode>& obstacle) {
    if (!endRun()) return;
    playSound(SKAction::playSoundFileNamed(kDieSound, false));
    if (obstacle) {
        // The burst goes first, since effectOnNode needs the obstacle's parent and position, and
        // the parent is gone after the removal.
        effectOnNode(obstacle);
        obstacle->removeFromParent();
    }
    endAfter(kCrashDelay);
}

void DozAvoScene::fallOutWithNode(const std::shared_ptr<SKNode>& circle) {
    if (!endRun()) return;
    fallOutAction(circle);
    endAfter(kMissDelay);
}

// One blink takes 0.4 s, so the player sees between three and four before the over scene comes at
// 1.5 s. The circle is left in the layer, where it stands still because update no longer scrolls.
void DozAvoScene::fallOutAction(const std::shared_ptr<SKNode>& circle) {
    if (!circle) return;
    circle->runAction(SKAction::repeatActionForever(SKAction::sequence({
        SKAction::fadeAlphaTo(kDozAvoBlinkAlpha, kDozAvoBlinkStep),
        SKAction::fadeAlphaTo(1.0, kDozAvoBlinkStep),
    })));
}

// The burst is added to the node's parent, not to the node, so it outlives the node's removal. At
// 1000 a second the 30 particles are out in about 0.03 s, and each is a tiny copy of the item's
// own picture.
void DozAvoScene::effectOnNode(const std::shared_ptr<SKNode>& node) {
    auto parent = node ? node->parent() : nullptr;
    if (!parent) return;
    auto emitter = SKEmitterNode::emitterNode();
    const auto image = node->userData().find(kImageNameKey);
    if (image != node->userData().end())
        emitter->setParticleTexture(SKTexture::textureWithImageNamed(image->second.asString()));
    emitter->setParticleBirthRate(1000);
    emitter->setNumParticlesToEmit(30);
    emitter->setEmissionAngle(std::numbers::pi / 2);
    emitter->setEmissionAngleRange(2 * std::numbers::pi);
    emitter->setParticleSpeed(400);
    emitter->setParticleSpeedRange(80);
    emitter->setParticleLifetime(2);
    emitter->setParticleScale(0.02);
    emitter->setParticleScaleRange(0.01);
    emitter->setParticleAlpha(0.9);
    emitter->setParticleAlphaRange(0.1);
    emitter->setParticleAlphaSpeed(-0.5);
    emitter->setParticleRotationSpeed(std::numbers::pi);
    emitter->setParticlePositionRange(CGVectorMake(30, 30));
    emitter->setPosition(node->position());
    parent->addChild(emitter);
    emitter->runAction(
        SKAction::sequence({SKAction::waitForDuration(kDozAvoBurstLife), SKAction::removeFromParent()}));
}

void DozAvoScene::endAfter(double delay) {
    // The wait runs as an action on the scene, and the callback is bound weakly so that the
    // pending action does not itself keep the scene alive.
    runAction(SKAction::sequence(
        {SKAction::waitForDuration(delay), SKAction::runBlock(weakly(self(), &DozAvoScene::onGameOver))}));
}

void DozAvoScene::onGameOver() {
    if (overShown_) return;
    // Set before the score is saved and the over scene shown, so a repeated call does neither
    // again.
    overShown_ = true;
    keepBestScore();
    showOverScene();
}

// ---- Appearance

void DozAvoScene::didMoveToView(const std::shared_ptr<SKView>& view) {
    // Not the engine's step: no recognizers, no host registration, no banner refresh.
    SKScene::didMoveToView(view); // NOLINT(bugprone-parent-virtual-call)
    if (!view) return;
    view->setMultipleTouchEnabled(true);
    carEffectOnNode(redCar_);
    carEffectOnNode(blueCar_);
}

void DozAvoScene::willMoveFromView(const std::shared_ptr<SKView>& view) {
    BasePlayScene::willMoveFromView(view);
    // The view can go on to show other scenes, so the setting made in didMoveToView is undone
    // here.
    if (view) view->setMultipleTouchEnabled(false);
}
