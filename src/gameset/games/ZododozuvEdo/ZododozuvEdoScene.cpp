/*
 * Plays the pen-and-fruit game as one scene that lives through many levels. initWithSize builds
 * everything but the pens, didMoveToView adds those, and from then on touches and contacts drive
 * it. A touch goes through shoot, and the flight ends either in arrive, which sticks the pen and
 * then brings another or passes, or in didBeginContact, which fails the level. gameOver_ and
 * ballInLaunch_ are the shared state: a contact sets them so that the landing of the same flight
 * does nothing. A pass ends in startNextLevel on the same nodes, or in the closing alert after the
 * last level, while a failure leads to the over scene.
 */
#include "gameset/games/ZododozuvEdo/ZododozuvEdoScene.h"

#include <numbers>

#include <fmt/format.h>

#include "engine/SKLabelNode+Game.h"
#include "engine/SKSpriteNode+Game.h"
#include "engine/TavikAction.h"
#include "foundation/UIInfo.h"
#include "gameset/BaseGameSetSharedObject.h"
#include "gameset/games/PenFruit/PenFruit.h"
#include "platform/core/Log.h"
#include "platform/core/Weakly.h"
#include "platform/sprite/SKAction.h"
#include "platform/sprite/SKLabelNode.h"
#include "platform/sprite/SKPhysicsBody.h"
#include "platform/sprite/SKPhysicsContact.h"
#include "platform/sprite/SKSpriteNode.h"
#include "platform/sprite/SKTexture.h"

namespace {

// The texts by the interface language's row: Chinese for row 1, English for every other.
constexpr const char* kZododozuvEdoGuide[2] = {"TAP SCREEN TO PLAY.\nJUST AVOID COLLISIONS.",
                                               "点击屏幕开始游戏，\n避免碰撞小球"};
constexpr const char* kZododozuvEdoFinished[2] = {
    "CONGRATULATIONS! YOU'VE PASSED ALL LEVELS, MORE ARE COMING!",
    "棒棒的！ 你已经攻克了所有的关卡， 后续关卡尽请期待！"};

// The parameter accepts only arrays of exactly two texts, so the index, 0 or 1, fits whatever row
// the language has.
const char* zododozuvEdoText(const char* const (&texts)[2]) {
    return texts[UIInfo::preferredLanguageIndex() == 1 ? 1 : 0];
}

// One flag for the whole process, so it outlives the scene that flips it in fail, and the next
// scene built reads the new value.
bool& zododozuvEdoShowsApple() {
    static bool apple = false;
    return apple;
}

} // namespace

bool ZododozuvEdoScene::showApple() {
    return zododozuvEdoShowsApple();
}

void ZododozuvEdoScene::resetForTesting() {
    zododozuvEdoShowsApple() = false;
}

// ---- Building

bool ZododozuvEdoScene::initWithSize(CGSize size, std::int64_t level) {
    if (!BasePlayScene::initWithSize(size)) return false;
    auto shared = BaseGameSetSharedObject::instance();
    setSoundEnabled(shared->soundEnabled());
    setClickSoundAction(shared->zureClickSoundAction());

    setType(kGameSetGameTypeZododozuvEdo);
    setScore(level);
    setFontName(kFontName);

    playStartSound();
    // Reads score(), so it comes after setScore, and it fills level_, so it comes before the pen
    // counts are taken from it.
    parseLevelParameter();
    targetPenNum_ = level_.parameter.numOfLaunchBall;
    currentShotPenNum_ = 0;

    // The records read here feed every draw call below and the guide's alert.
    decodeUI();
    PenFruit::addEdgeLoop(*this, self());
    drawBackground();
    drawContent();
    drawHead();
    // The guided flag is set by the alert's close handler, not here, so the guide counts as seen
    // only once it has closed.
    if (!shared->guided()) showGuide();
    return true;
}

void ZododozuvEdoScene::parseLevelParameter() {
    // A stored level outside the table plays, and is stored, from the nearest level.
    level_ = PenFruit::levelAt(score());
    setScore(level_.index);
}

