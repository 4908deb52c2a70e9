/*
 * Builds and turns a ring of blocks, and carries a run from the first tap to the over scene.
 * initSwirl must come first: it sets the block count and angle that drawRing uses and the world
 * node the drawing helpers add to. A block's place in blocks_ is its identity, fixed while the
 * ring turns, so a contact can be traced back to a colour. onGameOver starts the closing effects,
 * and gameOver follows when they have finished.
 */
#include "gameset/games/RodorEreza/SwirlRingScene.h"

#include <numbers>

#include <fmt/format.h>

#include "engine/SKLabelNode+Game.h"
#include "engine/SKSpriteNode+Game.h"
#include "engine/TavikChordNode.h"
#include "foundation/UIInfo.h"
#include "gameset/BaseGameSetSharedObject.h"
#include "platform/core/Weakly.h"
#include "platform/sprite/SKAction+SKTExtras.h"
#include "platform/sprite/SKAction.h"
#include "platform/sprite/SKLabelNode.h"
#include "platform/sprite/SKPhysicsBody.h"
#include "platform/sprite/SKPhysicsWorld.h"
#include "platform/sprite/SKShapeNode.h"
#include "platform/sprite/SKSpriteNode.h"

namespace {

// The closing shake moves the world sideways.
constexpr CGPoint kSwirlShakeAmount = {-30, 0};

} // namespace

bool SwirlRingScene::initSwirl(CGSize size, GameSetGameType type, std::int64_t blockNum) {
    if (!BasePlayScene::initWithSize(size)) return false;
    takeSoundSettings(false);
    setType(type);
    setScore(0);

    blockNum_ = blockNum;
    // A full circle shared among the blocks: 120° for 3, 90° for 4. The count must not be 0.
    anglePerRotation_ = 2 * std::numbers::pi / double(blockNum);
    blocks_.clear();

    worldNode_ = SKShapeNode::shapeNodeWithRect(CGRectMake(0, 0, size.width, size.height));
    worldNode_->setPosition(CGPointZero);
    worldNode_->setStrokeColor(UIColor::clearColor());
    addChild(worldNode_);
    return true;
}

// ---- Drawing

void SwirlRingScene::drawBackgroundColor(const ConstInfo& bgInfo) {
    if (bgInfo && bgInfo->color()) setBackgroundColor(*bgInfo->color());
}

void SwirlRingScene::drawTip(const ConstInfo& tipInfo) {
    tip_ = SKSpriteNodeGame::spriteNodeWithInfo(tipInfo, worldNode_);
}

void SwirlRingScene::drawScoreLabel(const ConstInfo& scoreInfo, const std::string& font) {
    scoreLabel_ = SKLabelNodeGame::labelNodeWithInfo(scoreInfo, "0", worldNode_);
    if (scoreLabel_) scoreLabel_->setFontName(font);
}

// The shorter of the block count and the colour list decides how many blocks are made. All of them
// sit at the same centre and differ only in rotation, so turning each about its own position turns
// the ring.
void SwirlRingScene::drawRing(const CGPath& path, CGPoint centre, double firstRotation,
                              std::span<const UIColor> colors, bool dynamic) {
    for (std::int64_t i = 0; i < blockNum_ && std::size_t(i) < colors.size(); ++i) {
        auto block = std::make_shared<TavikChordNode>();
        block->setPath(path);
        const UIColor& color = colors[std::size_t(i)];
        block->setFillColor(color);
        block->setStrokeColor(color);
        block->setLineWidth(1);
        block->setPosition(centre);
        block->setZRotation(CGFloat(firstRotation + double(i) * anglePerRotation_));
        if (auto body = SKPhysicsBody::bodyWithPolygonFromPath(path)) {
            body->setDynamic(dynamic);
            // Gravity would otherwise pull a dynamic block out of the ring, and the empty
            // collision mask below keeps a landing ball from pushing it.
            body->setAffectedByGravity(false);
            body->setCategoryBitMask(kBlockCategory);
            body->setCollisionBitMask(0);
            block->setPhysicsBody(body);
        }
        worldNode_->addChild(block);
        // Added even when no body could be made from the path, so that indices keep matching the
        // colours.
        blocks_.push_back(std::move(block));
    }
}

