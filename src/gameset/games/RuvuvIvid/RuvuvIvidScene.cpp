/*
 * Builds and runs an endless climb in which the runner, the ground and the rows of blocks hang
 * under one world node, while the background and the score label belong to the scene itself. A tap
 * gives the runner an impulse and, a moment later, arms the level check and adds more rows on top.
 * Each frame moves the runner, compares its height with one level line to find a pass or a fall,
 * and drops rows that have left the screen. Block contacts decide between a landing and a crash.
 * Both endings mark the run as ended first, and update, taps and new contacts test that mark
 * before doing anything.
 */
#include "gameset/games/RuvuvIvid/RuvuvIvidScene.h"

#include <fmt/format.h>

#include <cmath>
#include <map>
#include <numbers>

#include "engine/Probability.h"
#include "engine/SKLabelNode+Game.h"
#include "engine/SKSpriteNode+Game.h"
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
#include "platform/ui/UIScreen.h"

namespace {

// The class-level texture cache: filled on first use of a name, never emptied while the app runs.
std::map<std::string, std::shared_ptr<SKTexture>>& santaTextureCache() {
    static std::map<std::string, std::shared_ptr<SKTexture>> cache;
    return cache;
}

// Gives nullptr for a missing body, a body without a node, or a node that is not a sprite, so
// callers must test the result.
std::shared_ptr<SKSpriteNode> spriteOf(const std::shared_ptr<SKPhysicsBody>& body) {
    return body ? std::dynamic_pointer_cast<SKSpriteNode>(body->node()) : nullptr;
}

} // namespace

double RuvuvIvidScene::screenHeight() {
    return UIScreen::mainScreen().bounds().size.height;
}

bool RuvuvIvidScene::initWithSize(CGSize size) {
    if (!BasePlayScene::initWithSize(size)) return false;
    takeSoundSettings(false);

    // The order matters: the records give baseSetting the row step, baseSetting gives the scale
    // used for speeds and patterns, and drawBackground makes the world node that drawContent
    // fills.
    decodeUI();
    baseSetting();
    drawBackground();
    drawHead();
    drawContent();
    drawBottom();
    return true;
}

// ---- Building

void RuvuvIvidScene::decodeUI() {
    auto data = BaseGameSetSharedObject::instance()->resources(kLayoutName);
    if (!data) {
        // The records then stay null. Building goes on with zero intervals, and drawBlockWithX
        // makes no rows.
        TLOG_ERROR("[RuvuvIvid] No layout resource: {}", kLayoutName);
        return;
    }
    bgInfo_ = UIInfo::infoWithData(*data, "play-bg");
    blockInfo_ = UIInfo::infoWithData(*data, "play-block");
    scoreInfo_ = UIInfo::infoWithData(*data, "play-score");
    santaInfo_ = UIInfo::infoWithData(*data, "play-santa-run0");
    groundInfo_ = UIInfo::infoWithData(*data, "play-ground");
    // The sprite factories take a record's texture before its image: one texture for all Santas and rows.
    for (const auto* info : {&santaInfo_, &blockInfo_}) {
        if (*info && (*info)->imageName()) (*info)->setTexture(textureForName(*(*info)->imageName()));
    }
}

void RuvuvIvidScene::baseSetting() {
    setFontName(kFontName);
    setType(kGameSetGameTypeRuvuvIvid);
    setScore(0);
    // Scale 1 is a screen 667 points high; at 1334 points it is 2, and the run, the gravity and
    // the impulses double with it.
    screenRate_ = screenHeight() / 667;
    blockXInterval_ = blockInfo_ ? blockInfo_->imageAdditionalInfo() : 0;
    blockYInterval_ = blockInfo_ ? blockInfo_->imageAdditionalInfo1() : 0;
    getBlockPosition();
    isJump_ = false;
    failSoundAction_ = SKAction::playSoundFileNamed(kFailSound, false);
    physicsWorld().setGravity(CGVector{0, kGravity * screenRate_});
    physicsWorld().setContactDelegate(self());
}

