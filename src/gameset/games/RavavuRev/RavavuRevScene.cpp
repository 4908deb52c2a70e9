/*
 * Runs an endless staircase game: a tap on the left half of the screen hops the character one
 * step, on the right half two, and landing in a gap or touching the saw at the left ends the run.
 * Skin and pictures live at class level and are read when a scene is initialised, so they must be
 * set before that; the scene then lays them over its layout records and builds its nodes once
 * shown. The first tap moves the block layer's origin onto the character. During a run, update
 * tests the saw first, then recycles background and steps.
 */
#include "gameset/games/RavavuRev/RavavuRevScene.h"

#include <fmt/format.h>

#include <cmath>
#include <numbers>

#include "engine/BaseGameViewControllerDelegate.h"
#include "engine/EasingCurves.h"
#include "engine/Probability.h"
#include "engine/QTNAudio.h"
#include "engine/SKLabelNode+Game.h"
#include "engine/SKSpriteNode+Game.h"
#include "engine/TavikAction.h"
#include "foundation/CommonUtility.h"
#include "foundation/UIInfo.h"
#include "gameset/BaseGameSetSharedObject.h"
#include "gameset/OverSceneV2.h"
#include "platform/core/Log.h"
#include "platform/core/Weakly.h"
#include "platform/sprite/SKAction.h"
#include "platform/sprite/SKEmitterNode.h"
#include "platform/sprite/SKLabelNode.h"
#include "platform/sprite/SKShapeNode.h"
#include "platform/sprite/SKSpriteNode.h"
#include "platform/sprite/SKTexture.h"
#include "platform/sprite/SKTouch.h"
#include "platform/sprite/SKView.h"
#include "platform/ui/UIScreen.h"

namespace {

// The saw's swing: each half in this time.
constexpr double kRavavuSawSwing = 0.8;
// The shadow score label lies this many design-canvas pixels below the score.
constexpr double kRavavuShadowOffset = 24;
constexpr double kRavavuCharacterZ = 2;
constexpr double kRavavuBlockZ = 1;
constexpr double kRavavuEffectZ = 2;

// Shared by all scenes of the process and outlives them. A scene copies the skin and overlays the
// pictures while it is initialised, so later changes to those reach only scenes made afterwards;
// the rotation flag is read again at every jump and takes effect at once.
struct RavavuRevClassState {
    std::int64_t skin = 0;
    bool customSkin = false;
    RavavuRevScene::Info bg = std::make_shared<UIInfo>();
    RavavuRevScene::Info character = std::make_shared<UIInfo>();
    RavavuRevScene::Info sawtooth = std::make_shared<UIInfo>();
    RavavuRevScene::Info block = std::make_shared<UIInfo>();
    bool rotateWhenJumped = true;
    // Both emitters are kept here after they are built, for reuse at the next burst. This
    // reference can keep an emitter alive after the scene that built it has gone.
    std::shared_ptr<SKEmitterNode> jumpEmitter;
    std::shared_ptr<SKEmitterNode> sawEmitter;
};

RavavuRevClassState& ravavuRevClass() {
    static RavavuRevClassState state;
    return state;
}

// Replaces the record by a copy with the image name: whoever holds the record already keeps it as it was.
void ravavuRevRename(RavavuRevScene::Info& record, const std::optional<std::string>& name) {
    auto renamed = record ? record->copy() : std::make_shared<UIInfo>();
    renamed->setImageName(name);
    record = renamed;
}

// A custom record over the scene's: its picture alone when it has no rectangle, the whole record otherwise.
void ravavuRevRefresh(const RavavuRevScene::ConstInfo& custom, RavavuRevScene::Info& target) {
    // No picture name means no override: the layout's record stands, even where a setter has
    // flagged a custom skin. With a name but an empty rectangle, the scene keeps its own place and
    // size and changes the picture only.
    if (!custom || !custom->imageName()) return;
    if (CGRectIsEmpty(custom->imageRect())) {
        if (target) ravavuRevRename(target, custom->imageName());
        return;
    }
    target = custom->copy();
}

// The flag goes up with any name, and only resetForTesting takes it down again. From then on
// setSkinType stores 0 and chooseTheme leaves the saw's picture alone.
void ravavuRevSetName(RavavuRevScene::Info& info, const std::string& name) {
    auto& state = ravavuRevClass();
    state.customSkin = true;
    ravavuRevRename(info, name);
}

std::optional<std::string> ravavuRevName(const RavavuRevScene::ConstInfo& info) {
    return info ? info->imageName() : std::nullopt;
}

} // namespace

// ---- Class level

void RavavuRevScene::setSkinType(std::int64_t skin) {
    // The flag is tested at the moment of the call, so the order counts: after a custom picture
    // has been set, asking for skin 1 stores 0, while a skin stored earlier stays as it is when a
    // picture is set later.
    auto& state = ravavuRevClass();
    state.skin = state.customSkin ? 0 : skin;
}

std::int64_t RavavuRevScene::skinTypeOfClass() {
    return ravavuRevClass().skin;
}

