/*
 * Runs a game in which holding a finger down grows a stick and letting go drops it as a bridge to
 * the next block. press() turns the gestures into one press, update() lengthens the stick during
 * it, and afterLongPress() settles the outcome and plays it as a timed sequence ending in
 * finishRelease(), which scores or ends the run. The rules depend on list order: blockNodeArray_
 * holds the hero's block at 0 and the target at 1, and the front of stickNodeArray_ is the current
 * stick. oneProcess_ shuts out new presses from the release until finishRelease().
 */
#include "gameset/games/RarodUver/RarodUverScene.h"

#include <fmt/format.h>

#include <numbers>

#include "engine/Probability.h"
#include "engine/SKLabelNode+Game.h"
#include "engine/SKSpriteNode+Game.h"
#include "engine/TavikAction.h"
#include "foundation/UIInfo.h"
#include "gameset/BaseGameSetSharedObject.h"
#include "platform/core/Log.h"
#include "platform/core/Weakly.h"
#include "platform/sprite/SKAction.h"
#include "platform/sprite/SKEmitterNode.h"
#include "platform/sprite/SKLabelNode.h"
#include "platform/sprite/SKSpriteNode.h"
#include "platform/sprite/SKTexture.h"
#include "platform/sprite/SKView.h"
#include "platform/ui/UILongPressGestureRecognizer.h"
#include "platform/ui/UIPanGestureRecognizer.h"
#include "platform/ui/UIScreen.h"

namespace {

constexpr const char* kCloudName = "cloudNode";
constexpr const char* kAwardName = "awardNode";
constexpr int kCloudCount = 5;
// Clouds drift left this far (fraction of W) every second.
constexpr double kCloudDrift = 100.0 / 768;

// One pass over the frames in the order given, a frame being listed again to play it again. A
// picture that doesn't load is left out, which shortens the animation.
std::shared_ptr<SKAction> animation(const char* pattern, std::initializer_list<int> frames, double perFrame) {
    std::vector<std::shared_ptr<SKTexture>> textures;
    for (int frame : frames) {
        if (auto texture = SKTexture::textureWithImageNamed(fmt::format(fmt::runtime(pattern), frame)))
            textures.push_back(texture);
    }
    return SKAction::animateWithTextures(std::move(textures), perFrame);
}

// Runs `block` on the scene when the action runs, if the scene is still there.
std::shared_ptr<SKAction> onScene(const std::shared_ptr<RarodUverScene>& scene,
                                  std::function<void(RarodUverScene&)> block) {
    // The scene runs these blocks itself, so a strong pointer to it inside one would make the
    // scene keep itself alive until the action ended.
    return SKAction::runBlock(weakly(scene, std::move(block)));
}

} // namespace

double RarodUverScene::screenWidth() {
    return UIScreen::mainScreen().bounds().size.width;
}

double RarodUverScene::screenHeight() {
    return UIScreen::mainScreen().bounds().size.height;
}

bool RarodUverScene::initWithSize(CGSize size) {
    if (!BasePlayScene::initWithSize(size)) return false;
    takeSoundSettings(true);

    setType(kGameSetGameTypeRarodUver);
    // Score and font are set before drawHead(), which reads both.
    setScore(0);
    setFontName(kFontName);
    longPress_ = oneProcess_ = false;
    // Built once and reused for every release.
    goAction_ = stickManGOAction();
    kickAction_ = stickManKickAction();
    growSound_ = SKAction::playSoundFileNamed(kGrowSound, false);

    // The order matters: initData() makes the layer that the blocks and the hero are added to, and
    // decodeUI() loads the records that the drawing methods read.
    initData();
    decodeUI();
    drawBackground();
    drawHead();
    drawContent();
    drawBottom();
    effectOnPass();
    return true;
}

std::shared_ptr<SKAction> RarodUverScene::stickManGOAction() const {
    // Seven frames at 1/15 s last about 0.47 s, played once in a walk.
    return animation("play-stick-hero-go{}.png", {0, 1, 2, 3, 2, 1, 0}, 1.0 / 15);
}

std::shared_ptr<SKAction> RarodUverScene::stickManKickAction() const {
    return animation("play-stick-hero-kick{}.png", {0, 1, 2, 1}, 0.1);
}

