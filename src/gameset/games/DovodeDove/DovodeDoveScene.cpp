/*
 * Runs an endless game in which each tap pushes a circle upwards while a chain of boards scrolls
 * left past it. Setup reads the layout first, because the physics sizes and the chain's start come
 * from its records; the nodes are drawn once the scene has a view. The chain grows from one shared
 * start point, which each new board moves to its own far end. Each frame moves the layer, extends
 * the chain on the right and trims it on the left. The tap count serves as the score and also
 * picks the tables for the next slope. A contact between a board and a sensor ends the run.
 */
#include "gameset/games/DovodeDove/DovodeDoveScene.h"

#include <fmt/format.h>

#include <cmath>
#include <numbers>

#include "engine/SKLabelNode+Game.h"
#include "engine/SKSpriteNode+Game.h"
#include "foundation/UIDeviceHardware.h"
#include "foundation/UIInfo.h"
#include "gameset/BaseGameSetSharedObject.h"
#include "platform/core/Log.h"
#include "platform/core/Weakly.h"
#include "platform/graphics/CGPath.h"
#include "platform/sprite/SKAction.h"
#include "platform/sprite/SKLabelNode.h"
#include "platform/sprite/SKPhysicsBody.h"
#include "platform/sprite/SKPhysicsContact.h"
#include "platform/sprite/SKPhysicsJointPin.h"
#include "platform/sprite/SKPhysicsWorld.h"
#include "platform/sprite/SKShapeNode.h"
#include "platform/sprite/SKSpriteNode.h"
#include "platform/sprite/SKTexture.h"
#include "platform/sprite/SKView.h"
#include "platform/ui/UIScreen.h"

namespace {

constexpr std::int64_t kDovodeDoveMode = kGameSetGameTypeDovodeDove;

// Device constants: gravity (m/s², also the jump's scale), jump impulse strength, scroll speed (points/s).
struct DovodeDoveDevice {
    double gravity;
    double impulseStrength;
    double moveSpeed;
};
// The jump's speed change is gravity times strength, since the mass cancels out: 6 * 45 = 270 on
// the phone and 8 * 60 = 480 on the pad, both halved for the first tap.
constexpr DovodeDoveDevice kDovodeDovePhone{6, 45, 140};
constexpr DovodeDoveDevice kDovodeDovePad{8, 60, 180};

// The band, as fractions of the screen height, above which a rise turns into a fall and at or below which
// a fall turns into a rise.
constexpr double kDovodeDoveMaxY = 0.5859375;
// These are thresholds and not clamps, as only a board's start is tested. On a screen 1024 points
// high the band runs from 510 to 600, and a board starting at 599 may still rise well past 600.
constexpr double kDovodeDoveMinY = 0.498046875;
// Board lengths, as fractions of the screen height.
constexpr double kDovodeDoveMinLength = 0.1953125;
// On a screen 1024 points high, boards are 200 to 220 points long.
constexpr double kDovodeDoveMaxLength = 0.21484375;
// The idle bob before the first tap: this far up and down (points), each way in this long (s).
constexpr double kDovodeDoveBob = 10;
// The bob's targets are 10 above and 10 below the start, so after the first 10-point leg each leg
// covers 20 points in the same second.
constexpr double kDovodeDoveBobDuration = 1;
// The sensors: triangles 2 points wide from 5 to 10 points beyond the circle's area.
constexpr double kDovodeDoveSensorNear = 5;
constexpr double kDovodeDoveSensorFar = 10;
// The lose sound plays this long (s) before the over scene.
constexpr double kDovodeDoveOverDelay = 0.2;

// The stacking order from back to front is background -1, circle [0] 0, boards and discs 1, circle
// [1] 2, score label 3. The boards must stay between the two halves for the circle to look
// threaded.
constexpr double kDovodeDoveCircleZ[2] = {0, 2};
constexpr double kDovodeDoveBoardZ = 1;
constexpr double kDovodeDoveLabelZ = 3;

} // namespace