bool RavavuRevScene::rotateWhenJumped() {
    return ravavuRevClass().rotateWhenJumped;
}

void RavavuRevScene::setRotateWhenJumped(bool rotate) {
    ravavuRevClass().rotateWhenJumped = rotate;
}

bool RavavuRevScene::hasCustomSkin() {
    return ravavuRevClass().customSkin;
}

// A null record is accepted for each part and resets that part to an empty one; the skin counts as
// custom all the same.
void RavavuRevScene::setBGInfo(const Info& bg, const Info& character, const Info& sawtooth, const Info& block,
                               bool rotate) {
    setChangeBgInfo(bg);
    setChangeCharacterInfo(character);
    setChangeSawtoothInfo(sawtooth);
    setChangeBlockInfo(block);
    setRotateWhenJumped(rotate);
}

// Only the names change. A rectangle given earlier through the record setters stays in force;
// without one, the pictures take the places the layout gives.
void RavavuRevScene::setBGImageName(const std::string& bg, const std::string& character,
                                    const std::string& sawtooth, const std::string& block, bool rotate) {
    setChangeBgImageName(bg);
    setChangeCharacterImageName(character);
    setChangeSawtoothImageName(sawtooth);
    setChangeBlockImageName(block);
    setRotateWhenJumped(rotate);
}

// The reference is to the class-level pointer itself, which the setters replace. Read through the
// reference, it shows the new record after a change; a copy of the pointer goes on holding the old
// one.
const RavavuRevScene::Info& RavavuRevScene::changeBgInfo() {
    return ravavuRevClass().bg;
}

// The record is copied, so the caller can go on altering its own without touching the class's. The
// three record setters below work the same way.
void RavavuRevScene::setChangeBgInfo(const Info& info) {
    ravavuRevClass().customSkin = true;
    ravavuRevClass().bg = info ? info->copy() : std::make_shared<UIInfo>();
}

const RavavuRevScene::Info& RavavuRevScene::changeCharacterInfo() {
    return ravavuRevClass().character;
}

void RavavuRevScene::setChangeCharacterInfo(const Info& info) {
    ravavuRevClass().customSkin = true;
    ravavuRevClass().character = info ? info->copy() : std::make_shared<UIInfo>();
}

const RavavuRevScene::Info& RavavuRevScene::changeSawtoothInfo() {
    return ravavuRevClass().sawtooth;
}

void RavavuRevScene::setChangeSawtoothInfo(const Info& info) {
    ravavuRevClass().customSkin = true;
    ravavuRevClass().sawtooth = info ? info->copy() : std::make_shared<UIInfo>();
}

const RavavuRevScene::Info& RavavuRevScene::changeBlockInfo() {
    return ravavuRevClass().block;
}

void RavavuRevScene::setChangeBlockInfo(const Info& info) {
    ravavuRevClass().customSkin = true;
    ravavuRevClass().block = info ? info->copy() : std::make_shared<UIInfo>();
}

std::optional<std::string> RavavuRevScene::changeBgImageName() {
    return ravavuRevName(ravavuRevClass().bg);
}

void RavavuRevScene::setChangeBgImageName(const std::string& name) {
    ravavuRevSetName(ravavuRevClass().bg, name);
}

std::optional<std::string> RavavuRevScene::changeCharacterImageName() {
    return ravavuRevName(ravavuRevClass().character);
}

void RavavuRevScene::setChangeCharacterImageName(const std::string& name) {
    ravavuRevSetName(ravavuRevClass().character, name);
}

std::optional<std::string> RavavuRevScene::changeSawtoothImageName() {
    return ravavuRevName(ravavuRevClass().sawtooth);
}

void RavavuRevScene::setChangeSawtoothImageName(const std::string& name) {
    ravavuRevSetName(ravavuRevClass().sawtooth, name);
}

std::optional<std::string> RavavuRevScene::changeBlockImageName() {
    return ravavuRevName(ravavuRevClass().block);
}

void RavavuRevScene::setChangeBlockImageName(const std::string& name) {
    ravavuRevSetName(ravavuRevClass().block, name);
}

const std::shared_ptr<SKEmitterNode>& RavavuRevScene::jumpEmitter() {
    return ravavuRevClass().jumpEmitter;
}

const std::shared_ptr<SKEmitterNode>& RavavuRevScene::sawEmitter() {
    return ravavuRevClass().sawEmitter;
}

void RavavuRevScene::resetForTesting() {
    ravavuRevClass() = RavavuRevClassState();
}

// ---- Building

double RavavuRevScene::screenWidth() {
    return UIScreen::mainScreen().bounds().size.width;
}

// The layers are plain nodes without a size, so sprites placed in them are given the scene's
// height from here; sprites put straight on the scene do without it. The fraction is cut off:
// 667.5 becomes 667.
long RavavuRevScene::parentHeight() const {
    return long(size().height);
}

