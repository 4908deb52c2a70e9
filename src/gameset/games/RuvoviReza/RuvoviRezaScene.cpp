/*
 * Runs a one-touch game in which a coloured dot must pass through the matching tile of each column
 * that scrolls towards it. Setup lays out two bars that bound a corridor, and the rest is placed
 * relative to them. The first touch gives the dot its physics body and starts the scrolling and
 * the column timer; later touches kick the dot upwards. Contacts drive the rules: entering a tile
 * compares its colour index with currentColorIndex_, and leaving it scores and draws the next
 * colour. A wrong tile or the lower bar ends the run, and the over scene follows after a delay.
 */
#include "gameset/games/RuvoviReza/RuvoviRezaScene.h"

#include <charconv>
#include <cmath>
#include <string>

#include <fmt/format.h>

#include "engine/Probability.h"
#include "gameset/BaseGameSetSharedObject.h"
#include "platform/core/Log.h"
#include "platform/core/Weakly.h"
#include "platform/sprite/SKAction.h"
#include "platform/sprite/SKLabelNode.h"
#include "platform/sprite/SKPhysicsBody.h"
#include "platform/sprite/SKPhysicsContact.h"
#include "platform/sprite/SKPhysicsWorld.h"
#include "platform/sprite/SKShapeNode.h"
#include "platform/sprite/SKSpriteNode.h"
#include "platform/ui/UIScreen.h"

namespace {

// The design is laid out on a 375-point-wide screen.
constexpr double kDesignWidth = 375;
// Metres per second squared, times r.
constexpr double kGravity = -12.5;
constexpr double kDotRadius = 12;
// Negative, so the world moves left, by this many design points in each kMoveStep.
constexpr double kMoveStepDistance = -12;
constexpr double kDotX = 100;
// The dot hangs this far below the screen's top before the first touch.
constexpr double kDotStartDepth = 160;
// The corridor is this many screen widths high; the flicker rectangle's top sits 5 points below the screen.
constexpr double kSpaceHeightRatio = 1.1;
constexpr double kColorNodeTopInset = 5;
constexpr double kColorNodeAlpha = 0.05;
constexpr double kEdgeHeight = 3;
constexpr double kStripStep = 10;
constexpr double kTouchImpulse = 22;
constexpr double kOverImpulse = 20;
// Above the world, the tiles and the flicker: the bars, the black cover and the score.
constexpr double kFrontZ = 100;
constexpr double kDotZ = 10;
// The score's baseline, below the lower bar.
constexpr double kScoreDepth = 100;

} // namespace

// The scene must already be held by a shared_ptr, because drawBackground() calls
// shared_from_this(). The steps depend on their order: drawContent() needs rate_ and the palette,
// and drawBottom() places the score from the lower bar that drawContent() made.
bool RuvoviRezaScene::initWithSize(CGSize size, GameSetGameType mode) {
    if (!BasePlayScene::initWithSize(size)) return false;
    takeSoundSettings(false);
    setType(mode);
    setFontName(kFontName);

    const CGSize screen = UIScreen::mainScreen().bounds().size;
    isPlaying_ = false;
    // Design lengths are multiplied by this: a 414-point-wide screen gives 1.104, so the dot's
    // radius of 12 becomes 13.248.
    rate_ = screen.width / kDesignWidth;
    dotCircleOfRadius_ = kDotRadius * rate_;
    worldMoveSpeed_ = kMoveStepDistance * rate_;
    dotXPosition_ = kDotX * rate_;
    spaceSize_ = CGSizeMake(screen.width, kSpaceHeightRatio * screen.width);
    currentColorIndex_ = 0;
    colorArray_ = {UIColor::redColor(), UIColor::yellowColor(), UIColor::purpleColor(),
                   UIColor::greenColor()};

    drawBackground();
    drawContent();
    drawBottom();
    return true;
}

// Seconds the world needs to travel one screen width. Both lengths grow with rate_, so it cancels
// out: 375 / 12 = 31.25 times kMoveStep on any screen.
double RuvoviRezaScene::columnInterval() const {
    return spaceSize_.width / std::fabs(worldMoveSpeed_ / kMoveStep);
}

double RuvoviRezaScene::touchImpulse() const {
    return kTouchImpulse * rate_;
}

