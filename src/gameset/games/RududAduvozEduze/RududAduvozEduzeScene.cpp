/*
 * Builds a one-touch wheel game from a layout resource and runs it on two inputs, touches and the
 * per-frame update. The shared state is the target index colorIndex_ and the needle's own
 * rotation, which hitTheRightColor compares for both inputs. A hit changes score, direction and
 * target and then restarts the turn, because a turn action keeps the speed it was made with.
 * Wheel, needle, tip and score hang on worldNode_, which the final shake moves, while the
 * background hangs on the scene. The layout records have to be loaded before the drawing steps
 * that read them.
 */
#include "gameset/games/RududAduvozEduze/RududAduvozEduzeScene.h"

#include <cmath>
#include <numbers>
#include <vector>

#include <fmt/format.h>

#include "engine/EasingCurves.h"
#include "engine/Probability.h"
#include "engine/SKLabelNode+Game.h"
#include "engine/SKSpriteNode+Game.h"
#include "engine/TavikSectorNode.h"
#include "engine/TavikSpriteNode.h"
#include "foundation/UIColor+Tavik.h"
#include "foundation/UIInfo.h"
#include "gameset/BaseGameSetSharedObject.h"
#include "platform/core/Log.h"
#include "platform/core/Weakly.h"
#include "platform/sprite/SKAction+SKTExtras.h"
#include "platform/sprite/SKAction.h"
#include "platform/sprite/SKLabelNode.h"
#include "platform/sprite/SKShapeNode.h"
#include "platform/sprite/SKSpriteNode.h"
#include "platform/sprite/SKTexture.h"

namespace {

// One value for the whole program, returned by reference so that setSkinType can write it.
// initWithSize copies it into skinType_, so a later change leaves a running scene alone.
std::int64_t& classSkin() {
    static std::int64_t skin = 0;
    return skin;
}

// Rows by mode, then skin (stick man first).
constexpr RududAduvozEduzeScene::Setting kSettings[2][2] = {
    {{4, "play-stick-bg", "play-stick-matchman", 1.2 * std::numbers::pi, 2 * std::numbers::pi, 30},
     {4, "play-bg", "play-color-needle", 1.3 * std::numbers::pi, 2 * std::numbers::pi, 30}},
    {{4, "play-stick-bg", "play-stick-matchman", 1.3 * std::numbers::pi, 1.8 * std::numbers::pi, 40},
     {5, "play-bg", "play-color-needle", 1.2 * std::numbers::pi, 1.8 * std::numbers::pi, 40}},
};

// The running frames go out and back: 0 ... 6, then 5 ... 1.
constexpr int kRunFrames[] = {0, 1, 2, 3, 4, 5, 6, 5, 4, 3, 2, 1};

// The shake moves the wheel sideways.
constexpr CGPoint kShakeAmount = {-30, 0};
constexpr int kShakeOscillations = 5;

} // namespace

// Hard mode with skin 0 gives kSettings[1][1]: five colours, from 1.2π up to 1.8π radians per
// second.
const RududAduvozEduzeScene::Setting& RududAduvozEduzeScene::settingFor(bool hard, std::int64_t skin) {
    return kSettings[hard ? 1 : 0][skin == 1 ? 0 : 1];
}

void RududAduvozEduzeScene::setSkinType(std::int64_t skin) {
    classSkin() = skin;
}

std::int64_t RududAduvozEduzeScene::classSkinType() {
    return classSkin();
}