bool RavavuRevScene::initWithSize(CGSize size) {
    if (!BasePlayScene::initWithSize(size)) return false;
    takeSoundSettings(true);
    setType(kGameSetGameTypeRavavuRev);
    setScore(0);
    setFontName(kFontName);

    // Fixed for this scene's life and needed before decodeUI, which picks its layout entries by
    // it.
    skinType_ = ravavuRevClass().skin;
    // The stick-man flips instead of spinning, and from now on every box of the process spins a full turn.
    if (skinType_ == 1) setRotateWhenJumped(false);

    blocks_.clear();
    score_ = 0;
    lastScore_ = -1;
    gameStarted_ = false;
    bloodColor_ = UIColor(186.0 / 255, 63.0 / 255, 88.0 / 255, 0.6);

    // The order matters. The layout records come first, the custom ones are laid over them, and
    // chooseTheme then picks the block record; picked earlier, it could be the one that a whole
    // custom record replaces. The interval below is measured from the final record.
    decodeUI();
    refreshAllInfo();
    chooseTheme();
    if (currentBlockInfo_) {
        // One step of the stairs: the block's width plus the gap to the next, and the climb. A
        // block 100 wide with a gap of 10 and a climb of 20 gives (110, 20).
        blockInterval_ =
            CGVector{currentBlockInfo_->imageRect().size.width + currentBlockInfo_->imageAdditionalInfo(),
                     currentBlockInfo_->imageAdditionalInfo1()};
    }

    auto& audio = QTNAudio::sharedInstance();
    audio.playBackgroundMusic(skinType_ == 1 ? kStickMusic : kMusic);
    if (!musicEnabled()) audio.pauseBackgroundMusic();
    return true;
}

void RavavuRevScene::decodeUI() {
    auto data = BaseGameSetSharedObject::instance()->resources(kLayoutName);
    if (!data) {
        TLOG_ERROR("[RavavuRev] No layout resource: {}", kLayoutName);
        return;
    }
    bestInfo_ = UIInfo::infoWithData(*data, "play-best");
    bestScoreInfo_ = UIInfo::infoWithData(*data, "play-best-score");
    // The same entry is decoded twice because the second record becomes the shadow: it is
    // recoloured and shifted below, which must not reach the main label.
    scoreInfo_[0] = UIInfo::infoWithData(*data, "play-score");
    scoreInfo_[1] = UIInfo::infoWithData(*data, "play-score");
    if (scoreInfo_[1]) {
        scoreInfo_[1]->setColor(UIColor::blackColor());
        CGRect rect = scoreInfo_[1]->imageRect();
        // Records count y downward from the top, so adding moves the shadow down.
        rect.origin.y += CommonUtility::transValueFromCanvasToDevice(kRavavuShadowOffset, 2, false) *
                         UIScreen::mainScreen().bounds().size.height;
        scoreInfo_[1]->setImageRect(rect);
    }
    longJumpInfo_ = UIInfo::infoWithData(*data, "play-long-jump");
    shortJumpInfo_ = UIInfo::infoWithData(*data, "play-short-jump");
    lastscoreInfo_ = UIInfo::infoWithData(*data, "play-lastscore");

    const bool stick = skinType_ == 1;
    bgInfo_ = UIInfo::infoWithData(*data, stick ? "play-stick-bg" : "play-bg");
    blockInfo_[0] = UIInfo::infoWithData(*data, stick ? "play-stick-block" : "play-block");
    blockInfo_[1] = UIInfo::infoWithData(*data, stick ? "play-stick-block" : "play-block");
    characterInfo_ = UIInfo::infoWithData(*data, stick ? "play-stick-matchman" : "play-character");
    sawtoothInfo_ = UIInfo::infoWithData(*data, stick ? "play-stick-traps" : "play-sawtooth");
    if (!stick && blockInfo_[1]) blockInfo_[1]->setImageName(UIInfo::realImageName(kYellowBlock));
}

void RavavuRevScene::refreshAllInfo() {
    refreshBGInfo();
    refreshCharacterInfo();
    refreshBlockInfo();
    refreshSawtoothInfo();
}

void RavavuRevScene::refreshBGInfo() {
    ravavuRevRefresh(ravavuRevClass().bg, bgInfo_);
}

void RavavuRevScene::refreshCharacterInfo() {
    ravavuRevRefresh(ravavuRevClass().character, characterInfo_);
}

void RavavuRevScene::refreshBlockInfo() {
    for (auto& info : blockInfo_)
        ravavuRevRefresh(ravavuRevClass().block, info);
}

void RavavuRevScene::refreshSawtoothInfo() {
    ravavuRevRefresh(ravavuRevClass().sawtooth, sawtoothInfo_);
}

// Only the plain skin without custom pictures gets a saw of random colour, yellow or red. It must
// follow refreshAllInfo, which can replace the block records.
void RavavuRevScene::chooseTheme() {
    const std::int64_t r = Probability::randomInteger(2);
    currentBlockInfo_ = blockInfo_[0];
    if (skinType_ == 0 && !ravavuRevClass().customSkin && sawtoothInfo_)
        ravavuRevRename(sawtoothInfo_, UIInfo::realImageName(r == 1 ? kYellowSaw : kRedSaw));
}

