// The scene host: its SpriteKit view made on first layout, one scene presented, appearance calls to the
// registered scene and the app's state changes to the scene it shows.
#include <gtest/gtest.h>

#include "appshell/Lauvio.h"
#include "engine/BaseGameViewController.h"
#include "engine/BaseSharedObject.h"
#include "engine/QTNAudio.h"
#include "engine/TavikSKView.h"
#include "engine/TavikScene.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/core/UserDefaults.h"
#include "platform/graphics/UIImage.h"
#include "platform/media/AVAudioSession.h"
#include "platform/sdk/MFMailComposeViewController.h"
#include "platform/sdk/UIActivityViewController.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UITapGestureRecognizer.h"
#include "platform/ui/UIWindow.h"
#include "support/LogCapture.h"

namespace {

using Lines = std::vector<std::string>;

// Writes a line for each callback it receives, so a test can compare the exact order. The
// appearance, resign and terminate overrides run the base behaviour first, which the tests also
// rely on, for instance for the stored name of the last scene.
class HostedScene : public TavikScene {
public:
    // Borrowed from the controller that made the scene. It has to be set before the first
    // callback, which writes through it unchecked.
    Lines* log = nullptr;
    void sceneWillAppear() override {
        TavikScene::sceneWillAppear();
        log->push_back("will appear");
    }
    void sceneDidAppear() override {
        TavikScene::sceneDidAppear();
        log->push_back("did appear");
    }
    // Unlike its neighbours, this one records the call without running the base version.
    void appDidBecomeAction() override { log->push_back("active"); }
    void appWillResignActive() override {
        TavikScene::appWillResignActive();
        log->push_back("resign");
    }
    void appWillTerminate() override {
        TavikScene::appWillTerminate();
        log->push_back("terminate");
    }
    void handleFurtherTap(UITapGestureRecognizer*) override { log->push_back("tap"); }
};

// A scene that sets up no recognizers and does not register with the host: it reads raw touches.
class BareScene : public TavikScene {
public:
    // Counts touchesBegan calls, which shows that a tap arrived as a raw touch and not through a
    // recognizer.
    int touches = 0;
    void didMoveToView(const std::shared_ptr<SKView>& view) override {
        SKScene::didMoveToView(view); // NOLINT(bugprone-parent-virtual-call): past TavikScene's set-up
    }
    void touchesBegan(const SKTouchSet&) override { ++touches; }
};

// Supplies the scene that the host asks for and counts how often it asks. The log belongs to the
// controller, so lines from successive scenes gather in one list.
class HostController : public BaseGameViewController {
public:
    Lines log;
    int layoutSceneCalls = 0;
    std::shared_ptr<HostedScene> scene;
    // Builds a new scene on each call, sized to the view, which must therefore exist by now. The
    // log pointer is set before presenting, so that it is in place for whatever callback
    // presenting may lead to.
    void layoutScene() override {
        ++layoutSceneCalls;
        scene = std::make_shared<HostedScene>();
        EXPECT_TRUE(scene->initWithSize(skView()->bounds().size));
        scene->log = &log;
        skView()->presentScene(scene);
    }
};

// A delegate that is not a scene, for testing the host's forwarding with no SpriteKit view.
struct RecordingSceneDelegate : TavikSceneDelegate {
    Lines log;
    void sceneWillAppear() override { log.push_back("will appear"); }
    void sceneDidAppear() override { log.push_back("did appear"); }
};

// Much of what these tests touch is process-wide: run loop, application, notifications, alerts,
// audio session and defaults. It is reset around each test so that one test's state does not leak
// into the next.
class BaseGameViewControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        RunLoop::main().resetForTesting();
        // Comes after the reset of the same run loop. Time then moves through the runFor calls in
        // the tests instead of by the real clock.
        RunLoop::main().useManualClock();
        UIApplication::sharedApplication().resetForTesting();
        NotificationCenter::defaultCenter().resetForTesting();
        UIAlertView::resetForTesting();
        MFMailComposeViewController::resetForTesting();
        AVAudioSession::sharedInstance().resetForTesting();
        BaseSharedObject::resetForTesting();
        UserDefaults::standardUserDefaults().resetForTesting();
        window = UIWindow::create({{0, 0}, {320, 480}});
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        // The window goes first and lets go of its root controller, so controller and scene are
        // released before the shared objects they use are reset.
        window.reset();
        BaseSharedObject::resetForTesting();
        QTNAudio::resetForTesting();
        RunLoop::main().resetForTesting();
        UIApplication::sharedApplication().resetForTesting();
        NotificationCenter::defaultCenter().resetForTesting();
        UIAlertView::resetForTesting();
        MFMailComposeViewController::resetForTesting();
    }
    // Brings a controller on screen the way an app would. The flag is set before the controller
    // joins the window, because the first layout decides whether to make the SpriteKit view.
    // Running the loop afterwards lets the appearance calls finish, so their lines are already in
    // the log on return.
    std::shared_ptr<HostController> show(bool needSKView = true) {
        auto controller = std::make_shared<HostController>();
        controller->setNeedSKView(needSKView);
        window->setRootViewController(controller);
        window->layoutIfNeeded();
        RunLoop::main().runFor(0.1);
        return controller;
    }

    LogCapture quiet{true};
    std::shared_ptr<UIWindow> window;
};

} // namespace