void RuvuvIvidScene::getBlockPosition() {
    // Gap x of consecutive rows from the bottom up, in units of screenRate.
    static const std::vector<std::vector<double>> kPatterns = {
        {30, 200}, {30, 160, 210, 260}, {30, 160, 210}, {30, 220, 70, 250}, {30, 80}};
    // Starts from an empty table, so a second call replaces the patterns instead of appending them
    // again. At scale 2 the pattern {30, 80} becomes {60, 160}.
    blockXPositions_.clear();
    for (const auto& pattern : kPatterns) {
        std::vector<double> row;
        for (double x : pattern)
            row.push_back(x * screenRate_);
        blockXPositions_.push_back(std::move(row));
    }
}

void RuvuvIvidScene::drawBackground() {
    // A child of the scene, not of the world: scrolling the world leaves it in place, and
    // passBlock moves it separately.
    bgNode_ = SKSpriteNodeGame::spriteNodeWithInfo(bgInfo_, shared_from_this());
    worldNode_ = std::make_shared<SKNode>();
    worldPositionY_ = worldNode_->position().y;
    addChild(worldNode_);
    auto ground = SKSpriteNodeGame::spriteNodeWithInfo(groundInfo_, worldNode_, long(screenHeight()));
    // Without a ground sprite there is simply no ground body; the world node already exists by
    // now, so the later steps still work.
    if (!ground) return;
    auto body = SKPhysicsBody::bodyWithRectangleOfSize(ground->size());
    body->setDynamic(false);
    body->setCategoryBitMask(kGroundCategory);
    body->setCollisionBitMask(0);
    // Santa's own collision mask names the ground, which is enough to hold Santa up. With both
    // contact masks at 0, touching the ground is never reported to didBeginContact.
    body->setContactTestBitMask(0);
    ground->setPhysicsBody(body);
}

void RuvuvIvidScene::drawHead() {
    scoreLabel_ = SKLabelNodeGame::labelWithInfo(scoreInfo_, "0", shared_from_this());
    if (scoreLabel_) scoreLabel_->setFontName(fontName());
}

void RuvuvIvidScene::drawContent() {
    auto santa = drawSanta();
    // The level line lies one row step above Santa's starting height. With a start at y = 100 and
    // a step of 150 it is 250, and rising above it scores once a tap has armed the check.
    maxSantaPositionY_ = (santa ? santa->position().y : 0) + blockYInterval_;
    for (std::int64_t group = 0; group < 4; ++group)
        createBlock(group);
}

std::shared_ptr<SKSpriteNode> RuvuvIvidScene::drawSanta() {
    auto santa = SKSpriteNodeGame::spriteNodeWithInfo(santaInfo_, worldNode_, long(screenHeight()));
    if (!santa) return nullptr;
    santa->setName(kSantaName);
    const CGSize size = santa->size();
    // The body is narrower than the picture, so the outer tenth of the sprite on either side can
    // overlap a block without a hit.
    auto body = SKPhysicsBody::bodyWithRectangleOfSize(CGSizeMake(kSantaBodyWidth * size.width, size.height));
    body->setDynamic(true);
    body->setMass(kSantaMass);
    // Keeps Santa upright while running and landing; collisionWithContact lifts this for the
    // tumble.
    body->setAllowsRotation(false);
    body->setCategoryBitMask(kSantaCategory);
    body->setCollisionBitMask(kBlockCategory | kGroundCategory);
    // Contacts are still reported, because each block's body asks for Santa's category.
    body->setContactTestBitMask(0);
    santa->setPhysicsBody(body);
    runTextureAction(santa);
    drawEmitter(santa);
    return santa;
}

void RuvuvIvidScene::runTextureAction(const std::shared_ptr<SKSpriteNode>& santa) {
    // Keeps a running animation from starting over at every block contact. After a jump the key is
    // free, since ruvuvIvid removes all actions, so the landing starts the animation again.
    if (!santa || santa->actionForKey(kMoveKey)) return;
    std::vector<std::shared_ptr<SKTexture>> frames;
    for (const char* name : kRunFrames) {
        if (auto texture = textureForName(name)) frames.push_back(texture);
    }
    santa->runAction(SKAction::repeatActionForever(SKAction::animateWithTextures(frames, kRunFrameTime)),
                     kMoveKey);
}

