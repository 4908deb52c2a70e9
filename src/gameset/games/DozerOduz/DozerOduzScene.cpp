/*
 * Runs a one-touch endless runner: a figure stays at one x while ground, scenery and obstacles
 * slide left past it. Setup takes the scene's size from the layout, picks a character, decodes its
 * records and only then builds the nodes, since the drawing methods read the decoded records. A
 * touch starts the run and jumps; update then spawns and removes obstacles and scenery and
 * recycles the ground tiles. Physics contacts decide the rest: meeting the floor ends a jump and
 * scores the obstacles passed, meeting an obstacle ends the run. The flags gameStart_, gameOver_
 * and inJump_ and the clock currentTime_ tie these callbacks together.
 */
#include "gameset/games/DozerOduz/DozerOduzScene.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <fmt/format.h>

#include "engine/Probability.h"
#include "engine/SKLabelNode+Game.h"
#include "engine/SKSpriteNode+Game.h"
#include "engine/TavikPhysics.h"
#include "foundation/UIImage+Tavik.h"
#include "foundation/UIInfo.h"
#include "gameset/BaseGameSetSharedObject.h"
#include "gameset/games/DozerOduz/DozerOduzConfig.h"
#include "platform/core/Log.h"
#include "platform/core/Weakly.h"
#include "platform/graphics/UIImage.h"
#include "platform/sprite/SKAction.h"
#include "platform/sprite/SKLabelNode.h"
#include "platform/sprite/SKPhysicsBody.h"
#include "platform/sprite/SKPhysicsContact.h"
#include "platform/sprite/SKPhysicsWorld.h"
#include "platform/sprite/SKShapeNode.h"
#include "platform/sprite/SKSpriteNode.h"
#include "platform/sprite/SKTexture.h"
#include "platform/sprite/SKTouch.h"
#include "platform/sprite/SKView.h"

namespace {

// Seconds per frame of each pose's animation.
constexpr double kDozerOduzStandbyFrameTime = 0.5;
// A jump pose of three frames repeats every 0.45 seconds.
constexpr double kDozerOduzJumpFrameTime = 0.15;
// Eight running frames make a cycle of 0.64 seconds.
constexpr double kDozerOduzRunFrameTime = 0.08;
// The figure's body is this share of its collision rectangle, so that a pixel of overlap does not kill.
constexpr double kDozerOduzBodyShare = 0.9;
// Obstacles cross the scene at their record's width times this, per second.
constexpr double kDozerOduzSpeedPerWidth = 20;
// Scenery crosses the scene at this speed (points per second), with the tiles.
constexpr double kDozerOduzOrnamentSpeed = 200;
// The first obstacle group comes this many crossing times after the start.
constexpr double kDozerOduzFirstBarrierDelay = 1.5;
// Neighbouring background tiles overlap by this much (points), so no seam shows between them.
constexpr double kDozerOduzTileOverlap = 2;
// The blink before the over scene: shown, hidden, this long each, this many times.
constexpr double kDozerOduzBlinkTime = 0.2;
// Three blinks of 0.2 seconds shown and 0.2 hidden delay the over scene by 1.2 seconds.
constexpr std::size_t kDozerOduzBlinks = 3;
// The cloud flies at this share of its record's height above the ground, drawn anew for each cloud.
constexpr double kDozerOduzCloudLow = 0.75;
constexpr double kDozerOduzCloudHigh = 0.95;

const char* const kDozerOduzSoundOn = "SOUND ON";
const char* const kDozerOduzSoundOff = "SOUND OFF";

// The move is relative and lasts one second, so repeating it gives a steady speed in points per
// second.
std::shared_ptr<SKAction> dozerOduzMoveLeftForever(double speed) {
    return SKAction::repeatActionForever(SKAction::moveByX(CGFloat(-speed), 0, 1));
}

// The y of a record's centre in a parent of that height, y up.
CGFloat dozerOduzCentreY(const UIInfo& info, CGFloat parentHeight) {
    // Layout records count y downwards and the scene counts it upwards: a centre at 300 in a
    // parent 400 high comes out at 100.
    return parentHeight - CGRectGetMidY(info.imageRect());
}

// Anything but an array gives an empty list, which animateTextures later turns into a plain pause.
std::vector<std::string> dozerOduzStrings(const Value& list) {
    std::vector<std::string> strings;
    if (!list.isArray()) return strings;
    for (const Value& v : list.array())
        strings.push_back(v.asString());
    return strings;
}

} // namespace

// ---- The spacing distribution

double DozerOduzScene::getY(double x) {
    // Maps -1..1 onto -0.5..0.5, rising fastest at 0. Used as a cumulative curve, it makes values
    // near 0 the likeliest.
    return std::sin(x * std::numbers::pi / 2) / 2;
}

// The inverse of getY, but only for x within -1..1; a y beyond ±0.5 would make asin return NaN.
double DozerOduzScene::getX(double y) {
    return std::asin(2 * y) / (std::numbers::pi / 2);
}

double DozerOduzScene::floatWithMin(double a, double b) {
    const double y = Probability::randomFloatWithMin(getY(a - 1), getY(b - 1));
    return getX(y) + 1;
}

