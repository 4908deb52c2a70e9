/*
 * Builds one level as a flat set of scene children and lets physics contacts drive the play.
 * initWithSize loads the level's rings and the layout records first, because the drawing steps
 * after it read what those two stored. A touch then adds a ball whose move action carries it
 * towards the red disc, and didBeginContact hands what it meets to one of three handlers, chosen
 * by category bits. The white handler just removes nodes, while the red and black ones end the
 * run, stop the children and start a closing animation that leads to the next level's scene or the
 * over scene; a pass of the last level leads to the finish message instead.
 */
#include "gameset/games/ZovorIvi/ZovorIviScene.h"

#include <cmath>
#include <numbers>

#include <fmt/format.h>

#include "engine/BaseGameViewControllerDelegate.h"
#include "engine/SKLabelNode+Game.h"
#include "engine/SKSpriteNode+Game.h"
#include "engine/TavikSectorNode.h"
#include "foundation/UIInfo.h"
#include "gameset/BaseGameSetSharedObject.h"
#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/core/Weakly.h"
#include "platform/sprite/SKAction.h"
#include "platform/sprite/SKLabelNode.h"
#include "platform/sprite/SKPhysicsBody.h"
#include "platform/sprite/SKPhysicsContact.h"
#include "platform/sprite/SKPhysicsWorld.h"
#include "platform/sprite/SKShapeNode.h"
#include "platform/sprite/SKView.h"

namespace {

constexpr const char* kZovorIviStringsTable = "GameSetLocalizable";
// segments() and shootCircles() find their nodes among the scene's children by these two names, so
// a node added under either one is counted as such.
constexpr const char* kZovorIviSegmentName = "segment";
constexpr const char* kZovorIviShootName = "shoot";
// Where a segment keeps the index of its ring.
constexpr const char* kZovorIviRingKey = "ring";

// A pass grows the blue circle this many times over this long before the next level (seconds).
constexpr CGFloat kZovorIviPassScale = 5;
// A black hit grows the red disc over the whole screen in the same time.
constexpr CGFloat kZovorIviFailScale = 80;
constexpr double kZovorIviEndDuration = 0.8;

// Gravity is off and the collision mask is 0, so bodies neither fall nor push each other and
// actions alone move the nodes. The bodies stay dynamic because SpriteKit reports no contact
// between two static ones.
void zovorIviContactOnly(SKPhysicsBody& body, std::uint32_t category, std::uint32_t contactTest) {
    body.setDynamic(true);
    body.setAffectedByGravity(false);
    body.setCategoryBitMask(category);
    body.setContactTestBitMask(contactTest);
    body.setCollisionBitMask(0);
}

} // namespace

// ---- Building

bool ZovorIviScene::initWithSize(CGSize size, std::int64_t level) {
    if (!BasePlayScene::initWithSize(size)) return false;
    takeSoundSettings(true);
    baseSettingWithLevel(level);
    decodeUI();
    drawBackground();
    drawHead();
    drawContent();
    drawBottom();
    // Missing level data or layout does not fail the build: the scene then comes up without rings
    // or without its circles.
    return true;
}

void ZovorIviScene::baseSettingWithLevel(std::int64_t level) {
    physicsWorld().setContactDelegate(self());
    setFontName(kFontName);
    // A stored level outside the file (an older, longer file) plays, and is stored, from the nearest level.
    const std::int64_t index = ZovorIviConfig::clampLevel(level);
    // The score is the zero-based level index, not a count of hits. The label, the comparison with
    // the stored best and the choice of the next level all start from it.
    setScore(index);
    setType(kGameSetGameTypeZovorIvi);
    currentLevel_ = index;
    totalLevel_ = ZovorIviConfig::totalLevel();
    // Cleared first, so that a call without usable level data leaves no rings of an earlier level
    // behind.
    segmentsData_.clear();
    // The range is tested again because clampLevel returns the index unchanged when there are no
    // levels, and a negative one would turn into a huge std::size_t below.
    if (const Value* levels = ZovorIviConfig::levelData(); levels && index >= 0 && index < totalLevel_)
        segmentsData_ = ZovorIviConfig::ringsOfLevel(levels->array()[std::size_t(index)]);
}

