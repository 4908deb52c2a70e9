#include "gameset/games/DizedeVazore/DizedeVazoreScene.h"

#include <cmath>
#include <numbers>

#include "engine/Probability.h"
#include "engine/SKSpriteNode+Game.h"
#include "engine/TavikChordNode.h"
#include "engine/TavikPhysics.h"
#include "foundation/UIColor+Tavik.h"
#include "foundation/UIInfo.h"
#include "gameset/BaseGameSetSharedObject.h"
#include "platform/core/Log.h"
#include "platform/sprite/SKPhysicsBody.h"
#include "platform/sprite/SKPhysicsContact.h"
#include "platform/sprite/SKSpriteNode.h"

namespace {

// Drop time with 7 or 8 blocks (seconds); fewer blocks drop faster by their factor below.
constexpr double kDizedeVazoreDropTime = 0.65;
// By block count 1 ... 8.
constexpr double kDizedeVazoreDropFactors[] = {1.0, 1.0, 1.0, 1.0, 0.75, 0.85, 1.0, 1.0};
// Every block's slanted sides stand at 45 degrees to its outer side.
constexpr double kDizedeVazoreBottomAngle = std::numbers::pi / 4;

} // namespace

double DizedeVazoreScene::radiusByBlockWidth(double width, double anglePerRotation) {
    return width * 0.5 / std::sin(anglePerRotation * 0.5);
}

double DizedeVazoreScene::blockWidthByRadius(double radius, double anglePerRotation) {
    return 2 * radius * std::sin(anglePerRotation * 0.5);
}

double DizedeVazoreScene::ballDropDuration(std::int64_t blockNum) {
    if (blockNum < 1 || blockNum > kMaxBlocks) return kDizedeVazoreDropTime;
    return kDizedeVazoreDropTime * kDizedeVazoreDropFactors[blockNum - 1];
}

// ---- Building

bool DizedeVazoreScene::initWithSize(CGSize size, GameSetGameType type, std::int64_t blockNum) {
    // Negative counts read as unsigned exceed too; 0 would divide by zero; 1 and 2 blocks close no ring
    // (the gravity would point upwards).
    if (blockNum > kMaxBlocks || blockNum <= 0) {
        TLOG_ERROR("block number = {}, exceeds {}", blockNum, kMaxBlocks);
        return false;
    }
    if (blockNum < kMinBlocks) {
        TLOG_ERROR("block number = {}, below {}", blockNum, kMinBlocks);
        return false;
    }
    if (!initSwirl(size, type, blockNum)) return false;
    ballDropDuration_ = ballDropDuration(blockNum);
    blockColors_ = {
        UIColorTavik::colorWithIntegerRed(46, 123, 199), UIColorTavik::colorWithIntegerRed(49, 200, 108),
        UIColorTavik::colorWithIntegerRed(255, 143, 50), UIColorTavik::colorWithIntegerRed(22, 210, 255),
        UIColorTavik::colorWithIntegerRed(240, 47, 61),  UIColorTavik::colorWithIntegerRed(249, 220, 81),
        UIColorTavik::colorWithIntegerRed(93, 100, 103), UIColorTavik::colorWithIntegerRed(123, 43, 130)};
    firstContact_ = true;

    decodeUI();
    calcRadius();
    drawBackground();
    drawContent();
    drawHead();
    drawBottom();
    initPhysics();
    return true;
}

void DizedeVazoreScene::decodeUI() {
    auto data = BaseGameSetSharedObject::instance()->resources(kLayoutName);
    if (!data) {
        TLOG_ERROR("[DizedeVazore] No layout resource: {}", kLayoutName);
        return;
    }
    bgInfo_ = UIInfo::infoWithData(*data, "play-bg");
    scoreInfo_ = UIInfo::infoWithData(*data, "play-twisty-score");
    tipInfo_ = UIInfo::infoWithData(*data, "play-twisty-tips");
    ballInfo_ = UIInfo::infoWithData(*data, "play-twisty-ball");
    blockInfo_ = UIInfo::infoWithData(*data, "play-twisty");
}