void RavavuRevScene::didMoveToView(const std::shared_ptr<SKView>& view) {
    BasePlayScene::didMoveToView(view);
    // Shown again (a view that presents it twice): it is drawn already.
    if (blockLayer_) return;
    // The block layer made by drawContent also serves as the mark that the scene is drawn, which
    // the test above relies on.
    drawBackground();
    drawContent();
    drawHead();
}

void RavavuRevScene::drawBackground() {
    bgLayer_ = std::make_shared<SKNode>();
    addChild(bgLayer_);
    headBGNode_ = SKSpriteNodeGame::spriteNodeWithInfo(bgInfo_, bgLayer_, parentHeight());
    tailBGNode_ = SKSpriteNodeGame::spriteNodeWithInfo(bgInfo_, bgLayer_, parentHeight());
    if (!headBGNode_ || !tailBGNode_) return;
    const CGPoint head = headBGNode_->position();
    // The two copies lie side by side, one picture width apart, so that joinUpBackground can move
    // them in turn without a gap.
    tailBGNode_->setPosition(CGPointMake(head.x + bgInfo_->imageRect().size.width, head.y));
}

void RavavuRevScene::drawContent() {
    blockLayer_ = std::make_shared<SKNode>();
    addChild(blockLayer_);
    drawCharacter();
    drawBlocks();
    drawSawtooth();
}

void RavavuRevScene::drawCharacter() {
    character_ = SKSpriteNodeGame::spriteNodeWithInfo(characterInfo_, blockLayer_, parentHeight());
    if (character_) character_->setZPosition(kRavavuCharacterZ);
}

void RavavuRevScene::drawBlocks() {
    if (!currentBlockInfo_) return;
    const double ix = blockInterval_.dx, iy = blockInterval_.dy;
    // A record without a width would need endless blocks.
    if (ix <= 0) {
        TLOG_ERROR("[RavavuRev] The block record has no width: no staircase");
        return;
    }
    // The stairs must still fill the screen after the zoom, when its width measures width /
    // kStartScale in layer units. n blocks cover n * ix - gap, hence the gap added before
    // dividing. If the scale were 0.5, with a screen of 300, a gap of 10 and ix 110: (600 + 10) /
    // 110 = 5.5, so 6 blocks, covering 650. These first steps contain no holes.
    const double count =
        std::ceil((size().width / kStartScale + currentBlockInfo_->imageAdditionalInfo()) / ix);
    for (std::int64_t i = 0; i < std::int64_t(count); ++i) {
        // A fresh copy each round, so that the shift is counted from the first block and does not
        // pile up in the shared record.
        auto info = currentBlockInfo_->copy();
        CGRect rect = info->imageRect();
        rect.origin.x += double(i) * ix;
        // Subtracting climbs here, as record y runs downward; addNewBlock works with node
        // positions, where y runs upward, and adds.
        rect.origin.y -= double(i) * iy;
        info->setImageRect(rect);
        auto block = SKSpriteNodeGame::spriteNodeWithInfo(info, blockLayer_, parentHeight());
        if (!block) return;
        block->setZPosition(kRavavuBlockZ);
        blocks_.push_back(block);
    }
}

void RavavuRevScene::drawSawtooth() {
    // A child of the scene, not of the block layer, so it stays at the left edge while the stairs
    // sink towards it.
    sawtooth_ = SKSpriteNodeGame::spriteNodeWithInfo(sawtoothInfo_, shared_from_this());
    if (!sawtooth_) return;
    const CGRect rect = sawtoothInfo_->imageRect();
    const double w = rect.size.width, a = sawtoothInfo_->imageAdditionalInfo();
    // The additional value is how much of the picture shows to the right of x = 0. With a width of
    // 100 and a value of 30 the anchor is 0.7, so 70 lie off the screen. The zoom shrinks or grows
    // the picture about this anchor, which keeps its top at the screen's top.
    sawtooth_->setAnchorPoint(CGPointMake(w > 0 ? (w - a) / w : 0, 1));
    sawtooth_->setPosition(CGPointMake(0, size().height));
    // How far the zoomed picture reaches below the screen. The swing uses half of it, so no bare
    // strip appears at the bottom: a zoomed height of 700 on a screen of 600 gives 100, and at the
    // top of the swing 50 still hang below.
    const double d = kStartScale * rect.size.height - size().height;
    auto up = SKAction::moveBy(CGVector{0, d / 2}, kRavavuSawSwing);
    up->setTimingFunction(EaseCubicIn);
    auto down = SKAction::moveBy(CGVector{0, -d / 2}, kRavavuSawSwing);
    down->setTimingFunction(EaseCubicOut);
    sawtooth_->runAction(SKAction::repeatActionForever(SKAction::sequence({up, down})));
}

