/*
 * Builds and runs one level of a game in which rising bubbles tilt a pinned plank to keep things
 * balanced on it. initWithSize reads the layout, sets up the physics and starts the mode at the
 * front of a static queue, which has to outlast the scene because each level is a new one. During
 * play, touches release bubbles, update() limits speeds and looks for falls, and didBeginContact
 * hands touching pairs to the handlers of the modes. A level leaves through passLevel or gameOver,
 * and whichever comes first shuts out the other.
 */
#include "gameset/games/ZivarOz/ZivarOzScene.h"

#include <fmt/format.h>

#include <algorithm>
#include <numbers>
#include <vector>

#include "engine/Probability.h"
#include "engine/SKLabelNode+Game.h"
#include "engine/SKSpriteNode+Game.h"
#include "foundation/UIInfo.h"
#include "gameset/BaseGameSetSharedObject.h"
#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/core/Weakly.h"
#include "platform/sprite/SKAction.h"
#include "platform/sprite/SKLabelNode.h"
#include "platform/sprite/SKPhysicsBody.h"
#include "platform/sprite/SKPhysicsContact.h"
#include "platform/sprite/SKPhysicsJointPin.h"
#include "platform/sprite/SKPhysicsWorld.h"
#include "platform/sprite/SKSpriteNode.h"
#include "platform/sprite/SKTexture.h"
#include "platform/sprite/SKTransition.h"
#include "platform/sprite/SKView.h"

namespace {

constexpr const char* kZivarOzStrings = "GameSetLocalizable";
// The hint of each mode, by mode number.
constexpr const char* kZivarOzHintKeys[ZivarOzScene::kModeCount] = {
    "ZivarOz_BalanceBall",    "ZivarOz_BalanceBall",    "ZivarOz_BalancePeople",
    "ZivarOz_PopTheBalloons", "ZivarOz_BalanceMonster", "ZivarOz_Survive",
};

// Metres per second squared: a slow fall, so that bubbles can keep up.
constexpr CGVector kZivarOzGravity{0, -2};
// A bubble rises under this force (the platform's units, on its mass of 0.1) for this long (s).
constexpr CGVector kZivarOzBubbleForce{0, 80};
constexpr double kZivarOzBubbleForceDuration = 30;
// The fade to the next level (s), and the wait from a game over to the over scene (s).
constexpr double kZivarOzPassFade = 1.0;
constexpr double kZivarOzOverDelay = 0.3;
constexpr double kZivarOzExplodeFrame = 0.1;
constexpr double kZivarOzCountDownInterval = 1.0;

// The localised hint: its "%@" becomes the count when there is one.
std::string zivarOzHint(std::int64_t mode, std::optional<std::int64_t> count) {
    // The clamp keeps the index inside the table for a mode out of range.
    const char* key = kZivarOzHintKeys[std::clamp<std::int64_t>(mode, 0, ZivarOzScene::kModeCount - 1)];
    std::string text = Bundle::mainBundle().localizedString(key, "", kZivarOzStrings);
    // With a count of 12 the two characters "%@" become "12". Without a count, or without the
    // mark, the text stays as it is.
    if (const auto at = text.find("%@"); count && at != std::string::npos)
        text.replace(at, 2, fmt::format("{}", *count));
    return text;
}

} // namespace

// ---- Level rules

std::int64_t ZivarOzScene::gameNumForLevel(std::int64_t level) {
    // Levels 0 to 4 give 10, level 5 gives 12 and level 11 gives 14. The number is seconds in the
    // timed modes and figures in the dropping ones.
    return 10 + 2 * ((level + 1) / 6);
}

// The distance grows by 0.13 of the plank's width per step: 0.13 at levels 0 to 4, 0.26 from level
// 5, 0.39 from level 11. From level 17 the cap of 0.425 holds, which keeps the drop short of the
// plank's end at 0.5.
double ZivarOzScene::dropOffset(std::int64_t level, double plankWidth) {
    const double step = double((level + 1) / 6);
    return std::min((step + 1) * plankWidth * 0.5 * 0.26, plankWidth * 0.5 * 0.85);
}

// Starts at 0.25 of the plank's width and adds 0.075 per step: 0.325 from level 5, then 0.4 from
// level 11, which is also the cap.
double ZivarOzScene::balloonOffset(std::int64_t level, double plankWidth) {
    const double step = double((level + 1) / 6);
    const double offset = plankWidth * 0.25 + step * plankWidth * 0.25 * 0.3;
    return offset >= plankWidth * 0.5 * 0.8 ? plankWidth * 0.5 * 0.8 : offset;
}

