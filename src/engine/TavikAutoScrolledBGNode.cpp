/*
 * Scrolls a row of equal tiles endlessly by moving the tiles inside a container that itself stays
 * put. Per-frame updates turn elapsed time into a distance, a one-off move is cut into equal timed
 * steps, and both end in moveByX, which also does the wrapping.
 */
#include "engine/TavikAutoScrolledBGNode.h"

#include <cmath>

#include "engine/SKSpriteNode+Game.h"
#include "foundation/UIInfo.h"
#include "platform/core/Log.h"
#include "platform/core/Weakly.h"
#include "platform/sprite/SKAction.h"

namespace {

constexpr double kFrame = 1.0 / 60;

} // namespace

bool TavikAutoScrolledBGNode::initWithInfo(const std::shared_ptr<UIInfo>& info, CGFloat containerWidth,
                                           const std::shared_ptr<SKNode>& parent) {
    if (!info) {
        TLOG_ERROR("UIInfo is nil...");
        return false;
    }
    const CGRect tile = info->imageRect();
    // Tiles of no width would never cover the container.
    if (!(tile.size.width > 0)) {
        TLOG_ERROR("[TavikAutoScrolledBGNode] Tile width must be positive: {}", tile.size.width);
        return false;
    }
    auto container = UIInfo::infoWithSize(CGSizeMake(containerWidth, tile.size.height));
    container->setImageRect(CGRectMake(tile.origin.x, tile.origin.y, containerWidth, tile.size.height));
    // Needs the node to be owned by a shared_ptr already.
    auto self = std::static_pointer_cast<SKSpriteNode>(shared_from_this());
    if (!SKSpriteNodeGame::initWithInfo(self, container, parent)) return false;
    lastUpdateTime_ = 0;
    stopped_ = false;
    scrollingSpeed_ = 0;

    UIInfo::adjust(info, container);
    const CGFloat w = tile.size.width;
    // A container 320 wide with tiles of 100 gets 5, so one tile can be partly out on the left
    // without a gap on the right.
    const auto count = std::int64_t(std::ceil((containerWidth + w) / w));
    for (std::int64_t i = 0; i < count; ++i) {
        SKSpriteNodeGame::spriteNodeWithInfo(info, self);
        info->setImageRect(CGRectOffset(info->imageRect(), w, 0));
    }
    return true;
}

void TavikAutoScrolledBGNode::update(double currentTime) {
    // The time is noted while stopped too, so that resuming doesn't jump by the length of the
    // pause.
    if (lastUpdateTime_ == 0 || stopped_) {
        lastUpdateTime_ = currentTime;
        return;
    }
    moveByX(CGFloat((currentTime - lastUpdateTime_) * scrollingSpeed_));
    lastUpdateTime_ = currentTime;
}

void TavikAutoScrolledBGNode::moveByX(CGFloat dx) {
    const auto& tiles = children();
    const CGFloat count = CGFloat(tiles.size());
    for (const auto& tile : tiles) {
        CGPoint p = tile->position();
        p.x -= dx;
        const CGFloat width = tile->frame().size.width;
        // Adding the row's length keeps the overshoot: with 5 tiles of 100, one reaching -105 goes
        // to 395. Every child counts as a tile here, so any other child would upset the spacing.
        if (p.x <= -width) p.x += width * count;
        tile->setPosition(p);
    }
}

void TavikAutoScrolledBGNode::updateByX(CGFloat dx) {
    // With no speed there is no time to spread the move over.
    if (scrollingSpeed_ == 0) {
        TLOG_ERROR("[TavikAutoScrolledBGNode] updateByX needs a scrolling speed");
        return;
    }
    const double d = std::fabs(dx / scrollingSpeed_);
    // At speed 60, a dx of 9.5 takes about 0.158 s and gives 10 steps of 0.95. A dx of 0 gives no
    // steps and returns before the division.
    const auto n = std::size_t(std::ceil(d / kFrame));
    if (n == 0) return;
    const CGFloat step = dx / CGFloat(n);
    auto move =
        SKAction::runBlock(weakly(std::static_pointer_cast<TavikAutoScrolledBGNode>(shared_from_this()),
                                  [step](TavikAutoScrolledBGNode& self) { self.moveByX(step); }));
    runAction(
        SKAction::repeatAction(SKAction::sequence({SKAction::waitForDuration(d / double(n)), move}), n));
}