void ZododozuvEdoScene::decodeUI() {
    auto data = BaseGameSetSharedObject::instance()->resources(kLayoutName);
    if (!data) {
        TLOG_ERROR("[ZododozuvEdoScene] No layout resource: {}", kLayoutName);
        // The scene is still built after this: the records stay unset, which is why later steps
        // test them and the nodes made from them.
        return;
    }
    bgInfo_ = UIInfo::infoWithData(*data, "bg");
    levelInfo_ = UIInfo::infoWithData(*data, "play-level");
    penNumInfo_ = UIInfo::infoWithData(*data, "play-pen-num");
    if (showApple()) {
        appleInfo_ = UIInfo::infoWithData(*data, "play-apple");
    } else {
        // A pineapple takes two pictures, the fruit and its crown. The apple branch leaves
        // pineappleLeafInfo_ unset, and drawContent adds a crown only when it is set.
        appleInfo_ = UIInfo::infoWithData(*data, "play-pineapple");
        if (appleInfo_) {
            // The crown covers the pineapple's own rectangle, drawn inside the fruit.
            pineappleLeafInfo_ = appleInfo_->copy();
            pineappleLeafInfo_->setImageName(UIInfo::realImageName(kLeafPicture));
            UIInfo::adjust(pineappleLeafInfo_, appleInfo_);
        }
    }
    penStartInfo_ = UIInfo::infoWithData(*data, "play-start-pen");
    penShotInfo_ = UIInfo::infoWithData(*data, "play-shot-pen");
    alertBGInfo_ = UIInfo::infoWithData(*data, "alert-bg");
    alertTextAreaInfo_ = UIInfo::infoWithData(*data, "alert-text-area");
    alertTextInfo_ = UIInfo::infoWithData(*data, "alert-text");
    // The order counts: the first texture gives the outline of the pen's body and is the one
    // handed to movePen.
    penTextures_ = PenFruit::textures({PenFruit::kZurePenPictures[0], PenFruit::kZurePenPictures[1]});
}

void ZododozuvEdoScene::drawBackground() {
    SKSpriteNodeGame::spriteNodeWithInfo(bgInfo_, selfScene());
}

void ZododozuvEdoScene::drawContent() {
    star_ = PenFruit::drawFruit(appleInfo_, selfScene());
    if (!star_) return;
    if (pineappleLeafInfo_) PenFruit::addLeaf(star_, pineappleLeafInfo_);
    // The scene fills the screen: its height is the screen's.
    if (penShotInfo_) starTrackRadius_ = PenFruit::trackRadius(*penShotInfo_, *star_, size().height);
    // The point on the track straight below the fruit's centre, as y grows upwards. A fruit at
    // (160, 400) with a radius of 120 gives (160, 280).
    shootTargetPosition_ = CGPointMake(star_->position().x, star_->position().y - starTrackRadius_);
}

void ZododozuvEdoScene::drawHead() {
    penNumLabel_ = SKLabelNodeGame::labelNodeWithInfo(
        penNumInfo_, fmt::format("{}", targetPenNum_ - currentShotPenNum_), selfScene());
    if (penNumLabel_) penNumLabel_->setFontName(fontName());
    // The score is a zero-based index, so score 0 reads LEVEL 1.
    levelLabel_ =
        SKLabelNodeGame::labelWithInfo(levelInfo_, fmt::format("LEVEL {}", score() + 1), selfScene());
    if (levelLabel_) levelLabel_->setFontName(fontName());
}

void ZododozuvEdoScene::didMoveToView(const std::shared_ptr<SKView>& view) {
    BasePlayScene::didMoveToView(view);
    // A scene shown a second time keeps its pens; without this test it would get a second set in
    // the fruit and another waiting pen.
    if (finishDrawn_) return;
    drawPensOnStar();
    bringNextPen();
    finishDrawn_ = true;
}

// ---- Pens

std::shared_ptr<SKSpriteNode> ZododozuvEdoScene::drawPen() {
    auto pen = PenFruit::drawPen(penStartInfo_, selfScene(), penTextures_);
    if (!pen) return nullptr;
    pen->setPhysicsBody(PenFruit::penOutlineBody(*pen, penTextures_.empty() ? nullptr : penTextures_.front(),
                                                 PenFruit::kPenCategory));
    // stuckPens picks pens out of the fruit's children by this name, so a pen without it would
    // stay in the fruit when the next level starts.
    pen->setName(kPenName);
    return pen;
}

// pen_ is the waiting pen only. It is null from the shot until this runs again, and shoot ignores
// touches while it is null.
void ZododozuvEdoScene::bringNextPen() {
    pen_ = drawPen();
    if (pen_) TavikAction::moveInFromBottom(pen_);
}