// For a plank 300 wide and a kettle 20 wide, levels below 5 give 75. From level 5, k = 2 gives 75
// + 40 = 115, while k = 3 would give 135 and is capped at 120.
double ZivarOzScene::kettleOffset(std::int64_t level, std::int64_t k, double plankWidth, double kettleWidth) {
    double offset = plankWidth * 0.25;
    if (level >= 5) offset += double(k) * kettleWidth;
    return std::min(offset, plankWidth * 0.5 * 0.8);
}

// ---- The order of modes

std::deque<std::int64_t>& ZivarOzScene::levelQueue() {
    // A function static is shared by all scenes of the process and is created at first use, so the
    // order survives the change from one level's scene to the next.
    static std::deque<std::int64_t> queue;
    return queue;
}

// Appends twelve entries: two blocks, each holding the six modes once in random order. A mode can
// therefore come twice running only where two blocks meet. Nothing is cleared, so entries already
// queued are played first.
void ZivarOzScene::getRandomLevel() {
    for (int block = 0; block < 2; ++block) {
        std::vector<std::int64_t> modes{0, 1, 2, 3, 4, 5};
        while (!modes.empty()) {
            const auto index = std::size_t(Probability::randomInteger(std::int64_t(modes.size())));
            levelQueue().push_back(modes[index]);
            // Taking the drawn mode out of the list is what keeps it from coming again in the same
            // block.
            modes.erase(modes.begin() + std::ptrdiff_t(index));
        }
    }
}

// Refills as soon as the last entry is gone, so the queue is not empty when this returns.
void ZivarOzScene::removeCurrentLevel() {
    if (!levelQueue().empty()) levelQueue().pop_front();
    if (levelQueue().empty()) getRandomLevel();
}

void ZivarOzScene::resetForTesting() {
    levelQueue().clear();
}

// ---- Building

ZivarOzScene::~ZivarOzScene() {
    // The timer belongs to the main run loop, not to the scene, and would go on ticking after it.
    stopCountDown();
}

// The order matters. The layout comes first because the draw steps read its records; baseSetting
// sets the score and font that drawHead uses; drawHead makes the labels that the mode fills in
// drawContent. The scene must already be owned by a shared_ptr, since the steps call
// shared_from_this().
bool ZivarOzScene::initWithSize(CGSize size, std::int64_t level) {
    if (!BasePlayScene::initWithSize(size)) return false;
    takeSoundSettings(false);

    decodeUI();
    baseSetting(level);
    drawBackground();
    drawHead();
    drawContent();
    drawBottom();
    return true;
}

void ZivarOzScene::decodeUI() {
    auto data = BaseGameSetSharedObject::instance()->resources(kLayoutName);
    if (!data) {
        // Without the layout the records stay null, and the steps that follow test for what they
        // need.
        TLOG_ERROR("[ZivarOz] No layout resource: {}", kLayoutName);
        return;
    }
    bgInfo_ = UIInfo::infoWithData(*data, "play-bg");
    plankInfo_ = UIInfo::infoWithData(*data, "play-plank");
    touchInfo_ = UIInfo::infoWithData(*data, "play-touch");
    scoreInfo_ = UIInfo::infoWithData(*data, "play-score");
    hintInfo_ = UIInfo::infoWithData(*data, "play-label");
    fixedPointInfo_ = UIInfo::infoWithData(*data, "play-fixed-point");
    heavyBallInfo_ = UIInfo::infoWithData(*data, "play-mode2-ball");
    bounceBallInfo_ = UIInfo::infoWithData(*data, "play-mode1-ball");
    bubbleInfo_ = UIInfo::infoWithData(*data, "play-bubble");
    // The numbers in the record names do not follow the mode numbers: people are mode 2 but use
    // "play-mode0", and the balloons of mode 3 use "play-mode6".
    peopleInfo_ = UIInfo::infoWithData(*data, "play-mode0-block");
    monsterInfo_ = UIInfo::infoWithData(*data, "play-mode4-alien");
    leftBalloonInfo_ = UIInfo::infoWithData(*data, "play-mode6-left-ball");
    rightBalloonInfo_ = UIInfo::infoWithData(*data, "play-mode6-right-ball");
    thornInfo_ = UIInfo::infoWithData(*data, "play-mode6-block");
    bombInfo_ = UIInfo::infoWithData(*data, "play-mode5-bomb");
    kettleInfo_ = UIInfo::infoWithData(*data, "play-mode5-block");
    explodeInfo_ = UIInfo::infoWithData(*data, "play-explode");
    gameNumInfo_ = UIInfo::infoWithData(*data, "play-label-num");
}

