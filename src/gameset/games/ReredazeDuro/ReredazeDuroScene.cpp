/*
 * Runs a reflex game of two or four lanes, in each of which a man stands at one of two sides while
 * blocks rise from below. A tap on a lane's tile goes through onJump to goToNextPosition, which
 * moves that lane's man to the other side. Each lane spawns its blocks in its own loop, drawBlock
 * to createBlock and back, and a block that gets across adds a point and may speed the game up. A
 * contact between man and block goes through didBeginContact to onGameOverWithType, which freezes
 * the lanes, flashes one and then shows the over scene. The lanes share bgSize_, the block timing
 * and the records, while nodes and side counters are kept per lane index.
 */
#include "gameset/games/ReredazeDuro/ReredazeDuroScene.h"

#include <charconv>
#include <numbers>

#include <fmt/format.h>

#include "engine/EasingCurves.h"
#include "engine/Probability.h"
#include "engine/SKLabelNode+Game.h"
#include "engine/SKSpriteNode+Game.h"
#include "engine/TavikSpriteNode.h"
#include "foundation/UIColor+Tavik.h"
#include "foundation/UIInfo.h"
#include "gameset/BaseGameSetSharedObject.h"
#include "platform/core/Log.h"
#include "platform/core/Weakly.h"
#include "platform/sprite/SKAction+SKTExtras.h"
#include "platform/sprite/SKAction.h"
#include "platform/sprite/SKCropNode.h"
#include "platform/sprite/SKEmitterNode.h"
#include "platform/sprite/SKLabelNode.h"
#include "platform/sprite/SKPhysicsBody.h"
#include "platform/sprite/SKPhysicsContact.h"
#include "platform/sprite/SKPhysicsWorld.h"
#include "platform/sprite/SKShapeNode.h"
#include "platform/sprite/SKSpriteNode.h"
#include "platform/sprite/SKTMoveEffect.h"
#include "platform/sprite/SKTexture.h"
#include "platform/sprite/SKView.h"

namespace {

// The class-level skin: made on first use, kept for the whole process.
struct ReredazeDuroSkin {
    std::shared_ptr<UIInfo> role = std::make_shared<UIInfo>();
    std::shared_ptr<UIInfo> block = std::make_shared<UIInfo>();
    // Either empty (no custom background) or two names, the normal picture first and the hard one
    // second; reflashBGInfo picks by that order.
    std::vector<std::string> backgrounds;
};

ReredazeDuroSkin& reredazeDuroSkin() {
    static ReredazeDuroSkin skin;
    return skin;
}

// Layout records by mode: type 27 reads the normal ones, every other type the hard ones.
struct ReredazeDuroRecords {
    const char* lane;
    const char* block;
    const char* stickman;
};
constexpr ReredazeDuroRecords kReredazeNormalRecords{"play-normal-bg", "play-normal-red-block",
                                                     "play-normal-red-stickman"};
constexpr ReredazeDuroRecords kReredazeHardRecords{"play-hard-bg", "play-hard-red-block",
                                                   "play-hard-red-stickman"};

// Up to this score each step of 10 points takes more off the crossing time; later steps are half as big.
constexpr std::int64_t kReredazeBigStepsUntil = 40;
constexpr std::int64_t kReredazePointsPerStep = 10;

// The spawn delay of a lane: this range, less blockGenerateInterval.
constexpr double kReredazeSpawnDelayMin = 1.0;
constexpr double kReredazeSpawnDelayMax = 1.6;

// The lane flash: in, out, then a rest before the over scene (0.7 s after the contact in all).
constexpr double kReredazeFlashFade = 0.15;
constexpr double kReredazeFlashRest = 0.4;

// Replaces the record by a copy with the image name: whoever holds the record already keeps it as it was.
void renameRecord(std::shared_ptr<UIInfo>& record, const std::optional<std::string>& name) {
    // Scene records and skin records are shared pointers, so renaming in place would also change
    // the record for its other holders.
    auto renamed = record->copy();
    renamed->setImageName(name);
    record = renamed;
}

// A record's image name (and its whole record when it has a rectangle) taken over from a skin record.
void applyReredazeSkin(const std::shared_ptr<const UIInfo>& skin, std::shared_ptr<UIInfo>& info) {
    // A skin record without an image name means that nothing was customised, and the layout's
    // record stays as decoded.
    if (!skin->imageName()) return;
    // With no rectangle the skin has a picture but no geometry, so the layout's position and size
    // are kept and the name alone changes.
    if (CGRectIsEmpty(skin->imageRect())) {
        if (info) renameRecord(info, skin->imageName());
        return;
    }
    // A copy, so that later changes to the scene's record don't reach the skin shared by the whole
    // process.
    info = skin->copy();
}

} // namespace

