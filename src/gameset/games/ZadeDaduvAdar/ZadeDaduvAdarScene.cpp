/*
 * Runs a two-column climb: a tap on the left or right half of the screen sends the character one
 * level up on that side, and a side that differs from the next board's ends the run. The look is
 * process-wide and must be set before initWithSize, which reads it; boards and character wait for
 * didMoveToView. Sprites and sides of the boards sit in two parallel queues: a tap drops the front
 * side, and a right tap makes passLevel add a board above and retire the lowest. The frame update
 * lowers the layer holding them, and mode 1 also runs a clock.
 */
#include "gameset/games/ZadeDaduvAdar/ZadeDaduvAdarScene.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <fmt/format.h>

#include "engine/EasingCurves.h"
#include "engine/QTNAudio.h"
#include "engine/SKLabelNode+Game.h"
#include "engine/SKSpriteNode+Game.h"
#include "engine/TavikAction.h"
#include "engine/TavikSpriteNode.h"
#include "foundation/UIInfo.h"
#include "gameset/BaseGameSetSharedObject.h"
#include "platform/core/Log.h"
#include "platform/core/Weakly.h"
#include "platform/sprite/SKAction+SKTExtras.h"
#include "platform/sprite/SKAction.h"
#include "platform/sprite/SKEmitterNode.h"
#include "platform/sprite/SKLabelNode.h"
#include "platform/sprite/SKPhysicsBody.h"
#include "platform/sprite/SKPhysicsContact.h"
#include "platform/sprite/SKPhysicsWorld.h"
#include "platform/sprite/SKShapeNode.h"
#include "platform/sprite/SKSpriteNode.h"
#include "platform/sprite/SKTMoveEffect.h"
#include "platform/sprite/SKTexture.h"
#include "platform/sprite/SKTouch.h"
#include "platform/sprite/SKView.h"
#include "platform/ui/UIScreen.h"

namespace {

// Sinking speeds as fractions of the screen height per second: mode 0 starts at 1 / 3.335 and gains a
// hundredth of that a level until it reaches twice the start; mode 1 runs at 1 / 1.9057142857.
constexpr double kZadeDaduvAdarSurvivalSpeed = 3.335;
// On a screen 667 points high the climb starts at 200 points a second, gains 2 a level and tops
// out at 400, so the top is reached after about 100 levels; mode 1 runs at a steady 350.
constexpr double kZadeDaduvAdarSurvivalSpeedStep = 333.5;
constexpr double kZadeDaduvAdarSurvivalTopSpeed = 1.6675;
constexpr double kZadeDaduvAdarArcadeSpeed = 1.9057142857;

// Hop durations: a side change is quick; a same-side hop follows the player's rhythm between these two.
constexpr double kZadeDaduvAdarQuickHop = 0.15;
constexpr double kZadeDaduvAdarSlowHop = 0.2;
constexpr double kZadeDaduvAdarQuickTapGap = 0.13;
constexpr double kZadeDaduvAdarSlowTapGap = 0.25;

// Pattern weights (zigzag, straight, random) for the levels up to 20, 40, 60 and above: straight runs
// grow common as the climb gets faster.
constexpr double kZadeDaduvAdarPatternWeights[4][3] = {
    {0.5, 0.2, 0.3}, {0.4, 0.3, 0.3}, {0.2, 0.6, 0.2}, {0.1, 0.7, 0.2}};
constexpr std::int64_t kZadeDaduvAdarRankTop[3] = {20, 40, 60};

// A passed board shrinks away while it slides to the screen's bottom edge.
constexpr double kZadeDaduvAdarBoardLeaving = 0.8;
// Game over: a pause, then (unless already out of the screen) the fall by a screen height.
constexpr double kZadeDaduvAdarOverPause = 0.3;
constexpr double kZadeDaduvAdarFallDuration = 0.5;
// Mode 1: the time label pulses red below this many seconds.
constexpr double kZadeDaduvAdarHurrySeconds = 10;
// The help hints blink to this alpha and back, each way in this long; they go once the score reaches 5.
constexpr double kZadeDaduvAdarHintAlpha = 0.3;
constexpr double kZadeDaduvAdarHintBlink = 0.3;
constexpr std::int64_t kZadeDaduvAdarHelpLevels = 5;

constexpr double kZadeDaduvAdarBallZ = 2;
constexpr double kZadeDaduvAdarAwardZ = 2;
constexpr double kZadeDaduvAdarHintZ = 2;
// The labels are children of the scene, like the board layer at depth 0, so 10 keeps them in front
// of the character and awards, which end up at 2.
constexpr double kZadeDaduvAdarLabelZ = 10;
// A picked-up award is renamed so that touching it again (the falling character) counts nothing.
constexpr const char* kZadeDaduvAdarAwardName = "award";
constexpr const char* kZadeDaduvAdarTakenAwardName = "award-taken";

// A null record means the scene falls back to the layout's plain record; a null award also
// switches the whole award play off.
struct ZadeDaduvAdarClassSkin {
    std::int64_t skinType = 1;
    TavikScene::Info bg, block, character, award;
};

// One instance for the process, built at first use, so a look chosen before a scene exists reaches
// every scene made later.
ZadeDaduvAdarClassSkin& zadeDaduvAdarClassSkin() {
    static ZadeDaduvAdarClassSkin skin;
    return skin;
}

TavikScene::Info zadeDaduvAdarCopy(const TavikScene::ConstInfo& info) {
    return info ? info->copy() : nullptr;
}

// Seconds left, rounded up; a sum of frame steps a hair above a whole second counts as that second.
std::int64_t zadeDaduvAdarSecondsShown(double timeLeft) {
    // Without the small subtraction 29.0000000000004 would show as 30; with it the label reads 29,
    // while 28.3 still rounds up to 29.
    return std::int64_t(std::ceil(timeLeft - 1e-9));
}

// With a collision mask of 0 the body is never pushed, so the hop actions alone decide where the
// character goes; the contact mask still gets overlaps reported.
std::shared_ptr<SKPhysicsBody> zadeDaduvAdarSensor(CGSize size, std::uint32_t category,
                                                   std::uint32_t contact) {
    auto body = SKPhysicsBody::bodyWithRectangleOfSize(size);
    body->setAffectedByGravity(false);
    body->setCategoryBitMask(category);
    body->setContactTestBitMask(contact);
    body->setCollisionBitMask(0);
    return body;
}

} // namespace

