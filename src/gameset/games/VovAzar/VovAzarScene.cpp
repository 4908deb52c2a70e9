/*
 * Runs a one-touch climbing game in which each touch throws the emoji upward past obstacles that
 * turn or slide. Construction reads timings and layout records, and the first showing builds the
 * nodes and the physics. From then on update moves the camera, scores passed levels and draws the
 * next obstacle, didEvaluateActions limits the speed before the physics step, and
 * didSimulatePhysics moves the dark window after it. A contact, a fall or an expired countdown
 * leads to onGameOver, which acts once per run. A look shared by the whole class supplies skin and
 * custom pictures, and has to be set before a scene reads it.
 */
#include "gameset/games/VovAzar/VovAzarScene.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/EasingCurves.h"
#include "engine/SKLabelNode+Game.h"
#include "engine/SKSpriteNode+Game.h"
#include "engine/TavikAction.h"
#include "foundation/UIDeviceHardware.h"
#include "foundation/UIInfo.h"
#include "foundation/UIView+Action.h"
#include "gameset/BaseGameSetSharedObject.h"
#include "gameset/games/VovAzar/VovAzarConfig.h"
#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/core/Weakly.h"
#include "platform/graphics/UIImage.h"
#include "platform/sprite/SKAction+SKTExtras.h"
#include "platform/sprite/SKAction.h"
#include "platform/sprite/SKCropNode.h"
#include "platform/sprite/SKLabelNode.h"
#include "platform/sprite/SKPhysicsBody.h"
#include "platform/sprite/SKPhysicsContact.h"
#include "platform/sprite/SKPhysicsWorld.h"
#include "platform/sprite/SKShapeNode.h"
#include "platform/sprite/SKSpriteNode.h"
#include "platform/sprite/SKTMoveEffect.h"
#include "platform/sprite/SKTexture.h"
#include "platform/sprite/SKView.h"
#include "platform/ui/CALayer.h"
#include "platform/ui/UIImageView.h"

namespace {

constexpr const char* kVovAzarStringsTable = "GameSetLocalizable";

// The pad's screen is larger: speed and gravity scale together, so a jump covers the same share of it.
constexpr double kVovAzarPadFactor = 1.6;
// The impulse of a touch: far beyond what the speed clamp lets through, so every jump starts at full speed.
constexpr double kVovAzarJumpImpulse = 150 * 2000 * 0.1;
// The emoji's body is a little smaller than its picture.
constexpr double kVovAzarBodyShrink = 100.0 / 110.0;
// Has no effect on the jump, because touchesBegan multiplies the impulse by the mass.
constexpr double kVovAzarEmojiMass = 0.2;
// The camera closes a tenth of the distance to the screen's middle each frame.
constexpr double kVovAzarCameraStep = 0.1;
// Game over: the emoji hangs this long, then falls; the over scene comes after the shake's second.
constexpr double kVovAzarHangTime = 0.4;
constexpr double kVovAzarOverDelay = 1;
constexpr double kVovAzarShakeDistance = -10;
constexpr double kVovAzarShakeDuration = 0.05;
constexpr long long kVovAzarShakeCount = 4;
// The speed-up prompt rises by its record's height and fades to this in 2 s.
constexpr double kVovAzarPromptDuration = 2;
constexpr double kVovAzarPromptAlpha = 0.3;
constexpr double kVovAzarPromptFontScale = 1.2;
// Mode 2: the label pulses red below this many seconds.
constexpr double kVovAzarHurrySeconds = 10;
// Six frames of this length make one wing cycle of 1.2 s.
constexpr double kVovAzarFlyFrame = 0.2;

constexpr double kVovAzarEmojiZ = 1;
constexpr double kVovAzarTipZ = 2;
// Labels are children of the scene itself, outside the world node, so neither the camera nor the
// dark window's crop touches them.
constexpr double kVovAzarLabelZ = 10;

// The look chosen for the class, not for one scene. Its records exist from the start and are
// replaced by copies, not by null, so readers use them unchecked; a record without an image name
// means no custom picture.
struct VovAzarClassLook {
    std::int64_t skin = 0;
    // Background, emoji, long block, short block, block nail: only their image names are read.
    VovAzarScene::Info bg = std::make_shared<UIInfo>();
    VovAzarScene::Info emoji = std::make_shared<UIInfo>();
    VovAzarScene::Info longBlock = std::make_shared<UIInfo>();
    VovAzarScene::Info shortBlock = std::make_shared<UIInfo>();
    VovAzarScene::Info blockNail = std::make_shared<UIInfo>();
};

// One object for the whole program, made on first use. A scene reads the skin in initWithSize and
// the picture names when it is first shown, so changes made after that reach only later scenes.
VovAzarClassLook& vovAzarClassLook() {
    static VovAzarClassLook look;
    return look;
}

// Replaces the record by a copy with the image name: a record a scene already holds stays as it was.
void renameRecord(VovAzarScene::Info& record, const std::optional<std::string>& name) {
    auto renamed = record->copy();
    renamed->setImageName(name);
    record = renamed;
}

// The table's numbers are single precision, widened.
double vovAzarFloat(const Value& value) {
    return double(float(value.asDouble()));
}

// Items are matched by position: minimum, mode 0, other modes. A short array leaves the remaining
// entries at 0, and surplus items are ignored.
VovAzarScene::DurationRange vovAzarRange(const Value& triple) {
    const ValueArray& items = triple.array();
    VovAzarScene::DurationRange range{};
    for (std::size_t i = 0; i < range.size() && i < items.size(); ++i)
        range[i] = vovAzarFloat(items[i]);
    return range;
}

// Seconds left, rounded up; sixty frames of 1/60 s leave a whole second a hair above itself, which counts
// as that whole second.
std::int64_t vovAzarSecondsShown(double timeLeft) {
    return std::int64_t(std::ceil(timeLeft - 1e-9));
}

} // namespace