// ---- Building

CGRect DozerOduzScene::sceneFrame() {
    // A zero rectangle stands for a missing layout or record; initWithSize tests for it.
    auto data = BaseGameSetSharedObject::instance()->resources(kLayoutName);
    if (!data) return CGRectZero;
    auto info = UIInfo::infoWithData(*data, "play-bg");
    return info ? info->imageRect() : CGRectZero;
}

bool DozerOduzScene::initWithSize(CGSize size) {
    CGSize own = sceneFrame().size;
    if (own.width <= 0 || own.height <= 0) {
        TLOG_ERROR("[DozerOduz] No \"play-bg\" record: the scene keeps the size it was given");
        own = size;
    }
    // The base gets the layout's size rather than the caller's, because every record is placed in
    // those coordinates. AspectFit then scales the scene to the view.
    if (!BasePlayScene::initWithSize(own)) return false;
    setScaleMode(SKSceneScaleMode::AspectFit);
    takeSoundSettings(false);
    setType(kGameSetGameTypeDozerOduz);
    setScore(0);
    setFontName(kFontName);

    currentCharacterIndex_ = Probability::randomInteger(DozerOduzConfig::kCharacterCount);
    // Must be set before decodeUI, which reads the chosen character through it. The table is
    // static, so the pointer stays valid.
    characterData_ = &DozerOduzConfig::data().at(std::size_t(currentCharacterIndex_));
    decodeUI();

    // Sewers move at this speed too, although it comes from the weapon's width. A weapon 20 points
    // wide gives 400 points per second, and a scene 600 wide is then crossed in 1.5 seconds.
    barrierSpeed_ = weaponInfo_ ? weaponInfo_->imageRect().size.width * kDozerOduzSpeedPerWidth : 0;
    nextBarrierTime_ = 0;
    nextOrnamentTime_ = 0;
    // Without a weapon record no obstacle moves, and none is ever due.
    lifeTimeForBarrier_ = barrierSpeed_ > 0 ? this->size().width / barrierSpeed_ : HUGE_VAL;
    lifeTimeForOrnament_ = this->size().width / kDozerOduzOrnamentSpeed;

    // Needs the base scene's final size, because the edge loop is made from frame().
    initPhysics();
    drawBackground();
    drawContent();
    drawHead();
    drawBottom();
    return true;
}

// Reads the records for the current character. changeCharacter calls it again, so it overwrites
// what the previous character left. It also needs size(), for the floor.
void DozerOduzScene::decodeUI() {
    auto data = BaseGameSetSharedObject::instance()->resources(kLayoutName);
    if (!data) {
        TLOG_ERROR("[DozerOduz] No layout resource: {}", kLayoutName);
        return;
    }
    const Value& character = characterData();
    singleBGInfo_ = getInfoFromResources(*data, character["scene"]);

    bgInfo_ = UIInfo::infoWithData(*data, "play-bg");
    soundInfo_ = UIInfo::infoWithData(*data, "sound");
    scoreInfo_ = UIInfo::infoWithData(*data, "score");
    scoreNumInfo_ = UIInfo::infoWithData(*data, "score-num");
    playTextInfo_ = UIInfo::infoWithData(*data, "play-text");
    playBGInfo_ = UIInfo::infoWithData(*data, "play-button-bg");
    overTextInfo_ = UIInfo::infoWithData(*data, "over-text");
    restartInfo_ = UIInfo::infoWithData(*data, "restart");
    // Only these two backgrounds become sprites in prepareForPlay; the text records around them
    // feed labels and need no texture.
    setTextureForInfo(playBGInfo_);
    setTextureForInfo(restartInfo_);

    // Standing needs no contact outputs: drawMan uses the overload that takes the whole frame.
    decodePose(*data, character["standby"], manStandByInfo_, manStandByImageNames_, nullptr, nullptr);
    decodePose(*data, character["run"], manRunInfo_, manRunImageNames_, &manRunContactAreaCenter_,
               &manRunContactAreaSize_);
    decodePose(*data, character["jump"], manJumpInfo_, manJumpImageNames_, &manJumpContactAreaCenter_,
               &manJumpContactAreaSize_);

    weaponInfo_ = getInfoFromResources(*data, character["weapon"]);
    sewerInfo_ = getInfoFromResources(*data, character["sewer"]);
    maxWeaponNum_ = character["weapon"]["max_num"].asInt();
    maxSewerNum_ = character["sewer"]["max_num"].asInt();

    // The order of the table is kept, as drawOrnament relies on the cloud being at index 0.
    ornamentInfos_.clear();
    if (character["others"].isArray()) {
        for (const Value& entry : character["others"].array())
            if (auto info = getInfoFromResources(*data, entry)) ornamentInfos_.push_back(std::move(info));
    }

    // The floor: from the stand-by figure's feet to the bottom of the scene.
    const CGFloat floorY = manStandByInfo_ ? CGRectGetMaxY(manStandByInfo_->imageRect()) : 0;
    floorInfo_ = std::make_shared<UIInfo>();
    // In layout coordinates: with the feet at 300 in a scene 400 high, the floor is the lowest 100
    // points. It is drawn clear and serves only to carry a physics body.
    floorInfo_->setImageRect(CGRectMake(0, floorY, size().width - 2, size().height - floorY));
    floorInfo_->setColor(UIColor::clearColor());
}

