/*
 * Runs an endless road-crossing game in which a figure walks up through traffic until it meets a
 * car. Setup reads the layout, creates a layer that holds roads, cars and figure, and draws the
 * first road; update() then stacks further roads on top, sends cars that leave one side back in,
 * and, once a first touch has started the walk, moves the figure, drops what has scrolled away and
 * refreshes the score. Gestures only set a hold flag, which update() turns into a fast or slow
 * walk. The physics contact between car and figure ends the run, and update() then stops short of
 * any movement.
 */
#include "gameset/games/AcrossRoads/AcrossRoadsScene.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/Probability.h"
#include "engine/SKLabelNode+Game.h"
#include "engine/SKSpriteNode+Game.h"
#include "foundation/UIInfo.h"
#include "gameset/BaseGameSetSharedObject.h"
#include "platform/core/Log.h"
#include "platform/core/Weakly.h"
#include "platform/sprite/SKAction.h"
#include "platform/sprite/SKLabelNode.h"
#include "platform/sprite/SKPhysicsBody.h"
#include "platform/sprite/SKPhysicsContact.h"
#include "platform/sprite/SKPhysicsWorld.h"
#include "platform/sprite/SKSpriteNode.h"
#include "platform/sprite/SKTexture.h"
#include "platform/sprite/SKView.h"
#include "platform/ui/UILongPressGestureRecognizer.h"
#include "platform/ui/UIPanGestureRecognizer.h"
#include "platform/ui/UIScreen.h"

namespace {

// Speeds and body insets are given in 768ths of the screen width, so they scale with the screen:
// an inset of 60 takes 30 points off a body on a screen 384 points wide.
constexpr double kAcrossRoadsDesignWidth = 768;
// The bodies are smaller than their pictures (768ths of W): a car by its bumpers and roof, the figure by
// its arms and head, so only a real overlap ends the game.
constexpr double kAcrossRoadsCarInsetWidth = 10;
constexpr double kAcrossRoadsCarInsetHeight = 65;
constexpr double kAcrossRoadsCharacterInsetWidth = 30;
constexpr double kAcrossRoadsCharacterInsetHeight = 60;
// Where a car and the figure stand on their positions: the wheels and the feet.
constexpr CGPoint kAcrossRoadsCarAnchor{0.5, 0.35};
constexpr CGPoint kAcrossRoadsCharacterAnchor{0.5, 0.4};
// A car drives one scene width in a uniform time in [1, 3) seconds.
constexpr double kAcrossRoadsMinDriveTime = 1;
constexpr double kAcrossRoadsMaxDriveTime = 3;
constexpr double kAcrossRoadsCarFrameTime = 0.05;
constexpr double kAcrossRoadsRunFrameTime = 0.1;
constexpr int kAcrossRoadsRunFrames = 4;
constexpr int kAcrossRoadsTreeSlots = 4;

constexpr double kAcrossRoadsCarZ = 1;
constexpr double kAcrossRoadsTreeZ = 1;
constexpr double kAcrossRoadsCharacterZ = 2;
constexpr double kAcrossRoadsLabelZ = 2;

} // namespace

double AcrossRoadsScene::screenWidth() {
    return UIScreen::mainScreen().bounds().size.width;
}

double AcrossRoadsScene::screenHeight() {
    return UIScreen::mainScreen().bounds().size.height;
}

// Converts the stored speed to points per second: 384 stored on a screen 384 points wide gives 384
// / 768 * 384 = 192.
double AcrossRoadsScene::currentMoveSpeed() const {
    return moveSpeed768_ / kAcrossRoadsDesignWidth * screenWidth();
}

bool AcrossRoadsScene::initWithSize(CGSize size) {
    if (!BasePlayScene::initWithSize(size)) return false;
    takeSoundSettings(true);
    setType(kGameSetGameTypeRovuzuRava);
    setScore(0);
    setFontName(kFontName);
    longPress_ = gameStart_ = false;

    // The order matters: initData() measures the decoded layout, the background step creates the
    // layer that the figure and roads are put in, and drawContent() stacks its road from the
    // height initData() sets.
    decodeUI();
    drawBackground();
    initData();
    drawHead();
    drawContent();
    return true;
}

