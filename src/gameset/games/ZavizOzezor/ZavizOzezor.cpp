/*
 * Runs a colour-matching game on one scene. initWithSize reads the layout records, then builds the
 * nodes; that order matters, because the strip speed needs a record's spacing and the tiles and
 * strips hang in nodes made by drawBackground. Each frame, update judges the strips that have
 * reached the tiles and then raises the layer holding them all. Judging works on two parallel
 * queues, colorArray_ and colorSignArray_, whose front describes the highest pair still in play; a
 * match pops the front and adds a pair at the bottom. canTouch_ gates both taps and movement, from
 * the end of the tiles' slide-in until the run ends.
 */
#include "gameset/games/ZavizOzezor/ZavizOzezor.h"

#include <fmt/format.h>

#include "engine/Probability.h"
#include "engine/SKLabelNode+Game.h"
#include "engine/TavikSpriteNode.h"
#include "foundation/UIColor+Tavik.h"
#include "foundation/UIInfo.h"
#include "gameset/BaseGameSetSharedObject.h"
#include "platform/core/Log.h"
#include "platform/core/Weakly.h"
#include "platform/sprite/SKAction.h"
#include "platform/sprite/SKLabelNode.h"
#include "platform/sprite/SKShapeNode.h"
#include "platform/ui/UIScreen.h"

namespace {

// The tiles hang from their inner edges (the left tile from its right edge, the right one from its left
// edge), so a flip closes towards the middle.
constexpr CGPoint kZavizOzezorLeftAnchor = {1, 0};
constexpr CGPoint kZavizOzezorRightAnchor = {0, 0};
// A greater z is drawn in front: the score over the string, the string over the tiles.
constexpr CGFloat kZavizOzezorTileZ = 1;
constexpr CGFloat kZavizOzezorStringZ = 14;
constexpr CGFloat kZavizOzezorScoreZ = 21;
// How long a new strip takes to tint to its colour, in seconds.
constexpr double kZavizOzezorStripTint = 0.01;

} // namespace

// The cast drops any fraction, so positions derived from it start from a whole number of points.
long ZavizOzezor::screenHeight() {
    return long(UIScreen::mainScreen().bounds().size.height);
}

// ---- Building

bool ZavizOzezor::initWithSize(CGSize size, GameSetGameType mode) {
    if (!BasePlayScene::initWithSize(size)) return false;
    auto shared = BaseGameSetSharedObject::instance();
    takeSoundSettings(false);
    playSound(shared->zavizOzezorStartSoundAction());
    // Every mode other than kGameSetGameTypeZavizOzezor plays by the second set of rules.
    modeType_ = mode == kGameSetGameTypeZavizOzezor ? 0 : 1;
    setType(mode);
    setScore(0);
    setFontName(kFontName);
    allColorArray_ = allColorArray();
    // Tiles, tileColorSign_ and the first strip pair all start from palette entry 0; judge relies
    // on the three agreeing.
    leftTileColor_ = allColorArray_[0].first;
    rightTileColor_ = allColorArray_[0].second;
    // Counts the repeats still due before a new palette draw. With 2, the first two pairs stay on
    // entry 0 and the third is the first that can differ.
    interval_ = 2;
    tileColorSign_ = 0;
    canTouch_ = false;

    decodeUI();
    drawBackground();
    drawHead();
    drawContent();
    drawBottom();
    // Has to follow decodeUI: the speed is worked out from the left strip's record. With a spacing
    // of 100 points, 0.909 s gives about 110 points per second.
    setCurrentDuration(modeType_ == 0 ? kStartDuration : kStartDurationPlus);
    drawTiles();
    spawnStrips();
    return true;
}

// Without the resource the records stay null; stripSpacing then gives 0 and the strips get no
// speed.
void ZavizOzezor::decodeUI() {
    auto data = BaseGameSetSharedObject::instance()->resources(kLayoutName);
    if (!data) {
        TLOG_ERROR("[ZavizOzezor] No layout resource: {}", kLayoutName);
        return;
    }
    bgInfo_ = UIInfo::infoWithData(*data, "bg");
    leftStripInfo_ = UIInfo::infoWithData(*data, "left-strip");
    rightStripInfo_ = UIInfo::infoWithData(*data, "right-strip");
    leftTilesInfo_ = UIInfo::infoWithData(*data, "left-tiles");
    rightTileInfo_ = UIInfo::infoWithData(*data, "right-tiles");
    currentScoreInfo_ = UIInfo::infoWithData(*data, "score");
    stringInfo_ = UIInfo::infoWithData(*data, "string");
}

