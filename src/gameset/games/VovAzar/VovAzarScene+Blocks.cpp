// VovAzarScene's levels: which obstacle kind comes next, and how each kind is drawn and moves.
#include <algorithm>
#include <numbers>
#include <vector>

#include "engine/Probability.h"
#include "engine/SKSpriteNode+Game.h"
#include "foundation/UIInfo.h"
#include "gameset/games/VovAzar/VovAzarScene.h"
#include "platform/core/Weakly.h"
#include "platform/sprite/SKAction.h"
#include "platform/sprite/SKPhysicsBody.h"
#include "platform/sprite/SKSpriteNode.h"

namespace {

constexpr double kVovAzarPi = std::numbers::pi;

// The kinds the first four levels choose from, in order; later levels choose from all eleven.
constexpr std::int64_t kVovAzarEarlyKinds[] = {VovAzarScene::kDoor,      VovAzarScene::kSingle,
                                               VovAzarScene::kCross,     VovAzarScene::kCross60,
                                               VovAzarScene::kFlowRight, VovAzarScene::kFlowLeft};
// Levels count from 0, like the score they are taken from, so 3 is the fourth level.
constexpr std::int64_t kVovAzarLastEarlyLevel = 3;

// Narrowed to single precision first, as the scene does with the durations of the same table; 45
// degrees gives π/4.
double vovAzarRadians(const Value& degrees) {
    return double(float(degrees.asDouble())) * kVovAzarPi / 180;
}

} // namespace

// Called with the score, once for the opening level and again after each level passed. It lists
// the kinds allowed at this level, strikes out those drawn last, picks one of the rest at random
// and remembers it.
void VovAzarScene::drawBlockForLevel(std::int64_t level) {
    std::vector<std::int64_t> candidates;
    if (level <= kVovAzarLastEarlyLevel) {
        candidates.assign(std::begin(kVovAzarEarlyKinds), std::end(kVovAzarEarlyKinds));
    } else {
        for (std::int64_t kind = 0; kind < kBlockKindCount; ++kind)
            candidates.push_back(kind);
    }
    // The history has to stay shorter than the candidate list, or nothing would be left to pick
    // and the index below would be out of range. With three remembered kinds, the six early ones
    // leave at least three and the full eleven leave at least eight.
    std::erase_if(candidates, [this](std::int64_t kind) {
        return std::find(prevBlockTypes_.begin(), prevBlockTypes_.end(), kind) != prevBlockTypes_.end();
    });
    // The result is used directly as an index, so the upper bound is taken as exclusive.
    const std::int64_t index = Probability::randomIntegerWithMin(0, std::int64_t(candidates.size()));
    const std::int64_t kind = candidates[std::size_t(index)];
    drawBlock(kind, level);
    // Dropping the oldest kind before adding the new one holds the history at
    // minIntervalOfSameBlocType_ entries. With 3, a kind drawn at level 5 is barred at levels 6, 7
    // and 8 and may return at level 9.
    if (std::int64_t(prevBlockTypes_.size()) >= minIntervalOfSameBlocType_) prevBlockTypes_.pop_front();
    prevBlockTypes_.push_back(kind);
}

void VovAzarScene::drawBlock(std::int64_t kind, std::int64_t level) {
    // Drawn for whichever kind comes, but only the two single-stick kinds use it.
    const bool mirror = Probability::randomIntegerWithMin(0, 2) != 0;
    switch (kind) {
    case kFlowRight:
        drawBlockLevelFlow(level, true);
        break;
    case kFlowLeft:
        drawBlockLevelFlow(level, false);
        break;
    case kSingle:
        drawBlockLevelSingle(level, false, mirror);
        break;
    case kInverseSingle:
        drawBlockLevelSingle(level, true, mirror);
        break;
    case kCross:
        drawBlockLevelCross(level, kVovAzarPi / 2, false);
        break;
    case kCross60:
        drawBlockLevelCross(level, kVovAzarPi / 3, false);
        break;
    case kInverseCross60:
        drawBlockLevelCross(level, kVovAzarPi / 3, true);
        break;
    case kCrossFlexible:
        drawBlockLevelCrossFlexible(level);
        break;
    case kWindStick:
        drawBlockLevelWindStick(level, false);
        break;
    case kInverseWindStick:
        drawBlockLevelWindStick(level, true);
        break;
    // kDoor has no case of its own and lands here, as would an unknown kind.
    default:
        drawBlockLevelDoor(level);
        break;
    }
}