void ZivarOzScene::baseSetting(std::int64_t level) {
    // Level 0 is the start of a run; later levels go on with the queue they find.
    if (level == 0) getRandomLevel();
    physicsWorld().setGravity(kZivarOzGravity);
    physicsWorld().setContactDelegate(self());
    setScore(level);
    setFontName(kFontName);
    setType(kGameSetGameTypeZivarOz);
    // Must happen before drawContent, because the bomb mode sets the flag to true while it starts.
    beginCountDown_ = false;
}

void ZivarOzScene::drawBackground() {
    SKSpriteNodeGame::spriteNodeWithInfo(bgInfo_, shared_from_this());
}

void ZivarOzScene::drawHead() {
    scoreLabel_ = SKLabelNodeGame::labelWithInfo(scoreInfo_, fmt::format("{}", score()), shared_from_this());
    if (scoreLabel_) scoreLabel_->setFontName(fontName());
    gameNumLabel_ = SKLabelNodeGame::labelWithInfo(gameNumInfo_, "", shared_from_this());
    if (gameNumLabel_) gameNumLabel_->setFontName(fontName());
    hintLabel_ = SKLabelNodeGame::labelWithInfo(hintInfo_, "", shared_from_this());
    if (hintLabel_) {
        hintLabel_->setVerticalAlignmentMode(SKLabelVerticalAlignmentMode::Top);
        hintLabel_->setFontName(fontName());
    }
}

void ZivarOzScene::drawContent() {
    // The plank comes first: the pin needs its body and position, and the modes place their
    // objects by it.
    drawPlank();
    drawFixedPoint();
    // Only a scene built past level 0 in a fresh process finds the queue empty.
    if (levelQueue().empty()) getRandomLevel();
    initZivarOzGametype(levelQueue().front());
    // Removed only after the mode has started, so that the front of the queue is then the mode for
    // the next scene.
    removeCurrentLevel();
}

void ZivarOzScene::drawBottom() {
    touchNode_ = SKSpriteNodeGame::spriteNodeWithInfo(touchInfo_, shared_from_this());
    if (touchNode_) touchNode_->setZPosition(1);
}

void ZivarOzScene::drawPlank() {
    plankNode_ = SKSpriteNodeGame::spriteNodeWithInfo(plankInfo_, shared_from_this());
    if (!plankNode_) {
        TLOG_ERROR("[ZivarOz] No plank record in {}", kLayoutName);
        return;
    }
    plankNode_->setZPosition(1);
    auto body = SKPhysicsBody::bodyWithRectangleOfSize(plankNode_->size());
    body->setDynamic(true);
    // Without gravity the plank moves only by what touches it, and with no angular damping it
    // keeps its spin until something acts against it.
    body->setAffectedByGravity(false);
    body->setDensity(0.1);
    body->setMass(2);
    body->setRestitution(0);
    body->setFriction(0.9);
    body->setLinearDamping(0);
    body->setAngularDamping(0);
    // No collision mask is set here. By SpriteKit's rule a body reacts to the categories in its
    // own mask, and the default mask holds every bit, which is how balls and bubbles can tilt the
    // plank.
    body->setCategoryBitMask(kPlankCategory);
    plankNode_->setPhysicsBody(body);
}

// Pins the plank by its centre to an invisible body that does not move, so that the plank can turn
// but not travel.
void ZivarOzScene::drawFixedPoint() {
    fixedPointNode_ = SKSpriteNodeGame::spriteNodeWithInfo(fixedPointInfo_, shared_from_this());
    if (!fixedPointNode_ || !plankNode_) return;
    fixedPointNode_->setColor(UIColor::clearColor());
    fixedPointNode_->setPosition(plankNode_->position());
    auto body = SKPhysicsBody::bodyWithCircleOfRadius(fixedPointNode_->size().width / 2);
    body->setDynamic(false);
    body->setAffectedByGravity(false);
    body->setAllowsRotation(false);
    body->setCategoryBitMask(kFixedPointCategory);
    body->setContactTestBitMask(0);
    body->setCollisionBitMask(0);
    // Attached before the joint is made: SpriteKit expects both bodies of a joint to belong to
    // nodes in the scene.
    fixedPointNode_->setPhysicsBody(body);

    auto pin =
        SKPhysicsJointPin::jointWithBodyA(plankNode_->physicsBody(), body, fixedPointNode_->position());
    // The limits of a quarter turn either way keep the plank from going over; they count only once
    // they are enabled.
    pin->setShouldEnableLimits(true);
    pin->setUpperAngleLimit(std::numbers::pi / 2);
    pin->setLowerAngleLimit(-std::numbers::pi / 2);
    physicsWorld().addJoint(pin);
}