// ---- Class-level look

void VovAzarScene::setSkinType(std::int64_t skin) {
    // Custom pictures are checked at the moment of this call, so they have to be set before the
    // skin to have a say in it.
    auto& look = vovAzarClassLook();
    // A custom background or emoji is drawn for the ball skin.
    look.skin = look.bg->imageName() || look.emoji->imageName() ? 0 : skin;
}

std::int64_t VovAzarScene::skinTypeOfClass() {
    return vovAzarClassLook().skin;
}

void VovAzarScene::setBGImageName(const std::string& name) {
    renameRecord(vovAzarClassLook().bg, UIInfo::realImageName(name));
}

void VovAzarScene::setEmojiImageName(const std::string& name) {
    renameRecord(vovAzarClassLook().emoji, UIInfo::realImageName(name));
}

void VovAzarScene::resetForTesting() {
    vovAzarClassLook() = VovAzarClassLook();
}

// Answers from the class look, so two scenes give the same name. No value means the layout's own
// picture stays in use.
std::optional<std::string> VovAzarScene::bgImageName() const {
    return vovAzarClassLook().bg->imageName();
}

std::optional<std::string> VovAzarScene::emojiImageName() const {
    return vovAzarClassLook().emoji->imageName();
}

std::optional<std::string> VovAzarScene::longBlockImageName() const {
    return vovAzarClassLook().longBlock->imageName();
}

void VovAzarScene::setLongBlockImageName(const std::string& name) {
    renameRecord(vovAzarClassLook().longBlock, UIInfo::realImageName(name));
}

std::optional<std::string> VovAzarScene::shortBlockImageName() const {
    return vovAzarClassLook().shortBlock->imageName();
}

void VovAzarScene::setShortBlockImageName(const std::string& name) {
    renameRecord(vovAzarClassLook().shortBlock, UIInfo::realImageName(name));
}

std::optional<std::string> VovAzarScene::blockNailImageName() const {
    return vovAzarClassLook().blockNail->imageName();
}

void VovAzarScene::setBlockNailImageName(const std::string& name) {
    renameRecord(vovAzarClassLook().blockNail, UIInfo::realImageName(name));
}

// ---- Building