void RuvoviRezaScene::drawBackground() {
    physicsWorld().setContactDelegate(
        std::dynamic_pointer_cast<SKPhysicsContactDelegate>(shared_from_this()));
    // Gravity grows with rate_ just as the touch impulse does, so a jump takes equally long on
    // every screen and only its size in points changes.
    physicsWorld().setGravity(CGVectorMake(0, kGravity * rate_));

    worldNode_ = SKNode::node();
    addChild(worldNode_);

    const double H = UIScreen::mainScreen().bounds().size.height;
    colorNode_ = SKShapeNode::shapeNodeWithRectOfSize(spaceSize_);
    colorNode_->setPosition(CGPointMake(size().width / 2, H - kColorNodeTopInset - spaceSize_.height / 2));
    colorNode_->setAlpha(kColorNodeAlpha);
    colorNode_->setLineWidth(0);
    // Stays invisible until the first flicker, which is scheduled by startGame().
    colorNode_->setFillColor(UIColor::clearColor());
    addChild(colorNode_);
}

void RuvoviRezaScene::drawContent() {
    const CGSize screen = UIScreen::mainScreen().bounds().size;
    const double W = screen.width;
    const double H = screen.height;
    const CGSize edgeSize = CGSizeMake(W, kEdgeHeight * rate_);
    // Drawn from the top-left corner; the body is centred on that corner, as the platform places it.
    auto makeEdge = [&](double y, std::uint32_t category) {
        auto edge = SKSpriteNode::spriteNodeWithColor(UIColor::whiteColor(), edgeSize);
        edge->setAnchorPoint(CGPointMake(0, 1));
        edge->setPosition(CGPointMake(0, y));
        edge->setZPosition(kFrontZ);
        // Being centred on the left corner, the body reaches half a screen width into view: up to
        // 187.5 on a 375-point screen. That still spans the dot, whose right side is at 112.
        auto body = SKPhysicsBody::bodyWithRectangleOfSize(edgeSize);
        // A static body keeps the bar in place when the dot hits it.
        body->setDynamic(false);
        body->setAffectedByGravity(false);
        body->setCategoryBitMask(category);
        edge->setPhysicsBody(body);
        addChild(edge);
        return edge;
    };
    topEdgeNode_ = makeEdge(H, kTopEdgeCategory);
    // The extra edgeSize.height makes up for the upper bar's thickness, so the gap between the
    // bars is exactly spaceSize_.height, which spawnTiles() fills with tiles.
    bottomEdgeNode_ = makeEdge(H - spaceSize_.height - edgeSize.height, kBottomEdgeCategory);

    createEdgeColor();

    // Hides everything below the lower bar.
    const CGFloat bottomY = bottomEdgeNode_->position().y;
    const CGFloat bottomHeight = bottomEdgeNode_->size().height;
    coverNode_ = SKSpriteNode::spriteNodeWithColor(
        UIColor::blackColor(), CGSizeMake(size().width, size().height - bottomY - bottomHeight));
    coverNode_->setAnchorPoint(CGPointMake(0, 1));
    coverNode_->setPosition(CGPointMake(0, bottomY - bottomHeight));
    coverNode_->setZPosition(kFrontZ);
    addChild(coverNode_);

    // No physics body yet, so the dot hangs still until startGame() attaches one.
    dotNode_ = SKShapeNode::shapeNodeWithCircleOfRadius(dotCircleOfRadius_);
    dotNode_->setPosition(CGPointMake(dotXPosition_, H - kDotStartDepth * rate_));
    dotNode_->setLineWidth(0);
    dotNode_->setFillColor(colorArray_[std::size_t(currentColorIndex_)]);
    addChild(dotNode_);
}

void RuvoviRezaScene::drawBottom() {
    scoreLabel_ = SKLabelNode::labelNodeWithFontNamed(fontName());
    scoreLabel_->setText("0");
    scoreLabel_->setPosition(CGPointMake(size().width / 2, bottomEdgeNode_->position().y - kScoreDepth));
    scoreLabel_->setFontColor(UIColor::whiteColor());
    scoreLabel_->setZPosition(kFrontZ);
    scoreLabel_->setVerticalAlignmentMode(SKLabelVerticalAlignmentMode::Baseline);
    addChild(scoreLabel_);
}

