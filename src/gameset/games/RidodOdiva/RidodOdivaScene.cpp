/*
 * Runs a swipe game in which a queue of arrows passes through fixed slots and the player must
 * swipe the way the current arrow asks. Setup builds the queue and keeps input shut until the hint
 * is closed or known to have been shown. A right swipe moves every arrow one slot on, adds a new
 * one at the back and starts a timed fade on the arrow that is now current. A wrong swipe, or a
 * fade that runs out, plays the same losing sequence and ends in the over scene. The flag
 * canTouch_ gates both the judging of swipes and the start of countdowns.
 */
#include "gameset/games/RidodOdiva/RidodOdivaScene.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

#include <fmt/format.h>

#include "engine/BaseGameViewControllerDelegate.h"
#include "engine/BasePanel.h"
#include "engine/Probability.h"
#include "engine/SKLabelNode+Game.h"
#include "engine/SKSpriteNode+Game.h"
#include "engine/TavikAction.h"
#include "engine/TavikSpriteNode.h"
#include "foundation/NSString+Tavik.h"
#include "foundation/UIInfo.h"
#include "gameset/BaseGameSetSharedObject.h"
#include "platform/core/Log.h"
#include "platform/core/UserDefaults.h"
#include "platform/core/Weakly.h"
#include "platform/sprite/SKAction.h"
#include "platform/sprite/SKLabelNode.h"
#include "platform/sprite/SKSpriteNode.h"
#include "platform/sprite/SKTexture.h"
#include "platform/sprite/SKTouch.h"

namespace {

// The kind mark of the "play-block" image name.
constexpr const char* kKindMark = "0";

// A missing key gives kNoDirection, which touchesCancelled has already ruled out for a swipe, so
// an arrow without a stored direction can't count as answered correctly.
std::int64_t integerOf(const SKNode& node, const char* key) {
    auto it = node.userData().find(key);
    return it == node.userData().end() ? RidodOdivaScene::kNoDirection : it->second.asInt();
}

} // namespace

// The order matters: baseSetting sets the font that drawHead reads, decodeUI fills the layout
// records that the drawing steps need, and the hint check comes last because it may open input,
// which needs the arrows in place. The scene must already be held by a shared_ptr, since drawHint
// calls shared_from_this().
bool RidodOdivaScene::initWithSize(CGSize size) {
    if (!BasePlayScene::initWithSize(size)) return false;
    takeSoundSettings(false);

    baseSetting();
    decodeUI();
    drawBackground();
    drawHead();
    drawContent();
    drawBottom();
    checkToShowHint();
    return true;
}

void RidodOdivaScene::baseSetting() {
    arrowArray_.clear();
    positionYArray_.clear();
    selectedIndex_ = kCurrentSlot;
    countDownTime_ = kFirstCountDownTime;
    canTouch_ = false;
    setFontName(kFontName);
    setType(kGameSetGameTypeRidodOdiva);
    setScore(0);
}

// If the layout resource is missing, the records are left unset. With no blockInfo_ no arrow is
// made, currentArrow() gives null and swipes are ignored.
void RidodOdivaScene::decodeUI() {
    auto data = BaseGameSetSharedObject::instance()->resources(kLayoutName);
    if (!data) {
        TLOG_ERROR("[RidodOdiva] No layout resource: {}", kLayoutName);
        return;
    }
    bgInfo_ = UIInfo::infoWithData(*data, "play-bg");
    blockInfo_ = UIInfo::infoWithData(*data, "play-block");
    scoreInfo_ = UIInfo::infoWithData(*data, "play-score");
    hintBGInfo_ = UIInfo::infoWithData(*data, "how-bg");
    hintCloseInfo_ = UIInfo::infoWithData(*data, "how-close");
    hintPureHandInfo_ = UIInfo::infoWithData(*data, "how-hand0");
    hintMixtureHandInfo_ = UIInfo::infoWithData(*data, "how-hand1");
    hintPureArrowInfo_ = UIInfo::infoWithData(*data, "how-block0");
    hintMixtureArrowInfo_ = UIInfo::infoWithData(*data, "how-block1");
}