// The band and the board lengths scale with the screen's height, not with the scene's size.
double DovodeDoveScene::screenHeight() {
    return UIScreen::mainScreen().bounds().size.height;
}

bool DovodeDoveScene::initWithSize(CGSize size, std::int64_t mode) {
    if (!BasePlayScene::initWithSize(size)) return false;
    setSoundEnabled(BaseGameSetSharedObject::instance()->soundEnabled());
    modeType_ = mode == kDovodeDoveMode ? 0 : 1;
    setType(mode);
    setScore(0);
    setFontName(kFontName);
    // Must be set before decodeUI(), which builds the circles' image names from it.
    skinType_ = 0;

    decodeUI();
    drawBackground();
    initPhysics();
    // Needs the records from decodeUI(): thickness, radius and the chain's start are all read from
    // them here.
    initData();
    initProbality();
    return true;
}

void DovodeDoveScene::decodeUI() {
    auto data = BaseGameSetSharedObject::instance()->resources(kLayoutName);
    if (!data) {
        TLOG_ERROR("[DovodeDove] No layout resource: {}", kLayoutName);
        return;
    }
    bgInfo_ = UIInfo::infoWithData(*data, "bg");
    logoInfo_ = UIInfo::infoWithData(*data, "home-logo");
    boardInfo_ = UIInfo::infoWithData(*data, "board");
    circleInfo_[0] = UIInfo::infoWithData(*data, "circle");
    if (circleInfo_[0]) {
        circleInfo_[0]->setImageName(fmt::format("dovodeDove-big-{}-a.png", skinType_));
        // A copy, so that giving the front half its "-b" image leaves the back half's record
        // alone. Both keep the same rectangle and so stand at the same place.
        circleInfo_[1] = circleInfo_[0]->copy();
        circleInfo_[1]->setImageName(fmt::format("dovodeDove-big-{}-b.png", skinType_));
    }
    circleAreaInfo_ = UIInfo::infoWithData(*data, "circle-area");
    scoreLabelInfo_ = UIInfo::infoWithData(*data, "play-score");
    tipsInfo_ = UIInfo::infoWithData(*data, "home-tips");
}

void DovodeDoveScene::drawBackground() {
    // Under circle [0], which stands at z 0.
    if (auto bg = SKSpriteNodeGame::spriteNodeWithInfo(bgInfo_, shared_from_this())) bg->setZPosition(-1);
}

// gravity_ is kept as well as given to the world because touchesBegan() passes it on as the jump's
// scale. Changing it alters both the fall and the jump.
void DovodeDoveScene::initPhysics() {
    const DovodeDoveDevice& device = UIDeviceHardware::isPad() ? kDovodeDovePad : kDovodeDovePhone;
    gravity_ = device.gravity;
    impulseStength_ = device.impulseStrength;
    bgMoveSpeed_ = device.moveSpeed;
    physicsWorld().setGravity(CGVector{0, -gravity_});
    physicsWorld().setContactDelegate(self());
}

void DovodeDoveScene::initData() {
    boardNodeArray_.clear();
    boardNodeArray_.reserve(30);
    boardThickness_ = boardInfo_ ? boardInfo_->imageRect().size.height : 0;
    // Half the height of the area record, not of the circle's picture; the sensors are placed from
    // this radius.
    circleRadius_ = circleAreaInfo_ ? circleAreaInfo_->imageRect().size.height / 2 : 0;
    maxYCoordinate_ = screenHeight() * kDovodeDoveMaxY;
    minYCoordinate_ = screenHeight() * kDovodeDoveMinY;
    const double boardMid = boardInfo_ ? CGRectGetMidY(boardInfo_->imageRect()) : 0;
    // Flips the record's middle into the scene's upward y: with a scene height of 1000 and a
    // middle of 400, the chain starts at y = 600.
    startPosition_ = CGPointMake(0, size().height - boardMid);
    tapTimes_ = 0;
    bgLayerNode_ = std::make_shared<SKNode>();
    addChild(bgLayerNode_);
}