// Without the layout resource the infos keep their earlier values and setup still goes on, which
// is why the later steps check their infos before reading them.
void AcrossRoadsScene::decodeUI() {
    auto data = BaseGameSetSharedObject::instance()->resources(kLayoutName);
    if (!data) {
        TLOG_ERROR("[AcrossRoads] No layout resource: {}", kLayoutName);
        return;
    }
    bgInfo_ = UIInfo::infoWithData(*data, "play-crossy-road-bg");
    carInfo_ = UIInfo::infoWithData(*data, "play-crossy-road-car");
    lineInfo_ = UIInfo::infoWithData(*data, "play-crossy-road-line");
    dashedInfo_ = UIInfo::infoWithData(*data, "play-crossy-road-dashed");
    treeInfo_ = UIInfo::infoWithData(*data, "play-crossy-road-tree");
    scoreInfo_ = UIInfo::infoWithData(*data, "play-crossy-road-num");
    characterInfo_ = UIInfo::infoWithData(*data, "play-crossy-road-matchman");
    // Trees stand on a line: their frames count from the line's corner.
    if (treeInfo_ && dashedInfo_) UIInfo::adjust(treeInfo_, dashedInfo_);
}

void AcrossRoadsScene::drawBackground() {
    if (auto bg = SKSpriteNodeGame::spriteNodeWithInfo(bgInfo_, shared_from_this())) bg->setZPosition(0);
    // Whatever scrolls hangs on this one layer, so moving the layer moves roads, trees and cars
    // together, while the background stays put as a child of the scene.
    bgLayer_ = std::make_shared<SKNode>();
    bgLayer_->setZPosition(0);
    addChild(bgLayer_);
    physicsWorld().setContactDelegate(self());
}

void AcrossRoadsScene::initData() {
    // The distance from a line up to the car driving above it, taken from the two layout frames.
    // The absolute value makes it independent of which frame stands higher; with either frame
    // missing, cars sit on the line itself.
    driveInterval_ =
        carInfo_ && dashedInfo_
            ? std::fabs(CGRectGetMidY(carInfo_->imageRect()) - CGRectGetMidY(dashedInfo_->imageRect()))
            : 0;
    driveWayInterval_ = dashedInfo_ ? dashedInfo_->imageAdditionalInfo1() : 0;
    roadSideInterval_ = lineInfo_ ? lineInfo_->imageAdditionalInfo1() : 0;
    // One roadside gap below the middle, because drawOneLevelWithDashNum() adds that gap before
    // its first line. With a height of 800 and a gap of 100 this is 300, and the first line lands
    // at 400, half the height.
    lastHeight_ = size().height / 2 - roadSideInterval_;
    itemNodeArray_.clear();
}

void AcrossRoadsScene::drawHead() {
    // The label is a child of the scene and not of the layer, so it stays in place while the roads
    // scroll.
    scoreLabel_ = SKLabelNodeGame::labelWithInfo(scoreInfo_, fmt::format("{}", score()), shared_from_this(),
                                                 size().height);
    if (!scoreLabel_) return;
    scoreLabel_->setFontName(fontName());
    scoreLabel_->setZPosition(kAcrossRoadsLabelZ);
}

void AcrossRoadsScene::drawContent() {
    drawCharacter();
    // Just one road is drawn here; update() adds the others above it, also before the first touch.
    drawOneLevelWithDashNum(randomDashNum());
}

void AcrossRoadsScene::drawCharacter() {
    characterNode_ = SKSpriteNodeGame::spriteNodeWithInfo(characterInfo_, bgLayer_, long(size().height));
    if (!characterNode_) return;
    characterNode_->setZPosition(kAcrossRoadsCharacterZ);
    // The feet move onto the position; the position itself stays.
    characterNode_->setAnchorPoint(kAcrossRoadsCharacterAnchor);
    // The starting height in layer coordinates, from which refreshScore() measures the distance
    // walked.
    characterInitHeight_ = characterNode_->position().y;

    const double inset = screenWidth() / kAcrossRoadsDesignWidth;
    const CGSize box = characterNode_->size();
    auto body = SKPhysicsBody::bodyWithRectangleOfSize(
        CGSizeMake(box.width - kAcrossRoadsCharacterInsetWidth * inset,
                   box.height - kAcrossRoadsCharacterInsetHeight * inset));
    body->setCategoryBitMask(kCharacterCategory);
    // The figure's collision mask leaves out cars and the cars' mask leaves out the figure, so a
    // meeting is reported through the contact masks but neither pushes the other.
    body->setCollisionBitMask(kCharacterCategory);
    body->setContactTestBitMask(kCarCategory);
    // A contact needs at least one dynamic body, and the cars are not dynamic. Gravity and
    // rotation are switched off so that the figure moves by moveWithSpeed() alone.
    body->setDynamic(true);
    body->setAffectedByGravity(false);
    body->setAllowsRotation(false);
    characterNode_->setPhysicsBody(body);
}

