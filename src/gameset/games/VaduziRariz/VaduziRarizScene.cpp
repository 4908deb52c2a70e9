/*
 * Runs a one-tap timing game: characters appear on the rim of a turning globe, ride with it
 * towards a fixed UFO, and a tap sucks up a black one that is close enough to it. initWithSize()
 * builds everything in a fixed order; after that update() spawns, steps the level and drops
 * characters that rode past, while touchesBegan() grades the oldest one. Both paths change
 * bloodAmount_, then call refreshBloodAmount() to redraw the life halves and endIfFailed() to
 * finish the run. charecterNodeArray_ goes from oldest to newest; characters on their way out have
 * left it but stay in worldNode_ until removed.
 */
#include "gameset/games/VaduziRariz/VaduziRarizScene.h"

#include <charconv>
#include <cmath>
#include <map>

#include <fmt/format.h>

#include "engine/QTNAudio.h"
#include "engine/SKLabelNode+Game.h"
#include "engine/SKSpriteNode+Game.h"
#include "engine/TavikAction.h"
#include "foundation/UIInfo.h"
#include "gameset/BaseGameSetSharedObject.h"
#include "platform/core/Log.h"
#include "platform/core/Weakly.h"
#include "platform/sprite/SKAction+SKTExtras.h"
#include "platform/sprite/SKAction.h"
#include "platform/sprite/SKLabelNode.h"
#include "platform/sprite/SKSpriteNode.h"
#include "platform/sprite/SKTexture.h"
#include "platform/ui/UIScreen.h"

namespace {

constexpr double kVaduziTurn = 2 * std::numbers::pi;

// Where the characters enter: a little over a quarter turn ahead of the UFO for either direction.
constexpr double kVaduziSpawnClockwise = 1.5;
// Anticlockwise the angle grows from 3.0 to about 5.48, a ride of some 2.5 rad; clockwise it falls
// from 1.5 through 0 and wraps to 5.48, some 2.3 rad.
constexpr double kVaduziSpawnAntiClockwise = 3.0;

// A character has ridden past 0.22 to 0.44 rad beyond the UFO (strict bounds).
constexpr double kVaduziPastAntiClockwise[2] = {5.703185307179586, 5.923185307179587};
// Both bands are measured from the same point, about 5.483 (a full turn less 0.8): 5.483 + 0.22 =
// 5.703 one way and 5.483 - 0.22 = 5.263 the other. If the UFO's angle moves, both pairs have to
// move with it.
constexpr double kVaduziPastClockwise[2] = {5.043185307179586, 5.263185307179587};

// The grade bands about the UFO (rad): perfect, good, near miss.
constexpr double kVaduziPerfectBand = 0.05;
constexpr double kVaduziGoodBand = 0.1;
// The near band is wider than the 0.22 rad at which a character counts as past, so its full width
// only matters for early taps; a late one loses its character first.
constexpr double kVaduziNearBand = 0.75;

// Black 0.7, red and yellow 0.15 each.
const std::vector<double> kVaduziRankWeights = {0.7, 0.15, 0.15};

constexpr double kVaduziAppearScale = 0.6;
constexpr double kVaduziAppearDuration = 0.4;
constexpr double kVaduziDisappearDuration = 0.6;
constexpr double kVaduziSiphonDuration = 0.4;
constexpr double kVaduziSiphonScale = 0.8;
// Each lift step lowers the anchor by a tenth of the character's height.
constexpr double kVaduziSiphonStep = 0.1;
constexpr double kVaduziLightningDuration = 0.2;
constexpr double kVaduziBlackFrameTime = 0.1;
constexpr double kVaduziColourFrameTime = 0.05;
constexpr double kVaduziGlobeFrameTime = 0.4;
constexpr double kVaduziUfoFrameTime = 0.2;

// The zoom: a scale in [0.7, 1.8), reached in 0.4 s, then a move in 0.4 s; at 1.8 the world's centre
// reaches the screen's bottom-left corner.
constexpr double kVaduziZoomMin = 0.7;
constexpr double kVaduziZoomMax = 1.8;
// This is kVaduziZoomMax - 1, which makes the shift in changeWorldNodeSize() reach exactly half a
// screen at the largest scale. Change the two together.
constexpr double kVaduziZoomTravel = 0.8;
constexpr double kVaduziZoomStepDuration = 0.4;
constexpr double kVaduziZoomChance = 0.75;

constexpr CGPoint kVaduziShake = {-20, 0};
constexpr int kVaduziShakeOscillations = 5;
constexpr double kVaduziShakeDuration = 1.0;

// The level step: the zoom comes after 1.2 s, characters again 1.2 s later.
constexpr double kVaduziStepWait = 1.2;

// The end: 0.8 s still, then every part of the world swells to 3 and vanishes in 0.8 s.
constexpr double kVaduziOverWait = 0.8;
constexpr double kVaduziBurstScale = 3;
// The swell and the vanishing take one step each, so two steps fill the 0.8 s of kVaduziOverWait
// that gameOver() holds before the over scene.
constexpr double kVaduziBurstStep = 0.4;

// A life half pops so before it goes: 0.7, 1.2 in 0.2 s, 1.0 in 0.15 s.
constexpr double kVaduziPopStart = 0.7;

// The kind travels in the node's name, written by drawCharacterWithRotation(). An empty or
// non-numeric name leaves -1, which equals no kind, so such a node is not graded as black.
std::int64_t vaduziKindOf(const SKNode& node) {
    std::int64_t kind = -1;
    const std::string& name = node.name();
    std::from_chars(name.data(), name.data() + name.size(), kind);
    return kind;
}

// Sets the mode on the action it was given and hands the same object back for nesting, so pass a
// freshly made action: a shared one would change wherever it is used.
std::shared_ptr<SKAction> vaduziEaseOut(std::shared_ptr<SKAction> action) {
    action->setTimingMode(SKActionTimingMode::EaseOut);
    return action;
}

std::shared_ptr<SKAction> vaduziEaseIn(std::shared_ptr<SKAction> action) {
    action->setTimingMode(SKActionTimingMode::EaseIn);
    return action;
}

} // namespace

