// The quick-maths game on the manual clock: the clock, the end of a game, the score and the way to the
// over scene; and the scene registry that builds it.
#include <gtest/gtest.h>

#include "GameSetTestSupport.h"
#include "gameset/GameSetSharedObject.h"
#include "gameset/games/DaroriraRava/DaroriraRavaScene.h"
#include "gameset/games/DaroriraRava/EquationGenerator.h"
#include "platform/sprite/SKLabelNode.h"
#include "platform/sprite/SKShapeNode.h"
#include "platform/sprite/SKSpriteNode.h"
#include "support/LogCapture.h"

using namespace gamesettest;

namespace {

// Plays the quick-maths game by tapping its two answer nodes, on a scene the registry builds for
// type 14. start() builds and presents a game, and answer() looks up the current question in the
// shared EquationGenerator to pick the node to tap, so no test depends on which question comes up.
// Right answers raise the generator's level and restart the clock; a wrong one or a clock run out
// ends the game, and the wrong one is followed through the shake to the over scene. Stored scores
// and sound switches are set before start().
class DaroriraRavaSceneTest : public GameSetTest {
protected:
    void SetUp() override {
        GameSetTest::SetUp();
        makeView();
        start();
    }

    // SetUp has already started one game. A test that needs other settings presents nullptr, then
    // calls this again for a new scene.
    void start() {
        auto built = BaseMenuScene::getSceneByType(14);
        scene = std::dynamic_pointer_cast<DaroriraRavaScene>(built);
        // A failure here leaves only start() itself; when it comes from SetUp, googletest also
        // skips the test body.
        ASSERT_TRUE(scene);
        view->presentScene(scene);
        RunLoop::main().runFor(0.1);
    }

    // Read it anew after each right answer, since the generator has then moved on to another
    // question.
    const Equation& equation() const { return *EquationGenerator::instance().equation(); }
    void answer(bool right) {
        // Taps the right node when both flags agree. For a false equation, answer(true) compares
        // true with false and taps the wrong node, which is the correct reply; answer(false) taps
        // the right node and loses.
        tapNode(right == equation().equal() ? scene->rightNode() : scene->wrongNode());
    }
    std::shared_ptr<OverSceneV2> overScene() const {
        return std::dynamic_pointer_cast<OverSceneV2>(view->scene());
    }

    // Keeps the game alive after the over scene has replaced it, so its score and state can still
    // be read.
    std::shared_ptr<DaroriraRavaScene> scene;
};

} // namespace

TEST_F(DaroriraRavaSceneTest, BuildsTheFirstQuestionFromItsLayout) {
    EXPECT_EQ(scene->type(), 14);
    EXPECT_EQ(scene->size(), CGSizeMake(kWidth, kHeight));
    EXPECT_EQ(EquationGenerator::instance().level(), 1);
    ASSERT_TRUE(scene->equationLabel0() && scene->equationLabel1() && scene->scoreLabel());
    const auto& e = equation();
    EXPECT_EQ(scene->equationLabel0()->text(),
              std::to_string(e.a()) + DaroriraRavaScene::operatorSymbol(e.type()) + std::to_string(e.b()));
    EXPECT_EQ(scene->equationLabel1()->text(), "=" + std::to_string(e.c()));
    EXPECT_EQ(scene->scoreLabel()->text(), "0");
    EXPECT_EQ(scene->equationLabel0()->fontName(), "Khmer UI Bold");
    // The second row is one row step below the first.
    EXPECT_LT(scene->equationLabel1()->position().y, scene->equationLabel0()->position().y);
    ASSERT_TRUE(scene->timeNode());
    // With the anchor at the left end and x at 0, shrinking xScale draws the bar in towards the
    // left edge.
    EXPECT_EQ(scene->timeNode()->anchorPoint(), CGPointMake(0, 0));
    EXPECT_NEAR(scene->timeNode()->position().x, 0, 0.5);
    // Checked directly, because the first question may use another operator.
    EXPECT_STREQ(DaroriraRavaScene::operatorSymbol(2), "\u00D7");
    EXPECT_STREQ(DaroriraRavaScene::operatorSymbol(3), "\u00F7");
}

TEST_F(DaroriraRavaSceneTest, TheClockStartsWithTheFirstAnswerAndGivesEachQuestionItsTime) {
    // Far longer than a question's 1.1 s, so a clock that ran before the first answer would have
    // ended the game.
    RunLoop::main().runFor(5);
    EXPECT_FALSE(scene->gameStarted());
    EXPECT_FALSE(scene->isGameOver());
    EXPECT_DOUBLE_EQ(scene->timeNode()->xScale(), 1);

    answer(true);
    EXPECT_TRUE(scene->gameStarted());
    EXPECT_EQ(EquationGenerator::instance().level(), 2);
    // 1.0 s later a right answer still counts and restarts the full 1.1 s.
    RunLoop::main().runFor(0.95);
    EXPECT_FALSE(scene->isGameOver());
    // At most 0.15 s of the 1.1 s is left here, about 0.14 of the full bar.
    EXPECT_LT(scene->timeNode()->xScale(), 0.2);
    answer(true);
    EXPECT_EQ(EquationGenerator::instance().level(), 3);
    // About 2 s after the first answer the game still runs, which it could not do if the second
    // answer had not restarted the clock. The next 0.1 s uses up the 1.1 s.
    RunLoop::main().runFor(1.0);
    EXPECT_FALSE(scene->isGameOver());
    RunLoop::main().runFor(0.1);
    EXPECT_TRUE(scene->isGameOver());
    EXPECT_DOUBLE_EQ(scene->timeNode()->xScale(), 0);
}

