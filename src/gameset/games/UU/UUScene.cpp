/*
 * Runs a level game in which groups of pens are shot into a turning fruit, and touching another
 * pen ends the run. Setup reads the layout and level entry and draws the fruit; the pens wait
 * until the scene has a view. A tap then sends the waiting group flying, each landing fixes one
 * pen, and the last landing brings up the next group or passes the level. Two flags steer this:
 * ballInLaunch_ marks a shot under way, and gameOver_ blocks input and late callbacks once a level
 * is decided. The score doubles as the level number, so passing raises it and rebuilds the fruit
 * and pens in the same scene.
 */
#include "gameset/games/UU/UUScene.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <fmt/format.h>

#include "engine/Probability.h"
#include "engine/SKLabelNode+Game.h"
#include "engine/SKNode+Game.h"
#include "engine/SKSpriteNode+Game.h"
#include "engine/TavikAction.h"
#include "foundation/UIInfo.h"
#include "gameset/BaseGameSetSharedObject.h"
#include "gameset/games/PenFruit/PenFruit.h"
#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/core/Weakly.h"
#include "platform/sprite/SKAction.h"
#include "platform/sprite/SKLabelNode.h"
#include "platform/sprite/SKPhysicsBody.h"
#include "platform/sprite/SKPhysicsContact.h"
#include "platform/sprite/SKPhysicsWorld.h"
#include "platform/sprite/SKShapeNode.h"
#include "platform/sprite/SKSpriteNode.h"
#include "platform/sprite/SKTexture.h"

namespace {

constexpr const char* kUUStringsTable = "GameSetLocalizable";
constexpr double kUUHalfPi = std::numbers::pi / 2;

// Degrees are rounded to single precision before the conversion, so 90 gives pi/2 but a fraction
// such as 0.1 carries float rounding.
double uuRadians(const Value& degrees) {
    return double(float(degrees.asDouble())) * std::numbers::pi / 180;
}

} // namespace

// ---- Building

bool UUScene::initWithSize(CGSize size, std::int64_t level) {
    if (!BasePlayScene::initWithSize(size)) return false;
    takeSoundSettings(true);
    // The score is the level number. It must be set before baseSetting, whose parseLevelParameter
    // looks the level entry up by score().
    setScore(level);

    decodeUI();
    baseSetting();
    drawBackground();
    drawHead();
    drawContent();
    return true;
}

void UUScene::decodeUI() {
    initAppleInfo();
    auto data = BaseGameSetSharedObject::instance()->resources(kLayoutName);
    if (!data) {
        TLOG_ERROR("[UUScene] No layout resource: {}", kLayoutName);
        return;
    }
    bgInfo_ = UIInfo::infoWithData(*data, "play-bg");
    levelInfo_ = UIInfo::infoWithData(*data, "play-level");
    penShotInfo_ = UIInfo::infoWithData(*data, "play-mode4-start-pen");
    bottomPenInfo_ = UIInfo::infoWithData(*data, "play-mode4-pen-place0");
    penNumInfo_ = UIInfo::infoWithData(*data, "play-pen-num");
    penLabelInfo_ = UIInfo::infoWithData(*data, "play-pen-label");
}

// Runs at setup and again from startNextLevel after showApple_ flips, so it fetches the layout
// itself instead of relying on decodeUI. Only the pineapple branch creates a crown info, which
// drawApple uses up.
void UUScene::initAppleInfo() {
    appleTextures_ =
        PenFruit::fruitTextures(showApple_, PenFruit::kUUPineapplePictures, PenFruit::kUUApplePictures);
    auto data = BaseGameSetSharedObject::instance()->resources(kLayoutName);
    if (!data) return;
    if (showApple_) {
        appleInfo_ = UIInfo::infoWithData(*data, "play-mode4-apple");
        return;
    }
    appleInfo_ = UIInfo::infoWithData(*data, "play-mode4-pineapple");
    if (!appleInfo_) return;
    appleInfo_->setImageName("uu-play-pineapple2");
    // The crown starts as a copy of the body's info, so it shares the body's layout until adjust
    // fits it; only the picture name differs beforehand.
    pineappleLeafInfo_ = appleInfo_->copy();
    pineappleLeafInfo_->setImageName("uu-play-pineapple-head");
    UIInfo::adjust(pineappleLeafInfo_, appleInfo_);
}