CGSize VaduziRarizScene::screenSize() {
    return UIScreen::mainScreen().bounds().size;
}

bool VaduziRarizScene::initWithSize(CGSize size) {
    if (!BasePlayScene::initWithSize(size)) return false;
    takeSoundSettings(true);
    if (musicEnabled())
        QTNAudio::sharedInstance().playBackgroundMusic(kMusic);
    else
        QTNAudio::sharedInstance().pauseBackgroundMusic();
    setType(kGameSetGameTypeVezuzAdor);
    setScore(0);
    setFontName(kFontName);

    // The state is reset before anything is built: drawHead() prints the score and fills
    // lifeBGNodeArray_, and the globe's turn made in drawContent() reads both the score and the
    // direction drawn here.
    currentType_ = kBlack;
    charecterNodeArray_.clear();
    lifeBGNodeArray_.clear();
    lifeBGNodeArray_.reserve(3);
    lastUpdateTime_ = deltaTimeTime_ = 0;
    lastLevel_ = 0;
    bloodAmount_ = lastBloodAmount_ = kFullBlood;
    hitMistake_ = oneProcess_ = false;
    randomDirection();
    for (std::int64_t kind = kBlack; kind <= kYellow; ++kind)
        characterAction_[std::size_t(kind)] = characterJumpActionWithType(kind);

    // The order matters. decodeUI() fills the records the others read, drawBackground() makes the
    // worldNode_ that drawContent() adds to, and initData() works out the UFO's anchor before
    // drawContent() applies it.
    decodeUI();
    drawBackground();
    drawHead();
    initData();
    drawContent();
    return true;
}

// ---- Building

void VaduziRarizScene::decodeUI() {
    auto data = BaseGameSetSharedObject::instance()->resources(kLayoutName);
    if (!data) {
        TLOG_ERROR("[VaduziRariz] No layout resource: {}", kLayoutName);
        return;
    }
    bgInfo_ = UIInfo::infoWithData(*data, "play-alien-kill-bg");
    globeInfo_ = UIInfo::infoWithData(*data, "play-alien-kill-sphere");
    characterInfo_ = UIInfo::infoWithData(*data, "play-alien-kill-black");
    ufoInfo_ = UIInfo::infoWithData(*data, "play-alien-kill-forma-i6plus");
    lightningInfo_ = UIInfo::infoWithData(*data, "play-alien-kill-light-i6plus");
    lifeBGInfo_ = UIInfo::infoWithData(*data, "play-alien-kill-life-bg");
    lifeBloodInfo_[0] = UIInfo::infoWithData(*data, "play-alien-kill-life-red-left");
    lifeBloodInfo_[1] = UIInfo::infoWithData(*data, "play-alien-kill-life-red-right");
    scoreInfo_ = UIInfo::infoWithData(*data, "play-alien-kill-num");
    // One texture a kind for every character of the scene; the record's texture goes before its image.
    for (std::size_t kind = 0; kind < kCharacterNames.size(); ++kind)
        characterTextures_[kind] = textureNamed(fmt::format("play-alien-kill-{}.png", kCharacterNames[kind]));
    if (lightningInfo_ && lightningInfo_->imageName())
        lightningInfo_->setTexture(textureNamed(*lightningInfo_->imageName()));
}

