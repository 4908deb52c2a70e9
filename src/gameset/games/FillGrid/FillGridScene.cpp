/*
 * Runs a board-filling game: each swipe hops the character one cell, a landing puts a board on
 * that tile, and a full grid leads to the next level while octopuses hop about at random. A cell's
 * tag is row * columns + column; each piece keeps its tag as its node name, and the name changes
 * when a hop starts, not when it lands. Level data must be set before the layout records are read,
 * and the tiles drawn before the pieces. Swipes arrive at handlePan, octopus hops come from timers
 * running on the scene, and a contact between the two kinds ends the level. After that the player
 * gets either a video offer, which replays the same level, or the over scene.
 */
#include "gameset/games/FillGrid/FillGridScene.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>

#include "ads/VideoAD.h"
#include "engine/Probability.h"
#include "engine/QTNAudio.h"
#include "engine/SKSpriteNode+Game.h"
#include "engine/TavikAlertNode.h"
#include "foundation/UIInfo.h"
#include "gameset/BaseGameSetSharedObject.h"
#include "platform/core/Log.h"
#include "platform/core/Weakly.h"
#include "platform/sprite/SKAction.h"
#include "platform/sprite/SKPhysicsBody.h"
#include "platform/sprite/SKPhysicsContact.h"
#include "platform/sprite/SKPhysicsWorld.h"
#include "platform/sprite/SKSpriteNode.h"
#include "platform/sprite/SKTexture.h"
#include "platform/sprite/SKView.h"
#include "platform/ui/UIPanGestureRecognizer.h"
#include "platform/ui/UIScreen.h"

namespace {

// The bodies are smaller than the pictures, as fractions of the character record's width: the character
// by its arms and head (22/47 of the width wide, the height less 60/47 of the width), an octopus by its
// tentacles (71/111 wide, the height less 50/37); both are measured on the character's record, so only
// two pieces on one tile, or crossing, touch.
constexpr double kFillGridCharacterBodyWidthCut = 0.5319148936170213;
constexpr double kFillGridCharacterBodyHeightCut = 1.2765957446808511;
constexpr double kFillGridOctopusBodyWidthCut = 0.36036036036036034;
// Both height cuts are multiplied by the width, not the height. For a record 111 points wide the
// octopus body is 71 wide and 150 shorter than the record, so the record must be taller than about
// 1.35 times its width to leave any body at all.
constexpr double kFillGridOctopusBodyHeightCut = 1.3513513513513513;
// A hop rises 5/96 of the screen width; the landing dips 1/96.
constexpr double kFillGridHopRise = 5.0 / 96;
// On a screen 384 points wide a hop rises 20 points and a landing dips 4.
constexpr double kFillGridDip = 1.0 / 96;
// A displacement shorter than this (points) is no swipe: its velocity says the direction.
constexpr float kFillGridMinSwipe = 0.001f;
constexpr double kFillGridPieceZ = 2;
// Lower than the pieces, so the octopus that made the catch is drawn over the dead picture.
constexpr double kFillGridDeadZ = 1;

// These numbers are also the suffix of the character's picture names and the range an octopus
// draws its direction from, so they must stay 0 to 3 and match the image files.
constexpr std::int64_t kFillGridDown = 0;
constexpr std::int64_t kFillGridUp = 1;
constexpr std::int64_t kFillGridLeft = 2;
constexpr std::int64_t kFillGridRight = 3;

} // namespace

double FillGridScene::screenWidth() {
    return UIScreen::mainScreen().bounds().size.width;
}

// Keeps the index into kLevels valid: a level below the table plays the first row and one beyond
// it plays the last, with a warning in the log.
std::int64_t FillGridScene::clampLevel(std::int64_t level) {
    const auto last = std::int64_t(kLevels.size()) - 1;
    if (level >= 0 && level <= last) return level;
    const std::int64_t clamped = std::clamp<std::int64_t>(level, 0, last);
    TLOG_WARN("[FillGrid] Level {} is outside 0...{}, playing level {}", level, last, clamped);
    return clamped;
}