void UUScene::baseSetting() {
    setType(kGameSetGameTypeUU);
    setFontName(kFontName);
    parseLevelParameter();
    physicsWorld().setContactDelegate(self());
    penTextures_ = PenFruit::textures(PenFruit::randomPenImageNames());
}

// ballAngles holds the pens already stuck at the start, penAngles the groups to fire.
void UUScene::parseLevelParameter() {
    levelParam_ = UUConfig::levelParameter(score());
    // Counts groups, not pens: an entry with groups of 2 and 1 gives 2 here, while numOfLaunchBall
    // is 3. The comparison in land depends on this.
    targetPenNum_ = levelParam_.penAngles ? std::int64_t(levelParam_.penAngles->size()) : 0;
    currentShotPenNum_ = 0;
}

void UUScene::drawBackground() {
    SKSpriteNodeGame::spriteNodeWithInfo(bgInfo_, selfScene());
}

void UUScene::drawHead() {
    penNum_ = levelParam_.numOfLaunchBall;
    drawPenNum(penNum_);
    scoreLabel_ = SKLabelNodeGame::labelNodeWithInfo(levelInfo_, fmt::format("{}", score()), selfScene());
    if (scoreLabel_) scoreLabel_->setFontName(fontName());
}

void UUScene::drawPenNum(std::int64_t total) {
    penLabel_ = SKLabelNodeGame::labelNodeWithInfo(penLabelInfo_, "", selfScene());
    penNumLabel_ = SKLabelNodeGame::labelNodeWithInfo(penNumInfo_, "", selfScene());
    for (const auto& label : {penLabel_, penNumLabel_}) {
        if (!label) continue;
        label->setFontName(fontName());
        label->setZPosition(1);
    }
    updatePenNum(total, total);
}

// The sentence shows the level's total and the separate number label what is left. With 12 pens
// and 5 remaining they read "Insert 12 Pens" and "5".
void UUScene::updatePenNum(std::int64_t total, std::int64_t remainPenNum) {
    if (penNumLabel_) penNumLabel_->setText(fmt::format("{}", remainPenNum));
    if (!penLabel_) return;
    // The Chinese or English text, by the interface language.
    std::string text =
        Bundle::mainBundle().localizedString("uu_InsertPens", "Insert %@ Pens", kUUStringsTable);
    // A translation without the placeholder is shown unchanged.
    if (const auto at = text.find("%@"); at != std::string::npos)
        text.replace(at, 2, fmt::format("{}", total));
    penLabel_->setText(text);
}

// Track radius and target are taken from the newly drawn fruit, so this must run before
// drawStartPen, which places pens by both.
void UUScene::drawContent() {
    drawApple();
    if (!star_) return;
    starTrackRadius_ = penShotInfo_ ? PenFruit::trackRadius(*penShotInfo_, *star_, size().height) : 0;
    shootTargetPosition_ = star_->position();
}

void UUScene::drawApple() {
    star_ = PenFruit::drawFruit(appleInfo_, selfScene());
    if (!star_) return;
    if (pineappleLeafInfo_) {
        PenFruit::addLeaf(star_, pineappleLeafInfo_);
        // An apple drawn later has no crown.
        pineappleLeafInfo_ = nullptr;
    }
}

// The view can be presented more than once; finishDrawn_ keeps the starting pens and the rotation
// from being added again.
void UUScene::didMoveToView(const std::shared_ptr<SKView>& view) {
    BasePlayScene::didMoveToView(view);
    if (finishDrawn_) return;
    drawStartPen();
    finishDrawn_ = true;
}

// ---- Pens