// ---- Class level

void ZadeDaduvAdarScene::setSkinType(std::int64_t skin) {
    // Skin 1 stores no records, so a later call may still pick another skin; once 0 or 2 has
    // loaded a record, or setBGInfo has set one, calls return here and leave the type unchanged.
    auto& look = zadeDaduvAdarClassSkin();
    // The first skin records fix the look for the rest of the process.
    if (look.bg || look.block || look.character || look.award) return;
    look.skinType = skin;
    if (skin != 0 && skin != 1 && skin != 2) return;
    if (skin == 1) {
        look = {1, nullptr, nullptr, nullptr, nullptr};
        return;
    }
    auto data = BaseGameSetSharedObject::instance()->resources(kLayoutName);
    if (!data) {
        TLOG_ERROR("[ZadeDaduvAdarScene] No layout resource: {}", kLayoutName);
        return;
    }
    // Skin 0 has an award but no block record and skin 2 the reverse, so skin 0 plays on the plain
    // board and counts awards, while skin 2 counts levels.
    if (skin == 0) {
        look.bg = UIInfo::infoWithData(*data, "bg-snake");
        look.character = UIInfo::infoWithData(*data, "ball-snake");
        look.award = UIInfo::infoWithData(*data, "award-snake");
        look.block = nullptr;
    } else {
        look.bg = UIInfo::infoWithData(*data, "stick-bg");
        look.character = UIInfo::infoWithData(*data, "stick-matchman");
        look.block = UIInfo::infoWithData(*data, "stick-block");
        look.award = nullptr;
    }
}

std::int64_t ZadeDaduvAdarScene::skinTypeOfClass() {
    return zadeDaduvAdarClassSkin().skinType;
}

// A null argument leaves that record as it was. Unlike setSkinType this replaces records already
// set, and it doesn't touch the skin type.
void ZadeDaduvAdarScene::setBGInfo(const Info& bgInfo, const Info& blockInfo, const Info& characterInfo,
                                   const Info& awardInfo) {
    auto& look = zadeDaduvAdarClassSkin();
    if (bgInfo) look.bg = bgInfo->copy();
    if (blockInfo) look.block = blockInfo->copy();
    if (characterInfo) look.character = characterInfo->copy();
    if (awardInfo) look.award = awardInfo->copy();
}

TavikScene::Info ZadeDaduvAdarScene::classBGInfo() {
    return zadeDaduvAdarClassSkin().bg;
}

TavikScene::Info ZadeDaduvAdarScene::classBlockInfo() {
    return zadeDaduvAdarClassSkin().block;
}

TavikScene::Info ZadeDaduvAdarScene::classCharacterInfo() {
    return zadeDaduvAdarClassSkin().character;
}

TavikScene::Info ZadeDaduvAdarScene::classAwardInfo() {
    return zadeDaduvAdarClassSkin().award;
}

// Also lifts the lock in setSkinType, since all four records are null again.
void ZadeDaduvAdarScene::resetForTesting() {
    zadeDaduvAdarClassSkin() = {};
}

// ---- Building

double ZadeDaduvAdarScene::screenHeight() {
    return UIScreen::mainScreen().bounds().size.height;
}