// Gives each bar one strip per colour. Dividing by n - 1 makes the strips together longer than the
// bar: at 375 points wide each is 412.5 / 3 = 137.5, and four span 550, which leaves a spare to
// wrap round. Strips are added in colour order, and moveStrips() relies on that to find a strip's
// neighbour.
void RuvoviRezaScene::createEdgeColor() {
    const auto n = std::int64_t(colorArray_.size());
    const double w = spaceSize_.height / double(n - 1);
    for (std::int64_t i = 0; i < n; ++i) {
        const UIColor& color = colorArray_[std::size_t(i)];
        // The upper belt is laid from the left end rightwards, the lower one from the right end leftwards.
        auto top = SKSpriteNode::spriteNodeWithColor(color, CGSizeMake(w, topEdgeNode_->size().height));
        top->setName(kTopStripName);
        // Anchored at its right end, so x below 0 means the whole strip has left the bar on the
        // left.
        top->setAnchorPoint(CGPointMake(1, 1));
        top->setPosition(CGPointMake(double(i + 1) * w, 0));
        topEdgeNode_->addChild(top);

        auto bottom = SKSpriteNode::spriteNodeWithColor(color, CGSizeMake(w, bottomEdgeNode_->size().height));
        bottom->setName(kBottomStripName);
        // Anchored at its left end, so x beyond the scene's width means the whole strip has left
        // on the right.
        bottom->setAnchorPoint(CGPointMake(0, 1));
        bottom->setPosition(CGPointMake(size().width - double(i + 1) * w, 0));
        bottomEdgeNode_->addChild(bottom);
    }
}

std::int64_t RuvoviRezaScene::randomColorIndex() const {
    return Probability::randomIntegerWithMin(0, std::int64_t(colorArray_.size()));
}

// Called by the first touch only, as isPlaying_ then stays true. The looping callbacks are bound
// through weakly(), because a strong reference held by an endless action on the scene's own nodes
// would keep the scene alive.
void RuvoviRezaScene::startGame() {
    isPlaying_ = true;
    worldNode_->runAction(
        SKAction::repeatActionForever(SKAction::moveBy(CGVectorMake(worldMoveSpeed_, 0), kMoveStep)),
        kMoveActionKey);

    const auto self = std::static_pointer_cast<RuvoviRezaScene>(shared_from_this());
    colorNode_->runAction(SKAction::repeatActionForever(
        SKAction::sequence({SKAction::waitForDuration(kFlickerStep),
                            SKAction::runBlock(weakly(self, &RuvoviRezaScene::flicker))})));

    auto body = SKPhysicsBody::bodyWithCircleOfRadius(dotCircleOfRadius_);
    body->setMass(kDotMass);
    body->setCategoryBitMask(kDotCategory);
    // Only the upper bar stops the dot. Tiles and the lower bar let it through and merely report
    // contact, which is what lets it fly through a matching tile.
    body->setCollisionBitMask(kTopEdgeCategory);
    body->setContactTestBitMask(kBottomEdgeCategory | kTileCategory);
    dotNode_->setPhysicsBody(body);
    dotNode_->setZPosition(kDotZ);

    // The wait comes first, so the first column appears one interval after the first touch.
    worldNode_->runAction(SKAction::repeatActionForever(
        SKAction::sequence({SKAction::waitForDuration(columnInterval()),
                            SKAction::runBlock(weakly(self, &RuvoviRezaScene::spawnTiles))})));
}

void RuvoviRezaScene::flicker() {
    const auto index = Probability::randomInteger(std::int64_t(colorArray_.size()));
    colorNode_->setFillColor(colorArray_[std::size_t(index)]);
}

// Returns all colour indices in random order by drawing from the remaining ones without putting
// them back. Every column therefore holds each colour once, and the dot's colour is always among
// them.
std::vector<std::int64_t> RuvoviRezaScene::randomIndexs() const {
    std::vector<std::int64_t> left;
    for (std::int64_t i = 0; i < std::int64_t(colorArray_.size()); ++i)
        left.push_back(i);
    std::vector<std::int64_t> order;
    while (!left.empty()) {
        const auto at = Probability::randomInteger(std::int64_t(left.size()));
        order.push_back(left[std::size_t(at)]);
        left.erase(left.begin() + at);
    }
    return order;
}

// Adds one column of tiles that fills the corridor from bar to bar: four slots of 103.125 points
// for a corridor of 412.5. Created at W + dotXPosition_, its centre has exactly one screen width
// to go to the dot, which takes one columnInterval().
void RuvoviRezaScene::spawnTiles() {
    const auto order = randomIndexs();
    const auto n = double(order.size());
    const double W = UIScreen::mainScreen().bounds().size.width;
    const double slot = spaceSize_.height / n;
    const CGSize tileSize = CGSizeMake(2 * dotCircleOfRadius_, slot);
    // The column enters dotXPosition beyond the right edge and goes 3.0 s after it has left the screen.
    const double x = worldNode_->convertPointFromNode(CGPointMake(W + dotXPosition_, 0), *this).x;
    const double life =
        (W + dotXPosition_ + tileSize.width) / std::fabs(worldMoveSpeed_ / kMoveStep) + kTileAfterLife;
    const double top = topEdgeNode_->position().y - topEdgeNode_->size().height;
    for (std::size_t i = 0; i < order.size(); ++i) {
        const std::int64_t k = order[i];
        auto tile = SKSpriteNode::spriteNodeWithColor(colorArray_[std::size_t(k)], tileSize);
        // The name carries the colour index to the contact handlers, where tileColorIndex() reads
        // it back.
        tile->setName(std::to_string(k));
        tile->setPosition(CGPointMake(x, top - tileSize.height / 2 - double(i) * slot));
        worldNode_->addChild(tile);

        auto body = SKPhysicsBody::bodyWithRectangleOfSize(tileSize);
        body->setDynamic(false);
        body->setAffectedByGravity(false);
        body->setMass(kTileMass);
        body->setCategoryBitMask(kTileCategory);
        tile->setPhysicsBody(body);
        tile->runAction(SKAction::sequence({SKAction::waitForDuration(life), SKAction::removeFromParent()}));
    }
}

