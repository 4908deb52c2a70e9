/*
 * Builds the sprites, physics bodies and actions for games in which a pen sticks into a turning
 * fruit. The functions keep no state of their own: they work on the nodes passed in, and callers
 * hold the results. drawFruit puts the anchor on the pivot, and the rest relies on that:
 * rotationSchedule turns the fruit about it, trackRadius measures from it, and movePen places a
 * pen around it in the fruit's own coordinates. At a level's end stopTarget comes before
 * runFinale, because it removes every action on the target, a running finale included.
 */
#include "gameset/games/PenFruit/PenFruit.h"

#include <cmath>
#include <numbers>

#include <fmt/format.h>

#include "appshell/Lauvio.h"
#include "engine/BaseGameViewControllerDelegate.h"
#include "engine/Probability.h"
#include "engine/SKNode+Game.h"
#include "engine/SKSpriteNode+Game.h"
#include "engine/TavikScene.h"
#include "foundation/UIInfo.h"
#include "gameset/BaseGameSetSharedObject.h"
#include "platform/core/Log.h"
#include "platform/graphics/UIColor.h"
#include "platform/sprite/SKAction.h"
#include "platform/sprite/SKEmitterNode.h"
#include "platform/sprite/SKPhysicsBody.h"
#include "platform/sprite/SKPhysicsWorld.h"
#include "platform/sprite/SKScene.h"
#include "platform/sprite/SKSpriteNode.h"
#include "platform/sprite/SKTexture.h"

