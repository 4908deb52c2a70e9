// The six balance modes of ZivarOzScene: their objects, bodies and goals. The frame (plank, bubbles, the
// fall check, the count-down, passing and game over) is in ZivarOzScene.cpp.
#include <fmt/format.h>

#include <optional>
#include <string>

#include "engine/Probability.h"
#include "engine/SKSpriteNode+Game.h"
#include "foundation/UIInfo.h"
#include "gameset/BaseGameSetSharedObject.h"
#include "gameset/games/ZivarOz/ZivarOzScene.h"
#include "platform/core/Log.h"
#include "platform/core/Weakly.h"
#include "platform/sprite/SKAction.h"
#include "platform/sprite/SKPhysicsBody.h"
#include "platform/sprite/SKPhysicsContact.h"
#include "platform/sprite/SKSpriteNode.h"

namespace {

// People and monsters: one drop every 2 s; a hop 3 s after each landing, W / 100 sideways and 8 up.
constexpr double kZivarOzDropInterval = 2.0;
constexpr double kZivarOzJumpWait = 3.0;
constexpr double kZivarOzJumpPush = 0.01;
constexpr double kZivarOzJumpLift = 8;
// Figures within this fraction of W of the centre hop either way; farther out, towards the middle.
constexpr double kZivarOzJumpMiddle = 0.2;
// A bounce ball keeps this much of its sideways speed at each touch of the plank.
constexpr double kZivarOzBounceKeep = 0.8;
// A figure's body is a little shorter than its picture, so that it stands in the plank's grain.
constexpr double kZivarOzFigureHeight = 0.93;
// The thorn's body is a little smaller than its picture: only its points reach the balloons.
constexpr double kZivarOzThornRadius = 0.45;
// The second kettle stands this many kettle widths to the right of its drawn place.
constexpr double kZivarOzKettleShift = 0.7;
// With kettles on it the plank grips less.
constexpr double kZivarOzKettlePlankFriction = 0.5;

// A dynamic body of the table's values (density 0.1 and mass 0.1 unless said otherwise).
struct ZivarOzBody {
    double mass = 0.1;
    double restitution = 0;
    double friction = 0.1;
    // Unset: the platform's default.
    std::optional<double> linearDamping = std::nullopt;
    std::optional<double> angularDamping = std::nullopt;
    std::optional<bool> allowsRotation = std::nullopt;
    // These masks start at 0, whereas SpriteKit's own category and collision masks start with
    // every bit set. A spec that leaves out collision therefore gives a body that falls through
    // the plank.
    std::uint32_t category = 0, contact = 0, collision = 0;
};

// Writes the spec onto a new body and hands the same body back, so that a call can sit in the
// argument list of placeSprite. An optional value that is unset is not written, and the body keeps
// what it was created with. The body must not be null.
std::shared_ptr<SKPhysicsBody> zivarOzBody(std::shared_ptr<SKPhysicsBody> body, const ZivarOzBody& spec) {
    body->setDynamic(true);
    body->setDensity(0.1);
    // In SpriteKit mass and density are tied together through the body's area, so the order
    // counts: the mass, written last, is the one that holds, whatever the size of the picture.
    body->setMass(spec.mass);
    body->setRestitution(spec.restitution);
    body->setFriction(spec.friction);
    if (spec.linearDamping) body->setLinearDamping(*spec.linearDamping);
    if (spec.angularDamping) body->setAngularDamping(*spec.angularDamping);
    body->setAffectedByGravity(true);
    if (spec.allowsRotation) body->setAllowsRotation(*spec.allowsRotation);
    body->setCategoryBitMask(spec.category);
    body->setContactTestBitMask(spec.contact);
    body->setCollisionBitMask(spec.collision);
    return body;
}

// A missing layout record measures 0 instead of being dereferenced, so the position sums that use
// it stay defined.
double zivarOzWidth(const ZivarOzScene::ConstInfo& info) {
    return info ? info->imageRect().size.width : 0;
}

double zivarOzHeight(const ZivarOzScene::ConstInfo& info) {
    return info ? info->imageRect().size.height : 0;
}

} // namespace

// Whole-number division: levels 0 to 4 give 0, levels 5 to 10 give 1, levels 11 to 16 give 2. The
// level rules in ZivarOzScene.cpp repeat the same sum, so the two must change together.
std::int64_t ZivarOzScene::levelStep() const {
    return (score() + 1) / 6;
}