// Makes the bar that carries a level's obstacle, as a child of the moving block layer. A width of
// 0 or less keeps the record's own width. The result is null when the record or the layer is
// missing, so callers test it before use.
std::shared_ptr<SKSpriteNode> VovAzarScene::barForLevel(std::int64_t level, double width, double dx) {
    if (!blockSupportInfo_ || !blockLayer_) return nullptr;
    auto info = blockSupportInfo_->copy();
    CGRect rect = info->imageRect();
    // Record y counts downward, so a higher level needs a smaller y. In a scene 800 high, a level
    // height of 600 adds 200, while a level height of 900 adds -100, which puts the bar 100
    // further up than the record says. The change is made on a copy, because the record serves
    // every level.
    rect.origin.y += size().height - levelHeight(level);
    rect.origin.x += dx;
    if (width > 0) rect.size.width = width;
    info->setImageRect(rect);
    return SKSpriteNodeGame::spriteNodeWithInfo(info, blockLayer_, long(size().height));
}

// The second bar is the first one shifted by the scene width less the bar width. In a scene 400
// wide with a bar of 40 the shift is 360, so a bar flush with the left edge gets a partner flush
// with the right one.
std::array<std::shared_ptr<SKSpriteNode>, 2> VovAzarScene::sideBarsForLevel(std::int64_t level) {
    const double w = blockSupportInfo_ ? blockSupportInfo_->imageRect().size.width : 0;
    return {barForLevel(level), barForLevel(level, 0, size().width - w)};
}

// Gives an obstacle a rectangular body that reports contact but pushes nothing. Size and anchor
// point are read here, so both must have their final values before the call.
void VovAzarScene::setPhysicsForBlock(const std::shared_ptr<SKSpriteNode>& node) {
    if (!node) return;
    const CGSize s = node->size();
    const CGPoint anchor = node->anchorPoint();
    // The body is centred on the picture, not on the anchor point. A bar 320 wide anchored at (0,
    // 0.5) gets the offset (160, 0); without it the body would lie half a bar too far left.
    auto body = SKPhysicsBody::bodyWithRectangleOfSize(
        s, CGPointMake((0.5 - anchor.x) * s.width, (0.5 - anchor.y) * s.height));
    body->setDynamic(true);
    // The actions alone move an obstacle; with gravity on, the dynamic body would sink away from
    // its level.
    body->setAffectedByGravity(false);
    body->setCategoryBitMask(kBlockCategory);
    body->setCollisionBitMask(0);
    // No contact is asked for from this side: the emoji's body carries the contact mask for
    // kBlockCategory.
    body->setContactTestBitMask(0);
    node->setPhysicsBody(body);
}

// The stick is a child of its bar, so its position is relative to the bar and it goes wherever the
// bar goes. The start rotation is set before the endless action, whose turns are relative to it.
// Callers take the returned stick's position for the nail and skip the nail when the result is
// null.
std::shared_ptr<SKSpriteNode> VovAzarScene::addStick(const ConstInfo& info,
                                                     const std::shared_ptr<SKSpriteNode>& bar,
                                                     double rotation,
                                                     const std::shared_ptr<SKAction>& forever) {
    if (!bar) return nullptr;
    auto stick = SKSpriteNodeGame::spriteNodeWithInfo(info, bar);
    if (!stick) return nullptr;
    stick->setZRotation(rotation);
    stick->runAction(SKAction::repeatActionForever(forever));
    setPhysicsForBlock(stick);
    return stick;
}

void VovAzarScene::addNail(const std::shared_ptr<SKSpriteNode>& bar, CGPoint position) {
    if (!bar) return;
    if (auto nail = SKSpriteNodeGame::spriteNodeWithInfo(blockNailInfo_, bar)) nail->setPosition(position);
}

// The long stick's middle, measured from the middle of the bar. A stick from x -60 to 80 has its
// middle at 10; in a bar 40 wide that gives 10 - 20 = -10. The right side is the negative of this,
// which agrees with the mirrored record built in decodeUI.
double VovAzarScene::leftBlockPositionX() const {
    if (!blockInfo_[0] || !blockSupportInfo_) return 0;
    return CGRectGetMidX(blockInfo_[0]->imageRect()) - blockSupportInfo_->imageRect().size.width / 2;
}

double VovAzarScene::rightBlockPositionX() const {
    return -leftBlockPositionX();
}

// Puts a blade's pivot half a long stick below the blade's top end, so that blades reach as far
// out as the long stick does. With a long stick of 200 and a blade of 120 the anchor is 1 - 100 /
// 120, about 0.17. The height check also keeps the division from meeting a zero.
CGPoint VovAzarScene::windStickBlockAnchorPoint() const {
    if (!blockInfo_[0] || !blockInfo_[1] || blockInfo_[1]->imageRect().size.height <= 0)
        return CGPointMake(0.5, 0.5);
    const double longHeight = blockInfo_[0]->imageRect().size.height;
    return CGPointMake(0.5, 1 - (longHeight / 2) / blockInfo_[1]->imageRect().size.height);
}

