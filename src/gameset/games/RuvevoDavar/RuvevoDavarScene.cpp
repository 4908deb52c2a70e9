/*
 * Runs a chopping game against a draining time bar. treeDirection_ and treeNodes_ are parallel
 * lists with the lowest segment at the front, so they must grow and shrink together. A touch
 * places the figure and queues the steps of chop: test the lowest segment, remove it and refill
 * the bar through onPassLevel, then test the segment that follows. update drains the bar, and an
 * empty bar or a branch on the figure's side leads to onGameOver, which presents the over scene.
 * decodeUI has to come first, since bar speed, animations and drawing depend on its records.
 */
#include "gameset/games/RuvevoDavar/RuvevoDavarScene.h"

#include <fmt/format.h>

#include <algorithm>
#include <numbers>

#include "engine/Probability.h"
#include "engine/QTNAudio.h"
#include "engine/SKLabelNode+Game.h"
#include "engine/SKSpriteNode+Game.h"
#include "engine/TavikSpriteNode.h"
#include "foundation/UIInfo.h"
#include "gameset/BaseGameSetSharedObject.h"
#include "gameset/BasePlayScene.h"
#include "gameset/games/RuvevoDavar/RuvevoDavarOverScene.h"
#include "platform/core/Log.h"
#include "platform/core/Weakly.h"
#include "platform/sprite/SKAction.h"
#include "platform/sprite/SKLabelNode.h"
#include "platform/sprite/SKSpriteNode.h"
#include "platform/sprite/SKTexture.h"
#include "platform/sprite/SKTouch.h"
#include "platform/sprite/SKView.h"

namespace {

// skyMove finds the moving pictures by this name.
constexpr const char* kSkyName = "sky";
// The score from which the refill stops shrinking, and the step between refill levels.
constexpr std::int64_t kLastLevelScore = 120;
// The refill changes at 40, 80 and 120 points and stays the same after that.
constexpr std::int64_t kLevelScore = 40;
// A chopped log flies this high while it spins away, in points.
constexpr double kLogRise = 40;
// The chopped log is still flying when the rest of the tree has landed, since the drop below takes
// a third of this time.
constexpr double kLogFlight = 0.3;
constexpr double kTreeDrop = 0.1;
// The touch hints bob this far, in points, each way in this time.
constexpr double kHintBob = 10;
constexpr double kHintBobTime = 0.5;

// Frames without a texture are left out, which shortens the animation. A number given twice holds
// that picture for two steps.
std::shared_ptr<SKAction> animation(const std::string& prefix, std::initializer_list<int> frames,
                                    double perFrame) {
    std::vector<std::shared_ptr<SKTexture>> textures;
    for (int frame : frames) {
        if (auto texture = SKTexture::textureWithImageNamed(fmt::format("{}{}", prefix, frame)))
            textures.push_back(texture);
    }
    return SKAction::animateWithTextures(std::move(textures), perFrame);
}

} // namespace

// shared_from_this needs a scene that a shared_ptr already owns, so a scene has to be made with
// make_shared before initWithSize is called.
std::shared_ptr<RuvevoDavarScene> RuvevoDavarScene::self() {
    return std::static_pointer_cast<RuvevoDavarScene>(shared_from_this());
}

bool RuvevoDavarScene::initWithSize(CGSize size, bool character) {
    if (!TavikScene::initWithSize(size)) return false;
    BasePlayScene::takeSoundSettings(*this, false);
    type_ = kGameSetGameTypeRuvevoDavar;
    isNinja_ = character;
    // Gives 0 for day or 1 for night; decodeUI turns it into the layout names.
    dayOrNight_ = Probability::randomIntegerWithMin(0, 2);

    treeNodes_.clear();
    treeNodes_.reserve(10);
    treeDirection_.clear();
    treeDirection_.reserve(10);
    // Has to exist before drawBackground fills it; skyMove uses it without a null check.
    skyLayerNode_ = std::make_shared<SKNode>();

    // The music starts whatever the music switch says.
    QTNAudio::sharedInstance().playBackgroundMusic(kMusic);
    // Made once and run again at every accepted touch. The false means that the action does not
    // wait for the sound to end.
    cutSoundAction_ = SKAction::playSoundFileNamed(kCutSound, false);

    decodeUI();
    // The bar starts half full, so without a chop it is empty after kHalfBarSeconds. Needs
    // decodeUI to have run, as the full width comes from its record.
    bloodDecreaseStep_ = fullTimeWidth() / 2 / kHalfBarSeconds;
    bloodIncreaseStep_ = bloodIncreaseStepOnLevel(0);
    timberAction();
    drawBackground();
    drawHead();
    drawContent();
    drawBottom();
    return true;
}