std::shared_ptr<SKTexture> VaduziRarizScene::textureNamed(const std::string& name) {
    return SKTexture::textureWithImageNamed(name);
}

void VaduziRarizScene::drawBackground() {
    bgNode_ = SKSpriteNodeGame::spriteNodeWithInfo(bgInfo_, shared_from_this());
    if (bgNode_) bgNode_->setZPosition(0);
    const CGSize screen = screenSize();
    // Made from a plain colour, not from the layout, so it exists even when decodeUI() found no
    // resource; the rest of the scene uses it without a null test. Its anchor is the default
    // middle, so a zoom swells it about its own position.
    worldNode_ = SKSpriteNode::spriteNodeWithColor(UIColor::clearColor(), screen);
    worldNode_->setPosition(CGPointMake(screen.width / 2, screen.height / 2));
    addChild(worldNode_);
}

void VaduziRarizScene::drawHead() {
    scoreLabel_ = SKLabelNodeGame::labelWithInfo(scoreInfo_, fmt::format("{}", score()), shared_from_this(),
                                                 size().height);
    if (scoreLabel_) {
        scoreLabel_->setFontName(fontName());
        scoreLabel_->setZPosition(2);
    }
    if (!lifeBGInfo_) return;
    for (long i = 0; i < 3; ++i) {
        auto frame = lifeBGInfo_->copy();
        frame->setImageRect(lifeBGInfo_->getIconFrame(i, 3, false));
        auto icon = SKSpriteNodeGame::spriteNodeWithInfo(frame, shared_from_this());
        if (!icon) return;
        // The icon has to be in the array before its halves are added, because addBloodHalf()
        // looks it up by index and does nothing for an index out of range.
        lifeBGNodeArray_.push_back(icon);
        addBloodHalf(i, 0);
        addBloodHalf(i, 1);
    }
}

// Layout rectangles count y downwards from the top, the scene counts it upwards, hence the flip:
// on a screen 800 high a rectangle centred at y 200 gives 600. Without a record the result is the
// zero point.
CGPoint VaduziRarizScene::centreOf(const ConstInfo& info) {
    if (!info) return CGPointZero;
    const CGRect rect = info->imageRect();
    return CGPointMake(CGRectGetMidX(rect), screenSize().height - CGRectGetMidY(rect));
}

void VaduziRarizScene::initData() {
    const CGPoint globe = centreOf(globeInfo_);
    // The anchor that puts a sprite's body at its layout distance above the globe centre when the sprite
    // stands at the globe's position: the body's centre is R above, its bottom R - h/2.
    auto anchorFor = [&globe](const Info& info, double* distance) {
        if (!info) return CGPointMake(0.5, 0.5);
        const CGPoint c = centreOf(info);
        const double r = std::hypot(c.x - globe.x, c.y - globe.y);
        const double h = info->imageRect().size.height;
        if (distance) *distance = r;
        // With r = 300 and h = 100 the bottom edge lies 250 above the centre, so the anchor's y is
        // -250 / 100 = -2.5. Since the anchor then sits on the globe's centre, changing zRotation
        // alone carries the sprite around the rim. A zero height falls back to the middle anchor
        // and avoids the division.
        return CGPointMake(0.5, h > 0 ? -(r - h / 2) / h : 0.5);
    };
    double rc = 0, ru = 0;
    characterAnchorPoint_ = anchorFor(characterInfo_, &rc);
    ufoAnchorPoint_ = anchorFor(ufoInfo_, &ru);
    lightningAnchorPoint_ = anchorFor(lightningInfo_, nullptr);
    // The UFO's height above the characters in tenths of a character's height: the suck-up's lift steps.
    const double hc = characterInfo_ ? characterInfo_->imageRect().size.height : 0;
    // A UFO 90 above characters 60 high gives 90 / 60 / 0.1 = 15 steps. The fraction is cut off,
    // so a gap under a tenth of a height gives 0, which siphonActionWithNode() handles apart.
    siphonNum_ = hc > 0 ? std::int64_t(std::fabs(ru - rc) / hc / kVaduziSiphonStep) : 0;
    probForRank_.initWithProb(kVaduziRankWeights);
}

std::shared_ptr<SKSpriteNode> VaduziRarizScene::worldSpriteWithInfo(const ConstInfo& info) {
    // The record's placement is worked out at scale 1, whatever the zoom.
    const CGFloat scale = worldNode_->xScale();
    // The scale is put back at once within the same call, so no frame shows the world at scale 1.
    worldNode_->setScale(1);
    auto sprite = SKSpriteNodeGame::spriteNodeWithInfo(info, worldNode_);
    worldNode_->setScale(scale);
    return sprite;
}