void RuvuvIvidScene::drawEmitter(const std::shared_ptr<SKSpriteNode>& santa) {
    const double r = screenRate_;
    auto emitter = SKEmitterNode::emitterNode();
    // Both endings find the trail by this name to remove it.
    emitter->setName(kEmitterName);
    emitter->setPosition(CGPointMake(0, -santa->size().height / 2)); // at Santa's feet
    emitter->setParticleBirthRate(50);
    emitter->setParticleSize(CGSizeMake(5 * r, 5 * r));
    emitter->setParticleScaleRange(0.5);
    emitter->setParticleAlpha(1);
    // At scale 1 the alpha falls from 1 to 0 in exactly the particle's 0.5 s of life; a larger
    // scale fades it sooner.
    emitter->setParticleAlphaSpeed(-2 * r);
    emitter->setParticleColor(UIColor::whiteColor());
    emitter->setParticleColorBlendFactor(1);
    emitter->setParticleSpeed(150 * r);
    emitter->setParticleSpeedRange(50 * r);
    emitter->setParticleLifetime(0.5);
    emitter->setParticleZPosition(10);
    // An angle of π points left, so the trail streams out behind a Santa running right, within a
    // narrow cone.
    emitter->setEmissionAngle(std::numbers::pi);
    emitter->setEmissionAngleRange(std::numbers::pi / 10);
    emitter->setParticleScaleSpeed(-3 * r);
    emitter->setParticlePositionRange(CGVector{0, 5});
    santa->addChild(emitter);
}

void RuvuvIvidScene::drawBlockWithX(double x) {
    if (!blockInfo_) return;
    // The first row stands at the middle of the record's rectangle, every later one a row step higher.
    const CGRect rect = blockInfo_->imageRect();
    // A highest row of 0 or less means that no row exists yet. The record counts y from the top:
    // in a scene 667 high, a rectangle at 500 with height 20 gives 667 - 500 - 10 = 157, and with
    // a step of 150 the next row is at 307. These are world coordinates, so scrolling does not
    // disturb them.
    const double y = maxBlockPositionY_ <= 0 ? size().height - rect.origin.y - rect.size.height / 2
                                             : maxBlockPositionY_ + blockYInterval_;
    maxBlockPositionY_ = y;
    for (int side = 0; side < 2; ++side) {
        auto block = SKSpriteNodeGame::spriteNodeWithInfo(blockInfo_, worldNode_);
        if (!block) return;
        block->setName(kBlockName);
        // With x = 30, a gap of 60 and blocks 300 wide, the centres are -120 and 240: the left
        // block ends at 30 and the right one begins at 90.
        const double w = block->size().width;
        // The left block ends at x, the right one starts a gap later.
        block->setPosition(CGPointMake(side == 0 ? x - w / 2 : x + blockXInterval_ + w / 2, y));
        auto body = SKPhysicsBody::bodyWithRectangleOfSize(block->size());
        body->setDynamic(false);
        body->setCategoryBitMask(kBlockCategory);
        body->setCollisionBitMask(0);
        // This mask is what makes Santa-block contacts reach didBeginContact.
        body->setContactTestBitMask(kSantaCategory);
        block->setPhysicsBody(body);
    }
}

void RuvuvIvidScene::createBlock(std::int64_t group) {
    const auto count = std::int64_t(blockXPositions_.size());
    const auto pattern = Probability::randomIntegerWithMin(0, count);
    // Guards the index below against a value outside the table, whatever the random source
    // returns; no rows are added then.
    if (pattern < 0 || pattern >= count) return;
    const auto& rows = blockXPositions_[std::size_t(pattern)];
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Only group 0 is treated differently, so the -1 passed after a tap yields the whole
        // pattern.
        if (group == 0 && i == 0) continue;
        drawBlockWithX(rows[i]);
    }
}

std::shared_ptr<SKTexture> RuvuvIvidScene::textureForName(const std::string& name) {
    auto& cache = santaTextureCache();
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    auto texture = SKTexture::textureWithImageNamed(name);
    // A failed load is not stored, so the next request for that name tries again.
    if (texture) cache.emplace(name, texture);
    return texture;
}

void RuvuvIvidScene::resetForTesting() {
    // Drops only the cache's own references; textures still held by sprites or records live on.
    santaTextureCache().clear();
}

// ---- Play