// Fills one pose's record, frame names and, when both outputs are given, its collision rectangle
// relative to the centre of the frame, y up. Without a contact area the rectangle is the whole
// frame, centred; without a record it is empty.
void DozerOduzScene::decodePose(const Value& data, const Value& part, Info& info,
                                std::vector<std::string>& imageNames, CGPoint* contactCenter,
                                CGSize* contactSize) {
    imageNames = dozerOduzStrings(part["images"]);
    info = UIInfo::infoWithData(data, part["resource_name"].asString());
    setTextureForInfo(info);
    if (!contactCenter || !contactSize) return;
    *contactCenter = CGPointZero;
    *contactSize = info ? info->imageRect().size : CGSizeZero;
    if (!info || !part.contains("contact_area_resource_name")) return;
    auto area = UIInfo::infoWithData(data, part["contact_area_resource_name"].asString());
    if (!area) return;
    // The area is given in the frame's own coordinates: origin at its top left, y down.
    const CGRect r = area->imageRect();
    // For a frame of 60 by 80 and an area at (10, 20) sized 30 by 50, the area's middle is (25,
    // 45), so the centre becomes (-5, -5).
    const CGSize frame = info->imageRect().size;
    *contactCenter = CGPointMake(CGRectGetMidX(r) - frame.width / 2, -(CGRectGetMidY(r) - frame.height / 2));
    *contactSize = r.size;
}

TavikScene::Info DozerOduzScene::getInfoFromResources(const Value& data, const Value& entry) {
    auto info = UIInfo::infoWithData(data, entry["resource_name"].asString());
    if (!info) return nullptr;
    // The name has to be replaced before the texture is made, since setTextureForInfo loads
    // whatever name the record holds.
    if (entry.contains("image")) info->setImageName(entry["image"].asString());
    setTextureForInfo(info);
    return info;
}

// A failed load stores a null texture; addBarrier checks for that and finds another shape.
void DozerOduzScene::setTextureForInfo(const Info& info) {
    if (!info) return;
    auto texture = textureOfImageNamed(info->imageName(), info->imageRect().size);
    // Nearest filtering keeps the pixels hard-edged when the sprite is enlarged.
    if (texture) texture->setFilteringMode(SKTextureFilteringMode::Nearest);
    info->setTexture(std::move(texture));
}

std::shared_ptr<SKTexture> DozerOduzScene::textureOfImageNamed(const std::optional<std::string>& name,
                                                               CGSize size) {
    if (!name || name->empty()) {
        TLOG_INFO("UIInfo.imageName is null...");
        return nullptr;
    }
    auto image = UIImage::imageNamed(*name);
    if (!image) {
        TLOG_ERROR("[DozerOduz] No image named {}", *name);
        return nullptr;
    }
    // Pixel art stays at its own size and is enlarged when drawn.
    return SKTexture::textureWithImage(UIImageTavik::scaleToFixSize(image, size, true, false));
}

// Gravity is derived from the jump's height and duration, and jump() derives its impulse from this
// gravity and the same duration, so the two must change together.
void DozerOduzScene::initPhysics() {
    gravity_ = TavikPhysics::gravityForHeight(kJumpHeight, kJumpDuration);
    auto edge = SKPhysicsBody::bodyWithEdgeLoopFromRect(frame());
    edge->setCategoryBitMask(kEdgeCategory);
    setPhysicsBody(edge);
    // Contacts reach didBeginContact only through this delegate.
    physicsWorld().setContactDelegate(self());
    physicsWorld().setGravity(CGVector{0, -gravity_});
}

void DozerOduzScene::drawBackground() {
    if (!singleBGInfo_) return;
    const CGFloat w = singleBGInfo_->imageRect().size.width;
    // Each further tile advances by the width less the overlap; at or below the overlap that step
    // would be zero or negative and the count below meaningless.
    if (w <= kDozerOduzTileOverlap) {
        TLOG_ERROR("[DozerOduz] A background tile {} points wide cannot cover the scene", w);
        return;
    }
    // One tile more than the width needs. For a scene of 600 and tiles of 302 the step is 300, so
    // ceil(599 / 300) + 1 = 3 tiles reach to 902, and once the first has slid out by 302 the row
    // still ends at 600.
    const auto n = std::int64_t(std::ceil((size().width - 1) / (w - kDozerOduzTileOverlap))) + 1;
    for (std::int64_t i = 0; i < n; ++i) {
        // Each tile shifts a copy, because the shared record's own rectangle is the starting point
        // for the next one.
        auto info = singleBGInfo_->copy();
        CGRect rect = info->imageRect();
        rect.origin.x += CGFloat(i) * (w - kDozerOduzTileOverlap);
        info->setImageRect(rect);
        auto tile = SKSpriteNodeGame::spriteNodeWithInfo(info, shared_from_this());
        if (!tile) continue;
        tile->setName(fmt::format("scene index = {}", i));
        tileScenes_.push_back(std::move(tile));
    }
}