// The order matters: the time left is set before drawHead prints it, and decodeUI fills the
// records that the drawing steps use. The mode picks the speed, the score's place and the way a
// run can end.
bool ZadeDaduvAdarScene::initWithSize(CGSize size, std::int64_t mode) {
    if (!BasePlayScene::initWithSize(size)) return false;
    takeSoundSettings(true);
    mode_ = mode;
    timeLeft_ = kRaceTime;
    skinType_ = skinTypeOfClass();

    if (skinType_ == 2) {
        auto& audio = QTNAudio::sharedInstance();
        audio.playBackgroundMusic(kMusicName);
        if (!musicEnabled()) audio.pauseBackgroundMusic();
    }
    if (mode_ == 0 || mode_ == 1) {
        // Speeds come from the main screen's height, not from the scene's size, and passLevel uses
        // the same height for its steps and its cap.
        moveSpeed_ = screenHeight() / (mode_ == 0 ? kZadeDaduvAdarSurvivalSpeed : kZadeDaduvAdarArcadeSpeed);
        setType(kGameSetGameTypeZadeDaduvAdar);
    }
    // The level of the first award. Without an award record the number is drawn but has no effect.
    nextAwardIndex_ = Probability::randomIntegerWithMin(2, 5);
    setScore(0);
    setFontName(kFontName);

    initPhysics();
    initProbality();
    decodeUI();
    drawBackground();
    drawHead();
    return true;
}

void ZadeDaduvAdarScene::initPhysics() {
    // Asks the class record because awardInfo_ is still empty here: decodeUI runs later. Without
    // awards there is nothing to touch, so the scene takes no contact reports.
    if (!classAwardInfo()) return;
    physicsWorld().setContactDelegate(self());
    setPhysicsBody(SKPhysicsBody::bodyWithEdgeLoopFromRect(frame()));
}

void ZadeDaduvAdarScene::initProbality() {
    // One drawer for each row of weights. The value drawn is compared with kZigzag and kStraight,
    // so the columns must stay in the order of those constants.
    for (std::size_t rank = 0; rank < std::size(probForRank_); ++rank) {
        const auto& weights = kZadeDaduvAdarPatternWeights[rank];
        (void)probForRank_[rank].initWithProb(std::vector<double>(std::begin(weights), std::end(weights)));
    }
}

void ZadeDaduvAdarScene::decodeUI() {
    auto data = BaseGameSetSharedObject::instance()->resources(kLayoutName);
    if (!data) {
        TLOG_ERROR("[ZadeDaduvAdarScene] No layout resource: {}", kLayoutName);
        return;
    }
    // A class record wins over the layout's. It is copied because the board's gap is rewritten
    // below, and a change to the shared record would be applied again by the next scene.
    const auto& look = zadeDaduvAdarClassSkin();
    bgInfo_ = look.bg ? look.bg->copy() : UIInfo::infoWithData(*data, "bg");
    survivalScoreInfo_ = UIInfo::infoWithData(*data, "survival-score");
    arcadeScoreInfo_ = UIInfo::infoWithData(*data, "arcade-score");
    arcadeTimeInfo_ = UIInfo::infoWithData(*data, "arcade-time");
    ballInfo_ = look.character ? look.character->copy() : UIInfo::infoWithData(*data, "ball");
    boardInfo_ = look.block ? look.block->copy() : UIInfo::infoWithData(*data, "board");
    tapLeftInfo_ = UIInfo::infoWithData(*data, "tap-left");
    tapRightInfo_ = UIInfo::infoWithData(*data, "tap-right");
    awardInfo_ = zadeDaduvAdarCopy(look.award);
    if (!boardInfo_ || !ballInfo_) return;

    // Both are read before the gap is overwritten. With a board 20 high and a gap of 80 the new
    // gap is -120, so the grid's row step is 20 - 120 = -100: one level of 100 upwards where y
    // counts down.
    const double h = boardInfo_->imageRect().size.height;
    const double v = boardInfo_->imageAdditionalInfo1();
    // The grid's rows run upwards, one level apart.
    boardInfo_->setImageAdditionalInfo1(-(2 * h + v));
    // The distance between the two standing places. With a column gap of 60 and a character 40
    // wide, it stands 20 inside the left board's inner edge or 20 past the gap, so 60 + 40 = 100
    // apart.
    xOffset_ = boardInfo_->imageAdditionalInfo() + ballInfo_->imageRect().size.width;
    yOffset_ = h + v;
    // Every tap reads the side of the board after the one stood on, so a page holds two boards at least,
    // whatever the layout's level height.
    if (yOffset_ > 0) {
        // A scene 667 high with levels of 100 gives 6.67 + 1, cut to 7 boards.
        numBoardOnePage_ = std::max<std::int64_t>(2, std::int64_t(size().height / yOffset_ + 1));
    } else {
        TLOG_ERROR("[ZadeDaduvAdarScene] A level of {} points: the boards overlap", yOffset_);
        numBoardOnePage_ = 2;
    }
}

void ZadeDaduvAdarScene::drawBackground() {
    SKSpriteNodeGame::spriteNodeWithInfo(bgInfo_, selfScene());
    boardLayer_ = std::make_shared<SKNode>();
    // Layer points show half a scene lower than their own y, so anything compared with the
    // screen's edges must first be converted to the scene. The x stays 0, so there layer and scene
    // agree.
    boardLayer_->setPosition(CGPointMake(0, -size().height / 2));
    boardLayer_->setZPosition(0);
    addChild(boardLayer_);
}

