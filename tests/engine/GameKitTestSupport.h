#pragma once
// Fresh Game Center around each test: the simulated GameKit (no delay unless a test sets one), the
// helper, the achievement tables, and a visible window with a root controller to present from.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/AchievementHelper.h"
#include "engine/GameKitHelper.h"
#include "engine/GameKitHelperDelegate.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"
#include "platform/sdk/GKLocalPlayer.h"
#include "platform/sdk/GameCenterSimulator.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIViewController.h"
#include "platform/ui/UIWindow.h"
#include "support/TempDir.h"

class RecordingGameKitDelegate : public GameKitHelperDelegate {
public:
    std::vector<std::string> log;
    void afterAuthenticated(bool success) override { log.push_back(success ? "auth(YES)" : "auth(NO)"); }
    void matchStarted() override { log.push_back("matchStarted"); }
    void matchEnded() override { log.push_back("matchEnded"); }
    void match(GKMatch&, const Data& data, const std::string& playerID) override {
        log.push_back("data(" + std::to_string(data.size()) + " from " + playerID + ")");
    }
};

class GameKitTest : public ::testing::Test {
protected:
    void SetUp() override {
        temp.emplace("tavik-gamekit");
        sandbox = temp->path();
        ASSERT_TRUE(Sandbox::setDataDirectory(sandbox));
        reset();
        simulator().setDelay(0);
        window = UIWindow::create(UIScreen::mainScreen().bounds());
        root = std::make_shared<UIViewController>();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        delegate = std::make_shared<RecordingGameKitDelegate>();
        helper = GameKitHelper::instance();
        helper->setDelegate(delegate);
    }
    void TearDown() override {
        helper.reset();
        window.reset();
        root.reset();
        reset();
        temp.reset();
    }
    static void reset() {
        RunLoop::main().resetForTesting();
        RunLoop::main().useManualClock();
        DeviceProfile::resetForTesting();
        UIApplication::sharedApplication().resetForTesting();
        NotificationCenter::defaultCenter().resetForTesting();
        GameCenterSimulator::sharedInstance().resetForTesting();
        GKLocalPlayer::localPlayer()->resetForTesting();
        GameKitHelper::resetForTesting();
        AchievementHelper::resetForTesting();
    }
    static GameCenterSimulator& simulator() { return GameCenterSimulator::sharedInstance(); }
    // Signs in as scripted and lets the answer arrive.
    void signIn() {
        helper->authenticateLocalPlayer();
        RunLoop::main().runFor(0.01);
    }

    // A data folder of its own, where the Game Center store lives: made afresh by each SetUp and removed by
    // its TearDown, as a test may run both again for another case.
    std::optional<TempDir> temp;
    std::string sandbox;
    std::shared_ptr<UIWindow> window;
    std::shared_ptr<UIViewController> root;
    std::shared_ptr<RecordingGameKitDelegate> delegate;
    std::shared_ptr<GameKitHelper> helper;
};