std::vector<std::shared_ptr<SKSpriteNode>> RuvuvIvidScene::childrenNamed(const char* name) const {
    // Looks at direct children of the world only and returns a separate list, so callers may add
    // or remove Santas while going through it.
    std::vector<std::shared_ptr<SKSpriteNode>> found;
    if (!worldNode_) return found;
    for (const auto& child : worldNode_->children()) {
        if (child->name() != name) continue;
        if (auto sprite = std::dynamic_pointer_cast<SKSpriteNode>(child)) found.push_back(sprite);
    }
    return found;
}

std::vector<std::shared_ptr<SKSpriteNode>> RuvuvIvidScene::santas() const {
    return childrenNamed(kSantaName);
}

std::vector<std::shared_ptr<SKSpriteNode>> RuvuvIvidScene::blocks() const {
    return childrenNamed(kBlockName);
}

void RuvuvIvidScene::touchesBegan(const SKTouchSet& /*touches*/) {
    if (!runEnded()) ruvuvIvid();
}

void RuvuvIvidScene::ruvuvIvid() {
    auto jumpSound = BaseGameSetSharedObject::instance()->jumpSoundAction();
    const auto standing = santaInfo_ ? santaInfo_->texture() : nullptr;
    for (const auto& santa : santas()) {
        playSound(jumpSound);
        santa->removeAllActions();
        if (standing) santa->setTexture(standing);
        if (auto body = santa->physicsBody()) {
            // Clearing the velocity first gives each tap the same take-off speed, whether Santa is
            // standing, rising or falling.
            body->setVelocity(CGVector{0, 0});
            body->applyImpulse(CGVector{0, kJumpImpulse * screenRate_});
        }
    }
    // There is no check that Santa stands on something: a tap in the air jumps again from there.
    runAction(SKAction::sequence({SKAction::waitForDuration(kJumpArmDelay),
                                  SKAction::runBlock(weakly(self(), [](RuvuvIvidScene& scene) {
                                      // Stays set until passBlock clears it, so one arming pays
                                      // for one level at most.
                                      scene.isJump_ = true;
                                      // A tap adds a whole pattern of two to four rows while a
                                      // pass uses up one, so the supply stays ahead of Santa.
                                      scene.createBlock(-1);
                                  }))}));
}

void RuvuvIvidScene::update(double /*currentTime*/) {
    if (runEnded()) return;
    const double width = size().width;
    const auto list = santas(); // taken once: a Santa added below waits for the next frame
    for (const auto& santa : list) {
        const double y = santa->position().y;
        if (y > maxSantaPositionY_ && isJump_) {
            // Raises the level line at once, so the same height no longer counts on the next
            // frame.
            passBlock();
        } else if (!runEnded() && y < maxSantaPositionY_ - blockYInterval_ - santa->size().height / 2) {
            // Once per game: two Santas dropping in the same frame would end it twice (two fail sounds,
            // two over scenes).
            fallWithNode(santa);
        }
        // A fixed step per frame, not per second: the running speed follows the frame rate. The
        // world shifts only vertically, so x here is also the scene's x.
        const double x = santa->position().x + kRunPerFrame * screenRate_;
        santa->setPosition(CGPointMake(x, santa->position().y));
        // With a width of 375 and a sprite 40 wide, the successor appears once x reaches 355,
        // centred near -20 with its right edge at the left border. The old Santa goes at x = 415,
        // so both are in the world for a while, and the size test below prevents a third.
        if (x - santa->size().width >= width) {
            santa->setName("");
            santa->removeFromParent();
        }
        if (x + santa->size().width / 2 >= width && list.size() <= 1) {
            // The next lap enters at the left edge at the same height, at rest (even in mid-jump).
            if (auto next = drawSanta()) next->setPosition(CGPointMake(x - width, santa->position().y));
        }
    }
    // Blocks whose centre has scrolled below the scene go. The world is only ever moved, so one offset turns
    // its points into the scene's; the walk copies nothing, since the rows above the screen pile up.
    const double offset = convertPointFromNode(CGPointZero, *worldNode_).y;
    // Collected first and removed afterwards, because removing a block inside the walk would
    // change the child list being walked.
    std::vector<std::shared_ptr<SKNode>> gone;
    for (const auto& child : worldNode_->children()) {
        // With a step of 150, a row at world y 157 stands at 7 after one scroll and stays; after
        // the second it is at -143 and goes.
        if (child->position().y + offset < 0 && child->name() == kBlockName) gone.push_back(child);
    }
    for (const auto& block : gone)
        block->removeFromParent();
}