// Order matters here: entry 0 is the opening pair, and the index of an entry, not its colours,
// tells judge whether the tiles need new ones.
std::array<ZavizOzezor::ColorPair, ZavizOzezor::kPaletteSize> ZavizOzezor::allColorArray() {
    using UIColorTavik::colorWithIntegerRed;
    return {{
        {colorWithIntegerRed(0, 147, 221), colorWithIntegerRed(215, 37, 25)},
        {colorWithIntegerRed(0, 165, 57), colorWithIntegerRed(254, 244, 0)},
        {colorWithIntegerRed(172, 211, 6), colorWithIntegerRed(90, 23, 116)},
        {colorWithIntegerRed(221, 18, 123), colorWithIntegerRed(0, 146, 63)},
        {colorWithIntegerRed(41, 22, 111), colorWithIntegerRed(255, 245, 0)},
        {colorWithIntegerRed(0, 202, 171), colorWithIntegerRed(223, 0, 131)},
        {colorWithIntegerRed(130, 3, 20), colorWithIntegerRed(3, 155, 70)},
        {colorWithIntegerRed(37, 200, 208), colorWithIntegerRed(255, 106, 0)},
    }};
}

CGFloat ZavizOzezor::stripSpacing() const {
    return leftStripInfo_ ? CGFloat(leftStripInfo_->imageAdditionalInfo1()) : 0;
}

// Sets duration and speed together so they can't drift apart. A duration of 0 or less stops the
// strips instead of dividing by zero.
void ZavizOzezor::setCurrentDuration(double duration) {
    currentDuration_ = duration;
    currentSpeed_ = duration > 0 ? stripSpacing() / duration : 0;
}

void ZavizOzezor::drawBackground() {
    if (bgInfo_ && bgInfo_->color()) setBackgroundColor(*bgInfo_->color());
    worldNode_ = std::make_shared<SKShapeNode>();
    addChild(worldNode_);
    // Strips keep fixed places inside this layer; only the layer's own y changes as they rise.
    moveNode_ = std::make_shared<SKNode>();
    worldNode_->addChild(moveNode_);
}

void ZavizOzezor::drawHead() {
    currentScoreNode_ = SKLabelNodeGame::labelNodeWithInfo(currentScoreInfo_, "0", shared_from_this());
    if (!currentScoreNode_) return;
    currentScoreNode_->setFontName(fontName());
    currentScoreNode_->setZPosition(kZavizOzezorScoreZ);
}

void ZavizOzezor::drawContent() {
    auto string = std::make_shared<TavikSpriteNode>();
    if (!string->initWithInfo(stringInfo_, shared_from_this())) return;
    string->setZPosition(kZavizOzezorStringZ);
    string_ = string;
}

// The blend factor is what makes the colour show: at 0 the sprite would ignore it.
void ZavizOzezor::paintTile(TavikSpriteNode& tile, const UIColor& color) {
    tile.setColor(color);
    tile.setColorBlendFactor(1);
}

// Turns a record's y, measured down from the top, into one measured up: on a 667-point screen a
// record at y 100 gives 567.
CGFloat ZavizOzezor::restY(const ConstInfo& info) {
    return info ? CGFloat(screenHeight()) - info->imageRect().origin.y : 0;
}

// Both tiles start with their bottom edge on the scene's top edge, so they are out of sight until
// they slide down.
void ZavizOzezor::drawTiles() {
    const CGFloat top = size().height;
    const auto place = [&](const ConstInfo& info, CGPoint anchor, const UIColor& color) {
        auto tile = std::make_shared<TavikSpriteNode>();
        if (!tile->initWithInfo(info, worldNode_, screenHeight(), false))
            return std::shared_ptr<TavikSpriteNode>();
        const CGPoint p = tile->position();
        const CGSize s = tile->size();
        tile->setZPosition(kZavizOzezorTileZ);
        tile->setName(kTileName);
        tile->setAnchorPoint(anchor);
        // Moving the anchor from the centre to an edge would shift the picture by half its width;
        // this cancels that. With centre x 100 and width 60, the left tile is placed at 130, its
        // right edge, and the right tile at 70, its left edge.
        tile->setPosition(CGPointMake(anchor.x > 0 ? p.x + s.width / 2 : p.x - s.width / 2, top));
        tile->setUserInteractionEnabled(false);
        paintTile(*tile, color);
        return tile;
    };
    leftTile_ = place(leftTilesInfo_, kZavizOzezorLeftAnchor, leftTileColor_);
    rightTile_ = place(rightTileInfo_, kZavizOzezorRightAnchor, rightTileColor_);
    // At rest each tile's bottom edge lies on its record's top edge; the game runs once the left one is
    // there.
    if (leftTile_) {
        leftTile_->runAction(SKAction::moveToY(restY(leftTilesInfo_), kSlideDuration),
                             weakly(self(), [](ZavizOzezor& scene) {
                                 // A run that ended during the slide must not be opened again.
                                 if (!scene.runEnded()) scene.canTouch_ = true;
                             }));
    }
    if (rightTile_) rightTile_->runAction(SKAction::moveToY(restY(rightTileInfo_), kSlideDuration));
    // Runs on worldNode_, not on a tile, so gameOver can stop it there without touching the tiles'
    // own actions. It waits first, so the first copies come after 0.2 s.
    worldNode_->runAction(SKAction::repeatActionForever(
        SKAction::sequence({SKAction::waitForDuration(kCopyInterval),
                            SKAction::runBlock(weakly(self(), &ZavizOzezor::spawnTiles))})));
}