bool VovAzarScene::initWithSize(CGSize size, std::int64_t mode) {
    if (!BasePlayScene::initWithSize(size)) return false;
    mode_ = mode;
    // Fixed for this scene from here on. It has to be set before decodeUI, which picks the records
    // by it.
    skinType_ = vovAzarClassLook().skin;
    switch (mode) {
    case 0:
        setType(kGameSetGameTypeVovAzar);
        break;
    case 1:
        setType(kGameSetGameTypeVovAzarPlus);
        break;
    case 3:
        setType(kGameSetGameTypeVovAzarDark);
        break;
    // Modes 2 and 4 share this type; mode_ still separates them, as 2 adds the countdown and 4 the
    // blinking emoji.
    default:
        setType(kGameSetGameTypeVovAzarDarkPlus);
        break;
    }
    setScore(0);
    setFontName(kFontName);
    prevBlockTypes_.clear();
    minIntervalOfSameBlocType_ = 3;
    // Periods shorten in six equal steps, one every eight levels, so the minimum is reached at
    // level 48.
    durationRank_ = 6;
    levelForFasten_ = 8;

    takeSoundSettings(false);
    // The limit for rising and falling alike, applied each frame in didEvaluateActions. On a pad
    // it becomes 776.
    emojiMaxSpeed_ = 485;
    if (UIDeviceHardware::isPad()) emojiMaxSpeed_ *= kVovAzarPadFactor;

    initFromConfig();
    decodeUI();
    return true;
}

VovAzarScene::DurationRange VovAzarScene::crossFlexibleRange(const Value& entry) {
    return vovAzarRange(entry["duration"]);
}

void VovAzarScene::initFromConfig() {
    const Value& table = VovAzarConfig::data();
    doorMoveDuration_ = vovAzarRange(table["level_door_duration"]);
    flowMoveDuration_ = vovAzarRange(table["level_flow_duration"]);
    singleRotateDuration_ = vovAzarRange(table["level_single_duration"]);
    inverseSingleRotateDuration_ = vovAzarRange(table["level_inverse_single_duration"]);
    syncSingleRotateDuration_ = vovAzarRange(table["level_single_sync_duration"]);
    crossRotateDuration_ = vovAzarRange(table["level_cross_duration"]);
    inverseCrossRotateDuration_ = vovAzarRange(table["level_inverse_cross_duration"]);
    windStickRotateDuration_ = vovAzarRange(table["level_windstick_duration"]);
    inverseWindStickRotateDuration_ = vovAzarRange(table["level_inverse_windstick_duration"]);
    crossFlexibleDatas_ = table["level_cross_flexible"].array();
    // Filled in every mode, though only mode 2 counts it down.
    timeLeft_ = vovAzarFloat(table["timer_mode"]);
}

void VovAzarScene::decodeUI() {
    auto data = BaseGameSetSharedObject::instance()->resources(kLayoutName);
    // Without the layout the records stay null and initWithSize still succeeds, which is why the
    // later steps test records and nodes before using them.
    if (!data) {
        TLOG_ERROR("[VovAzarScene] No layout resource: {}", kLayoutName);
        return;
    }
    const bool stick = skinType_ == 1;
    bgInfo_ = UIInfo::infoWithData(*data, stick ? "play-stick-bg" : "play-bg");
    emojiInfo_ = UIInfo::infoWithData(*data, stick ? "play-stick-matchman" : "play-jump-ball");
    scoreInfo_ = UIInfo::infoWithData(*data, "play-jump-score");
    for (std::size_t i = 0; i < blockInfo_.size(); ++i)
        blockInfo_[i] = UIInfo::infoWithData(*data, fmt::format("play-jump-block{}", i + 1));
    blockSupportInfo_ = UIInfo::infoWithData(*data, "play-jump-bottom");
    blockNailInfo_ = UIInfo::infoWithData(*data, "play-jump-nail");
    tipInfo_ = UIInfo::infoWithData(*data, "play-jump-tips");
    fasterInfo_ = UIInfo::infoWithData(*data, "play-jump-faster");
    darkShadeInfo_ = UIInfo::infoWithData(*data, "play-jump-dark-shade");
    // The stick skin swaps only the picture names of the obstacles; their frames, and so their
    // reach, stay as in the ball skin.
    if (stick) {
        for (const auto& info : blockInfo_)
            if (info) info->setImageName(std::string("emoji-jump-stick-traps2-windmill.png"));
        if (blockSupportInfo_) blockSupportInfo_->setImageName(std::string("emoji-jump-stick-traps2.png"));
    }
    // Comes after the renaming above, because the right-hand record is a copy and would otherwise
    // keep the old picture.
    if (blockInfo_[0] && blockSupportInfo_) {
        // Stick frames are relative to their bar: the long stick sits on the bar's middle line.
        CGRect rect = blockInfo_[0]->imageRect();
        // For a bar 30 high and a stick 150 high this gives 15 - 75 = -60, so the stick stands out
        // 60 above and below the bar.
        rect.origin.y = blockSupportInfo_->imageRect().size.height / 2 - rect.size.height / 2;
        blockInfo_[0]->setImageRect(rect);
        // The same stick mirrored inside its bar.
        blockInfoOfRight_ = blockInfo_[0]->copy();
        // For a bar 40 wide and a stick from -60 to 80, the mirrored x is 40 - 80 = -40 and the
        // stick runs from -40 to 100.
        rect.origin.x = blockSupportInfo_->imageRect().size.width - (rect.origin.x + rect.size.width);
        blockInfoOfRight_->setImageRect(rect);
    }
    if (blockSupportInfo_) {
        // One record value serves as both the first height and the spacing. With 300, levels 0, 1
        // and 2 lie at 300, 600 and 900.
        firstLevelHeight_ = blockSupportInfo_->imageAdditionalInfo1();
        levelYInterval_ = blockSupportInfo_->imageAdditionalInfo1();
    }
}