void RavavuRevScene::drawHead() {
    const auto scene = shared_from_this();
    bestNode_ = SKSpriteNodeGame::spriteNodeWithInfo(bestInfo_, scene);
    std::int64_t best = 0;
    if (auto name = BaseGameSetSharedObject::gameEnglishNameByType(type()))
        best = BaseGameSetSharedObject::instance()->scoreForKey(*name);
    bestScoreLabel_ = SKLabelNodeGame::labelWithInfo(bestScoreInfo_, fmt::format("{}", best), scene);
    // The shadow first, so that it lies beneath.
    scoreLabel_[1] = SKLabelNodeGame::labelWithInfo(scoreInfo_[1], "0", scene);
    scoreLabel_[0] = SKLabelNodeGame::labelWithInfo(scoreInfo_[0], "0", scene);
    for (const auto& label : {bestScoreLabel_, scoreLabel_[1], scoreLabel_[0]})
        if (label) label->setFontName(fontName());
    drawJumpPrompt();
}

void RavavuRevScene::drawJumpPrompt() {
    longJumpNode_ = SKSpriteNodeGame::spriteNodeWithInfo(longJumpInfo_, shared_from_this());
    shortJumpNode_ = SKSpriteNodeGame::spriteNodeWithInfo(shortJumpInfo_, shared_from_this());
}

// ---- Play

void RavavuRevScene::touchesBegan(const SKTouchSet& touches) {
    if (runEnded() || touches.empty() || !touches.front()) return;
    // The tap that starts the run is also its first jump.
    if (!gameStarted_) onGameStarted();
    playSound(BaseGameSetSharedObject::instance()->jumpSoundAction());
    const CGPoint point = touches.front()->locationInNode(*this);
    // On a scene 320 wide, x = 200 jumps two steps; exactly 160 still counts as the left half and
    // jumps one.
    jump(point.x > size().width * 0.5 ? 2 : 1);
}

void RavavuRevScene::onGameStarted() {
    gameStarted_ = true;
    for (auto* hint : {&longJumpNode_, &shortJumpNode_}) {
        if (!*hint) continue;
        (*hint)->removeAllActions();
        (*hint)->removeFromParent();
    }
    if (bgLayer_)
        bgLayer_->runAction(
            SKAction::repeatActionForever(SKAction::moveBy(CGVector{-kBackgroundSpeed, 0}, 1)));
    auto zoom = [] {
        auto scale = SKAction::scaleTo(kStartScale, kStartScaleDuration);
        scale->setTimingFunction(EaseSineIn);
        return scale;
    };
    if (sawtooth_) sawtooth_->runAction(zoom());
    if (!blockLayer_ || !character_) return;
    // The layer's origin moves under the character, so that the zoom keeps the character in place.
    const CGPoint c = character_->position();
    // The layer still sits at the origin with scale 1, so its coordinates equal the scene's. With
    // the character at (100, 300), a block at (210, 320) becomes (110, 20) in a layer moved to
    // (100, 300) and stays where it was on the screen. A scale works about the layer's origin, now
    // the character.
    blockLayer_->setPosition(c);
    for (auto& step : blocks_) {
        if (auto* block = std::get_if<std::shared_ptr<SKSpriteNode>>(&step)) {
            const CGPoint p = (*block)->position();
            (*block)->setPosition(CGPointMake(p.x - c.x, p.y - c.y));
        } else {
            // A hole is only a point, but it has to move too: addNewBlock measures the next step
            // from the last entry, whichever kind it is.
            auto& hole = std::get<CGPoint>(step);
            hole = CGPointMake(hole.x - c.x, hole.y - c.y);
        }
    }
    character_->setPosition(CGPointZero);
    blockLayer_->runAction(zoom());
}

void RavavuRevScene::jump(std::int64_t steps) {
    if (!character_) return;
    const double d = steps == 2 ? kLongJumpDuration : kShortJumpDuration;
    const double n = double(steps);
    // Relative moves in layer units, so the zoom needs no correction. With an interval of (110,
    // 20), two steps go 220 across and 40 up.
    auto across = SKAction::moveBy(CGVector{n * blockInterval_.dx, 0}, d);
    auto rise = SKAction::moveBy(CGVector{0, n * blockInterval_.dy}, d);
    rise->setTimingFunction(EaseBackOut);
    std::shared_ptr<SKAction> turn;
    if (skinType_ == 1) {
        turn = jumpActionDuration(d);
    } else {
        // Negative angles turn clockwise: a quarter turn when the flag is set, a full turn
        // otherwise.
        const double angle = rotateWhenJumped() ? -std::numbers::pi / 2 : -2 * std::numbers::pi;
        turn = SKAction::rotateByAngle(angle, kSpinDuration);
    }
    // It runs after the whole group, so a turn longer than the move delays the landing too. The
    // scene is held weakly because it owns the node that keeps this action; a strong hold would
    // form a cycle.
    auto landing = SKAction::runBlock(weakly(self(), [steps](RavavuRevScene& s) { s.land(steps); }));
    character_->runAction(SKAction::sequence({SKAction::group({across, rise, turn}), landing}));
}