// The whole name must be a number: "12" gives 12, while "12a" and an empty name give -1, which
// lies on no grid.
std::int64_t FillGridScene::tagOf(const SKNode& node) {
    const std::string& name = node.name();
    std::int64_t tag = -1;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), tag);
    if (error != std::errc() || end != name.data() + name.size() || name.empty()) return -1;
    return tag;
}

// The key uses the octopus's index in octopusNodeArray_, so the array's order must not change
// while the timers run; startNextWithLevel rebuilds the same keys to stop them.
std::string FillGridScene::hopKey(std::size_t index) {
    return fmt::format("octopusHop{}", index);
}

// ---- Building

bool FillGridScene::initWithSize(CGSize size) {
    return initWithSize(size, 0);
}

bool FillGridScene::initWithSize(CGSize size, std::int64_t level) {
    if (!BasePlayScene::initWithSize(size)) return false;
    takeSoundSettings(true);
    if (musicEnabled()) {
        QTNAudio::sharedInstance().playBackgroundMusic(kMusic);
    } else {
        QTNAudio::sharedInstance().pauseBackgroundMusic();
    }
    setType(kGameSetGameTypeDareDizu);
    setScore(0);
    // Reset here and not in initDataWithLevel, so the limit on continues covers the whole run, not
    // each level.
    continueTimes_ = 0;
    // Must come before decodeUI and the drawing: the record names contain the column count, and
    // the drawing loops use the grid size and the octopus count.
    initDataWithLevel(level);
    planconNodeArray_.reserve(std::size_t(boardSizeX_ * boardSizeY_));
    octopusNodeArray_.clear();

    decodeUI();
    drawBackground();
    drawContent();
    return true;
}

// Resets what belongs to one level, for a new level as well as a replay. Clearing offerAnswered_
// lets a later failure make its own offer; continueTimes_ and overShown_ are left alone because
// they outlast a level.
void FillGridScene::initDataWithLevel(std::int64_t level) {
    oneProcess_ = false;
    gameOver_ = false;
    passing_ = false;
    offerAnswered_ = false;
    level_ = clampLevel(level);
    finishNum_ = 0;
    const Level& row = kLevels[std::size_t(level_)];
    boardSizeX_ = row.columns;
    boardSizeY_ = row.rows;
    octopusNum_ = row.octopuses;
}

// Replaces the board in place, for the next level and for a replay after a video. The old pieces
// must be gone from the members before drawContent, or getTheRandomTag would treat their cells as
// taken, and finishNum_ must be zero again because drawCharacter already counts the first board.
void FillGridScene::startNextWithLevel(std::int64_t level) {
    for (const auto& tile : planconNodeArray_)
        tile->removeFromParent();
    for (std::size_t i = 0; i < octopusNodeArray_.size(); ++i) {
        // The hop timer runs on the scene, so removing the octopus would not stop it.
        removeActionForKey(hopKey(i));
        octopusNodeArray_[i]->removeFromParent();
    }
    planconNodeArray_.clear();
    octopusNodeArray_.clear();
    if (characterNode_) characterNode_->removeFromParent();
    if (deadNode_) deadNode_->removeFromParent();
    characterNode_.reset();
    deadNode_.reset();

    initDataWithLevel(level);
    // The new level may have another column count, and so other records.
    multipleUI();
    drawContent();
}

void FillGridScene::decodeUI() {
    auto data = BaseGameSetSharedObject::instance()->resources(kLayoutName);
    if (!data) {
        TLOG_ERROR("[FillGrid] No layout resource: {}", kLayoutName);
        return;
    }
    bgInfo_ = UIInfo::infoWithData(*data, "play-grid-jump-bg");
    adBGInfo_ = UIInfo::infoWithData(*data, "play-grid-jump-ad-bg");
    adYESInfo_ = UIInfo::infoWithData(*data, "play-grid-jump-ad-yes");
    adNOInfo_ = UIInfo::infoWithData(*data, "play-grid-jump-ad-no");
    multipleUI();
}