// Scenery and obstacles get separate layers because they move differently: contentLayer_ slides as
// a whole, while barrierLayer_ stays put and each obstacle carries its own action. Obstacle
// positions can therefore be compared directly with the figure's.
void DozerOduzScene::drawContent() {
    contentLayer_ = std::make_shared<SKNode>();
    addChild(contentLayer_);
    barrierLayer_ = std::make_shared<SKNode>();
    addChild(barrierLayer_);
    prepareForPlay(false);

    scoreLabel_ = SKLabelNodeGame::labelNodeWithInfo(scoreInfo_, "HI", shared_from_this());
    if (scoreLabel_) scoreLabel_->setFontName(fontName());
    // Until play starts the score label shows the stored best; it stays 0 when the game type has
    // no name to look it up by. startGame replaces it with the running score.
    std::int64_t best = 0;
    if (auto name = BaseGameSetSharedObject::gameEnglishNameByType(type()))
        best = BaseGameSetSharedObject::instance()->scoreForKey(*name);
    scoreNumLabel_ =
        SKLabelNodeGame::labelNodeWithInfo(scoreNumInfo_, fmt::format("{}", best), shared_from_this());
    if (scoreNumLabel_) scoreNumLabel_->setFontName(fontName());

    floor_ = SKSpriteNodeGame::spriteNodeWithInfo(floorInfo_, shared_from_this());
    if (floor_) {
        auto body = SKPhysicsBody::bodyWithRectangleOfSize(floorInfo_->imageRect().size);
        // A static body is not pulled down by gravity, and zero restitution keeps the figure from
        // bouncing on it.
        body->setDynamic(false);
        body->setRestitution(0);
        body->setCategoryBitMask(kFloorCategory);
        body->setContactTestBitMask(kManCategory);
        floor_->setPhysicsBody(body);
    }
    drawMan();
}

// Builds the sound label, button and caption for either the start or the over screen. startGame
// removes exactly these three nodes.
void DozerOduzScene::prepareForPlay(bool over) {
    const bool soundOn = BaseGameSetSharedObject::instance()->soundEnabled();
    soundLabel_ = SKLabelNodeGame::labelNodeWithInfo(
        soundInfo_, soundOn ? kDozerOduzSoundOn : kDozerOduzSoundOff, shared_from_this());
    if (soundLabel_) soundLabel_->setFontName(fontName());
    gameNode_ = SKSpriteNodeGame::spriteNodeWithInfo(over ? restartInfo_ : playBGInfo_, shared_from_this());
    gameLabel_ = SKLabelNodeGame::labelNodeWithInfo(over ? overTextInfo_ : playTextInfo_,
                                                    over ? "GAME OVER" : "TAP TO PLAY", shared_from_this());
    if (gameLabel_) gameLabel_->setFontName(fontName());
}

void DozerOduzScene::drawMan() {
    man_ = SKSpriteNodeGame::spriteNodeWithInfo(manStandByInfo_, shared_from_this());
    if (!man_) return;
    CGPoint position = man_->position();
    // The floor's top edge lies at the figure's feet, so this starts the frame one point above it.
    position.y += 1;
    man_->setPosition(position);
    manInitPosition_ = position;
    // man_ has to exist by now, because building the pose also gives it its physics body.
    auto standby = animateActionWithPrefix("standby", manStandByImageNames_, kDozerOduzStandbyFrameTime,
                                           manStandByInfo_);
    // Later poses run under the same key, and a new action replaces the one running under its key.
    man_->runAction(SKAction::repeatActionForever(standby), kAnimateActionKey);
}

// Rebuilds the scene in place for a newly drawn character, which may be the same one again. Old
// nodes go first, then the cached records, and only then are decoding and drawing repeated in the
// order initWithSize uses.
void DozerOduzScene::changeCharacter() {
    setScore(0);
    gameStart_ = false;
    gameOver_ = false;
    inJump_ = false;
    for (const auto& tile : tileScenes_) {
        tile->removeAllActions();
        tile->removeFromParent();
    }
    for (const auto& layer : {contentLayer_, barrierLayer_}) {
        if (!layer) continue;
        // Walks a copy of the children, since removing a child changes the layer's own list.
        for (const auto& child : std::vector<std::shared_ptr<SKNode>>(layer->children())) {
            child->removeAllActions();
            child->removeFromParent();
        }
        layer->removeAllActions();
        layer->removeFromParent();
    }
    // Takes what is left directly under the scene, such as the figure and the labels.
    for (const auto& child : std::vector<std::shared_ptr<SKNode>>(children())) {
        child->removeAllActions();
        child->removeFromParent();
    }
    tileScenes_.clear();
    ornamentInfos_.clear();
    // The cache is keyed by pose name alone, and those names are the same for each character; a
    // kept entry would show the old figure's frames.
    textureActions_.clear();
    currentCharacterIndex_ = Probability::randomInteger(DozerOduzConfig::kCharacterCount);
    characterData_ = &DozerOduzConfig::data().at(std::size_t(currentCharacterIndex_));
    decodeUI();
    drawBackground();
    drawContent();
    drawHead();
    drawBottom();
}

