/*
 * Runs a shooting game level by level: a tap sends the next waiting piece at a turning target, and
 * the run ends when it hits one already there. initWithSize settles look and level, and the first
 * didMoveToView draws the level's items. From then on shoot and arrive handle each shot, ending in
 * fail or succeedToLaunchBall; an empty queue leads to pass and startNextLevel, which reuses the
 * scene. Pieces are either balls on bars or figures that become needles, and playsBallSet picks
 * between them. gameOver_ shuts out taps and second results during a finale.
 */
#include "gameset/games/AABB/AABBScene.h"

#include <cmath>
#include <numbers>

#include <fmt/format.h>

#include "engine/SKLabelNode+Game.h"
#include "engine/SKNode+Game.h"
#include "engine/SKSpriteNode+Game.h"
#include "engine/TavikAction.h"
#include "foundation/UIColor+Tavik.h"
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
#include "platform/sprite/SKShapeNode.h"
#include "platform/sprite/SKSpriteNode.h"
#include "platform/sprite/SKTexture.h"
#include "platform/sprite/SKView.h"

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr const char* kStringsTable = "GameSetLocalizable";

// The look shared by the class. initWithSize takes it over into the scene's own fields and
// records, so a later setter call does not change a scene already built.
struct CustomLook {
    std::int64_t skin = 0;
    AABBScene::Info bg, center, ball, stick;
    bool look = false;
    bool stick_ = false;
};

CustomLook& classState() {
    static CustomLook state;
    return state;
}

// The waiting balls take these in order; after kPaletteSize balls the first colour comes round
// again.
constexpr int kPalette[AABBScene::kPaletteSize][3] = {
    {119, 158, 63},  {165, 90, 209}, {0, 186, 158}, {232, 162, 26},  {90, 88, 217}, {247, 125, 162},
    {103, 204, 128}, {52, 162, 3},   {227, 2, 98},  {235, 143, 144}, {49, 59, 78},  {96, 126, 222},
    {152, 129, 199}, {241, 109, 96}, {194, 7, 246}, {230, 179, 0},   {46, 73, 226},
};

// A needle's turn brought into 0 ... 2π.
double normalisedRotation(double rotation) {
    // A turn of 7 becomes about 0.72 and one of -1 about 5.28. Exactly 2π is left as it is, so the
    // same direction can come out as 0 or 2π; the wrap test in didLaunchBallConflict allows for
    // that.
    while (rotation > kTwoPi)
        rotation -= kTwoPi;
    while (rotation < -kTwoPi)
        rotation += kTwoPi;
    if (rotation < 0) rotation += kTwoPi;
    return rotation;
}

double degrees(const Value& value) {
    // Narrowed to float first, then turned into radians: 90 gives about 1.5708.
    return double(float(value.asDouble())) * std::numbers::pi / 180;
}

} // namespace

// ---- Class-level state

void AABBScene::setSkinType(std::int64_t skin) {
    classState().skin = skin;
}

std::int64_t AABBScene::classSkinType() {
    return classState().skin;
}

// A null record leaves what an earlier call stored, and the flags are only raised here, so looks
// add up over several calls until resetForTesting. A stick alone sets stick_ but not look, so
// plainLook stays true for it. Copies are stored, so later changes to the caller's records do not
// reach them.
void AABBScene::setBGInfo(const Info& bg, const Info& center, const Info& ball, const Info& stick) {
    auto& state = classState();
    if (bg) state.bg = bg->copy();
    if (center) state.center = center->copy();
    if (ball) state.ball = ball->copy();
    if (stick) state.stick = stick->copy();
    if (bg || center || ball) state.look = true;
    if (stick) state.stick_ = true;
}

void AABBScene::resetForTesting() {
    classState() = CustomLook();
}

// Skin 0 gives true. Skin 1 gives false, except with a custom look that brought no stick: that one
// plays with balls on bars, and refreshAllChangeInfo swaps in the bar record to match.
bool AABBScene::playsBallSet() const {
    return skinType_ != 1 || (customLook_ && !customStick_);
}