TEST_F(BaseGameViewControllerTest, ConstructionSetsTheFlagsAndTheAudioSession) {
    auto controller = std::make_shared<HostController>();
    EXPECT_TRUE(controller->needSKView());
    EXPECT_TRUE(controller->needGameCenter());
    // The controller is in no window and has had no layout, so there is no view yet.
    EXPECT_EQ(controller->skView(), nullptr);
    EXPECT_EQ(AVAudioSession::sharedInstance().category(), AVAudioSessionCategoryPlayback);
    EXPECT_EQ(AVAudioSession::sharedInstance().categoryOptions(),
              unsigned(AVAudioSessionCategoryOptionMixWithOthers));
    EXPECT_TRUE(AVAudioSession::sharedInstance().isActive());
}

TEST_F(BaseGameViewControllerTest, TheFirstLayoutMakesTheViewAndPresentsTheSceneOnce) {
    auto controller = show();
    ASSERT_TRUE(controller->skView());
    EXPECT_EQ(controller->skView()->superview(), controller->view());
    EXPECT_EQ(controller->skView()->frame().size.width, 320);
    EXPECT_EQ(controller->skView()->frame().size.height, 480);
    EXPECT_FALSE(controller->skView()->showsFPS());
    EXPECT_TRUE(controller->skView()->allowsTransparency());
    EXPECT_EQ(controller->layoutSceneCalls, 1);
    ASSERT_TRUE(controller->scene);
    EXPECT_EQ(controller->skView()->scene(), controller->scene);
    // The scene found its host and registered itself.
    EXPECT_EQ(controller->sceneDelegate(), controller->scene);
    EXPECT_EQ(controller->scene->baseGameViewController(), controller);
    // The extra parentheses keep the preprocessor from splitting the braced list at its comma.
    EXPECT_EQ(controller->log, (Lines{"will appear", "did appear"}));

    auto view = controller->skView();
    // Layout is asked for twice, once directly and once through the window; neither may build a
    // second scene or view.
    controller->layoutView();
    controller->view()->setNeedsLayout();
    window->layoutIfNeeded();
    EXPECT_EQ(controller->layoutSceneCalls, 1) << "a shown scene is kept";
    EXPECT_EQ(controller->skView(), view);

    controller->backToHome();
    EXPECT_EQ(controller->layoutSceneCalls, 2) << "home lays the scene out again";
    EXPECT_TRUE(controller->backToGameSetHome());
    EXPECT_EQ(controller->layoutSceneCalls, 3);
}

TEST_F(BaseGameViewControllerTest, AScenesRecognizersAndDelegateLeaveTheViewWithIt) {
    auto controller = show();
    auto view = controller->skView();
    auto first = controller->scene;
    // Someone else's recognizer on the view is not the scene's to take away.
    auto foreign = std::make_shared<UITapGestureRecognizer>();
    view->addGestureRecognizer(foreign);
    // Three recognizers from the scene plus the foreign one.
    ASSERT_EQ(view->gestureRecognizers().size(), 4u);

    auto bare = std::make_shared<BareScene>();
    ASSERT_TRUE(bare->initWithSize(view->bounds().size));
    view->presentScene(bare);
    EXPECT_EQ(view->gestureRecognizers(), std::vector<std::shared_ptr<UIGestureRecognizer>>{foreign});
    // The bare scene does not register itself, so the host is left with no delegate once the
    // former scene has gone.
    EXPECT_EQ(controller->sceneDelegate(), nullptr);

    // Drops the appearance lines from show, so the empty log below speaks for the time after the
    // switch.
    controller->log.clear();
    window->tapAt({160, 240});
    RunLoop::main().runFor(0.1);
    // Called by hand, since the controller is already on screen and would get no appearance calls
    // of its own.
    controller->viewWillAppear(false);
    controller->viewDidAppear(false);
    EXPECT_EQ(controller->log, Lines{}) << "the former scene hears neither taps nor the host";
    EXPECT_EQ(bare->touches, 1);

    // A scene that does set up replaces what it finds and keeps the host when the one before leaves.
    view->presentScene(first);
    EXPECT_EQ(controller->sceneDelegate(), first);
    // Back to the scene's own three: its set-up clears what it finds on the view, so the foreign
    // recognizer is gone this time.
    ASSERT_EQ(view->gestureRecognizers().size(), 3u);
    window->tapAt({160, 240});
    RunLoop::main().runFor(0.1);
    EXPECT_EQ(controller->log, Lines{"tap"});
}