std::shared_ptr<SKSpriteNode> UUScene::drawPenWithInfo(const ConstInfo& info) {
    auto pen = PenFruit::drawPen(info, selfScene(), penTextures_);
    if (!pen) return nullptr;
    // A short bar across the pen's middle: any two pens that touch there raise a contact.
    auto body = SKPhysicsBody::bodyWithRectangleOfSize(
        CGSizeMake(pen->size().width * 0.63, pen->size().height * 0.2));
    body->setAffectedByGravity(false);
    body->setCategoryBitMask(kPenCategory);
    // An empty collision mask means pens never push each other; overlaps are only reported,
    // through the contact mask, to didBeginContact.
    body->setCollisionBitMask(0);
    body->setContactTestBitMask(kPenCategory);
    pen->setPhysicsBody(body);
    return pen;
}

void UUScene::drawPenAtAngle(double angle) {
    if (auto pen = drawPenWithInfo(bottomPenInfo_)) movePen(pen, angle);
}

void UUScene::movePen(const std::shared_ptr<SKSpriteNode>& pen, double angle) {
    if (!pen || !star_) return;
    PenFruit::movePen(pen, star_, angle, starTrackRadius_,
                      penTextures_.empty() ? nullptr : penTextures_.front());
}

// Sets up a level's pens around an already drawn fruit: stuck ones first, then the rotation, then
// the first group to fire.
void UUScene::drawStartPen() {
    if (!star_) return;
    if (levelParam_.ballAngles) {
        for (const Value& angle : *levelParam_.ballAngles)
            drawPenAtAngle(uuRadians(angle));
    }
    if (levelParam_.rotationSpeeds && levelParam_.rotationDurations) {
        if (auto rotation =
                PenFruit::rotationSchedule(*levelParam_.rotationSpeeds, *levelParam_.rotationDurations))
            star_->runAction(rotation);
    }
    drawShootPen();
}

// Replaces pens_ with the group at index currentShotPenNum_. That index must be below
// targetPenNum_; land ensures it for later groups by passing the level when the two are equal.
void UUScene::drawShootPen() {
    pens_.clear();
    pensMade_ = true;
    if (!star_ || !bottomPenInfo_ || !levelParam_.penAngles) return;
    const Value& group = levelParam_.penAngles->at(std::size_t(currentShotPenNum_));
    const CGRect place = bottomPenInfo_->imageRect();
    // Vertical distance between the pen place and the fruit's centre. Layout y runs down and scene
    // y up, hence the subtraction: a place centred 550 from the top, in a scene 800 high with the
    // fruit at y 600, gives 550 - 200 = 350. The place's x is not used.
    const double ring = place.origin.y + place.size.height / 2 - (size().height - star_->position().y);
    for (const Value& angle : group.array()) {
        auto pen = drawPenWithInfo(bottomPenInfo_);
        if (!pen) continue;
        // Direction from the fruit to the waiting pen. At -90 degrees the pen sits straight below
        // the fruit and its rotation comes out as 0.
        const double f = uuRadians(angle);
        pen->setPosition(CGPointMake(shootTargetPosition_.x + ring * std::cos(f),
                                     shootTargetPosition_.y + ring * std::sin(f)));
        // Pointing at the fruit.
        pen->setZRotation(f + kUUHalfPi);
        pens_.push_back(pen);
        pen->setAlpha(0);
        pen->runAction(SKAction::fadeInWithDuration(0.2));
    }
    // The group may be fired during its fade-in.
    ballInLaunch_ = false;
}

// ---- Play

void UUScene::touchesBegan(const SKTouchSet& /*touches*/) {
    if (gameOver_ || hasTopNode()) return;
    shoot();
}