bool AABBScene::plainLook() const {
    return !customLook_;
}

// ---- Building

bool AABBScene::initWithSize(CGSize size, std::int64_t level) {
    if (!BasePlayScene::initWithSize(size)) return false;
    auto shared = BaseGameSetSharedObject::instance();
    takeSoundSettings(false);

    setType(kGameSetGameTypeAABB);
    setScore(level);
    setFontName(kFontName);
    // Fixed for this scene before decodeUI and the drawing steps, which choose records, bodies and
    // rules by these three fields.
    skinType_ = classState().skin;
    customLook_ = classState().look;
    customStick_ = classState().stick_;
    launchBalls_.clear();
    launchBallColors_.clear();
    supportNodeArray_.clear();

    // The order matters: drawContent needs the level's ball scale and the labels its corrected
    // score, refreshAllChangeInfo overwrites what decodeUI found, and initBallColors reads the
    // ball record that is left after that.
    parseLevelParameter();
    decodeUI();
    refreshAllChangeInfo();
    initBallColors();
    PenFruit::addEdgeLoop(*this, self());
    drawBackground();
    drawContent();
    drawHead();
    if (!shared->guided()) showGuide();
    return true;
}

void AABBScene::parseLevelParameter() {
    // A stored level outside the table plays, and is stored, from the nearest level.
    level_ = PenFruit::levelAt(score());
    setScore(level_.index);
}

void AABBScene::decodeUI() {
    auto data = BaseGameSetSharedObject::instance()->resources(kLayoutName);
    if (!data) {
        TLOG_ERROR("[AABBScene] No layout resource: {}", kLayoutName);
        return;
    }
    const bool stick = skinType_ == 1;
    bgInfo_ = UIInfo::infoWithData(*data, stick ? "play-aabb-stick-bg" : "play-aabb-bg");
    starInfo_ = UIInfo::infoWithData(*data, stick ? "play-aabb-stick-dial" : "play-aabb-star");
    if (stick) {
        startNumInfo_ = UIInfo::infoWithData(*data, "play-aabb-stick-dial-num");
        // Written relative to the dial.
        if (startNumInfo_ && starInfo_) {
            // With the dial at x 100 and the number at x 20 in its record, the number ends up at x
            // 120 in the scene.
            CGRect rect = startNumInfo_->imageRect();
            rect.origin.x += starInfo_->imageRect().origin.x;
            rect.origin.y += starInfo_->imageRect().origin.y;
            startNumInfo_->setImageRect(rect);
        }
    }
    ballInfo_ = UIInfo::infoWithData(*data, stick ? "play-aabb-stick-matchman" : "play-aabb-ball");
    ballSupportInfo_ =
        UIInfo::infoWithData(*data, stick ? "play-aabb-stick-needle" : "play-aabb-ball-support");
    levelInfo_ = UIInfo::infoWithData(*data, "play-aabb-level");
    ballIndexInfo_ = UIInfo::infoWithData(*data, "play-aabb-ball-num");
    alertBGInfo_ = UIInfo::infoWithData(*data, "play-aabb-alert-bg");
    alertTextAreaInfo_ = UIInfo::infoWithData(*data, "play-aabb-alert-text-area");
    alertTextInfo_ = UIInfo::infoWithData(*data, "play-aabb-alert-text");
}

void AABBScene::refreshAllChangeInfo() {
    const auto& state = classState();
    // Laid over the layout's records; a part without a custom record keeps the one from decodeUI.
    if (state.bg) bgInfo_ = state.bg->copy();
    if (state.center) starInfo_ = state.center->copy();
    if (state.ball) ballInfo_ = state.ball->copy();
    if (state.stick) ballSupportInfo_ = state.stick->copy();
    if (customLook_ && !customStick_) {
        // The custom look plays on the ball set's bars.
        if (auto data = BaseGameSetSharedObject::instance()->resources(kLayoutName))
            ballSupportInfo_ = UIInfo::infoWithData(*data, "play-aabb-ball-support");
    }
}

