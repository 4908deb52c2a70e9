/*
 * Drives the Game Center helper against a simulator through sign-in, score reports, the Game
 * Center screens and matchmaking. A call goes from the helper to the simulator, and many answers
 * come back through the run loop, so tests run it before they check results. The delegate writes
 * its callbacks into a log as text, which lets a test compare both their content and their order.
 * Errors end up in the helper's last error and in the captured log.
 */
#include "GameKitTestSupport.h"

#include "platform/core/FileSystem.h"
#include "platform/sdk/GKAuthenticationViewController.h"
#include "platform/sdk/GKGameCenterViewController.h"
#include "platform/sdk/GKMatch.h"
#include "platform/sdk/GKMatchmakerViewController.h"
#include "support/LogCapture.h"

TEST_F(GameKitTest, SignInPaths) {
    struct Case {
        const char* name;
        GameCenterSimulator::SignIn mode;
        // After the first answer; then after the sign-in screen's button, when one is shown.
        std::vector<std::string> first;
        // Which button is pressed on the sign-in screen; rows without a screen don't use it.
        bool signInOnScreen;
        // The delegate's whole log at the end, including what came first, so rows without a screen
        // repeat the same list.
        std::vector<std::string> after;
        bool enabled;
        std::optional<int> errorCode;
    };
    // In the two screen rows the first answer brings no auth callback at all. The result is
    // reported only once the player has pressed a button.
    const std::vector<Case> cases = {
        {"signed in", GameCenterSimulator::SignIn::SignedIn, {"auth(YES)"}, false, {"auth(YES)"}, true, {}},
        {"failure",
         GameCenterSimulator::SignIn::Fail,
         {"auth(NO)"},
         false,
         {"auth(NO)"},
         false,
         GKErrorCommunicationsFailure},
        {"screen, signed in", GameCenterSimulator::SignIn::NeedsInput, {}, true, {"auth(YES)"}, true, {}},
        {"screen, cancelled",
         GameCenterSimulator::SignIn::NeedsInput,
         {},
         false,
         {"auth(NO)"},
         false,
         GKErrorCancelled},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture is rebuilt by hand for each row, so that the delegate's log, the last error
        // and the sign-in state start empty. The framework's own TearDown then matches the last
        // SetUp.
        TearDown();
        SetUp();
        LogCapture logs(true);
        simulator().setSignIn(c.mode);
        int posted = 0;
        // The notification tells observers that a sign-in screen is waiting. It is posted once in
        // the screen rows and not at all when the answer is immediate.
        auto token = helper->addObserver([&](const Notification& n) {
            EXPECT_EQ(n.object, helper.get());
            ++posted;
        });
        signIn();
        EXPECT_EQ(delegate->log, c.first);
        const bool screen = c.mode == GameCenterSimulator::SignIn::NeedsInput;
        EXPECT_EQ(posted, screen ? 1 : 0);
        if (screen) {
            auto signInScreen = std::dynamic_pointer_cast<GKAuthenticationViewController>(
                helper->authenticationViewController());
            ASSERT_NE(signInScreen, nullptr);
            // The helper only hands the screen over: presenting it is left to the caller, and Game
            // Center counts as disabled until the player has answered.
            EXPECT_FALSE(helper->gameCenterEnabled());
            root->presentViewController(signInScreen, false);
            c.signInOnScreen ? signInScreen->signIn() : signInScreen->cancel();
            EXPECT_EQ(root->presentedViewController(), nullptr) << "the screen closes itself";
        }
        EXPECT_EQ(delegate->log, c.after);
        EXPECT_EQ(helper->gameCenterEnabled(), c.enabled);
        // The local player is set in every row, even after a failure, so a player being there
        // doesn't mean signed in; gameCenterEnabled tells that.
        EXPECT_EQ(helper->player(), GKLocalPlayer::localPlayer());
        if (c.errorCode) {
            ASSERT_TRUE(helper->lastError());
            EXPECT_EQ(helper->lastError()->code, *c.errorCode);
            EXPECT_TRUE(logs.contains("GameKitHelper ERROR: {\n    NSLocalizedDescription = ", LogFlagError));
        } else {
            EXPECT_FALSE(helper->lastError());
            EXPECT_EQ(logs.count("GameKitHelper ERROR"), 0);
        }
    }
}