// Direction weights stand in the order falling, level, rising. Slope weights stand in the order
// none, 60, 45 and 30 degrees, as angle() maps them. A weight of 0 rules an index out, so
// 60-degree slopes appear only from 40 taps on.
void DovodeDoveScene::initProbality() {
    (void)probForDirectOne_.initWithProb({0.3, 0.5, 0.2});
    (void)probForDirectTwo_.initWithProb({0.3, 0.4, 0.3});
    (void)probForDirectThree_.initWithProb({0.4, 0.2, 0.4});
    (void)probForTheSameDirect_.initWithProb({0.5, 0, 0.5});
    (void)probForLevelOne_.initWithProb({0.3, 0, 0.2, 0.5});
    (void)probForLevelTwo_.initWithProb({0.3, 0, 0.3, 0.4});
    (void)probForLevelThree_.initWithProb({0.2, 0.1, 0.4, 0.3});
    (void)probForLevelFour_.initWithProb({0.2, 0.2, 0.4, 0.2});
}

void DovodeDoveScene::didMoveToView(const std::shared_ptr<SKView>& view) {
    BasePlayScene::didMoveToView(view);
    // Drawn once: a scene shown again (after a screen over it) keeps its one circle and chain.
    if (circleNode_[0]) return;
    // Must come before drawContent(), whose first board already uses these textures.
    drawBoardTextures();
    createAllMenuNode();
    drawContent();
}

void DovodeDoveScene::drawBoardTextures() {
    auto view = this->view();
    if (!view || !boardInfo_) return;
    const UIColor color = boardInfo_->color().value_or(UIColor::blackColor());
    // One texture serves every board: it is rendered at the record's size and stretched to each
    // board's length.
    auto block = SKShapeNode::shapeNodeWithRectOfSize(boardInfo_->imageRect().size);
    block->setFillColor(color);
    block->setStrokeColor(color);
    block->setLineWidth(0);
    blockTexture_ = view->textureFromNode(block);
    auto disc = SKShapeNode::shapeNodeWithCircleOfRadius(boardThickness_ / 2);
    disc->setFillColor(color);
    disc->setStrokeColor(color);
    disc->setLineWidth(0);
    circleTexture_ = view->textureFromNode(disc);
}

void DovodeDoveScene::createAllMenuNode() {
    logoNode_ = SKSpriteNodeGame::spriteNodeWithInfo(logoInfo_, shared_from_this());
    tipNode_ = SKSpriteNodeGame::spriteNodeWithInfo(tipsInfo_, shared_from_this());
}

void DovodeDoveScene::drawContent() {
    drawCircle();
    circleRunInitAction();
    // The first board is level and as wide as the scene, so the circle has a flat stretch under
    // way before the sloped ones arrive.
    drawBoardWithStarPosition(startPosition_, size().width, 0);
}

// ---- The circle

CGPath DovodeDoveScene::drawCircleBobyWithInitYCoordinate(double from, double to) {
    // The triangle has its base at `from` and its tip at `to`, 2 points wide. With a radius of 20
    // the top sensor spans y 25 to 30 and the bottom one -30 to -25, so both have the same area.
    CGPath path;
    CGPathMoveToPoint(path, nullptr, -1, from);
    CGPathAddLineToPoint(path, nullptr, 0, to);
    CGPathAddLineToPoint(path, nullptr, 1, from);
    CGPathCloseSubpath(path);
    return path;
}

std::shared_ptr<SKSpriteNode> DovodeDoveScene::drawCircleNodeWithCircleInfo(const ConstInfo& info,
                                                                            const CGPath& bodyPath) {
    auto node = SKSpriteNodeGame::spriteNodeWithInfo(info, shared_from_this());
    if (!node) return nullptr;
    auto body = SKPhysicsBody::bodyWithPolygonFromPath(bodyPath);
    // Not dynamic until the first tap, so gravity leaves the circle alone while it bobs.
    body->setDynamic(false);
    body->setAllowsRotation(false);
    body->setRestitution(0);
    body->setContactTestBitMask(kBoardCategory);
    node->setPhysicsBody(body);
    return node;
}