bool RududAduvozEduzeScene::initWithSize(CGSize size, bool hard) {
    if (!BasePlayScene::initWithSize(size)) return false;
    takeSoundSettings(false);

    hard_ = hard;
    skinType_ = classSkin();
    setType(hard ? kGameSetGameTypeRadorEdidazPlus : kGameSetGameTypeRadorEdidaz);
    setScore(0);
    colorNum_ = settingFor(hard_, skinType_).colorNum;
    // The width of one sector: π/2 with four colours, 2π/5 with five. Drawing and hit testing both
    // use it, so they agree on the borders.
    anglePerRotation_ = 2 * std::numbers::pi / double(colorNum_);
    setFontName(kFontName);
    // One index serves the sector, the needle's tint and the number in the stick man's file names.
    // With four colours the fifth entry is not reached.
    needleColors_ = {
        UIColorTavik::colorWithIntegerRed(46, 123, 199), UIColorTavik::colorWithIntegerRed(49, 200, 108),
        UIColorTavik::colorWithIntegerRed(240, 47, 61), UIColorTavik::colorWithIntegerRed(249, 220, 81),
        UIColorTavik::colorWithIntegerRed(255, 143, 50)};
    colorIndex_ = 0;
    // Gives -1 or +1, which relies on the random upper bound being left out. rotateSpeed
    // multiplies by this sign.
    antiClockwise_ = 2 * Probability::randomIntegerWithMin(0, 2) - 1;
    crossTargetColor_ = false;

    worldNode_ = SKShapeNode::shapeNodeWithRect(CGRectMake(0, 0, size.width, size.height));
    worldNode_->setPosition(CGPointZero);
    worldNode_->setStrokeColor(UIColor::clearColor());
    addChild(worldNode_);

    decodeUI();
    drawBackground();
    drawContent();
    drawHead();
    drawBottom();
    runAction();
    return true;
}

// Without the layout the records stay null and building still goes on; no needle is made then, and
// hitTheRightColor answers false.
void RududAduvozEduzeScene::decodeUI() {
    auto data = BaseGameSetSharedObject::instance()->resources(kLayoutName);
    if (!data) {
        TLOG_ERROR("[RududAduvozEduze] No layout resource: {}", kLayoutName);
        return;
    }
    const Setting& setting = settingFor(hard_, skinType_);
    bgInfo_ = UIInfo::infoWithData(*data, setting.background);
    needleInfo_ = UIInfo::infoWithData(*data, setting.needle);
    scoreInfo_ = UIInfo::infoWithData(*data, "play-color-score");
    circleInfo_ = UIInfo::infoWithData(*data, "play-color-circle");
    tipInfo_ = UIInfo::infoWithData(*data, "play-color-tips");
}

void RududAduvozEduzeScene::drawBackground() {
    if (auto background = SKSpriteNodeGame::spriteNodeWithInfo(bgInfo_, selfScene()))
        background->setZPosition(-1);
}

// Layout rectangles count y from the top and the scene from the bottom, hence the subtraction: a
// middle at 200 in a scene 568 high becomes 368.
CGPoint RududAduvozEduzeScene::wheelCentre() const {
    if (!circleInfo_) return CGPointZero;
    const CGRect rect = circleInfo_->imageRect();
    return CGPointMake(CGRectGetMidX(rect), size().height - CGRectGetMidY(rect));
}

// Reads needleColors_ by sector number, so colorNum_ must not exceed kMaxColors.
void RududAduvozEduzeScene::drawCircle() {
    if (!circleInfo_) return;
    const CGPoint centre = wheelCentre();
    const CGFloat outer = circleInfo_->imageRect().size.width / 2;
    const CGFloat inner = circleInfo_->imageAdditionalInfo();
    const double a = anglePerRotation_;
    for (std::int64_t i = 0; i < colorNum_; ++i) {
        auto sector = std::make_shared<TavikSectorNode>();
        // A sector spans the angle a from its own zero direction, which is why half a sector is
        // taken off in the rotation below: with four colours sector 0 runs from π/4 to 3π/4.
        sector->initWithInnerRadius(inner, outer, a);
        sector->setPosition(centre);
        const UIColor& color = needleColors_[std::size_t(i)];
        sector->setFillColor(color);
        sector->setStrokeColor(color);
        sector->setLineWidth(2);
        // Sector i is centred on the direction π/2 + i·a: sector 0 straight up, the rest counter-clockwise.
        sector->setZRotation((double(i) - 0.5) * a + std::numbers::pi / 2);
        worldNode_->addChild(sector);
    }
}

std::string RududAduvozEduzeScene::matchmanImageName() const {
    return fmt::format("color-stick-matchman{}.png", colorIndex_);
}