void RarodUverScene::initData() {
    blockNodeArray_.clear();
    blockNodeArray_.reserve(4);
    stickNodeArray_.clear();
    stickNodeArray_.reserve(4);
    unUsedNodeArray_.clear();
    // Blocks, sticks and hero share this layer, so moving it scrolls them together. The clouds and
    // the score are added to the scene itself and stay out of the scroll.
    bgLayer_ = std::make_shared<SKNode>();
    bgLayer_->setZPosition(2);
    addChild(bgLayer_);
}

void RarodUverScene::decodeUI() {
    auto data = BaseGameSetSharedObject::instance()->resources(kLayoutName);
    // Without the data the records aren't loaded here; blockHeight() answers 0 for a missing one,
    // and the drawing methods check the sprites they ask for.
    if (!data) {
        TLOG_ERROR("[RarodUver] No layout resource: {}", kLayoutName);
        return;
    }
    bgInfo_ = UIInfo::infoWithData(*data, "play-stick-hero-bg");
    cloudInfo_ = UIInfo::infoWithData(*data, "play-stick-hero-cloud");
    blockInfo_ = UIInfo::infoWithData(*data, "play-stick-hero-column");
    borderInfo_ = UIInfo::infoWithData(*data, "play-stick-hero-border");
    stickInfo_ = UIInfo::infoWithData(*data, "play-stick-hero-rod");
    heroInfo_ = UIInfo::infoWithData(*data, "play-stick-hero-matchman");
    scoreInfo_ = UIInfo::infoWithData(*data, "play-stick-hero-num");
    awardInfo_ = UIInfo::infoWithData(*data, "play-stick-hero-award");
}

double RarodUverScene::blockHeight() const {
    return blockInfo_ ? blockInfo_->imageRect().size.height : 0;
}

void RarodUverScene::drawBackground() {
    if (auto bg = SKSpriteNodeGame::spriteNodeWithInfo(bgInfo_, shared_from_this())) bg->setZPosition(0);
    const double W = screenWidth(), H = screenHeight(), h = blockHeight();
    for (int i = 0; i < kCloudCount; ++i) {
        auto cloud = SKSpriteNodeGame::spriteNodeWithInfo(cloudInfo_, shared_from_this());
        if (!cloud) break;
        cloud->setName(kCloudName);
        // The height drawn below lies between one third and five sixths of the space above the
        // blocks: with H 1200 and h 300, from 600 to 1050.
        cloud->setScale(Probability::randomFloatWithMin(1, 1.2));
        // Anywhere from the left edge to a third of a screen beyond the right one, above the blocks.
        // Drawn in a fixed order (y first), since argument order is unspecified and every compiler must place
        // the clouds alike.
        const double y = Probability::randomFloatWithMin((H + 2 * h) / 3, (5 * H + h) / 6);
        const double x = Probability::randomFloatWithMin(0, 4 * W / 3);
        cloud->setPosition(CGPointMake(x, y));
        // Repeating a one-second relative move gives a steady drift with no end point; update()
        // removes the cloud once it is out of view.
        cloud->runAction(SKAction::repeatActionForever(SKAction::moveBy(CGVector{-kCloudDrift * W, 0}, 1.0)));
    }
}

void RarodUverScene::drawHead() {
    scoreLabel_ = SKLabelNodeGame::labelWithInfo(scoreInfo_, fmt::format("{}", score()), shared_from_this(),
                                                 size().height);
    if (!scoreLabel_) return;
    scoreLabel_->setFontName(fontName());
    scoreLabel_->setZPosition(2);
}

void RarodUverScene::drawContent() {
    const double W = screenWidth();
    // The hero's block is drawn first because the list order decides which block is current and
    // which is the target. It carries no award mark, as no stick is aimed at it.
    drawBlockWithXCoordinate(0, kFirstBlockWidth * W, false);
    const double width = Probability::randomFloatWithMin(kMinBlockWidth * W, kMaxBlockWidth * W);
    // The width is drawn before the gap because it limits it: the second block may end at the
    // screen's right edge at the latest. On a screen 768 wide, a first block of 150 and a width of
    // 100 leave a gap of at most 518.
    const double gap = Probability::randomFloatWithMin(kMinGap * W, W - kFirstBlockWidth * W - width);
    drawBlockWithXCoordinate(kFirstBlockWidth * W + gap, width, true);
    drawHero();
}