// The order matters: the type decides the lane count and the records, decodeUI must fill the
// records before the skin is laid over them, and drawing reads the finished records. drawContent
// also starts the block loops, so the timing values from baseSetting have to be in place by then.
bool ReredazeDuroScene::initWithSize(CGSize size, GameSetGameType mode) {
    if (!BasePlayScene::initWithSize(size)) return false;
    takeSoundSettings(false);
    setType(mode);

    baseSetting();
    decodeUI();
    reflashAllInfo();
    drawBackground();
    drawHead();
    drawContent();
    drawBottom();
    return true;
}

void ReredazeDuroScene::baseSetting() {
    // Makes the scene receive didBeginContact; without it a hit would go unnoticed and the run
    // would not end.
    physicsWorld().setContactDelegate(self());
    setFontName(kFontName);
    blockMoveDuration_ = kStartMoveDuration;
    blockGenerateInterval_ = 0;
    // Indexed by lane, so a game of two lanes uses the first two colours.
    bgColorArray_ = {
        UIColorTavik::colorWithIntegerRed(235, 104, 119), UIColorTavik::colorWithIntegerRed(132, 199, 255),
        UIColorTavik::colorWithIntegerRed(157, 189, 88), UIColorTavik::colorWithIntegerRed(255, 177, 93)};
    stickmanCount_ = type() == kGameSetGameTypeDiviZodi ? 2 : 4;
}

void ReredazeDuroScene::decodeUI() {
    auto data = BaseGameSetSharedObject::instance()->resources(kLayoutName);
    if (!data) {
        // Without the layout the records aren't filled in, and the lane, man and block builders
        // each return early when their record is null.
        TLOG_ERROR("[ReredazeDuro] No layout resource: {}", kLayoutName);
        return;
    }
    const ReredazeDuroRecords& records =
        type() == kGameSetGameTypeDiviZodi ? kReredazeNormalRecords : kReredazeHardRecords;
    bgInfo_ = UIInfo::infoWithData(*data, records.lane);
    blockInfo_ = UIInfo::infoWithData(*data, records.block);
    stickmanInfo_ = UIInfo::infoWithData(*data, records.stickman);
    scoreBGInfo_ = UIInfo::infoWithData(*data, "play-normal-score-bg");
    scoreLabelInfo_ = UIInfo::infoWithData(*data, "play-normal-score-num");
}

// ---- The class-level skin

void ReredazeDuroScene::setRoleImageName(const std::string& roleImageName, const std::string& blockImageName,
                                         const std::string& normalBGImageName,
                                         const std::string& hardBGImageName) {
    // The names go into the class-level skin, which a scene reads in reflashAllInfo while it is
    // being initialised. A scene that is already built keeps its look.
    auto& skin = reredazeDuroSkin();
    renameRecord(skin.role, roleImageName);
    renameRecord(skin.block, blockImageName);
    skin.backgrounds = {normalBGImageName, hardBGImageName};
}

void ReredazeDuroScene::resetForTesting() {
    reredazeDuroSkin() = ReredazeDuroSkin();
}

void ReredazeDuroScene::reflashAllInfo() {
    reflashRoleInfo();
    reflashBlockInfo();
    reflashBGInfo();
}

void ReredazeDuroScene::reflashRoleInfo() {
    applyReredazeSkin(reredazeDuroSkin().role, stickmanInfo_);
}

void ReredazeDuroScene::reflashBlockInfo() {
    applyReredazeSkin(reredazeDuroSkin().block, blockInfo_);
}