void VaduziRarizScene::drawContent() {
    globeNode_ = SKSpriteNodeGame::spriteNodeWithInfo(globeInfo_, worldNode_);
    if (globeNode_) {
        globeNode_->setZPosition(1);
        globeNode_->runAction(globeAction());
        globeNode_->runAction(globeRotateAction());
    }
    ufoNode_ = SKSpriteNodeGame::spriteNodeWithInfo(ufoInfo_, worldNode_);
    if (ufoNode_) {
        // The anchor goes with the position set next: both replace the layout placement, and the
        // sprite lands at its layout distance only when it stands on the globe's centre. The UFO
        // does not get the globe's turn and stays at kUfoRotation.
        ufoNode_->setAnchorPoint(ufoAnchorPoint_);
        if (globeNode_) ufoNode_->setPosition(globeNode_->position());
        ufoNode_->setZRotation(kUfoRotation);
        ufoNode_->setZPosition(2);
        ufoNode_->runAction(ufoAction());
    }
}

// Side 0 is the left half and 1 the right. The name given here is the only way bloodHalf() finds
// the half again when it is to be lost.
void VaduziRarizScene::addBloodHalf(std::int64_t icon, std::size_t side) {
    if (icon < 0 || std::size_t(icon) >= lifeBGNodeArray_.size()) return;
    auto half =
        SKSpriteNodeGame::spriteNodeWithInfo(lifeBloodInfo_[side], lifeBGNodeArray_[std::size_t(icon)]);
    if (half) half->setName(side == 0 ? kLeftBloodName : kRightBloodName);
}

// ---- Actions

std::shared_ptr<SKAction> VaduziRarizScene::characterJumpActionWithType(std::int64_t type) const {
    if (type < kBlack || type > kYellow) return nullptr;
    const char* name = kCharacterNames[std::size_t(type)];
    // Black has 2 frames of 0.1 s, a jump of 0.2 s; the others have 8 of 0.05 s, a jump of 0.4 s.
    // A frame without a texture is left out, which shortens the jump.
    const int frames = type == kBlack ? 2 : 8;
    std::vector<std::shared_ptr<SKTexture>> textures;
    for (int i = 0; i < frames; ++i) {
        if (auto texture =
                SKTexture::textureWithImageNamed(fmt::format("play-alien-kill-{}-jump{}.png", name, i)))
            textures.push_back(texture);
    }
    return SKAction::animateWithTextures(std::move(textures),
                                         type == kBlack ? kVaduziBlackFrameTime : kVaduziColourFrameTime);
}

std::shared_ptr<SKAction> VaduziRarizScene::globeRotateAction() const {
    // Level and direction are read when the action is made, so one already running keeps its old
    // speed. Globe and characters stay in step because both take their turn from here, and
    // changeGlobeRotateDirection() has to stop the old ones and start a new one.
    const auto level = std::size_t(checkTheLevelWithScore(score()));
    return SKAction::repeatActionForever(
        SKAction::rotateByAngle(CGFloat(kRotations[level] * double(antiClockwise_)), kRotationStep));
}

std::shared_ptr<SKAction> VaduziRarizScene::globeAction() const {
    std::vector<std::shared_ptr<SKTexture>> textures;
    for (const char* name : {"play-alien-kill-sphere0.png", "play-alien-kill-sphere1.png"})
        if (auto texture = SKTexture::textureWithImageNamed(name)) textures.push_back(texture);
    return SKAction::repeatActionForever(
        SKAction::animateWithTextures(std::move(textures), kVaduziGlobeFrameTime));
}

std::shared_ptr<SKAction> VaduziRarizScene::ufoAction() const {
    std::vector<std::shared_ptr<SKTexture>> textures;
    // Frame 1 comes twice so that the loop swings back instead of jumping from 2 to 0; one round
    // lasts 4 * 0.2 = 0.8 s.
    for (int frame : {0, 1, 2, 1})
        if (auto texture =
                SKTexture::textureWithImageNamed(fmt::format("play-alien-kill-forma{}.png", frame)))
            textures.push_back(texture);
    return SKAction::repeatActionForever(
        SKAction::animateWithTextures(std::move(textures), kVaduziUfoFrameTime));
}