// Chooses the records by column count only: a grid of 3 columns uses "play-grid-jump-plancon3"
// however many rows it has. Must run again whenever boardSizeX_ changes.
void FillGridScene::multipleUI() {
    auto data = BaseGameSetSharedObject::instance()->resources(kLayoutName);
    if (!data) return;
    const std::int64_t columns = boardSizeX_;
    characterInfo_ = UIInfo::infoWithData(*data, fmt::format("play-grid-jump-matchman{}", columns));
    octopusInfo_ = UIInfo::infoWithData(*data, fmt::format("play-grid-jump-octopus{}", columns));
    planconInfo_ = UIInfo::infoWithData(*data, fmt::format("play-grid-jump-plancon{}", columns));
    planconBoardInfo_ = UIInfo::infoWithData(*data, fmt::format("play-grid-jump-plancon-board{}", columns));
    deadInfo_ = UIInfo::infoWithData(*data, fmt::format("play-grid-jump-dead{}", columns));
}

void FillGridScene::drawBackground() {
    SKSpriteNodeGame::spriteNodeWithInfo(bgInfo_, shared_from_this());
    // Set once for the scene; level changes skip this method. Without the delegate no contact
    // would reach didBeginContact.
    physicsWorld().setContactDelegate(self());
}

// The order matters: the character puts a board on its starting tile, so the tiles must exist, and
// the octopuses then draw their cells around the character.
void FillGridScene::drawContent() {
    drawPlancon();
    drawCharacter();
    drawOctopus();
}

// Creates the tiles in tag order, so a tag is also the tile's index in planconNodeArray_. The
// array stays short if a tile cannot be made.
void FillGridScene::drawPlancon() {
    if (!planconInfo_) return;
    for (std::int64_t n = 0; n < boardSizeX_ * boardSizeY_; ++n) {
        // Each tile gets its own copy, because planconInfo_ must keep the rectangle of cell 0:
        // getNextPositionWithNextTag measures every offset from it.
        auto info = planconInfo_->copy();
        info->setImageRect(planconInfo_->getIconFrame(long(n), long(boardSizeX_), false));
        auto tile = SKSpriteNodeGame::spriteNodeWithInfo(info, shared_from_this());
        if (!tile) return;
        planconNodeArray_.push_back(tile);
    }
}

void FillGridScene::drawCharacter() {
    characterNode_ = SKSpriteNodeGame::spriteNodeWithInfo(characterInfo_, shared_from_this());
    if (!characterNode_) return;
    // The record places the character on cell 0. This must be saved before the node is moved, as
    // later hop targets are computed from it.
    characterInitPosition_ = characterNode_->position();
    const std::int64_t tag = getTheRandomTag();
    characterNode_->setPosition(getNextPositionWithNextTag(tag, characterInitPosition_));
    characterNode_->setZPosition(kFillGridPieceZ);
    characterNode_->setName(fmt::format("{}", tag));
    // The starting cell counts as filled, so a 3 x 3 grid needs eight more.
    addBoardToPlanconNode(tag);

    const CGSize box = characterInfo_->imageRect().size;
    auto body = SKPhysicsBody::bodyWithRectangleOfSize(
        CGSizeMake(box.width - kFillGridCharacterBodyWidthCut * box.width,
                   box.height - kFillGridCharacterBodyHeightCut * box.width));
    // A contact needs at least one dynamic body, and the octopuses' bodies are static. Gravity and
    // rotation are switched off so that only the actions move the character.
    body->setDynamic(true);
    body->setAffectedByGravity(false);
    body->setAllowsRotation(false);
    body->setCategoryBitMask(kCharacterCategory);
    body->setContactTestBitMask(kOctopusCategory);
    // The octopus category is left out, so a touch is reported but does not push the character.
    body->setCollisionBitMask(kCharacterCategory);
    characterNode_->setPhysicsBody(body);
}