// ---- Poses

std::shared_ptr<SKAction> DozerOduzScene::animateActionWithPrefix(const std::string& prefix,
                                                                  const std::vector<std::string>& imageNames,
                                                                  double timePerFrame,
                                                                  const ConstInfo& info) {
    return animateActionWithPrefix(prefix, imageNames, timePerFrame, info, CGPointZero,
                                   info ? info->imageRect().size : CGSizeZero);
}

// Puts the figure into a pose: scales the sprite, gives it a new body and returns the animation
// for the caller to run. Scale and body are renewed on each call, even when the frames come from
// the cache.
std::shared_ptr<SKAction> DozerOduzScene::animateActionWithPrefix(const std::string& prefix,
                                                                  const std::vector<std::string>& imageNames,
                                                                  double timePerFrame, const ConstInfo& info,
                                                                  CGPoint contactCenter, CGSize contactSize) {
    const CGSize pose = info ? info->imageRect().size : CGSizeZero;
    if (man_ && manStandByInfo_) {
        const CGSize standby = manStandByInfo_->imageRect().size;
        if (standby.width > 0 && standby.height > 0) {
            // The sprite was sized from the stand-by record, so other poses are reached by
            // scaling: a run frame 50 wide over a stand-by frame 40 wide gives 1.25.
            man_->setXScale(pose.width / standby.width);
            man_->setYScale(pose.height / standby.height);
        }
        // A fresh body starts at rest and reports its contacts anew, which is why didBeginContact
        // filters floor contacts. A contact size of 40 by 50 gives a body of 36 by 45.
        auto body = SKPhysicsBody::bodyWithRectangleOfSize(
            CGSizeMake(contactSize.width * kDozerOduzBodyShare, contactSize.height * kDozerOduzBodyShare),
            contactCenter);
        body->setDynamic(true);
        body->setAllowsRotation(false);
        // Without damping only gravity and the impulse shape the jump.
        body->setLinearDamping(0);
        body->setAngularDamping(0);
        body->setRestitution(0);
        // A fixed mass keeps the jump the same for every pose; otherwise the physics engine
        // derives mass from the body's area.
        body->setMass(1);
        body->setCategoryBitMask(kManCategory);
        // Obstacles are left out here and appear only in the contact mask, so the figure passes
        // through them and the touch is merely reported.
        body->setCollisionBitMask(kFloorCategory | kEdgeCategory);
        body->setContactTestBitMask(kWeaponCategory | kSewerCategory | kFloorCategory);
        man_->setPhysicsBody(body);
    }
    // The first build of a pose fixes its frames and timing.
    if (auto cached = textureActions_.find(prefix); cached != textureActions_.end()) return cached->second;
    auto animation = animateTextures(imageNames, timePerFrame, pose);
    textureActions_[prefix] = animation;
    return animation;
}

std::shared_ptr<SKAction> DozerOduzScene::animateTextures(const std::vector<std::string>& imageNames,
                                                          double timePerFrame, CGSize size) const {
    std::vector<std::shared_ptr<SKTexture>> textures;
    for (const auto& name : imageNames) {
        auto texture = textureOfImageNamed(name, size);
        // A frame that fails to load is dropped, and the animation runs shorter without it.
        if (!texture) continue;
        texture->setFilteringMode(SKTextureFilteringMode::Nearest);
        textures.push_back(std::move(texture));
    }
    // No frame at all: a pause, so that repeating the pose for ever still takes time.
    if (textures.empty()) return SKAction::waitForDuration(timePerFrame);
    return SKAction::animateWithTextures(std::move(textures), timePerFrame);
}

void DozerOduzScene::addDebugShape(const std::shared_ptr<SKNode>& node, CGPoint center, CGSize size) {
    if (!node) return;
    // The child inherits the node's scale, so sizes are divided by it first: a width of 50 under
    // scale 1.25 is drawn as 40 and appears as 50. A zero scale is taken as 1 to keep the division
    // defined.
    const CGFloat sx = node->xScale() != 0 ? node->xScale() : 1;
    const CGFloat sy = node->yScale() != 0 ? node->yScale() : 1;
    const CGSize scaled = CGSizeMake(size.width / sx, size.height / sy);
    auto shape = SKShapeNode::shapeNodeWithRect(CGRectMake(
        center.x / sx - scaled.width / 2, center.y / sy - scaled.height / 2, scaled.width, scaled.height));
    shape->setStrokeColor(UIColor(1, 0, 0, 0.5));
    shape->setFillColor(UIColor::clearColor());
    shape->setLineWidth(1);
    node->addChild(shape);
}

// ---- Play