// Puts the class's custom pictures over the layout's, after the skin has made its choice, so a
// custom picture wins over the stick skin too. The long block is passed twice because the
// right-hand stick has a record of its own.
void VovAzarScene::changeBGAndEmojiAndBlockInfo() {
    const auto& look = vovAzarClassLook();
    auto pass = [](const ConstInfo& custom, Info& target) {
        if (custom->imageName() && target) renameRecord(target, custom->imageName());
    };
    pass(look.bg, bgInfo_);
    pass(look.emoji, emojiInfo_);
    pass(look.longBlock, blockInfo_[0]);
    pass(look.longBlock, blockInfoOfRight_);
    pass(look.shortBlock, blockInfo_[1]);
    pass(look.blockNail, blockNailInfo_);
}

void VovAzarScene::didMoveToView(const std::shared_ptr<SKView>& view) {
    BasePlayScene::didMoveToView(view);
    // Built once: a scene shown again (after a screen over it) keeps its world.
    if (worldNode_) return;
    // Goes first, since sprites take their picture from the records when they are made.
    changeBGAndEmojiAndBlockInfo();
    worldNode_ = SKShapeNode::shapeNodeWithRect(CGRectMake(0, 0, size().width, size().height));
    worldNode_->setStrokeColor(UIColor::clearColor());
    addChild(worldNode_);
    drawBackground();
    drawContent();
    drawHead();
    initPhysics();
}

void VovAzarScene::drawBackground() {
    setBackgroundColor(UIColor::blackColor());
    // Hung in the world node and not in the block layer, so the background stands still while the
    // obstacles scroll.
    SKSpriteNodeGame::spriteNodeWithInfo(bgInfo_, worldNode_);
}

void VovAzarScene::drawContent() {
    // The layer the camera moves. Obstacles and emoji share it, so the emoji's own y can be
    // compared directly with levelHeight whatever the scroll.
    blockLayer_ = std::make_shared<SKNode>();
    worldNode_->addChild(blockLayer_);
    tip_ = SKSpriteNodeGame::spriteNodeWithInfo(tipInfo_, worldNode_);
    if (tip_) tip_->setZPosition(kVovAzarTipZ);
    emoji_ = SKSpriteNodeGame::spriteNodeWithInfo(emojiInfo_, blockLayer_, long(size().height));
    if (emoji_) {
        emoji_->setZPosition(kVovAzarEmojiZ);
        // An emoji 44 wide gets a radius of 44 * 0.5 * 100 / 110 = 20, so a graze of the outermost
        // 2 points doesn't end the run.
        auto body = SKPhysicsBody::bodyWithCircleOfRadius(emoji_->size().width * 0.5 * kVovAzarBodyShrink);
        // It rests where its record put it until the first touch, and passes through everything.
        body->setDynamic(false);
        body->setCategoryBitMask(0);
        body->setCollisionBitMask(0);
        // This mask alone makes the engine report the emoji touching an obstacle: the obstacles
        // ask for no contacts and nothing here collides.
        body->setContactTestBitMask(kBlockCategory);
        body->setAllowsRotation(false);
        body->setLinearDamping(0);
        body->setAngularDamping(0);
        body->setFriction(0);
        body->setRestitution(0);
        body->setDensity(1);
        // Set after the density, because the two are tied through the body's area and the one set
        // last holds.
        body->setMass(kVovAzarEmojiMass);
        emoji_->setPhysicsBody(body);
    } else {
        TLOG_ERROR("[VovAzarScene] No emoji record in {}", kLayoutName);
    }
    // The score is 0 here, so this is level 0; from then on update draws each following level.
    drawBlockForLevel(score());
    if (mode_ == 3) drawDarkWindow();
    if (mode_ == 4) drawBlink();
}