void ReredazeDuroScene::reflashBGInfo() {
    const auto& backgrounds = reredazeDuroSkin().backgrounds;
    // With no pair of names wholeBGInfo_ is left alone; as long as it is null, drawBGWithType
    // paints each lane in its own colour.
    if (backgrounds.size() < 2) return;
    // The record covers the whole scene. The index below is half the lane count less one: 2 lanes
    // give 2 / 2 - 1 = 0, 4 lanes give 4 / 2 - 1 = 1.
    wholeBGInfo_ = UIInfo::infoWithSize(size());
    wholeBGInfo_->setImageRect(CGRectMake(0, 0, size().width, size().height));
    // The normal picture behind 2 lanes, the hard one behind 4.
    wholeBGInfo_->setImageName(backgrounds[std::size_t(stickmanCount_ / 2 - 1)]);
}

// ---- Building

void ReredazeDuroScene::drawHead() {
    auto plate = SKSpriteNodeGame::spriteNodeWithInfo(scoreBGInfo_, selfScene());
    if (!plate) return;
    // drawHead runs before drawContent, so the depth, not the order of drawing, has to keep the
    // score above the lanes.
    plate->setZPosition(10);
    scoreLabel_ = SKLabelNodeGame::labelWithInfo(scoreLabelInfo_, "0", plate);
    if (scoreLabel_) scoreLabel_->setFontName(fontName());
}

void ReredazeDuroScene::drawContent() {
    if (wholeBGInfo_) {
        if (auto background = SKSpriteNodeGame::spriteNodeWithInfo(wholeBGInfo_, selfScene()))
            background->setZPosition(0);
    }
    // Within a lane the order is fixed: the man is added to the lane's crop node, and the emitter
    // is placed from the man's position. Either step returns quietly if the one before it made
    // nothing.
    for (std::int64_t t = 0; t < stickmanCount_; ++t) {
        drawBGWithType(t);
        drawStickmanWithType(t);
        drawEmitterWithType(t);
    }
    spwanBlock();
}

void ReredazeDuroScene::drawBGWithType(std::int64_t t) {
    if (!bgInfo_) return;
    // All lanes come from one record, so each works on a copy and bgInfo_ stays the base from
    // which the next lane's frame is computed.
    auto info = bgInfo_->copy();
    info->setColor(std::nullopt);
    info->setImageRect(bgInfo_->getIconFrame(long(t), 2, false));

    auto tile = TavikSpriteNode::nodeWithInfo(info, selfScene());
    if (!tile) return;
    // The name carries the lane index as decimal text; onJump parses it back to learn which lane
    // was touched, so renaming a tile breaks its taps.
    tile->setName(fmt::format("{}", t));
    tile->addTarget(self(), &ReredazeDuroScene::onJump);
    tiles_[std::size_t(t)] = tile;
    const CGSize size = tile->size();

    auto fill = SKShapeNode::shapeNodeWithRectOfSize(size);
    fill->setPosition(CGPointZero);
    // With a picture behind the whole scene the fill must be transparent, or it would cover that
    // picture.
    fill->setFillColor(wholeBGInfo_ ? UIColor::clearColor() : bgColorArray_[std::size_t(t)]);
    fill->setStrokeColor(UIColor::clearColor());
    fill->setLineWidth(0);

    // The mask hides whatever lies outside the lane, which is where blocks start and finish. Its
    // anchor is the lower-left corner, so it is shifted by half the size to cover the centred
    // tile: for 160 by 240 it spans -80 to 80 across and -120 to 120 up.
    auto mask = SKSpriteNode::spriteNodeWithColor(UIColor::whiteColor(), size);
    mask->setAnchorPoint(CGPointMake(0, 0));
    mask->setPosition(CGPointMake(-size.width / 2, -size.height / 2));

    auto crop = SKCropNode::cropNode();
    crop->addChild(fill);
    crop->setMaskNode(mask);
    tile->addChild(crop);
    bgNode_[std::size_t(t)] = crop;
    // One size serves every lane, and the positions of men and blocks, the length of the rise and
    // the flash are all computed from it.
    bgSize_ = size;
}