void ZadeDaduvAdarScene::drawHead() {
    const bool arcade = mode_ == 1;
    scoreLabel_ =
        SKLabelNodeGame::labelNodeWithInfo(arcade ? arcadeScoreInfo_ : survivalScoreInfo_, "0", selfScene());
    if (scoreLabel_) {
        scoreLabel_->setFontName(fontName());
        scoreLabel_->setZPosition(kZadeDaduvAdarLabelZ);
    }
    if (!arcade) return;
    timeLabel_ = SKLabelNodeGame::labelNodeWithInfo(
        arcadeTimeInfo_, fmt::format("{}", zadeDaduvAdarSecondsShown(timeLeft_)), selfScene());
    if (timeLabel_) {
        timeLabel_->setFontName(fontName());
        timeLabel_->setZPosition(kZadeDaduvAdarLabelZ);
    }
}

void ZadeDaduvAdarScene::didMoveToView(const std::shared_ptr<SKView>& view) {
    // Content waits for the view because drawBall may need it to render the disc's texture, and
    // the hints come after the boards because they read the side of the second one.
    BasePlayScene::didMoveToView(view);
    // Drawn once: a scene shown again keeps its boards.
    if (contentDrawn_) return;
    contentDrawn_ = true;
    drawContent();
    if (isHelp_) drawHelp();
}

void ZadeDaduvAdarScene::drawContent() {
    if (!boardInfo_ || !ballInfo_ || !boardLayer_) {
        TLOG_ERROR("[ZadeDaduvAdarScene] No board or character record in {}", kLayoutName);
        return;
    }
    // Levels 0 up to one page less one; passLevel then carries on with the level after these, so
    // no level is skipped or drawn twice.
    for (std::int64_t level = 0; level < numBoardOnePage_; ++level)
        drawBoardForLevel(level);
    // The character goes last because its starting side is that of the first board.
    drawBall();
}

void ZadeDaduvAdarScene::drawHelp() {
    tapLeftNode_ = TavikSpriteNode::nodeWithInfo(tapLeftInfo_, selfScene());
    tapRightNode_ = TavikSpriteNode::nodeWithInfo(tapRightInfo_, selfScene());
    for (const auto& hint : {tapLeftNode_, tapRightNode_}) {
        if (!hint) continue;
        hint->setZPosition(kZadeDaduvAdarHintZ);
        hint->runAction(SKAction::repeatActionForever(
            SKAction::sequence({SKAction::fadeAlphaTo(kZadeDaduvAdarHintAlpha, kZadeDaduvAdarHintBlink),
                                SKAction::fadeAlphaTo(1.0, kZadeDaduvAdarHintBlink)})));
    }
    updateHelp(0);
}

// Takes the score before the tap is judged, so the first five taps call this with 0 to 4 and the
// sixth, with 5, removes the hints for good.
void ZadeDaduvAdarScene::updateHelp(std::int64_t scoreBefore) {
    if (scoreBefore >= kZadeDaduvAdarHelpLevels) {
        isHelp_ = false;
        for (auto* hint : {&tapLeftNode_, &tapRightNode_}) {
            if (*hint) (*hint)->removeFromParent();
            *hint = nullptr;
        }
        return;
    }
    // Only the hint of the side of the board after the next stays.
    if (boardDirectionArray_.size() < 2) return;
    // When a tap calls this, the board being hopped to is already at the front, so index 1 is the
    // side to tap next; when the hints are first drawn, index 0 is the board stood on.
    const bool right = boardDirectionArray_[1] == "1";
    // Hidden by scale and not by alpha, since the running blink keeps writing the alpha.
    if (tapLeftNode_) tapLeftNode_->setScale(right ? 0 : 1);
    if (tapRightNode_) tapRightNode_->setScale(right ? 1 : 0);
}

// ---- Boards

std::int64_t ZadeDaduvAdarScene::whichTypeForLevel(std::int64_t level) const {
    // Level 20 still uses the first row and 21 the second; from 61 on the loop stops at the end of
    // the limits, which leaves the fourth row.
    std::size_t rank = 0;
    while (rank < std::size(kZadeDaduvAdarRankTop) && level > kZadeDaduvAdarRankTop[rank])
        ++rank;
    return probForRank_[rank].randomValue();
}

// Levels come in rising order and are grouped in runs that share a pattern: a run of 3 begun at
// level 7 covers 7, 8 and 9, and level 10 draws a new length and pattern. The weights are those of
// the run's first level.
void ZadeDaduvAdarScene::drawBoardForLevel(std::int64_t level) {
    if (level - lastLevel_ >= numLevel_) {
        lastLevel_ = level;
        numLevel_ = Probability::randomIntegerWithMin(1, 5);
        currentType_ = whichTypeForLevel(level);
    }
    drawBoard(currentType_, level);
}