void VaduziRarizScene::appearActionWithNode(const std::shared_ptr<SKSpriteNode>& node) {
    node->setScale(kVaduziAppearScale);
    // The block is held by an action that the node itself runs, so a strong pointer to the node
    // would keep the two alive through each other.
    std::weak_ptr<SKSpriteNode> weakNode = node;
    // Once grown, the character jumps and rides with the turn of that moment; the turn goes under its own
    // key, so that a level step can stop it alone.
    auto ride = SKAction::runBlock(weakly(self(), [weakNode](VaduziRarizScene& scene) {
        auto character = weakNode.lock();
        if (!character) return;
        const std::int64_t kind = vaduziKindOf(*character);
        if (kind >= kBlack && kind <= kYellow && scene.characterAction_[std::size_t(kind)])
            character->runAction(SKAction::repeatActionForever(scene.characterAction_[std::size_t(kind)]));
        character->runAction(scene.globeRotateAction(), kRotateKey);
    }));
    // For the 0.4 s of growth the character stands still at its spawn angle. If it is removed from
    // play before that, removeAllActions() cancels the ride along with the growth.
    node->runAction(SKAction::sequence({SKAction::scaleTo(1.0, kVaduziAppearDuration), ride}));
}

void VaduziRarizScene::disAppearActionWithNode(const std::shared_ptr<SKSpriteNode>& node) {
    // Without this the ride and the jump would go on beside the shrinking, and a pending ride
    // block could still start them.
    node->removeAllActions();
    node->runAction(SKAction::sequence(
        {SKAction::scaleTo(kVaduziAppearScale, kVaduziDisappearDuration), SKAction::removeFromParent()}));
}

void VaduziRarizScene::siphonActionWithNode(const std::shared_ptr<SKSpriteNode>& node) {
    node->removeAllActions();
    // Turns the character onto the UFO's own line, so that the lift, which runs along the radius,
    // ends at the UFO even after a hit slightly off centre.
    node->setZRotation(kUfoRotation);
    std::vector<std::shared_ptr<SKAction>> together = {
        SKAction::scaleTo(kVaduziSiphonScale, kVaduziSiphonDuration)};
    // Without lift steps (a UFO too close to the rim) the character only shrinks.
    if (siphonNum_ > 0) {
        // Lowering the anchor draws the body further from the globe's centre while the position
        // stays put. With 15 steps each waits 0.4 / 15 s, so the lift ends together with the
        // shrinking and covers 1.5 character heights.
        auto lift = SKAction::sequence({SKAction::waitForDuration(kVaduziSiphonDuration / double(siphonNum_)),
                                        SKAction::runBlock(weakly(node, [](SKSpriteNode& n) {
                                            const CGPoint a = n.anchorPoint();
                                            n.setAnchorPoint(CGPointMake(a.x, a.y - kVaduziSiphonStep));
                                        }))});
        together.push_back(SKAction::repeatAction(lift, std::size_t(siphonNum_)));
    }
    node->runAction(SKAction::sequence({SKAction::group(together), SKAction::removeFromParent()}));
}

void VaduziRarizScene::lightningActionWithNode(const std::shared_ptr<SKSpriteNode>& node) {
    // Played directly, whatever the sound switch says.
    node->runAction(SKAction::group({SKAction::playSoundFileNamed(kLightningSound, false),
                                     SKAction::sequence({SKAction::waitForDuration(kVaduziLightningDuration),
                                                         SKAction::removeFromParent()})}));
}

void VaduziRarizScene::changeWorldNodeSize() {
    const double s = Probability::randomFloatWithMin(kVaduziZoomMin, kVaduziZoomMax);
    const CGSize screen = screenSize();
    CGPoint target = CGPointMake(screen.width / 2, screen.height / 2);
    // At s = 1.4 on a 400 by 800 screen the world moves to x = 200 - 0.4 * 200 / 0.8 = 100 and y =
    // 200. At 1 or below the target stays the screen's centre, which also brings back a world
    // moved by an earlier zoom.
    if (s > 1)
        target = CGPointMake(screen.width / 2 - (s - 1) * (screen.width / 2) / kVaduziZoomTravel,
                             screen.height / 2 - (s - 1) * (screen.height / 2) / kVaduziZoomTravel);
    worldNode_->runAction(SKAction::sequence({SKAction::scaleTo(CGFloat(s), kVaduziZoomStepDuration),
                                              SKAction::moveTo(target, kVaduziZoomStepDuration)}));
}

void VaduziRarizScene::shakeWorldNode() {
    worldNode_->runAction(SKActionSKTExtras::screenShakeWithNode(
        worldNode_, kVaduziShake, kVaduziShakeOscillations, kVaduziShakeDuration));
}

// ---- Play

void VaduziRarizScene::randomDirection() {
    // Maps a draw of 0 to -1 (clockwise) and 1 to 1 (anticlockwise). The value is used both as the
    // sign of the turn and as a test, so it must stay one of these two.
    antiClockwise_ = Probability::randomIntegerWithMin(0, 2) * 2 - 1;
}

void VaduziRarizScene::randomCurrentType() {
    const std::int64_t kind = probForRank_.randomValue();
    currentType_ = kind < kBlack || kind > kYellow ? kBlack : kind;
}