void DozerOduzScene::touchesBegan(const SKTouchSet& touches) {
    // After a death touches are ignored here, so a tap during the blink cannot start a new run.
    if (touches.empty() || gameOver_) return;
    const CGPoint point = touches.front()->locationInNode(*this);
    // The sound label answers only while the start screen shows it.
    if (!gameStart_ && soundLabel_ && soundLabel_->parent() &&
        CGRectContainsPoint(soundLabel_->frame(), point)) {
        // Toggles the shared setting and returns, so a tap on the label does not start the game.
        auto shared = BaseGameSetSharedObject::instance();
        shared->setSoundEnabled(!shared->soundEnabled());
        soundLabel_->setText(shared->soundEnabled() ? kDozerOduzSoundOn : kDozerOduzSoundOff);
        return;
    }
    // The touch that starts the run also makes the first jump; its landing is what switches the
    // figure to the running pose.
    if (!gameStart_) startGame();
    jump();
}

void DozerOduzScene::startGame() {
    gameStart_ = true;
    for (const std::shared_ptr<SKNode>& node :
         {std::shared_ptr<SKNode>(soundLabel_), std::shared_ptr<SKNode>(gameLabel_),
          std::shared_ptr<SKNode>(gameNode_)})
        if (node) node->removeFromParent();
    if (scoreLabel_) scoreLabel_->setText("SCORE");
    setScore(0);
    if (scoreNumLabel_) scoreNumLabel_->setText("0");
    // Clears whatever scenery and obstacles a previous run left, before the layers start again.
    contentLayer_->removeAllChildren();
    barrierLayer_->removeAllChildren();
    contentLayer_->runAction(dozerOduzMoveLeftForever(kWorldSpeed));
    for (const auto& tile : tileScenes_)
        tile->runAction(dozerOduzMoveLeftForever(kWorldSpeed));
    // Returns the figure to the spot drawMan recorded.
    if (man_) man_->setPosition(manInitPosition_);
    // With a crossing time of 1.5 seconds the first group comes 2.25 seconds after the last
    // frame's time. An infinite crossing time pushes it out for ever.
    nextBarrierTime_ = currentTime_ + kDozerOduzFirstBarrierDelay * lifeTimeForBarrier_;
}

void DozerOduzScene::jump() {
    if (!man_) return;
    // Undoes what onDead leaves behind: a static body and, after the blink, a hidden figure.
    if (auto body = man_->physicsBody()) body->setDynamic(true);
    man_->setHidden(false);
    // One jump at a time; the flag falls on landing or death.
    if (inJump_) return;
    inJump_ = true;
    jumpStartTime_ = currentTime_;
    // This replaces the figure's body, so the body must be fetched afterwards; an impulse on the
    // earlier one would be lost.
    auto animation =
        animateActionWithPrefix("jump", manJumpImageNames_, kDozerOduzJumpFrameTime, manJumpInfo_,
                                manJumpContactAreaCenter_, manJumpContactAreaSize_);
    man_->runAction(SKAction::repeatActionForever(animation), kAnimateActionKey);
    const auto& body = man_->physicsBody();
    if (!body) return;
    const double impulse = TavikPhysics::impulseForMass(body->mass(), gravity_, kJumpDuration);
    TLOG_INFO("impulse = {}", impulse);
    body->applyImpulse(CGVector{0, impulse});
}

void DozerOduzScene::didBeginContact(const std::shared_ptr<SKPhysicsContact>& contact) {
    const auto& a = contact->bodyA();
    const auto& b = contact->bodyB();
    if (!a || !b) return;
    // The two bodies can arrive in either order, so their categories are joined and compared as a
    // pair.
    const std::uint32_t pair = a->categoryBitMask() | b->categoryBitMask();
    if (pair == (kManCategory | kWeaponCategory) || pair == (kManCategory | kSewerCategory)) {
        // Touching several obstacles of one group must end the run only once; the first contact
        // clears this flag.
        if (!gameStart_) return;
        TLOG_INFO("{}",
                  pair == (kManCategory | kWeaponCategory) ? "shoot by weapon +++" : "sewer in sewer ---");
        inJump_ = false;
        gameStart_ = false;
        onDead();
    } else if (pair == (kManCategory | kFloorCategory)) {
        if (!man_ || !man_->physicsBody()) return;
        const CGFloat velocity = man_->physicsBody()->velocity().dy;
        // The floor met on the way up (a new body at the jump) is no landing.
        if (velocity > 0) return;
        TLOG_INFO("begin man land off... velocity = {}", velocity);
        // Only the end of a jump lands; the body of the new pose meeting the floor again does not.
        if (!inJump_) return;
        inJump_ = false;
        // Landing against an obstacle earns no score and no running pose; the obstacle's own
        // contact decides the outcome.
        if (manTouchesBarrier()) {
            TLOG_INFO("contact with barrier and trap together...");
            return;
        }
        onLandOff();
    }
}

bool DozerOduzScene::manTouchesBarrier() const {
    if (!man_ || !man_->physicsBody()) return false;
    for (const auto& body : man_->physicsBody()->allContactedBodies())
        if (body->categoryBitMask() & (kWeaponCategory | kSewerCategory)) return true;
    return false;
}