// ---- Roads

std::int64_t AcrossRoadsScene::randomDashNum() {
    return Probability::randomIntegerWithMin(1, 3);
}

// The layout supplies the line's picture and size; its place is overridden with the middle of the
// scene's width and the given height in the layer.
std::shared_ptr<SKSpriteNode> AcrossRoadsScene::drawLineWithInfo(const ConstInfo& info, double y) {
    auto line = SKSpriteNodeGame::spriteNodeWithInfo(info, bgLayer_, long(size().height));
    if (line) line->setPosition(CGPointMake(size().width / 2, y));
    return line;
}

// Draws a road with one lane, and one car, more than it has dashed lines, and leaves lastHeight_
// on its upper line for the next road to build on. With lastHeight_ 300, a roadside gap of 100,
// lanes of 120, a car offset of 60 and two dashes, the solid lines stand at 400 and 760, the
// dashes at 520 and 640, and the cars at 460, 580 and 700.
void AcrossRoadsScene::drawOneLevelWithDashNum(std::int64_t dashNum) {
    if (!bgLayer_) return;
    lastHeight_ += roadSideInterval_;
    drawLineWithInfo(lineInfo_, lastHeight_);
    drawCarWithYCoordinate(lastHeight_ + driveInterval_);
    for (std::int64_t i = 0; i < dashNum; ++i) {
        lastHeight_ += driveWayInterval_;
        drawLineWithInfo(dashedInfo_, lastHeight_);
        drawCarWithYCoordinate(lastHeight_ + driveInterval_);
    }
    lastHeight_ += driveWayInterval_;
    // Trees go on the upper line only, at the edge of the strip between this road and the next.
    if (auto upper = drawLineWithInfo(lineInfo_, lastHeight_)) drawTreeWithLineNode(upper);
}

void AcrossRoadsScene::drawTreeWithLineNode(const std::shared_ptr<SKSpriteNode>& lineNode) {
    const std::int64_t count = Probability::randomIntegerWithMin(1, 4);
    if (count == 3) {
        // Three trees fill all four slots but one, so a single random gap decides the whole row.
        const std::int64_t gap = Probability::randomIntegerWithMin(1, 3);
        for (std::int64_t slot = 0; slot < kAcrossRoadsTreeSlots; ++slot)
            if (slot != gap) drawTreeWithLineNode(lineNode, slot);
    } else if (count == 2) {
        const std::int64_t first = Probability::randomInteger(kAcrossRoadsTreeSlots);
        std::int64_t second = Probability::randomInteger(kAcrossRoadsTreeSlots);
        // Draws again until the slots differ, so two trees cannot land on the same spot. A first
        // tree in slot 1 or 2 then overrides this result with slot 0 or 3, which also differs from
        // it.
        while (second == first)
            second = Probability::randomInteger(kAcrossRoadsTreeSlots);
        // Two trees never stand both in the middle slots: the second goes to an edge.
        if (first == 1 || first == 2) second = Probability::randomInteger(2) == 0 ? 3 : 0;
        drawTreeWithLineNode(lineNode, first);
        drawTreeWithLineNode(lineNode, second);
    } else {
        drawTreeWithLineNode(lineNode, Probability::randomInteger(kAcrossRoadsTreeSlots));
    }
}