void RidodOdivaScene::drawBackground() {
    if (auto background = SKSpriteNodeGame::spriteNodeWithInfo(bgInfo_, selfScene()))
        background->setZPosition(-1);
}

void RidodOdivaScene::drawHead() {
    scoreLabel_ = SKLabelNodeGame::labelNodeWithInfo(scoreInfo_, "0", selfScene());
    if (scoreLabel_) scoreLabel_->setFontName(fontName());
}

void RidodOdivaScene::drawContent() {
    getPositionArray();
    for (std::size_t i = 0; i < kSlotCount; ++i) {
        drawArrow();
        // drawArrow reports no result, so the array's size shows whether an arrow was added.
        // Stopping here keeps index i matched to slot i and guards the front() below against an
        // empty array.
        if (arrowArray_.size() != i + 1) return;
        const auto& arrow = arrowArray_.back();
        arrow->setPosition(CGPointMake(arrow->position().x, positionYArray_[i]));
        arrow->setAlpha(kSlots[i].alpha);
        arrow->setScale(kSlots[i].scale);
    }
    // Slot 0 holds the answered arrow; at the start nothing has been answered.
    arrowArray_.front()->setHidden(true);
}

void RidodOdivaScene::getPositionArray() {
    // Filled before the early return, so the array has its full length even without blockInfo_ and
    // later indexing by slot stays in range.
    positionYArray_.assign(kSlotCount, 0);
    if (!blockInfo_) return;
    const CGRect rect = blockInfo_->imageRect();
    const CGRect cell1 = blockInfo_->getIconFrame(1, 1, false);
    const CGRect cell2 = blockInfo_->getIconFrame(2, 1, false);
    const CGFloat height = size().height;
    positionYArray_[0] = height - cell1.origin.y - cell1.size.height / 2;
    // Turns a layout y measured down from the top into a centre measured up from the bottom: in a
    // scene 800 high, a rect at y 300 with height 100 gives 800 - 300 - 50 = 450.
    positionYArray_[1] = height - rect.origin.y - rect.size.height / 2;
    positionYArray_[2] = cell1.origin.y - cell1.size.height / 2;
    positionYArray_[3] = cell2.origin.y - cell2.size.height;
}

// Swaps the kind mark in the layout's image name for the replacement: a name such as "block0"
// becomes "block1" for "1", or "block1-wrong" for "1-wrong". Without an image name the result is
// empty.
std::string RidodOdivaScene::blockImageName(const std::string& replacement) const {
    std::string name = blockInfo_ && blockInfo_->imageName() ? *blockInfo_->imageName() : std::string();
    NSStringTavik::replaceString(name, kKindMark, replacement);
    return name;
}

// Adds one arrow at the back of the queue, already posed for the last slot; drawContent then poses
// it again for its starting slot. On failure nothing is added.
void RidodOdivaScene::drawArrow() {
    if (!blockInfo_ || positionYArray_.size() != kSlotCount) return;
    // Two draws in this order: the shown direction, then the kind.
    const std::int64_t direction = Probability::randomInteger(4);
    const std::int64_t kind = Probability::randomInteger(kKinds);

    // The name is changed on a copy because blockInfo_ must keep its kind mark for the next
    // arrow's replacement.
    auto info = blockInfo_->copy();
    info->setImageName(blockImageName(fmt::format("{}", kind)));
    auto arrow = SKSpriteNodeGame::spriteNodeWithInfo(info, selfScene());
    if (!arrow) return;
    // The pictures point right; each quarter turn clockwise is the next direction.
    arrow->setZRotation(-std::numbers::pi / 2 * double(direction));
    arrow->setPosition(CGPointMake(arrow->position().x, positionYArray_[kSlotCount - 1]));
    arrow->setScale(kSlots[kSlotCount - 1].scale);
    arrow->setAlpha(kSlots[kSlotCount - 1].alpha);
    // Stores the swipe that answers the arrow, not the way it points: a kind 1 arrow drawn
    // pointing right stores kLeft, while kind 0 stores kRight.
    arrow->userData()[kDirectionKey] = Value(getDirection(kind, direction));
    arrow->userData()[kTypeKey] = Value(kind);
    arrowArray_.push_back(arrow);
}