void ZovorIviScene::decodeUI() {
    auto data = BaseGameSetSharedObject::instance()->resources(kLayoutName);
    // Without the layout the records stay null, so the geometry and drawing methods below have to
    // cope with a null record.
    if (!data) {
        TLOG_ERROR("[ZovorIviScene] No layout resource: {}", kLayoutName);
        return;
    }
    bgInfo_ = UIInfo::infoWithData(*data, "play-bg");
    blueInfo_ = UIInfo::infoWithData(*data, "play-blue");
    redInfo_ = UIInfo::infoWithData(*data, "play-red");
    shootInfo_ = UIInfo::infoWithData(*data, "play-shoot");
    hintInfo_ = UIInfo::infoWithData(*data, "play-hint");
    strokeInfo_ = UIInfo::infoWithData(*data, "play-stroke");
    scoreInfo_ = UIInfo::infoWithData(*data, "play-score");
    alertBGInfo_ = UIInfo::infoWithData(*data, "play-alert-bg");
    alertTextAreaInfo_ = UIInfo::infoWithData(*data, "play-alert-text-area");
    alertTextInfo_ = UIInfo::infoWithData(*data, "play-alert-text");
}

void ZovorIviScene::drawBackground() {
    // A plain colour is the scene's own fill: no full-screen picture to draw every frame.
    if (bgInfo_ && bgInfo_->color() && !bgInfo_->imageName())
        setBackgroundColor(*bgInfo_->color());
    else
        SKSpriteNodeGame::spriteNodeWithInfo(bgInfo_, selfScene());
}

void ZovorIviScene::drawContent() {
    drawBlueCircle();
    drawRedCircle();
    drawScoreLabel();
    drawSegment();
}

void ZovorIviScene::drawBottom() {
    SKSpriteNodeGame::spriteNodeWithInfo(hintInfo_, selfScene());
}

std::shared_ptr<SKShapeNode> ZovorIviScene::drawCircleWithInfo(const ConstInfo& info) {
    if (!info) {
        TLOG_ERROR("[ZovorIviScene] UIInfo is nil...");
        return nullptr;
    }
    const CGRect rect = info->imageRect();
    auto circle = SKShapeNode::shapeNodeWithCircleOfRadius(rect.size.width / 2);
    // The record's frame is in top-left coordinates.
    circle->setPosition(
        CGPointMake(CGRectGetMinX(rect) + rect.size.width / 2, size().height - CGRectGetMidY(rect)));
    const UIColor color = info->color().value_or(UIColor::whiteColor());
    circle->setFillColor(color);
    // The line has the colour of the fill, so it only widens the disc a little; innerRadius leaves
    // one stroke height of room before the first ring.
    circle->setStrokeColor(color);
    circle->setLineWidth(strokeInfo_ ? strokeInfo_->imageRect().size.height : 1);
    addChild(circle);
    return circle;
}

void ZovorIviScene::drawBlueCircle() {
    // The blue circle gets no body: balls pass over it without a contact. It blocks touches and
    // serves as the animation of a pass.
    blueCircle_ = drawCircleWithInfo(blueInfo_);
}

void ZovorIviScene::drawRedCircle() {
    redCircle_ = drawCircleWithInfo(redInfo_);
    if (redCircle_) initRedCirclePhysicsBody(redCircle_);
}

void ZovorIviScene::drawScoreLabel() {
    scoreLabel_ = SKLabelNodeGame::labelWithInfo(scoreInfo_, fmt::format("{}", score() + 1), selfScene());
    if (!scoreLabel_) return;
    scoreLabel_->setVerticalAlignmentMode(SKLabelVerticalAlignmentMode::Top);
    scoreLabel_->setFontName(fontName());
}

// Layout records count y from the top and the scene from the bottom, hence the subtraction: in a
// scene 568 high, a record whose middle is at y 200 gives y 368. Without a red record the middle
// of the scene stands in.
CGPoint ZovorIviScene::centre() const {
    if (!redInfo_) return CGPointMake(size().width / 2, size().height / 2);
    const CGRect rect = redInfo_->imageRect();
    return CGPointMake(CGRectGetMidX(rect), size().height - CGRectGetMidY(rect));
}

CGFloat ZovorIviScene::redRadius() const {
    return redInfo_ ? redInfo_->imageRect().size.width / 2 : 0;
}

CGFloat ZovorIviScene::shootRadius() const {
    return shootInfo_ ? shootInfo_->imageRect().size.width / 2 : 0;
}

// The thickness is carried by the red disc's record, in its first additional value, and holds for
// the rings of every level alike.
CGFloat ZovorIviScene::ringThickness() const {
    return redInfo_ ? CGFloat(redInfo_->imageAdditionalInfo1()) : 0;
}