// ---- The eleven kinds

void VovAzarScene::drawBlockLevelDoor(std::int64_t level) {
    if (!blockSupportInfo_) return;
    const double t = duraionForLevel(level, doorMoveDuration_);
    const double half = size().width / 2;
    // The part of each half that starts off the screen, and also the distance it travels. In a
    // scene 400 wide with bars of 40, a half is 200 wide and m is 160, so 40 of it shows at the
    // start and 200 when the door is shut.
    const double m = half - blockSupportInfo_->imageRect().size.width;
    // Each half starts with its inner edge where the designed bar's was, meets the other in the middle
    // after half a period and is back after a whole one.
    if (auto left = barForLevel(level, half)) {
        left->setPosition(CGPointMake(left->position().x - m, left->position().y));
        left->runAction(SKAction::repeatActionForever(SKAction::sequence(
            {SKAction::moveBy(CGVector{m, 0}, t / 2), SKAction::moveBy(CGVector{-m, 0}, t / 2)})));
        setPhysicsForBlock(left);
    }
    if (auto right = barForLevel(level, half, size().width - half)) {
        right->setPosition(CGPointMake(right->position().x + m, right->position().y));
        right->runAction(SKAction::repeatActionForever(SKAction::sequence(
            {SKAction::moveBy(CGVector{-m, 0}, t / 2), SKAction::moveBy(CGVector{m, 0}, t / 2)})));
        setPhysicsForBlock(right);
    }
}

// A true direction streams to the right. For a scene 400 wide and an emoji of 40 the gap is 80 and
// a bar 320: the first bar starts at 0 and the second at -400. To the left they start at 80 and
// 480, so the first bar again ends flush with a screen edge.
void VovAzarScene::drawBlockLevelFlow(std::int64_t level, bool direction) {
    const double t = duraionForLevel(level, flowMoveDuration_);
    const double w = size().width;
    const double gap = 2 * (emojiInfo_ ? emojiInfo_->imageRect().size.width : 0);
    const double startX = direction ? 0 : gap;
    const double resetX = direction ? -w : gap + w;
    const double step = direction ? w : -w;
    // Two bars a screen width apart stream across; the gap between them crosses the screen twice a period.
    auto makeBar = [&](double x) -> std::shared_ptr<SKSpriteNode> {
        auto bar = barForLevel(level, w - gap);
        if (!bar) return nullptr;
        // With the anchor on the left edge, x is where the bar begins, which the start and reset
        // positions count on.
        bar->setAnchorPoint(CGPointMake(0, 0.5));
        bar->setPosition(CGPointMake(x, bar->position().y));
        return bar;
    };
    // The jump happens while the bar is off the screen. It sets an absolute x, so rounding in the
    // relative moves can't add up from one period to the next. The block gets the bar weakly,
    // since the bar runs the action that holds it.
    auto reset = [](const std::shared_ptr<SKSpriteNode>& bar, double x) {
        return SKAction::runBlock(
            weakly(bar, [x](SKSpriteNode& node) { node.setPosition(CGPointMake(x, node.position().y)); }));
    };
    if (auto first = makeBar(startX)) {
        first->runAction(SKAction::repeatActionForever(
            SKAction::sequence({SKAction::moveBy(CGVector{step, 0}, t / 2), reset(first, resetX),
                                SKAction::moveBy(CGVector{step, 0}, t / 2)})));
        setPhysicsForBlock(first);
    }
    if (auto second = makeBar(resetX)) {
        // This bar makes the full crossing in one go while the first one splits it around its
        // reset. At t / 2 the first is put back to resetX just as the second reaches startX, so
        // they have swapped places.
        second->runAction(SKAction::repeatActionForever(
            SKAction::sequence({SKAction::moveBy(CGVector{2 * step, 0}, t), reset(second, resetX)})));
        setPhysicsForBlock(second);
    }
}

// With mirror set, both sticks turn the same way and the synchronous range applies, whichever way
// that is. Without it the right stick turns against the left, and clockwise selects the range.
void VovAzarScene::drawBlockLevelSingle(std::int64_t level, bool clockwise, bool mirror) {
    const DurationRange& range = mirror ? syncSingleRotateDuration_
                                        : (clockwise ? inverseSingleRotateDuration_ : singleRotateDuration_);
    const double t = duraionForLevel(level, range);
    auto turn = SKAction::rotateByAngle(clockwise ? -2 * kVovAzarPi : 2 * kVovAzarPi, t);
    const auto bars = sideBarsForLevel(level);
    if (auto stick = addStick(blockInfo_[0], bars[0], 0, turn)) addNail(bars[0], stick->position());
    if (auto stick = addStick(blockInfoOfRight_, bars[1], 0, mirror ? turn : turn->reversedAction()))
        addNail(bars[1], stick->position());
}