// The divisor is the number of chops a second that just holds the bar: 5 at level 0, then 6, 7 and
// 8 at level 3, reached with 120 points.
double RuvevoDavarScene::bloodIncreaseStepOnLevel(std::int64_t level) const {
    return bloodDecreaseStep_ / double(level + 5);
}

void RuvevoDavarScene::decodeUI() {
    auto data = BaseGameSetSharedObject::instance()->resources(kLayoutName);
    if (!data) {
        TLOG_ERROR("[RuvevoDavar] No layout resource: {}", kLayoutName);
        return;
    }
    const std::string time = dayOrNight_ == 0 ? "day" : "night";
    skyInfo_ = UIInfo::infoWithData(*data, fmt::format("play-timber-{}-sky", time));
    bgInfo_ = UIInfo::infoWithData(*data, fmt::format("play-timber-{}-bg", time));
    treeInfo_[kLeft] = UIInfo::infoWithData(*data, fmt::format("play-timber-{}-tree-left", time));
    treeInfo_[kPlain] = UIInfo::infoWithData(*data, fmt::format("play-timber-{}-tree", time));
    treeInfo_[kRight] = UIInfo::infoWithData(*data, fmt::format("play-timber-{}-tree-right", time));

    timberActionInfo_ = UIInfo::infoWithData(*data, isNinja_ ? "play-ninja" : "play-timber-cutting");
    characterStandImageName_ = isNinja_ ? "ninja-standby" : "timber-ninja-standby";
    characterCuttingImageName_ = isNinja_ ? "ninja" : "timber-ninja-cutting";

    timeBgInfo_ = UIInfo::infoWithData(*data, "play-timber-time-bg");
    timeInfo_ = UIInfo::infoWithData(*data, "play-timber-time");
    scoreInfo_ = UIInfo::infoWithData(*data, "play-timber-score");
    ripInfo_[0] = UIInfo::infoWithData(*data, "play-timber-rip");
    ripInfo_[1] = UIInfo::infoWithData(*data, "play-timber-rip-right");
    // The ninja has one grave picture for both sides, while the places still come from the two
    // layout records.
    if (isNinja_) {
        for (const auto& rip : ripInfo_)
            if (rip) rip->setImageName(std::string(kNinjaRip));
    }
    tapInfo_[0] = UIInfo::infoWithData(*data, "play-timber-tap-a");
    tapInfo_[1] = UIInfo::infoWithData(*data, "play-timber-tap-b");

    // A tree without a segment height would need endless segments: no tree at all instead.
    const double segment = treeInfo_[0] ? treeInfo_[0]->imageRect().size.height : 0;
    if (segment <= 0) {
        TLOG_ERROR("[RuvevoDavar] No tree segment height: the tree is not drawn");
        numTreeOnePage_ = 0;
        return;
    }
    // At least one whole segment more than the screen needs, so the top stays covered while the
    // tree drops. With a height of 568 and segments of 100, 7.68 is cut to 7, or 700 points of
    // tree.
    numTreeOnePage_ = std::int64_t(frame().size.height / segment + 2);
}

// Reads the image names that decodeUI chose. The cut takes 5 × 0.02 = 0.1 s and holds its last
// picture, number 2, for two steps.
void RuvevoDavarScene::timberAction() {
    timberStandbyAction_ = animation(characterStandImageName_, {0, 1}, 0.2);
    timberCuttingAction_ = animation(characterCuttingImageName_, {0, 1, 2, 2, 1}, 0.02);
}

// Three sky pictures stand edge to edge, and skyMove keeps the row going. One of them can be off
// the left side at any time, so the row has no gap on a screen up to two pictures wide.
void RuvevoDavarScene::drawBackground() {
    for (int i = 0; i < 3; ++i) {
        auto sky = TavikSpriteNode::nodeWithInfo(skyInfo_, skyLayerNode_);
        if (!sky) break;
        sky->setName(kSkyName);
        sky->setAnchorPoint(CGPointMake(0, 0));
        sky->setPosition(CGPointMake(i * sky->size().width, 0));
    }
    addChild(skyLayerNode_);
    SKSpriteNodeGame::spriteNodeWithInfo(bgInfo_, shared_from_this());
}