// The argument named count is the slot from 0 to 3, not a number of trees. The tree becomes a
// child of the line, so it scrolls and is removed with it.
void AcrossRoadsScene::drawTreeWithLineNode(const std::shared_ptr<SKSpriteNode>& lineNode,
                                            std::int64_t count) {
    if (!treeInfo_ || !lineNode) return;
    // Works on a copy, since the picture name and frame change for each tree while treeInfo_ must
    // keep the base frame from which the slots are worked out.
    auto info = treeInfo_->copy();
    info->setImageName(fmt::format("play-crossy-road-tree{}.png", Probability::randomInteger(2)));
    info->setImageRect(treeInfo_->getIconFrame(long(count), kAcrossRoadsTreeSlots, false));
    if (auto tree = SKSpriteNodeGame::spriteNodeWithInfo(info, lineNode))
        tree->setZPosition(kAcrossRoadsTreeZ);
}

// ---- Cars

std::int64_t AcrossRoadsScene::randomDirection() {
    // Maps a draw of 0 or 1 to -1 (left) or 1 (right), so the result can serve directly as a
    // factor for the distance and the mirroring.
    return 2 * Probability::randomInteger(2) - 1;
}

std::shared_ptr<SKSpriteNode> AcrossRoadsScene::drawCarWithYCoordinate(double y) {
    if (!carInfo_ || !bgLayer_) return nullptr;
    const double duration =
        Probability::randomFloatWithMin(kAcrossRoadsMinDriveTime, kAcrossRoadsMaxDriveTime);
    const std::int64_t direction = randomDirection();
    const double w = carInfo_->imageRect().size.width;
    const double dashedWidth = dashedInfo_ ? dashedInfo_->imageRect().size.width : size().width;
    // Cars start anywhere across the road, up to half a car beyond either end, so a new road
    // already looks busy instead of filling from its edges.
    const double x = Probability::randomFloatWithMin(-w / 2, dashedWidth + w / 2);

    auto car = SKSpriteNodeGame::spriteNodeWithInfo(carInfo_, bgLayer_, long(size().height));
    if (!car) return nullptr;
    car->setZPosition(kAcrossRoadsCarZ);
    car->setAnchorPoint(kAcrossRoadsCarAnchor);
    car->setPosition(CGPointMake(x, y));
    // The name carries the direction: repeatCarAction() compares it with "-1" to choose the side
    // on which the car comes back.
    car->setName(fmt::format("{}", direction));
    // The pictures drive left: a car driving right is drawn mirrored.
    car->setXScale(CGFloat(-direction));
    car->runAction(carActionWithMoveSpeed(duration, direction));
    car->runAction(carRunAction());

    const double inset = screenWidth() / kAcrossRoadsDesignWidth;
    const CGSize box = car->size();
    auto body = SKPhysicsBody::bodyWithRectangleOfSize(CGSizeMake(
        box.width - kAcrossRoadsCarInsetWidth * inset, box.height - kAcrossRoadsCarInsetHeight * inset));
    body->setCategoryBitMask(kCarCategory);
    body->setCollisionBitMask(kCarCategory);
    body->setContactTestBitMask(kCharacterCategory);
    body->setDynamic(false);
    body->setAllowsRotation(false);
    car->setPhysicsBody(body);
    // Cars are appended from bottom to top, so the last entry is the highest one; update() relies
    // on this to see whether another road is needed.
    itemNodeArray_.push_back(car);
    return car;
}

std::shared_ptr<SKAction> AcrossRoadsScene::carActionWithMoveSpeed(double moveSpeed,
                                                                   std::int64_t direction) const {
    // The move is relative, so it carries on from wherever repeatCarAction() puts the car. The
    // argument is the time for one scene width, so a larger value means a slower car: at a width
    // of 768, 2 seconds gives 384 points per second.
    return SKAction::repeatActionForever(SKAction::moveByX(double(direction) * size().width, 0, moveSpeed));
}

std::shared_ptr<SKAction> AcrossRoadsScene::carRunAction() {
    std::vector<std::shared_ptr<SKTexture>> frames;
    for (int i = 0; i < 2; ++i)
        frames.push_back(SKTexture::textureWithImageNamed(fmt::format("play-crossy-road-car{}.png", i)));
    return SKAction::repeatActionForever(
        SKAction::animateWithTextures(std::move(frames), kAcrossRoadsCarFrameTime));
}

