#pragma once
// The quick-maths game: a sum with a claimed result, answered with the right or the wrong button. The clock
// starts with the first answer; then each question must be answered within 1.1 s. A wrong answer or a
// timeout ends the game: the screen shakes for 1 s, then the common game-over scene follows.
#include <memory>

#include "gameset/BasePlayScene.h"

class SKLabelNode;
class SKShapeNode;
class SKSpriteNode;
class TavikSpriteNode;

class DaroriraRavaScene : public PlayScene<DaroriraRavaScene> {
public:
    static constexpr const char* kLayoutName = "freaking-math";
    static constexpr const char* kFontName = "Khmer UI Bold";
    static constexpr double kLifeTime = 1.1;
    static constexpr double kShakeDuration = 1.0;

    // The operator as shown: +, -, × and ÷.
    static const char* operatorSymbol(std::int64_t type);
    // Decodes the scene's pictures in the background and loads its labels' fonts while the main thread is
    // idle, ahead of its first appearance, so that the frame that shows the game does not wait on them.
    static void preload();

    [[nodiscard]] bool initWithSize(CGSize size) override;

    virtual void decodeUI();
    virtual void drawBackground();
    virtual void drawHead();
    virtual void drawContent();
    virtual void drawBottom();

    // The next level's question.
    void nextGameSet();
    void onRightNodeTouched();
    void onWrongNodeTouched();
    void update(double currentTime) override;
    // Ends the game once: the shake (with the dead sound when sound is on), then gameOver.
    void onGameOver();
    // The score, the best score and the way to the over scene.
    void gameOver();

    // Taps and long presses are dropped once the game is over.
    void handleTap(UITapGestureRecognizer* recognizer) override;
    void handleLongPress(UILongPressGestureRecognizer* recognizer) override;

    bool gameStarted() const { return gameStarted_; }
    bool isGameOver() const { return runEnded(); }
    double lifeTime() const { return lifeTime_; }
    const std::shared_ptr<SKShapeNode>& worldNode() const { return worldNode_; }
    const std::shared_ptr<SKSpriteNode>& timeNode() const { return timeNode_; }
    const std::shared_ptr<SKLabelNode>& scoreLabel() const { return scoreLabel_; }
    const std::shared_ptr<SKLabelNode>& equationLabel0() const { return equationLabel0_; }
    const std::shared_ptr<SKLabelNode>& equationLabel1() const { return equationLabel1_; }
    const std::shared_ptr<TavikSpriteNode>& rightNode() const { return rightNode_; }
    const std::shared_ptr<TavikSpriteNode>& wrongNode() const { return wrongNode_; }

private:
    void answer(const std::shared_ptr<TavikSpriteNode>& button, bool answer);

    Info bgInfo_, timeInfo_, scoreInfo_, equationInfo_, rightInfo_, wrongInfo_;
    std::shared_ptr<SKShapeNode> worldNode_;
    std::shared_ptr<SKSpriteNode> timeNode_;
    std::shared_ptr<SKLabelNode> scoreLabel_;
    std::shared_ptr<SKLabelNode> equationLabel0_;
    std::shared_ptr<SKLabelNode> equationLabel1_;
    std::shared_ptr<TavikSpriteNode> rightNode_;
    std::shared_ptr<TavikSpriteNode> wrongNode_;
    bool gameStarted_ = false;
    double lifeTime_ = kLifeTime;
    double currentTime_ = 0;
    double gameStartTime_ = 0;
};
