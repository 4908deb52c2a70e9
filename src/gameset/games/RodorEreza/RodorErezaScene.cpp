/*
 * Runs a falling-ball game over a turning ring of three or four coloured blocks. Setup reads the
 * layout records first, since the speed cap, the ring and the balls are measured from them, then
 * draws and starts the physics. On each frame update may spawn a ball and didEvaluateActions caps
 * the speed of those in balls_; a contact with a block either scores and takes the ball off that
 * list or ends the run. colorIndex_ is the colour of the ball still to come, so the wait before it
 * can allow for the turns it demands.
 */
#include "gameset/games/RodorEreza/RodorErezaScene.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/Probability.h"
#include "engine/SKSpriteNode+Game.h"
#include "engine/TavikChordNode.h"
#include "foundation/UIColor+Tavik.h"
#include "foundation/UIInfo.h"
#include "gameset/BaseGameSetSharedObject.h"
#include "platform/core/Log.h"
#include "platform/sprite/SKPhysicsBody.h"
#include "platform/sprite/SKPhysicsContact.h"
#include "platform/sprite/SKSpriteNode.h"

namespace {

// A name carries the ball's colour to didBeginContact, which compares it with the name for the
// touched block's index, so the entries must stay distinct.
const std::string kRodorErezaBallNames[] = {"COLOR0", "COLOR1", "COLOR2", "COLOR3"};

// By the turns between two balls' colours: the player needs longer the more turns there are.
constexpr RodorErezaScene::Interval kRodorErezaIntervals[] = {{0.5, 0.7}, {0.7, 0.9}, {0.8, 1.1}, {0.9, 1.2}};

// The intervals shrink linearly over the first 30 points to this share.
constexpr double kRodorErezaFastestShare = 0.8;
constexpr std::int64_t kRodorErezaSpeedUpScore = 30;

} // namespace

const std::string& RodorErezaScene::ballName(std::int64_t colorIndex) {
    return kRodorErezaBallNames[std::clamp<std::int64_t>(colorIndex, 0, kMaxBlocks - 1)];
}

RodorErezaScene::Interval RodorErezaScene::ballInterval(std::int64_t turns) {
    return kRodorErezaIntervals[std::clamp<std::int64_t>(turns, 0, kMaxBlocks - 1)];
}

// The literal is 1 - 0.8 in double arithmetic, so a score of 0 gives 1. At 15 points the factor is
// 0.8 + 0.2 * 0.5 = 0.9; without the early return it would go on sinking past 30.
double RodorErezaScene::speedUpFactor(std::int64_t score) {
    if (score >= kRodorErezaSpeedUpScore) return kRodorErezaFastestShare;
    return kRodorErezaFastestShare +
           0.19999999999999996 * (1 - double(score) / double(kRodorErezaSpeedUpScore));
}

// ---- Building

bool RodorErezaScene::initWithSize(CGSize size) {
    return initWithSize(size, kMinBlocks);
}

bool RodorErezaScene::initWithSize(CGSize size, std::int64_t blockNum) {
    if (blockNum < kMinBlocks || blockNum > kMaxBlocks) {
        TLOG_ERROR("[RodorEreza] block number = {}, outside {} ... {}", blockNum, kMinBlocks, kMaxBlocks);
        return false;
    }
    const GameSetGameType type = blockNum == 3 ? kGameSetGameTypeRodorEreza : kGameSetGameTypeRodorErezaPlus;
    if (!initSwirl(size, type, blockNum)) return false;
    setFontName(kFontName);
    blockColors_ = {
        UIColorTavik::colorWithIntegerRed(240, 47, 61),  UIColorTavik::colorWithIntegerRed(46, 123, 199),
        UIColorTavik::colorWithIntegerRed(249, 208, 18), UIColorTavik::colorWithIntegerRed(49, 200, 108),
        UIColorTavik::colorWithIntegerRed(255, 143, 50), UIColorTavik::colorWithIntegerRed(22, 210, 255),
        UIColorTavik::colorWithIntegerRed(93, 100, 103), UIColorTavik::colorWithIntegerRed(123, 43, 130)};
    balls_.clear();
    colorIndex_ = Probability::randomIntegerWithMin(0, blockNum_);
    // With the wait and the last birth both at 0, any positive clock drops the first ball on the
    // first update after the tip has gone.
    ballTimeInterval_ = lastBallBirthTime_ = currentTime_ = 0;

    decodeUI();
    // Needs the records from decodeUI. A ring record starting 400 points below the top of the
    // screen caps the balls at 400 points per second.
    maxSpeed_ = blockInfo_ ? double(CGRectGetMinY(blockInfo_->imageRect())) : 0;
    drawBackground();
    drawContent();
    drawHead();
    drawBottom();
    initPhysics();
    return true;
}

// Without the resource the records stay as they were, null on a new scene; the background colour
// and the ring are then skipped.
void RodorErezaScene::decodeUI() {
    auto data = BaseGameSetSharedObject::instance()->resources(kLayoutName);
    if (!data) {
        TLOG_ERROR("[RodorEreza] No layout resource: {}", kLayoutName);
        return;
    }
    bgInfo_ = UIInfo::infoWithData(*data, "play-bg");
    scoreInfo_ = UIInfo::infoWithData(*data, "play-swirl-score");
    tipInfo_ = UIInfo::infoWithData(*data, "play-swirl-tips");
    ballInfo_ = UIInfo::infoWithData(*data, "play-swirl-ball");
    blockInfo_ = UIInfo::infoWithData(*data, "play-swirl");
}