std::shared_ptr<SKAction> AcrossRoadsScene::characterAction() {
    std::vector<std::shared_ptr<SKTexture>> frames;
    for (int i = 0; i < kAcrossRoadsRunFrames; ++i)
        frames.push_back(SKTexture::textureWithImageNamed(fmt::format("play-crossy-road-run{}.png", i)));
    return SKAction::repeatActionForever(
        SKAction::animateWithTextures(std::move(frames), kAcrossRoadsRunFrameTime));
}

// ---- The frame

void AcrossRoadsScene::update(double currentTime) {
    // Runs before the check for an ended run and before the first touch, so traffic already
    // circulates while the figure waits.
    repeatCarAction();
    if (runEnded()) return;

    // Roads until the last car is above the screen's top, one a frame.
    if (!itemNodeArray_.empty() && bgLayer_) {
        // The car's height is converted from the layer to the scene, because the layer sinks as
        // the figure walks. An empty list, as when no car could be drawn, adds no road.
        const auto& last = itemNodeArray_.back();
        if (convertPointFromNode(last->position(), *bgLayer_).y < screenHeight())
            drawOneLevelWithDashNum(randomDashNum());
    }
    if (!gameStart_) return;

    // The first frame after the start takes its own time as the previous one, so its step is 0 and
    // the time spent waiting causes no jump.
    if (!lastUpdateTime_) {
        lastUpdateTime_ = currentTime;
        moveSpeed768_ = kSlowSpeed;
    }
    deltaTimeTime_ = currentTime - *lastUpdateTime_;
    lastUpdateTime_ = currentTime;

    if (longPress_) {
        // The loop finishes within one frame, so the change of pace is immediate. The speed ends
        // at the first step at or above the bound: from 300 in steps of 80 with a bound of 500 it
        // goes 380, 460, 540, and later frames leave it there.
        while (moveSpeed768_ < kFastBound)
            moveSpeed768_ += kSpeedUp;
        playWalkSound();
    } else {
        // Likewise drops at once to the first step at or below kSlowSpeed, which can lie under
        // that value when the steps do not meet it exactly.
        while (moveSpeed768_ > kSlowSpeed)
            moveSpeed768_ -= kSlowDown;
    }
    moveWithSpeed(currentMoveSpeed() * deltaTimeTime_);
    removeUselessNode();
    refreshScore();
}

void AcrossRoadsScene::playWalkSound() {
    // Started directly: heard whatever the sound switch says.
    runAction(SKAction::playSoundFileNamed(kWalkSound, false));
}

// Puts a car whose centre is half a car width or more beyond an edge back at the side it drives in
// from. In a scene 768 wide with a car of 100, a car driving left that reaches -50 returns at 818.
// A car still standing on its entry point is merely set to the same spot again.
void AcrossRoadsScene::repeatCarAction() {
    if (!carInfo_ || !bgLayer_) return;
    const double w = carInfo_->imageRect().size.width;
    const double right = size().width + w / 2;
    for (const auto& car : itemNodeArray_) {
        const CGPoint p = convertPointFromNode(car->position(), *bgLayer_);
        if (p.x > -w / 2 && p.x < right) continue;
        const double x = car->name() == "-1" ? right : -w / 2;
        // The new x is worked out in scene coordinates and converted back to the layer's, while
        // the car's own y is kept so that it stays in its lane.
        car->setPosition(
            CGPointMake(bgLayer_->convertPointFromNode(CGPointMake(x, p.y), *this).x, car->position().y));
    }
}

// Figure and layer move by equal and opposite amounts, so the figure stays at the same place on
// the screen while its position in the layer grows with the distance walked.
void AcrossRoadsScene::moveWithSpeed(double distance) {
    if (!characterNode_ || !bgLayer_) return;
    const CGPoint figure = characterNode_->position();
    characterNode_->setPosition(CGPointMake(figure.x, figure.y + distance));
    const CGPoint layer = bgLayer_->position();
    bgLayer_->setPosition(CGPointMake(layer.x, layer.y - distance));
}