void ZadeDaduvAdarScene::drawBoard(std::int64_t pattern, std::int64_t level) {
    if (!boardInfo_ || !boardLayer_) return;
    // The last board's number keeps its side in its lowest bit, so it must be read before
    // numBoard_ is replaced. After a right board a zigzag run goes left and a straight run stays
    // right.
    const std::int64_t previousSide = numBoard_ % 2;
    std::int64_t side = 0;
    // A run of either kind starts on a random side.
    if ((pattern != kZigzag && pattern != kStraight) || level == lastLevel_)
        side = Probability::randomIntegerWithMin(0, 2);
    else
        side = pattern == kZigzag ? 1 - previousSide : previousSide;
    // Counts cells of a grid two wide: level 7 on the right is 15, which is row 7, column 1.
    numBoard_ = 2 * level + side;

    auto info = boardInfo_->copy();
    info->setImageRect(boardInfo_->getIconFrame(long(numBoard_), 2, false));
    // Only skin 1 without a block record has a separate picture for each side.
    if (skinType_ == 1 && !classBlockInfo())
        info->setImageName(fmt::format("left-right-jump-board{}.png", side));
    auto board = SKSpriteNodeGame::spriteNodeWithInfo(info, boardLayer_, long(size().height));
    if (!board) return;
    board->setZPosition(0);
    // The level as a name lets didBeginContact find the board that should carry the next award.
    board->setName(fmt::format("{}", level));
    // Sprite and side are pushed together, after the check for a missing sprite, so that equal
    // positions in the two queues mean the same board.
    boardNodeArray_.push_back(board);
    boardDirectionArray_.push_back(fmt::format("{}", side));

    if (!awardInfo_) return;
    TLOG_INFO("level = {}", level);
    // Covers an award whose level is still to be drawn; if its board is already up when the level
    // is chosen, didBeginContact places it.
    if (nextAwardIndex_ == level) {
        TLOG_INFO("draw award to new board node...");
        drawAward(side, board);
    }
}

void ZadeDaduvAdarScene::drawAward(std::int64_t side, const std::shared_ptr<SKSpriteNode>& board) {
    if (!awardInfo_ || !board) return;
    auto award = SKSpriteNodeGame::spriteNodeWithInfo(awardInfo_, board);
    if (!award) return;
    const CGSize a = awardInfo_->imageRect().size;
    const CGSize b = board->size();
    // On the board's inner end, standing on it.
    const double x = (b.width - a.width) / 2;
    // Positions are relative to the board's middle. A board 200 wide with an award 30 wide gives
    // 85: to the right on a left board, to the left on a right one, so towards the screen's middle
    // both times.
    award->setPosition(CGPointMake(side == 0 ? x : -x, (a.height + b.height) / 2));
    award->setZPosition(kZadeDaduvAdarAwardZ);
    award->setName(kZadeDaduvAdarAwardName);
    award->setPhysicsBody(zadeDaduvAdarSensor(a, kAwardCategory, kBallCategory));
}

void ZadeDaduvAdarScene::passLevel() {
    // Must run before the score goes up: with 7 boards and a score of 0, levels 0 to 6 exist and 7
    // is the next.
    drawBoardForLevel(score() + numBoardOnePage_);
    removeBoard();
    setScore(score() + 1);
    // With awards the label shows the number picked up, so the level count stays out of sight.
    if (!awardInfo_ && scoreLabel_) scoreLabel_->setText(fmt::format("{}", score()));
    const double h = screenHeight();
    // The limit is tested before the step is added, so the speed can pass it by less than one
    // step.
    if (mode_ == 0 && moveSpeed_ < h / kZadeDaduvAdarSurvivalTopSpeed)
        moveSpeed_ += h / kZadeDaduvAdarSurvivalSpeedStep;
}

// Takes the board just left out of the queue at once, though its sprite stays on the layer for the
// leaving animation. The front is then the board being hopped to.
void ZadeDaduvAdarScene::removeBoard() {
    if (boardNodeArray_.empty()) return;
    auto board = boardNodeArray_.front();
    boardNodeArray_.pop_front();
    // The board's height above the scene's bottom edge; moving by its negative takes the board to
    // that edge.
    const double y = convertPointFromNode(board->position(), *boardLayer_).y;
    board->runAction(
        SKAction::sequence({SKAction::group({SKAction::moveBy(CGVector{0, -y}, kZadeDaduvAdarBoardLeaving),
                                             SKAction::scaleTo(0, kZadeDaduvAdarBoardLeaving)}),
                            SKAction::removeFromParent()}));
}

// ---- The character