void RuvuvIvidScene::passBlock() {
    isJump_ = false;
    // The line rises by the same step as the world sinks, so it keeps its height on the screen:
    // 250 becomes 400 while the world goes from 0 to -150.
    maxSantaPositionY_ += blockYInterval_;
    worldPositionY_ -= blockYInterval_;
    setScore(score() + 1);
    if (scoreLabel_) scoreLabel_->setText(fmt::format("{}", score()));
    // Moves to the stored target rather than by a distance, so a pass during an unfinished scroll
    // still ends exactly on a row step.
    auto scroll = SKAction::moveToY(worldPositionY_, kScrollDuration);
    scroll->setTimingMode(SKActionTimingMode::EaseInEaseOut);
    worldNode_->runAction(scroll);
    if (score() <= kBackgroundScrollScores && bgNode_)
        bgNode_->runAction(SKAction::moveBy(CGVector{0, -blockYInterval_}, kScrollDuration));
}

void RuvuvIvidScene::didBeginContact(const std::shared_ptr<SKPhysicsContact>& contact) {
    if (runEnded() || !contact) return;
    const auto& a = contact->bodyA();
    const auto& b = contact->bodyB();
    // The normal points from A to B: up out of a block Santa lands on when the block is A.
    const bool blockFirst = a && a->categoryBitMask() == kBlockCategory;
    auto santa = spriteOf(blockFirst ? b : a);
    const double expected = blockFirst ? 1 : -1;
    const double dy = contact->contactNormal().dy;
    // Compares only the sign, and the test for 0 comes first to avoid dividing 0 by 0. With the
    // block as A, dy = 1 is a landing and dy = -1 a hit from below; with Santa as A the signs
    // swap.
    if (dy != 0 && dy / std::fabs(dy) == expected) {
        runTextureAction(santa);
        return;
    }
    // From below or the side; a normal with dy = 0 is a side hit.
    if (santa) collisionWithContact(contact, santa);
}

void RuvuvIvidScene::collisionWithContact(const std::shared_ptr<SKPhysicsContact>& contact,
                                          const std::shared_ptr<SKSpriteNode>& santa) {
    // Comes first, so that further contacts and frames cannot end the same run again.
    endRun();
    playSound(failSoundAction_);
    if (auto body = santa->physicsBody()) {
        body->setAllowsRotation(true);
        body->setVelocity(CGVector{0, 0});
        const double dx = contact->contactNormal().dx;
        // The push follows the horizontal part of the normal; a hit straight from below has none,
        // so 1 stands in and Santa is pushed right.
        body->applyImpulse(CGVector{kCrashImpulse * screenRate_ * (dx != 0 ? dx : 1), 0});
    }
    if (auto emitter = santa->childNodeWithName(kEmitterName)) emitter->removeFromParent();
    // One and a half turns, finished as the over scene is due.
    santa->runAction(SKAction::rotateByAngle(3 * std::numbers::pi, kSpinDuration));
    gameOver();
}

void RuvuvIvidScene::fallWithNode(const std::shared_ptr<SKSpriteNode>& santa) {
    endRun();
    playSound(failSoundAction_);
    if (auto body = santa->physicsBody()) {
        // With no collisions left, Santa drops through the lower rows and the ground. The category
        // stays, but contacts still reported are ignored once the run has ended.
        body->setCollisionBitMask(0);
        body->setContactTestBitMask(0);
    }
    if (auto emitter = santa->childNodeWithName(kEmitterName)) emitter->removeFromParent();
    gameOver();
}

void RuvuvIvidScene::didEndContact(const std::shared_ptr<SKPhysicsContact>& /*contact*/) {
    if (!runEnded()) return;
    // Over: every Santa falls through whatever it leaves.
    for (const auto& santa : santas()) {
        if (auto body = santa->physicsBody()) {
            // Clearing the category as well stops the blocks' contact masks from matching, so a
            // crashed Santa causes no further reports.
            body->setCategoryBitMask(0);
            body->setCollisionBitMask(0);
            body->setContactTestBitMask(0);
        }
    }
}

void RuvuvIvidScene::gameOver() {
    // Callers must have ended the run before this; nothing here keeps a second call from
    // scheduling another over scene.
    keepBestScore();
    showOverSceneAfter(kOverDelay);
}