// Gives the centre height of a picture resting on the plank. With the plank centred at y 200 and
// 20 high, a picture 40 high stands at 200 + 10 + 20 = 230. Tilt is not taken into account, so the
// result fits a plank that has not turned yet.
double ZivarOzScene::standingY(const ConstInfo& info) const {
    if (!plankNode_) return 0;
    return plankNode_->position().y + plankNode_->size().height / 2 + zivarOzHeight(info) / 2;
}

// Makes the sprite in this scene, then places it and attaches the body. A null body leaves the
// sprite without one, for callers that shape the body from the finished sprite's size. Returns
// null if no sprite could be made.
std::shared_ptr<SKSpriteNode> ZivarOzScene::placeSprite(const ConstInfo& info, CGPoint position,
                                                        const std::shared_ptr<SKPhysicsBody>& body) {
    auto sprite = SKSpriteNodeGame::spriteNodeWithInfo(info, shared_from_this());
    if (!sprite) return nullptr;
    sprite->setPosition(position);
    if (body) sprite->setPhysicsBody(body);
    return sprite;
}

// Tosses a coin for the side and goes dropOffset away from the plank's centre, so that a ball does
// not start over the balance point. At levels 0 to 4 a plank 300 wide centred at 160 gives 199 or
// 121.
double ZivarOzScene::getRandomPositionX() {
    if (!plankNode_) return 0;
    const double side = Probability::randomInteger(2) == 0 ? 1 : -1;
    return plankNode_->position().x + side * dropOffset(score(), plankNode_->size().width);
}

double ZivarOzScene::getKettlePositionX() {
    if (!plankNode_) return 0;
    const double side = Probability::randomInteger(2) == 0 ? 1 : -1;
    // k is drawn at every level, but kettleOffset uses it from level 5 on. Before that the result
    // is a quarter of the plank's width to one side of the centre.
    const std::int64_t k = Probability::randomIntegerWithMin(1, levelStep() + 2);
    return plankNode_->position().x +
           side * kettleOffset(score(), k, plankNode_->size().width, zivarOzWidth(kettleInfo_));
}

// ---- Modes 0 and 1: a ball to keep on the plank

void ZivarOzScene::initBounceBallGame() {
    drawBounceBall();
    gameNum_ = gameNumForLevel(score());
    // The timer runs from now but counts from the ball's first touch of the plank.
    beginCountDown();
}

void ZivarOzScene::drawBounceBall() {
    if (!bounceBallInfo_) return;
    const double x = getRandomPositionX();
    const double r = zivarOzWidth(bounceBallInfo_) / 2;
    // The ball starts its own height above the top edge and so comes in from out of sight. The
    // fall check in update() has no upper limit, so a ball up there is not taken for a fallen one.
    placeSprite(bounceBallInfo_, CGPointMake(x, size().height + zivarOzHeight(bounceBallInfo_)),
                zivarOzBody(SKPhysicsBody::bodyWithCircleOfRadius(r), {.restitution = 0.85,
                                                                       .friction = 0.9,
                                                                       .linearDamping = 0,
                                                                       .angularDamping = 0,
                                                                       .category = kBounceBallCategory,
                                                                       .contact = kPlankCategory,
                                                                       .collision = kPlankCategory}));
}

void ZivarOzScene::contactWithBounceBall(const std::shared_ptr<SKPhysicsContact>& contact) {
    playSound(BaseGameSetSharedObject::instance()->zivarOzFallSoundAction());
    // countDown() waits for this flag. Later touches set it again without effect.
    beginCountDown_ = true;
    // Each landing cuts the sideways speed: 100 becomes 80, then 64, then 51.2. The vertical part
    // is left alone, so the height of the bounce comes from the body's restitution.
    if (auto ball = nodeOfCategory(*contact, kBounceBallCategory); ball && ball->physicsBody()) {
        const CGVector v = ball->physicsBody()->velocity();
        ball->physicsBody()->setVelocity(CGVector{v.dx * kZivarOzBounceKeep, v.dy});
    }
}

void ZivarOzScene::initHeavyBallGame() {
    drawHeavyBall();
    gameNum_ = gameNumForLevel(score());
    // beginCountDown_ is still false here, so the timer ticks without counting until
    // contactWithHeavyBall sets it.
    beginCountDown();
}