// Switches to the running pose and scores the jump by how many obstacles of a single kind passed
// under the figure. didBeginContact has already checked that man_ exists.
void DozerOduzScene::onLandOff() {
    auto animation = animateActionWithPrefix("run", manRunImageNames_, kDozerOduzRunFrameTime, manRunInfo_,
                                             manRunContactAreaCenter_, manRunContactAreaSize_);
    man_->runAction(SKAction::repeatActionForever(animation), kAnimateActionKey);

    // How far the obstacles moved during the jump, in whole points.
    const auto d = std::trunc((currentTime_ - jumpStartTime_) * barrierSpeed_);
    const CGFloat manX = man_->position().x;
    std::int64_t weapons = 0, sewers = 0;
    for (const auto& child : barrierLayer_->children()) {
        const CGFloat x = child->position().x;
        // Counts an obstacle now left of the figure that was right of it at take-off. At 400
        // points per second a jump of 0.5 seconds gives d = 200; with the figure at 100, one at
        // -30 started at 170 and counts, one at -120 started at 80 and does not.
        if (!(x < manX && x + d > manX)) continue;
        if (child->name() == kWeaponName)
            ++weapons;
        else if (child->name() == kSewerName)
            ++sewers;
    }
    // A jump over both kinds at once scores nothing.
    if (weapons > 0 && sewers > 0) return;
    const std::int64_t k = weapons > 0 ? weapons : sewers;
    // A count scores only within both the kind's largest group and the score table.
    const std::int64_t limit = std::min<std::int64_t>(weapons > 0 ? maxWeaponNum_ : maxSewerNum_,
                                                      std::int64_t(std::size(kJumpScores)));
    // Covers a jump over nothing as well, and keeps the index k - 1 inside the table.
    if (k < 1 || k > limit) return;
    setScore(score() + kJumpScores[k - 1]);
    if (scoreNumLabel_) scoreNumLabel_->setText(fmt::format("{}", score()));
}

void DozerOduzScene::onDead() {
    // Set before the blink begins, so that touchesBegan ignores taps from here on.
    gameOver_ = true;
    keepBestScore();

    if (man_) {
        man_->removeActionForKey(kAnimateActionKey);
        // Holds the figure where it was hit instead of letting it fall during the blink.
        if (auto body = man_->physicsBody()) body->setDynamic(false);
        auto blink = SKAction::sequence({SKAction::unhide(), SKAction::waitForDuration(kDozerOduzBlinkTime),
                                         SKAction::hide(), SKAction::waitForDuration(kDozerOduzBlinkTime)});
        // The weak reference lets the scene be destroyed during the blink; the pending block does
        // not keep it alive.
        man_->runAction(SKAction::sequence(
            {SKAction::repeatAction(blink, kDozerOduzBlinks),
             SKAction::runBlock(weakly(self(), [](DozerOduzScene& scene) { scene.showOverScene(); }))}));
    }
    // The world stands still.
    contentLayer_->removeAllActions();
    // Obstacles carry their own moves, so stopping the layer would not stop them.
    for (const auto& child : barrierLayer_->children())
        child->removeAllActions();
    for (const auto& tile : tileScenes_)
        tile->removeAllActions();
}

// ---- The frame step

void DozerOduzScene::update(double currentTime) {
    // Stored even before play starts, because startGame and jump take their times from it.
    currentTime_ = currentTime;
    if (!gameStart_) return;

    removeDisappearedNodes(barrierLayer_);
    if (currentTime > nextBarrierTime_) {
        drawBarrier();
        // Gaps lie between 0.6 and 1.2 crossing times, mostly near 1: for a crossing of 1.5
        // seconds, between 0.9 and 1.8 seconds.
        nextBarrierTime_ = currentTime + floatWithMin(0.6, 1.2) * lifeTimeForBarrier_;
    }

    removeDisappearedNodes(contentLayer_);
    // The due time starts at 0, so the first step of the first run already draws scenery.
    if (currentTime > nextOrnamentTime_) {
        drawOrnament();
        const double u = Probability::randomFloatWithMin(0.6, 1.2);
        // For a scene 600 wide the crossing takes 3 seconds, so the next piece follows after 3.6
        // to 7.2 seconds.
        nextOrnamentTime_ = currentTime + 2 * u * lifeTimeForOrnament_;
    }

    // One tile a frame, the first that has left the screen, goes to the end of the row.
    const auto count = CGFloat(tileScenes_.size());
    for (const auto& tile : tileScenes_) {
        if (CGRectGetMaxX(tile->frame()) >= 0) continue;
        const CGFloat w = singleBGInfo_->imageRect().size.width;
        CGPoint position = tile->position();
        // Moves the tile by the length of the row without its overlaps: three tiles of 302 give
        // 900, which leaves it overlapping the last one by the usual 2 points.
        position.x += count * (w - kDozerOduzTileOverlap);
        tile->setPosition(position);
        break;
    }
}