std::int64_t RidodOdivaScene::getDirection(std::int64_t kind, std::int64_t direction) {
    return kind == 0 ? direction : getOppositeDirection(direction);
}

std::int64_t RidodOdivaScene::getOppositeDirection(std::int64_t direction) {
    switch (direction) {
    case kRight:
        return kLeft;
    case kDown:
        return kUp;
    case kLeft:
        return kRight;
    case kUp:
        return kDown;
    default:
        TLOG_ERROR("get opposite direction for {} error", direction);
        return kRight;
    }
}

// The longer axis decides, with y growing upwards: from (100, 100) to (160, 80), dx is 60 and dy
// is -20, so the swipe is to the right. Equal lengths, including a tap without movement, give
// kNoDirection.
std::int64_t RidodOdivaScene::getTheDirection(CGPoint beginPosition, CGPoint endPosition) {
    const CGFloat dx = endPosition.x - beginPosition.x;
    const CGFloat dy = endPosition.y - beginPosition.y;
    if (std::fabs(dx) > std::fabs(dy)) return dx > 0 ? kRight : kLeft;
    if (std::fabs(dx) < std::fabs(dy)) return dy < 0 ? kDown : kUp;
    return kNoDirection;
}

// The index stays put while the arrows move through it. The unsigned conversion turns a negative
// index into a huge one, so the single comparison rejects both ends.
std::shared_ptr<SKSpriteNode> RidodOdivaScene::currentArrow() const {
    const auto index = std::size_t(selectedIndex_);
    return index < arrowArray_.size() ? arrowArray_[index] : nullptr;
}

// The start point is recorded even while canTouch_ is off, so a swipe that ends after input opens
// is still measured from where it began.
void RidodOdivaScene::touchesBegan(const SKTouchSet& touches) {
    if (touches.empty() || !touches.front()) return;
    beginTouchPosition_ = touches.front()->locationInNode(*this);
}

// Judges the swipe from the point kept by touchesBegan to the touch's present place.
void RidodOdivaScene::touchesCancelled(const SKTouchSet& touches) {
    if (!canTouch_ || touches.empty() || !touches.front()) return;
    const std::int64_t direction =
        getTheDirection(beginTouchPosition_, touches.front()->locationInNode(*this));
    // An undecided swipe costs nothing: it returns before removeCountDown, so a running countdown
    // goes on.
    if (direction == kNoDirection) return;
    auto arrow = currentArrow();
    if (!arrow) return;
    // Must come before nextArrow, which changes the arrow that currentArrow() returns; the old
    // countdown would otherwise keep running on the answered arrow and end the game.
    removeCountDown();
    if (direction == integerOf(*arrow, kDirectionKey))
        nextArrow();
    else
        gameOver();
}