void RarodUverScene::drawHero() {
    heroNode_ = SKSpriteNodeGame::spriteNodeWithInfo(heroInfo_, bgLayer_);
    if (heroNode_ && !blockNodeArray_.empty())
        heroNode_->setPosition(calculateHeroPositionWithBlock(*blockNodeArray_.front()));
}

void RarodUverScene::drawStick() {
    auto stick = SKSpriteNodeGame::spriteNodeWithInfo(stickInfo_, bgLayer_);
    if (!stick || blockNodeArray_.empty()) return;
    // The stick turns about its bottom right corner, which sits on the top right corner of the
    // block. Turned by -π/2, it lies on the block tops and reaches exactly its own height to the
    // right of that edge, which is what judgePass() measures.
    stick->setAnchorPoint(CGPointMake(1, 0));
    stick->setPosition(calculateStickPositionWithBlock(*blockNodeArray_.front()));
    stickNodeArray_.push_back(stick);
}

// Called once, at the start: an endless stream of cloud particles that takes over as the drawn
// clouds drift away.
void RarodUverScene::effectOnPass() {
    if (!cloudInfo_ || !cloudInfo_->imageName()) return;
    const double W = screenWidth(), H = screenHeight();
    auto emitter = SKEmitterNode::emitterNode();
    emitter->setZPosition(1);
    emitter->setParticleTexture(SKTexture::textureWithImageNamed(*cloudInfo_->imageName()));
    emitter->setParticleBirthRate(0.55);
    // Zero means no limit; at 0.55 a second a cloud appears about every 1.8 s.
    emitter->setNumParticlesToEmit(0);
    emitter->setEmissionAngle(-std::numbers::pi);
    // The same speed as the drawn clouds, so both kinds move as one sky.
    emitter->setParticleSpeed(kCloudDrift * W);
    // Long enough to cross the screen: at a width of 768 a particle starts at x 1152, covers 1500
    // points in 15 s and ends at -348, beyond the left edge.
    emitter->setParticleLifetime(15);
    emitter->setParticleScale(0.55);
    emitter->setParticleScaleRange(0.25);
    emitter->setParticleAlpha(0.9);
    emitter->setParticleAlphaRange(0.3);
    emitter->setParticlePositionRange(CGVector{0, 360.0 / 768 * W});
    // Half a screen beyond the right edge, so the stream enters already spread out.
    const CGRect f = frame();
    // The height is the middle of the band the drawn clouds are placed in, 7/12 of the way from
    // the block tops to the top of the screen.
    emitter->setPosition(CGPointMake(CGRectGetMaxX(f) + CGRectGetMidX(f), (7 * H + 5 * blockHeight()) / 12));
    addChild(emitter);
}

// Takes x in the layer's coordinates, as the left edge of the block, and appends the block to the
// list. Callers must therefore add blocks from left to right.
std::shared_ptr<SKSpriteNode> RarodUverScene::drawBlockWithXCoordinate(double x, double width, bool award) {
    auto block = SKSpriteNodeGame::spriteNodeWithInfo(blockInfo_, bgLayer_);
    if (!block) return nullptr;
    const double h = blockHeight();
    block->setSize(CGSizeMake(width, h));
    block->setAnchorPoint(CGPointMake(0, 0));
    block->setPosition(CGPointMake(x, 0));

    // The borders hug the block's sides from outside: the left one as drawn, the right one mirrored.
    for (int side = 0; side < 2; ++side) {
        auto border = SKSpriteNodeGame::spriteNodeWithInfo(borderInfo_, block);
        if (!border) break;
        // Anchored at its right side, a border at 0 reaches left, out of the block. The negative
        // scale flips the other one about its anchor, so from the right edge it reaches right.
        border->setAnchorPoint(CGPointMake(1, 0));
        border->setPosition(CGPointMake(side == 0 ? 0 : width, 0));
        if (side == 1) border->setXScale(-1);
    }

    if (award) {
        const double W = screenWidth();
        auto mark = SKSpriteNode::spriteNodeWithColor(UIColor::redColor(),
                                                      CGSizeMake(kAwardWidth * W, kAwardHeight * W));
        mark->setAnchorPoint(CGPointMake(0, 1));
        // In the block's own coordinates, hanging down from its top. The limit keeps the whole
        // mark within the width, and judgeAward() reads this x back.
        mark->setPosition(CGPointMake(Probability::randomFloatWithMin(0, width - kAwardWidth * W), h));
        mark->setName(kAwardName);
        block->addChild(mark);
    }
    blockNodeArray_.push_back(block);
    return block;
}