void AABBScene::initBallColors() {
    launchBallColors_.clear();
    for (const auto& rgb : kPalette)
        launchBallColors_.push_back(UIColorTavik::colorWithIntegerRed(rgb[0], rgb[1], rgb[2]));
    // The balls a level starts with share this one colour, while a shot ball keeps its palette
    // colour after it sticks.
    starBallColor_ = ballInfo_ && ballInfo_->color() ? *ballInfo_->color() : UIColor::whiteColor();
}

void AABBScene::drawBackground() {
    if (auto background = SKSpriteNodeGame::spriteNodeWithInfo(bgInfo_, selfScene()))
        background->setZPosition(-1);
}

void AABBScene::drawContent() {
    star_ = SKSpriteNodeGame::spriteNodeWithInfo(starInfo_, selfScene());
    if (!star_) return;
    star_->setZPosition(2);
    if (skinType_ == 1 && plainLook()) {
        starNumLabel_ =
            SKLabelNodeGame::labelWithInfo(startNumInfo_, fmt::format("{}", score() + 1), selfScene());
        if (starNumLabel_) {
            starNumLabel_->setZPosition(2);
            starNumLabel_->setFontName(fontName());
        }
    }
    // The track is the circle on which stuck balls are centred. A bar record 60 wide and a target
    // 100 wide give a radius of 110, and a target at y 300 then puts the landing point at y 190,
    // straight below its centre.
    const double supportWidth = ballSupportInfo_ ? ballSupportInfo_->imageRect().size.width : 0;
    starTrackRadius_ = supportWidth + star_->size().width / 2;
    shootTargetPosition_ = CGPointMake(star_->position().x, star_->position().y - starTrackRadius_);
    // A ball record 20 high at a scale of 0.8 gives a radius of 8.
    const double ballHeight = ballInfo_ ? ballInfo_->imageRect().size.height : 0;
    // Kept for every later level of this scene.
    ballRadius_ = ballHeight * 0.5 * level_.parameter.scaleOfLaunchBall;
}

void AABBScene::drawHead() {
    levelLabel_ = SKLabelNodeGame::labelNodeWithInfo(levelInfo_, fmt::format("{}", score() + 1), selfScene());
    if (levelLabel_) levelLabel_->setFontName(fontName());
}

void AABBScene::didMoveToView(const std::shared_ptr<SKView>& view) {
    BasePlayScene::didMoveToView(view);
    // Showing the scene again must not draw a second set of balls on the target and in the queue.
    if (finishDrawn_) return;
    // The ball set's pictures are rendered through the view.
    drawBalls();
    finishDrawn_ = true;
}

// ---- A level's items

void AABBScene::drawBalls() {
    if (!star_) return;
    if (level_.parameter.ballAngles) {
        for (const Value& angle : *level_.parameter.ballAngles) {
            const double a = degrees(angle);
            if (playsBallSet()) drawBallAtAngle(a);
            drawSupportAtAngle(a);
        }
    }

    // Turning and blinking are independent, and a level may lack either; the group runs both at
    // once where it has both.
    std::vector<std::shared_ptr<SKAction>> forever;
    if (level_.parameter.rotationSpeeds && level_.parameter.rotationDurations) {
        if (auto turning = PenFruit::rotationSchedule(*level_.parameter.rotationSpeeds,
                                                      *level_.parameter.rotationDurations))
            forever.push_back(turning);
    }
    if (level_.parameter.type == 1) forever.push_back(PenFruit::blinkForever());
    if (!forever.empty()) star_->runAction(SKAction::group(std::move(forever)));

    if (!ballInfo_) return;
    Info numberInfo = ballIndexInfo_ ? ballIndexInfo_->copy() : nullptr;
    if (numberInfo) UIInfo::adjust(numberInfo, level_.parameter.scaleOfLaunchBall);
    std::size_t colorIndex = 0;
    // Ball i goes to slot N - i and is appended in rising order, so the back of the list is ball N
    // in slot 0. With three balls, ball 3 is shot first and the numbers count down to 1.
    for (std::int64_t i = 1; i <= level_.parameter.numOfLaunchBall; ++i) {
        auto ball = drawBallWithRadius(ballRadius_, launchBallColors_[colorIndex]);
        // Moves on even when no ball was made, which keeps the colours tied to the ball numbers.
        colorIndex = (colorIndex + 1) % kPaletteSize;
        if (!ball) continue;
        const CGRect slot = ballInfo_->getIconFrame(long(level_.parameter.numOfLaunchBall - i), 1, false);
        ball->setPosition(SKNodeGame::nodePosition(*ball, slot, *this));
        if (playsBallSet() && plainLook() && numberInfo) {
            if (auto label = SKLabelNodeGame::labelNodeWithInfo(numberInfo, fmt::format("{}", i), ball))
                label->setFontName(fontName());
        }
        launchBalls_.push_back(ball);
    }
}