void RuvevoDavarScene::drawHead() {
    auto timeBg = SKSpriteNodeGame::spriteNodeWithInfo(timeBgInfo_, shared_from_this());
    if (timeBg) {
        timeBg->setZPosition(2);
        // A child of the bar's background, so its position below is relative to that sprite.
        timeNode_ = SKSpriteNodeGame::spriteNodeWithInfo(timeInfo_, timeBg);
    }
    if (timeNode_) {
        // Anchored at its left end so that a full bar would sit centred on the background; half full.
        const CGSize full = timeInfo_->imageRect().size;
        // With the left end as anchor, a change of width moves just the right end. A bar 200 wide
        // is placed at -100 and starts 100 wide.
        timeNode_->setAnchorPoint(CGPointMake(0, 0));
        timeNode_->setPosition(CGPointMake(-full.width / 2, -full.height / 2));
        setTimeWidth(timeNode_->size().width / 2);
    }
    scoreLabel_ =
        SKLabelNodeGame::labelNodeWithInfo(scoreInfo_, fmt::format("{}", score_), shared_from_this());
    if (scoreLabel_) {
        scoreLabel_->setFontName(kFontName);
        scoreLabel_->setZPosition(2);
    }
}

// Segments are drawn from the bottom up, which puts the lowest at the front of both lists, where
// chop looks for it.
void RuvevoDavarScene::drawContent() {
    for (std::int64_t n = 0; n < numTreeOnePage_; ++n)
        drawTreeOnNum(n);
    timberNode_ = SKSpriteNodeGame::spriteNodeWithInfo(timberActionInfo_, shared_from_this());
    if (!timberNode_) return;
    timberNode_->setZPosition(1);
    if (timberStandbyAction_) timberNode_->runAction(SKAction::repeatActionForever(timberStandbyAction_));
    // The right-hand place mirrors the left one.
    const CGPoint left = timberNode_->position();
    // Index 0 is left and 1 is right. With a middle at 80 on a screen 320 wide, the right place is
    // at 240.
    timberPosition_[0] = left;
    timberPosition_[1] =
        CGPointMake(frame().size.width - CGRectGetMidX(timberActionInfo_->imageRect()), left.y);
}

void RuvevoDavarScene::drawBottom() {
    // The two moves cancel out, so a hint returns to its layout place every second. Both hints run
    // this same action.
    auto bob = SKAction::repeatActionForever(
        SKAction::sequence({SKAction::moveBy(CGVector{0, kHintBob}, kHintBobTime),
                            SKAction::moveBy(CGVector{0, -kHintBob}, kHintBobTime)}));
    tapLeftNode_ = SKSpriteNodeGame::spriteNodeWithInfo(tapInfo_[0], shared_from_this());
    tapRightNode_ = SKSpriteNodeGame::spriteNodeWithInfo(tapInfo_[1], shared_from_this());
    for (const auto& hint : {tapLeftNode_, tapRightNode_}) {
        if (!hint) continue;
        hint->setZPosition(2);
        hint->runAction(bob);
    }
}

// Adds one segment at slot n, counted from 0 at the bottom. An empty list is treated as if a
// branch came before, so the first segment is plain. When the record or the sprite is missing,
// neither list grows, which keeps them the same length.
void RuvevoDavarScene::drawTreeOnNum(std::int64_t n) {
    // Must give 0, 1 or 2, since it is used as an index into treeInfo_.
    const std::int64_t r = Probability::randomIntegerWithMin(0, 3);
    const std::int64_t previous = treeDirection_.empty() ? kLeft : treeDirection_.back();
    // Never two branches in a row, and none on the two lowest segments of a new tree.
    const std::int64_t kind = (previous == kLeft || previous == kRight || n < 2) ? kPlain : r;
    const auto& info = treeInfo_[std::size_t(kind)];
    if (!info) return;
    auto segment = info->copy();
    // The negative row goes upward, because layout rows count downward. The copy keeps the shared
    // record at slot 0 for the next call.
    segment->setImageRect(segment->getIconFrame(-n, 1, false));
    auto sprite = SKSpriteNodeGame::spriteNodeWithInfo(segment, shared_from_this());
    if (!sprite) return;
    treeDirection_.push_back(kind);
    treeNodes_.push_back(sprite);
}

// Throws the log away from the figure: chopped from the left it flies right by half the screen and
// turns by π, from the right the other way. The sprite removes itself at the end, as it is no
// longer in treeNodes_ by then.
std::shared_ptr<SKAction> RuvevoDavarScene::treeRemoveAction(std::int64_t side) const {
    const double away = frame().size.width / 2 * (side == kLeft ? 1 : -1);
    const double turn = side == kLeft ? std::numbers::pi : -std::numbers::pi;
    return SKAction::sequence({SKAction::group({SKAction::moveBy(CGVector{away, kLogRise}, kLogFlight),
                                                SKAction::rotateToAngle(turn, kLogFlight)}),
                               SKAction::removeFromParent()});
}