// Places the level's octopuses on distinct cells: each is stored in the array before the next one
// draws, so its cell is already taken. The body is sized from the character's record, not the
// octopus's own.
void FillGridScene::drawOctopus() {
    if (!characterInfo_) return;
    const CGSize box = characterInfo_->imageRect().size;
    for (std::int64_t i = 0; i < octopusNum_; ++i) {
        auto octopus = SKSpriteNodeGame::spriteNodeWithInfo(octopusInfo_, shared_from_this());
        if (!octopus) return;
        octopusInitPosition_ = octopus->position();
        const std::int64_t tag = getTheRandomTag();
        octopus->setPosition(getNextPositionWithNextTag(tag, octopusInitPosition_));
        octopus->setZPosition(kFillGridPieceZ);
        octopus->setName(fmt::format("{}", tag));
        // Must come before octopusActionWith, which takes the last index of the array for its
        // timer key.
        octopusNodeArray_.push_back(octopus);
        octopusActionWith(octopus);

        auto body = SKPhysicsBody::bodyWithRectangleOfSize(
            CGSizeMake(box.width - kFillGridOctopusBodyWidthCut * box.width,
                       box.height - kFillGridOctopusBodyHeightCut * box.width));
        body->setDynamic(false);
        body->setAllowsRotation(false);
        body->setCategoryBitMask(kOctopusCategory);
        body->setContactTestBitMask(kCharacterCategory);
        octopus->setPhysicsBody(body);
    }
}

// ---- Cells

bool FillGridScene::onGrid(std::int64_t tag) const {
    return tag >= 0 && tag < boardSizeX_ * boardSizeY_;
}

// A cell counts as taken from the moment a piece starts hopping towards it. Only the initial
// placing asks this; hops do not, so two octopuses may end up on one cell.
bool FillGridScene::IsEmptyWithTheTag(std::int64_t tag) const {
    if (characterNode_ && tagOf(*characterNode_) == tag) return false;
    return std::none_of(octopusNodeArray_.begin(), octopusNodeArray_.end(),
                        [tag](const auto& octopus) { return tagOf(*octopus) == tag; });
}

std::int64_t FillGridScene::getTheRandomTag() const {
    const std::int64_t cells = boardSizeX_ * boardSizeY_;
    std::int64_t free = 0;
    for (std::int64_t n = 0; n < cells; ++n)
        if (IsEmptyWithTheTag(n)) ++free;
    // The table never fills a grid with pieces; drawing on a full one would never end.
    if (free == 0) {
        TLOG_ERROR("[FillGrid] No free cell on the {} x {} grid", boardSizeX_, boardSizeY_);
        return -1;
    }
    // Draws again until the cell is free; the count above guarantees that one exists. The draw has
    // to stay below cells, since a tag beyond the grid would also look empty.
    std::int64_t tag = Probability::randomIntegerWithMin(0, cells);
    while (!IsEmptyWithTheTag(tag))
        tag = Probability::randomIntegerWithMin(0, cells);
    return tag;
}

// Moves a piece's cell 0 position by the tile's offset from tile 0, so each kind of piece keeps
// its own alignment to the tile. With 3 columns and tiles 120 points apart, tag 4 is row 1, column
// 1: x grows by 120 and y falls by 120.
CGPoint FillGridScene::getNextPositionWithNextTag(std::int64_t nextTag, CGPoint initCoordinate) const {
    if (!planconInfo_ || boardSizeX_ <= 0) return initCoordinate;
    const CGRect first = planconInfo_->imageRect();
    const CGRect tile = planconInfo_->getIconFrame(long(nextTag), long(boardSizeX_), false);
    // Layout rectangles run down the screen; the scene's y axis runs up.
    return CGPointMake(initCoordinate.x + (tile.origin.x - first.origin.x),
                       initCoordinate.y - (tile.origin.y - first.origin.y));
}

// Checks row and column separately because the tag alone cannot show an edge: with 3 columns, left
// from tag 3 would give tag 2, a real cell, but at the far end of the row above. Here the column
// becomes -1 and the move is refused.
bool FillGridScene::judgeTheDirection(std::int64_t direction, std::int64_t currentTag) const {
    if (boardSizeX_ <= 0) return false;
    std::int64_t column = currentTag % boardSizeX_;
    std::int64_t row = currentTag / boardSizeX_;
    switch (direction) {
    case kFillGridDown:
        ++row;
        break;
    case kFillGridUp:
        --row;
        break;
    case kFillGridLeft:
        --column;
        break;
    case kFillGridRight:
        ++column;
        break;
    default:
        TLOG_INFO("goDirection error");
        break;
    }
    return column >= 0 && column < boardSizeX_ && row >= 0 && row < boardSizeY_;
}