// Rings are stacked outwards without gaps. With a stroke of 2, a thickness of 30 and a red radius
// of 40, ring 0 reaches from 42 to 72 and ring 1 from 72 to 102. A skipped ring leaves its band
// empty, since the index counts it.
CGFloat ZovorIviScene::innerRadius(std::size_t ring) const {
    const CGFloat stroke = strokeInfo_ ? strokeInfo_->imageRect().size.height : 0;
    return stroke + CGFloat(ring) * ringThickness() + redRadius();
}

void ZovorIviScene::drawSegment() {
    for (const ZovorIviRing& ring : segmentsData_) {
        // ringsOfLevel drops rings of fewer than 1 segment, so the divisor is never 0. Eight
        // segments give pi/4, or 45 degrees, each.
        const double angle = 2 * std::numbers::pi / double(ring.numOfSegment);
        for (std::int64_t j = 0; j < ring.numOfSegment; ++j)
            drawSegmentWithAngle(angle, j, ring);
    }
}

void ZovorIviScene::drawSegmentWithAngle(double angle, std::int64_t index, const ZovorIviRing& ring) {
    const CGFloat inner = innerRadius(ring.index);
    const CGFloat outer = inner + ringThickness();
    // The body needs a path of its own, built from the same three values as the node's shape.
    // Change them together, or hits will no longer match what is drawn.
    const CGPath path = TavikSectorNode::pathWithInnerRadius(inner, outer, CGFloat(angle));
    auto segment = std::make_shared<TavikSectorNode>();
    // A sector that cannot be built is left out, which leaves a gap in the ring through which
    // balls can pass.
    if (!segment->initWithInnerRadius(inner, outer, CGFloat(angle))) return;
    segment->setName(kZovorIviSegmentName);
    // This is the ring's place from the centre, not its position in segmentsData_; the two differ
    // once a ring before it was skipped.
    segment->setUserData(ValueDictionary{{kZovorIviRingKey, Value(std::int64_t(ring.index))}});
    segment->setFillColor(UIColor::whiteColor());
    if (strokeInfo_) {
        segment->setStrokeColor(strokeInfo_->color().value_or(UIColor::blackColor()));
        segment->setLineWidth(strokeInfo_->imageRect().size.height);
    }
    segment->setPosition(centre());
    // Segments are direct children of the scene, because segments() and removeChildrenActions()
    // look no deeper.
    addChild(segment);
    // Gives the segment the white category, so it has to run before the black segment's category
    // is set at the end of this method.
    initSegmentPhysicsBody(segment, path);
    if (ring.duration > 0) {
        // Half a turn per duration; even rings counter-clockwise, odd ones clockwise.
        const double halfTurn = ring.index % 2 == 0 ? std::numbers::pi : -std::numbers::pi;
        segment->runAction(
            SKAction::repeatActionForever(SKAction::rotateByAngle(CGFloat(halfTurn), ring.duration)));
    }
    // Segment j starts at (j + 1) times the angle: with four segments, at 90, 180, 270 and 360
    // degrees. The turning action is relative and the same for the whole ring, so the segments
    // keep this spacing as they turn.
    segment->setZRotation(CGFloat(angle * double(index + 1)));
    if (index == ring.blackSegment) {
        segment->setFillColor(UIColor::blackColor());
        // The category decides the outcome of a hit, the colour only shows it. A segment whose
        // path gave no body has no category to change and cannot be hit.
        if (segment->physicsBody()) segment->physicsBody()->setCategoryBitMask(kBlackCategory);
    }
}

std::shared_ptr<SKShapeNode> ZovorIviScene::drawShootCircle() {
    auto ball = drawCircleWithInfo(shootInfo_);
    if (!ball) return nullptr;
    ball->setName(kZovorIviShootName);
    initShootCirclePhysicsBody(ball);
    return ball;
}

void ZovorIviScene::initRedCirclePhysicsBody(const std::shared_ptr<SKShapeNode>& node) {
    auto body = SKPhysicsBody::bodyWithCircleOfRadius(redRadius());
    zovorIviContactOnly(*body, kRedCategory, kShootCategory);
    node->setPhysicsBody(body);
}

void ZovorIviScene::initShootCirclePhysicsBody(const std::shared_ptr<SKShapeNode>& node) {
    auto body = SKPhysicsBody::bodyWithCircleOfRadius(shootRadius());
    // The ball asks for no contacts itself: segments and the red disc name kShootCategory in their
    // own test masks, which is enough for a report. Two balls that cross therefore do not report
    // each other.
    zovorIviContactOnly(*body, kShootCategory, 0);
    node->setPhysicsBody(body);
}