void RududAduvozEduzeScene::drawContent() {
    // colorIndex_ is still 0 here, so the pick after this call gives 1 or more. With target 0 the
    // waiting needle would already count as crossing it, and its first turn out of the sector
    // would end the game.
    drawCircle();
    // Never sector 0, the one the needle points at before it turns.
    colorIndex_ = nextColorIndex();
    if (!needleInfo_) return;
    const bool stickMan = skinType_ == 1;
    // Picture and colour are set on a copy, so needleInfo_ stays as the layout gave it.
    auto info = needleInfo_->copy();
    if (stickMan)
        info->setImageName(matchmanImageName());
    else
        info->setColor(needleColors_[std::size_t(colorIndex_)]);

    needle_ = TavikSpriteNode::nodeWithInfo(info, worldNode_);
    if (!needle_) return;
    const CGSize needleSize = needleInfo_->imageRect().size;
    if (stickMan) {
        // At the top of the wheel a counter-clockwise run goes left, and the picture is mirrored
        // for it.
        needle_->setXScale(CGFloat(-antiClockwise_));
        // The figure's feet on the rim, straight above the pivot.
        const CGFloat rim = circleInfo_ ? circleInfo_->imageRect().size.width / 2 : 0;
        // An anchor below the picture: with a rim of 100 and a height of 50 it is -2, two heights
        // under the feet, so turning about the wheel's centre carries the figure round the rim.
        needle_->setAnchorPoint(CGPointMake(0.5, -rim / needleSize.height));
    } else {
        // A blend factor of 0 would leave the sprite's colour without effect, here and when a hit
        // sets a new one.
        needle_->setColorBlendFactor(1);
        // The pivot is given in points from the picture's left and top, and anchors are shares
        // from the left and bottom. A pivot at (20, 90) in a 40 by 120 picture gives (0.5, 0.25).
        needle_->setAnchorPoint(CGPointMake(needleInfo_->imageAdditionalInfo() / needleSize.width,
                                            1 - needleInfo_->imageAdditionalInfo1() / needleSize.height));
    }
    needle_->setPosition(wheelCentre());
    needle_->setZRotation(0);

    // tip_ is also the waiting flag: while it is set, touchesBegan takes a touch as the start.
    tip_ = SKSpriteNodeGame::spriteNodeWithInfo(tipInfo_, worldNode_);
}

void RududAduvozEduzeScene::drawHead() {
    scoreLabel_ = SKLabelNodeGame::labelNodeWithInfo(scoreInfo_, "0", worldNode_);
    if (scoreLabel_) scoreLabel_->setFontName(fontName());
}

// Twelve frames of 0.084 s make a cycle of 1.008 s. The cycles are built in both skins, but
// startTurning plays them just for skin 1.
void RududAduvozEduzeScene::runAction() {
    for (std::int64_t c = 0; c < kRunColors; ++c) {
        std::vector<std::shared_ptr<SKTexture>> frames;
        for (int f : kRunFrames)
            frames.push_back(
                SKTexture::textureWithImageNamed(fmt::format("color-stick-tchman{}-run{}.png", c, f)));
        runActions_[std::size_t(c)] = SKAction::animateWithTextures(std::move(frames), kRunFrameTime);
    }
}

// Moves on by k + 1 steps, with k from 0 to colorNum_ - 2, so it cannot land on the current index.
// With four colours and index 3, k = 0 gives 0 and k = 2 gives 2.
std::int64_t RududAduvozEduzeScene::nextColorIndex() {
    const std::int64_t k = Probability::randomIntegerWithMin(0, colorNum_ - 1);
    return (colorIndex_ + k + 1) % colorNum_;
}

// Eases from the start speed to the top speed as the score grows. The score becomes a float before
// the division, since whole numbers would give 0 right up to the top score.
double RududAduvozEduzeScene::rotateSpeed() const {
    const Setting& setting = settingFor(hard_, skinType_);
    const std::int64_t top = hard_ ? 40 : 30;
    double speed = setting.topSpeed;
    if (score() < top) {
        const float progress = EaseQuadOut(float(score()) / float(top));
        speed = setting.startSpeed + double(progress) * (setting.topSpeed - setting.startSpeed);
    }
    return speed * double(antiClockwise_);
}