// Copies take the tile's place and colour at this moment, even mid-slide. A rise of 1 s with a new
// pair every 0.2 s leaves about five pairs in the air at once.
void ZavizOzezor::spawnTiles() {
    if (!leftTile_ || !rightTile_) return;
    const CGFloat top = size().height;
    std::shared_ptr<TavikSpriteNode> leftCopy;
    for (const auto& [tile, info] :
         {std::pair{leftTile_, leftTilesInfo_}, std::pair{rightTile_, rightTileInfo_}}) {
        auto copy = std::make_shared<TavikSpriteNode>();
        if (!copy->initWithInfo(info, worldNode_, screenHeight(), false)) return;
        copy->setAnchorPoint(tile->anchorPoint());
        copy->setPosition(tile->position());
        copy->setUserInteractionEnabled(false);
        paintTile(*copy, tile->color());
        if (!leftCopy) leftCopy = copy;
        // The left copy sets the end height for both, so a pair finishes level even if the two
        // tiles differ in size or rest height. In a 667-point scene with a 200-point copy that is
        // 767.
        const CGFloat y = top + leftCopy->size().height / 2;
        // Nothing refers to a copy once it has risen off the screen: it goes then.
        copy->runAction(SKAction::sequence(
            {SKAction::group({SKAction::moveToY(y, kCopyRise), SKAction::fadeAlphaTo(kCopyAlpha, kCopyRise)}),
             SKAction::removeFromParent()}));
    }
}

// While interval_ is above 0 the newest pair is repeated, perhaps with its sides swapped; at 0 a
// palette entry is drawn and a new repeat count with it. The same entry may be drawn twice
// running, which judge treats as no change.
void ZavizOzezor::nextStripColors() {
    ColorPair pair = allColorArray_[0];
    std::int64_t sign = 0;
    if (interval_ > 0) {
        --interval_;
        if (!colorArray_.empty()) {
            pair = colorArray_.back();
            sign = colorSignArray_.back();
        }
        // The index stays the same, so the tiles won't be recoloured for this pair; a swap here is
        // what makes the player tap.
        if (Probability::randomInteger(2) == 0) std::swap(pair.first, pair.second);
    } else {
        // The bound is exclusive: the last palette pair is never drawn.
        sign = Probability::randomIntegerWithMin(0, std::int64_t(kPaletteSize) - 1);
        pair = allColorArray_[std::size_t(sign)];
        interval_ = Probability::randomInteger(3);
    }
    // Both arrays grow and shrink together: one index has to mean the same pair in each.
    colorArray_.push_back(pair);
    colorSignArray_.push_back(sign);
}

// A negative dy puts the strip lower. The result is null when the sprite can't be built from its
// record.
std::shared_ptr<TavikSpriteNode> ZavizOzezor::makeStrip(const ConstInfo& info, const char* name, CGFloat dy,
                                                        const UIColor& color) {
    auto strip = std::make_shared<TavikSpriteNode>();
    if (!strip->initWithInfo(info, moveNode_, screenHeight(), false)) return nullptr;
    strip->setUserInteractionEnabled(false);
    strip->setName(name);
    strip->setPosition(CGPointMake(strip->position().x, strip->position().y + dy));
    // Tinted over a hundredth of a second, less than a frame: the frame it is made in may show it untinted,
    // the next shows it whole.
    strip->runAction(SKAction::colorizeWithColor(color, 1, kZavizOzezorStripTint));
    return strip;
}