void RuvoviRezaScene::touchesBegan(const SKTouchSet& /*touches*/) {
    playClickSound();
    // Must come before the body is used below, because the dot has none until the game starts.
    if (!isPlaying_) startGame();
    if (runEnded()) return;
    const auto& body = dotNode_->physicsBody();
    // Clearing the velocity first makes every touch give the same upward speed, however fast the
    // dot was falling or rising.
    body->setVelocity(CGVectorMake(0, 0));
    body->applyImpulse(CGVectorMake(0, touchImpulse()));
    touchAnimation();
}

// A body that collides with nothing and reports no contacts, so decorative dots cannot push the
// player's dot or trigger the game rules.
std::shared_ptr<SKPhysicsBody> RuvoviRezaScene::effectDotBody(CGFloat radius) {
    auto body = SKPhysicsBody::bodyWithCircleOfRadius(radius);
    body->setCategoryBitMask(kEffectDotCategory);
    body->setCollisionBitMask(kNothingCategory);
    body->setContactTestBitMask(kNothingCategory);
    return body;
}

// Leaves a short trail behind the dot: the force is always negative in x, so the small dots are
// pushed left, and gravity pulls them down.
void RuvoviRezaScene::touchAnimation() {
    for (int i = 0; i < kTouchBurstDots; ++i) {
        const double radius = Probability::randomFloatWithMin(2 * rate_, 4 * rate_);
        const std::int64_t color = randomColorIndex();
        auto dot = SKShapeNode::shapeNodeWithCircleOfRadius(radius);
        dot->setFillColor(colorArray_[std::size_t(color)]);
        dot->setPosition(dotNode_->position());
        dot->setLineWidth(0);
        dot->setZPosition(kDotZ);
        dot->setPhysicsBody(effectDotBody(radius));
        addChild(dot);
        const double force = Probability::randomFloatWithMin(-25 * rate_, -8 * rate_);
        dot->physicsBody()->applyForce(CGVectorMake(force, 0));
        dot->runAction(
            SKAction::sequence({SKAction::waitForDuration(kTouchBurstLife), SKAction::removeFromParent()}));
    }
}

// The neighbour before this index, wrapping round: with four colours, 0 gives 3 and 2 gives 1.
std::int64_t RuvoviRezaScene::getLastInex(std::int64_t index) const {
    return index == 0 ? std::int64_t(colorArray_.size()) - 1 : index - 1;
}

// Shifts the strips of one bar by a step and moves a strip that has left one end to the other end.
// The bar's children must all be sprites in colour order, since each is cast and its neighbour is
// looked up by index.
void RuvoviRezaScene::moveStrips(const std::shared_ptr<SKSpriteNode>& bar, bool leftwards) {
    const auto& strips = bar->children();
    const double step = kStripStep * rate_;
    for (std::size_t i = 0; i < strips.size(); ++i) {
        auto strip = std::static_pointer_cast<SKSpriteNode>(strips[i]);
        const auto last = std::size_t(getLastInex(std::int64_t(i)));
        if (last >= strips.size()) continue;
        const double x = strip->position().x;
        const double lastX = strips[last]->position().x;
        // Off one end of the bar: joined behind the previous strip.
        if (leftwards && x < 0)
            strip->setPosition(CGPointMake(lastX + strip->size().width, 0));
        else if (!leftwards && x > size().width)
            strip->setPosition(CGPointMake(lastX - strip->size().width, 0));
        strip->setPosition(CGPointMake(strip->position().x + (leftwards ? -step : step), 0));
    }
}

// Depends on neither isPlaying_ nor the end of the run, so the belts also move before the first
// touch and after the game is over.
void RuvoviRezaScene::update(double /*currentTime*/) {
    if (!topEdgeNode_ || !bottomEdgeNode_) return;
    moveStrips(topEdgeNode_, true);
    moveStrips(bottomEdgeNode_, false);
}