void ZovorIviScene::initSegmentPhysicsBody(const std::shared_ptr<TavikSectorNode>& node, const CGPath& path) {
    auto body = SKPhysicsBody::bodyWithPolygonFromPath(path);
    if (!body) {
        TLOG_ERROR("[ZovorIviScene] A segment's path gives no body: it cannot be hit");
        return;
    }
    zovorIviContactOnly(*body, kWhiteCategory, kShootCategory);
    node->setPhysicsBody(body);
}

std::vector<std::shared_ptr<TavikSectorNode>> ZovorIviScene::segments() const {
    std::vector<std::shared_ptr<TavikSectorNode>> found;
    for (const auto& child : children())
        if (child->name() == kZovorIviSegmentName)
            if (auto segment = std::dynamic_pointer_cast<TavikSectorNode>(child)) found.push_back(segment);
    return found;
}

std::vector<std::shared_ptr<SKShapeNode>> ZovorIviScene::shootCircles() const {
    std::vector<std::shared_ptr<SKShapeNode>> found;
    for (const auto& child : children())
        if (child->name() == kZovorIviShootName)
            if (auto ball = std::dynamic_pointer_cast<SKShapeNode>(child)) found.push_back(ball);
    return found;
}

// A node without the ring entry is answered with 0, which cannot be told from a real segment of
// the innermost ring.
std::size_t ZovorIviScene::ringOfSegment(const SKNode& segment) {
    const auto it = segment.userData().find(kZovorIviRingKey);
    return it == segment.userData().end() ? 0 : std::size_t(it->second.asInt());
}

// ---- Presentation

void ZovorIviScene::didMoveToView(const std::shared_ptr<SKView>& view) {
    // Raw touches only: neither the engine's recognizers nor its routing.
    SKScene::didMoveToView(view); // NOLINT(bugprone-parent-virtual-call)
    if (view) view->setMultipleTouchEnabled(true);
}

void ZovorIviScene::willMoveFromView(const std::shared_ptr<SKView>& view) {
    BasePlayScene::willMoveFromView(view);
    if (view) view->setMultipleTouchEnabled(false);
}

// ---- Firing

void ZovorIviScene::touchesBegan(const SKTouchSet& touches) {
    if (runEnded() || touches.empty()) return;
    // Just the first touch counts: several fingers landing in one event fire a single ball.
    const CGPoint location = touches.front()->locationInNode(*this);
    if (blueCircle_ && blueCircle_->containsPoint(location)) return;
    playSound(BaseGameSetSharedObject::instance()->jumpSoundAction());
    runShootCircleAction(location);
}

void ZovorIviScene::runShootCircleAction(CGPoint location) {
    auto ball = drawShootCircle();
    if (!ball) return;
    // Replaces the position from the layout record that drawCircleWithInfo gave the ball.
    ball->setPosition(location);
    const CGPoint target = redCircle_ ? redCircle_->position() : centre();
    // The duration grows with the distance, which keeps the speed the same from anywhere: a touch
    // 150 points from the target takes 0.5 s, one 300 points away 1 s.
    const float distance = std::hypot(float(target.x - location.x), float(target.y - location.y));
    ball->runAction(SKAction::moveTo(target, double(distance / float(kShootSpeed))));
}

// ---- Hits

std::shared_ptr<SKNode> ZovorIviScene::nodeOfCategory(const SKPhysicsContact& contact,
                                                      std::uint32_t category) {
    // Either body may be the ball, so both are tried. The category must match exactly, and a match
    // whose node has left the scene gives nullptr, not a look at the other body.
    for (const auto& body : {contact.bodyA(), contact.bodyB()}) {
        if (!body || body->categoryBitMask() != category) continue;
        auto node = body->node();
        // A node already knocked out earlier in the same step takes no further part.
        return node && node->parent() ? node : nullptr;
    }
    return nullptr;
}

void ZovorIviScene::didBeginContact(const std::shared_ptr<SKPhysicsContact>& contact) {
    // Once the run has ended, further contacts are dropped, so a second ball arriving during the
    // closing animation cannot pass or fail the level again.
    if (runEnded() || !contact->bodyA() || !contact->bodyB()) return;
    // Joining the two categories makes the order of the bodies irrelevant: ball and white give 1 |
    // 2 = 3, ball and black 5, ball and red 9, whichever comes first.
    const std::uint32_t pair = contact->bodyA()->categoryBitMask() | contact->bodyB()->categoryBitMask();
    switch (pair) {
    case kShootCategory | kWhiteCategory:
        collisionWhiteCircle(contact);
        break;
    case kShootCategory | kRedCategory:
        collisionRedCircle(contact);
        break;
    case kShootCategory | kBlackCategory:
        collisionBlackCircle(contact);
        break;
    default:
        TLOG_INFO("Unknow collision");
        break;
    }
}