// Pairs are made from the top down, so the queue's front is the highest pair and the last strip
// nodes are the lowest. On a 667-point screen the depth is 400; with a spacing of 100 the six
// pairs lie 400, 500 and so on to 900 points below their record's place.
void ZavizOzezor::spawnStrips() {
    colorArray_.clear();
    colorSignArray_.clear();
    const CGFloat depth = CGFloat(double(screenHeight()) * kStartDepth);
    const CGFloat spacing = stripSpacing();
    for (int i = 0; i < kStripPairs; ++i) {
        nextStripColors();
        if (i == 0) {
            // The first pair always matches the tiles as they start.
            colorArray_.back() = allColorArray_[0];
            colorSignArray_.back() = 0;
        }
        const ColorPair colors = colorArray_.back();
        const CGFloat dy = -CGFloat(i) * spacing - depth;
        lastLeftStripNode_ = makeStrip(leftStripInfo_, kLeftStripName, dy, colors.first);
        lastRightStripNode_ = makeStrip(rightStripInfo_, kRightStripName, dy, colors.second);
    }
}

// judge pops one pair before calling this, so the queue stays at six. Both positions are in the
// layer's own coordinates, so the spacing holds however far the layer has risen: below a strip at
// -900, a spacing of 100 gives -1000.
void ZavizOzezor::addStrips() {
    nextStripColors();
    const ColorPair colors = colorArray_.back();
    const CGFloat spacing = stripSpacing();
    // One spacing below the lowest strips, wherever their records put a new one.
    if (auto left = makeStrip(leftStripInfo_, kLeftStripName, 0, colors.first)) {
        if (lastLeftStripNode_)
            left->setPosition(CGPointMake(left->position().x, lastLeftStripNode_->position().y - spacing));
        lastLeftStripNode_ = left;
    }
    if (auto right = makeStrip(rightStripInfo_, kRightStripName, 0, colors.second)) {
        if (lastRightStripNode_)
            right->setPosition(CGPointMake(right->position().x, lastRightStripNode_->position().y - spacing));
        lastRightStripNode_ = right;
    }
}

void ZavizOzezor::removeStripNode(const std::shared_ptr<SKNode>& node) {
    if (!node) return;
    node->removeAllActions();
    node->removeFromParent();
}

// ---- Play

void ZavizOzezor::update(double currentTime) {
    // Zero means no frame has been seen yet; the first one counts as no time, as the clock's
    // absolute value would throw the layer far up.
    timeInterval_ = lastUpdateTime_ == 0 ? 0 : currentTime - lastUpdateTime_;
    // Kept up to date even while play is closed. Otherwise the first open frame would cover the
    // whole 1.2 s slide, about 132 points at 110 points per second.
    lastUpdateTime_ = currentTime;
    if (!canTouch_) return;
    checkCollisions();
    // Tested again because a miss in checkCollisions closes play, and the layer must then stay
    // put.
    if (canTouch_ && moveNode_) {
        const CGPoint p = moveNode_->position();
        moveNode_->setPosition(CGPointMake(p.x, p.y + CGFloat(timeInterval_ * currentSpeed_)));
    }
}

// The right tile is anchored on its bottom edge, so its y is that edge. Both strips of a pair are
// measured against it.
CGFloat ZavizOzezor::judgeLine() const {
    return rightTile_ ? rightTile_->position().y : 0;
}

// A strip's position is its centre inside the layer, so the layer's rise and half the height are
// added: at y -400, with the layer risen by 900 and a height of 20, the top is at 510.
CGFloat ZavizOzezor::stripTop(const SKNode& strip) const {
    const auto* sprite = dynamic_cast<const SKSpriteNode*>(&strip);
    const CGFloat half = sprite ? sprite->size().height / 2 : 0;
    if (!moveNode_ || !worldNode_) return strip.position().y + half;
    return moveNode_->convertPointToNode(strip.position(), *worldNode_).y + half;
}

void ZavizOzezor::checkCollisions() {
    if (!moveNode_) return;
    const CGFloat line = judgeLine();
    // A copy: judged strips leave the layer while it is walked.
    const auto strips = moveNode_->children();
    // Left strips are just taken away; the right strip alone decides the point.
    for (const auto& strip : strips) {
        if (strip->name() == kLeftStripName && stripTop(*strip) >= line) strip->removeFromParent();
    }
    // Strips were added oldest first, the queue's order, so if one long frame carries two over the
    // line, each is judged against its own entry. The check inside stops the walk once a miss has
    // ended the run.
    for (const auto& strip : strips) {
        if (runEnded()) return;
        if (strip->name() == kRightStripName && stripTop(*strip) > line) judge(strip);
    }
}