// The exact middle counts as right. Points must be in scene coordinates; both touches and the
// figure's position are judged here.
std::int64_t RuvevoDavarScene::rightOrLeft(CGPoint point) const {
    return point.x < frame().size.width / 2 ? kLeft : kRight;
}

// Only the first touch of a set counts. The first accepted one also starts the clock, since update
// drains nothing before gameStart_ is set.
void RuvevoDavarScene::touchesBegan(const SKTouchSet& touches) {
    if (gameOver_ || touches.empty() || !touches.front()) return;
    gameStart_ = true;
    const CGPoint point = touches.front()->locationInNode(*this);
    // Later touches repeat this on hints that are already gone, which changes nothing.
    for (auto* hint : {&tapLeftNode_, &tapRightNode_}) {
        if (*hint) (*hint)->removeFromParent();
    }
    if (cutSoundAction_) runAction(cutSoundAction_);

    const std::int64_t side = rightOrLeft(point);
    // Without a figure there is nothing to run the chop on, but the clock has started, so the bar
    // still runs down.
    if (!timberNode_) return;
    timberNode_->setXScale(side == kRight ? -1 : 1);
    timberNode_->setPosition(timberPosition_[side == kRight ? 1 : 0]);
    if (timberCuttingAction_) timberNode_->runAction(timberCuttingAction_);
    chop(side);
}

// The checks run as queued actions, and each looks at gameOver_ when its turn comes, so a game
// ended by the first step skips the other two. With a left branch lowest, a left chop ends the
// game without a point. With a plain segment lowest and a left branch above it, the point counts
// and then the game ends.
void RuvevoDavarScene::chop(std::int64_t side) {
    auto step = [self = self()](std::function<void(RuvevoDavarScene&)> block) {
        return SKAction::runBlock(weakly(self, [block = std::move(block)](RuvevoDavarScene& scene) {
            if (!scene.gameOver_) block(scene);
        }));
    };
    timberNode_->runAction(SKAction::sequence({
        // Stepping under a branch ends the game before anything is chopped.
        step([side](RuvevoDavarScene& s) {
            if (!s.treeDirection_.empty() && s.treeDirection_.front() == side) s.onGameOver();
        }),
        step([side](RuvevoDavarScene& s) {
            if (!s.treeNodes_.empty()) {
                s.treeNodes_.front()->setZPosition(2);
                s.treeNodes_.front()->runAction(s.treeRemoveAction(side));
            }
            s.onPassLevel();
        }),
        // A branch that came down on the figure's side ends it after the chop counted.
        step([](RuvevoDavarScene& s) {
            // Judged by where the figure stands when this step runs, which a newer touch may have
            // changed since the chop.
            if (!s.treeDirection_.empty() && s.timberNode_ &&
                s.treeDirection_.front() == s.rightOrLeft(s.timberNode_->position()))
                s.onGameOver();
        }),
    }));
}

// The new segment starts one slot above the top and drops into view with the rest. Without a tree
// the chop still scores and refills the bar.
void RuvevoDavarScene::onPassLevel() {
    if (numTreeOnePage_ > 0) drawTreeOnNum(numTreeOnePage_);
    if (!treeDirection_.empty()) {
        // Both lists lose their front together. The sprite stays in the scene until its flight
        // ends, but it is no longer among the segments that drop below.
        treeDirection_.erase(treeDirection_.begin());
        treeNodes_.erase(treeNodes_.begin());
    }
    // Checked before the refill, so a bar can pass its full width by at most one step.
    if (timeNode_ && timeWidth_ <= fullTimeWidth()) setTimeWidth(timeWidth_ + bloodIncreaseStep_);

    ++score_;
    if (scoreLabel_) scoreLabel_->setText(fmt::format("{}", score_));
    // At 40 points the level is 1 and a chop gives back a sixth of a second's drain; at 120 it is
    // 3, an eighth, and remains so.
    if (score_ <= kLastLevelScore && score_ % kLevelScore == 0)
        bloodIncreaseStep_ = bloodIncreaseStepOnLevel(score_ / kLevelScore);

    // The height of the first record is used for all kinds of segment, here and in
    // numTreeOnePage_, so the three must be equally high.
    const double drop = treeInfo_[0] ? treeInfo_[0]->imageRect().size.height : 0;
    // A relative move, so the drops of quick chops add up and each segment still ends on its slot.
    auto fall = SKAction::moveBy(CGVector{0, -drop}, kTreeDrop);
    fall->setTimingMode(SKActionTimingMode::EaseIn);
    for (const auto& segment : treeNodes_)
        segment->runAction(fall);
}