void ZivarOzScene::initZivarOzGametype(std::int64_t mode) {
    mode_ = mode;
    switch (mode) {
    case kBounceBallMode:
        initBounceBallGame();
        break;
    case kHeavyBallMode:
        initHeavyBallGame();
        break;
    case kPeopleMode:
        initPeopleGame();
        break;
    case kBalloonMode:
        initBalloonGame();
        break;
    case kMonsterMode:
        initMonsterGame();
        break;
    case kBombMode:
        initBombGame();
        break;
    default:
        TLOG_ERROR("[ZivarOz] Unknown mode: {}", mode);
        return;
    }
    // Limited after the mode has started: the drops stay scheduled with the full count.
    if (gameNum_ >= 1) {
        // The first drop comes 2 s later, so figures are named from the limited number, and the
        // one named "1" still arrives within the scheduled drops.
        gameNum_ = std::min(gameNum_, kMaxGameNum);
        if (hintLabel_) hintLabel_->setText(zivarOzHint(mode, gameNum_));
        if (gameNumLabel_) gameNumLabel_->setText(fmt::format("{}", gameNum_));
    } else if (hintLabel_) {
        hintLabel_->setText(zivarOzHint(mode, std::nullopt));
    }
}

// ---- Play

void ZivarOzScene::touchesBegan(const SKTouchSet& touches) {
    if (touches.empty()) return;
    // Only the first touch of a set counts, and only its x: the bubble starts at the same height
    // wherever the finger lands.
    const CGPoint location = touches.front()->locationInNode(*this);
    // Even after a game over: the bubbles are the one thing the player does.
    playSound(BaseGameSetSharedObject::instance()->jumpSoundAction());
    drawBubbleWithPosition(CGPointMake(location.x, bubbleReleaseY()));
}

// Half a bubble below the top of the touch area, so that the square body ends level with that
// edge. With the edge at 100 and a bubble 20 wide this gives 90.
double ZivarOzScene::bubbleReleaseY() const {
    const double top = touchNode_ ? CGRectGetMaxY(touchNode_->frame()) : 0;
    return top - (bubbleInfo_ ? bubbleInfo_->imageRect().size.width / 2 : 0);
}

std::shared_ptr<SKSpriteNode> ZivarOzScene::drawBubbleWithPosition(CGPoint position) {
    auto bubble = SKSpriteNodeGame::spriteNodeWithInfo(bubbleInfo_, shared_from_this());
    if (!bubble) return nullptr;
    bubble->setPosition(position);
    // update() uses this name to spare bubbles the fall check and to limit their number.
    bubble->setName(kBubbleName);
    const double side = bubble->size().width;
    auto body = SKPhysicsBody::bodyWithRectangleOfSize(CGSizeMake(side, side));
    body->setDynamic(true);
    body->setAllowsRotation(true);
    body->setDensity(0.1);
    body->setMass(0.1);
    body->setFriction(0.5);
    body->setRestitution(0);
    body->setAngularDamping(0.9);
    body->setLinearDamping(0);
    body->setAffectedByGravity(false);
    body->setCategoryBitMask(kBubbleCategory);
    body->setContactTestBitMask(kPlankCategory);
    // Bubbles push the plank and one another. The balls and figures leave bubbles out of their own
    // masks.
    body->setCollisionBitMask(kPlankCategory | kBubbleCategory);
    bubble->setPhysicsBody(body);
    bubble->runAction(SKAction::applyForce(kZivarOzBubbleForce, kZivarOzBubbleForceDuration));
    return bubble;
}