void ZadeDaduvAdarScene::drawBall() {
    if (!ballInfo_ || !boardLayer_) return;
    // A class character record brings a picture of its own; the layout's plain record gives only a
    // size and perhaps a colour.
    if (classCharacterInfo()) {
        ballNode_ = SKSpriteNodeGame::spriteNodeWithInfo(ballInfo_, boardLayer_);
    } else {
        // The plain skin's disc, drawn once by the view.
        const CGSize size = ballInfo_->imageRect().size;
        const UIColor color = ballInfo_->color().value_or(UIColor::whiteColor());
        auto disc = SKShapeNode::shapeNodeWithCircleOfRadius(size.width / 2);
        disc->setFillColor(color);
        disc->setStrokeColor(color);
        disc->setLineWidth(1);
        auto v = view();
        // With no view or no texture the character becomes a plain square of the same colour and
        // size.
        auto texture = v ? v->textureFromNode(disc) : nullptr;
        ballNode_ = texture ? SKSpriteNode::spriteNodeWithTexture(texture)
                            : SKSpriteNode::spriteNodeWithColor(color, size);
        boardLayer_->addChild(ballNode_);
    }
    if (!ballNode_) return;
    ballNode_->setPosition(ballBeginPosition());
    ballNode_->setZPosition(kZadeDaduvAdarBallZ);
    if (awardInfo_)
        ballNode_->setPhysicsBody(
            zadeDaduvAdarSensor(ballInfo_->imageRect().size, kBallCategory, kAwardCategory));
}

// Returns the starting place and also stores it as the base of each hop's target. The record's y
// counts down from the top, so with a scene 667 high, a board at 400 and a character 40 high the
// result is 667 - 400 + 20 = 287.
CGPoint ZadeDaduvAdarScene::ballBeginPosition() {
    if (!boardInfo_ || !ballInfo_) return CGPointZero;
    const CGRect board = boardInfo_->imageRect();
    const CGSize ball = ballInfo_->imageRect().size;
    const double y = size().height - CGRectGetMinY(board) + ball.height / 2;
    const double m = CGRectGetMaxX(board);
    const bool right = !boardDirectionArray_.empty() && boardDirectionArray_.front() == "1";
    const double x = right ? m + ball.width / 2 + boardInfo_->imageAdditionalInfo() : m - ball.width / 2;
    ballBeginPosition_ = CGPointMake(x, y);
    return ballBeginPosition_;
}

// The exact middle counts as right. Touches come in scene points and the character's place in
// layer points; comparing both here works because the layer's x stays 0.
std::int64_t ZadeDaduvAdarScene::rightOrLeft(CGPoint point) const {
    return point.x >= size().width / 2 ? 1 : 0;
}

void ZadeDaduvAdarScene::touchesBegan(const SKTouchSet& touches) {
    if (touches.empty() || !touches.front()) return;
    // Only the first touch of a group counts, so two fingers landing together make one hop.
    hopTowards(touches.front()->locationInNode(*this));
}

void ZadeDaduvAdarScene::hopTowards(CGPoint point) {
    if (runEnded() || !ballNode_) return;
    // The board after the one stood on is the one to judge against; a page too short to hold it would
    // leave the tap nothing to read.
    if (boardDirectionArray_.size() < 2) {
        TLOG_ERROR("[ZadeDaduvAdarScene] No board ahead to judge the tap against; the tap is ignored");
        return;
    }
    // Boards sink and the clock runs from the first tap on, so waiting at the start costs nothing.
    gameStart_ = true;
    playSound(BaseGameSetSharedObject::instance()->zadeDaduvAdarSoundAction());
    tapTimes_ += 1;
    // Drops the side of the board being left; the front is now the board this tap is judged
    // against.
    boardDirectionArray_.pop_front();

    const std::int64_t side = rightOrLeft(point);
    // Targets are built from the stored start and the number of taps, not from the present place,
    // so cutting hops short adds no drift. From y 287 with levels of 100, the third tap aims at
    // 587.
    const CGPoint start = ballBeginPosition_;
    double targetX = start.x;
    if (side != rightOrLeft(start)) targetX += side == 1 ? xOffset_ : -xOffset_;
    const double targetY = start.y + double(tapTimes_) * yOffset_;

    const CGPoint present = ballNode_->position();
    const bool changingSides = side != rightOrLeft(present);
    double d = kZadeDaduvAdarQuickHop;
    if (!changingSides) {
        // Measured between the latest frame times, so two taps within one frame have a gap of 0
        // and get the quick hop. A gap of 0.19 is halfway between the limits and gives 0.175
        // seconds.
        const double dt = lastUpdateTime_ - lastTapTime_;
        if (lastTapTime_ == 0 || dt >= kZadeDaduvAdarSlowTapGap)
            d = kZadeDaduvAdarSlowHop;
        else if (dt > kZadeDaduvAdarQuickTapGap)
            d = kZadeDaduvAdarQuickHop + (dt - kZadeDaduvAdarQuickTapGap) /
                                             (kZadeDaduvAdarSlowTapGap - kZadeDaduvAdarQuickTapGap) *
                                             (kZadeDaduvAdarSlowHop - kZadeDaduvAdarQuickHop);
    }
    lastTapTime_ = lastUpdateTime_;
    lastHopDuration_ = d;

    // Two move effects that add their changes each frame make one hop, however a running hop left it.
    ballNode_->removeAllActions();
    // One effect changes only y and the other only x, which lets the rise ease out on a side
    // change while the sideways move stays even.
    auto rise = SKTMoveEffect::effectWithNode(ballNode_, d, present, CGPointMake(present.x, targetY));
    rise->setTimingFunction(changingSides ? EaseCubicOut : EaseLinear);
    auto across = SKTMoveEffect::effectWithNode(ballNode_, d, present, CGPointMake(targetX, present.y));
    across->setTimingFunction(EaseLinear);
    std::vector<std::shared_ptr<SKAction>> hop{SKActionSKTExtras::actionWithEffect(rise),
                                               SKActionSKTExtras::actionWithEffect(across)};
    if (skinType_ == 2) hop.push_back(jumpAction(d));
    ballNode_->runAction(SKAction::group(std::move(hop)));

    if (isHelp_ && mode_ == 0) updateHelp(score());
    // Judged at the tap itself: a second tap in the same frame restarts the hop but keeps this judgement.
    if (side == (boardDirectionArray_.front() == "1" ? 1 : 0))
        passLevel();
    else
        gameOver();
}