// Needs a non-empty queue, which touchesCancelled ensures by finding a current arrow first.
void RidodOdivaScene::nextArrow() {
    playSound(BaseGameSetSharedObject::instance()->dovodeDoveJumpSoundAction());

    arrowArray_.front()->removeFromParent();
    arrowArray_.erase(arrowArray_.begin());
    const auto self = std::dynamic_pointer_cast<RidodOdivaScene>(shared_from_this());
    // After the erase each arrow's index is its new slot: the one that was at index 2 is now at 1
    // and moves to positionYArray_[1], with that slot's scale and alpha. The new arrow is added
    // after this loop because it is created in its final pose.
    for (std::size_t i = 0; i < arrowArray_.size(); ++i) {
        const auto& arrow = arrowArray_[i];
        auto shift = SKAction::group({
            SKAction::moveTo(CGPointMake(arrow->position().x, positionYArray_[i]), kShiftDuration),
            SKAction::scaleTo(kSlots[i].scale, kShiftDuration),
            SKAction::fadeAlphaTo(kSlots[i].alpha, kShiftDuration),
        });
        // The moves end together; each completion restarts the current arrow's countdown.
        arrow->runAction(shift, weakly(self, [](RidodOdivaScene& scene) {
                             if (auto current = scene.currentArrow()) scene.runCountDownAction(current);
                         }));
    }
    drawArrow();

    setScore(score() + 1);
    if (scoreLabel_) {
        scoreLabel_->setText(fmt::format("{}", score()));
        TavikAction::struggle(scoreLabel_);
    }
    // Runs before the shift's completions fire, so a shortened time already applies to the
    // countdown they start.
    if (score() % kScoresPerStep == 0 && countDownTime_ > kLastCountDownTime)
        countDownTime_ -= kCountDownStep;
}

// The fade is the clock: the arrow reaches zero alpha after countDownTime_ seconds and the losing
// sequence follows. Only nextArrow's completions call this, so the very first arrow has no time
// limit.
void RidodOdivaScene::runCountDownAction(const std::shared_ptr<SKSpriteNode>& arrow) {
    // A queue move that ends after a wrong swipe must not start a second game-over sequence.
    if (!arrow || !canTouch_) return;
    arrow->runAction(SKAction::sequence({SKAction::fadeOutWithDuration(countDownTime_), overAction()}),
                     kCountDownKey);
}

// Stopping the fade leaves the arrow partly transparent; the shift in nextArrow or the alpha reset
// in overAction takes it on from there.
void RidodOdivaScene::removeCountDown() {
    auto arrow = currentArrow();
    if (arrow && arrow->actionForKey(kCountDownKey)) arrow->removeActionForKey(kCountDownKey);
}

// Builds the losing sequence for both a wrong swipe and a timeout. The best score is kept and the
// wrong picture chosen when the sequence is built, so for a countdown this happens at its start,
// while its arrow is the current one. The instant fade to 1 makes an arrow that has timed out
// visible again before it pulses.
std::shared_ptr<SKAction> RidodOdivaScene::overAction() {
    keepBestScore();
    const auto self = std::static_pointer_cast<RidodOdivaScene>(shared_from_this());
    auto pulse = SKAction::sequence({SKAction::scaleTo(1.1, kPulseLeg), SKAction::scaleTo(0.9, kPulseLeg)});
    return SKAction::sequence({
        SKAction::runBlock(weakly(self,
                                  [](RidodOdivaScene& scene) {
                                      scene.playSound(
                                          BaseGameSetSharedObject::instance()->dovodeDoveLoseSoundAction());
                                      // A timeout doesn't pass through gameOver, so input has to
                                      // be shut here too.
                                      scene.canTouch_ = false;
                                  })),
        SKAction::fadeAlphaTo(1, 0),
        SKAction::setTexture(getWrongTexture()),
        SKAction::repeatAction(pulse, kPulses),
        SKAction::runBlock(weakly(self, [](RidodOdivaScene& scene) { scene.showOverScene(); })),
    });
}

void RidodOdivaScene::gameOver() {
    auto arrow = currentArrow();
    if (!arrow) return;
    arrow->runAction(overAction());
    // Off now, not only when the sequence starts: a queue move ending in between would start a countdown.
    canTouch_ = false;
}

// Any kind other than 1, including a missing arrow or mark, falls back to the kind 0 picture.
std::shared_ptr<SKTexture> RidodOdivaScene::getWrongTexture() const {
    auto arrow = currentArrow();
    const std::int64_t kind = arrow ? integerOf(*arrow, kTypeKey) : 0;
    return SKTexture::textureWithImageNamed(blockImageName(fmt::format("{}-wrong", kind == 1 ? 1 : 0)));
}

