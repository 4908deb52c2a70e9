/*
 * Tests the simulated Game Center: sign-in, score and achievement reports, the store file they are
 * kept in, and the screen that lists them. A JSON script in the sandbox's data directory chooses
 * how sign-in ends, and it is read again after a reset, so tests write the file first and reset
 * next. Reports need a signed-in player, and their answers arrive through the run loop after the
 * default delay. The simulator and the local player are shared objects, so both are reset around
 * each test.
 */
#include "SDKTestSupport.h"

#include <filesystem>

#include "platform/core/FileSystem.h"
#include "platform/core/PropertyList.h"
#include "platform/core/Sandbox.h"
#include "platform/sdk/GKAchievement.h"
#include "platform/sdk/GKGameCenterViewController.h"
#include "platform/sdk/GKLeaderboard.h"
#include "platform/sdk/GKLocalPlayer.h"
#include "platform/sdk/GKScore.h"
#include "platform/sdk/GameCenterSimulator.h"
#include "support/LogCapture.h"

class GameCenterTest : public SDKTest {
protected:
    // The base set-up runs first, so that the reset finds the test's environment in place.
    void SetUp() override {
        SDKTest::SetUp();
        reset();
    }
    // Deletes both files before the base class tears down, so no script or store reaches the next
    // test. The error_code overloads keep a failed removal from throwing, and a file that was
    // never written is no error.
    void TearDown() override {
        reset();
        std::error_code ec;
        std::filesystem::remove(scriptPath(), ec);
        std::filesystem::remove(simulator().storePath(), ec);
        SDKTest::TearDown();
    }
    // Resets the pair together, because sign-in state is spread over the simulator and the local
    // player.
    static void reset() {
        GameCenterSimulator::sharedInstance().resetForTesting();
        GKLocalPlayer::localPlayer()->resetForTesting();
    }
    // Hides the ad simulator of the same name in SDKTest, so within these tests simulator() means
    // Game Center.
    static GameCenterSimulator& simulator() { return GameCenterSimulator::sharedInstance(); }
    static std::string scriptPath() {
        return FileSystem::joinPath(Sandbox::dataDirectory(), GameCenterSimulator::kScriptFileName);
    }
    // Signs in and answers: the handler's screen and error.
    std::pair<std::shared_ptr<UIViewController>, std::optional<GKError>> authenticate() {
        // Starts as no screen and no error, which is also what a successful sign-in gives. Callers
        // that expect success therefore check isAuthenticated as well.
        std::pair<std::shared_ptr<UIViewController>, std::optional<GKError>> answer;
        GKLocalPlayer::localPlayer()->setAuthenticateHandler(
            [&](const std::shared_ptr<UIViewController>& vc, const std::optional<GKError>& e) {
                answer = {vc, e};
            });
        RunLoop::main().runFor(GameCenterSimulator::kDefaultDelay);
        return answer;
    }
    std::optional<GKError> report(std::int64_t value) {
        auto score = GKScore::initWithLeaderboardIdentifier("board");
        score->setValue(value);
        // Preset to an error because an empty optional means success; a callback that never comes
        // is then not mistaken for an accepted report.
        std::optional<GKError> result = GKError::withCode(GKErrorUnknown, "not answered");
        GKScore::reportScores({score}, [&](const std::optional<GKError>& e) { result = e; });
        RunLoop::main().runFor(GameCenterSimulator::kDefaultDelay);
        return result;
    }
};

TEST_F(GameCenterTest, TheScriptFileChoosesHowThePlayerSignsIn) {
    ASSERT_TRUE(FileSystem::writeFileAtomically(
        scriptPath(),
        std::string(R"({"signIn": "fail", "errorCode": 5, "playerID": "G:42", "alias": "Ann"})")));
    reset();
    auto [screen, error] = authenticate();
    EXPECT_EQ(screen, nullptr);
    ASSERT_TRUE(error);
    // The script's errorCode 5 reaches the handler as this error.
    EXPECT_EQ(error->code, GKErrorInvalidCredentials);
    EXPECT_FALSE(GKLocalPlayer::localPlayer()->isAuthenticated());

    ASSERT_TRUE(FileSystem::writeFileAtomically(scriptPath(),
                                                std::string(R"({"signIn": "signedIn", "alias": "Ann"})")));
    reset();
    // Assigns to the two names bound above instead of declaring new ones.
    std::tie(screen, error) = authenticate();
    EXPECT_FALSE(error);
    EXPECT_TRUE(GKLocalPlayer::localPlayer()->isAuthenticated());
    EXPECT_EQ(GKLocalPlayer::localPlayer()->alias(), "Ann");

    LogCapture logs(true);
    ASSERT_TRUE(FileSystem::writeFileAtomically(scriptPath(), std::string("{not json")));
    reset();
    // An unreadable script falls back to a normal sign-in and logs an error.
    EXPECT_EQ(simulator().signIn(), GameCenterSimulator::SignIn::SignedIn);
    EXPECT_TRUE(logs.contains("unreadable", LogFlagError));
}