void VaduziRarizScene::drawCharacterWithRotation(double rotation) {
    randomCurrentType();
    if (!characterInfo_ || !globeNode_) return;
    const auto kind = std::size_t(currentType_);
    // Image and texture are set on a copy, so the shared record stays unchanged for the next
    // character.
    auto info = characterInfo_->copy();
    info->setImageName(fmt::format("play-alien-kill-{}.png", kCharacterNames[kind]));
    info->setTexture(characterTextures_[kind]);
    auto character = worldSpriteWithInfo(info);
    if (!character) return;
    character->setPosition(globeNode_->position());
    character->setAnchorPoint(characterAnchorPoint_);
    character->setZRotation(CGFloat(rotation));
    character->setName(fmt::format("{}", currentType_));
    // Zero puts the character behind the globe at 1 and the UFO at 2, whatever the order in which
    // they were added.
    character->setZPosition(0);
    appearActionWithNode(character);
    charecterNodeArray_.push_back(character);
}

double VaduziRarizScene::changeToABSWithCurrentRotation(double rotation) {
    // An infinite angle would never leave the loops below, as taking a turn off it changes
    // nothing.
    if (!std::isfinite(rotation)) return 0;
    while (rotation > kVaduziTurn)
        rotation -= kVaduziTurn;
    while (rotation < 0)
        rotation += kVaduziTurn;
    // The result lies between 0 and a full turn, both ends possible: -0.8 becomes about 5.483,
    // while exactly one turn is left as it is.
    return rotation;
}

std::int64_t VaduziRarizScene::checkTheLevelWithScore(std::int64_t score) {
    // Searched from the top, so the highest threshold passed wins. The comparison is strict: a
    // score equal to a threshold still belongs to the level below, and a score above none of them
    // gives 0.
    for (std::int64_t level = std::int64_t(kLevelScores.size()) - 1; level >= 0; --level)
        if (kLevelScores[std::size_t(level)] < score) return level;
    return 0;
}

bool VaduziRarizScene::missHitWithRotation(double rotation) const {
    const double a = changeToABSWithCurrentRotation(rotation);
    // The band is only 0.22 rad wide and update() tests once a frame, so a character must turn by
    // less than that between two frames to be noticed.
    const double* band = antiClockwise_ == 1 ? kVaduziPastAntiClockwise : kVaduziPastClockwise;
    return band[0] < a && a < band[1];
}

std::int64_t VaduziRarizScene::hitRightWithNode(const SKSpriteNode& node) const {
    const double a = changeToABSWithCurrentRotation(double(node.zRotation()));
    // Compared in single precision, as the angle always was.
    const double d = double(float(std::fabs(kUfoAngle - a)));
    const bool black = vaduziKindOf(node) == kBlack;
    // The second test catches angles on either side of zero: 0.01 and 6.27 are 6.26 apart as
    // numbers but only about 0.02 rad on the circle. A coloured character dead centre is the worst
    // tap, a miss, while 0.07 rad off it is a near miss, where a black one is still good.
    if (d < kVaduziPerfectBand || d > kVaduziTurn - kVaduziPerfectBand) return black ? kPerfect : kMiss;
    if (d < kVaduziGoodBand || d > kVaduziTurn - kVaduziGoodBand) return black ? kGood : kNearMiss;
    if (d < kVaduziNearBand || d > kVaduziTurn - kVaduziNearBand) return kNearMiss;
    return kMiss;
}

void VaduziRarizScene::touchesBegan(const SKTouchSet& /*touches*/) {
    if (runEnded()) return;
    if (auto bolt = worldSpriteWithInfo(lightningInfo_)) {
        bolt->setAnchorPoint(lightningAnchorPoint_);
        if (globeNode_) bolt->setPosition(globeNode_->position());
        bolt->setZRotation(kUfoRotation);
        bolt->setZPosition(1);
        bolt->setName("lightning");
        lightningActionWithNode(bolt);
    }
    // The bolt is shown whether or not there is something to hit. A tap with no character in play
    // counts as a miss and costs two halves.
    const std::int64_t grade =
        charecterNodeArray_.empty() ? kMiss : hitRightWithNode(*charecterNodeArray_.front());
    afterHitWithType(grade);
    refreshBloodAmount();
    endIfFailed();
}