void ZovorIviScene::collisionWhiteCircle(const std::shared_ptr<SKPhysicsContact>& contact) {
    auto ball = nodeOfCategory(*contact, kShootCategory);
    auto segment = nodeOfCategory(*contact, kWhiteCategory);
    // A ball touching two white segments in one step knocks out just the first: by the second
    // contact it has no parent any more, and nodeOfCategory returns nullptr.
    if (!ball || !segment) return;
    playSound(BaseGameSetSharedObject::instance()->getSoundAction());
    segment->removeAllActions();
    segment->removeFromParent();
    ball->removeAllActions();
    ball->removeFromParent();
}

void ZovorIviScene::collisionRedCircle(const std::shared_ptr<SKPhysicsContact>& contact) {
    if (!nodeOfCategory(*contact, kShootCategory)) return;
    endRun();
    auto shared = BaseGameSetSharedObject::instance();
    playSound(shared->dovodeDoveLoseSoundAction());
    // Has to come before the blue circle's closing action is started, because it stops the actions
    // of that circle too.
    removeChildrenActions();

    const std::int64_t passed = score();
    const std::int64_t next = passed + 1;
    const auto key = BaseGameSetSharedObject::gameEnglishNameByType(type());
    // Without a key the best counts as 0 and nothing is stored, but play still goes on to the next
    // level.
    const std::int64_t best = key ? shared->scoreForKey(*key) : 0;
    // With a best of 4, passing level 4 stores 5, while replaying level 2 stores nothing and still
    // leads to level 3. The last level is tested before storing: of 50 levels, passing index 49
    // finishes the game and leaves the best as it was, so no index past the end is stored here.
    if (passed >= best) {
        if (next >= totalLevel_) {
            finishAllLevels();
            return;
        }
        if (key) shared->setScore(next, *key);
    } else if (next >= totalLevel_) {
        finishAllLevels();
        return;
    }
    if (!blueCircle_) return;
    blueCircle_->runAction(
        SKAction::sequence({SKAction::scaleTo(kZovorIviPassScale, kZovorIviEndDuration),
                            SKAction::runBlock(weakly(self(), [](ZovorIviScene& scene) {
                                // The view is asked for when the animation is over, since the
                                // scene may have been taken off it in the meantime; then nothing
                                // is presented.
                                auto view = scene.view();
                                if (!view) return;
                                auto next = std::make_shared<ZovorIviScene>();
                                if (!next->initWithSize(scene.size(), scene.currentLevel_ + 1)) return;
                                ++scene.currentLevel_;
                                view->presentScene(next);
                            }))}));
}

void ZovorIviScene::collisionBlackCircle(const std::shared_ptr<SKPhysicsContact>& contact) {
    auto ball = nodeOfCategory(*contact, kShootCategory);
    if (!ball || !nodeOfCategory(*contact, kBlackCategory)) return;
    endRun();
    playSound(BaseGameSetSharedObject::instance()->deadSoundAction());
    removeChildrenActions();
    ball->removeFromParent();
    // Runs after the red disc has grown over the screen, or at once on the scene itself when there
    // is no red disc to animate.
    auto over = SKAction::runBlock(weakly(self(), [](ZovorIviScene& scene) { scene.showOverScene(); }));
    if (redCircle_)
        redCircle_->runAction(
            SKAction::sequence({SKAction::scaleTo(kZovorIviFailScale, kZovorIviEndDuration), over}));
    else
        runAction(over);
}

// ---- The end of a level and of the game

void ZovorIviScene::removeChildrenActions() {
    for (const auto& child : children())
        child->removeAllActions();
}

void ZovorIviScene::finishAllLevels() {
    const std::string message =
        Bundle::mainBundle().localizedString(kFinishMessageKey, "", kZovorIviStringsTable);
    // The text record's height serves as the font size; without that record 0 is passed.
    const double fontSize = alertTextInfo_ ? alertTextInfo_->imageRect().size.height : 0;
    showAlertWithBGInfo(alertBGInfo_, alertTextAreaInfo_, message, fontSize, fontName(), 0,
                        kFinishMessageDuration, weakly(self(), &ZovorIviScene::backToHome));
}

void ZovorIviScene::backToHome() {
    // The delegate can be absent, in which case the finished scene simply stays.
    if (auto host = BaseGameSetSharedObject::instance()->delegate()) host->backToHome();
}
