// The run's steps every play scene takes from its base: the sound settings, the once-only end, the best kept
// only when beaten, and the over scene shown after its delay, only while the scene lives.
#include <gtest/gtest.h>

#include "GameSetTestSupport.h"
#include "gameset/BasePlayScene.h"
#include "platform/sprite/SKLabelNode.h"

using namespace gamesettest;

namespace {

// Drives a play scene with no game of its own through the steps it takes from its base. play()
// builds the scene, gives it a type and a score, presents it and runs one frame; the tests then
// call the base's steps directly. The results are read back from the scene, the stored defaults or
// the scene the view now shows. Delays are passed by running the main loop for a set time.
class TestPlayScene : public PlayScene<TestPlayScene> {
public:
    std::shared_ptr<TestPlayScene> typedSelf() { return self(); }
};

class BasePlaySceneTest : public GameSetTest {
protected:
    void SetUp() override {
        GameSetTest::SetUp();
        makeView();
    }

    // Type and score are set before the scene is presented. Calling play() again puts the new
    // scene in the place of the one on show, which is how a test leaves a running game.
    std::shared_ptr<TestPlayScene> play(GameSetGameType type, std::int64_t score) {
        auto scene = std::make_shared<TestPlayScene>();
        EXPECT_TRUE(scene->initWithSize(CGSizeMake(kWidth, kHeight)));
        scene->setType(type);
        scene->setScore(score);
        view->presentScene(scene);
        RunLoop::main().runFor(1.0 / 60);
        return scene;
    }

    // Null while the view shows any other kind of scene, so the result also tells whether the over
    // scene has come.
    std::shared_ptr<OverSceneV2> overScene() const {
        return std::dynamic_pointer_cast<OverSceneV2>(view->scene());
    }
};

} // namespace

TEST_F(BasePlaySceneTest, TheRunEndsOnceAndSelfIsTheGame) {
    auto scene = play(kGameSetGameTypeDaroriraRava, 3);
    EXPECT_EQ(scene->typedSelf(), scene);
    EXPECT_FALSE(scene->runEnded());
    EXPECT_TRUE(scene->endRun());
    EXPECT_TRUE(scene->runEnded());
    EXPECT_FALSE(scene->endRun()) << "a second cause of the end finds it over";
}

TEST_F(BasePlaySceneTest, TheBestIsKeptOnlyWhenBeaten) {
    struct Row {
        std::int64_t stored, score;
        bool kept;
        std::int64_t after;
    };
    // The second row is the tie: 12 against a stored 12 is not a new best, so the call returns
    // false and nothing changes.
    const Row rows[] = {{12, 13, true, 13}, {12, 12, false, 12}, {12, 4, false, 12}, {0, 0, false, 0}};
    for (const auto& row : rows) {
        defaults().setInteger("DaroriraRava_score", row.stored);
        auto scene = play(kGameSetGameTypeDaroriraRava, row.score);
        EXPECT_EQ(scene->keepBestScore(), row.kept) << row.stored << " against " << row.score;
        EXPECT_EQ(defaults().integerForKey("DaroriraRava_score"), row.after);
    }
    // A type outside the set keeps nothing.
    EXPECT_FALSE(BasePlayScene::keepBestScore(kGameSetGameTypeCount + 5, 100));
}

TEST_F(BasePlaySceneTest, SoundSettingsFollowTheSwitches) {
    auto shared = BaseGameSetSharedObject::instance();
    // The shared switches are off while the scene's own music is turned on below, so the scene
    // shows whether music was taken over: it stays on after false and goes off after true.
    shared->setSoundEnabled(false);
    shared->setMusicEnabled(false);
    auto scene = play(kGameSetGameTypeDaroriraRava, 0);
    scene->setMusicEnabled(true);
    scene->takeSoundSettings(false);
    EXPECT_FALSE(scene->soundEnabled());
    EXPECT_TRUE(scene->musicEnabled()) << "music is left alone for a game without it";
    EXPECT_EQ(scene->clickSoundAction(), shared->clickSoundAction());
    scene->takeSoundSettings(true);
    EXPECT_FALSE(scene->musicEnabled());
}

TEST_F(BasePlaySceneTest, TheOverSceneComesAfterTheDelay) {
    // The stored best of 2 differs from the score of 7, so the label can only match if it shows
    // the run's own score.
    defaults().setInteger("DaroriraRava_score", 2);
    auto scene = play(kGameSetGameTypeDaroriraRava, 7);
    scene->showOverSceneAfter(0.5);
    RunLoop::main().runFor(0.4);
    EXPECT_EQ(view->scene(), scene);
    RunLoop::main().runFor(0.2);
    auto over = overScene();
    ASSERT_TRUE(over);
    EXPECT_EQ(over->scoreLabel()->text(), "7");

    // With no delay it is the scene's next action.
    auto next = play(kGameSetGameTypeDaroriraRava, 1);
    next->showOverSceneAfter();
    // Even without a delay the call itself does not change scenes; the loop has to run first.
    EXPECT_EQ(view->scene(), next);
    RunLoop::main().runFor(1.0 / 30);
    EXPECT_TRUE(overScene());
}

TEST_F(BasePlaySceneTest, AGoneSceneShowsNoOverScene) {
    auto scene = play(kGameSetGameTypeDaroriraRava, 1);
    scene->showOverSceneAfter(0.5);
    // The player left for another scene; the pending step must not bring the over scene back.
    auto other = play(kGameSetGameTypeDaroriraRava, 0);
    // Gives up the test's own hold on the scene. The loop then runs for 1 s, twice the delay, so a
    // step still pending would have had its time.
    scene.reset();
    RunLoop::main().runFor(1);
    EXPECT_EQ(view->scene(), other);
}