// Returns -1 for a missing tile or a name that is not a number, as from_chars leaves the value
// untouched on failure. No colour has that index, so it counts as a mismatch.
std::int64_t RuvoviRezaScene::tileColorIndex(const std::shared_ptr<SKNode>& tile) {
    std::int64_t index = -1;
    if (!tile) return index;
    const std::string& name = tile->name();
    std::from_chars(name.data(), name.data() + name.size(), index);
    return index;
}

std::shared_ptr<SKNode> RuvoviRezaScene::tileOf(const SKPhysicsContact& contact) {
    for (const auto& body : {contact.bodyA(), contact.bodyB()})
        if (body && body->categoryBitMask() == kTileCategory) return body->node();
    return nullptr;
}

void RuvoviRezaScene::didBeginContact(const std::shared_ptr<SKPhysicsContact>& contact) {
    if (runEnded()) return;
    const bool tile = contact->bodyA()->categoryBitMask() == kTileCategory ||
                      contact->bodyB()->categoryBitMask() == kTileCategory;
    // The dot tests for contact with tiles and the lower bar alone, so a contact without a tile
    // means the lower bar.
    if (!tile) {
        onGameOver(); // the lower bar
        return;
    }
    if (tileColorIndex(tileOf(*contact)) != currentColorIndex_) onGameOver();
}

// The colour changes only once the dot has left the tile; changing it on entry would make the next
// check use a colour the player had no time to see.
void RuvoviRezaScene::didEndContact(const std::shared_ptr<SKPhysicsContact>& contact) {
    if (runEnded() || !tileOf(*contact)) return;
    auto shared = BaseGameSetSharedObject::instance();
    playSound(shared->zavizOzezorCorrectSoundAction());
    // The draw does not exclude the current colour, so the dot may keep it.
    currentColorIndex_ = randomColorIndex();
    dotNode_->setFillColor(colorArray_[std::size_t(currentColorIndex_)]);
    setScore(score() + 1);
    scoreLabel_->setText(fmt::format("{}", score()));
}

void RuvoviRezaScene::onGameOver() {
    // Everything below depends on endRun() returning true; both contact handlers also stop once
    // runEnded() holds.
    if (!endRun()) return;
    auto shared = BaseGameSetSharedObject::instance();
    keepBestScore();
    playSound(shared->missSoundAction());

    if (const auto& body = dotNode_->physicsBody()) body->applyImpulse(CGVectorMake(kOverImpulse * rate_, 0));
    // Stops the scrolling and the column timer together. The tiles' removal timers run on the
    // tiles themselves and carry on.
    worldNode_->removeAllActions();
    // Only hidden, not removed: spawnDots() still reads its position, and with its body still
    // moving the burst follows its path.
    dotNode_->setHidden(true);

    const auto self = std::static_pointer_cast<RuvoviRezaScene>(shared_from_this());
    // Run on the scene itself, because the world's actions have just been cleared.
    SKNode::runAction(SKAction::repeatAction(
        SKAction::sequence({SKAction::waitForDuration(kGameOverDotStep),
                            SKAction::runBlock(weakly(self, &RuvoviRezaScene::spawnDots))}),
        kGameOverDots));
    SKNode::runAction(SKAction::waitForDuration(kOverSceneDelay),
                      weakly(self, [](RuvoviRezaScene& scene) { scene.showOverScene(); }));
}

void RuvoviRezaScene::spawnDots() {
    const double radius = Probability::randomFloatWithMin(rate_, 4 * rate_);
    const std::int64_t color = randomColorIndex();
    const double fx = Probability::randomFloatWithMin(-7 * rate_, 7 * rate_);
    const double fy = Probability::randomFloatWithMin(-10 * rate_, 10 * rate_);
    auto dot = SKShapeNode::shapeNodeWithCircleOfRadius(radius);
    dot->setFillColor(colorArray_[std::size_t(color)]);
    dot->setPosition(dotNode_->position());
    dot->setLineWidth(0);
    auto body = effectDotBody(radius);
    // Without gravity the dots spread in whatever direction the random force gives them, instead
    // of falling like those of touchAnimation().
    body->setAffectedByGravity(false);
    dot->setPhysicsBody(body);
    addChild(dot);
    body->applyForce(CGVectorMake(fx, fy));
}

void RuvoviRezaScene::willMoveFromView(const std::shared_ptr<SKView>& view) {
    BasePlayScene::willMoveFromView(view);
    // The flicker repeats forever and is not stopped by onGameOver(), so it ends here.
    colorNode_->removeAllActions();
    dotNode_->removeAllActions();
}