std::shared_ptr<SKAction> RavavuRevScene::jumpActionDuration(double duration) {
    // Both pictures are loaded once per scene: a jump costs no new texture.
    if (!stickJumpTexture_) stickJumpTexture_ = SKTexture::textureWithImageNamed(kStickJump);
    if (!standTexture_ && characterInfo_ && characterInfo_->imageName())
        standTexture_ = SKTexture::textureWithImageNamed(*characterInfo_->imageName());
    // The jump picture goes on now, while the action is being built, not when it starts to run.
    // The caller must have made sure that there is a character.
    character_->setTexture(stickJumpTexture_);
    // The half turn leaves the figure upside down; setting the angle back to 0 rights it and keeps
    // turns from adding up over many jumps.
    auto upright = SKAction::runBlock(weakly(self(), [](RavavuRevScene& s) {
        if (!s.character_) return;
        s.character_->setZRotation(0);
        if (s.standTexture_) s.character_->setTexture(s.standTexture_);
    }));
    return SKAction::sequence({SKAction::rotateByAngle(std::numbers::pi, duration), upright});
}

void RavavuRevScene::land(std::int64_t steps) {
    // A jump still in the air when the run ended lands on nothing: no score, and the stopped staircase
    // stays stopped.
    if (runEnded()) return;
    if (!checkIfJumpOK()) {
        jumpIntoHole();
        return;
    }
    // makeBlockSink needs the score from before the jump to tell which threshold the jump passed.
    const std::int64_t oldScore = score_;
    score_ += steps;
    const std::string text = fmt::format("{}", score_);
    for (const auto& label : scoreLabel_)
        if (label) label->setText(text);
    makeBlockSink(oldScore);
    effectOnJump(character_);
}

bool RavavuRevScene::isPointHorizontalInRect(CGPoint point, CGRect rect) {
    return CGRectGetMinX(rect) <= point.x && point.x <= CGRectGetMaxX(rect);
}

// Only x counts, since the jump has already brought the character to the step's height. The
// character's position must lie within a block's frame, edges included: a block from 60 to 160
// holds it at 60 and at 160, but not at 165. Both are in layer coordinates. Holes are passed over,
// and blocks already falling have left the list, so neither can hold the character.
bool RavavuRevScene::checkIfJumpOK() const {
    if (!character_) return false;
    const CGPoint p = character_->position();
    for (const auto& step : blocks_) {
        const auto* block = std::get_if<std::shared_ptr<SKSpriteNode>>(&step);
        if (block && isPointHorizontalInRect(p, (*block)->frame())) return true;
    }
    return false;
}

// A threshold counts when the score goes above it, not when it reaches it. For a threshold of 10,
// a jump from 9 to 11 or from 10 to 11 gives its divisor, one from 9 to 10 nothing. As the score
// only rises, each is passed at most once in a run. If one jump passes several, the first in the
// table wins.
std::optional<double> RavavuRevScene::sinkDivisor(std::int64_t oldScore, std::int64_t newScore) {
    for (std::size_t i = 0; i < kSinkThresholds.size(); ++i) {
        const std::int64_t t = kSinkThresholds[i];
        if (oldScore <= t && t < newScore) return kSinkDivisors[i];
    }
    return std::nullopt;
}

void RavavuRevScene::makeBlockSink(std::int64_t oldScore) {
    const auto divisor = sinkDivisor(oldScore, score_);
    if (!divisor || !blockLayer_) return;
    // Points per second, as the action below lasts one second: a smaller divisor sinks the stairs
    // faster.
    const double speed = screenWidth() / *divisor;
    const double length = std::hypot(blockInterval_.dx, blockInterval_.dy);
    if (length <= 0) return;
    // The stairs slide back down along their own slope. For an interval of (30, 40), length 50, a
    // speed of 100 gives (-60, -80).
    const CGVector v{-speed * blockInterval_.dx / length, -speed * blockInterval_.dy / length};
    // The key makes a new sink replace the running one; without it the speeds would add up.
    blockLayer_->runAction(SKAction::repeatActionForever(SKAction::moveBy(v, 1)), kSinkActionKey);
}

void RavavuRevScene::jumpIntoHole() {
    // First, so that the layer stands still before the character falls.
    onGameOver();
    if (!character_) return;
    // A layer unit measures kStartScale points once zoomed, so this is one full screen height
    // below the layer's origin.
    auto fall = SKAction::moveToY(-size().height / kStartScale, kHoleFallDuration);
    character_->runAction(SKAction::sequence(
        {fall, SKAction::runBlock(weakly(self(), [](RavavuRevScene& s) { s.showOverScene(); }))}));
}

void RavavuRevScene::killBySawtooth() {
    onGameOver();
    if (character_) effectOnCutBySawtooth(character_, kSawCutDuration);
    runAction(SKAction::sequence(
        {SKAction::waitForDuration(kSawCutDuration),
         SKAction::runBlock(weakly(self(), [](RavavuRevScene& s) { s.showOverScene(); }))}));
}

void RavavuRevScene::onGameOver() {
    // Lets the ending through once; a second call must not repeat the sound, the score or the
    // best-score effect.
    if (!endRun()) return;
    QTNAudio::sharedInstance().pauseBackgroundMusic();
    auto shared = BaseGameSetSharedObject::instance();
    playSound(shared->deadSoundAction());
    setScore(score_);
    if (keepBestScore(score_) && bestScoreLabel_) {
        bestScoreLabel_->setText(fmt::format("{}", score_));
        TavikAction::struggle(bestScoreLabel_);
    }
    // Stops the sinking stairs and the background. The character's own actions go on, so a jump in
    // the air still reaches land, which ignores it once the run has ended.
    if (blockLayer_) blockLayer_->removeAllActions();
    if (bgLayer_) bgLayer_->removeAllActions();
}