void VovAzarScene::drawHead() {
    scoreLabel_ =
        SKLabelNodeGame::labelNodeWithInfo(scoreInfo_, fmt::format("{}", score()), shared_from_this());
    if (scoreLabel_) {
        scoreLabel_->setFontName(fontName());
        scoreLabel_->setZPosition(kVovAzarLabelZ);
    }
    if (mode_ != 2 || !scoreInfo_) return;
    // The countdown sits just below the score, at two thirds of its size.
    auto timeInfo = scoreInfo_->copy();
    CGRect rect = timeInfo->imageRect();
    // Record y counts downward. A score record 60 high puts the countdown 72 lower and makes it 40
    // high.
    rect.origin.y += rect.size.height * 1.2;
    rect.size.height *= 2.0 / 3.0;
    timeInfo->setImageRect(rect);
    timeLabel_ = SKLabelNodeGame::labelNodeWithInfo(
        timeInfo, fmt::format("Time Left: {}", vovAzarSecondsShown(timeLeft_)), shared_from_this());
    if (timeLabel_) {
        timeLabel_->setFontName(fontName());
        timeLabel_->setZPosition(kVovAzarLabelZ);
    }
}

void VovAzarScene::initPhysics() {
    gravityStrength_ = 7.2;
    // With speed and gravity both 1.6 times as large, the jump height, speed² / (2 * gravity),
    // grows by 2.56 / 1.6 = 1.6, while the time to the top, speed / gravity, stays the same.
    if (UIDeviceHardware::isPad()) gravityStrength_ *= kVovAzarPadFactor;
    setPhysicsBody(SKPhysicsBody::bodyWithEdgeLoopFromRect(frame()));
    physicsWorld().setContactDelegate(self());
    physicsWorld().setGravity(CGVector{0, -gravityStrength_});
}

// A cycle of four seconds: fading out, hidden, fading in and visible, one second each. Only the
// picture fades; the body goes on flying and touching obstacles.
void VovAzarScene::drawBlink() {
    if (!emoji_) return;
    emoji_->runAction(SKAction::repeatActionForever(
        SKAction::sequence({SKAction::fadeOutWithDuration(1), SKAction::waitForDuration(1),
                            SKAction::fadeInWithDuration(1), SKAction::waitForDuration(1)})));
}

// Shows the world only through a window around the emoji. The crop node draws its children where
// the opaque mask is, and the shade picture of the same size lies over that window. Both start at
// the emoji and are moved along by didSimulatePhysics.
void VovAzarScene::drawDarkWindow() {
    if (!emoji_ || !darkShadeInfo_) return;
    const CGPoint c = convertPointFromNode(emoji_->position(), *blockLayer_);
    upMask_ = SKSpriteNodeGame::spriteNodeWithInfo(darkShadeInfo_, worldNode_);
    if (upMask_) {
        upMask_->setPosition(c);
        upMask_->setZPosition(kVovAzarTipZ);
    }
    mask_ = SKSpriteNode::spriteNodeWithColor(UIColor::whiteColor(), darkShadeInfo_->imageRect().size);
    mask_->setPosition(c);
    cropNode_ = SKCropNode::cropNode();
    // A node can have only one parent, so the world has to leave the scene before it joins the
    // crop node.
    worldNode_->removeFromParent();
    cropNode_->addChild(worldNode_);
    cropNode_->setMaskNode(mask_);
    addChild(cropNode_);
}

// Runs after the physics step, when the emoji has its final place for the frame; following it any
// earlier would leave the window a frame behind. Without a mask, as in the other modes, there is
// nothing to move.
void VovAzarScene::didSimulatePhysics() {
    if (!mask_ || !emoji_ || !blockLayer_) return;
    const CGPoint c = convertPointFromNode(emoji_->position(), *blockLayer_);
    mask_->setPosition(c);
    if (upMask_) upMask_->setPosition(c);
}

// ---- Play