void VaduziRarizScene::afterHitWithType(std::int64_t type) {
    if (type == kPerfect || type == kGood) {
        setScore(score() + 1);
        if (scoreLabel_) scoreLabel_->setText(fmt::format("{}", score()));
        // This may go above the full bar; refreshBloodAmount() cuts it back, so the caller has to
        // run it before the failure test.
        bloodAmount_ += type == kPerfect ? 2 : 1;
        if (!charecterNodeArray_.empty()) {
            siphonActionWithNode(charecterNodeArray_.front());
            charecterNodeArray_.erase(charecterNodeArray_.begin());
            // A near miss charged on the character that has now been sucked up stands for that character
            // alone: the next one to ride past untapped is charged again.
            hitMistake_ = false;
        }
        if (Probability::randomRatio(kVaduziZoomChance))
            changeWorldNodeSize();
        else
            shakeWorldNode();
        return;
    }
    // Played directly, whatever the sound switch says.
    runAction(SKAction::playSoundFileNamed(kMissSound, false));
    if (type == kNearMiss) {
        bloodAmount_ -= 1;
        // Remembers that this character has already cost a half, so update() lets it ride past
        // without a second charge. A full miss does not set it: a black character missed that way
        // costs two halves now and two more if it rides past.
        hitMistake_ = true;
    } else {
        bloodAmount_ -= 2;
    }
    shakeWorldNode();
}

void VaduziRarizScene::update(double currentTime) {
    if (runEnded()) return;
    // Zero stands for not started: the first frame only sets the clock, so the first character
    // comes after a full interval.
    if (lastUpdateTime_ == 0) lastUpdateTime_ = currentTime;
    deltaTimeTime_ = currentTime - lastUpdateTime_;

    const std::int64_t level = checkTheLevelWithScore(score());
    // The clock restarts even while a level step holds spawning back, so characters do not appear
    // the moment the step ends but up to an interval later.
    if (deltaTimeTime_ > kSpawnIntervals[std::size_t(level)]) {
        if (!oneProcess_)
            drawCharacterWithRotation(antiClockwise_ == -1 ? kVaduziSpawnClockwise
                                                           : kVaduziSpawnAntiClockwise);
        lastUpdateTime_ = currentTime;
    }
    // Comes after the spawn on purpose of order: a character added in this same frame is already
    // in the array and is cleared with the others when the direction flips.
    if (level - lastLevel_ == 1) {
        lastLevel_ = level;
        changeGlobeRotateDirection();
    }

    if (charecterNodeArray_.empty()) return;
    auto oldest = charecterNodeArray_.front();
    // Looking at the front is enough, since characters enter at one angle and ride at one speed,
    // so the oldest is the first to reach the band. At most one leaves per frame.
    if (!missHitWithRotation(double(oldest->zRotation()))) return;
    const std::int64_t kind = vaduziKindOf(*oldest);
    disAppearActionWithNode(oldest);
    charecterNodeArray_.erase(charecterNodeArray_.begin());
    // A near miss already paid for this character, whatever its kind. Otherwise an untouched black
    // one costs two halves, and a coloured one may pass free, as it is not meant to be hit.
    if (hitMistake_) {
        hitMistake_ = false;
    } else if (kind == kBlack) {
        bloodAmount_ -= 2;
        runAction(SKAction::playSoundFileNamed(kMissSound, false));
    }
    refreshBloodAmount();
    endIfFailed();
}

void VaduziRarizScene::endIfFailed() {
    if (isFail()) gameOver();
}

// ---- Life bar

std::shared_ptr<SKNode> VaduziRarizScene::bloodHalf(std::int64_t icon, const char* name) const {
    if (icon < 0 || std::size_t(icon) >= lifeBGNodeArray_.size()) return nullptr;
    return lifeBGNodeArray_[std::size_t(icon)]->childNodeWithName(name);
}

void VaduziRarizScene::refreshBloodAmount() {
    // A blood value is the index of the highest half still shown: icon value / 2, right half when
    // odd. So 5 shows all six halves of the three icons, 4 lacks the last right half, and -1 shows
    // none. The branches below handle a change of one or two, the largest step a single tap or
    // lost character makes, so this must run after each change.
    const std::int64_t l = lastBloodAmount_;
    if (bloodAmount_ >= kFullBlood + 1) bloodAmount_ = kFullBlood;
    const std::int64_t b = bloodAmount_;
    if (b < l) {
        // From 5 to 3 both halves of icon 2 go. From 4 to 2 the left half of icon 2 goes and then
        // the right half of icon 1; the b >= 0 test keeps a fall from 0 to -2 from touching icon 0
        // again.
        if (l % 2 == 1) {
            removeBloodNode(bloodHalf(l / 2, kRightBloodName));
            if (l - b == 2) removeBloodNode(bloodHalf(l / 2, kLeftBloodName));
        } else {
            removeBloodNode(bloodHalf(l / 2, kLeftBloodName));
            removeBloodNode(bloodHalf(l / 2, kRightBloodName));
            if (l - b == 2 && b >= 0) removeBloodNode(bloodHalf(b / 2, kRightBloodName));
        }
    } else if (b > l) {
        // From 2 to 4 the right half of icon 1 comes back, then the left half of icon 2. From 3 to
        // 5 both halves of icon 2 come back.
        if (l % 2 == 0) {
            addBloodHalf(l / 2, 1);
            TavikAction::struggle(bloodHalf(l / 2, kRightBloodName));
            if (b - l == 2) {
                addBloodHalf(b / 2, 0);
                TavikAction::struggle(bloodHalf(b / 2, kLeftBloodName));
            }
        } else {
            addBloodHalf(b / 2, 0);
            TavikAction::struggle(bloodHalf(b / 2, kLeftBloodName));
            if (b - l == 2) {
                addBloodHalf(b / 2, 1);
                TavikAction::struggle(bloodHalf(b / 2, kRightBloodName));
            }
        }
    }
    lastBloodAmount_ = b;
}