double RavavuRevScene::sawRightEdge() const {
    return sawtooth_ ? CGRectGetMaxX(sawtooth_->frame()) : 0;
}

// Compares the middle of the character's left edge, converted from the layer to the scene, with
// the saw's right edge. Height plays no part, as the saw spans the whole screen. Touching counts
// as a cut.
bool RavavuRevScene::isCharacterCutBySawtooth() const {
    if (!character_ || !blockLayer_ || !sawtooth_) return false;
    const CGRect frame = character_->frame();
    const double left =
        convertPointFromNode(CGPointMake(CGRectGetMinX(frame), CGRectGetMidY(frame)), *blockLayer_).x;
    return left <= sawRightEdge();
}

void RavavuRevScene::update(double /*currentTime*/) {
    if (!gameStarted_ || runEnded()) return;
    if (isCharacterCutBySawtooth()) {
        killBySawtooth();
        return;
    }
    joinUpBackground();
    joinUpBlocks();
}

// Once the head's right edge has passed x = 0, it is set one width behind the tail and the two
// swap roles. For a width of 400 this happens when its centre is left of -200. Positions are
// changed inside the moving layer, so its endless action needs no reset.
void RavavuRevScene::joinUpBackground() {
    if (!headBGNode_ || !tailBGNode_ || !bgInfo_) return;
    const double width = bgInfo_->imageRect().size.width;
    const double x = convertPointFromNode(headBGNode_->position(), *bgLayer_).x;
    if (x + width / 2 >= 0) return;
    const CGPoint tail = tailBGNode_->position();
    headBGNode_->setPosition(CGPointMake(tail.x + width, tail.y));
    std::swap(headBGNode_, tailBGNode_);
}

void RavavuRevScene::joinUpBlocks() {
    if (blocks_.empty() || !character_) return;
    auto* block = std::get_if<std::shared_ptr<SKSpriteNode>>(&blocks_.front());
    // A hole has no node to drop. It comes to the front only after the block before it has gone,
    // and gives way to a new step at once.
    if (!block) {
        blocks_.erase(blocks_.begin());
        addNewBlock();
        return;
    }
    const double ix = blockInterval_.dx;
    const CGPoint p = (*block)->position();
    const double inScene = convertPointFromNode(p, *blockLayer_).x;
    // The block stays until the character is at least one step past it and the block has come
    // within one step of the saw. With ix 110 and the saw's edge at 30, a block the character has
    // left falls once its scene x is 140 or less. The one under the character is thus kept.
    if (character_->position().x - p.x < ix || inScene > sawRightEdge() + ix) return;
    auto fall = SKAction::moveBy(CGVector{0, -size().height / kStartScale}, kBlockFallDuration);
    fall->setTimingMode(SKActionTimingMode::EaseOut);
    (*block)->runAction(SKAction::sequence({fall, SKAction::removeFromParent()}));
    // Must come after the fall is started, since `block` points into this vector. Out of the list,
    // the block can no longer be landed on; its node stays in the layer until the fall ends.
    blocks_.erase(blocks_.begin());
    addNewBlock();
}

// Continues from the last entry: after (220, 40) with an interval of (110, 20) comes (330, 60).
// The list must not be empty, as there would be nothing to measure from. Two holes are never
// neighbours, so a jump of one or two steps can always reach a block.
void RavavuRevScene::addNewBlock() {
    if (blocks_.empty() || !blockLayer_ || !currentBlockInfo_) return;
    const double ix = blockInterval_.dx, iy = blockInterval_.dy;
    const auto* last = std::get_if<std::shared_ptr<SKSpriteNode>>(&blocks_.back());
    const CGPoint from = last ? (*last)->position() : std::get<CGPoint>(blocks_.back());
    const CGPoint at = CGPointMake(from.x + ix, from.y + iy);
    // After a hole always a block; after a block a hole half the time.
    if (last && Probability::randomInteger(2) == 0) {
        blocks_.push_back(at);
        return;
    }
    // Built, then placed: the layer is zoomed, and the record's place means nothing in it.
    auto block = std::make_shared<SKSpriteNode>();
    if (!SKSpriteNodeGame::initWithInfo(*block, currentBlockInfo_, false)) return;
    block->setZPosition(kRavavuBlockZ);
    block->setPosition(at);
    blockLayer_->addChild(block);
    blocks_.push_back(block);
}

// ---- Effects