TEST_F(GameKitTest, ScoresAreReportedEvenBeforeSignInAndKeptAcrossRuns) {
    LogCapture logs(true);
    // Being signed out is logged but doesn't stop the report. It is sent, refused, and the refusal
    // becomes the last error.
    helper->reportScore(120, "com.tavik.gameset.DaroriraRava");
    RunLoop::main().runFor(0.01);
    EXPECT_TRUE(logs.hasMessage("Local play is not authenticated", LogFlagError));
    EXPECT_EQ(simulator().count("reportScores:withCompletionHandler:"), 1) << "sent all the same";
    ASSERT_TRUE(helper->lastError());
    EXPECT_EQ(helper->lastError()->code, GKErrorNotAuthenticated);

    signIn();
    // 90 after 120 on the same board must not lower it: the store read below still says 120.
    helper->reportScore(120, "com.tavik.gameset.DaroriraRava");
    helper->reportScore(90, "com.tavik.gameset.DaroriraRava");
    helper->reportScore(7, "com.tavik.gameset.RarodUver");
    RunLoop::main().runFor(0.01);
    // The earlier refusal is gone, so a report that succeeds clears the last error.
    EXPECT_FALSE(helper->lastError());
    EXPECT_TRUE(FileSystem::fileExists(simulator().storePath()));

    // A new run reads the store again.
    simulator().resetForTesting();
    simulator().setDelay(0);
    EXPECT_EQ(simulator().bestScores(),
              (std::map<std::string, std::int64_t>{{"com.tavik.gameset.DaroriraRava", 120},
                                                   {"com.tavik.gameset.RarodUver", 7}}));

    // 500 would beat the stored 7, so an unchanged 7 shows that the failed report didn't reach the
    // store.
    simulator().failNextReports(1);
    helper->reportScore(500, "com.tavik.gameset.RarodUver");
    RunLoop::main().runFor(0.01);
    ASSERT_TRUE(helper->lastError());
    EXPECT_EQ(helper->lastError()->code, GKErrorCommunicationsFailure);
    EXPECT_EQ(simulator().bestScore("com.tavik.gameset.RarodUver"), 7) << "a failed report keeps nothing";
}

TEST_F(GameKitTest, GameCenterScreensOpenInTheirStateAndDoneDismisses) {
    LogCapture logs(true);
    helper->showLeaderboards(root);
    EXPECT_TRUE(logs.hasMessage("Local play is not authenticated", LogFlagError))
        << "logged, shown all the same";
    // Gives the presentation time to finish before the screen is looked at.
    RunLoop::main().runFor(1);
    auto screen = std::dynamic_pointer_cast<GKGameCenterViewController>(root->presentedViewController());
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->viewState(), GKGameCenterViewControllerState::Leaderboards);
    // The helper makes itself the screen's delegate, and through this link the done button leads
    // to the dismissal checked below.
    EXPECT_EQ(screen->gameCenterDelegate(), helper);
    screen->done();
    RunLoop::main().runFor(1);
    EXPECT_EQ(root->presentedViewController(), nullptr);

    // Pairs each show method with the state its screen must open in. The cast names the exact
    // signature, as showGameCenter can't be deduced from its name alone.
    for (auto [show, state] :
         {std::pair{&GameKitHelper::showAchievements, GKGameCenterViewControllerState::Achievements},
          std::pair{static_cast<void (GameKitHelper::*)(const std::shared_ptr<UIViewController>&)>(
                        &GameKitHelper::showGameCenter),
                    GKGameCenterViewControllerState::Default}}) {
        ((*helper).*show)(root);
        RunLoop::main().runFor(1);
        screen = std::dynamic_pointer_cast<GKGameCenterViewController>(root->presentedViewController());
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->viewState(), state);
        // The screen must be gone before the next pass, so that the presented screen it finds is
        // its own.
        screen->done();
        RunLoop::main().runFor(1);
    }
}