// A place in the layer's coordinates: a fixed inset from the block's right edge, raised by half
// the hero's height so that the feet are on the block's top.
CGPoint RarodUverScene::calculateHeroPositionWithBlock(const SKSpriteNode& block) const {
    const double heroHeight = heroInfo_ ? heroInfo_->imageRect().size.height : 0;
    return CGPointMake(block.position().x + block.size().width - kHeroInset * screenWidth(),
                       blockHeight() + heroHeight / 2);
}

CGPoint RarodUverScene::calculateStickPositionWithBlock(const SKSpriteNode& block) const {
    return CGPointMake(block.position().x + block.size().width, blockHeight());
}

std::shared_ptr<SKSpriteNode> RarodUverScene::awardNodeOf(const SKSpriteNode& block) {
    return std::dynamic_pointer_cast<SKSpriteNode>(block.childNodeWithName(kAwardName));
}

// ---- Input

void RarodUverScene::didMoveToView(const std::shared_ptr<SKView>& view) {
    BasePlayScene::didMoveToView(view);
    for (const auto& recognizer : view->gestureRecognizers()) {
        // Only the first long-press recogniser found gets the shorter delay.
        if (auto press = std::dynamic_pointer_cast<UILongPressGestureRecognizer>(recognizer)) {
            press->setMinimumPressDuration(kMinimumPressDuration);
            break;
        }
    }
}

// This and the two handlers below feed the same press(), so whichever gesture begins first makes
// the stick and the first one to end releases it.
void RarodUverScene::handleLongPress(UILongPressGestureRecognizer* recognizer) {
    if (recognizer) press(static_cast<std::int64_t>(recognizer->state()));
}

void RarodUverScene::handleFurtherPan(UIPanGestureRecognizer* recognizer) {
    if (recognizer) press(static_cast<std::int64_t>(recognizer->state()));
}

void RarodUverScene::handleFurtherLongPress(UILongPressGestureRecognizer* recognizer) {
    if (recognizer) press(static_cast<std::int64_t>(recognizer->state()));
}

void RarodUverScene::press(std::int64_t state) {
    // Nothing is accepted while a release is playing out or after the run has ended.
    if (oneProcess_ || runEnded()) return;
    switch (static_cast<UIGestureRecognizerState>(state)) {
    case UIGestureRecognizerState::Began:
        // One stick at a time: a second gesture beginning under the same finger would leave a stick
        // behind that the rules then take for the current one.
        if (longPress_) break;
        drawStick();
        longPress_ = true;
        break;
    case UIGestureRecognizerState::Ended:
    // A press that ends cancelled or failed releases the stick too; otherwise it would grow for ever.
    case UIGestureRecognizerState::Cancelled:
    case UIGestureRecognizerState::Failed:
        if (!longPress_) break;
        // Set before the call, because afterLongPress() clears it again when there is nothing to
        // play.
        oneProcess_ = true;
        longPress_ = false;
        afterLongPress();
        break;
    default:
        break;
    }
}

// ---- Release

void RarodUverScene::afterLongPress() {
    // With no stick or no target, no sequence will run to reopen the input, so it is reopened
    // here.
    if (stickNodeArray_.empty() || blockNodeArray_.size() < 2) {
        oneProcess_ = false;
        return;
    }
    // The outcome is settled by the stick's length at the release.
    const bool pass = judgePass();
    const bool award = pass && judgeAward();
    // A block action ends at once, whatever it starts on other nodes. Grouping it with this wait
    // gives each stage its length.
    const auto wait = [] { return SKAction::waitForDuration(kStepDuration); };
    const auto scene = self();

    auto kick = onScene(scene, [](RarodUverScene& s) {
        if (s.heroNode_ && s.kickAction_) s.heroNode_->runAction(s.kickAction_);
    });
    auto fall = onScene(scene, [](RarodUverScene& s) {
        s.stickNodeArray_.front()->runAction(SKAction::rotateToAngle(-std::numbers::pi / 2, kStepDuration));
    });
    auto land = SKAction::playSoundFileNamed(award ? kAwardSound : kLandSound, false);
    std::vector<std::shared_ptr<SKAction>> landing{land};
    // The sound and this block take no time in the sequence, so the walk starts as soon as the
    // stick has landed.
    if (award) landing.push_back(onScene(scene, [](RarodUverScene& s) { s.showAward(); }));
    // The walk takes two steps; the scroll starts halfway through it.
    auto walk = onScene(scene, [](RarodUverScene& s) {
        if (!s.heroNode_) return;
        // The destination is worked out when the walk starts; the lists and the stick's length are
        // still those of the release.
        auto move = SKAction::moveTo(s.moveToPostion(), 2 * kStepDuration);
        s.heroNode_->runAction(s.goAction_ ? SKAction::group({move, s.goAction_}) : move);
    });
    auto scroll = onScene(scene, [pass](RarodUverScene& s) { s.scrollToNextBlock(pass); });
    auto finish = onScene(scene, [pass, award](RarodUverScene& s) { s.finishRelease(pass, award); });

    // Kick, fall, walk and scroll take one step each here, so finishRelease() comes four steps
    // after the release. By then the two-step walk is over and the two-step scroll is halfway.
    runAction(SKAction::sequence({SKAction::group({kick, wait()}), SKAction::group({fall, wait()}),
                                  SKAction::group(landing), SKAction::group({walk, wait()}),
                                  SKAction::group({scroll, wait()}), finish}));
}