// Does no edge check, so judgeTheDirection must have accepted the move first. With 3 columns, tag
// 4 leads to 7 down, 1 up, 3 left and 5 right.
std::int64_t FillGridScene::nextTagWithCurrentTag(std::int64_t currentTag, std::int64_t direction) const {
    switch (direction) {
    case kFillGridDown:
        return currentTag + boardSizeX_;
    case kFillGridUp:
        return currentTag - boardSizeX_;
    case kFillGridLeft:
        return currentTag - 1;
    case kFillGridRight:
        return currentTag + 1;
    default:
        TLOG_INFO("goDirection error");
        return currentTag;
    }
}

// ---- Swipes

void FillGridScene::handlePan(UIPanGestureRecognizer* recognizer) {
    auto view = this->view();
    if (!recognizer || !view || gameOver_ || !characterNode_) return;
    const CGPoint location = recognizer->locationInView(view.get());
    switch (recognizer->state()) {
    case UIGestureRecognizerState::Began:
        beginPosition_ = location;
        return;
    case UIGestureRecognizerState::Ended:
    case UIGestureRecognizerState::Cancelled:
    case UIGestureRecognizerState::Failed:
        // A cancelled or failed pan is handled like a finished swipe.
        break;
    default:
        return;
    }
    // A swipe that ends during a hop is dropped, not queued. One that began during the hop but
    // ends after the landing still counts, because its start was recorded above.
    if (oneProcess_) return;
    const std::int64_t direction =
        getTheDirectionWithBeginPosition(beginPosition_, location, recognizer->velocityInView(view.get()));
    if (!judgeTheDirection(direction, tagOf(*characterNode_))) return;
    // Set only once the move is accepted, since the landing block is what clears it; set earlier,
    // a swipe off the grid would lock the input.
    oneProcess_ = true;
    changeCharacterTextureWithDirection(direction);
    characterActionWithDirection(direction);
}

std::int64_t FillGridScene::getTheDirectionWithBeginPosition(CGPoint beginPosition, CGPoint endPosition,
                                                             CGPoint velocity) {
    const CGPoint displacement =
        CGPointMake(endPosition.x - beginPosition.x, endPosition.y - beginPosition.y);
    const float length = std::hypot(float(displacement.x), float(displacement.y));
    return getDirection(length < kFillGridMinSwipe ? velocity : displacement);
}

// The longer axis decides, in view coordinates where y runs down: (30, -12) is right and (5, 20)
// is down. Equal lengths go to the vertical axis, and a zero vector gives up.
std::int64_t FillGridScene::getDirection(CGPoint vector) {
    if (std::fabs(vector.x) > std::fabs(vector.y)) return vector.x > 0 ? kFillGridRight : kFillGridLeft;
    return vector.y > 0 ? kFillGridDown : kFillGridUp;
}

void FillGridScene::changeCharacterTextureWithDirection(std::int64_t direction) {
    if (!characterNode_) return;
    // One picture faces right; left is that picture mirrored.
    if (direction == kFillGridLeft) {
        characterNode_->setTexture(SKTexture::textureWithImageNamed("play-grid-jump-matchman3.png"));
        characterNode_->setXScale(-1);
        return;
    }
    // Undoes the mirroring that an earlier move to the left may have left behind.
    characterNode_->setXScale(1);
    characterNode_->setTexture(
        SKTexture::textureWithImageNamed(fmt::format("play-grid-jump-matchman{}.png", direction)));
}