void AABBScene::drawBallAtAngle(double angle) {
    if (auto ball = drawBallWithRadius(ballRadius_, starBallColor_)) moveBall(ball, angle);
}

std::shared_ptr<SKSpriteNode> AABBScene::drawBallWithRadius(double radius, const UIColor& color) {
    if (!ballInfo_) return nullptr;
    const bool plainBallSet = skinType_ != 1 && plainLook();
    // The circle is rendered in white and only once; each sprite's own colour, blended in at full
    // strength below, then tints the shared picture.
    if (plainBallSet && !ballInfo_->texture()) {
        if (auto v = view()) {
            auto circle = SKShapeNode::shapeNodeWithCircleOfRadius(CGFloat(radius));
            circle->setFillColor(UIColor::whiteColor());
            circle->setStrokeColor(UIColor::whiteColor());
            circle->setLineWidth(1);
            // Kept on the record, so later balls reuse the picture.
            auto withTexture = ballInfo_->copy();
            withTexture->setTexture(v->textureFromNode(circle));
            ballInfo_ = withTexture;
        }
    }
    auto ball = SKSpriteNodeGame::spriteNodeWithInfo(ballInfo_, selfScene());
    if (!ball) return nullptr;
    // Three cases: the stock ball set gets a round body 0.75 larger than the ball's radius, the
    // same margin didLaunchBallConflict adds; a custom look played with balls gets a box; figures
    // with needles get no body, so they cause no contacts.
    std::shared_ptr<SKPhysicsBody> body;
    if (plainBallSet) {
        ball->setColor(color);
        ball->setColorBlendFactor(1);
        body = SKPhysicsBody::bodyWithCircleOfRadius(CGFloat(radius + 0.75));
    } else if (customLook_ && playsBallSet()) {
        body = SKPhysicsBody::bodyWithRectangleOfSize(ball->size());
    }
    if (body) {
        body->setAffectedByGravity(false);
        body->setCategoryBitMask(kBallCategory);
        // Nothing is pushed on collision, so balls pass through each other, while the contact mask
        // still gets their overlaps reported to didBeginContact.
        body->setCollisionBitMask(0);
        body->setContactTestBitMask(kBallCategory);
        ball->setPhysicsBody(body);
    }
    return ball;
}

// Takes an angle as seen in the scene and converts it to the target's own turned space. A ball
// landing at -90 degrees on a target turned by 30 is placed at -120, so on screen it stays at the
// bottom and from then on turns with the target.
void AABBScene::moveBall(const std::shared_ptr<SKSpriteNode>& ball, double angle) {
    if (!ball || !star_) return;
    const double a = angle - star_->zRotation();
    // A node has one parent at a time, so the ball leaves the scene before it joins the target.
    ball->removeFromParent();
    ball->setPosition(CGPointMake(starTrackRadius_ * std::cos(a), starTrackRadius_ * std::sin(a)));
    // The extra quarter turn points the ball's top at the centre: at -90 degrees its own rotation
    // is 0.
    ball->setZRotation(a + std::numbers::pi / 2);
    // didLaunchBallConflict uses this name to tell stuck balls from the bars, which are children
    // of the target too.
    ball->setName(kStuckName);
    star_->addChild(ball);
}