std::shared_ptr<SKAction> ZadeDaduvAdarScene::jumpAction(double duration) const {
    // Read before the hop moves anything, so the turn's direction follows the side being left.
    const bool right = ballNode_ && rightOrLeft(ballNode_->position()) == 1;
    std::shared_ptr<SKTexture> standing;
    if (ballInfo_ && ballInfo_->imageName())
        standing = SKTexture::textureWithImageNamed(*ballInfo_->imageName());
    // The last steps put the angle and the standing picture back. A new tap removes them along
    // with the rest of the hop, and the new jump's own ending then does the reset.
    std::vector<std::shared_ptr<SKAction>> steps{
        SKAction::setTexture(SKTexture::textureWithImageNamed(kStickJumpImageName)),
        SKAction::rotateByAngle(CGFloat(right ? std::numbers::pi : -std::numbers::pi), duration),
        SKAction::rotateToAngle(0, 0)};
    if (standing) steps.push_back(SKAction::setTexture(standing));
    return SKAction::sequence(std::move(steps));
}

// ---- Every frame

void ZadeDaduvAdarScene::update(double currentTime) {
    // A stored time of 0 means no frame yet, so the first step is 0 seconds long and not the whole
    // clock value.
    if (lastUpdateTime_ == 0) lastUpdateTime_ = currentTime;
    deltaTimeTime_ = currentTime - lastUpdateTime_;
    lastUpdateTime_ = currentTime;
    if (skinType_ == 2 && ballNode_) {
        // The stick-man faces the screen's middle.
        ballNode_->setXScale(rightOrLeft(ballNode_->position()) == 1 ? -1 : 1);
    }
    if (gameStart_ && !runEnded()) moveBg();
    if (mode_ == 1 && gameStart_ && !runEnded()) countDown();
}

void ZadeDaduvAdarScene::moveBg() {
    if (!boardLayer_ || !ballNode_) return;
    // In mode 1 the layer waits until the character is at half height, so sinking can't carry it
    // off the bottom; there a wrong side or the clock ends the run.
    if (mode_ == 1 && convertPointFromNode(ballNode_->position(), *boardLayer_).y < size().height / 2) return;
    const CGPoint p = boardLayer_->position();
    // Scaled by the frame's length: at 200 points a second a frame of 1/60 second lowers the
    // boards by about 3.3 points.
    boardLayer_->setPosition(CGPointMake(0, p.y - deltaTimeTime_ * moveSpeed_));
    if (mode_ == 0 && fallOut()) gameOver();
}

bool ZadeDaduvAdarScene::fallOut() const {
    if (!ballNode_ || !boardLayer_) return false;
    // The character's middle is what counts, so half of it may already be below the edge.
    return convertPointFromNode(ballNode_->position(), *boardLayer_).y < 0;
}

void ZadeDaduvAdarScene::countDown() {
    // Tested before the subtraction, so the run ends one frame after the time is used up.
    if (timeLeft_ <= 0) {
        gameOver();
        return;
    }
    timeLeft_ -= deltaTimeTime_;
    accuDeltaTime_ += deltaTimeTime_;
    if (accuDeltaTime_ < 1) return;
    // Takes off one second instead of clearing, so the part beyond it, such as 0.01 of 1.01,
    // counts towards the next change of the label.
    accuDeltaTime_ -= 1;
    if (!timeLabel_) return;
    timeLabel_->setText(fmt::format("{}", zadeDaduvAdarSecondsShown(timeLeft_)));
    // Compares the exact time and not the rounded one: at 9.99 the label still reads 10 but
    // already pulses red.
    if (timeLeft_ < kZadeDaduvAdarHurrySeconds) {
        TavikAction::struggle(timeLabel_);
        timeLabel_->setFontColor(UIColor::redColor());
    }
}

// ---- Awards