void RodorErezaScene::drawBackground() {
    drawBackgroundColor(bgInfo_);
}

// The angle between a block's outer side and the line from that side's end to the centre: 30° for
// 3 blocks, 45° for 4.
double RodorErezaScene::bottomAngle() const {
    return std::numbers::pi / 2 - std::numbers::pi / double(blockNum_);
}

// Distance from the centre to a corner of the ring. A side of 100 with 4 blocks gives 50 / sin
// 45°, about 70.7.
double RodorErezaScene::ringRadius() const {
    if (!blockInfo_) return 0;
    return blockInfo_->imageAdditionalInfo() * 0.5 / std::sin(std::numbers::pi / double(blockNum_));
}

CGPoint RodorErezaScene::ringCentre() const {
    if (!blockInfo_) return CGPointZero;
    // The top block's outer side, (c / 2) tan β above the centre, lies on the record's top edge.
    const double halfSide = blockInfo_->imageAdditionalInfo() * 0.5;
    // The record measures y down from the top, the scene up from the bottom, hence the subtraction
    // from the height. Height 600, record top 400, side 100 and 4 blocks give 600 - 400 - 50 =
    // 150.
    return CGPointMake(size().width / 2,
                       CGFloat(double(size().height - CGRectGetMinY(blockInfo_->imageRect())) -
                               halfSide * std::tan(bottomAngle())));
}

void RodorErezaScene::drawContent() {
    drawTip(tipInfo_);
    if (!blockInfo_) return;
    const CGPath path =
        TavikChordNode::pathWithRadius(CGFloat(ringRadius()), blockNum_,
                                       CGFloat(blockInfo_->imageAdditionalInfo1()), CGFloat(bottomAngle()));
    // Block 0 on top, block i i steps counter-clockwise from it.
    drawRing(path, ringCentre(), std::numbers::pi, blockColors_, true);
}

void RodorErezaScene::drawHead() {
    drawScoreLabel(scoreInfo_, fontName());
}

void RodorErezaScene::initPhysics() {
    gravityStrength_ = kGravityStrength;
    initPhysicsWithGravity(gravityStrength_);
}

// ---- Play

void RodorErezaScene::update(double currentTime) {
    // Set before the spawn check because drawBall stamps the ball's birth with this member.
    currentTime_ = currentTime;
    if (tip()) return;
    if (currentTime_ - lastBallBirthTime_ > ballTimeInterval_) drawBall();
}

// When no sprite can be made, colour and timing stay untouched, so the next update tries again.
void RodorErezaScene::drawBall() {
    auto ball = SKSpriteNodeGame::spriteNodeWithInfo(ballInfo_, worldNode_);
    if (!ball) return;
    ball->setColorBlendFactor(1);
    ball->setColor(blockColors_[std::size_t(colorIndex_)]);
    ball->setName(ballName(colorIndex_));
    auto body = ballBody(ball->size().width / 2, 0);
    ball->setPhysicsBody(body);
    balls_.push_back(ball);

    const std::int64_t next = Probability::randomIntegerWithMin(0, blockNum_);
    // Clockwise turns that bring the next colour to the top once this one is there; adding
    // blockNum_ keeps the remainder from going negative. From colour 3 to 1 of 4 blocks: (1 - 3 +
    // 4) % 4 = 2, so the wait is 0.8 to 1.1 s, or 0.72 to 0.99 s at 15 points.
    const std::int64_t turns = (next - colorIndex_ + blockNum_) % blockNum_;
    const Interval interval = ballInterval(turns);
    ballTimeInterval_ = Probability::randomFloatWithMin(interval.min, interval.max) * speedUpFactor(score());
    lastBallBirthTime_ = currentTime_;
    colorIndex_ = next;
}

// SpriteKit calls this after the actions and before the physics step, so the cap is applied again
// on every frame as gravity keeps adding speed.
void RodorErezaScene::didEvaluateActions() {
    if (tip()) return;
    for (const auto& ball : balls_)
        if (const auto& body = ball->physicsBody()) holdVerticalSpeed(*body, maxSpeed_);
}

// Only a ball with a block passes the mask test: 1 | 4 = 5. SpriteKit promises no order for the
// two bodies, so the block is picked by its category.
void RodorErezaScene::didBeginContact(const std::shared_ptr<SKPhysicsContact>& contact) {
    if (isGameOver()) return;
    const auto& a = contact->bodyA();
    const auto& b = contact->bodyB();
    if (!a || !b || (a->categoryBitMask() | b->categoryBitMask()) != (kBallCategory | kBlockCategory)) return;
    const bool blockFirst = a->categoryBitMask() == kBlockCategory;
    auto block = (blockFirst ? a : b)->node();
    auto ball = (blockFirst ? b : a)->node();
    if (!block || !ball) return;
    // A ball already caught this step (touching two blocks at once) is judged once.
    const auto found = std::find(balls_.begin(), balls_.end(), ball);
    if (found == balls_.end()) return;
    const auto index = blockIndex(block.get());
    if (!index) return;

    if (ball->name() == ballName(std::int64_t(*index))) {
        addPoint();
        // The local pointer keeps the node alive after it leaves the list, and the iterator is
        // still valid because addPoint does not touch balls_.
        balls_.erase(found);
        ball->removeFromParent();
        playSound(BaseGameSetSharedObject::instance()->getSoundAction());
        return;
    }
    onGameOver();
}