void DovodeDoveScene::drawCircle() {
    const double r = circleRadius_;
    circleNode_[0] = drawCircleNodeWithCircleInfo(
        circleInfo_[0],
        drawCircleBobyWithInitYCoordinate(r + kDovodeDoveSensorNear, r + kDovodeDoveSensorFar));
    circleNode_[1] = drawCircleNodeWithCircleInfo(
        circleInfo_[1],
        drawCircleBobyWithInitYCoordinate(-(r + kDovodeDoveSensorFar), -(r + kDovodeDoveSensorNear)));
    if (!circleNode_[0] || !circleNode_[1]) {
        TLOG_ERROR("[DovodeDove] No circle record in {}", kLayoutName);
        return;
    }
    const std::uint32_t categories[2] = {kTopSensorCategory, kBottomSensorCategory};
    for (std::size_t i = 0; i < 2; ++i) {
        circleNode_[i]->physicsBody()->setCategoryBitMask(categories[i]);
        circleNode_[i]->setZPosition(kDovodeDoveCircleZ[i]);
    }
    // The pin ties the two bodies together in the simulation; didSimulatePhysics() then lines up
    // their sprites exactly.
    physicsWorld().addJoint(SKPhysicsJointPin::jointWithBodyA(circleNode_[0]->physicsBody(),
                                                              circleNode_[1]->physicsBody(), CGPointZero));
}

void DovodeDoveScene::circleRunInitAction() {
    if (!circleNode_[0] || !circleNode_[1]) return;
    const double y = circleNode_[0]->position().y;
    // The targets are absolute heights, so repeating the bob never drifts. Both halves run the
    // same action and stay together, and the key lets the first tap stop it.
    auto bob = SKAction::repeatActionForever(
        SKAction::sequence({SKAction::moveToY(y + kDovodeDoveBob, kDovodeDoveBobDuration),
                            SKAction::moveToY(y - kDovodeDoveBob, kDovodeDoveBobDuration)}));
    for (const auto& circle : circleNode_)
        circle->runAction(bob, kInitActionKey);
}

// ---- The chain

double DovodeDoveScene::boardLength() const {
    return Probability::randomFloatWithMin(screenHeight() * kDovodeDoveMinLength,
                                           screenHeight() * kDovodeDoveMaxLength);
}

// This switches tables after 20 and 40 taps, while angle() switches at 20, 40 and 60. At exactly
// 20 taps the direction still comes from the first table but the slope already from the second.
std::int64_t DovodeDoveScene::angleDirect() const {
    if (tapTimes_ <= 20) return probForDirectOne_.randomValue();
    if (tapTimes_ <= 40) return probForDirectTwo_.randomValue();
    return probForDirectThree_.randomValue();
}

// The result divides pi: 3 gives 60 degrees, 4 gives 45 and 6 gives 30. The 0 means no slope and
// must not be used as a divisor; boardAngle() redraws it.
std::int64_t DovodeDoveScene::angle() const {
    std::int64_t index = 0;
    if (tapTimes_ <= 19)
        index = probForLevelOne_.randomValue();
    else if (tapTimes_ <= 39)
        index = probForLevelTwo_.randomValue();
    else if (tapTimes_ <= 59)
        index = probForLevelThree_.randomValue();
    else
        index = probForLevelFour_.randomValue();
    switch (index) {
    case 0:
        return 0;
    case 1:
        return 3;
    case 2:
        return 4;
    default:
        return 6;
    }
}

// The direction table has no weight for level, and the divisor starts at 4, so a replacement
// always slopes, by 45 degrees at most.
void DovodeDoveScene::redrawDirection(std::int64_t& direct, std::int64_t& divisor) const {
    direct = probForTheSameDirect_.randomValue();
    divisor = Probability::randomIntegerWithMin(4, 7);
}