void ReredazeDuroScene::drawStickmanWithType(std::int64_t t) {
    const auto& lane = bgNode_[std::size_t(t)];
    if (!lane || !stickmanInfo_) return;
    auto stickman = std::make_shared<SKSpriteNode>();
    if (!SKSpriteNodeGame::initWithInfo(*stickman, stickmanInfo_, false)) return;
    // Converts to the lane's centred, y-up coordinates. In a lane of 160 by 240, a rectangle at
    // (20, 100) of 40 by 40 gives x = 20 + 20 - 80 = -40 and y = 120 - 100 - 20 = 0.
    const CGRect rect = stickmanInfo_->imageRect();
    // The record counts from the lane's top-left corner, y down.
    stickman->setPosition(CGPointMake(rect.origin.x + rect.size.width / 2 - bgSize_.width / 2,
                                      bgSize_.height / 2 - rect.origin.y - rect.size.height / 2));
    auto body = SKPhysicsBody::bodyWithRectangleOfSize(stickman->size());
    body->setAffectedByGravity(false);
    body->setCategoryBitMask(kStickmanCategory);
    // No collisions, so a block passes through the man without pushing him; the contact mask below
    // still has the touch reported.
    body->setCollisionBitMask(0);
    body->setContactTestBitMask(kBlockCategory);
    stickman->setPhysicsBody(body);
    lane->addChild(stickman);
    stickmanNode_[std::size_t(t)] = stickman;
}

void ReredazeDuroScene::drawEmitterWithType(std::int64_t t) {
    const auto& lane = bgNode_[std::size_t(t)];
    const auto& stickman = stickmanNode_[std::size_t(t)];
    if (!lane || !stickman) return;
    auto emitter = SKEmitterNode::emitterNode();
    emitter->setParticleBirthRate(15);
    emitter->setParticleColor(UIColor::blackColor());
    emitter->setParticleColorBlendFactor(1);
    emitter->setParticleSpeed(100);
    emitter->setParticleSpeedRange(10);
    // At 15 births a second and 0.6 s of life, about 9 particles exist at a time. The alpha speed
    // of -2 fades an opaque particle out after 0.5 s, shortly before it is removed.
    emitter->setParticleLifetime(0.6);
    emitter->setParticleAlphaSpeed(-2);
    emitter->setParticleScaleSpeed(3);
    emitter->setParticleSize(CGSizeMake(2, 2));
    // Straight up, with a spread of 60 degrees in all.
    emitter->setEmissionAngle(std::numbers::pi / 2);
    emitter->setEmissionAngleRange(std::numbers::pi / 3);
    // At the man's top-left corner.
    const CGPoint p = stickman->position();
    const CGSize s = stickman->size();
    emitter->setPosition(CGPointMake(p.x - s.width / 2, p.y + s.height / 2));
    lane->addChild(emitter);
    emitterNode_[std::size_t(t)] = emitter;
}

// ---- Blocks

void ReredazeDuroScene::spwanBlock() {
    // Starts one independent loop per lane; each keeps itself going through drawBlock.
    for (std::int64_t t = 0; t < stickmanCount_; ++t)
        drawBlock(t);
}

void ReredazeDuroScene::drawBlock(std::int64_t t) {
    // This check ends the loop: once the run is over no new wait is started.
    if (runEnded()) return;
    // The delay is drawn afresh for every block. With blockGenerateInterval_ at 0.04 it lies
    // between 0.96 and 1.56 s.
    const double delay = Probability::randomFloatWithMin(kReredazeSpawnDelayMin - blockGenerateInterval_,
                                                         kReredazeSpawnDelayMax - blockGenerateInterval_);
    // A block whose wait was already running when the game ended is still made; the loop ends after it.
    SKNode::runAction(SKAction::sequence({SKAction::waitForDuration(delay),
                                          SKAction::runBlock(weakly(
                                              self(), [t](ReredazeDuroScene& s) { s.createBlock(t); }))}),
                      weakly(self(), [t](ReredazeDuroScene& s) { s.drawBlock(t); }));
}