void RarodUverScene::showAward() {
    auto mark = awardNodeOf(*blockNodeArray_[1]);
    if (!mark || !awardInfo_) return;
    // As a child of the mark, the badge moves with the target block when the layer scrolls.
    auto badge = SKSpriteNodeGame::spriteNodeWithInfo(awardInfo_, mark);
    if (!badge) return;
    badge->setScale(1.2);
    badge->setAnchorPoint(CGPointMake(0.5, 0.5));
    badge->setPosition(CGPointMake(mark->size().width / 2, awardInfo_->imageRect().size.height / 2));
    const double duration = 3 * kStepDuration;
    badge->runAction(SKAction::group({SKAction::moveBy(CGVector{0, 50.0 / 768 * screenWidth()}, duration),
                                      SKAction::fadeOutWithDuration(duration)}));
}

void RarodUverScene::scrollToNextBlock(bool pass) {
    // After a miss the view stays put, and gameOver() shows the fall.
    if (!pass) return;
    const double W = screenWidth();
    // Both places have the same inset, so their difference is the distance between the two blocks'
    // right edges. A current block from 0 to 150 and a target from 400 to 500 give a scroll of
    // 350.
    const double p = moveToPostion().x;
    const double q = calculateHeroPositionWithBlock(*blockNodeArray_.front()).x;
    const double scroll = p - q;
    // The screen's right edge in the layer's coordinates, taken before the layer moves. The new
    // block starts there, just out of view.
    const double x0 = convertPointToNode(CGPointMake(W, 0), *bgLayer_).x;
    const double duration = 2 * kStepDuration;
    bgLayer_->runAction(SKAction::moveBy(CGVector{-scroll, 0}, duration));

    // The target block's right edge goes where the current one's is; the new block lands at least the
    // minimum gap after it and ends the margin short of the screen's right edge.
    const auto& target = *blockNodeArray_[1];
    // The new block is appended at index 2, so 0 and 1 keep their meaning until finishRelease()
    // drops the front one.
    const double r = target.position().x + target.size().width;
    const double width = Probability::randomFloatWithMin(kMinBlockWidth * W, kMaxBlockWidth * W);
    auto block = drawBlockWithXCoordinate(x0, width, true);
    // After the scroll the screen's right edge is at scroll + x0 in the layer. With a scroll of
    // 350, x0 768, r 500 and a width of 120, the gap can reach 498 less the margin.
    const double gap =
        Probability::randomFloatWithMin(kMinGap * W, scroll + x0 - r - width - kRightMargin * W);
    if (block) block->runAction(SKAction::moveTo(CGPointMake(r + gap, 0), duration));
}

void RarodUverScene::finishRelease(bool pass, bool award) {
    if (pass) {
        setScore(score() + (award ? 2 : 1));
        if (scoreLabel_) {
            if (award) TavikAction::struggle(scoreLabel_);
            scoreLabel_->setText(fmt::format("{}", score()));
        }
        runAction(SKAction::playSoundFileNamed(kPassSound, false));
        // Old pieces are only set aside, since they may still be in view during the scroll.
        // Erasing the fronts makes the target the current block and the new block the target.
        unUsedNodeArray_.push_back(stickNodeArray_.front());
        unUsedNodeArray_.push_back(blockNodeArray_.front());
        stickNodeArray_.erase(stickNodeArray_.begin());
        blockNodeArray_.erase(blockNodeArray_.begin());
        removeUnUsedNode();
    } else {
        gameOver();
    }
    // Input opens again on both paths; after a failure press() is still held back by runEnded().
    oneProcess_ = false;
}