std::shared_ptr<SKEmitterNode> RavavuRevScene::buildEmitter(const std::shared_ptr<SKView>& view,
                                                            const std::shared_ptr<SKNode>& particle) {
    auto emitter = SKEmitterNode::emitterNode();
    // The texture is a picture of the shape, drawn by the view; without a view the emitter keeps
    // its default particle.
    if (view) emitter->setParticleTexture(view->textureFromNode(particle));
    // High enough to make a burst: 15 particles leave in 0.015 seconds, 200 in 0.2.
    emitter->setParticleBirthRate(1000);
    emitter->setEmissionAngle(std::numbers::pi / 2);
    emitter->setParticleAlpha(0.9);
    // From 0.9, a particle fades out after 1.8 seconds, within the 2 seconds that the jump effect
    // lets it live.
    emitter->setParticleAlphaSpeed(-0.5);
    emitter->setParticleRotationSpeed(std::numbers::pi);
    emitter->setZPosition(kRavavuEffectZ);
    return emitter;
}

void RavavuRevScene::effectOnJump(const std::shared_ptr<SKNode>& node) {
    if (!node || !blockLayer_) return;
    const CGRect frame = node->frame();
    const CGPoint at = CGPointMake(CGRectGetMidX(frame), CGRectGetMinY(frame));
    auto& kept = ravavuRevClass().jumpEmitter;
    // Reused only in this scene's layer: one kept from a scene still alive elsewhere would play there.
    if (kept && kept->parent() == blockLayer_) {
        kept->setPosition(at);
        // The emitter has a fixed number of particles and falls silent after them; the reset plays
        // the burst again.
        kept->resetSimulation();
        return;
    }
    const CGSize size = character_ ? character_->size() : CGSizeZero;
    auto shape = SKShapeNode::shapeNodeWithRectOfSize(CGSizeMake(0.2 * size.width, 0.2 * size.height));
    shape->setFillColor(bloodColor_);
    shape->setStrokeColor(bloodColor_);
    shape->setLineWidth(1);
    auto emitter = buildEmitter(view(), shape);
    emitter->setNumParticlesToEmit(15);
    emitter->setEmissionAngleRange(0);
    // No spread in angle: the particles rise straight up, and their width comes from the position
    // range alone.
    emitter->setParticleSpeed(20);
    emitter->setParticleSpeedRange(2);
    emitter->setParticleLifetime(2);
    emitter->setParticleAlphaRange(0.1);
    emitter->setParticlePositionRange(CGVector{30, 30});
    emitter->setPosition(at);
    blockLayer_->addChild(emitter);
    kept = emitter;
}

void RavavuRevScene::effectOnCutBySawtooth(const std::shared_ptr<SKNode>& node, double duration) {
    if (!node || !blockLayer_) return;
    const CGRect frame = node->frame();
    const CGPoint at = CGPointMake(CGRectGetMidX(frame), CGRectGetMidY(frame));
    auto& kept = ravavuRevClass().sawEmitter;
    if (kept && kept->parent() == blockLayer_) {
        kept->setPosition(at);
        kept->resetSimulation();
        return;
    }
    const CGSize size = character_ ? character_->size() : CGSizeZero;
    auto shape = SKShapeNode::shapeNodeWithEllipseOfSize(CGSizeMake(0.1 * size.width, 0.1 * size.height));
    shape->setFillColor(bloodColor_);
    shape->setStrokeColor(bloodColor_);
    shape->setLineWidth(1);
    auto emitter = buildEmitter(view(), shape);
    emitter->setNumParticlesToEmit(200);
    emitter->setEmissionAngleRange(2 * std::numbers::pi);
    emitter->setParticleSpeed(120);
    emitter->setParticleSpeedRange(60);
    // Set only when the emitter is built. A reused one keeps the lifetime and particle size of its
    // first burst.
    emitter->setParticleLifetime(duration);
    emitter->setParticleAlphaRange(0.3);
    emitter->setParticlePositionRange(CGVector{10, 10});
    emitter->setPosition(at);
    blockLayer_->addChild(emitter);
    kept = emitter;
}

// ---- Not called by the game set

bool RavavuRevScene::isEmojiVertical() const {
    if (!character_) return true;
    // Whole quarter turns, rounded. An even number means upright or upside down: -pi gives -2, so
    // true; -pi / 2 gives -1, whose remainder is -1, so false. Comparing with 0 works for negative
    // angles too.
    const auto quarters = std::int64_t(std::round(character_->zRotation() / (std::numbers::pi / 2)));
    return quarters % 2 == 0;
}

// Uses the stored best score, not the score of the current run, and 0 when the game type has no
// English name.
std::string RavavuRevScene::shareText() const {
    std::int64_t best = 0;
    if (auto english = BaseGameSetSharedObject::gameEnglishNameByType(type()))
        best = BaseGameSetSharedObject::instance()->scoreForKey(*english);
    return OverSceneV2::shareText(BaseGameSetSharedObject::gameLocalizedNameByType(type()).value_or(""),
                                  best);
}

void RavavuRevScene::onShare(const Node& sender) {
    performAction(OverSceneV2::shareAction(*this, type()), sender);
}

void RavavuRevScene::onRate(const Node& sender) {
    performAction(SKAction::runBlock([] {
                      if (auto delegate = BaseGameSetSharedObject::instance()->delegate()) delegate->onRate();
                  }),
                  sender);
}

void RavavuRevScene::showLeaderboards(const Node& sender) {
    performAction(OverSceneV2::leaderboardsAction(), sender);
}