// Makes one block below the lane and sends it up. It returns without a block once the lane node is
// gone, as after willMoveFromView.
void ReredazeDuroScene::createBlock(std::int64_t t) {
    const auto& lane = bgNode_[std::size_t(t)];
    if (!lane || !blockInfo_) return;
    auto block = std::make_shared<SKSpriteNode>();
    if (!SKSpriteNodeGame::initWithInfo(*block, blockInfo_, false)) return;
    block->setPosition(getBlockBeginPosition(t, block));
    auto body = SKPhysicsBody::bodyWithRectangleOfSize(block->size());
    body->setAffectedByGravity(false);
    body->setCategoryBitMask(kBlockCategory);
    // The counterpart of the man's masks: no push, but a reported contact.
    body->setCollisionBitMask(0);
    body->setContactTestBitMask(kStickmanCategory);
    block->setPhysicsBody(body);
    lane->addChild(block);

    // From just below the lane's bottom edge to just above its top, at the crossing time of now.
    const CGFloat rise = bgSize_.height + block->size().height;
    // The block owns its action and the action owns this closure, so a strong pointer to the block
    // would form a cycle. The closure runs when the rise completes; a block whose actions are
    // removed half-way is not scored.
    std::weak_ptr<ReredazeDuroScene> weakSelf = self();
    std::weak_ptr<SKSpriteNode> weakBlock = block;
    block->runAction(SKAction::moveBy(CGVectorMake(0, rise), blockMoveDuration_), [weakSelf, weakBlock] {
        if (auto gone = weakBlock.lock()) gone->removeFromParent();
        if (auto scene = weakSelf.lock()) scene->ajustScore();
    });
}

CGPoint ReredazeDuroScene::getBlockBeginPosition(std::int64_t t, const std::shared_ptr<SKSpriteNode>& node) {
    // Per lane, index is the side last used and interval the number of blocks in a row there. Each
    // call advances them, so this must be called once per block and not merely to ask for a
    // position.
    auto& index = randomIndex_[std::size_t(t)];
    auto& interval = randomInterval_[std::size_t(t)];
    std::int64_t side = Probability::randomInteger(2);
    if (side == index) {
        // A third block in a row on one side goes to the other side instead.
        if (interval++ >= 2) {
            side = 1 - index;
            index = side;
            interval = 1;
        }
    } else {
        index = side;
        interval = 1;
    }

    const CGSize size = node ? node->size() : CGSizeZero;
    const CGFloat left = blockInfo_ ? blockInfo_->imageRect().origin.x : 0;
    const CGFloat gap = blockInfo_ ? blockInfo_->imageAdditionalInfo() : 0;
    // In a lane 160 wide with left 20, gap 40 and a block 40 wide, side 0 gives 20 + 20 - 80 = -40
    // and side 1 adds 80 to reach 40.
    CGFloat x = left + size.width / 2 - bgSize_.width / 2;
    if (side == 1) x += gap + size.width;
    // The block's top edge touches the lane's bottom edge: lane height 240 and block height 40
    // give y = -140. The rise of 280 in createBlock then ends at 140, just past the top edge.
    return CGPointMake(x, -size.height / 2 - bgSize_.height / 2);
}

std::vector<std::shared_ptr<SKSpriteNode>> ReredazeDuroScene::blocks(std::int64_t t) const {
    std::vector<std::shared_ptr<SKSpriteNode>> found;
    if (t < 0 || t >= std::int64_t(kMaxLanes) || !bgNode_[std::size_t(t)]) return found;
    // The lane also holds the fill, the man, the emitter and perhaps the flash, so blocks are told
    // apart by their physics category.
    for (const auto& child : bgNode_[std::size_t(t)]->children()) {
        auto sprite = std::dynamic_pointer_cast<SKSpriteNode>(child);
        if (sprite && sprite->physicsBody() && sprite->physicsBody()->categoryBitMask() == kBlockCategory)
            found.push_back(sprite);
    }
    return found;
}

// ---- Jumps

std::string ReredazeDuroScene::jumpKey(std::int64_t t) {
    return fmt::format("stickman{}Avtion", t);
}

void ReredazeDuroScene::onJump(const std::shared_ptr<SKNode>& tile) {
    if (runEnded() || !tile) return;
    const std::string& name = tile->name();
    std::int64_t t = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), t);
    // The range check protects the per-lane arrays: a name that isn't a number, or is no lane of
    // this mode, is logged and ignored.
    if (error != std::errc() || t < 0 || t >= stickmanCount_) {
        TLOG_ERROR("[ReredazeDuro] Not a lane: {}", name);
        return;
    }
    goToNextPosition(t);
}