// ---- The hint

std::shared_ptr<SKNode> RidodOdivaScene::hintNode() const {
    return childNodeWithName(kHintNodeName);
}

void RidodOdivaScene::checkToShowHint() {
    // Input was shut by baseSetting; it opens here if the hint was shown before, otherwise when
    // the hint closes or its panel can't be made.
    auto& defaults = UserDefaults::standardUserDefaults();
    if (defaults.boolForKey(kHintShownKey)) {
        canTouch_ = true;
        return;
    }
    // Set before it is closed: a game left with the hint open does not show it again.
    defaults.setBool(kHintShownKey, true);
    drawHint();
}

void RidodOdivaScene::drawHint() {
    auto self = std::dynamic_pointer_cast<RidodOdivaScene>(shared_from_this());
    auto panel = BasePanel::panelWithBGInfo(hintBGInfo_, self);
    if (!panel) {
        // Without its panel the hint could never be closed.
        canTouch_ = true;
        return;
    }
    panel->setName(kHintNodeName);
    if (auto close = TavikSpriteNode::nodeWithInfo(hintCloseInfo_, panel))
        close->addTarget(self, &RidodOdivaScene::closeHint);
    auto pureArrow = SKSpriteNodeGame::spriteNodeWithInfo(hintPureArrowInfo_, panel);
    auto mixtureArrow = SKSpriteNodeGame::spriteNodeWithInfo(hintMixtureArrowInfo_, panel);
    auto pureHand = SKSpriteNodeGame::spriteNodeWithInfo(hintPureHandInfo_, panel);
    auto mixtureHand = SKSpriteNodeGame::spriteNodeWithInfo(hintMixtureHandInfo_, panel);
    if (pureHand && pureArrow) runHandMoveAction(pureHand, pureArrow->size().width);
    // The hand moves left, against the other hand, because a kind 1 arrow is answered by the
    // opposite swipe.
    if (mixtureHand && mixtureArrow) runHandMoveAction(mixtureHand, -mixtureArrow->size().width);
    addTopTarget(panel);
    TavikAction::popup(panel);
}

// The return move lies between the fade out and the fade in, so only the swipe itself is seen. The
// two moves cancel out, so the hand doesn't drift however often the loop runs.
void RidodOdivaScene::runHandMoveAction(const std::shared_ptr<SKNode>& hand, CGFloat moveX) {
    if (!hand) return;
    hand->runAction(SKAction::repeatActionForever(SKAction::sequence({
        SKAction::moveByX(moveX, 0, kHandMoveDuration),
        SKAction::fadeOutWithDuration(kHandFadeDuration),
        SKAction::moveByX(-moveX, 0, kHandBackDuration),
        SKAction::fadeInWithDuration(kHandFadeDuration),
    })));
}

void RidodOdivaScene::closeHint(const Node& sender) {
    performAction(SKAction::runBlock(weakly(std::dynamic_pointer_cast<RidodOdivaScene>(shared_from_this()),
                                            [](RidodOdivaScene& scene) {
                                                // The local pointer keeps the panel alive after it
                                                // leaves the tree, so it can still be passed to
                                                // removeTopTarget, which undoes the addTopTarget in
                                                // drawHint.
                                                if (auto hint = scene.hintNode()) {
                                                    hint->removeFromParent();
                                                    scene.removeTopTarget(hint);
                                                }
                                                // Outside the check, so input opens even if the
                                                // panel is already gone.
                                                scene.canTouch_ = true;
                                            })),
                  sender);
}

// The delegate is looked up when the block runs, not when the button is pressed; if there is none,
// the block does nothing.
void RidodOdivaScene::backToMenu(const Node& sender) {
    performAction(SKAction::runBlock([] {
                      if (auto delegate = BaseGameSetSharedObject::instance()->delegate())
                          delegate->backToHome();
                  }),
                  sender);
}