void FillGridScene::characterActionWithDirection(std::int64_t direction) {
    if (!characterNode_) return;
    const std::int64_t next = nextTagWithCurrentTag(tagOf(*characterNode_), direction);
    const CGPoint target = getNextPositionWithNextTag(next, characterInitPosition_);
    // The character belongs to the target cell from take-off; oneProcess_ keeps a second swipe
    // from starting out from there before the landing.
    characterNode_->setName(fmt::format("{}", next));
    // The jump sound is started directly: heard whatever the sound switch says.
    characterNode_->runAction(SKAction::sequence({
        SKAction::playSoundFileNamed(kJumpSound, false),
        jumpToPositionAction(target, characterNode_),
        SKAction::runBlock(weakly(self(),
                                  [next, target](FillGridScene& scene) {
                                      scene.oneProcess_ = false;
                                      // On the cell exactly: a dip still running from the last landing must
                                      // not carry over.
                                      if (scene.characterNode_) scene.characterNode_->setPosition(target);
                                      // Comes at the landing, so an octopus that has claimed the
                                      // cell by then prevents the board.
                                      scene.addBoardToPlanconNode(next);
                                      if (scene.onGrid(next))
                                          scene.planconNodeArray_[std::size_t(next)]->runAction(
                                              afterJumpAction());
                                      if (scene.characterNode_)
                                          scene.characterNode_->runAction(afterJumpAction());
                                  })),
    }));
}

// Moves to absolute coordinates, so the hop ends on the target wherever it began. The peak is
// measured from the target, not the start: with a target y of 100 on a 384-point screen, the node
// climbs to 120 and falls back to 100.
std::shared_ptr<SKAction> FillGridScene::jumpToPositionAction(CGPoint position,
                                                              const std::shared_ptr<SKNode>& /*node*/) {
    auto across = SKAction::moveToX(position.x, kHopDuration);
    across->setTimingMode(SKActionTimingMode::EaseInEaseOut);
    auto rise = SKAction::moveToY(position.y + screenWidth() * kFillGridHopRise, kHopDuration / 2);
    rise->setTimingMode(SKActionTimingMode::EaseOut);
    auto fall = SKAction::moveToY(position.y, kHopDuration / 2);
    fall->setTimingMode(SKActionTimingMode::EaseIn);
    return SKAction::group({across, SKAction::sequence({rise, fall})});
}

// Moves by relative amounts that cancel out, so tiles, the character and octopuses can all use it
// and end where they began.
std::shared_ptr<SKAction> FillGridScene::afterJumpAction() {
    const double dip = screenWidth() * kFillGridDip;
    auto down = SKAction::moveBy(CGVectorMake(0, -dip), kHopDuration / 2);
    down->setTimingMode(SKActionTimingMode::EaseIn);
    auto up = SKAction::moveBy(CGVectorMake(0, dip), kHopDuration / 2);
    up->setTimingMode(SKActionTimingMode::EaseOut);
    return SKAction::sequence({down, up});
}

// ---- Boards and passing

void FillGridScene::addBoardToPlanconNode(std::int64_t tag) {
    if (!onGrid(tag) || std::size_t(tag) >= planconNodeArray_.size()) return;
    const auto& tile = planconNodeArray_[std::size_t(tag)];
    // The named child marks a filled tile, so coming back to it adds nothing to finishNum_.
    if (tile->childNodeWithName(kBoardName)) return;
    if (gameOver_) return;
    // An octopus claims its target cell as soon as it takes off, so the tile stays unfilled even
    // while that octopus is in the air. The character has to land there again later.
    for (const auto& octopus : octopusNodeArray_)
        if (tagOf(*octopus) == tag) return;
    if (auto board = SKSpriteNodeGame::spriteNodeWithInfo(planconBoardInfo_, tile))
        board->setName(kBoardName);
    ++finishNum_;
    if (!judgeSuccessWihtScore(finishNum_)) return;

    // Set before the fade, during which the octopuses still have their bodies and could touch the
    // character.
    passing_ = true;
    // Ends every octopus's hop timer.
    removeAllActions();
    for (const auto& octopus : octopusNodeArray_)
        octopus->runAction(
            SKAction::sequence({SKAction::fadeOutWithDuration(kFadeDuration), SKAction::removeFromParent()}));
    // Must be started after removeAllActions, which would otherwise cancel it too.
    runAction(SKAction::sequence({
        SKAction::waitForDuration(kNextLevelDelay),
        SKAction::runBlock(weakly(self(),
                                  [](FillGridScene& scene) {
                                      // The last level repeats: with six levels, passing level 5
                                      // gives min(6, 5) and plays 5 again.
                                      scene.startNextWithLevel(std::min<std::int64_t>(
                                          scene.level_ + 1, std::int64_t(kLevels.size()) - 1));
                                  })),
    }));
}