void ReredazeDuroScene::goToNextPosition(std::int64_t t) {
    const auto& stickman = stickmanNode_[std::size_t(t)];
    const auto& trail = emitterNode_[std::size_t(t)];
    if (!stickman || !trail || !stickmanInfo_) return;
    const std::string key = jumpKey(t);
    // A jump in progress ignores further touches of its lane.
    if (stickman->actionForKey(key)) return;

    playSound(BaseGameSetSharedObject::instance()->reredazeDuroJumpSoundAction());
    // The trail is moved to the landing place at once but stays hidden until the man arrives
    // there.
    trail->setHidden(true);

    const CGPoint from = stickman->position();
    const CGFloat w = stickman->size().width;
    const CGFloat trailY = from.y + stickman->size().height / 2;
    // The record's extra value is the gap between the two places, so the step is gap plus width:
    // 40 + 40 = 80 takes the man from -40 to 40.
    const CGFloat distance = stickmanInfo_->imageAdditionalInfo() + w;
    CGFloat target = 0;
    // No side is stored; it is worked out from where the man stands, left of the threshold meaning
    // that he goes right.
    if (from.x < bgSize_.width / 2 - kSideThreshold) {
        target = from.x + distance;
        // The trail sits at the man's outer top corner: with w = 40 and a target of 40 it goes to
        // x = 60, and on the way back to -40 - 20 = -60.
        trail->setPosition(CGPointMake(target + w / 2, trailY));
    } else {
        target = from.x - distance;
        trail->setPosition(CGPointMake(target - w / 2, trailY));
    }

    auto move = SKTMoveEffect::effectWithNode(stickman, kJumpDuration, from, CGPointMake(target, from.y));
    move->setTimingFunction(EaseCubicOut);
    auto landed = SKAction::runBlock(weakly(trail, [](SKEmitterNode& emitter) {
        // Mirrored at every landing, so the trail faces the other way on each side and is back to
        // its first form after two jumps.
        emitter.setXScale(-emitter.xScale());
        emitter.setHidden(false);
    }));
    auto turn = SKAction::runBlock(weakly(stickman, [](SKSpriteNode& man) { man.setXScale(-man.xScale()); }));
    // The group lasts until its longer branch is done, and the key stays taken for that time,
    // which is what holds off further taps.
    stickman->runAction(
        SKAction::group({SKAction::sequence({SKActionSKTExtras::actionWithEffect(move), landed}),
                         SKAction::sequence({SKAction::waitForDuration(kTurnDelay), turn})}),
        key);
}

// ---- Score, contact and the end

void ReredazeDuroScene::ajustScore() {
    // Called once per block that gets across. Points arrive one at a time even when several lanes
    // finish together, so no multiple of ten is skipped.
    setScore(score() + 1);
    if (scoreLabel_) scoreLabel_->setText(fmt::format("{}", score()));
    // The speed changes at multiples of ten, and stays put once the crossing time has reached
    // kFastestMoveDuration.
    if (score() % kReredazePointsPerStep != 0 || blockMoveDuration_ <= kFastestMoveDuration) return;
    if (score() <= kReredazeBigStepsUntil) {
        // Applies at 10, 20, 30 and 40 points; from 50 on the smaller step below is used. In both,
        // the spawn delay shrinks by half as much as the crossing time.
        blockMoveDuration_ -= 0.04;
        blockGenerateInterval_ += 0.02;
    } else {
        blockMoveDuration_ -= 0.02;
        blockGenerateInterval_ += 0.01;
    }
}

std::int64_t ReredazeDuroScene::getStickmanTypeFromPoint(CGPoint point) const {
    const CGFloat halfWidth = size().width / 2;
    const CGFloat halfHeight = size().height / 2;
    // Two lanes lie side by side, and a point exactly on the middle line counts as the right one.
    if (stickmanCount_ == 2) return point.x >= halfWidth ? 1 : 0;
    // Four lanes are quadrants with y pointing up: 0 upper left, 1 upper right, 2 lower left, 3
    // lower right. In a scene of 400 by 800 the point (100, 600) gives 0 and (300, 200) gives 3. A
    // point exactly on a middle line also gives 3.
    if (point.x < halfWidth && point.y > halfHeight) return 0;
    if (point.x > halfWidth && point.y > halfHeight) return 1;
    if (point.x < halfWidth && point.y < halfHeight) return 2;
    return 3;
}