// Call this once for each board laid, because it records the direction that the next call checks.
// The early return for the first tap leaves lastDirect_ as it was, so the opening level board
// still prevents a level one right after the gentle fall.
double DovodeDoveScene::boardAngle() {
    std::int64_t direct = angleDirect();
    std::int64_t divisor = angle();
    // Right after the first tap the chain always falls gently, whatever was drawn.
    if (tapTimes_ == 1) return -std::numbers::pi / 6;

    if (direct == kLevel) {
        // Never two level boards in a row, and a level draw needs a slope index to stand.
        if (divisor == 0 || lastDirect_ == kLevel) redrawDirection(direct, divisor);
    } else if (divisor == 0) {
        // The direction is drawn again together with the slope, so a rise without a slope may come
        // back as a fall.
        redrawDirection(direct, divisor);
    }
    // Keeps the direction as drawn, before the band may turn it round. Only whether it was level
    // matters to the next board.
    lastDirect_ = direct;

    const double slope = divisor > 0 ? std::numbers::pi / double(divisor) : 0;
    // At or above the upper limit a rise becomes a fall of the same slope. With a limit of 600, a
    // 30-degree rise starting at y = 590 stays a rise, while one starting at 600 falls.
    if (direct == kRising) return startPosition_.y < maxYCoordinate_ ? slope : -slope;
    if (direct == kFalling) return startPosition_.y <= minYCoordinate_ ? slope : -slope;
    return 0;
}

void DovodeDoveScene::drawBoard() {
    const double length = boardLength();
    const double slope = boardAngle();
    drawBoardWithStarPosition(startPosition_, length, slope);
}

std::shared_ptr<SKPhysicsBody> DovodeDoveScene::drawBoardNodeBoby(double length) const {
    // The body's centre is moved half a length to the right because the sprite is anchored at its
    // left end; without that the body would lie half a board off the picture.
    auto body = SKPhysicsBody::bodyWithRectangleOfSize(CGSizeMake(length, boardThickness_),
                                                       CGPointMake(length / 2, 0));
    // Gravity must not pull the boards down; they move only with their layer.
    body->setDynamic(false);
    body->setRestitution(0);
    body->setCategoryBitMask(kBoardCategory);
    body->setContactTestBitMask(kTopSensorCategory | kBottomSensorCategory);
    return body;
}

CGPoint DovodeDoveScene::boardEndPositionWithStartPosition(CGPoint start, double angle, double length) {
    // From (100, 500), a length of 200 at -30 degrees ends at about (273, 400).
    return CGPointMake(start.x + length * std::cos(angle), start.y + length * std::sin(angle));
}

void DovodeDoveScene::drawBoardWithStarPosition(CGPoint start, double length, double angle) {
    if (!bgLayerNode_) return;
    // Without a view to render the textures (a scene never shown), plain sprites of the board's colour.
    const UIColor color = boardInfo_ && boardInfo_->color() ? *boardInfo_->color() : UIColor::blackColor();
    const CGSize boardSize = CGSizeMake(length, boardThickness_);
    auto board = blockTexture_ ? SKSpriteNode::spriteNodeWithTexture(blockTexture_, boardSize)
                               : SKSpriteNode::spriteNodeWithColor(color, boardSize);
    board->setPosition(start);
    board->setZPosition(kDovodeDoveBoardZ);
    // Anchored at the middle of the left edge, so the rotation turns the board about the joint and
    // its start stays on the chain.
    board->setAnchorPoint(CGPointMake(0, 0.5));
    board->setPhysicsBody(drawBoardNodeBoby(length));
    board->setZRotation(angle);
    bgLayerNode_->addChild(board);
    boardNodeArray_.push_back(board);

    const CGSize discSize = CGSizeMake(boardThickness_, boardThickness_);
    auto disc = circleTexture_ ? SKSpriteNode::spriteNodeWithTexture(circleTexture_, discSize)
                               : SKSpriteNode::spriteNodeWithColor(color, discSize);
    // The disc rounds the joint at this board's left end, so it must be placed before
    // startPosition_ moves on to the right end. It has no body and cannot end the game.
    disc->setPosition(startPosition_);
    disc->setZPosition(kDovodeDoveBoardZ);
    bgLayerNode_->addChild(disc);
    boardNodeArray_.push_back(disc);

    startPosition_ = boardEndPositionWithStartPosition(start, angle, length);
    // The fade runs on the whole layer and is started with the opening board, before any tap has
    // been counted, so later boards do not stack further fades on it.
    if (modeType_ == 1 && tapTimes_ == 0) bgLayerNode_->runAction(darkAction());
}