std::shared_ptr<SKPhysicsBody> SwirlRingScene::ballBody(CGFloat radius, CGFloat restitution) {
    auto body = SKPhysicsBody::bodyWithCircleOfRadius(radius);
    body->setDynamic(true);
    body->setAffectedByGravity(true);
    // A fast ball could otherwise pass through a thin block between two physics steps without a
    // contact.
    body->setUsesPreciseCollisionDetection(true);
    body->setAllowsRotation(false);
    body->setCategoryBitMask(kBallCategory);
    body->setCollisionBitMask(kBlockCategory);
    body->setContactTestBitMask(kBlockCategory);
    body->setAngularDamping(0);
    body->setLinearDamping(0);
    body->setRestitution(restitution);
    return body;
}

// The limit must not be negative. With 500, a velocity of (20, -900) becomes (0, -500), while (20,
// -300) is left alone.
void SwirlRingScene::holdVerticalSpeed(SKPhysicsBody& body, double limit) {
    const double vy = body.velocity().dy;
    if (vy > limit)
        body.setVelocity(CGVectorMake(0, CGFloat(limit)));
    else if (vy < -limit)
        body.setVelocity(CGVectorMake(0, CGFloat(-limit)));
}

void SwirlRingScene::initPhysicsWithGravity(double strength) {
    setPhysicsBody(SKPhysicsBody::bodyWithEdgeLoopFromRect(frame()));
    physicsWorld().setContactDelegate(self());
    physicsWorld().setGravity(CGVectorMake(0, -strength));
}

// ---- Play

void SwirlRingScene::touchesBegan(const SKTouchSet& /*touches*/) {
    if (runEnded()) return;
    playClickSound();
    if (tip_) {
        tip_->removeFromParent();
        tip_ = nullptr;
        return;
    }
    turnRing();
}

// The rotation is relative and runs without a key, so a tap during a turn adds to it instead of
// replacing it: two quick taps on 4 blocks make 180°.
void SwirlRingScene::turnRing() {
    for (const auto& block : blocks_)
        block->runAction(SKAction::rotateByAngle(CGFloat(-anglePerRotation_), kTurnDuration));
}

// Compares addresses only, so a null node simply finds nothing.
std::optional<std::size_t> SwirlRingScene::blockIndex(const SKNode* node) const {
    for (std::size_t i = 0; i < blocks_.size(); ++i)
        if (blocks_[i].get() == node) return i;
    return std::nullopt;
}

void SwirlRingScene::addPoint() {
    setScore(score() + 1);
    if (scoreLabel_) scoreLabel_->setText(fmt::format("{}", score()));
}

// endRun lets only the first call through, so further contacts during the shake cannot count the
// game twice.
void SwirlRingScene::onGameOver() {
    if (!endRun()) return;
    willEndGame();

    auto shared = BaseGameSetSharedObject::instance();
    std::vector<Action> effects{SKActionSKTExtras::screenShakeWithNode(worldNode_, kSwirlShakeAmount,
                                                                       kShakeOscillations, kShakeDuration)};
    // A plain sound action: heard whatever the sound switch says.
    if (shared->deadSoundAction()) effects.push_back(shared->deadSoundAction());
    // The group lasts as long as its longest effect, and only then does gameOver run. The weak
    // binding keeps the pending action from holding the scene alive.
    SKNode::runAction(SKAction::sequence({SKAction::group(std::move(effects)),
                                          SKAction::runBlock(weakly(self(), &SwirlRingScene::gameOver))}));
    shared->setGamePlayedCount(shared->gamePlayedCount() + 1);
}

// The best score is stored before the over scene is requested.
void SwirlRingScene::gameOver() {
    keepBestScore();
    showOverSceneAfter();
}