void ZododozuvEdoScene::drawPensOnStar() {
    if (!star_) return;
    if (level_.parameter.ballAngles) {
        // The table gives degrees, which are rounded to float and then turned into radians: 90
        // becomes pi/2, about 1.571.
        for (const Value& angle : *level_.parameter.ballAngles)
            drawBallAtAngle(double(float(angle.asDouble())) * std::numbers::pi / 180);
    }
    std::vector<std::shared_ptr<SKAction>> forever;
    // Speeds and durations work as a pair; if either list is absent, the fruit does not turn.
    if (level_.parameter.rotationSpeeds && level_.parameter.rotationDurations) {
        if (auto turning = PenFruit::rotationSchedule(*level_.parameter.rotationSpeeds,
                                                      *level_.parameter.rotationDurations))
            forever.push_back(turning);
    }
    if (level_.parameter.type == 1) {
        // The fruit, its pens and its crown blink together.
        forever.push_back(PenFruit::blinkForever());
    }
    // A group runs turning and blinking side by side. The stuck pens are children of the fruit, so
    // they turn with it and need no actions of their own.
    if (!forever.empty()) star_->runAction(SKAction::group(std::move(forever)));
}

void ZododozuvEdoScene::drawBallAtAngle(double angle) {
    movePen(drawPen(), angle);
}

void ZododozuvEdoScene::movePen(const std::shared_ptr<SKSpriteNode>& pen, double angle) {
    PenFruit::movePen(pen, star_, angle, starTrackRadius_,
                      penTextures_.empty() ? nullptr : penTextures_.front());
}

// Looks at direct children only, so a waiting or flying pen, which is not in the fruit, is left
// out. The result is a separate list, which lets startNextLevel remove pens from the fruit while
// it walks through them.
std::vector<std::shared_ptr<SKNode>> ZododozuvEdoScene::stuckPens() const {
    std::vector<std::shared_ptr<SKNode>> pens;
    if (!star_) return pens;
    for (const auto& child : star_->children())
        if (child->name() == kPenName) pens.push_back(child);
    return pens;
}

void ZododozuvEdoScene::playStartSound() {
    auto shared = BaseGameSetSharedObject::instance();
    PenFruit::playSoundUnlessOffline(*this, showApple() ? shared->zureAppleSoundAction()
                                                        : shared->zurePineappleSoundAction());
}

// ---- Play

void ZododozuvEdoScene::touchesBegan(const SKTouchSet& /*touches*/) {
    if (gameOver_ || hasTopNode()) return;
    shoot();
}

void ZododozuvEdoScene::shoot() {
    // One pen flies at a time: a touch during a flight is dropped, not queued.
    if (!pen_ || ballInLaunch_) return;
    ballInLaunch_ = true;
    // The count label changes when the pen lands.
    ++currentShotPenNum_;
    const double duration = level_.parameter.nextFlightDuration();

    auto pen = pen_;
    pen_ = nullptr;
    // Ends the entrance from the bottom edge, which would otherwise go on moving a pen that is
    // fired early and pull against the flight.
    pen->removeAllActions();
    auto flight = SKAction::moveTo(shootTargetPosition_, duration);
    flight->setTimingMode(SKActionTimingMode::EaseIn);
    // The pen owns the action and the action owns the block, so a strong pointer here would keep
    // the pen alive through itself.
    std::weak_ptr<SKSpriteNode> weakPen = pen;
    pen->runAction(
        SKAction::sequence({flight, SKAction::runBlock(weakly(self(), [weakPen](ZododozuvEdoScene& scene) {
                                if (auto flown = weakPen.lock()) scene.arrive(flown);
                            }))}));
}

void ZododozuvEdoScene::arrive(const std::shared_ptr<SKSpriteNode>& pen) {
    // A contact on the way lost the level: the pen stays where it stopped.
    if (!ballInLaunch_ || gameOver_) return;
    ballInLaunch_ = false;
    succeedToLaunchPen(pen);
    // The shot was already counted in shoot. With a target of 3, the third landing finds 3 == 3
    // and passes without bringing a pen, so pen_ is null when startNextLevel runs.
    if (currentShotPenNum_ == targetPenNum_)
        pass();
    else
        bringNextPen();
}

void ZododozuvEdoScene::succeedToLaunchPen(const std::shared_ptr<SKSpriteNode>& pen) {
    playSound(BaseGameSetSharedObject::instance()->zureHitSoundAction());
    // The landing pen is already in the count: with a target of 8, the third pen to land changes
    // the label to 5.
    if (penNumLabel_) penNumLabel_->setText(fmt::format("{}", targetPenNum_ - currentShotPenNum_));
    // Minus pi/2 is straight down, the side of the fruit where shootTargetPosition_ lies, so the
    // pen sticks where its flight ended.
    movePen(pen, -std::numbers::pi / 2);
}