void ZivarOzScene::update(double /*currentTime*/) {
    if (plankNode_ && plankNode_->physicsBody()) {
        const auto& plank = plankNode_->physicsBody();
        // Limits the spin in both directions, so that many bubbles at one end cannot whip the
        // plank round.
        plank->setAngularVelocity(
            std::clamp<double>(plank->angularVelocity(), -kMaxAngularVelocity, kMaxAngularVelocity));
    }

    const double floor = touchNode_ ? touchNode_->position().y + touchNode_->size().height / 2 : 0;
    const auto children = this->children(); // the check removes what fell
    for (const auto& child : children) {
        // The bubbles start below the floor line and would count as fallen at once. Other children
        // are all tested, so a lost balloon or kettle ends the run like a lost ball.
        if (child == touchNode_ || child->name() == kBubbleName) continue;
        const CGPoint p = child->position();
        const bool fallen = p.x < 0 || p.x > size().width || p.y < floor;
        // A decided level explodes no more: a second fall in the wait before the over scene changes nothing.
        if (fallen && (runEnded() || isPassed_)) continue;
        if (fallen) {
            // The node goes first so that it is not found again in the next frame. The explosion
            // becomes a child at the same spot and so counts as fallen itself, but by then the run
            // has ended and the test above skips it.
            child->removeFromParent();
            runExplodeActionWithPosition(p);
            gameOver();
            continue;
        }
        // Figures have rotation switched off in their bodies, so their angle is copied from the
        // plank here.
        if (canRotateForNode(*child) && plankNode_) child->setZRotation(plankNode_->zRotation());
    }

    // Collected first and removed afterwards, so that the children do not change while they are
    // being walked.
    std::vector<std::shared_ptr<SKNode>> bubbles;
    enumerateChildNodesWithName(kBubbleName,
                                [&](const std::shared_ptr<SKNode>& node, bool*) { bubbles.push_back(node); });
    // Children come in the order they were added, so the oldest bubbles go first: two over the
    // limit removes indices 0 and 1. Adding on the left avoids an unsigned subtraction, which
    // would wrap with few bubbles.
    for (std::size_t i = 0; i + kMaxBubbles < bubbles.size(); ++i)
        bubbles[i]->removeFromParent();

    if (isRoll_) {
        auto ball = childNodeWithName(kBallName);
        if (ball && ball->physicsBody()) {
            const CGVector v = ball->physicsBody()->velocity();
            // The vertical speed is passed through unchanged, so the limit does not disturb how
            // the ball falls.
            if (v.dx > kMaxRollSpeed) ball->physicsBody()->setVelocity(CGVector{kMaxRollSpeed, v.dy});
            if (v.dx < -kMaxRollSpeed) ball->physicsBody()->setVelocity(CGVector{-kMaxRollSpeed, v.dy});
        }
    }
}

void ZivarOzScene::didBeginContact(const std::shared_ptr<SKPhysicsContact>& contact) {
    if (!contact || !contact->bodyA() || !contact->bodyB()) return;
    // Joining the two categories makes the order of bodyA and bodyB irrelevant. This needs each
    // category to be a bit of its own, or different pairs could give the same value.
    switch (contact->bodyA()->categoryBitMask() | contact->bodyB()->categoryBitMask()) {
    case kPlankCategory | kHeavyBallCategory:
        contactWithHeavyBall(contact);
        break;
    case kPlankCategory | kBounceBallCategory:
        contactWithBounceBall(contact);
        break;
    case kPlankCategory | kPeopleCategory:
        contactWithPeople(contact);
        break;
    case kPlankCategory | kBubbleCategory:
        contactWithBubble(contact);
        break;
    case kBalloonCategory | kThornCategory:
        contactWithBalloon(contact);
        break;
    case kBombCategory | kKettleCategory:
        contactWithBomb(contact);
        break;
    default:
        break;
    }
}

void ZivarOzScene::didEndContact(const std::shared_ptr<SKPhysicsContact>& contact) {
    if (!contact || !contact->bodyA() || !contact->bodyB()) return;
    if ((contact->bodyA()->categoryBitMask() | contact->bodyB()->categoryBitMask()) ==
        (kPlankCategory | kHeavyBallCategory))
        isRoll_ = false;
}

void ZivarOzScene::contactWithBubble(const std::shared_ptr<SKPhysicsContact>& contact) {
    // Takes away the speed of the impact, while the bubble's steady force goes on pressing. Only
    // the linear velocity is cleared, so the plank's spin remains.
    contact->bodyA()->setVelocity(CGVector{0, 0});
    contact->bodyB()->setVelocity(CGVector{0, 0});
}