std::shared_ptr<SKAction> DovodeDoveScene::darkAction() {
    // One cycle lasts 1.8 seconds: 0.8 fading out, 0.2 hidden and 0.8 fading in. Only the look
    // changes; the bodies stay in place.
    return SKAction::repeatActionForever(
        SKAction::sequence({SKAction::fadeOutWithDuration(0.8), SKAction::waitForDuration(0.2),
                            SKAction::fadeInWithDuration(0.8)}));
}

// ---- Play

void DovodeDoveScene::touchesBegan(const SKTouchSet& /*touches*/) {
    if (runEnded()) return;
    gameStart_ = true;
    jumpCircle(gravity_);
}

void DovodeDoveScene::jumpCircle(double gravity) {
    if (!circleNode_[0] || !circleNode_[1]) return;
    if (tapTimes_ == 0) {
        // Changes the local copy only, so the first jump gets half the push while the world's
        // gravity stays whole.
        gravity /= 2;
        if (logoNode_) logoNode_->removeFromParent();
        if (tipNode_) tipNode_->removeFromParent();
        logoNode_ = tipNode_ = nullptr;
        for (const auto& circle : circleNode_)
            circle->removeActionForKey(kInitActionKey);
        scoreLabel_ = SKLabelNodeGame::labelNodeWithInfo(scoreLabelInfo_, "0", shared_from_this());
        if (scoreLabel_) {
            scoreLabel_->setFontName(fontName());
            scoreLabel_->setZPosition(kDovodeDoveLabelZ);
        }
    }
    // A plain sound action: heard whatever the sound switch says.
    if (auto sound = BaseGameSetSharedObject::instance()->dovodeDoveJumpSoundAction()) runAction(sound);

    const auto& top = circleNode_[0]->physicsBody();
    const auto& bottom = circleNode_[1]->physicsBody();
    // A body that is not dynamic ignores impulses, so this has to come before the push.
    top->setDynamic(true);
    bottom->setDynamic(true);
    // A tap while falling first stops the fall; while rising it adds to the rise.
    if (top->velocity().dy < 0) {
        top->setVelocity(CGVector{0, 0});
        bottom->setVelocity(CGVector{0, 0});
    }
    // Scaling by the mass makes the speed change independent of the sensor's size. The top body's
    // mass serves for both, as the two triangles have the same area.
    const CGVector impulse{0, gravity * top->mass() * impulseStength_};
    top->applyImpulse(impulse);
    bottom->applyImpulse(impulse);

    // Counted after the push, so the test for the first tap above still sees 0, and the next board
    // laid sees 1 and falls gently.
    ++tapTimes_;
    setScore(tapTimes_);
    if (scoreLabel_) scoreLabel_->setText(fmt::format("{}", tapTimes_));
}

void DovodeDoveScene::update(double currentTime) {
    // The first frame has no earlier time and gets a step of 0. The clock also runs before the
    // game starts, so the first scrolling frame does not jump by the whole waiting time.
    if (!lastUpdateTime_) lastUpdateTime_ = currentTime;
    deltaTimeTime_ = currentTime - *lastUpdateTime_;
    lastUpdateTime_ = currentTime;
    if (!gameStart_ || runEnded()) return;
    // The layer moves first because the two steps after it measure the screen's edges from its new
    // position.
    moveBg();
    tryDrawBoard();
    removeBoardNode();
}