void AcrossRoadsScene::removeUselessNode() {
    if (!bgLayer_) return;
    // Nodes go only once they are a third of the scene's height below its origin, -300 for a
    // height of 900, so that tall pictures are out of sight by then.
    const double bottom = -size().height / 3;
    // Iterates over its own copy of the list, because removeFromParent() changes the layer's
    // children during the loop.
    const auto children = bgLayer_->children();
    for (const auto& child : children) {
        if (convertPointFromNode(child->position(), *bgLayer_).y >= bottom) continue;
        // A removed car must leave this list too, or the list would keep it alive and
        // repeatCarAction() would go on moving it.
        std::erase_if(itemNodeArray_, [&](const auto& car) { return car == child; });
        child->removeFromParent();
    }
}

void AcrossRoadsScene::refreshScore() {
    if (!characterNode_) return;
    // The cast drops the fraction, so the score rises only after a full kPointsPerScore: 2.9 times
    // that distance still scores 2.
    setScore(std::int64_t((characterNode_->position().y - characterInitHeight_) / kPointsPerScore));
    if (scoreLabel_) scoreLabel_->setText(fmt::format("{}", score()));
}

// ---- Input

void AcrossRoadsScene::didMoveToView(const std::shared_ptr<SKView>& view) {
    BasePlayScene::didMoveToView(view);
    if (!view) return;
    // Only the first long-press recognizer found on the view gets this scene's hold time; the loop
    // stops there.
    for (const auto& recognizer : view->gestureRecognizers()) {
        if (auto longPress = std::dynamic_pointer_cast<UILongPressGestureRecognizer>(recognizer)) {
            longPress->setMinimumPressDuration(kMinimumPressDuration);
            break;
        }
    }
}

void AcrossRoadsScene::touchesBegan(const SKTouchSet& /*touches*/) {
    // Later touches are ignored, since each pass would start another run animation on the figure.
    // The walk itself needs no hold: after this touch the figure goes on at the slow pace.
    if (runEnded() || gameStart_) return;
    gameStart_ = true;
    if (characterNode_) characterNode_->runAction(characterAction());
}

void AcrossRoadsScene::handleLongPress(UILongPressGestureRecognizer* recognizer) {
    if (recognizer) press(recognizer->state());
}

void AcrossRoadsScene::handleFurtherPan(UIPanGestureRecognizer* recognizer) {
    if (recognizer) press(recognizer->state());
}

void AcrossRoadsScene::handleFurtherLongPress(UILongPressGestureRecognizer* recognizer) {
    if (recognizer) press(recognizer->state());
}

// The three gesture handlers share this one flag, so whichever reports last decides the pace.
// Other states, such as a moving finger, leave it as it is.
void AcrossRoadsScene::press(UIGestureRecognizerState state) {
    switch (state) {
    case UIGestureRecognizerState::Began:
        longPress_ = true;
        break;
    // A hold taken away (a call, the system) ends as a lifted finger does; else the figure ran for ever.
    case UIGestureRecognizerState::Ended:
    case UIGestureRecognizerState::Cancelled:
    case UIGestureRecognizerState::Failed:
        longPress_ = false;
        break;
    default:
        break;
    }
}

// ---- The end

void AcrossRoadsScene::didBeginContact(const std::shared_ptr<SKPhysicsContact>& contact) {
    // A second car in the same moment must not end the game again.
    if (runEnded() || !contact || !contact->bodyA() || !contact->bodyB()) return;
    // Either body can be the car, so the categories are combined and compared as a pair, which
    // holds in both orders.
    const std::uint32_t pair = contact->bodyA()->categoryBitMask() | contact->bodyB()->categoryBitMask();
    if (pair != (kCarCategory | kCharacterCategory)) return;
    // Started directly: heard whatever the sound switch says.
    runAction(SKAction::playSoundFileNamed(kCrashSound, false));
    gameOver();
}

void AcrossRoadsScene::gameOver() {
    // Going on only when endRun() returns true keeps the best score and the final scene from being
    // handled twice for one run.
    if (!endRun()) return;
    keepBestScore();
    // Cars move by their own repeating actions and not through update(), so they have to be halted
    // here one by one; this stops their picture animation as well.
    for (const auto& car : itemNodeArray_)
        car->removeAllActions();
    showOverSceneAfter(kOverDelay);
}