void ZivarOzScene::drawHeavyBall() {
    if (!heavyBallInfo_) return;
    const double x = getRandomPositionX();
    const double r = zivarOzWidth(heavyBallInfo_) / 2;
    auto ball =
        placeSprite(heavyBallInfo_, CGPointMake(x, size().height),
                    zivarOzBody(SKPhysicsBody::bodyWithCircleOfRadius(r), {.mass = 1,
                                                                           .friction = 0.85,
                                                                           .category = kHeavyBallCategory,
                                                                           .contact = kPlankCategory,
                                                                           .collision = kPlankCategory}));
    // update() finds the ball by this name to limit its rolling speed.
    if (ball) ball->setName(kBallName);
}

void ZivarOzScene::contactWithHeavyBall(const std::shared_ptr<SKPhysicsContact>& /*contact*/) {
    // The flag doubles as the mark of a first landing, so it has to be read before it is set, or
    // the sound would not play. The bounce ball, by contrast, sounds at each touch.
    if (!beginCountDown_) playSound(BaseGameSetSharedObject::instance()->zivarOzFallSoundAction());
    beginCountDown_ = true;
    // Switches on the speed limit in update(), until didEndContact sees the ball leave the plank.
    isRoll_ = true;
}

// ---- Modes 2 and 4: people and monsters dropped one by one

void ZivarOzScene::initPeopleGame() {
    // Must come before scheduleDrops, which takes its number of repeats from gameNum_.
    gameNum_ = gameNumForLevel(score());
    scheduleDrops(&ZivarOzScene::drawPeople);
}

void ZivarOzScene::initMonsterGame() {
    gameNum_ = gameNumForLevel(score());
    scheduleDrops(&ZivarOzScene::drawMonster);
}

// Runs an action on the scene that waits, drops one figure and lowers the count, as many times as
// gameNum_ says at this moment. The member pointer lets people and monsters share it. The scene
// owns the running action, so the block reaches the scene through weakly: a strong hold would form
// a cycle.
void ZivarOzScene::scheduleDrops(void (ZivarOzScene::*drop)()) {
    auto once = SKAction::sequence({SKAction::waitForDuration(kZivarOzDropInterval),
                                    SKAction::runBlock(weakly(self(), [drop](ZivarOzScene& scene) {
                                        (scene.*drop)();
                                        // The count falls after the drop because dropFigure names
                                        // the figure from it. A count of 10 names the first figure
                                        // "10" and the last "1", after which the label shows 0.
                                        --scene.gameNum_;
                                        scene.reflashHintLabel();
                                    }))});
    // The max guards the cast: a negative count turned into size_t would become a huge number of
    // repeats.
    runAction(SKAction::repeatAction(once, std::size_t(std::max<std::int64_t>(0, gameNum_))), kDropKey);
}

void ZivarOzScene::drawPeople() {
    dropFigure(peopleInfo_, "block", 3);
}

void ZivarOzScene::drawMonster() {
    dropFigure(monsterInfo_, "alien", 4);
}

// Drops one figure with a random picture from the top edge of the scene. stem is the part of the
// image name before the digit, and variants is the number of pictures, numbered from 0.
void ZivarOzScene::dropFigure(const ConstInfo& info, const std::string& stem, std::int64_t variants) {
    if (!info || !plankInfo_) return;
    const std::int64_t k = Probability::randomInteger(variants);
    // Works on a copy because the image name changes below. Were "block2" written into the shared
    // record, the next search for "block0" would fail and the later figures would all keep that
    // picture.
    auto figure = info->copy();
    std::string name = figure->imageName().value_or("");
    // Stem and digit are replaced together: with stem "block" and k = 2 the six characters
    // "block0" become "block2", and the rest of the name stays. A name without "block0" is left as
    // it is.
    if (const auto at = name.find(stem + "0"); at != std::string::npos)
        name.replace(at, stem.size() + 1, fmt::format("{}{}", stem, k));
    figure->setImageName(name);

    const CGRect plank = plankInfo_->imageRect();
    const double w = figure->imageRect().size.width;
    // The bounds come from the plank's layout record, not from the turning node, and keep the
    // figure's centre two figure widths inside either end. A plank from 20 to 300 and a figure 25
    // wide give 70 to 250.
    const double x =
        Probability::randomFloatWithMin(CGRectGetMinX(plank) + 2 * w, CGRectGetMaxX(plank) - 2 * w);
    const CGSize size = figure->imageRect().size;
    auto node = placeSprite(figure, CGPointMake(x, this->size().height),
                            zivarOzBody(SKPhysicsBody::bodyWithRectangleOfSize(
                                            CGSizeMake(size.width, size.height * kZivarOzFigureHeight)),
                                        {.allowsRotation = false,
                                         .category = kPeopleCategory,
                                         .contact = kPlankCategory,
                                         .collision = kPlankCategory}));
    // The name is the number of figures still to come, this one included; contactWithPeople reads
    // it to recognise the last.
    if (node) node->setName(fmt::format("{}", gameNum_));
}