// ---- Rules

bool RarodUverScene::judgePass() const {
    if (stickNodeArray_.empty() || blockNodeArray_.size() < 2) return false;
    const auto& stick = *stickNodeArray_.front();
    const auto& target = *blockNodeArray_[1];
    // The height is the stick's length whichever way it is turned, so the answer is the same
    // before and after the fall. From x 150 to a target from 400 to 500, lengths of 250 to 350
    // pass, both ends included.
    const double tip = stick.position().x + stick.size().height;
    return target.position().x <= tip && tip <= target.position().x + target.size().width;
}

bool RarodUverScene::judgeAward() const {
    if (stickNodeArray_.empty() || blockNodeArray_.size() < 2) return false;
    const auto& stick = *stickNodeArray_.front();
    const auto& target = *blockNodeArray_[1];
    auto mark = awardNodeOf(target);
    if (!mark) return false;
    // The tip measured from the target's left edge, as the mark's x is. A stick of 300 from x 150
    // to a target at 400 gives 50.
    const double u = stick.position().x + stick.size().height - target.position().x;
    return mark->position().x <= u && u <= mark->position().x + kAwardWidth * screenWidth();
}

// Needs a stick in the list. On a miss the hero walks to the tip of the stick at his present
// height, and falls from there.
CGPoint RarodUverScene::moveToPostion() const {
    if (judgePass()) return calculateHeroPositionWithBlock(*blockNodeArray_[1]);
    const auto& stick = *stickNodeArray_.front();
    return CGPointMake(stick.position().x + stick.size().height, heroNode_ ? heroNode_->position().y : 0);
}

// Pieces arrive as pairs, a stick and then its block. The older pair goes once two are waiting, so
// the latest pair left behind stays in the scene for one more pass.
void RarodUverScene::removeUnUsedNode() {
    if (unUsedNodeArray_.size() < 4) return;
    for (int i = 0; i < 2; ++i)
        unUsedNodeArray_[i]->removeFromParent();
    unUsedNodeArray_.erase(unUsedNodeArray_.begin(), unUsedNodeArray_.begin() + 2);
}

void RarodUverScene::gameOver() {
    if (!endRun()) return;
    keepBestScore();

    const double duration = 2 * kStepDuration;
    const auto scene = self();
    auto drop = onScene(scene, [duration](RarodUverScene& s) {
        // The stick is still the released one, because a failure leaves the lists alone. It swings
        // on from lying flat to hanging down while the hero drops by a block's height.
        if (!s.stickNodeArray_.empty())
            s.stickNodeArray_.front()->runAction(SKAction::rotateToAngle(-std::numbers::pi, duration));
        if (s.heroNode_) s.heroNode_->runAction(SKAction::moveBy(CGVector{0, -s.blockHeight()}, duration));
    });
    // The drop takes two steps, then the sound starts and two more steps pass before the over
    // scene.
    runAction(SKAction::sequence({SKAction::group({drop, SKAction::waitForDuration(duration)}),
                                  SKAction::playSoundFileNamed(kFallSound, false),
                                  SKAction::waitForDuration(duration),
                                  onScene(scene, [](RarodUverScene& s) { s.showOverScene(); })}));
}

void RarodUverScene::update(double /*currentTime*/) {
    if (runEnded()) return;
    const auto children = this->children(); // a copy: clouds leave the list as it is walked
    for (const auto& child : children) {
        // The frame's width includes the cloud's scale, so a whole width past the left edge
        // nothing of it can be seen.
        if (child->name() == kCloudName && child->position().x < -child->frame().size.width)
            child->removeFromParent();
    }
    // Growth goes by frames, not by seconds: 60 frames add 60 × kGrowthPerFrame of the screen's
    // width. The front stick is the one being held, as finishRelease() erased the one before it.
    if (longPress_ && !stickNodeArray_.empty()) {
        auto& stick = stickNodeArray_.front();
        stick->setSize(
            CGSizeMake(stick->size().width, stick->size().height + kGrowthPerFrame * screenWidth()));
        playSound(growSound_);
    }
}