void AABBScene::drawSupportAtAngle(double angle) {
    if (!star_ || !ballSupportInfo_) return;
    const double a = angle - star_->zRotation();
    if (playsBallSet()) {
        // Long enough to reach from the target's centre to the ball track, by the same sum as
        // starTrackRadius_.
        const double length = ballSupportInfo_->imageRect().size.width + star_->size().width / 2;
        const double thickness = ballSupportInfo_->imageRect().size.height;
        // Rendered once through the view and kept on a copy of the record, so later bars reuse it.
        // Without a view the coloured sprite below takes its place.
        if (!ballSupportInfo_->texture()) {
            if (auto v = view()) {
                auto bar = SKShapeNode::shapeNodeWithRectOfSize(CGSizeMake(length, thickness));
                const UIColor color = ballSupportInfo_->color().value_or(UIColor::whiteColor());
                bar->setFillColor(color);
                bar->setStrokeColor(color);
                bar->setLineWidth(1);
                auto withTexture = ballSupportInfo_->copy();
                withTexture->setTexture(v->textureFromNode(bar));
                ballSupportInfo_ = withTexture;
            }
        }
        auto bar =
            ballSupportInfo_->texture()
                ? SKSpriteNode::spriteNodeWithTexture(ballSupportInfo_->texture(),
                                                      CGSizeMake(length, thickness))
                : SKSpriteNode::spriteNodeWithColor(ballSupportInfo_->color().value_or(UIColor::whiteColor()),
                                                    CGSizeMake(length, thickness));
        // Anchored at its inner end and placed at the centre, the bar points outwards at whatever
        // rotation it gets; the negative z position puts it behind the target.
        bar->setAnchorPoint(CGPointMake(0, 0.5));
        bar->setPosition(CGPointZero);
        bar->setZRotation(a);
        bar->setZPosition(-1);
        star_->addChild(bar);
        return;
    }
    // Placed by hand on the turning dial, not by the record's rectangle.
    auto needle = std::make_shared<SKSpriteNode>();
    if (!SKSpriteNodeGame::initWithInfo(*needle, ballSupportInfo_, false)) return;
    star_->addChild(needle);
    const double dialWidth = starInfo_ ? starInfo_->imageRect().size.width : star_->size().width;
    // A dial 200 wide and a needle 60 wide give an anchor x of -1.5, which puts the needle's inner
    // end 90 points from the centre it turns about. A width of zero takes 0 instead of dividing by
    // it.
    const double needleWidth = ballSupportInfo_->imageRect().size.width;
    // The needle starts 10 points inside the dial's edge and points outwards.
    needle->setAnchorPoint(CGPointMake(needleWidth > 0 ? -(dialWidth / 2 - 10) / needleWidth : 0, 0.5));
    needle->setPosition(CGPointZero);
    needle->setZRotation(a);
    needle->setZPosition(1);
    // The order counts: didLaunchBallConflict takes the last entry as the needle just shot.
    supportNodeArray_.push_back(needle);
}

// ---- Play

void AABBScene::touchesBegan(const SKTouchSet& /*touches*/) {
    if (gameOver_ || hasTopNode()) return;
    shoot();
}

void AABBScene::shoot() {
    // One shot flies at a time: ballInLaunch_ is raised here and lowered by arrive or
    // didBeginContact.
    if (launchBalls_.empty() || ballInLaunch_) return;
    ballInLaunch_ = true;
    auto ball = launchBalls_.back();
    launchBalls_.pop_back();
    if (PenFruit::soundsAllowed()) playClickSound();

    // Asked for once per shot, because the call itself counts the shot where two flight times
    // alternate.
    const double duration = level_.parameter.nextFlightDuration();
    if (!playsBallSet()) {
        // The needle goes in at the touch, where the dial's bottom is now.
        ball->removeAllActions();
        drawSupportAtAngle(-std::numbers::pi / 2);
    }
    auto flight = SKAction::moveTo(shootTargetPosition_, duration);
    flight->setTimingMode(SKActionTimingMode::EaseIn);
    // The ball owns the running action, so a strong reference from the action's block back to the
    // ball would keep both alive.
    std::weak_ptr<SKSpriteNode> weakBall = ball;
    ball->runAction(
        SKAction::sequence({flight, SKAction::runBlock(weakly(self(), [weakBall](AABBScene& scene) {
                                if (auto flown = weakBall.lock()) scene.arrive(flown);
                            }))}));
}