void VovAzarScene::touchesBegan(const SKTouchSet& /*touches*/) {
    if (runEnded() || !emoji_) return;
    // Starts the camera and, in mode 2, the countdown; until the first touch both stand still.
    gameStarted_ = true;
    // The tip doubles as the mark of the first touch: once it is gone, later touches don't start a
    // second fly animation.
    if (tip_) {
        if (skinType_ == 1) emoji_->runAction(SKAction::repeatActionForever(flyAction()));
        tip_->removeFromParent();
        tip_ = nullptr;
    }
    playSound(BaseGameSetSharedObject::instance()->jumpSoundAction());
    const auto& body = emoji_->physicsBody();
    if (!body) return;
    // A falling emoji stops first; a rising one keeps its speed.
    if (body->velocity().dy < 0) body->setVelocity(CGVector{0, 0});
    // Must come before the impulse, since a body that isn't dynamic doesn't react to one.
    body->setDynamic(true);
    // The mass cancels out, leaving a push of gravity * 30000, or 216000 at the phone's 7.2.
    // didEvaluateActions cuts the speed to the limit before the next physics step, so a touch
    // while rising gives the same full speed as one from rest.
    body->applyImpulse(CGVector{0, body->mass() * gravityStrength_ * kVovAzarJumpImpulse});
}

// The frames go up and back without repeating 0 or 3 at the ends, so the loop runs on smoothly
// from 1 to 0.
std::shared_ptr<SKAction> VovAzarScene::flyAction() {
    std::vector<std::shared_ptr<SKTexture>> frames;
    for (int frame : {0, 1, 2, 3, 2, 1})
        frames.push_back(SKTexture::textureWithImageNamed(fmt::format("emoji-jump-stick-fly{}.png", frame)));
    return SKAction::animateWithTextures(std::move(frames), kVovAzarFlyFrame);
}

// Called between the actions and the physics step, so the huge speed from a touch is cut down
// before it can move the emoji. Falling is limited in the same way, and the sideways speed is set
// to zero whenever the limit applies.
void VovAzarScene::didEvaluateActions() {
    if (!emoji_ || !emoji_->physicsBody()) return;
    const auto& body = emoji_->physicsBody();
    const CGVector v = body->velocity();
    if (v.dy > emojiMaxSpeed_)
        body->setVelocity(CGVector{0, emojiMaxSpeed_});
    else if (v.dy < -emojiMaxSpeed_)
        body->setVelocity(CGVector{0, -emojiMaxSpeed_});
}

// The block layer's y goes negative as the view climbs: an emoji at 1000 in a layer at -600 is
// seen at height 400.
double VovAzarScene::emojiHeightInScene() const {
    if (!emoji_ || !blockLayer_) return 0;
    return emoji_->position().y + blockLayer_->position().y;
}

// The step is a share of the remaining distance per frame. An emoji 100 above the middle moves the
// layer down by 10, then by 9 if it stays put, so the camera eases in. Below the middle nothing
// moves, so a falling emoji can drop out of view.
void VovAzarScene::adjustPosition() {
    if (!blockLayer_) return;
    const double d = size().height / 2 - emojiHeightInScene();
    // The camera only ever moves down the world.
    if (d < 0) {
        const CGPoint p = blockLayer_->position();
        blockLayer_->setPosition(CGPointMake(p.x, p.y + kVovAzarCameraStep * d));
    }
}

double VovAzarScene::levelHeight(std::int64_t level) const {
    return firstLevelHeight_ + double(level) * levelYInterval_;
}

// The score is also the number of the next level to pass. Raising it moves the mark up at once, so
// falling back and climbing past the same obstacle again scores nothing.
bool VovAzarScene::emojiPassLevel() const {
    return emoji_ && emoji_->position().y >= levelHeight(score());
}

// Two ways to fall: a full emoji height below the visible edge, or under a third of its height
// above the world's floor. At a height of 60 these are -60 on screen and 20 in the layer. The
// second also applies before the first touch, so the emoji's record must place it above that line.
bool VovAzarScene::emojiFallOff() const {
    if (!emoji_) return false;
    const double height = emoji_->size().height;
    return emojiHeightInScene() < -height || emoji_->position().y < height / 3;
}