TEST_F(GameKitTest, MatchStartsWhenAllPlayersAreKnownAndEndsOnDisconnection) {
    LogCapture logs(true);
    // Unlike scores and Game Center screens, a match request made before sign-in is logged and
    // dropped.
    helper->findMatchWithMinPlayers(2, 2, root, delegate);
    EXPECT_TRUE(logs.hasMessage("Local player is not authenticated", LogFlagError));
    EXPECT_EQ(root->presentedViewController(), nullptr) << "dropped before sign-in";

    signIn();
    delegate->log.clear();
    // The simulator needs these two to answer the lookup that turns player IDs into names.
    simulator().addKnownPlayer("G:2", "Bea");
    simulator().addKnownPlayer("G:3", "Cy");
    helper->findMatchWithMinPlayers(2, 3, root, delegate);
    auto matchmaker = std::dynamic_pointer_cast<GKMatchmakerViewController>(root->presentedViewController());
    ASSERT_NE(matchmaker, nullptr);
    EXPECT_EQ(matchmaker->matchRequest().maxPlayers, 3);

    // G:2 is already in and the second argument says one more player is expected, so finding this
    // match isn't enough to start it.
    auto match = std::make_shared<GKMatch>(std::vector<std::string>{"G:2"}, 1);
    matchmaker->findMatch(match);
    RunLoop::main().runFor(1);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(helper->multiplayerMatch(), match);
    EXPECT_FALSE(helper->multiplayerMatchStarted()) << "one player is still expected";

    auto other = std::make_shared<GKMatch>(std::vector<std::string>{"G:9"}, 0);
    // The helper is set as this match's delegate by hand so that its events do arrive. They must
    // then be ignored, because this isn't the match the helper holds.
    other->setDelegate(helper);
    other->receiveData({1, 2}, "G:9");
    other->changePlayerState("G:9", GKPlayerConnectionState::Disconnected);
    EXPECT_TRUE(delegate->log.empty()) << "another match is ignored";

    // The last expected player connects. Only now are the players looked up, and the match starts
    // when that answer has come through the loop.
    match->changePlayerState("G:3", GKPlayerConnectionState::Connected);
    RunLoop::main().runFor(0.01);
    EXPECT_TRUE(helper->multiplayerMatchStarted());
    ASSERT_TRUE(helper->playersDictionary());
    // Two remote players plus the local one, who is added under his own ID.
    EXPECT_EQ(helper->playersDictionary()->size(), 3u);
    EXPECT_EQ(helper->playersDictionary()->at("G:3")->alias(), "Cy");
    EXPECT_EQ(helper->playersDictionary()->at(GKLocalPlayer::localPlayer()->playerID()),
              GKLocalPlayer::localPlayer());
    EXPECT_TRUE(logs.hasMessage("Found player: Bea", LogFlagInfo));

    match->receiveData({1, 2, 3}, "G:2");
    match->changePlayerState("G:2", GKPlayerConnectionState::Disconnected);
    // The full log in order: the start comes before any data, and nothing from the other match
    // appears. Losing G:2 ends the match although G:3 is still connected.
    EXPECT_EQ(delegate->log, (std::vector<std::string>{"matchStarted", "data(3 from G:2)", "matchEnded"}));
    EXPECT_FALSE(helper->multiplayerMatchStarted());
}

TEST_F(GameKitTest, MatchmakingEndsOnCancelFailureAndFailedLookup) {
    signIn();
    struct Case {
        const char* name;
        std::function<void(GKMatchmakerViewController&)> act;
    };
    const std::vector<Case> cases = {
        {"cancelled", [](GKMatchmakerViewController& m) { m.cancel(); }},
        {"failed",
         [](GKMatchmakerViewController& m) {
             m.failWithError(GKError::withCode(GKErrorMatchRequestInvalid));
         }},
        {"lookup failed",
         [](GKMatchmakerViewController& m) {
             // Nobody else is expected in this match, so the lookup starts as soon as it is found,
             // and this makes that lookup fail.
             simulator().failNextLoad();
             m.findMatch(std::make_shared<GKMatch>(std::vector<std::string>{"G:2"}, 0));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the sign-in entry or the previous row's ending, since the check below compares
        // the whole log.
        delegate->log.clear();
        helper->findMatchWithMinPlayers(2, 2, root, delegate);
        auto matchmaker =
            std::dynamic_pointer_cast<GKMatchmakerViewController>(root->presentedViewController());
        ASSERT_NE(matchmaker, nullptr);
        c.act(*matchmaker);
        RunLoop::main().runFor(1);
        // The matchmaker is closed on all three paths, which also frees the root for the next
        // row's screen.
        EXPECT_EQ(root->presentedViewController(), nullptr);
        // Cancelling, an error and a failed lookup look the same to the delegate: one "matchEnded"
        // without a "matchStarted" before it, so its handling of the end must not assume a match
        // was running.
        EXPECT_EQ(delegate->log, std::vector<std::string>{"matchEnded"});
        EXPECT_FALSE(helper->multiplayerMatchStarted());
    }
}