void DovodeDoveScene::moveBg() {
    if (!bgLayerNode_) return;
    const CGPoint p = bgLayerNode_->position();
    // At 140 points per second, a frame of 0.05 seconds moves the layer 7 points left.
    bgLayerNode_->setPosition(CGPointMake(p.x - deltaTimeTime_ * bgMoveSpeed_, 0));
}

int DovodeDoveScene::tryDrawBoard() {
    if (!bgLayerNode_) return 0;
    // After a long frame one board is not enough: the chain must reach past the right edge, or the circle
    // would hang over empty space where no contact ends the game.
    int drawn = 0;
    // The chain's end is in layer coordinates, so its place on screen is startPosition_.x plus the
    // layer's x. With a width of 400 and the layer at -50, boards are added until the end reaches
    // at least 460.
    while (startPosition_.x - size().width < kChainLead - bgLayerNode_->position().x) {
        const double before = startPosition_.x;
        drawBoard();
        ++drawn;
        if (startPosition_.x <= before) break; // no length to draw with (no screen): never loop for ever
    }
    return drawn;
}

int DovodeDoveScene::removeBoardNode() {
    if (!bgLayerNode_) return 0;
    // The screen's left edge in layer coordinates: with the layer at -50 it is 50, and a node
    // whose frame ends before 50 has gone.
    const double leftEdge = -bgLayerNode_->position().x;
    int removed = 0;
    // Nodes are stored in drawing order, left to right, so the loop can stop at the first one
    // still in view. A board comes just before the disc at its own left end.
    while (!boardNodeArray_.empty() && CGRectGetMaxX(boardNodeArray_.front()->frame()) < leftEdge) {
        boardNodeArray_.front()->removeFromParent();
        boardNodeArray_.erase(boardNodeArray_.begin());
        ++removed;
    }
    return removed;
}

void DovodeDoveScene::didBeginContact(const std::shared_ptr<SKPhysicsContact>& contact) {
    if (!contact || !contact->bodyA() || !contact->bodyB()) return;
    // Joining the bits makes the order of the two bodies irrelevant: a board with the top sensor
    // gives 3 and with the bottom one 5. The two sensors together give 6, which is ignored.
    const std::uint32_t pair = contact->bodyA()->categoryBitMask() | contact->bodyB()->categoryBitMask();
    if (pair == (kBoardCategory | kBottomSensorCategory) || pair == (kBoardCategory | kTopSensorCategory))
        gameOver();
}

void DovodeDoveScene::gameOver() {
    // Both sensors may touch in one step: the game ends once.
    if (!endRun()) return;
    gameStart_ = false;

    auto shared = BaseGameSetSharedObject::instance();
    keepBestScore(tapTimes_);
    for (const auto& circle : circleNode_) {
        if (!circle || !circle->physicsBody()) continue;
        // Freezes the circle where it was hit while the lose sound plays.
        circle->physicsBody()->setAffectedByGravity(false);
        circle->physicsBody()->setDynamic(false);
    }

    std::vector<std::shared_ptr<SKAction>> lose{SKAction::waitForDuration(kDovodeDoveOverDelay)};
    // A plain sound action: heard whatever the sound switch says.
    if (auto sound = shared->dovodeDoveLoseSoundAction()) lose.push_back(sound);
    // The group lasts at least the delay, and the over scene follows it. The block holds the scene
    // weakly, so an action owned by the scene does not keep the scene alive.
    runAction(SKAction::sequence(
        {SKAction::group(std::move(lose)), SKAction::runBlock(weakly(self(), [](DovodeDoveScene& scene) {
             scene.setScore(scene.tapTimes_);
             scene.showOverScene();
         }))}));
}

// Runs after the physics step of each frame, so the corrected place is the one drawn.
void DovodeDoveScene::didSimulatePhysics() {
    // The two halves are one circle: [1] follows [0] exactly.
    if (circleNode_[0] && circleNode_[1]) circleNode_[1]->setPosition(circleNode_[0]->position());
}