void ZododozuvEdoScene::didBeginContact(const std::shared_ptr<SKPhysicsContact>& contact) {
    // One crash can report several contacts. Only the first may reach fail, since a second call
    // would flip the fruit back and start another finale.
    if (gameOver_ || !contact->bodyA() || !contact->bodyB()) return;
    if (contact->bodyA()->categoryBitMask() != PenFruit::kPenCategory ||
        contact->bodyB()->categoryBitMask() != PenFruit::kPenCategory)
        return;
    // Two pens stuck in the fruit keep their places, so only a pen on its way can touch one. Bodies keep
    // their size when the fruit pops up from half its size at a new level, and would touch there.
    const auto stuck = [this](const std::shared_ptr<SKPhysicsBody>& body) {
        auto node = body->node();
        return node && star_ && node->parent() == star_;
    };
    if (stuck(contact->bodyA()) && stuck(contact->bodyB())) return;
    ballInLaunch_ = false;
    fail();
}

void ZododozuvEdoScene::pass() {
    // Blocks touches and contacts while the finale runs; startNextLevel lifts it. After the last
    // level it stays set.
    gameOver_ = true;
    PenFruit::stopTarget(star_);
    PenFruit::playSoundUnlessOffline(*this, BaseGameSetSharedObject::instance()->zureSuccessSoundAction());
    // The last index is total - 1: in a table of 100 levels, passing index 99 ends the game.
    if (score() + 1 == level_.total) {
        finishAllLevels();
        return;
    }
    // Runs once the finale is over. The score is stored before startNextLevel raises it, so
    // passing index 4 stores 4 and then plays 5.
    PenFruit::runFinale(
        star_, weakly(self(), [](ZododozuvEdoScene& scene) {
            // The level just passed: a game left mid-level resumes at the last level passed.
            if (auto key = BaseGameSetSharedObject::gameEnglishNameByType(kGameSetGameTypeZododozuvEdo))
                BaseGameSetSharedObject::instance()->setScore(scene.score(), *key);
            scene.startNextLevel();
        }));
}

void ZododozuvEdoScene::startNextLevel() {
    if (star_) {
        for (const auto& pen : stuckPens()) {
            pen->removeAllActions();
            pen->removeFromParent();
        }
    }
    // Must come before parseLevelParameter, which looks up the level by score().
    setScore(score() + 1);
    playStartSound();
    parseLevelParameter();
    targetPenNum_ = level_.parameter.numOfLaunchBall;
    currentShotPenNum_ = 0;
    if (penNumLabel_) {
        penNumLabel_->setText(fmt::format("{}", targetPenNum_));
        TavikAction::struggle(penNumLabel_);
    }
    if (levelLabel_) {
        levelLabel_->setText(fmt::format("LEVEL {}", score() + 1));
        TavikAction::struggle(levelLabel_);
    }
    if (star_) {
        // The old level's actions have to go before drawPensOnStar starts the new turning, or this
        // call would remove that as well. Scale and rotation are reset so that the new pens are
        // placed on an upright fruit of full size.
        star_->removeAllActions();
        star_->setXScale(1);
        star_->setYScale(1);
        star_->setZRotation(0);
    }
    drawPensOnStar();
    if (!pen_) bringNextPen();
    if (star_) TavikAction::popup(star_);
    // Comes last, so touches and contacts count again only when the new level is complete.
    gameOver_ = false;
}

void ZododozuvEdoScene::fail() {
    gameOver_ = true;
    // Flipped before the over scene is shown, so a replay started there already finds the other
    // fruit.
    zododozuvEdoShowsApple() = !zododozuvEdoShowsApple();
    PenFruit::stopTarget(star_);
    playSound(BaseGameSetSharedObject::instance()->zureFailSoundAction());
    PenFruit::runFinale(star_, weakly(self(), &ZododozuvEdoScene::showOverScene));
}

void ZododozuvEdoScene::showAlert(const std::string& message, double duration,
                                  std::function<void()> onClose) {
    // The height of the text record's rectangle serves as the font size; without the record it is
    // 0.
    const double fontSize = alertTextInfo_ ? alertTextInfo_->imageRect().size.height : 0;
    showAlertWithBGInfo(alertBGInfo_, alertTextAreaInfo_, message, fontSize, fontName(), 0, duration,
                        std::move(onClose));
}

void ZododozuvEdoScene::finishAllLevels() {
    // The close handler captures nothing of the scene, so going home does not depend on the scene
    // still being there.
    showAlert(zododozuvEdoText(kZododozuvEdoFinished), 4.5, [] { PenFruit::backToHome(); });
}

void ZododozuvEdoScene::showGuide() {
    showAlert(zododozuvEdoText(kZododozuvEdoGuide), 2.5,
              [] { BaseGameSetSharedObject::instance()->setGuided(true); });
}