namespace PenFruit {

namespace {

// Degrees to radians, so 90 gives about 1.5708.
double penFruitRadians(const Value& degrees) {
    // The tables are read as single-precision numbers.
    return double(float(degrees.asDouble())) * std::numbers::pi / 180;
}

} // namespace

// The result can be shorter than the list of names, so a position in it matches the same position
// in the names only when no picture was missing.
std::vector<std::shared_ptr<SKTexture>> textures(const std::vector<std::string>& names) {
    std::vector<std::shared_ptr<SKTexture>> result;
    for (const auto& name : names) {
        if (auto texture = SKTexture::textureWithImageNamed(name))
            result.push_back(std::move(texture));
        else
            TLOG_ERROR("[PenFruit] No picture: {}", name);
    }
    return result;
}

std::vector<std::shared_ptr<SKTexture>> fruitTextures(bool showApple, const FruitPictures& pineapple,
                                                      const FruitPictures& apple) {
    const FruitPictures& pictures = showApple ? apple : pineapple;
    return textures({pictures.pass, pictures.fail});
}

std::vector<std::string> randomPenImageNames() {
    // One draw serves both names, so the two frames of a pen have the same colour.
    const std::int64_t colour = Probability::randomInteger(3);
    return {fmt::format("uu-play-pen{}-0", colour), fmt::format("uu-play-pen{}-1", colour)};
}

// ---- The fruit

std::shared_ptr<SKSpriteNode> drawFruit(const std::shared_ptr<const UIInfo>& info,
                                        const std::shared_ptr<SKNode>& parent) {
    if (!info || !parent) return nullptr;
    auto fruit = std::make_shared<SKSpriteNode>();
    if (!SKSpriteNodeGame::initWithInfo(*fruit, info, false)) return nullptr;
    const CGRect rect = info->imageRect();
    // An empty rectangle keeps the sprite's default anchor, since the division below needs a width
    // and a height.
    if (rect.size.width > 0 && rect.size.height > 0) {
        // The pivot becomes a fraction of the rectangle. The record counts y down from the top
        // while an anchor counts up from the bottom, hence the 1 minus. A rectangle at (100, 200)
        // of 200 × 300 with its pivot at (200, 400) gives the anchor (0.5, 0.333).
        fruit->setAnchorPoint(
            CGPointMake((info->imageAdditionalInfo() - rect.origin.x) / rect.size.width,
                        1 - (info->imageAdditionalInfo1() - rect.origin.y) / rect.size.height));
    }
    fruit->setPosition(SKNodeGame::nodePosition(*fruit, rect, *parent));
    fruit->setZPosition(1);
    parent->addChild(fruit);
    return fruit;
}

std::shared_ptr<SKSpriteNode> addLeaf(const std::shared_ptr<SKSpriteNode>& fruit,
                                      const std::shared_ptr<const UIInfo>& info) {
    if (!fruit || !info) return nullptr;
    auto leaf = SKSpriteNodeGame::spriteNodeWithInfo(info, fruit);
    // A child's z adds to its parent's, so under a fruit at z 1 the crown is drawn at 0.
    if (leaf) leaf->setZPosition(-1);
    return leaf;
}

// The record's y runs down and the scene's runs up, so the fruit's y is flipped first. On a screen
// 1000 high, a fruit at y 700 has its pivot 300 from the top; a rectangle whose middle is at 650
// gives a radius of 350.
double trackRadius(const UIInfo& info, const SKNode& fruit, double screenHeight) {
    return CGRectGetMidY(info.imageRect()) - (screenHeight - fruit.position().y);
}

// When the lists differ in length, the shorter one sets the number of steps and the rest is
// ignored.
std::shared_ptr<SKAction> rotationSchedule(const ValueArray& speeds, const ValueArray& durations) {
    std::vector<std::shared_ptr<SKAction>> steps;
    for (std::size_t i = 0; i < speeds.size() && i < durations.size(); ++i) {
        const double duration = double(float(durations[i].asDouble()));
        // rotateByAngle takes the whole angle of the step, not a speed: 90 degrees a second for 2
        // s is a turn of π. A negative speed turns clockwise.
        steps.push_back(SKAction::rotateByAngle(CGFloat(penFruitRadians(speeds[i]) * duration), duration));
    }
    if (steps.empty()) return nullptr;
    return SKAction::repeatActionForever(SKAction::sequence(std::move(steps)));
}

std::shared_ptr<SKAction> blinkForever() {
    return SKAction::repeatActionForever(
        SKAction::sequence({SKAction::fadeAlphaTo(1, 0.1), SKAction::waitForDuration(0.5),
                            SKAction::fadeAlphaTo(0, 0.1), SKAction::waitForDuration(0.5)}));
}

// The block runs 1.4 s after the start (0.6 + 0.4 + 0.4). Both scales are absolute, whatever the
// node's scale was before.
std::shared_ptr<SKAction> finale(std::function<void()> then) {
    auto grow = SKAction::scaleTo(3, 0.4);
    grow->setTimingMode(SKActionTimingMode::EaseOut);
    auto vanish = SKAction::scaleTo(0, 0.4);
    vanish->setTimingMode(SKActionTimingMode::EaseOut);
    return SKAction::sequence(
        {SKAction::waitForDuration(0.6), grow, vanish, SKAction::runBlock(std::move(then))});
}

// ---- Pens

std::shared_ptr<SKSpriteNode> drawPen(const std::shared_ptr<const UIInfo>& info,
                                      const std::shared_ptr<SKNode>& parent,
                                      const std::vector<std::shared_ptr<SKTexture>>& pictures) {
    auto pen = SKSpriteNodeGame::spriteNodeWithInfo(info, parent);
    if (!pen) return nullptr;
    // Without pictures the pen keeps the look its record gave it. The key lets movePen stop this
    // animation alone.
    if (!pictures.empty())
        pen->runAction(
            SKAction::repeatActionForever(SKAction::animateWithTextures(pictures, kPenFrameDuration)),
            kPenAnimateKey);
    return pen;
}

std::shared_ptr<SKPhysicsBody> penOutlineBody(const SKSpriteNode& pen,
                                              const std::shared_ptr<SKTexture>& picture,
                                              std::uint32_t contactTestMask) {
    // The pen's clip and cap stick out of its barrel; the body is the slim part a pen hits.
    const CGSize size = CGSizeMake(pen.size().width * 0.6, pen.size().height);
    auto body = picture ? SKPhysicsBody::bodyWithTexture(picture, size)
                        : SKPhysicsBody::bodyWithRectangleOfSize(size);
    // When the picture yields no outline, a rectangle of the same size stands in, so the setters
    // below have a body to work on.
    if (!body) body = SKPhysicsBody::bodyWithRectangleOfSize(size);
    body->setAffectedByGravity(false);
    body->setCategoryBitMask(kPenCategory);
    // Contacts are reported through the contact mask alone; a collision mask of 0 means that no
    // hit pushes this body.
    body->setCollisionBitMask(0);
    body->setContactTestBitMask(contactTestMask);
    return body;
}

void movePen(const std::shared_ptr<SKSpriteNode>& pen, const std::shared_ptr<SKSpriteNode>& fruit,
             double angle, double radius, const std::shared_ptr<SKTexture>& firstPicture) {
    if (!pen || !fruit) return;
    // The pen will live in the fruit's coordinates, so the fruit's turn is subtracted. For the
    // angle -π/2 and a fruit turned by π/2, a is -π and the pen goes to (-radius, 0); the fruit's
    // quarter turn carries that point straight below the pivot. The pen's own rotation, a + π/2,
    // then shows it upright on screen.
    const double a = angle - fruit->zRotation();
    pen->setZRotation(a + std::numbers::pi / 2);
    pen->setPosition(CGPointMake(radius * std::cos(a), radius * std::sin(a)));
    pen->setZPosition(-1);
    // A node must leave its old parent before it can be added to another.
    pen->removeFromParent();
    fruit->addChild(pen);
    // The animation stops before the picture is set; left running, it would put its next frame
    // over it.
    pen->removeActionForKey(kPenAnimateKey);
    if (firstPicture) pen->setTexture(firstPicture);
}

// ---- Effects

std::shared_ptr<SKEmitterNode> addEmitterNode(const std::shared_ptr<SKNode>& parent, CGPoint point) {
    if (!parent) return nullptr;
    auto emitter = SKEmitterNode::emitterNode();
    // The emitter itself stays at the parent's origin and only the particles start at the point.
    // At 100 a second, the eight are born within 0.08 s, and each fades from full to about 0.7
    // alpha in its 0.3 s of life.
    emitter->setParticlePosition(point);
    emitter->setParticleLifetime(0.3);
    emitter->setNumParticlesToEmit(8);
    emitter->setParticleBirthRate(100);
    emitter->setParticleSpeed(120);
    emitter->setParticleSpeedRange(50);
    emitter->setParticleAlphaSpeed(-1);
    emitter->setParticleSize(CGSizeMake(10, 10));
    emitter->setParticleScale(0.5);
    emitter->setParticleScaleRange(0.3);
    emitter->setEmissionAngleRange(2 * std::numbers::pi);
    emitter->setParticleColor(UIColor::whiteColor());
    emitter->setParticleColorBlendFactor(1);
    emitter->setZPosition(1000);
    parent->addChild(emitter);
    return emitter;
}

bool soundsAllowed() {
    return !Lauvio::sharedInstance().offlineRelease();
}

void playSoundUnlessOffline(TavikScene& scene, const std::shared_ptr<SKAction>& sound) {
    if (soundsAllowed()) scene.playSound(sound);
}

Level levelAt(std::int64_t storedIndex) {
    Level level;
    // The clamped index is used for the lookup and kept in the result, so it can differ from the
    // stored one.
    level.index = AABBConfig::clampLevel(storedIndex);
    level.parameter = AABBConfig::levelParameter(level.index);
    level.total = AABBConfig::totalLevel();
    return level;
}

void addEdgeLoop(SKScene& scene, const std::shared_ptr<SKPhysicsContactDelegate>& delegate) {
    // An edge loop is a hollow, immovable border: bodies can move about inside it. It replaces
    // whatever body the scene had.
    auto edge = SKPhysicsBody::bodyWithEdgeLoopFromRect(scene.frame());
    edge->setUsesPreciseCollisionDetection(true);
    scene.setPhysicsBody(edge);
    scene.physicsWorld().setContactDelegate(delegate);
}

void stopTarget(const std::shared_ptr<SKNode>& target) {
    if (!target) return;
    target->removeAllActions();
    // The blink may have been stopped while the target was hidden.
    target->setAlpha(1);
}

void runFinale(const std::shared_ptr<SKNode>& target, std::function<void()> then) {
    if (target)
        target->runAction(finale(std::move(then)));
    else if (then)
        then();
}

void backToHome() {
    if (auto host = BaseGameSetSharedObject::instance()->delegate()) host->backToHome();
}

} // namespace PenFruit