// The end of a flight. If a contact has already ended the run, gameOver_ is set and the shot is
// not judged again. A figure is removed whatever the result, since its needle has been in the dial
// since the tap; a ball stays, on the target after a success.
void AABBScene::arrive(const std::shared_ptr<SKSpriteNode>& ball) {
    ballInLaunch_ = false;
    if (!gameOver_) {
        if (didLaunchBallConflict(ball)) {
            fail();
        } else {
            succeedToLaunchBall(ball);
            if (launchBalls_.empty()) pass();
        }
    }
    if (!playsBallSet()) ball->removeFromParent();
}

bool AABBScene::didLaunchBallConflict(const std::shared_ptr<SKSpriteNode>& ball) {
    // A custom look is not measured here; where its balls have bodies, didBeginContact ends the
    // run.
    if (customLook_ || !star_) return false;
    if (playsBallSet()) {
        // Stuck balls are stored in the target's space, so the shot ball is brought into it first,
        // and the target's turn needs no further care.
        const CGPoint p = ball->parent() ? star_->convertPointFromNode(ball->position(), *ball->parent())
                                         : ball->position();
        // Two balls count as touching below twice the radius with its margin: a radius of 8 gives
        // a limit of 17.5.
        const float limit = float(2 * (ballRadius_ + 0.75));
        for (const auto& child : star_->children()) {
            if (child == ball || child->name() != kStuckName) continue;
            const float dx = float(child->position().x - p.x);
            const float dy = float(child->position().y - p.y);
            if (std::sqrt(dx * dx + dy * dy) < limit) return true;
        }
        return false;
    }
    // A first needle has nothing to hit. All rotations compared below are relative to the dial, so
    // its own turn drops out.
    if (supportNodeArray_.size() < 2) return false;
    const double newest = normalisedRotation(supportNodeArray_.back()->zRotation());
    for (std::size_t i = 0; i + 1 < supportNodeArray_.size(); ++i) {
        const double other = normalisedRotation(supportNodeArray_[i]->zRotation());
        // The second test catches neighbours on both sides of zero: 0.02 and 6.24 differ by 6.22,
        // yet the real gap is only about 0.06.
        const float diff = std::fabs(float(newest) - float(other));
        if (diff < float(kConflictAngle) || diff > float(kTwoPi - kConflictAngle)) return true;
    }
    return false;
}

void AABBScene::succeedToLaunchBall(const std::shared_ptr<SKSpriteNode>& ball) {
    // A ball is fixed at the bottom only now, after the conflict check; a needle already went in
    // at the tap.
    if (playsBallSet()) {
        moveBall(ball, -std::numbers::pi / 2);
        drawSupportAtAngle(-std::numbers::pi / 2);
    }
    if (!ballInfo_) return;
    // The queue closes up by one ball height plus the record's extra value: 20 and 6 move each
    // waiting ball up 26 points.
    const double step = ballInfo_->imageRect().size.height + ballInfo_->imageAdditionalInfo1();
    for (const auto& waiting : launchBalls_) {
        auto up = SKAction::moveBy(CGVector{0, step}, 0.05);
        up->setTimingMode(SKActionTimingMode::EaseIn);
        waiting->runAction(up);
    }
}

void AABBScene::didBeginContact(const std::shared_ptr<SKPhysicsContact>& contact) {
    if (!contact->bodyA() || !contact->bodyB()) return;
    // The combined bits equal kBallCategory only if neither body carries another category, so
    // contacts with other kinds of bodies are ignored.
    if ((contact->bodyA()->categoryBitMask() | contact->bodyB()->categoryBitMask()) != kBallCategory) return;
    ballInLaunch_ = false;
    // Several contacts may be reported for one hit; the flag lets only the first one end the run.
    if (!gameOver_) fail();
}