void VovAzarScene::update(double currentTime) {
    // Zero stands for no earlier frame, so the first step, and the first after a stay in the
    // background, counts as 0 s.
    if (lastUpdateTime_ == 0) lastUpdateTime_ = currentTime;
    const double dt = currentTime - lastUpdateTime_;
    lastUpdateTime_ = currentTime;
    if (gameStarted_ && !runEnded()) adjustPosition();

    if (emojiPassLevel()) {
        if (!runEnded()) {
            // Raised before the next obstacle is drawn, so that obstacle gets the place and speed
            // of the new level. At score 8 the faster period already applies to the obstacle drawn
            // together with the prompt.
            setScore(score() + 1);
            if (scoreLabel_) {
                scoreLabel_->setText(fmt::format("{}", score()));
                TavikAction::struggle(scoreLabel_);
            }
            playSound(BaseGameSetSharedObject::instance()->getSoundAction());
            drawBlockForLevel(score());
            if (score() % levelForFasten_ == 0) onFasterLevel();
        }
    } else if (emojiFallOff()) {
        // Can be reached on many frames while the emoji drops away; onGameOver acts only on the
        // first.
        onGameOver();
    }
    if (mode_ == 2 && gameStarted_) countDown(dt);
}

void VovAzarScene::countDown(double dt) {
    // Tested before the subtraction, so the run ends on the frame after the time has run out.
    if (timeLeft_ <= 0) {
        onGameOver();
        return;
    }
    if (inBackground_) return;
    timeLeft_ -= dt;
    accuDeltaTime_ += dt;
    if (accuDeltaTime_ < 1) return;
    // Taking off one second instead of clearing keeps the fraction, so the label's rhythm doesn't
    // drift. The text comes from timeLeft_ itself and stays right even if a long frame covers more
    // than a second.
    accuDeltaTime_ -= 1;
    if (!timeLabel_) return;
    timeLabel_->setText(fmt::format("Time Left: {}", vovAzarSecondsShown(timeLeft_)));
    if (timeLeft_ < kVovAzarHurrySeconds) {
        TavikAction::struggle(timeLabel_);
        timeLabel_->setFontColor(UIColor::redColor());
    }
}

void VovAzarScene::enterBackground() {
    inBackground_ = true;
    // Makes the next update start from a zero step, so the time spent away isn't taken off the
    // countdown.
    lastUpdateTime_ = 0;
}

void VovAzarScene::enterForeground() {
    inBackground_ = false;
}

double VovAzarScene::duraionForLevel(std::int64_t level, const DurationRange& range) const {
    const double top = mode_ == 0 ? range[1] : range[2];
    // The integer division makes the speed rise in steps of eight levels. The door in mode 0 runs
    // from 1.5 down to 0.75: at level 20 two steps are done, giving 1.5 - 0.75 / 6 * 2 = 1.25 s.
    // After six steps the line below holds it at the minimum.
    const double d = top - (top - range[0]) / double(durationRank_) * double(level / levelForFasten_);
    return std::max(d, range[0]);
}

void VovAzarScene::onFasterLevel() {
    const std::string text = Bundle::mainBundle().localizedString(kFasterPromptKey, "", kVovAzarStringsTable);
    auto prompt = SKLabelNodeGame::labelNodeWithInfo(fasterInfo_, text, shared_from_this());
    if (!prompt) return;
    prompt->setFontName(fontName());
    prompt->setFontSize(prompt->fontSize() * kVovAzarPromptFontScale);
    prompt->setZPosition(kVovAzarLabelZ);
    const CGPoint p = prompt->position();
    auto rise = SKTMoveEffect::effectWithNode(prompt, kVovAzarPromptDuration, p,
                                              CGPointMake(p.x, p.y + fasterInfo_->imageRect().size.height));
    // This curve shoots a little past the end point and settles back while the text fades; the
    // prompt then removes itself.
    rise->setTimingFunction(EaseBackOut);
    prompt->runAction(SKAction::sequence(
        {SKAction::group({SKActionSKTExtras::actionWithEffect(rise),
                          SKAction::fadeAlphaTo(kVovAzarPromptAlpha, kVovAzarPromptDuration)}),
         SKAction::removeFromParent()}));
}