// Handles landings of people and monsters alike, since both carry kPeopleCategory. A first landing
// sounds and marks the figure, after which update() turns it with the plank. The mark is read
// before it is set, or the sound would not play. The figure named "1" passes the level as soon as
// it lands.
void ZivarOzScene::contactWithPeople(const std::shared_ptr<SKPhysicsContact>& contact) {
    auto node = nodeOfCategory(*contact, kPeopleCategory);
    if (!node) return;
    if (!canRotateForNode(*node)) playSound(BaseGameSetSharedObject::instance()->zivarOzFallSoundAction());
    setCanRotateForNode(*node);
    if (node->name() == "1") passLevel();
    // The key allows one planned hop at a time: further contacts during the wait neither restart
    // nor double it. Once the hop has run, the action is gone and the next landing plans another.
    if (!node->actionForKey(kJumpKey)) {
        // The figure runs the action that holds this block, so a strong pointer to the figure
        // inside it would form a cycle.
        const std::weak_ptr<SKNode> weakNode = node;
        node->runAction(SKAction::sequence({SKAction::waitForDuration(kZivarOzJumpWait),
                                            SKAction::runBlock(weakly(self(),
                                                                      [weakNode](ZivarOzScene& scene) {
                                                                          if (auto figure = weakNode.lock())
                                                                              scene.jump(*figure);
                                                                      }))}),
                        kJumpKey);
    }
}

void ZivarOzScene::jump(SKNode& node) {
    if (!plankNode_ || !node.physicsBody()) return;
    const double w = plankNode_->size().width;
    const double centre = plankNode_->position().x;
    const double d = w * kZivarOzJumpPush;
    double push = 0;
    // With a plank 300 wide centred at 160, a figure left of 100 is pushed right by 3, one right
    // of 220 is pushed left by 3, and one in between goes either way.
    if (node.position().x < centre - kZivarOzJumpMiddle * w)
        push = d;
    else if (node.position().x > centre + kZivarOzJumpMiddle * w)
        push = -d;
    else
        push = Probability::randomInteger(2) == 0 ? d : -d;
    // Clears the speed left from falling or sliding, so that the impulse alone decides the hop.
    node.physicsBody()->setVelocity(CGVector{0, 0});
    node.physicsBody()->applyImpulse(CGVector{push, kZivarOzJumpLift});
}

// ---- Mode 3: two balloons and a thorn

void ZivarOzScene::initBalloonGame() {
    // This mode sets no gameNum_ and starts no timer: it ends when the last balloon pops or when
    // something falls.
    drawBalloon();
    drawThorn();
}

void ZivarOzScene::drawBalloon() {
    if (!plankNode_ || !leftBalloonInfo_ || !rightBalloonInfo_) return;
    const double e = balloonOffset(score(), plankNode_->size().width);
    // Both balloons take their height from the left record, so the two pictures need to be equally
    // high to stand alike.
    const double y = standingY(leftBalloonInfo_);
    const double x = plankNode_->position().x;
    for (const auto& [info, at] : {std::pair{leftBalloonInfo_, x - e}, std::pair{rightBalloonInfo_, x + e}}) {
        auto balloon = placeSprite(info, CGPointMake(at, y), nullptr);
        if (!balloon) continue;
        balloon->setName(kBalloonName);
        initBalloonPhysicsBody(*balloon);
    }
}

// Balloon and thorn name each other for contact but collide with the plank alone. The touch is
// reported without the two bumping each other away.
void ZivarOzScene::initBalloonPhysicsBody(SKSpriteNode& balloon) {
    balloon.setPhysicsBody(zivarOzBody(SKPhysicsBody::bodyWithCircleOfRadius(balloon.size().width / 2),
                                       {.linearDamping = 0,
                                        .angularDamping = 0,
                                        .allowsRotation = false,
                                        .category = kBalloonCategory,
                                        .contact = kThornCategory,
                                        .collision = kPlankCategory}));
}