bool FillGridScene::judgeSuccessWihtScore(std::int64_t score) const {
    return score >= boardSizeX_ * boardSizeY_;
}

// ---- Octopuses

void FillGridScene::octopusActionWith(const std::shared_ptr<SKSpriteNode>& octopus) {
    // The timer is held by the scene, so it keeps only a weak pointer and does not keep a removed
    // octopus alive.
    std::weak_ptr<SKSpriteNode> weakOctopus = octopus;
    auto hop = weakly(self(), [weakOctopus](FillGridScene& scene) {
        auto octopus = weakOctopus.lock();
        // The timer belongs to its octopus: once the octopus has left the scene it does nothing.
        if (!octopus || !octopus->parent()) return;
        const std::int64_t tag = tagOf(*octopus);
        // Draws until the move stays on the grid; from tag 0 only down and right pass. The loop
        // ends only if the grid has at least two cells.
        std::int64_t direction = Probability::randomIntegerWithMin(0, 4);
        while (!scene.judgeTheDirection(direction, tag))
            direction = Probability::randomIntegerWithMin(0, 4);
        const std::int64_t next = scene.nextTagWithCurrentTag(tag, direction);
        // Claims the target before the hop, which is what addBoardToPlanconNode looks at.
        octopus->setName(fmt::format("{}", next));
        octopus->runAction(SKAction::sequence({
            jumpToPositionAction(scene.getNextPositionWithNextTag(next, scene.octopusInitPosition_), octopus),
            SKAction::runBlock(weakly(scene.self(),
                                      [weakOctopus, next](FillGridScene& scene) {
                                          auto octopus = weakOctopus.lock();
                                          if (!octopus) return;
                                          if (scene.onGrid(next) &&
                                              std::size_t(next) < scene.planconNodeArray_.size())
                                              scene.planconNodeArray_[std::size_t(next)]->runAction(
                                                  afterJumpAction());
                                          octopus->runAction(afterJumpAction());
                                      })),
        }));
    });
    const std::size_t index = octopusNodeArray_.size() - 1;
    // The block runs at the start of each group while the wait beside it sets the group's length.
    // With an interval of 2 s the hops therefore start at 2, 4, 6 s, and the leading wait gives
    // the player a pause first.
    runAction(SKAction::sequence({
                  SKAction::waitForDuration(kOctopusInterval),
                  SKAction::repeatActionForever(SKAction::group(
                      {SKAction::waitForDuration(kOctopusInterval), SKAction::runBlock(std::move(hop))})),
              }),
              hopKey(index));
}

// ---- The end

void FillGridScene::didBeginContact(const std::shared_ptr<SKPhysicsContact>& contact) {
    // A passed level is won: the octopuses still fading away cannot fail it.
    if (gameOver_ || passing_ || !contact || !contact->bodyA() || !contact->bodyB()) return;
    const auto& a = contact->bodyA();
    const auto& b = contact->bodyB();
    // The combined mask accepts exactly one body of each kind, in either order, as the physics
    // world may report either as bodyA.
    if ((a->categoryBitMask() | b->categoryBitMask()) != (kOctopusCategory | kCharacterCategory)) return;
    const auto& octopusBody = a->categoryBitMask() == kOctopusCategory ? a : b;
    auto octopus = octopusBody->node();
    if (!octopus) return;
    // The octopus's tag is the cell it is heading for if it is in the air, so the dead picture
    // appears there.
    gameOverWithTag(tagOf(*octopus));
}

// Ends the level once, however many contacts follow. gameOver_ is set first, as it shuts out
// swipes, further contacts and new boards.
void FillGridScene::gameOverWithTag(std::int64_t tag) {
    if (gameOver_) return;
    gameOver_ = true;
    keepBestScore(level_);
    if (characterNode_) characterNode_->removeFromParent();
    characterNode_.reset();
    deadNode_ = SKSpriteNodeGame::spriteNodeWithInfo(deadInfo_, shared_from_this());
    if (deadNode_) {
        deadNode_->setZPosition(kFillGridDeadZ);
        // The dead picture's record also stands on cell 0, so its own position is the base for the
        // offset.
        deadNode_->setPosition(getNextPositionWithNextTag(tag, deadNode_->position()));
    }
    // The fail sound is started directly: heard whatever the sound switch says.
    runAction(SKAction::sequence({
        SKAction::playSoundFileNamed(kFailSound, false),
        SKAction::waitForDuration(kFailDelay),
        SKAction::runBlock(weakly(self(),
                                  [](FillGridScene& scene) {
                                      // The score is the level index, counted from 0: failing on
                                      // the first level scores 0.
                                      scene.setScore(scene.level_);
                                      scene.afterFailure();
                                  })),
    }));
}