// Type 20 goes from 0.909 to 0.849 at 10 points and 0.789 at 20, then loses 0.04 at a time. Type
// 21 goes from 0.667 to 0.627 and on to 0.467 at 50 points, then holds 0.488 from 60 on.
double ZavizOzezor::nextDuration(double duration, std::int64_t score, std::int64_t modeType) {
    if (duration <= kMinDuration) return kMinDuration;
    if (score <= kEarlyScore && modeType != 1) duration -= kEarlyStep;
    // The floor is checked before the step, so mode 20 dips to 0.469 once before it settles.
    return duration - kStep;
}

void ZavizOzezor::judge(const std::shared_ptr<SKNode>& strip) {
    canTouch_ = false;
    strip->removeFromParent();
    auto shared = BaseGameSetSharedObject::instance();
    // Compares with the queue, not with the strip node, whose tint is animated. The right side is
    // enough: tiles and front pair share a palette entry, so if the right colours agree the left
    // ones do too. An empty queue counts as a miss.
    if (colorArray_.empty() || !(colorArray_.front().second == rightTileColor_)) {
        playSound(shared->zavizOzezorMissSoundAction());
        gameOver();
        return;
    }
    playSound(shared->zavizOzezorCorrectSoundAction());
    setScore(score() + 1);
    if (currentScoreNode_) currentScoreNode_->setText(fmt::format("{}", score()));
    // Entry 1 is the pair that becomes the front below, so this must run before the erase. With
    // indices 0, 0, 4 the first match leaves the tiles alone and the second recolours them from
    // entry 4.
    if (colorSignArray_.size() > 1 && tileColorSign_ != colorSignArray_[1]) {
        tileColorSign_ = colorSignArray_[1];
        // A copy, so swapping the tiles' order leaves the queued strip colours as they are.
        ColorPair next = colorArray_[1];
        if (Probability::randomInteger(2) == 0) std::swap(next.first, next.second);
        leftTileColor_ = next.first;
        rightTileColor_ = next.second;
        if (leftTile_) paintTile(*leftTile_, leftTileColor_);
        if (rightTile_) paintTile(*rightTile_, rightTileColor_);
    }
    colorArray_.erase(colorArray_.begin());
    colorSignArray_.erase(colorSignArray_.begin());
    canTouch_ = true;
    addStrips();
    // Tested after the point is added, so the first change comes at 10. Only the layer's speed
    // changes; strips already in flight keep their spacing.
    if (score() % kSpeedUpEvery == 0) setCurrentDuration(nextDuration(currentDuration_, score(), modeType_));
}

void ZavizOzezor::flipTile(const std::shared_ptr<TavikSpriteNode>& tile, bool left) {
    if (!tile) return;
    // The colour is the field's when the tile is edge-on, not the one at the tap: a match that recolours
    // the tiles (or a second tap) in the meantime must not be painted over with a stale colour.
    std::weak_ptr<TavikSpriteNode> weakTile = tile;
    // Holds the tile weakly: the tile owns the running action, and a strong reference inside it
    // would make the tile keep itself alive.
    auto paint = SKAction::runBlock(weakly(self(), [weakTile, left](ZavizOzezor& scene) {
        if (auto t = weakTile.lock()) paintTile(*t, left ? scene.leftTileColor_ : scene.rightTileColor_);
    }));
    tile->runAction(
        SKAction::sequence({SKAction::scaleXTo(0, kFlipHalf), paint, SKAction::scaleXTo(1, kFlipHalf)}));
}

void ZavizOzezor::touchesBegan(const SKTouchSet& /*touches*/) {
    if (!canTouch_) return;
    playClickSound();
    // The fields swap at once and judge reads them, so a tap counts from this moment, not when the
    // 0.1 s flip ends. A second tap puts the colours back.
    std::swap(leftTileColor_, rightTileColor_);
    flipTile(leftTile_, true);
    flipTile(rightTile_, false);
}

void ZavizOzezor::gameOver() {
    // Later calls stop here, so the over scene isn't shown twice.
    if (!endRun()) return;
    canTouch_ = false;
    keepBestScore();
    // Ends the making of tile copies; those already rising have their own actions and finish by
    // themselves.
    if (worldNode_) worldNode_->removeAllActions();
    if (moveNode_) moveNode_->removeAllChildren();
    // With the anchor on the bottom edge, one tile height above the scene's top is well out of
    // view.
    const CGFloat away = size().height + (leftTile_ ? leftTile_->size().height : 0);
    if (rightTile_) rightTile_->runAction(SKAction::moveToY(away, kSlideDuration));
    // The over scene normally waits for the left tile's slide to finish; with no left tile there
    // is nothing to wait for.
    if (!leftTile_) {
        showOverScene();
        return;
    }
    leftTile_->runAction(SKAction::moveToY(away, kSlideDuration),
                         weakly(self(), [](ZavizOzezor& scene) { scene.showOverScene(); }));
}