// Two sticks per side, the given angle apart, turning together about one nail. The right side uses
// the negated start angles and the reversed turn, so it stays the mirror image of the left.
void VovAzarScene::drawBlockLevelCross(std::int64_t level, double angle, bool clockwise) {
    const double t = duraionForLevel(level, clockwise ? inverseCrossRotateDuration_ : crossRotateDuration_);
    auto turn = SKAction::rotateByAngle(clockwise ? -2 * kVovAzarPi : 2 * kVovAzarPi, t);
    auto back = turn->reversedAction();
    const auto bars = sideBarsForLevel(level);
    if (auto stick = addStick(blockInfo_[0], bars[0], -kVovAzarPi / 2, turn)) {
        addStick(blockInfo_[0], bars[0], angle - kVovAzarPi / 2, turn);
        addNail(bars[0], stick->position());
    }
    if (auto stick = addStick(blockInfoOfRight_, bars[1], kVovAzarPi / 2, back)) {
        addStick(blockInfoOfRight_, bars[1], kVovAzarPi / 2 - angle, back);
        addNail(bars[1], stick->position());
    }
}

// Without scissor data the level gets no obstacle; it can still be passed, since passing depends
// on height alone.
void VovAzarScene::drawBlockLevelCrossFlexible(std::int64_t level) {
    if (crossFlexibleDatas_.empty()) return;
    const std::int64_t index = Probability::randomIntegerWithMin(0, std::int64_t(crossFlexibleDatas_.size()));
    const Value& entry = crossFlexibleDatas_[std::size_t(index)];
    const double t = duraionForLevel(level, crossFlexibleRange(entry));
    const double a0 = vovAzarRadians(entry["angle0"]);
    const double a1 = vovAzarRadians(entry["angle1"]);
    const double r = vovAzarRadians(entry["angle_range"]);
    // Scissors: each pair swings through r towards each other and back, a whole swing a period.
    auto closing = SKAction::rotateByAngle(-r, t / 2);
    auto opening = closing->reversedAction();
    auto closeThenOpen = SKAction::sequence({closing, opening});
    auto openThenClose = SKAction::sequence({opening, closing});
    const auto bars = sideBarsForLevel(level);
    // Starts at the widest opening. For angles 45 and -45 with a range of 60, the left pair starts
    // at -15 and -165 degrees, 150 apart, and closes to -75 and -105, 30 apart. The right pair
    // starts at 15 and 165 and closes to 75 and 105, the mirror image.
    if (auto stick = addStick(blockInfo_[0], bars[0], a0 - kVovAzarPi / 2 + r / 2, closeThenOpen)) {
        addStick(blockInfo_[0], bars[0], a1 - kVovAzarPi / 2 - r / 2, openThenClose);
        addNail(bars[0], stick->position());
    }
    if (auto stick = addStick(blockInfoOfRight_, bars[1], kVovAzarPi / 2 - a0 - r / 2, openThenClose)) {
        addStick(blockInfoOfRight_, bars[1], kVovAzarPi / 2 - a1 + r / 2, closeThenOpen);
        addNail(bars[1], stick->position());
    }
}

void VovAzarScene::drawBlockLevelWindStick(std::int64_t level, bool clockwise) {
    const double t =
        duraionForLevel(level, clockwise ? inverseWindStickRotateDuration_ : windStickRotateDuration_);
    auto turn = SKAction::rotateByAngle(clockwise ? -2 * kVovAzarPi : 2 * kVovAzarPi, t);
    const auto bars = sideBarsForLevel(level);
    const double positions[2] = {leftBlockPositionX(), rightBlockPositionX()};
    for (std::size_t side = 0; side < 2; ++side) {
        const auto& bar = bars[side];
        if (!bar) continue;
        auto action = side == 0 ? turn : turn->reversedAction();
        std::shared_ptr<SKSpriteNode> first;
        // Three blades a third of a turn apart about the long stick's centre.
        for (double rotation : {0.0, 2 * kVovAzarPi / 3, -2 * kVovAzarPi / 3}) {
            auto blade = SKSpriteNodeGame::spriteNodeWithInfo(blockInfo_[1], bar);
            if (!blade) continue;
            // The anchor goes in before the body is made, because setPhysicsForBlock works out the
            // body's offset from it. The shared position then makes the three blades turn about
            // one point, where the nail is put.
            blade->setAnchorPoint(windStickBlockAnchorPoint());
            blade->setPosition(CGPointMake(positions[side], 0));
            blade->setZRotation(rotation);
            blade->runAction(SKAction::repeatActionForever(action));
            setPhysicsForBlock(blade);
            if (!first) first = blade;
        }
        if (first) addNail(bar, first->position());
    }
}