void FillGridScene::afterFailure() {
    // The offer is made only while continues are left and a video is ready; otherwise the game
    // goes on to the over scene.
    if (continueTimes_ < kMaxContinues && VideoAD::hasRewardedVideo()) {
        showADUI();
        return;
    }
    showOverSceneAfter();
}

void FillGridScene::showOverScene() {
    // Declining, a video that fails to show and a missing panel all lead here, so the flag keeps
    // the over scene from being shown twice.
    if (overShown_) return;
    overShown_ = true;
    BasePlayScene::showOverScene();
}

// ---- The continue

void FillGridScene::showADUI() {
    auto alert = TavikAlertNode::alertWithBGInfo(adBGInfo_, shared_from_this(), self());
    if (!alert) {
        // Without its panel the offer cannot be answered: the game ends as without a video.
        TLOG_ERROR("[FillGrid] The continue offer has no panel");
        showOverScene();
        return;
    }
    alert->setName(kAlertName);
    // NO must be added first: alertNode takes index 0 as declining and any other index as
    // accepting.
    alert->addButtonWithInfo(adNOInfo_);
    alert->addButtonWithInfo(adYESInfo_);
    addTopTarget(alert);
}

void FillGridScene::alertNode(const std::shared_ptr<TavikAlertNode>& alert, const Node& child,
                              std::int64_t index) {
    // The first answer counts; a second press while the panel is closing is ignored until
    // initDataWithLevel clears the flag.
    if (!alert || alert->name() != kAlertName || offerAnswered_) return;
    offerAnswered_ = true;
    if (index == 0) {
        noWatchVideo(child);
    } else {
        watchVideo(child);
    }
}

void FillGridScene::watchVideo(const Node& button) {
    performAction(SKAction::runBlock(weakly(self(),
                                            [](FillGridScene& scene) {
                                                // Must be set before the video is shown:
                                                // sceneWillAppear reads it when the scene returns,
                                                // and that is what restarts the level.
                                                scene.setHasVideoRequested(true);
                                                QTNAudio::sharedInstance().pauseBackgroundMusic();
                                                const bool shown = VideoAD::showRewardedVideo();
                                                // Counts the continue even if no video came up.
                                                ++scene.continueTimes_;
                                                scene.closeAlert();
                                                if (shown) return;
                                                // No video came up, so no view will reappear to restart
                                                // the level: the game ends as if declined.
                                                TLOG_WARN("[FillGrid] The rewarded video could not be shown");
                                                // Cleared so that a later appearance of the scene
                                                // does not restart a level that has ended.
                                                scene.setHasVideoRequested(false);
                                                if (scene.musicEnabled())
                                                    QTNAudio::sharedInstance().continueBackgroundMusic();
                                                scene.showOverScene();
                                            })),
                  button);
}

void FillGridScene::noWatchVideo(const Node& button) {
    performAction(SKAction::runBlock(weakly(self(),
                                            [](FillGridScene& scene) {
                                                scene.closeAlert();
                                                scene.showOverScene();
                                            })),
                  button);
}

void FillGridScene::sceneWillAppear() {
    BasePlayScene::sceneWillAppear();
    // The scene also appears for other reasons, so only a pending request restarts the level.
    if (hasVideoRequested()) afterWatchVideo();
}

void FillGridScene::afterWatchVideo() {
    // Cleared first, so that one video gives one replay. The level then starts afresh with the
    // same number, new random cells and an empty count.
    setHasVideoRequested(false);
    if (musicEnabled()) QTNAudio::sharedInstance().continueBackgroundMusic();
    startNextWithLevel(level_);
}