TEST_F(GameCenterTest, ReportsNeedASignedInPlayerAndKeepTheBestInTheStore) {
    auto early = report(10);
    ASSERT_TRUE(early);
    EXPECT_EQ(early->code, GKErrorNotAuthenticated);
    // A refused report must not create the store.
    EXPECT_FALSE(FileSystem::fileExists(simulator().storePath()));

    authenticate();
    EXPECT_FALSE(report(30));
    // Accepted without an error, but 20 does not replace the stored 30.
    EXPECT_FALSE(report(20));
    auto stored = PropertyList::readFile(simulator().storePath());
    ASSERT_TRUE(stored);
    EXPECT_EQ((*stored)[simulator().playerID()]["scores"]["board"], Value(30));

    auto board = std::make_shared<GKLeaderboard>("board");
    std::int64_t best = 0;
    board->loadScoresWithCompletionHandler(
        [&](const std::vector<std::shared_ptr<GKScore>>& scores, const std::optional<GKError>&) {
            // A failed ASSERT leaves only this lambda. best would then stay 0 and the check after
            // the run loop would fail too.
            ASSERT_EQ(scores.size(), 1u);
            best = scores[0]->value();
        });
    RunLoop::main().runFor(GameCenterSimulator::kDefaultDelay);
    EXPECT_EQ(best, 30);

    auto achievement = GKAchievement::initWithIdentifier("first");
    achievement->setPercentComplete(150);
    GKAchievement::reportAchievements({achievement}, nullptr);
    RunLoop::main().runFor(GameCenterSimulator::kDefaultDelay);
    EXPECT_EQ(simulator().achievements(), (std::map<std::string, double>{{"first", 100}})) << "clamped";

    LogCapture logs(true);
    // Overwrites the store with text that is no property list, then resets so that it is read
    // again.
    ASSERT_TRUE(FileSystem::writeFileAtomically(simulator().storePath(), std::string("garbage")));
    simulator().resetForTesting();
    EXPECT_TRUE(simulator().bestScores().empty());
    EXPECT_EQ(logs.count("kept as", LogFlagError), 1);
    // The damaged store is kept beside the fresh one the next report writes.
    EXPECT_EQ(FileSystem::readTextFile(simulator().storePath() + ".damaged"), "garbage");
    authenticate();
    EXPECT_FALSE(report(7));
    auto fresh = PropertyList::readFile(simulator().storePath());
    ASSERT_TRUE(fresh);
    // 7 is lower than the earlier best of 30, so finding it here shows that the old scores were
    // not carried over.
    EXPECT_EQ((*fresh)[simulator().playerID()]["scores"]["board"], Value(7));
}

TEST_F(GameCenterTest, TheLeaderboardScreenListsTheStoredScores) {
    authenticate();
    report(30);
    // Written straight into the store, with no report and no wait for an answer.
    simulator().storeScore("other", 5);
    simulator().storeAchievement("half", 50.5);
    auto screen = GKGameCenterViewController::create();
    // With this state the screen leaves out the achievements, although one is stored.
    screen->setViewState(GKGameCenterViewControllerState::Leaderboards);
    EXPECT_EQ(screen->rowTexts(), (std::vector<std::string>{"PLAYER", "Player   Signed in", "LEADERBOARDS",
                                                            "board   30", "other   5"}));
    auto all = GKGameCenterViewController::create();
    // Limits the leaderboard rows to one board. The view state is left alone here, so achievements
    // are listed too, and 50.5 shows as 50%.
    all->setLeaderboardIdentifier("other");
    EXPECT_EQ(all->rowTexts(), (std::vector<std::string>{"PLAYER", "Player   Signed in", "LEADERBOARDS",
                                                         "other   5", "ACHIEVEMENTS", "half   50%"}));
}