void VaduziRarizScene::removeBloodNode(const std::shared_ptr<SKNode>& half) {
    // A half that is already gone is simply skipped, which lets refreshBloodAmount() ask for both
    // halves of an icon without checking which are there.
    if (!half) return;
    // A popping half is no longer a life half: a half added back meanwhile is the one a later loss finds.
    half->setName("");
    half->setScale(kVaduziPopStart);
    half->runAction(
        SKAction::sequence({vaduziEaseOut(SKAction::scaleTo(1.2, 0.2)),
                            vaduziEaseIn(SKAction::scaleTo(1.0, 0.15)), SKAction::removeFromParent()}));
}

// ---- Level step and end

void VaduziRarizScene::changeGlobeRotateDirection() {
    // Holds back spawning in update() until the last block below clears it, so no character
    // appears while the globe stands still.
    oneProcess_ = true;
    if (!globeNode_) return;
    globeNode_->removeAllActions();
    for (const auto& character : charecterNodeArray_) {
        character->removeActionForKey(kRotateKey);
        disAppearActionWithNode(character);
    }
    charecterNodeArray_.clear();
    antiClockwise_ = antiClockwise_ == -1 ? 1 : -1;
    // The globe rests 1.2 s, then the zoom starts; its two moves of 0.4 s fit inside the second
    // 1.2 s wait. After 2.4 s the new turn is made, and by then it picks up the flipped direction
    // and the speed of the new level.
    globeNode_->runAction(SKAction::sequence(
        {SKAction::waitForDuration(kVaduziStepWait),
         SKAction::group({SKAction::runBlock(weakly(self(), &VaduziRarizScene::changeWorldNodeSize)),
                          SKAction::waitForDuration(kVaduziStepWait)}),
         SKAction::runBlock(weakly(self(), [](VaduziRarizScene& scene) {
             scene.oneProcess_ = false;
             if (scene.globeNode_) scene.globeNode_->runAction(scene.globeRotateAction());
         }))}));
}

void VaduziRarizScene::gameOver() {
    // Stops here when endRun() declines, so the score keeping and the closing sequence are not
    // started again by a later call.
    if (!endRun()) return;
    keepBestScore();
    if (globeNode_) globeNode_->removeAllActions();
    for (const auto& character : charecterNodeArray_)
        character->removeAllActions();
    if (ufoNode_) ufoNode_->removeAllActions();

    auto burst = SKAction::runBlock(weakly(self(), [](VaduziRarizScene& scene) {
        for (const auto& child : scene.worldNode_->children())
            child->runAction(
                SKAction::sequence({vaduziEaseOut(SKAction::scaleTo(kVaduziBurstScale, kVaduziBurstStep)),
                                    vaduziEaseOut(SKAction::scaleTo(0, kVaduziBurstStep))}));
    }));
    // Run on the scene, not on the world, whose parts are being scaled away. The over scene comes
    // after 0.8 s of stillness and 0.8 s of burst, 1.6 s in all.
    runAction(SKAction::sequence({SKAction::waitForDuration(kVaduziOverWait),
                                  SKAction::group({SKAction::waitForDuration(kVaduziOverWait), burst}),
                                  SKAction::runBlock(weakly(self(), &VaduziRarizScene::showOverScene))}));
}

std::vector<std::shared_ptr<SKSpriteNode>> VaduziRarizScene::lightnings() const {
    std::vector<std::shared_ptr<SKSpriteNode>> bolts;
    // Found by the name given in touchesBegan(), so the result holds just the bolts whose 0.2 s
    // has not yet run out.
    for (const auto& child : worldNode_->children())
        if (child->name() == "lightning")
            if (auto sprite = std::dynamic_pointer_cast<SKSpriteNode>(child)) bolts.push_back(sprite);
    return bolts;
}