void DizedeVazoreScene::calcRadius() {
    if (!blockInfo_) return;
    const CGRect rect = blockInfo_->imageRect();
    radius_ = radiusByBlockWidth(rect.size.width, 2 * std::numbers::pi / double(kReferenceBlocks));
    // A copy: the record may be shared with the layout cache.
    auto record = blockInfo_->copy();
    record->setImageRect(
        CGRectMake(0, 0, CGFloat(blockWidthByRadius(radius_, anglePerRotation_)), rect.size.height));
    blockInfo_ = record;
}

void DizedeVazoreScene::drawBackground() {
    drawBackgroundColor(bgInfo_);
}

void DizedeVazoreScene::drawContent() {
    drawTip(tipInfo_);

    ball_ = SKSpriteNodeGame::spriteNodeWithInfo(ballInfo_, worldNode_);
    if (ball_) {
        ball_->setColorBlendFactor(1);
        auto body = ballBody(ball_->size().width / 2, 1);
        ball_->setPhysicsBody(body);
    }

    if (blockInfo_ && ball_) {
        const CGPath path =
            TavikChordNode::pathWithRadius(CGFloat(radius_), blockNum_, blockInfo_->imageRect().size.height,
                                           CGFloat(kDizedeVazoreBottomAngle));
        // Block 0 at the bottom, block i i steps counter-clockwise.
        drawRing(path, ball_->position(), 0, blockColors_, false);
    }

    // The ball's colour comes to the bottom.
    colorIndex_ = Probability::randomIntegerWithMin(0, blockNum_);
    for (const auto& block : blocks_)
        block->setZRotation(block->zRotation() - CGFloat(double(colorIndex_) * anglePerRotation_));
    if (ball_) ball_->setColor(blockColors_[std::size_t(colorIndex_)]);
}

void DizedeVazoreScene::drawHead() {
    drawScoreLabel(scoreInfo_, kFontName);
}

void DizedeVazoreScene::initPhysics() {
    if (blockInfo_) {
        const CGSize block = blockInfo_->imageRect().size;
        // From the centre to a block's outer side, then less the thickness: the fall to the inner face.
        const double apothem = block.width * 0.5 / std::tan(anglePerRotation_ * 0.5);
        gravityStrength_ = TavikPhysics::gravityForHeight(apothem - block.height, ballDropDuration_);
    }
    TLOG_INFO("GRAVITY STRENGTH = {}", gravityStrength_);
    initPhysicsWithGravity(gravityStrength_);
}

// ---- Play

void DizedeVazoreScene::didEvaluateActions() {
    if (firstContact_ || !ball_ || !ball_->physicsBody()) return;
    holdVerticalSpeed(*ball_->physicsBody(), maxSpeed_);
}

void DizedeVazoreScene::didBeginContact(const std::shared_ptr<SKPhysicsContact>& contact) {
    // A right block touched in the same step as the fatal one scores nothing after the end.
    if (isGameOver()) return;
    const auto& a = contact->bodyA();
    const auto& b = contact->bodyB();
    if (!a || !b) return;
    const bool blockFirst = a->categoryBitMask() == kBlockCategory;
    if (!blockFirst && b->categoryBitMask() != kBlockCategory) return;
    auto block = (blockFirst ? a : b)->node();

    if (firstContact_) {
        firstContact_ = false;
        if (ball_ && ball_->physicsBody()) maxSpeed_ = std::fabs(ball_->physicsBody()->velocity().dy);
    }
    if (tip()) return;

    const auto index = blockIndex(block.get());
    if (index && std::int64_t(*index) == colorIndex_) {
        addPoint();
        const std::int64_t h = blockNum_ / 2;
        // Close colours while the score is low, anywhere on the ring later.
        const std::int64_t r = Probability::randomIntegerWithMin(0, score() < h ? h : blockNum_ - 1);
        colorIndex_ = (colorIndex_ + r + 1) % blockNum_;
        if (ball_) ball_->setColor(blockColors_[std::size_t(colorIndex_)]);
        playSound(BaseGameSetSharedObject::instance()->getSoundAction());
        return;
    }
    onGameOver();
}

void DizedeVazoreScene::willEndGame() {
    if (ball_ && ball_->physicsBody()) ball_->physicsBody()->setDynamic(false);
}