void ZivarOzScene::drawThorn() {
    if (!plankNode_ || !thornInfo_) return;
    placeSprite(
        thornInfo_, CGPointMake(plankNode_->position().x, standingY(thornInfo_)),
        zivarOzBody(SKPhysicsBody::bodyWithCircleOfRadius(zivarOzWidth(thornInfo_) * kZivarOzThornRadius),
                    {.friction = 0.9,
                     .linearDamping = 0,
                     .angularDamping = 0.9,
                     .category = kThornCategory,
                     .contact = kBalloonCategory,
                     .collision = kPlankCategory}));
}

void ZivarOzScene::contactWithBalloon(const std::shared_ptr<SKPhysicsContact>& contact) {
    auto balloon = nodeOfCategory(*contact, kBalloonCategory);
    // A popped balloon has no parent any more, so a second contact reported for it stops here.
    if (!balloon || !balloon->parent()) return;
    balloon->removeFromParent();
    playSound(BaseGameSetSharedObject::instance()->zivarOzBalloonPopSoundAction());
    // Searched after the removal: the first pop still finds the other balloon and play goes on,
    // the second finds none.
    if (!childNodeWithName(kBalloonName)) passLevel();
}

// ---- Mode 5: a bomb that must not touch the kettles

void ZivarOzScene::initBombGame() {
    drawBomb();
    drawKettle();
    gameNum_ = gameNumForLevel(score());
    beginCountDown();
    // There is no landing to wait for, as the bomb and the kettles are placed standing on the
    // plank, so counting starts with the first tick.
    beginCountDown_ = true;
}

void ZivarOzScene::drawBomb() {
    if (!plankNode_ || !bombInfo_) return;
    // The radius comes from the picture's height, not its width. With rotation off, the round body
    // slides along the plank instead of rolling.
    placeSprite(bombInfo_, CGPointMake(plankNode_->position().x, standingY(bombInfo_)),
                zivarOzBody(SKPhysicsBody::bodyWithCircleOfRadius(zivarOzHeight(bombInfo_) / 2),
                            {.friction = 0.9,
                             .linearDamping = 0,
                             .angularDamping = 0.9,
                             .allowsRotation = false,
                             .category = kBombCategory,
                             .contact = kKettleCategory,
                             .collision = kPlankCategory}));
}

void ZivarOzScene::drawKettle() {
    if (!plankNode_ || !kettleInfo_) return;
    const double x1 = getKettlePositionX();
    // The two draws are separate and may give the same place. The shift then keeps the kettles
    // apart: 40 wide, they stand 28 from each other. The overlap of 12 does not push them away,
    // because kettles collide with the plank alone.
    const double x2 = getKettlePositionX() + kZivarOzKettleShift * zivarOzWidth(kettleInfo_);
    const double y = standingY(kettleInfo_);
    for (double x : {x1, x2}) {
        if (auto kettle = placeSprite(kettleInfo_, CGPointMake(x, y), nullptr))
            initKettlePhysicsBody(*kettle);
    }
}

void ZivarOzScene::initKettlePhysicsBody(SKSpriteNode& kettle) {
    kettle.setPhysicsBody(
        zivarOzBody(SKPhysicsBody::bodyWithRectangleOfSize(kettle.size()), {.linearDamping = 0,
                                                                            .angularDamping = 0,
                                                                            .allowsRotation = true,
                                                                            .category = kKettleCategory,
                                                                            .contact = kBombCategory,
                                                                            .collision = kPlankCategory}));
    // Replaces the 0.9 given in drawPlank, so the plank's body must exist by now. The second
    // kettle writes the same value again. Nothing has to restore it, since the next level builds
    // its own plank.
    if (plankNode_ && plankNode_->physicsBody())
        plankNode_->physicsBody()->setFriction(kZivarOzKettlePlankFriction);
}

void ZivarOzScene::contactWithBomb(const std::shared_ptr<SKPhysicsContact>& contact) {
    // The bomb may meet both kettles in one step: only the first contact decides.
    if (runEnded() || isPassed_) return;
    runExplodeActionWithPosition(contact->contactPoint());
    // It does not matter which body is which, as the bomb and the touched kettle both go. A body
    // that no longer has a node is skipped.
    for (const auto& body : {contact->bodyA(), contact->bodyB()})
        if (auto node = body->node()) node->removeFromParent();
    gameOver();
}