void ReredazeDuroScene::didBeginContact(const std::shared_ptr<SKPhysicsContact>& contact) {
    // Several lanes can be hit at nearly the same moment; the first contact decides, and later
    // ones neither play the sound nor choose another lane.
    if (runEnded() || !contact) return;
    playSound(BaseGameSetSharedObject::instance()->reredazeDuroFallSoundAction());
    onGameOverWithType(getStickmanTypeFromPoint(contact->contactPoint()));
}

void ReredazeDuroScene::onGameOverWithType(std::int64_t t) {
    // Goes on only if endRun accepts the end, so the best score, the flash and the over scene are
    // handled once per run.
    if (!endRun()) return;
    keepBestScore();

    // Blocks freeze where they are; a jump stops half-way.
    for (const auto& lane : bgNode_) {
        if (!lane) continue;
        // Removing the actions also drops their completions, so the frozen blocks add no points.
        for (const auto& child : lane->children())
            child->removeAllActions();
    }

    // The lane is used as an array index below, so a value out of range falls back to the first
    // lane.
    if (t < 0 || t >= stickmanCount_) t = 0;
    const auto& lane = bgNode_[std::size_t(t)];
    if (!lane) {
        showOverScene();
        return;
    }
    // Added after the actions were cleared; made earlier, the flash would lose its own sequence
    // and the over scene would not follow.
    auto flash = SKSpriteNode::spriteNodeWithColor(UIColor::whiteColor(), bgSize_);
    flash->setAlpha(0);
    flash->setPosition(CGPointZero);
    lane->addChild(flash);
    flash->runAction(
        SKAction::sequence({SKAction::fadeInWithDuration(kReredazeFlashFade),
                            SKAction::fadeOutWithDuration(kReredazeFlashFade),
                            SKAction::waitForDuration(kReredazeFlashRest), SKAction::removeFromParent()}),
        weakly(self(), [](ReredazeDuroScene& scene) { scene.showOverScene(); }));
}

// ---- Appearance

void ReredazeDuroScene::didMoveToView(const std::shared_ptr<SKView>& view) {
    BasePlayScene::didMoveToView(view);
    // Players may tap two lanes at the same moment. The setting belongs to the view, so
    // willMoveFromView turns it off again.
    if (view) view->setMultipleTouchEnabled(true);
}

void ReredazeDuroScene::willMoveFromView(const std::shared_ptr<SKView>& view) {
    BasePlayScene::willMoveFromView(view);
    if (view) view->setMultipleTouchEnabled(false);
    // The block loops end here.
    removeAllActions();
    // Covers every slot, used or not. With the pointers cleared, createBlock and goToNextPosition
    // return early if they are still called.
    for (std::size_t t = 0; t < kMaxLanes; ++t) {
        if (const auto& lane = bgNode_[t]) {
            lane->removeAllActions();
            for (const auto& child : lane->children())
                child->removeAllActions();
        }
        bgNode_[t] = nullptr;
        stickmanNode_[t] = nullptr;
        emitterNode_[t] = nullptr;
    }
}

// ---- Skins for one scene

void ReredazeDuroScene::replaceRoleWithImageNamed(const std::string& imageName) {
    // Changes this scene's record and the men already standing; the class-level skin is not
    // touched. Their sizes and physics bodies stay as built.
    if (stickmanInfo_) renameRecord(stickmanInfo_, imageName);
    auto texture = SKTexture::textureWithImageNamed(imageName);
    for (const auto& stickman : stickmanNode_)
        if (stickman) stickman->setTexture(texture);
}

void ReredazeDuroScene::replaceBlockWithImageNamed(const std::string& imageName) {
    // Takes effect from the next createBlock; blocks already rising keep their picture.
    if (blockInfo_) renameRecord(blockInfo_, imageName);
}
