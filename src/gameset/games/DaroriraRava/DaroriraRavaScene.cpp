/*
 * Runs a quick-fire quiz in which each question shows an equation that may be false and the player
 * judges it with one of two buttons. Setup decodes the layout, builds the nodes and shows the
 * first question. Both buttons lead to answer, which either shows the next question and restarts
 * the clock or ends the run. The frame update shrinks the time bar and ends the run on a timeout.
 * The level lives in the shared EquationGenerator, and the score is taken from it.
 */
#include "gameset/games/DaroriraRava/DaroriraRavaScene.h"

#include <fmt/format.h>

#include "engine/SKLabelNode+Game.h"
#include "engine/SKSpriteNode+Game.h"
#include "engine/TavikSpriteNode.h"
#include "foundation/SaturatingCount.h"
#include "foundation/UIInfo.h"
#include "gameset/BaseGameSetSharedObject.h"
#include "gameset/games/DaroriraRava/EquationGenerator.h"
#include "platform/core/Log.h"
#include "platform/core/Weakly.h"
#include "platform/graphics/UIImage.h"
#include "platform/sprite/SKAction+SKTExtras.h"
#include "platform/sprite/SKAction.h"
#include "platform/sprite/SKLabelNode.h"
#include "platform/sprite/SKShapeNode.h"
#include "platform/sprite/SKSpriteNode.h"

// The table follows the type constants of Equation, so type 2 gives the multiplication sign; a
// type outside 0 to 3 gives a question mark instead of reading past the table.
const char* DaroriraRavaScene::operatorSymbol(std::int64_t type) {
    static constexpr const char* kSymbols[] = {"+", "-", "\u00D7", "\u00F7"};
    if (type < 0 || type > 3) return "?";
    return kSymbols[type];
}

// The fonts are loaded under kFontName because the draw methods put that name on each label after
// creating it.
void DaroriraRavaScene::preload() {
    auto data = BaseGameSetSharedObject::instance()->resources(kLayoutName);
    if (!data) return;
    std::vector<std::string> names;
    for (const char* key : {"play-math-time", "play-math-right", "play-math-wrong"}) {
        if (auto info = UIInfo::infoWithData(*data, key); info && info->imageName())
            names.push_back(*info->imageName());
    }
    UIImage::preloadImagesNamed(names);
    for (const char* key : {"play-math", "play-math-score"}) {
        if (auto info = UIInfo::infoWithData(*data, key)) SKLabelNodeGame::preloadFont(*info, kFontName);
    }
}

bool DaroriraRavaScene::initWithSize(CGSize size) {
    if (!BasePlayScene::initWithSize(size)) return false;
    setType(kGameSetGameTypeDaroriraRava);
    setScore(0);
    setFontName(kFontName);
    takeSoundSettings(false);

    decodeUI();
    // The world node must exist before the content, head and bottom are drawn, as they use it as
    // their parent; onGameOver later shakes it.
    worldNode_ = SKShapeNode::shapeNodeWithRect(CGRectMake(0, 0, size.width, size.height));
    worldNode_->setPosition(CGPointZero);
    worldNode_->setStrokeColor(UIColor::clearColor());
    addChild(worldNode_);
    drawBackground();
    drawContent();
    drawHead();
    drawBottom();

    // The generator is shared and keeps its level between scenes, so it goes back to level 0
    // first; nextGameSet then raises it to 1 for the opening question.
    EquationGenerator::instance().restart();
    lifeTime_ = kLifeTime;
    gameStarted_ = false;
    currentTime_ = 0;
    gameStartTime_ = 0;
    nextGameSet();
    return true;
}

void DaroriraRavaScene::decodeUI() {
    auto data = BaseGameSetSharedObject::instance()->resources(kLayoutName);
    if (!data) {
        TLOG_ERROR("[DaroriraRava] No layout resource: {}", kLayoutName);
        return;
    }
    bgInfo_ = UIInfo::infoWithData(*data, "play-bg");
    timeInfo_ = UIInfo::infoWithData(*data, "play-math-time");
    scoreInfo_ = UIInfo::infoWithData(*data, "play-math-score");
    equationInfo_ = UIInfo::infoWithData(*data, "play-math");
    rightInfo_ = UIInfo::infoWithData(*data, "play-math-right");
    wrongInfo_ = UIInfo::infoWithData(*data, "play-math-wrong");
}

void DaroriraRavaScene::drawBackground() {
    if (bgInfo_ && bgInfo_->color()) setBackgroundColor(*bgInfo_->color());
}

void DaroriraRavaScene::drawContent() {
    equationLabel0_ = SKLabelNodeGame::labelNodeWithInfo(equationInfo_, "", worldNode_);
    if (equationLabel0_) equationLabel0_->setFontName(kFontName);
    if (!equationInfo_) return;
    // The second row: one row step below the first.
    auto secondRow = equationInfo_->copy();
    secondRow->setImageRect(equationInfo_->getIconFrame(1, 1, false));
    equationLabel1_ = SKLabelNodeGame::labelNodeWithInfo(secondRow, "", worldNode_);
    if (equationLabel1_) equationLabel1_->setFontName(kFontName);
}