// After the increment, currentShotPenNum_ is both the number of groups fired and the index of the
// next one. Taps during a flight are dropped, because ballInLaunch_ stays set until drawShootPen
// or a contact clears it.
void UUScene::shoot() {
    if (!pensMade_ || ballInLaunch_) return;
    ballInLaunch_ = true;
    ++currentShotPenNum_;
    penNum_ -= std::int64_t(pens_.size());
    updatePenNum(levelParam_.numOfLaunchBall, penNum_);

    const double r = starTrackRadius_;
    for (const auto& pen : pens_) {
        const CGPoint p = pen->position();
        // Undoes the quarter turn added in drawShootPen to get the direction from the fruit back.
        const double f = pen->zRotation() - kUUHalfPi;
        const double dx = shootTargetPosition_.x - p.x;
        const double dy = shootTargetPosition_.y - p.y;
        const double distance = std::sqrt(float(dx) * float(dx) + float(dy) * float(dy));
        // Towards the fruit, by the stick radius scaled by how far the pen waits; the landing step puts the
        // pen in its place.
        const double scale = distance > 0 ? r / distance : 0;
        // With the pen waiting 300 away and a radius of 100, the move is (300 + 100) * 100 / 300,
        // about 133 long, so the flight ends about 167 from the centre and movePen then sets the
        // final place.
        const CGVector by{CGFloat((dx - r * std::cos(f)) * scale), CGFloat((dy - r * std::sin(f)) * scale)};
        auto flight = SKAction::moveBy(by, kFlightDuration);
        flight->setTimingMode(SKActionTimingMode::EaseIn);
        // The pen holds its action and the action holds this block, so a strong pointer here would
        // form a cycle.
        std::weak_ptr<SKSpriteNode> weakPen = pen;
        pen->runAction(
            SKAction::sequence({flight, SKAction::runBlock(weakly(self(), [weakPen](UUScene& scene) {
                                    if (auto flown = weakPen.lock()) scene.land(flown);
                                }))}));
    }
}

// Called once for each pen of the group as its flight ends. Only the call that empties pens_ moves
// the game on, so a group of three counts as one shot.
void UUScene::land(const std::shared_ptr<SKSpriteNode>& pen) {
    // A contact has ended the shot.
    if (!ballInLaunch_ || gameOver_) return;
    addEmitterNode(pen->position());
    succeedToLaunchPen(pen);
    std::erase(pens_, pen);
    if (!pens_.empty()) return;
    if (currentShotPenNum_ != targetPenNum_) {
        drawShootPen();
        return;
    }
    // The short wait leaves room for a contact raised by the last pen: fail then sets gameOver_
    // first and pass returns without effect.
    runAction(SKAction::sequence(
        {SKAction::waitForDuration(0.1), SKAction::runBlock(weakly(self(), &UUScene::pass))}));
}

// The rotation less a quarter turn is the direction the pen came from, so it sticks on the side it
// was fired from.
void UUScene::succeedToLaunchPen(const std::shared_ptr<SKSpriteNode>& pen) {
    playSound(BaseGameSetSharedObject::instance()->zureHitSoundAction());
    movePen(pen, pen->zRotation() - kUUHalfPi);
}

// Any reported pen contact loses the game, including one between two pens of the same group.
// Clearing ballInLaunch_ makes land ignore the rest of the group still in flight.
void UUScene::didBeginContact(const std::shared_ptr<SKPhysicsContact>& contact) {
    const auto& a = contact->bodyA();
    const auto& b = contact->bodyB();
    if (!a || !b || a->categoryBitMask() != kPenCategory || b->categoryBitMask() != kPenCategory) return;
    ballInLaunch_ = false;
    // The pen still flying goes; two stuck pens both stay.
    auto nodeA = a->node();
    auto nodeB = b->node();
    // A pen in flight is a direct child of the scene, which is how it is told apart. If both are
    // in flight, only the first is removed.
    if (nodeA && nodeA->parent().get() == this)
        nodeA->removeFromParent();
    else if (nodeB && nodeB->parent().get() == this)
        nodeB->removeFromParent();
    fail();
}

// gameOver_ is set on success too, so taps and contacts do nothing to the result while the fruit
// waits and fades. The next level starts about 1.4 s later, when the sequence completes.
void UUScene::pass() {
    if (gameOver_) return;
    gameOver_ = true;
    if (!star_) return;
    star_->removeAllActions();
    star_->setAlpha(1);
    PenFruit::playSoundUnlessOffline(*this, BaseGameSetSharedObject::instance()->zureSuccessSoundAction());
    if (!appleTextures_.empty()) star_->setTexture(appleTextures_.front());
    star_->runAction(SKAction::sequence({SKAction::waitForDuration(1.2), SKAction::fadeOutWithDuration(0.2),
                                         SKAction::removeFromParent()}),
                     weakly(self(), &UUScene::startNextLevel));
}