// Removes children whose right edge is a full scene width beyond the left border. An obstacle that
// has only just left the screen is thus still there for onLandOff to count.
void DozerOduzScene::removeDisappearedNodes(const std::shared_ptr<SKNode>& layer) {
    if (!layer) return;
    std::vector<std::shared_ptr<SKNode>> gone;
    for (const auto& child : layer->children()) {
        const CGFloat width = child->frame().size.width;
        // The layer's own offset is added because contentLayer_ itself moves; for barrierLayer_ it
        // is zero.
        const CGFloat right = layer->position().x + child->position().x + width / 2;
        if (right < -size().width) gone.push_back(child);
    }
    // Removal waits until the walk is over, since it changes the list being walked.
    for (const auto& child : gone) {
        child->removeAllActions();
        child->removeFromParent();
    }
}

// ---- Obstacles and scenery

void DozerOduzScene::drawBarrier() {
    // The draw is 0 or 1 and picks the kind; the table's "probability" plays no part.
    if (Probability::randomInteger(2) == 1)
        drawSewer();
    else
        drawWeapon();
}

void DozerOduzScene::drawWeapon() {
    if (!weaponInfo_) return;
    // The upper bound is exclusive, hence the + 1: a maximum of 3 gives one, two or three.
    const std::int64_t n = Probability::randomIntegerWithMin(1, maxWeaponNum_ + 1);
    const CGFloat w = weaponInfo_->imageRect().size.width;
    const auto spacing = CGFloat(weaponInfo_->imageAdditionalInfo());
    // The first one starts just outside the right border. For a scene of 600, a width of 20 and a
    // spacing of 10 the centres are 610, 640 and 670.
    for (std::int64_t i = 0; i < n; ++i)
        addBarrier(weaponInfo_, kWeaponName, kWeaponCategory,
                   size().width + w / 2 + CGFloat(i) * (w + spacing));
}

void DozerOduzScene::drawSewer() {
    if (!sewerInfo_) return;
    const std::int64_t n = Probability::randomIntegerWithMin(1, maxSewerNum_ + 1);
    const CGFloat w = sewerInfo_->imageRect().size.width;
    // No spacing here, so the sewers of a group stand edge to edge and read as one wider gap.
    for (std::int64_t i = 0; i < n; ++i)
        addBarrier(sewerInfo_, kSewerName, kSewerCategory, size().width + w / 2 + CGFloat(i) * w);
}

// The record is passed by reference to the shared pointer, so that a texture made here can replace
// the scene's own record.
void DozerOduzScene::addBarrier(Info& info, const char* name, std::uint32_t category, CGFloat x) {
    auto sprite = std::make_shared<SKSpriteNode>();
    if (!SKSpriteNodeGame::initWithInfo(*sprite, info, false)) return;
    // An obstacle drawn from a colour gets its shape from the first one, as the view draws it; the scene's
    // record keeps it (on a copy) for the next ones.
    if (!info->texture()) {
        // Without a view no texture can be made, and the body below falls back to a rectangle.
        if (auto view = this->view()) {
            auto withTexture = info->copy();
            withTexture->setTexture(view->textureFromNode(sprite));
            info = withTexture;
        }
    }
    // onLandOff tells the two kinds apart by this name.
    sprite->setName(name);
    sprite->setPosition(CGPointMake(x, dozerOduzCentreY(*info, size().height)));
    sprite->runAction(dozerOduzMoveLeftForever(barrierSpeed_));
    // The body follows the texture's visible outline, so transparent corners do not kill; the
    // plain rectangle steps in when no such body can be made.
    auto body = info->texture() ? SKPhysicsBody::bodyWithTexture(info->texture(), sprite->size())
                                : SKPhysicsBody::bodyWithRectangleOfSize(sprite->size());
    if (!body) body = SKPhysicsBody::bodyWithRectangleOfSize(sprite->size());
    // A static body ignores gravity and is carried by its move action alone; contacts are still
    // reported because the figure's body is dynamic.
    body->setDynamic(false);
    body->setRestitution(0);
    body->setCategoryBitMask(category);
    sprite->setPhysicsBody(body);
    barrierLayer_->addChild(sprite);
}

void DozerOduzScene::drawOrnament() {
    if (ornamentInfos_.empty()) return;
    const std::int64_t k = Probability::randomInteger(std::int64_t(ornamentInfos_.size()));
    const Info& info = ornamentInfos_[std::size_t(k)];
    auto sprite = std::make_shared<SKSpriteNode>();
    if (!SKSpriteNodeGame::initWithInfo(*sprite, info, false)) return;
    // Only the cloud, index 0, varies: a record centre 300 above the bottom puts it between 225
    // and 285. Other pieces keep their record's height.
    const double f = k == 0 ? Probability::randomFloatWithMin(kDozerOduzCloudLow, kDozerOduzCloudHigh) : 1;
    // The layer has already slid left, so its offset is taken out: at -500, a sprite 40 wide in a
    // scene of 600 gets x = 1120 in the layer, which is 620 on screen, just outside the right
    // border.
    const CGFloat x = size().width + sprite->size().width / 2 - contentLayer_->position().x;
    sprite->setPosition(CGPointMake(x, dozerOduzCentreY(*info, size().height) * CGFloat(f)));
    contentLayer_->addChild(sprite);
}