// Adding half a sector puts the borders between sector centres. With four colours a rotation of
// -π/2 gives floor(-0.5) = -1, and the double remainder turns that into sector 3; a single % would
// leave it negative.
std::int64_t RududAduvozEduzeScene::colorIndexByRotation(double rotation) const {
    const double a = anglePerRotation_;
    const auto m = std::int64_t(std::floor((rotation + a / 2) / a));
    return ((m % colorNum_) + colorNum_) % colorNum_;
}

bool RududAduvozEduzeScene::hitTheRightColor() const {
    return needle_ && colorIndexByRotation(needle_->zRotation()) == colorIndex_;
}

// The angle is fixed when the action is made, so each hit has to call this again. Score, direction
// and target must be up to date before the call.
void RududAduvozEduzeScene::startTurning() {
    if (!needle_) return;
    auto turn = SKAction::rotateByAngle(CGFloat(rotateSpeed()), kTurnDuration);
    // The index check keeps the access inside runActions_, which has fewer entries than
    // needleColors_.
    if (skinType_ == 1 && colorIndex_ < kRunColors && runActions_[std::size_t(colorIndex_)]) {
        needle_->setXScale(CGFloat(-antiClockwise_));
        needle_->runAction(
            SKAction::repeatActionForever(SKAction::group({turn, runActions_[std::size_t(colorIndex_)]})));
        return;
    }
    needle_->runAction(SKAction::repeatActionForever(turn));
}

void RududAduvozEduzeScene::touchesBegan(const SKTouchSet& /*touches*/) {
    if (tip_) {
        tip_->removeFromParent();
        tip_ = nullptr;
        startTurning();
        return;
    }
    if (!hitTheRightColor()) {
        onGameOver();
        return;
    }
    setScore(score() + 1);
    if (scoreLabel_) scoreLabel_->setText(fmt::format("{}", score()));
    playSound(BaseGameSetSharedObject::instance()->getSoundAction());

    // Without this the old endless turn would go on beside the new one and the two rotations would
    // add up.
    if (needle_) needle_->removeAllActions();
    antiClockwise_ = -antiClockwise_;
    colorIndex_ = nextColorIndex();
    startTurning();
    if (needle_) {
        if (skinType_ == 1)
            needle_->setTexture(SKTexture::textureWithImageNamed(matchmanImageName()));
        else
            needle_->setColor(needleColors_[std::size_t(colorIndex_)]);
    }
    // The needle now stands outside the new target, so a flag left set would end the game at the
    // next update.
    crossTargetColor_ = false;
}

// The flag separates a needle that has not reached the target yet from one that has left it. At 2π
// per second and 60 frames a second a frame turns about 0.1 radians, far less than a sector, so a
// crossing is noticed.
void RududAduvozEduzeScene::update(double /*currentTime*/) {
    if (hitTheRightColor()) {
        crossTargetColor_ = true;
        return;
    }
    if (crossTargetColor_) onGameOver();
}

// update calls this again on later frames while the needle rests outside a crossed target; endRun
// lets the first call through.
void RududAduvozEduzeScene::onGameOver() {
    if (!endRun()) return;
    if (needle_) needle_->removeAllActions();

    auto shared = BaseGameSetSharedObject::instance();
    std::vector<Action> effects{
        SKActionSKTExtras::screenShakeWithNode(worldNode_, kShakeAmount, kShakeOscillations, kShakeDuration)};
    // A plain sound action: heard whatever the sound switch says.
    if (shared->deadSoundAction()) effects.push_back(shared->deadSoundAction());
    // Run on the scene, since the needle's actions have just been removed. The group finishes
    // before gameOver is called, so the shake is seen in full.
    SKNode::runAction(
        SKAction::sequence({SKAction::group(std::move(effects)),
                            SKAction::runBlock(weakly(self(), &RududAduvozEduzeScene::gameOver))}));
    shared->setGamePlayedCount(shared->gamePlayedCount() + 1);
}

void RududAduvozEduzeScene::gameOver() {
    keepBestScore();
    showOverSceneAfter();
}