// Order matters: the score is raised before the entry is looked up, and the fruit is swapped and
// drawn before pens are placed around it. gameOver_ is cleared last, so input returns only with
// the new group ready.
void UUScene::startNextLevel() {
    setScore(score() + 1);
    parseLevelParameter();
    currentShotPenNum_ = 0;
    penNum_ = levelParam_.numOfLaunchBall;
    updatePenNum(penNum_, penNum_);
    updateScore(score());

    showApple_ = !showApple_;
    initAppleInfo();
    drawContent();
    drawStartPen();
    ballInLaunch_ = false;
    gameOver_ = false;
}

// One crash can raise several contacts; the guard lets only the first end the game, and none can
// undo a pass. Without a fruit there is nothing to animate, so the over scene comes at once.
void UUScene::fail() {
    if (gameOver_) return;
    gameOver_ = true;
    if (!star_) {
        showOverScene();
        return;
    }
    star_->removeAllActions();
    star_->setAlpha(1);
    if (appleTextures_.size() > 1) star_->setTexture(appleTextures_.back());
    PenFruit::playSoundUnlessOffline(*this, BaseGameSetSharedObject::instance()->zureFailSoundAction());
    star_->runAction(PenFruit::finale(weakly(self(), &UUScene::showOverScene)));
}

void UUScene::updateScore(std::int64_t value) {
    if (!scoreLabel_) return;
    scoreLabel_->setText(fmt::format("{}", value));
    TavikAction::struggle(scoreLabel_);
}

void UUScene::addEmitterNode(CGPoint point) {
    PenFruit::addEmitterNode(selfScene(), point);
}

// ---- Layout debugging

void UUScene::addDebugShape(const std::shared_ptr<SKNode>& node, CGPoint center, CGSize size) {
    if (!node) return;
    // Dividing by the node's scale cancels it, so a 40-point box in a node scaled by 2 is built 20
    // wide and appears 40 wide. The centre is not adjusted, and a zero scale counts as 1 to avoid
    // dividing by zero.
    const CGFloat xScale = node->xScale() != 0 ? node->xScale() : 1;
    const CGFloat yScale = node->yScale() != 0 ? node->yScale() : 1;
    const CGSize scaled = CGSizeMake(size.width / xScale, size.height / yScale);
    auto shape = SKShapeNode::shapeNodeWithRect(
        CGRectMake(center.x - scaled.width / 2, center.y - scaled.height / 2, scaled.width, scaled.height));
    shape->setStrokeColor(UIColor::redColor());
    shape->setFillColor(UIColor::clearColor());
    shape->setLineWidth(1);
    shape->setAlpha(0.5);
    node->addChild(shape);
}

// Takes a rectangle measured from the node's top left with y down and converts it to centre-based
// coordinates with y up. In a 100 by 100 node, origin (10, 20) with size 30 by 40 becomes origin
// (-40, -10).
void UUScene::addDebugShape(const std::shared_ptr<SKNode>& node, CGRect rect) {
    if (!node) return;
    // The accumulated frame includes children, so content reaching outside the node shifts the
    // conversion.
    const CGSize nodeSize = node->calculateAccumulatedFrame().size;
    const CGRect converted =
        CGRectMake(rect.origin.x - nodeSize.width / 2,
                   nodeSize.height - rect.origin.y - rect.size.height - nodeSize.height / 2, rect.size.width,
                   rect.size.height);
    auto shape = SKShapeNode::shapeNodeWithRect(converted);
    shape->setStrokeColor(UIColor::redColor());
    shape->setFillColor(UIColor::clearColor());
    shape->setLineWidth(1);
    shape->setAlpha(0.5);
    node->addChild(shape);
}