void DaroriraRavaScene::drawHead() {
    timeNode_ = SKSpriteNodeGame::spriteNodeWithInfo(timeInfo_, worldNode_);
    if (timeNode_ && timeInfo_) {
        // Anchored at its left end, so the bar shrinks towards it.
        const CGSize barSize = timeInfo_->imageRect().size;
        // Moving the anchor to the corner alone would shift the bar by half its size, so the
        // position moves back by as much: a 200 by 10 bar centred at (160, 400) goes to (60, 395)
        // and looks unmoved.
        timeNode_->setAnchorPoint(CGPointMake(0, 0));
        const CGPoint p = timeNode_->position();
        timeNode_->setPosition(CGPointMake(p.x - barSize.width / 2, p.y - barSize.height / 2));
    }
    scoreLabel_ = SKLabelNodeGame::labelNodeWithInfo(scoreInfo_, "", worldNode_);
    if (scoreLabel_) scoreLabel_->setFontName(kFontName);
}

void DaroriraRavaScene::drawBottom() {
    rightNode_ = TavikSpriteNode::nodeWithInfo(rightInfo_, worldNode_);
    if (rightNode_) {
        rightNode_->setName("right");
        addTarget(rightNode_,
                  TavikSceneSelector(&DaroriraRavaScene::onRightNodeTouched, "onRightNodeTouched"));
    }
    wrongNode_ = TavikSpriteNode::nodeWithInfo(wrongInfo_, worldNode_);
    if (wrongNode_) {
        wrongNode_->setName("wrong");
        addTarget(wrongNode_,
                  TavikSceneSelector(&DaroriraRavaScene::onWrongNodeTouched, "onWrongNodeTouched"));
    }
}

void DaroriraRavaScene::nextGameSet() {
    auto& generator = EquationGenerator::instance();
    // The level goes up before touch, which reads it to pick operators and number ranges. touch
    // may keep the old equation, so the same question can come twice in a row.
    generator.setLevel(generator.level() + 1);
    generator.touch();
    const auto& equation = *generator.equation();

    const auto fadeIn = [](const std::shared_ptr<SKLabelNode>& label, std::string text) {
        if (!label) return;
        label->setText(std::move(text));
        label->setAlpha(0.5);
        label->runAction(SKAction::fadeAlphaTo(1.0, 0.1));
    };
    fadeIn(equationLabel0_,
           fmt::format("{}{}{}", equation.a(), operatorSymbol(equation.type()), equation.b()));
    fadeIn(equationLabel1_, fmt::format("={}", equation.c()));

    if (scoreLabel_) {
        // The level counts the question now shown, so one less is the number already answered
        // correctly: 0 at the opening question.
        scoreLabel_->setText(fmt::format("{}", generator.level() - 1));
        scoreLabel_->setXScale(0.7);
        scoreLabel_->setYScale(0.7);
        auto grow = SKAction::scaleTo(1.1, 0.2);
        grow->setTimingMode(SKActionTimingMode::EaseOut);
        auto settle = SKAction::scaleTo(1.0, 0.155555);
        settle->setTimingMode(SKActionTimingMode::EaseIn);
        scoreLabel_->runAction(SKAction::sequence({grow, settle}));
    }
}

void DaroriraRavaScene::onRightNodeTouched() {
    answer(rightNode_, true);
}

void DaroriraRavaScene::onWrongNodeTouched() {
    answer(wrongNode_, false);
}

void DaroriraRavaScene::answer(const std::shared_ptr<TavikSpriteNode>& button, bool answer) {
    if (button) button->onClicked();
    gameStarted_ = true;
    if (!EquationGenerator::instance().equation()->isRight(answer)) {
        onGameOver();
        return;
    }
    nextGameSet();
    // currentTime_ holds the last frame's time, on the same clock that update compares with.
    // Without this line the first answer would leave the start at 0 and the next frame could time
    // out at once.
    gameStartTime_ = currentTime_;
    playClickSound();
}

void DaroriraRavaScene::update(double currentTime) {
    currentTime_ = currentTime;
    if (!gameStarted_ || runEnded()) return;
    const double elapsed = currentTime - gameStartTime_;
    // At 0.55 s of 1.1 s the bar stands at half its width.
    if (elapsed < lifeTime_) {
        if (timeNode_) timeNode_->setXScale(1 - elapsed / lifeTime_);
        return;
    }
    // A frame can come after the limit, where the formula would give a negative scale and mirror
    // the bar, so the scale is set to 0.
    if (timeNode_) timeNode_->setXScale(0);
    onGameOver();
}

void DaroriraRavaScene::onGameOver() {
    if (!endRun()) return;

    auto shared = BaseGameSetSharedObject::instance();
    std::shared_ptr<SKAction> effect =
        SKActionSKTExtras::screenShakeWithNode(worldNode_, CGPointMake(-10, 0), 5, kShakeDuration);
    if (shared->soundEnabled() && shared->deadSoundAction()) {
        // A group ends with its longest member, so with sound on, gameOver waits for both the
        // shake and the sound.
        effect = SKAction::group({effect, shared->deadSoundAction()});
    }
    worldNode_->runAction(
        SKAction::sequence({effect, SKAction::runBlock(weakly(self(), &DaroriraRavaScene::gameOver))}));
    shared->setGamePlayedCount(SaturatingCount::increment(shared->gamePlayedCount()));
}

void DaroriraRavaScene::gameOver() {
    // The failed question does not count: a run that ends on level 5 scores 4.
    setScore(EquationGenerator::instance().level() - 1);
    keepBestScore();
    showOverSceneAfter();
}

// The run counts as ended from the start of the shake, so taps are already dropped while it plays.
void DaroriraRavaScene::handleTap(UITapGestureRecognizer* recognizer) {
    if (runEnded()) return;
    BasePlayScene::handleTap(recognizer);
}

void DaroriraRavaScene::handleLongPress(UILongPressGestureRecognizer* recognizer) {
    if (runEnded()) return;
    BasePlayScene::handleLongPress(recognizer);
}