// Returns the node of the first body whose category equals the given one, or null if neither
// matches. The node itself may also be null, so callers test the result.
std::shared_ptr<SKNode> ZivarOzScene::nodeOfCategory(const SKPhysicsContact& contact,
                                                     std::uint32_t category) {
    if (contact.bodyA()->categoryBitMask() == category) return contact.bodyA()->node();
    if (contact.bodyB()->categoryBitMask() == category) return contact.bodyB()->node();
    return nullptr;
}

// ---- The count-down

void ZivarOzScene::beginCountDown() {
    // Cancels an earlier timer first; otherwise two would run and the count would fall twice a
    // second.
    stopCountDown();
    countDownTimer_ =
        RunLoop::main().schedule(kZivarOzCountDownInterval, true, weakly(self(), &ZivarOzScene::countDown));
}

bool ZivarOzScene::countDownScheduled() const {
    return countDownTimer_ != 0 && RunLoop::main().isScheduled(countDownTimer_);
}

void ZivarOzScene::stopCountDown() {
    if (countDownTimer_ != 0) RunLoop::main().cancel(countDownTimer_);
    // 0 means no timer, so a repeated stop does nothing.
    countDownTimer_ = 0;
}

// Runs once a second but does nothing until beginCountDown_ is set. From then a count of 10 passes
// the level on the tenth counted tick, and the label shows 0 during the fade.
void ZivarOzScene::countDown() {
    if (!beginCountDown_) return;
    --gameNum_;
    if (gameNum_ <= 0) {
        stopCountDown();
        passLevel();
    }
    reflashHintLabel();
}

void ZivarOzScene::reflashHintLabel() {
    if (gameNumLabel_) gameNumLabel_->setText(fmt::format("{}", gameNum_));
}

void ZivarOzScene::willMoveFromView(const std::shared_ptr<SKView>& view) {
    stopCountDown();
    BasePlayScene::willMoveFromView(view);
}

// ---- Turning with the plank

void ZivarOzScene::setCanRotateForNode(SKNode& node) {
    // Replaces the whole user data of the node, so anything else stored there would be lost.
    node.setUserData(ValueDictionary{{kCanRotateKey, Value(true)}});
}

bool ZivarOzScene::canRotateForNode(const SKNode& node) {
    // A node without the key gives false, which keeps labels and other unmarked children from
    // turning.
    const auto it = node.userData().find(kCanRotateKey);
    return it != node.userData().end() && it->second.asBool();
}

// ---- The end of a level

std::shared_ptr<SKSpriteNode> ZivarOzScene::runExplodeActionWithPosition(CGPoint position) {
    auto explode = SKSpriteNodeGame::spriteNodeWithInfo(explodeInfo_, shared_from_this());
    if (!explode) return nullptr;
    explode->setZPosition(1);
    explode->setPosition(position);
    playSound(BaseGameSetSharedObject::instance()->zivarOzExplodeSoundAction());
    explode->runAction(
        SKAction::animateWithTextures({SKTexture::textureWithImageNamed("level-me-play-explode0"),
                                       SKTexture::textureWithImageNamed("level-me-play-explode1")},
                                      kZivarOzExplodeFrame));
    return explode;
}

void ZivarOzScene::passLevel() {
    if (isPassed_ || runEnded()) return;
    // Set before the next scene is built, so that a further contact or tick during the fade cannot
    // pass the level again.
    isPassed_ = true;
    stopCountDown();
    auto view = this->view();
    if (!view) {
        TLOG_ERROR("[ZivarOz] Level {} passed with no view to show the next in", score());
        return;
    }
    // Made as a shared_ptr because initWithSize uses shared_from_this(). Initialising it also
    // takes the next mode from the queue.
    auto next = std::make_shared<ZivarOzScene>();
    if (!next->initWithSize(size(), score() + 1)) return;
    // The fade takes the colour of the bubble's record, or white when there is none.
    const UIColor colour =
        bubbleInfo_ && bubbleInfo_->color() ? *bubbleInfo_->color() : UIColor::whiteColor();
    view->presentScene(next, SKTransition::fadeWithColor(colour, kZivarOzPassFade));
}

void ZivarOzScene::gameOver() {
    // isPassed_ is tested first, so endRun() is not even called for a level already passed. A
    // false result from endRun() stops a second game over.
    if (isPassed_ || !endRun()) return;
    stopCountDown();
    showOverSceneAfter(kZivarOzOverDelay);
}