// Reached from update and from two steps of chop, so the flag is set before anything else. It also
// stops the drain, further touches and queued steps.
void RuvevoDavarScene::onGameOver() {
    if (gameOver_) return;
    gameOver_ = true;
    BasePlayScene::keepBestScore(type_, score_);

    QTNAudio::sharedInstance().pauseBackgroundMusic();
    runAction(SKAction::playSoundFileNamed(kDeadSound, false));
    // Without a figure (its layout record missing) the grave goes on the left, where a figure at the
    // origin would stand, and the over scene still follows: a game must always end.
    const bool right = timberNode_ && rightOrLeft(timberNode_->position()) == kRight;
    // Also drops what is left of a running chop sequence. The side was read just before, while the
    // figure's place is still needed for the grave.
    if (timberNode_) timberNode_->removeAllActions();
    SKSpriteNodeGame::spriteNodeWithInfo(ripInfo_[right ? 1 : 0], shared_from_this());

    // Run on the scene, because the figure is removed on the way: it goes after 0.1 s, and the
    // over scene follows 1 s later.
    runAction(SKAction::sequence({SKAction::waitForDuration(0.1),
                                  SKAction::runBlock(weakly(self(),
                                                            [](RuvevoDavarScene& s) {
                                                                if (s.timberNode_)
                                                                    s.timberNode_->removeFromParent();
                                                            })),
                                  SKAction::waitForDuration(1.0),
                                  SKAction::runBlock(weakly(self(), [](RuvevoDavarScene& s) {
                                      auto skView = s.view();
                                      // A scene that has left its view by now presents nothing.
                                      if (!skView) return;
                                      auto over = std::make_shared<RuvevoDavarOverScene>();
                                      if (!over->initWithSize(s.frame().size, s.score_, s.isNinja_)) return;
                                      over->setScaleMode(SKSceneScaleMode::AspectFill);
                                      skView->presentScene(over);
                                  }))}));
}

// The first call just sets the clock, so its time step is 0 and the bar does not jump. The sky
// moves before the first touch and after the end too; the drain does not.
void RuvevoDavarScene::update(double currentTime) {
    if (!hasUpdated_) {
        hasUpdated_ = true;
        lastUpdateTime_ = currentTime;
    }
    deltaTime_ = currentTime - lastUpdateTime_;
    lastUpdateTime_ = currentTime;
    skyMove();
    if (!gameStart_ || gameOver_) return;
    setTimeWidth(timeWidth_ - deltaTime_ * bloodDecreaseStep_);
    if (timeWidth_ <= 0) onGameOver();
}

// The layer slides left without end, and each picture that has left the screen jumps three widths
// ahead. With pictures 300 wide and the layer at -300, the first moves from 0 to 900, which is 600
// on the screen, just behind the third.
void RuvevoDavarScene::skyMove() {
    const CGPoint p = skyLayerNode_->position();
    skyLayerNode_->setPosition(CGPointMake(p.x - kSkySpeed * deltaTime_, 0));
    for (const auto& sky : skyLayerNode_->children()) {
        if (sky->name() != kSkyName) continue;
        auto* sprite = dynamic_cast<SKSpriteNode*>(sky.get());
        // Stays 0 for a node that is not a sprite, and the test below then leaves that node alone.
        const double width = sprite ? sprite->size().width : 0;
        const double x = convertPointFromNode(sky->position(), *skyLayerNode_).x;
        if (width > 0 && x <= -width) sky->setPosition(CGPointMake(sky->position().x + 3 * width, 0));
    }
}

// The stored width can fall below 0 in the last step, so readers get it cut off at 0.
double RuvevoDavarScene::timeWidth() const {
    return std::max(0.0, timeWidth_);
}

// 0 when the record is missing, which makes the drain and the refill 0 as well.
double RuvevoDavarScene::fullTimeWidth() const {
    return timeInfo_ ? timeInfo_->imageRect().size.width : 0;
}

// Stores the width uncut, since update looks for 0 or less, and does so even without a bar to
// draw.
void RuvevoDavarScene::setTimeWidth(double width) {
    timeWidth_ = width;
    if (!timeNode_) return;
    // Never drawn narrower than nothing.
    timeNode_->setSize(CGSizeMake(std::max(0.0, width), timeNode_->size().height));
}