void ZadeDaduvAdarScene::didBeginContact(const std::shared_ptr<SKPhysicsContact>& contact) {
    if (!contact || !contact->bodyA() || !contact->bodyB()) return;
    const auto& a = contact->bodyA();
    const auto& b = contact->bodyB();
    // The scene's edge loop carries every bit: only the character and an award together make 3.
    if ((a->categoryBitMask() | b->categoryBitMask()) != (kBallCategory | kAwardCategory)) return;
    auto award = (a->categoryBitMask() == kAwardCategory ? a : b)->node();
    if (!award || award->name() != kZadeDaduvAdarAwardName) return;
    award->setName(kZadeDaduvAdarTakenAwardName);

    getAwardNum_ += 1;
    if (scoreLabel_) {
        scoreLabel_->setText(fmt::format("{}", getAwardNum_));
        TavikAction::struggle(scoreLabel_);
    }
    effectOnCollectAward(award);
    // Counted from the level of the award just taken, so the next one is fixed only by a pickup.
    // With levels 2 to 8 on the page, level 6 gets its award in the loop below and level 11 when
    // drawBoard reaches it.
    nextAwardIndex_ += Probability::randomIntegerWithMin(4, 10);
    TLOG_INFO("next award index = {}", nextAwardIndex_);
    const std::string name = fmt::format("{}", nextAwardIndex_);
    for (std::size_t i = 0; i < boardNodeArray_.size() && i < boardDirectionArray_.size(); ++i) {
        if (boardNodeArray_[i]->name() != name) continue;
        TLOG_INFO("draw award to drawn board node...");
        drawAward(boardDirectionArray_[i] == "1" ? 1 : 0, boardNodeArray_[i]);
        break;
    }
}

void ZadeDaduvAdarScene::effectOnCollectAward(const std::shared_ptr<SKNode>& award) {
    if (!award) return;
    auto emitter = SKEmitterNode::emitterNode();
    if (auto sprite = std::dynamic_pointer_cast<SKSpriteNode>(award))
        emitter->setParticleTexture(sprite->texture());
    emitter->setParticleBirthRate(1000);
    // At 1000 a second the 100 particles are out in 0.1 seconds and live 1.5, so the burst is over
    // well before the emitter is removed after 3.
    emitter->setNumParticlesToEmit(100);
    TLOG_INFO("speed {:f}", double(emitter->emissionAngle()));
    emitter->setEmissionAngle(CGFloat(std::numbers::pi / 2));
    emitter->setEmissionAngleRange(CGFloat(2 * std::numbers::pi));
    emitter->setParticleSpeed(150);
    emitter->setParticleSpeedRange(30);
    emitter->setParticleLifetime(1.5);
    emitter->setParticleScale(0.08);
    emitter->setParticleScaleRange(0.04);
    emitter->setParticleAlpha(0.9);
    emitter->setParticleAlphaRange(0.1);
    emitter->setParticleAlphaSpeed(-0.5);
    emitter->setParticleRotationSpeed(CGFloat(std::numbers::pi));
    emitter->setParticlePositionRange(CGVector{30, 30});
    // The award's position is relative to its board, while the emitter belongs to the scene and so
    // doesn't shrink or sink with the board.
    if (auto parent = award->parent()) emitter->setPosition(convertPointFromNode(award->position(), *parent));
    addChild(emitter);
    emitter->runAction(SKAction::sequence({SKAction::waitForDuration(3), SKAction::removeFromParent()}));
    // The award is only faded and keeps its body on the board, which is why its changed name has
    // to stop a second count.
    award->runAction(SKAction::fadeOutWithDuration(0.01));
}

// ---- Game over

void ZadeDaduvAdarScene::gameOver() {
    // Both a tap and the frame update can end the run; this check lets the sounds and the over
    // scene be started once.
    if (!endRun()) return;
    auto shared = BaseGameSetSharedObject::instance();
    keepBestScore();
    playSound(shared->deadSoundAction());
    auto end = SKAction::runBlock(weakly(self(), &ZadeDaduvAdarScene::endStep));
    if (!ballNode_) {
        // Without a character the scene itself runs the last step, so the over scene still comes.
        runAction(end);
        return;
    }
    // A character already below the edge needs no fall and no fall sound, just the pause.
    if (fallOut()) {
        ballNode_->runAction(SKAction::sequence({SKAction::waitForDuration(kZadeDaduvAdarOverPause), end}));
        return;
    }
    auto fallSound = SKAction::runBlock(weakly(self(), [](ZadeDaduvAdarScene& scene) {
        scene.playSound(BaseGameSetSharedObject::instance()->leftRightFallSoundAction());
    }));
    // Runs beside the hop of a wrong tap. The pause of 0.3 seconds outlasts the longest hop, 0.2,
    // so the fall starts where the hop ended.
    ballNode_->runAction(SKAction::sequence(
        {SKAction::waitForDuration(kZadeDaduvAdarOverPause),
         SKAction::group(
             {SKAction::moveBy(CGVector{0, -size().height}, kZadeDaduvAdarFallDuration), fallSound}),
         end}));
}

void ZadeDaduvAdarScene::endStep() {
    if (ballNode_) ballNode_->removeAllActions();
    // The snake skin hands its awards to the over scene; the levels were stored as the best already.
    if (awardInfo_) setScore(getAwardNum_);
    showOverSceneAfter();
}