TEST_F(BaseGameViewControllerTest, AppStateChangesReachTheShownScene) {
    auto& application = UIApplication::sharedApplication();
    // Made active before the controller is shown, so that the resign below is a real change of
    // state.
    application.becomeActive();
    auto controller = show();
    controller->log.clear();
    application.resignActive();
    application.becomeActive();
    // Named after the resign and before the terminate, so the name stored at the end cannot stem
    // from the earlier resign.
    controller->scene->setDisplaySceneName("DaroriraRavaScene");
    application.terminate();
    EXPECT_EQ(controller->log, (Lines{"resign", "active", "terminate"}));
    EXPECT_EQ(BaseSharedObject::instance()->lastDisplayScene(), "DaroriraRavaScene");
}

TEST_F(BaseGameViewControllerTest, DidAppearReachesTheRegisteredSceneEvenWithoutTheSpriteKitView) {
    // Does not use show, because the delegate has to be registered before the controller enters
    // the window.
    auto controller = std::make_shared<HostController>();
    controller->setNeedSKView(false);
    auto delegate = std::make_shared<RecordingSceneDelegate>();
    controller->setSceneDelegate(delegate);
    window->setRootViewController(controller);
    window->layoutIfNeeded();
    RunLoop::main().runFor(0.1);
    EXPECT_EQ(controller->skView(), nullptr);
    EXPECT_EQ(controller->layoutSceneCalls, 0);
    // Without the SpriteKit view, just the second of the two appearance calls is passed on.
    EXPECT_EQ(delegate->log, Lines{"did appear"});
}

TEST_F(BaseGameViewControllerTest, MusicOnWithoutATuneDoesNothing) {
    auto controller = show();
    controller->turnOnBackgroundMusic();
    // With no tune set, turning the music on must not create a player, and turning it off
    // afterwards must cope with there being none.
    EXPECT_EQ(QTNAudio::sharedInstance().backgroundMusicPlayer(), nullptr);
    controller->turnOffBackgroundMusic();
    EXPECT_FALSE(QTNAudio::sharedInstance().backgroundPlaying());
}

TEST_F(BaseGameViewControllerTest, FeedbackWithoutAMailAccountShowsAnAlert) {
    // Set before onFeedback, which picks the alert instead of the mail sheet on the strength of
    // it.
    MFMailComposeViewController::setCanSendMailForTesting(false);
    auto controller = show();
    controller->onFeedback();
    const auto shown = UIAlertView::shownForTesting();
    // Must stop the test on a mismatch, as the first alert is indexed right below.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->title(), "This device does not support email.");
    EXPECT_EQ(shown[0]->message(), "");
    ASSERT_EQ(shown[0]->numberOfButtons(), 1);
    EXPECT_EQ(shown[0]->buttonTitleAtIndex(0), "OK");
    shown[0]->tapButtonAtIndex(0);
    RunLoop::main().runFor(1.0);
}

TEST_F(BaseGameViewControllerTest, MailResultsAreLogged) {
    struct Row {
        long result;
        const char* message;
        int flag;
    };
    // The same error text goes in with each row, but it shows up in the message for the failed
    // result alone. 9 matches none of the named results and stands for an unknown one, which is
    // logged as an error with its number.
    const Row rows[] = {
        {BaseGameViewController::MailComposeResultCancelled, "You cancelled sending this email.",
         LogFlagInfo},
        {BaseGameViewController::MailComposeResultSaved, "You saved a draft of this email", LogFlagInfo},
        {BaseGameViewController::MailComposeResultSent, "You sent the email.", LogFlagInfo},
        {BaseGameViewController::MailComposeResultFailed, "Mail failed: no network.", LogFlagError},
        {9, "Unkonwn result type: 9.", LogFlagError},
    };
    auto controller = std::make_shared<HostController>();
    for (const auto& row : rows) {
        // A fresh capture per row, so a line logged for an earlier result cannot satisfy this one.
        LogCapture log(true);
        controller->mailComposeController(nullptr, row.result, std::string("no network"));
        EXPECT_TRUE(log.hasMessage(row.message, row.flag)) << row.message;
    }
}

TEST_F(BaseGameViewControllerTest, SharingAddsTheStoreAddressOnALineOfItsOwn) {
    auto controller = show();
    // 2 x 2 pixels at four bytes each make the 16 bytes.
    auto image = UIImage::imageWithPixels(2, 2, std::vector<std::uint8_t>(16, 0xff), 1);
    controller->onShare(image, "I scored 12");
    RunLoop::main().runFor(1.0);
    auto sheet = std::dynamic_pointer_cast<UIActivityViewController>(controller->presentedViewController());
    ASSERT_TRUE(sheet);
    ASSERT_EQ(sheet->activityItems().size(), 2u);
    // The text comes first and the image second; the newline is what puts the store address on its
    // own line.
    EXPECT_EQ(std::get<std::string>(sheet->activityItems()[0]),
              "I scored 12\n" + Lauvio::sharedInstance().appStoreURL());
    EXPECT_EQ(std::get<std::shared_ptr<UIImage>>(sheet->activityItems()[1]), image);
    controller->dismissViewControllerAnimated(false);
    RunLoop::main().runFor(1.0);
}