void AABBScene::pass() {
    // Raised first, so that taps and contacts do nothing until startNextLevel lowers it again.
    gameOver_ = true;
    PenFruit::stopTarget(star_);
    auto shared = BaseGameSetSharedObject::instance();
    if (PenFruit::soundsAllowed()) playSound(shared->successSoundAction());

    const std::int64_t n = score();
    if (auto key = BaseGameSetSharedObject::gameEnglishNameByType(type())) {
        // What is stored is the index of the next level to play, and it only moves forward.
        // Passing index 4 with 4 stored saves 5, passing index 2 saves nothing, and the last level
        // saves nothing because no level follows it.
        if (n >= shared->scoreForKey(*key) && n + 1 < level_.total) shared->setScore(n + 1, *key);
    }
    // After the last level gameOver_ stays set, so taps shoot nothing while the closing message is
    // up.
    if (n + 1 == level_.total) {
        finishAllLevels();
        return;
    }
    PenFruit::runFinale(star_, weakly(self(), &AABBScene::startNextLevel));
}

void AABBScene::startNextLevel() {
    for (const auto& ball : launchBalls_) {
        ball->removeAllActions();
        ball->removeFromParent();
    }
    launchBalls_.clear();
    if (star_) {
        // Walks over a copy, because removing a child changes the target's own list.
        for (const auto& child : std::vector<std::shared_ptr<SKNode>>(star_->children())) {
            child->removeAllActions();
            child->removeFromParent();
        }
        // The target's schedule, scale and turn are cleared before drawBalls, which places the new
        // items relative to the current turn and starts a new schedule.
        star_->removeAllActions();
        star_->setXScale(1);
        star_->setYScale(1);
        star_->setZRotation(0);
    }
    // Needles of the old level would otherwise still count in the conflict check.
    supportNodeArray_.clear();

    // The new score picks the level, so it has to be set before parseLevelParameter, and both
    // before the drawing and the label texts.
    setScore(score() + 1);
    parseLevelParameter();
    drawBalls();
    const std::string text = fmt::format("{}", score() + 1);
    if (levelLabel_) {
        levelLabel_->setText(text);
        TavikAction::struggle(levelLabel_);
    }
    if (skinType_ == 1 && plainLook() && starNumLabel_) {
        starNumLabel_->setText(text);
        TavikAction::struggle(starNumLabel_);
    }
    if (star_) TavikAction::popup(star_);
    // Lowered last, once the new level stands complete.
    gameOver_ = false;
}

// Reached from arrive or from didBeginContact; both check gameOver_ first, so a run fails once.
// The over scene follows through the finale's callback.
void AABBScene::fail() {
    gameOver_ = true;
    PenFruit::stopTarget(star_);
    if (PenFruit::soundsAllowed()) playSound(BaseGameSetSharedObject::instance()->failSoundAction());
    PenFruit::runFinale(star_, weakly(self(), &AABBScene::showOverScene));
}

void AABBScene::finishAllLevels() {
    const std::string message =
        Bundle::mainBundle().localizedString("aabb_MessageForFinishAllLevels", "", kStringsTable);
    // The font size is the height of the text record, or 0 without one.
    const double fontSize = alertTextInfo_ ? alertTextInfo_->imageRect().size.height : 0;
    showAlertWithBGInfo(alertBGInfo_, alertTextAreaInfo_, message, fontSize, fontName(), 0, 4.5,
                        [] { PenFruit::backToHome(); });
}

void AABBScene::showGuide() {
    const std::string message =
        Bundle::mainBundle().localizedString("aabb_MessageForGuide", "", kStringsTable);
    const double fontSize = alertTextInfo_ ? alertTextInfo_->imageRect().size.height : 0;
    // The guided flag is set in the alert's callback and not on showing it, so initWithSize brings
    // the guide up again as long as that callback has not run.
    showAlertWithBGInfo(alertBGInfo_, alertTextAreaInfo_, message, fontSize, fontName(), 0, 2.5,
                        [] { BaseGameSetSharedObject::instance()->setGuided(true); });
}