void VovAzarScene::didBeginContact(const std::shared_ptr<SKPhysicsContact>& contact) {
    if (!contact || !contact->bodyA() || !contact->bodyB() || !emoji_) return;
    const auto& emojiBody = emoji_->physicsBody();
    // The emoji may be either body of the pair, so both orders are tried below.
    const auto& a = contact->bodyA();
    const auto& b = contact->bodyB();
    // The scene's edge loop carries every category bit: only an obstacle's exact category counts.
    if ((a == emojiBody && b->categoryBitMask() == kBlockCategory) ||
        (b == emojiBody && a->categoryBitMask() == kBlockCategory))
        onGameOver();
}

void VovAzarScene::onGameOver() {
    // Contact, fall and countdown can all report the end, even within one frame; only the first
    // gets past this line, so the closing runs and the game is counted once.
    if (!endRun()) return;
    auto shared = BaseGameSetSharedObject::instance();
    if (emoji_) {
        // Ends the flying and blinking, and has to come before the hang action below or it would
        // cancel that too.
        emoji_->removeAllActions();
        if (const auto& body = emoji_->physicsBody()) {
            body->setVelocity(CGVector{0, 0});
            // Frozen with no speed left, so the later drop starts from rest.
            body->setDynamic(false);
        }
        // It hangs a moment, then drops through everything.
        emoji_->runAction(SKAction::sequence({SKAction::waitForDuration(kVovAzarHangTime),
                                              SKAction::runBlock(weakly(emoji_, [](SKSpriteNode& emoji) {
                                                  if (emoji.physicsBody())
                                                      emoji.physicsBody()->setDynamic(true);
                                              }))}));
    }

    // The backdrop goes in before the shake starts, as the moving view uncovers what lies behind
    // it. The scene is held weakly because it runs this action itself.
    auto shake = SKAction::runBlock(weakly(self(), [](VovAzarScene& scene) {
        if (auto view = scene.view()) {
            scene.showShakeBackdrop(*view);
            UIViewAction::horizontalShake(view, kVovAzarShakeDistance, kVovAzarShakeDuration,
                                          kVovAzarShakeCount);
        }
    }));
    // The shake block ends at once, so the wait gives the group its second. A group lasts as long
    // as its longest member, so a longer sound puts off the over scene.
    std::vector<std::shared_ptr<SKAction>> closing{
        SKAction::group({shake, SKAction::waitForDuration(kVovAzarOverDelay)})};
    // Run by the scene itself, not through playSound: heard whatever the sound switch says.
    if (auto dead = shared->deadSoundAction()) closing.insert(closing.begin(), dead);
    runAction(SKAction::sequence(
        {SKAction::group(std::move(closing)), SKAction::runBlock(weakly(self(), [](VovAzarScene& scene) {
             if (auto view = scene.view()) view->layer().removeAllAnimations();
             scene.removeShakeBackdrop();
             scene.gameOver();
             if (scene.emoji_) scene.emoji_->removeAllActions();
         }))}));
    // Counted at the moment the run ends, not when the over scene comes.
    shared->setGamePlayedCount(shared->gamePlayedCount() + 1);
}

void VovAzarScene::showShakeBackdrop(UIView& view) {
    // The dark window's world lies on the scene's black: black is its backdrop already.
    auto host = view.superview();
    if (!host || cropNode_ || !bgInfo_ || !bgInfo_->imageName()) return;
    // Leaves at most one backdrop in the host view.
    removeShakeBackdrop();
    const CGRect rect = bgInfo_->imageRect();
    const CGPoint origin = view.frame().origin;
    // The record's rectangle is relative to the scene's view, while the backdrop hangs in the
    // view's parent, so it is shifted by the view's origin.
    shakeBackdrop_ = UIImageView::create(CGRectOffset(rect, origin.x, origin.y));
    shakeBackdrop_->setImage(UIImage::imageNamed(*bgInfo_->imageName()));
    shakeBackdrop_->setContentMode(UIViewContentMode::ScaleToFill);
    shakeBackdrop_->setUserInteractionEnabled(false);
    host->insertSubviewBelow(shakeBackdrop_, view.shared_from_this());
}

// May be called with no backdrop present, as showShakeBackdrop and the closing step both do.
void VovAzarScene::removeShakeBackdrop() {
    if (shakeBackdrop_) shakeBackdrop_->removeFromSuperview();
    shakeBackdrop_.reset();
}

// Reached from the closing step of onGameOver, once the shake and the dead sound are over. The
// best score is kept before the over scene is asked for.
void VovAzarScene::gameOver() {
    keepBestScore();
    showOverSceneAfter();
}