TEST_F(DaroriraRavaSceneTest, AWrongAnswerEndsTheGameTheShakeRunsThenTheOverScene) {
    auto shared = GameSetSharedObject::instance();
    shared->setSoundEnabled(true);
    view->presentScene(nullptr);
    start(); // the switch is read when the scene is built
    // The count lives in the shared object, so the test checks the rise from here and not a fixed
    // number.
    const auto played = shared->gamePlayedCount();

    answer(true);
    answer(true);
    // Drops whatever the start and the two right answers played, leaving the sound of the end
    // alone in the list.
    sink->played.clear();
    answer(false);
    EXPECT_TRUE(scene->isGameOver());
    EXPECT_EQ(shared->gamePlayedCount(), played + 1);
    EXPECT_EQ(sink->played, std::vector<std::string>{"dead.wav"});

    // Taps during the shake do nothing.
    const auto level = EquationGenerator::instance().level();
    answer(true);
    EXPECT_EQ(EquationGenerator::instance().level(), level);
    // At 0.8 s the shake is still moving the world node off its origin; 0.3 s later the over scene
    // has taken over.
    RunLoop::main().runFor(0.8);
    EXPECT_EQ(view->scene(), scene);
    EXPECT_NE(scene->worldNode()->position(), CGPointZero);

    RunLoop::main().runFor(0.3);
    auto over = overScene();
    ASSERT_TRUE(over);
    EXPECT_EQ(over->score(), 2);
    EXPECT_EQ(over->type(), 14);
    EXPECT_EQ(scene->score(), 2);
    EXPECT_EQ(defaults().integerForKey("DaroriraRava_score"), 2);
    // The game was counted when it ended, and showing the over scene must not count it again.
    EXPECT_EQ(shared->gamePlayedCount(), played + 1);
}

TEST_F(DaroriraRavaSceneTest, WithSoundOffTheShakeRunsAlone) {
    GameSetSharedObject::instance()->setSoundEnabled(false);
    view->presentScene(nullptr);
    start();
    answer(true);
    answer(false);
    // The same wait is enough without sound, so the over scene does not hang on a sound being
    // played.
    RunLoop::main().runFor(1.2);
    EXPECT_TRUE(sink->played.empty());
    EXPECT_TRUE(overScene());
}

TEST_F(DaroriraRavaSceneTest, ScoreIsTheRightAnswersAndTheBestOnlyRisesWhenBeaten) {
    struct Row {
        std::int64_t stored;
        int rightAnswers;
        std::int64_t best;
    };
    // The first row loses on its very first answer, and {5, 3, 5} keeps the higher stored best.
    const Row rows[] = {{0, 0, 0}, {0, 3, 3}, {5, 3, 5}, {3, 4, 4}};
    for (const auto& row : rows) {
        defaults().setInteger("DaroriraRava_score", row.stored);
        view->presentScene(nullptr);
        start();
        for (int i = 0; i < row.rightAnswers; ++i)
            answer(true);
        answer(false);
        RunLoop::main().runFor(1.2);
        auto over = overScene();
        ASSERT_TRUE(over);
        EXPECT_EQ(over->score(), row.rightAnswers);
        EXPECT_EQ(defaults().integerForKey("DaroriraRava_score"), row.best)
            << row.stored << " " << row.rightAnswers;
        // For {3, 4, 4} the label reads "Best 4", so the new best has to be stored before the over
        // scene reads it.
        EXPECT_EQ(over->bestLabel()->text(), "Best " + std::to_string(row.best));
    }
}

TEST_F(DaroriraRavaSceneTest, TheRegistryBuildsOnlyTheGamesItHas) {
    LogCapture log(true);
    EXPECT_FALSE(BaseMenuScene::getSceneByType(37));
    EXPECT_TRUE(log.hasMessage("Unknown type: 37", LogFlagError));
    EXPECT_FALSE(BaseMenuScene::getSceneByType(-1));
    EXPECT_TRUE(log.hasMessage("Unknown type: -1", LogFlagError));
    // Every game of the table is built, or refused by name while it is missing from this build.
    for (GameSetGameType type = 0; type < kGameSetGameTypeCount; ++type) {
        SCOPED_TRACE(type);
        // Without this, the message of an earlier type would still be in the log while a later one
        // is checked.
        log.clear();
        if (BaseMenuScene::getSceneByType(type)) continue;
        EXPECT_TRUE(log.contains(std::string(kGameSetGameNamesTable[std::size_t(type)].english) + " (" +
                                     std::to_string(type) + ") is not in this build",
                                 LogFlagError));
    }
    // The loop also accepts a refusal, so this game is checked once more as one that must be
    // built.
    EXPECT_TRUE(std::dynamic_pointer_cast<DaroriraRavaScene>(BaseMenuScene::getSceneByType(14)));
}
