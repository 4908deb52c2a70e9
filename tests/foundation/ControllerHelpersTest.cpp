/*
 * Exercises the view controller helpers: the ad guard, the hit test, alerts, photo permission,
 * camera and library screens, image processing and full-screen flags. The fixture shows a window
 * with a navigation controller as its root and wires it into the process-wide ControllerHooks,
 * through which helpers that take no root argument find where to present or push. Delayed calls
 * and work posted to the main queue wait until a test drives the run loop, so the tests alternate
 * between calling a helper, running the loop and checking. Tests that decode or process images
 * wait for a condition instead of a fixed time, and refusals are checked through LogCapture.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/ControllerHooks.h"
#include "foundation/UIAlertController+Action.h"
#include "foundation/UIAlertView+Tavik.h"
#include "foundation/UIViewController+CameraScreen.h"
#include "foundation/UIViewController+FullScreen.h"
#include "foundation/UIViewController+Tavik.h"
#include "foundation/UIViewController+TavikLogic.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/Dispatch.h"
#include "platform/core/FileSystem.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"
#include "platform/core/UserDefaults.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIAlertController.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UICameraContainerController.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/UIImagePickerController.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIProgressHUD.h"
#include "platform/ui/UIWindow.h"
#include "support/LogCapture.h"
#include "support/PixelExpectations.h"

namespace {

// Stand-ins for the screens the ad guard knows by class name or kind.
class RecommendScreen : public UIViewController {};
// The isRecommendScreen hook below uses dynamic_cast, so a derived screen must be protected just
// like its base.
class RecommendScreenSubclass : public RecommendScreen {};
// The names of this class and the next three are data: nothing but the name sets them apart from
// PlainScreen, so renaming one makes its case in the ad guard test fail.
class UIActivityViewController : public UIViewController {};
class SKStoreProductViewController : public UIViewController {};
class GADInterstitialViewController : public UIViewController {};
class STAAdViewController : public UIViewController {};
class PlainScreen : public UIViewController {};

// Records what the pickers hand over: an entry in picked for each single image, an entry in assets
// for each finished multiple selection, and a count of cancels. Tests can thus check the number of
// calls as well as their content.
class PickerDelegate : public UIImagePickerControllerDelegate {
public:
    std::vector<UIImagePickerMediaInfo> picked;
    std::vector<std::vector<UIImagePickerAsset>> assets;
    int cancels = 0;
    void imagePickerControllerDidFinishPickingMediaWithInfo(UIImagePickerController&,
                                                            const UIImagePickerMediaInfo& info) override {
        picked.push_back(info);
    }
    void imagePickerControllerDidFinishPickingAssets(UIImagePickerController&,
                                                     const std::vector<UIImagePickerAsset>& chosen) override {
        assets.push_back(chosen);
    }
    void imagePickerControllerDidCancel(UIImagePickerController&) override { ++cancels; }
};

} // namespace

class ControllerHelpersTest : public ::testing::Test {
protected:
    // The shared objects are reset first, because the window and the hooks set up below must not
    // start from what an earlier test left behind. The hooks are installed after their own reset,
    // which would otherwise drop them again.
    void SetUp() override {
        RunLoop::main().resetForTesting();
        // The manual clock lets the delay test stop at 0.049 s and at 0.051 s, however fast the
        // machine is.
        RunLoop::main().useManualClock();
        DeviceProfile::resetForTesting();
        UserDefaults::standardUserDefaults().resetForTesting();
        UIApplication::sharedApplication().resetForTesting();
        UIDevice::currentDevice().resetForTesting();
        NotificationCenter::defaultCenter().resetForTesting();
        UIAlertController::resetForTesting();
        UIAlertView::resetForTesting();
        UIImagePickerController::resetForTesting();
        ControllerHooks::sharedInstance().resetForTesting();

        home = std::make_shared<PlainScreen>();
        root = UINavigationController::create(home);
        window = UIWindow::create({{0, 0}, {414, 736}});
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        RunLoop::main().runPending();

        auto& hooks = ControllerHooks::sharedInstance();
        // These lambdas capture the fixture itself, so they must not outlive it; TearDown resets
        // the hooks before anything else.
        hooks.rootViewController = [this] { return std::shared_ptr<UIViewController>(root); };
        // The hook's last argument is ignored here: whatever value the helper passes, the
        // controller goes onto the one root stack.
        hooks.pushViewController = [this](const std::shared_ptr<UIViewController>& vc, bool animated,
                                          long long) { root->pushViewController(vc, animated); };
        hooks.isRecommendScreen = [](const UIViewController& vc) {
            return dynamic_cast<const RecommendScreen*>(&vc) != nullptr;
        };
        hooks.applicationName = [] { return std::string("Tavik Games"); };

        folder = FileSystem::joinPath(Sandbox::dataDirectory(), "PickerTest");
        // Images left by an interrupted run would change the number and order of the pictures that
        // the pickers list, so the folder is emptied before it is created.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        UIImagePickerController::setLibraryFolder(folder);
    }
    void TearDown() override {
        // The hooks go first because they reach root through the fixture. The window and root are
        // released after the loop has run, and the folder is removed once nothing is left to read
        // from it.
        ControllerHooks::sharedInstance().resetForTesting();
        UIImagePickerController::resetForTesting();
        // Let running presentations end so nothing keeps the controllers alive.
        RunLoop::main().runFor(1);
        window.reset();
        root.reset();
        RunLoop::main().resetForTesting();
        UIApplication::sharedApplication().resetForTesting();
        UserDefaults::standardUserDefaults().resetForTesting();
        std::filesystem::remove_all(folder);
    }

    // Writes a PNG of one colour. Tests choose different sizes to recognise an image later by its
    // dimensions. A failed ASSERT_TRUE leaves just this function, and the calling test goes on.
    void writeImage(const std::string& name, int width, int height, std::uint8_t red) {
        ASSERT_TRUE(FileSystem::writeFileAtomically(
            FileSystem::joinPath(folder, name),
            UIImagePNGRepresentation(solidImage(width, height, {red, 0, 0, 255}))));
    }

    // The newest alert is the one waiting for a tap: the permission flow first shows its own
    // prompt and then the system's question. Answers null when no alert was presented, so callers
    // check before using it.
    static std::shared_ptr<UIAlertController> lastAlert() {
        auto alerts = UIAlertController::presentedForTesting();
        return alerts.empty() ? nullptr : alerts.back();
    }

    // The bottom of the root's stack, and therefore the controller on top when nothing has been
    // pushed.
    std::shared_ptr<PlainScreen> home;
    std::shared_ptr<UINavigationController> root;
    std::shared_ptr<UIWindow> window;
    // Plays the part of the photo library: the pickers list and load their images from here.
    std::string folder;
};

// --- The ad guard ---

TEST_F(ControllerHelpersTest, AdGuardRefusesToCoverProtectedScreens) {
    // The two covered fields hold the expected answers of canPresentAD(false) and
    // canPresentAD(true). Passing true extends the protection to camera and library screens: the
    // camera row holds true, false, so an ad may cover it in the first case and not in the second.
    // The error is the message expected on a refusal.
    struct Case {
        std::string name;
        std::function<std::shared_ptr<UIViewController>()> make;
        bool pushed; // pushed on the root; otherwise presented over it
        bool coveredWithoutCamera, coveredWithCamera;
        std::string error;
    };
    auto camera = [] { return UIImagePickerController::create(UIImagePickerControllerSourceType::Camera); };
    const std::vector<Case> cases = {
        {"plain", [] { return std::make_shared<PlainScreen>(); }, true, true, true, ""},
        {"recommend", [] { return std::make_shared<RecommendScreen>(); }, false, false, false,
         "Can't present above recommend ad..."},
        {"recommend subclass", [] { return std::make_shared<RecommendScreenSubclass>(); }, false, false,
         false, "Can't present above recommend ad..."},
        {"popover",
         [] {
             auto vc = std::make_shared<PlainScreen>();
             // The style alone makes this screen protected; with the same class and the default
             // style, the "plain" case may be covered.
             vc->setModalPresentationStyle(UIModalPresentationStyle::Popover);
             return vc;
         },
         false, false, false, "Can't present above popover..."},
        {"activity", [] { return std::make_shared<UIActivityViewController>(); }, false, false, false,
         "Can't present above activity..."},
        {"store", [] { return std::make_shared<SKStoreProductViewController>(); }, false, false, false,
         "Can't present above store product..."},
        {"admob", [] { return std::make_shared<GADInterstitialViewController>(); }, false, false, false,
         "Can't present above google interstitial..."},
        {"startapp", [] { return std::make_shared<STAAdViewController>(); }, false, false, false,
         "Can't present above StartApp interstitial..."},
        {"container", [=] { return UICameraContainerController::create(camera(), nullptr); }, true, true,
         false, "Can't present above CameraScreen container..."},
        {"camera", camera, true, true, false, "Can't present above CameraScreen camera..."},
        {"library",
         [] { return UIImagePickerController::create(UIImagePickerControllerSourceType::PhotoLibrary); },
         true, true, false, "Can't present above CameraScreen library..."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto vc = c.make();
        if (c.pushed)
            root->pushViewController(vc, false);
        else
            root->presentViewController(vc, false);
        // Makes sure the screen under test is the one found on top. Otherwise a permission below
        // could merely mean that another controller was examined.
        ASSERT_EQ(UIViewControllerTavik::viewControllerHitTest(root), vc);
        for (bool alsoCamera : {false, true}) {
            // A new capture for each call keeps the two answers apart: a permission must log
            // nothing, a refusal exactly the one expected message.
            LogCapture log(true);
            const bool expected = alsoCamera ? c.coveredWithCamera : c.coveredWithoutCamera;
            EXPECT_EQ(UIViewControllerTavikLogic::canPresentAD(alsoCamera), expected);
            if (expected)
                EXPECT_EQ(log.count(), 0);
            else
                EXPECT_EQ(log.messages(), (std::vector<std::string>{c.error}));
        }
        // Takes the screen away by the counterpart of how it was shown, so that the next case
        // starts from home again. No animation is used, so the loop need not run in between.
        if (c.pushed)
            root->popToRootViewControllerAnimated(false);
        else
            root->dismissViewControllerAnimated(false);
    }
}

TEST_F(ControllerHelpersTest, AdGuardWithoutHooksSeesNothingToProtect) {
    root->presentViewController(std::make_shared<RecommendScreen>(), false);
    // Without this predicate the guard has no means to recognise the recommend screen and treats
    // it as a plain one. After the full reset below the answer is still true: the guard permits
    // unless it finds a reason to refuse.
    ControllerHooks::sharedInstance().isRecommendScreen = nullptr;
    EXPECT_TRUE(UIViewControllerTavikLogic::canPresentAD(true));
    ControllerHooks::sharedInstance().resetForTesting();
    EXPECT_TRUE(UIViewControllerTavikLogic::canPresentAD(true));
}

// --- Hit test and class names ---

TEST_F(ControllerHelpersTest, HitTestFollowsNavigationAndPresentedChains) {
    using UIViewControllerTavik::viewControllerHitTest;
    EXPECT_EQ(viewControllerHitTest(nullptr), nullptr);
    // The answer is the innermost visible controller, so a navigation controller yields its top
    // screen and not itself.
    EXPECT_EQ(viewControllerHitTest(root), home);

    // The visible controller of a navigation controller presents a third one.
    auto second = std::make_shared<PlainScreen>();
    auto third = std::make_shared<PlainScreen>();
    root->pushViewController(second, false);
    second->presentViewController(third, false);
    EXPECT_EQ(viewControllerHitTest(root), third);

    // A presented navigation controller is followed into its own stack and what it presents.
    auto inner = std::make_shared<PlainScreen>();
    auto innerNavigation = UINavigationController::create(inner);
    third->presentViewController(innerNavigation, false);
    EXPECT_EQ(viewControllerHitTest(root), inner);
    auto top = std::make_shared<PlainScreen>();
    inner->presentViewController(top, false);
    EXPECT_EQ(viewControllerHitTest(root), top);
    // The walk can start anywhere in the chain. From third it passes through innerNavigation and
    // inner to top; top presents nothing and is its own answer.
    EXPECT_EQ(viewControllerHitTest(third), top);
    EXPECT_EQ(viewControllerHitTest(top), top);
    root->dismissViewControllerAnimated(false);
}

TEST_F(ControllerHelpersTest, ClassStringIsTheUnqualifiedClassName) {
    using UIViewControllerTavikLogic::classString;
    // PlainScreen lives in an unnamed namespace, and no trace of that may appear in the result.
    EXPECT_EQ(classString(*home), "PlainScreen");
    EXPECT_EQ(classString(*root), "UINavigationController");
    EXPECT_EQ(classString(GADInterstitialViewController()), "GADInterstitialViewController");
}

// --- Alerts ---

TEST_F(ControllerHelpersTest, AlertControllerButtonsReportTheirIndices) {
    // Index 0 is reserved for the cancel button even when there is none, so the others start at 1
    // either way. "One" and "Two" report 1 and 2 both with and without "Cancel", and a handler
    // need not know which form was built.
    struct Case {
        std::optional<std::string> cancel;
        std::vector<std::string> others;
        std::vector<long> indices;
        std::vector<UIAlertActionStyle> styles;
    };
    const std::vector<Case> cases = {
        {"Cancel",
         {"One", "Two"},
         {0, 1, 2},
         {UIAlertActionStyle::Cancel, UIAlertActionStyle::Default, UIAlertActionStyle::Default}},
        {std::nullopt, {"One", "Two"}, {1, 2}, {UIAlertActionStyle::Default, UIAlertActionStyle::Default}},
        {"Cancel", {}, {0}, {UIAlertActionStyle::Cancel}},
        {std::nullopt,
         {"A", "B", "C", "D"},
         {1, 2, 3, 4},
         std::vector<UIAlertActionStyle>(4, UIAlertActionStyle::Default)},
    };
    for (const auto& c : cases) {
        // The handler keeps a reference to this list, so it is declared before the alert and
        // outlives it. Being local to the loop, it starts empty for each case.
        std::vector<std::pair<std::string, long>> taps;
        auto alert = UIAlertControllerAction::creatAlertControllerWithTitle(
            "Title", "Message", UIAlertControllerStyle::ActionSheet,
            [&](UIAlertAction& action, long index) { taps.emplace_back(action.title(), index); }, c.cancel,
            c.others);
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->title(), "Title");
        EXPECT_EQ(alert->message(), "Message");
        EXPECT_EQ(alert->preferredStyle(), UIAlertControllerStyle::ActionSheet);
        EXPECT_EQ(alert->presentingViewController(), nullptr); // answered, not presented
        ASSERT_EQ(alert->actions().size(), c.indices.size());
        for (std::size_t i = 0; i < c.indices.size(); ++i) {
            EXPECT_EQ(alert->actions()[i]->style(), c.styles[i]);
            // Performs the action without the alert being on screen. The tap count must grow by
            // exactly one each time, which shows that a button calls the handler once and that no
            // tap is lost.
            alert->actions()[i]->perform();
            ASSERT_EQ(taps.size(), i + 1);
            EXPECT_EQ(taps.back().second, c.indices[i]);
            EXPECT_EQ(taps.back().first, alert->actions()[i]->title());
        }
    }
    // A missing handler yields no alert at all: the answer is null and one error is logged, so a
    // caller must check before presenting the result.
    LogCapture log(true);
    EXPECT_EQ(UIAlertControllerAction::creatAlertControllerWithTitle("T", "M", UIAlertControllerStyle::Alert,
                                                                     nullptr, "Cancel", {}),
              nullptr);
    EXPECT_EQ(log.count("handler is required", LogFlagError), 1);
}

TEST_F(ControllerHelpersTest, AlertControllerTapFromScreenReportsIndex) {
    long tapped = -1;
    auto alert = UIAlertControllerAction::creatAlertControllerWithTitle(
        "Title", "", UIAlertControllerStyle::Alert, [&](UIAlertAction&, long index) { tapped = index; },
        "Cancel", {"First", "Second"});
    root->presentViewController(alert, false);
    // "Cancel" holds 0 and "First" 1, so 2 is "Second". The tap reports the index and also takes
    // the alert down, both before the call returns.
    EXPECT_TRUE(alert->tapActionAtIndex(2));
    EXPECT_EQ(tapped, 2);
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(ControllerHelpersTest, ProblemAlertSpeaksTheInterfaceLanguage) {
    struct Case {
        std::string language, title, button;
    };
    // "ar" stands for a language without texts of its own and gets the English ones.
    const std::vector<Case> cases = {
        {"en", "Enconter a problem, please try again later.", "OK"},
        {"zh-Hans", "出错了，请稍后再试", "好的"},
        {"ar", "Enconter a problem, please try again later.", "OK"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        UIAlertView::resetForTesting();
        // The preference is a list of languages, here with a single entry. It must be set before
        // the alert is shown, since the texts are chosen at that point.
        UserDefaults::standardUserDefaults().setObject("AppleLanguages", ValueArray{Value(c.language)});
        UIAlertViewTavik::showProblemAlert();
        auto shown = UIAlertView::shownForTesting();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0]->title(), c.title);
        EXPECT_EQ(shown[0]->message(), "");
        // The only button is the cancel button, so it has index 0 and there is nothing else to
        // choose.
        ASSERT_EQ(shown[0]->numberOfButtons(), 1);
        EXPECT_EQ(shown[0]->cancelButtonIndex(), 0);
        EXPECT_EQ(shown[0]->buttonTitleAtIndex(0), c.button);
        // Answers the alert so that it is not left on screen for the next language.
        shown[0]->tapButtonAtIndex(0);
    }
}

// --- Photo access ---

TEST_F(ControllerHelpersTest, PhotoAccessKindTexts) {
    using UIViewControllerTavikLogic::photoAccessKindText;
    // Just 0 and 2 lead to texts that mention the camera. The other values tried below, -1 among
    // them, fall back to "Photos", so an unexpected kind still gives a readable sentence.
    EXPECT_EQ(photoAccessKindText(0), "Camera");
    EXPECT_EQ(photoAccessKindText(2), "Photos and Camera");
    for (long long kind : {1LL, 3LL, 5LL, -1LL})
        EXPECT_EQ(photoAccessKindText(kind), "Photos");
}

TEST_F(ControllerHelpersTest, PhotoAccessAsksFirstAndGrantsThroughTheSystem) {
    int allowed = 0;
    // Two questions follow each other: the app's own prompt and then the system's. Kind 5 has no
    // text of its own, so the title speaks of Photos.
    UIViewControllerTavikLogic::checkPhotoPermissions(5, [&] { ++allowed; });
    auto prompt = lastAlert();
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->title(), "\"Tavik Games\" Would Like to Access Your Photos.");
    EXPECT_EQ(prompt->message(), "");
    ASSERT_EQ(prompt->actions().size(), 2u);
    EXPECT_EQ(prompt->actions()[0]->title(), "Not Now");
    EXPECT_EQ(prompt->actions()[1]->title(), "Give Access");
    ASSERT_TRUE(prompt->tapActionWithTitle("Give Access"));
    // Agreeing to the app's prompt merely brings up the system's question; the handler has to wait
    // for that second answer.
    EXPECT_EQ(allowed, 0);

    auto system = lastAlert();
    ASSERT_NE(system, prompt);
    ASSERT_TRUE(system->tapActionWithTitle("OK"));
    EXPECT_EQ(allowed, 1);
    EXPECT_EQ(UIImagePickerController::authorizationStatus(), UIPhotoAuthorizationStatus::Authorized);

    // Granted: no prompt any more.
    const auto count = UIAlertController::presentedForTesting().size();
    // The kind affects the wording and not the permission: access granted under kind 5 also serves
    // kind 0. Once access is granted the handler runs before the call returns, so callers must be
    // ready for it to run at once.
    UIViewControllerTavikLogic::checkPhotoPermissions(0, [&] { ++allowed; });
    EXPECT_EQ(allowed, 2);
    EXPECT_EQ(UIAlertController::presentedForTesting().size(), count);
}

TEST_F(ControllerHelpersTest, PhotoAccessNotNowEndsQuietly) {
    LogCapture log(true);
    bool allowed = false;
    UIViewControllerTavikLogic::checkPhotoPermissions(0, [&] { allowed = true; });
    auto prompt = lastAlert();
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->title(), "\"Tavik Games\" Would Like to Access Your Camera.");
    // Declining here ends the flow before the system is asked. The status therefore stays
    // NotDetermined, and the question can be put again later.
    ASSERT_TRUE(prompt->tapActionWithTitle("Not Now"));
    // A denied alert would arrive through the main queue. Running the loop first gives it the
    // chance to appear, so the empty list below proves that none was sent.
    RunLoop::main().runFor(0.1);
    EXPECT_FALSE(allowed);
    // The log tells the two refusals apart: here UserResult is 1 and SystemResult 0, while a
    // refusal remembered by the system gives 0 and 1.
    EXPECT_TRUE(log.hasMessage("UserResult=1, SystemResult=0", LogFlagWarning));
    EXPECT_TRUE(UIAlertView::shownForTesting().empty());
    EXPECT_EQ(UIImagePickerController::authorizationStatus(), UIPhotoAuthorizationStatus::NotDetermined);
}

TEST_F(ControllerHelpersTest, PhotoAccessRefusedBySystemShowsTheDeniedAlert) {
    // Refused now, at the system's question...
    bool allowed = false;
    UIViewControllerTavikLogic::checkPhotoPermissions(2, [&] { allowed = true; });
    ASSERT_TRUE(lastAlert()->tapActionWithTitle("Give Access"));
    // The first tap has brought up the system's question, so lastAlert now finds that one and no
    // longer the app's prompt.
    ASSERT_TRUE(lastAlert()->tapActionWithTitle("Don't Allow"));
    EXPECT_TRUE(UIAlertView::shownForTesting().empty()); // on the main queue, not at once
    RunLoop::main().runPending();
    auto shown = UIAlertView::shownForTesting();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->title(),
              "You have denied the Photos and Camera access. Please goto Settings to give access.");
    EXPECT_EQ(shown[0]->message(), "");
    EXPECT_EQ(shown[0]->buttonTitleAtIndex(0), "OK");
    shown[0]->tapButtonAtIndex(0);

    // ...or earlier: no prompt, the alert at once (on the main queue).
    LogCapture log(true);
    const auto prompts = UIAlertController::presentedForTesting().size();
    // The refusal was given under kind 2 but holds for kind 1 as well; just the sentence in the
    // alert changes with the kind.
    UIViewControllerTavikLogic::checkPhotoPermissions(1, [&] { allowed = true; });
    RunLoop::main().runPending();
    EXPECT_FALSE(allowed);
    EXPECT_TRUE(log.hasMessage("UserResult=0, SystemResult=1", LogFlagWarning));
    shown = UIAlertView::shownForTesting();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1]->title(), "You have denied the Photos access. Please goto Settings to give access.");
    EXPECT_EQ(UIAlertController::presentedForTesting().size(),
              prompts + 1); // the alert view's own controller
}

TEST_F(ControllerHelpersTest, PhotoAccessWithoutHandlerIsRefused) {
    LogCapture log(true);
    // Without a handler nobody could learn the answer, so the request is refused before the user
    // sees any prompt.
    UIViewControllerTavikLogic::checkPhotoPermissions(0, nullptr);
    EXPECT_TRUE(UIAlertController::presentedForTesting().empty());
    EXPECT_EQ(log.count("handler is required", LogFlagError), 1);
}

// --- Delayed operation and local notification ---

TEST_F(ControllerHelpersTest, PerformVerySoonRunsAfterAFifthOfATenthOfASecond) {
    std::vector<std::string> ran;
    {
        auto screen = std::make_shared<PlainScreen>();
        screen->setTitle("screen");
        // Of the two forms, the first passes the operation the controller alone, the second also
        // an object given at the call. Both operations write to ran, which is declared outside the
        // block because they run after it has ended.
        UIViewControllerTavikLogic::performSelectorVerySoon(
            screen, [&](UIViewController& vc) { ran.push_back(vc.title()); });
        UIViewControllerTavikLogic::performSelectorVerySoon(
            screen,
            [&](UIViewController& vc, const std::any& object) {
                // any_cast needs the exact stored type. That is why the object is passed as
                // std::string below: a bare literal would be stored as const char* and the cast
                // would throw.
                ran.push_back(vc.title() + " " + std::any_cast<std::string>(object));
            },
            std::string("with object"));
    } // the caller lets go; the run loop keeps the controller until then
    // The clock stops at 0.049 s and then at 0.051 s, on either side of the 0.05 s delay. Both
    // operations fall due together and run in the order in which they were asked for.
    RunLoop::main().runFor(0.049);
    EXPECT_TRUE(ran.empty());
    RunLoop::main().runFor(0.002);
    EXPECT_EQ(ran, (std::vector<std::string>{"screen", "screen with object"}));
}

TEST_F(ControllerHelpersTest, ScheduleNotificationFillsTheLocalNotification) {
    // Fixes the current time so that the fire date can be checked: the item gives a delay in
    // seconds, and 1500000000 + 90.5 makes 1500000090.5.
    RunLoop::main().setWallTime(1.5e9);
    ValueDictionary info;
    info["key"] = Value("value");
    UIViewControllerTavikLogic::scheduleNotificationWithItem(90.5, "Play", "Time for a game", Value(info));
    auto scheduled = UIApplication::sharedApplication().scheduledLocalNotifications();
    ASSERT_EQ(scheduled.size(), 1u);
    const auto& n = scheduled[0];
    EXPECT_DOUBLE_EQ(n.fireDate.secondsSince1970, 1.5e9 + 90.5);
    EXPECT_EQ(n.timeZone, DeviceProfile::current().timeZone);
    EXPECT_EQ(n.alertAction, "Play");
    EXPECT_EQ(n.alertBody, "Time for a game");
    EXPECT_EQ(n.soundName, UILocalNotificationDefaultSoundName);
    EXPECT_EQ(n.applicationIconBadgeNumber, 1);
    EXPECT_EQ(n.userInfo, Value(info));
}

// --- Camera screen ---

TEST_F(ControllerHelpersTest, CameraScreenIsPushedInItsContainer) {
    auto delegate = std::make_shared<PickerDelegate>();
    // A frame other than zero is set on purpose, so that the later comparison with CGRectZero
    // shows that pushing the camera screen clears a frame left from before.
    UIImagePickerController::setPreviewFrame({{0, 0}, {10, 10}});
    UIViewControllerCameraScreen::pushCameraScreen(delegate);
    RunLoop::main().runFor(1);
    auto container = std::dynamic_pointer_cast<UICameraContainerController>(root->topViewController());
    ASSERT_NE(container, nullptr);
    EXPECT_TRUE(container->showsLibraryButton());
    // The container and the camera inside it are given the same delegate, and so is the library
    // opened further down. Pictures from either source therefore reach one receiver.
    EXPECT_EQ(container->delegate(), delegate);
    const auto& camera = container->camera();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->sourceType(), UIImagePickerControllerSourceType::Camera);
    EXPECT_EQ(camera->cameraDevice(), UIImagePickerControllerCameraDevice::Rear);
    EXPECT_FALSE(camera->mirrorsCapturedImage());
    EXPECT_FALSE(camera->allowsEditing());
    EXPECT_EQ(camera->delegate(), delegate);
    EXPECT_EQ(UIImagePickerController::previewFrame(), CGRectZero);
    // The container is on top now, so an ad is refused just when the camera screens are to be
    // protected as well.
    EXPECT_FALSE(UIViewControllerTavikLogic::canPresentAD(true));
    EXPECT_TRUE(UIViewControllerTavikLogic::canPresentAD(false));

    // The library button opens the photo library on the same stack.
    auto library = container->openLibrary();
    ASSERT_NE(library, nullptr);
    RunLoop::main().runFor(1);
    EXPECT_EQ(root->topViewController(), library);
    EXPECT_EQ(library->delegate(), delegate);
}

TEST_F(ControllerHelpersTest, CameraScreenTypesAndOptions) {
    auto delegate = std::make_shared<PickerDelegate>();
    // Type 1 gives the camera without the library: it still sits in a container, but the button is
    // missing and openLibrary answers null and pushes nothing. This push can be checked without
    // running the loop first.
    UIViewControllerCameraScreen::pushCameraScreen(delegate, 1, true, true, false, false);
    auto container = std::dynamic_pointer_cast<UICameraContainerController>(root->topViewController());
    ASSERT_NE(container, nullptr);
    EXPECT_FALSE(container->showsLibraryButton());
    EXPECT_EQ(container->openLibrary(), nullptr);
    EXPECT_EQ(container->camera()->cameraDevice(), UIImagePickerControllerCameraDevice::Front);
    EXPECT_TRUE(container->camera()->mirrorsCapturedImage());
    EXPECT_FALSE(container->camera()->allowsEditing());

    // Type 0 pushes the photo library itself, with neither camera nor container around it. The
    // default device is Rear afterwards, although the camera pushed before was a front one.
    UIViewControllerCameraScreen::pushCameraScreen(delegate, 0, false, false, false, false);
    auto library = std::dynamic_pointer_cast<UIImagePickerController>(root->topViewController());
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(library->sourceType(), UIImagePickerControllerSourceType::PhotoLibrary);
    EXPECT_EQ(UIImagePickerController::defaultCameraDevice(), UIImagePickerControllerCameraDevice::Rear);

    auto overlay = UIView::create({{0, 0}, {50, 50}});
    // The custom form pushes the camera picker directly, without a container, which is why the top
    // controller is cast to the picker here.
    UIViewControllerCameraScreen::pushCustomCameraScreen(delegate, overlay, true, false, true, false);
    auto camera = std::dynamic_pointer_cast<UIImagePickerController>(root->topViewController());
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->sourceType(), UIImagePickerControllerSourceType::Camera);
    EXPECT_EQ(camera->cameraOverlayView(), overlay);
    // Asking for the view makes sure it exists, and then checks that the overlay is really placed
    // inside it and not merely remembered.
    EXPECT_TRUE(overlay->isDescendantOfView(camera->view().get()));
    EXPECT_EQ(camera->cameraDevice(), UIImagePickerControllerCameraDevice::Front);
    LogCapture log(true);
    EXPECT_TRUE(UIViewControllerTavikLogic::canPresentAD(false));
    EXPECT_FALSE(UIViewControllerTavikLogic::canPresentAD(true));
    // With no container around it, the camera is named by its own message, not by that of the
    // container.
    EXPECT_TRUE(log.hasMessage("Can't present above CameraScreen camera...", LogFlagError));
}

TEST_F(ControllerHelpersTest, CameraScreenWithoutRootPushesNothing) {
    // The helper reaches the stack just through this hook. Without it the camera screen is
    // dropped, home stays on top and one message is logged.
    ControllerHooks::sharedInstance().pushViewController = nullptr;
    LogCapture log(true);
    UIViewControllerCameraScreen::pushCameraScreen(std::make_shared<PickerDelegate>());
    EXPECT_EQ(root->topViewController(), home);
    EXPECT_EQ(log.count(), 1);
}

TEST_F(ControllerHelpersTest, PickersHandOverImagesOfTheLibraryFolder) {
    // The images are written in the reverse order of their names. Index 0 is a.png all the same,
    // and the camera further down takes b.png. Their widths of 8 and 4 pixels tell them apart.
    writeImage("b.png", 8, 4, 200);
    writeImage("a.png", 4, 2, 100);
    // A file that is no image must be left out, so the library lists two entries although the
    // folder holds three files.
    ASSERT_TRUE(FileSystem::writeFileAtomically(FileSystem::joinPath(folder, "notes.txt"), std::string("x")));
    auto delegate = std::make_shared<PickerDelegate>();

    auto library = UIImagePickerController::create(UIImagePickerControllerSourceType::PhotoLibrary);
    library->setDelegate(delegate);
    ASSERT_EQ(library->imagePaths().size(), 2u);
    EXPECT_TRUE(library->pickImageAtIndex(0));
    // Each pick is decoded on the global queue and handed over from the main queue.
    auto heard = [&](std::size_t picks) {
        return RunLoop::main().runUntil([&] { return delegate->picked.size() == picks; }, 60);
    };
    ASSERT_TRUE(heard(1));
    EXPECT_EQ(delegate->picked[0].path, FileSystem::joinPath(folder, "a.png"));
    EXPECT_EQ(delegate->picked[0].originalImage->pixelWidth(), 4);
    LogCapture log(true);
    // With two images the valid indices are 0 and 1, so 2 is the first one past the end. It is
    // refused with false and an error, and nothing is handed over.
    EXPECT_FALSE(library->pickImageAtIndex(2));
    EXPECT_EQ(log.count("no image at index", LogFlagError), 1);

    // The camera takes the newest image; with editing it waits for "Use Photo"; mirrored when asked.
    auto camera = UIImagePickerController::create(UIImagePickerControllerSourceType::Camera);
    camera->setDelegate(delegate);
    camera->setAllowsEditing(true);
    camera->setMirrorsCapturedImage(true);
    auto pending = [&] { return RunLoop::main().runUntil([&] { return camera->hasPendingImage(); }, 60); };
    // With editing allowed, taking a picture leaves it pending and the delegate still has its one
    // earlier pick. Retaking discards the pending image, so there is nothing to use and the answer
    // is false. After the second picture, using it makes the second pick.
    EXPECT_TRUE(camera->takePicture());
    EXPECT_TRUE(pending());
    EXPECT_EQ(delegate->picked.size(), 1u);
    camera->retakePicture();
    EXPECT_FALSE(camera->usePendingImage());
    EXPECT_TRUE(camera->takePicture());
    EXPECT_TRUE(pending());
    EXPECT_TRUE(camera->usePendingImage());
    ASSERT_TRUE(heard(2));
    EXPECT_EQ(delegate->picked[1].path, FileSystem::joinPath(folder, "b.png"));
    // Mirroring is expressed by the orientation of the image, so code that draws it has to respect
    // that value.
    EXPECT_EQ(delegate->picked[1].originalImage->imageOrientation(), UIImageOrientation::UpMirrored);

    // Multiple selection hands over assets in the order chosen.
    library->setAllowsMultipleSelection(true);
    // An empty selection cannot be finished: the answer is false and the delegate hears nothing.
    EXPECT_FALSE(library->finishSelection());
    // In this mode a pick toggles the image. The choices 1, 0, 1, 1 give b, then b a, then a, then
    // a b: an image chosen again after being unselected goes to the end, so a.png comes first in
    // the result.
    library->pickImageAtIndex(1);
    library->pickImageAtIndex(0);
    library->pickImageAtIndex(1); // chosen again: unselected
    library->pickImageAtIndex(1);
    EXPECT_TRUE(library->finishSelection());
    ASSERT_EQ(delegate->assets.size(), 1u);
    ASSERT_EQ(delegate->assets[0].size(), 2u);
    EXPECT_EQ(delegate->assets[0][0].path, FileSystem::joinPath(folder, "a.png"));
    EXPECT_EQ(delegate->assets[0][1].path, FileSystem::joinPath(folder, "b.png"));

    library->cancel();
    EXPECT_EQ(delegate->cancels, 1);
}

TEST_F(ControllerHelpersTest, PickerTilesAndButtonsWorkByTouch) {
    writeImage("a.png", 4, 2, 100);
    auto delegate = std::make_shared<PickerDelegate>();
    auto library = UIImagePickerController::create(UIImagePickerControllerSourceType::PhotoLibrary);
    library->setDelegate(delegate);
    root->pushViewController(library, false);
    // Runs the queued work of the push before touching the window, as a tap lands on whatever is
    // there at that moment.
    RunLoop::main().runPending();
    window->tapAt({50, 44 + 50}); // the first tile, under the bar
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return delegate->picked.size() == 1; }, 60));
    // y 22 is the middle of the bar, which is 44 points high.
    window->tapAt({40, 22}); // "Cancel"
    EXPECT_EQ(delegate->cancels, 1);

    auto camera = UIImagePickerController::create(UIImagePickerControllerSourceType::Camera);
    camera->setDelegate(delegate);
    camera->setAllowsEditing(true);
    root->pushViewController(camera, false);
    RunLoop::main().runPending();
    // The points rely on the fixture's window of 414 x 736: x 207 is its middle, and y 714 lies 22
    // points above its lower edge. Changing the window size means changing these taps.
    window->tapAt({207, 736 - 22}); // "Capture"
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return camera->hasPendingImage(); }, 60));
    window->tapAt({300, 736 - 22}); // "Use Photo"
    // No wait for a condition is needed here: the image is already pending, and running the queued
    // work is enough to hand it over.
    RunLoop::main().runPending();
    EXPECT_EQ(delegate->picked.size(), 2u);
}

// --- Image processing ---

TEST_F(ControllerHelpersTest, CameraImageIsFixedAndCompressedBehindAHUD) {
    auto screen = std::make_shared<PlainScreen>();
    root->pushViewController(screen, false);
    // Stored turned: upright it is 2000 x 3000.
    auto photo = solidImage(3000, 2000, {50, 0, 0, 255}, 1, UIImageOrientation::Right);
    std::shared_ptr<UIImage> result;
    bool done = false;
    // The handler writes to locals by reference, so the test must not go on to its end before done
    // is set; the wait below sees to that. It also checks that the result arrives on the main
    // thread, where views may be touched.
    UIViewControllerCameraScreen::processImageGotFromCameraScreen(
        screen, photo, 0, [&](std::shared_ptr<UIImage> image) {
            EXPECT_TRUE(DispatchQueue::isMainThread());
            result = std::move(image);
            done = true;
        });
    // The HUD must be there as soon as the call returns, before the loop has run at all.
    EXPECT_NE(UIProgressHUD::HUDForView(screen->view()), nullptr);
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return done; }, 60));
    auto hud = UIProgressHUD::HUDForView(screen->view());
    // The HUD may still be fading out when the handler runs. It may therefore be gone already or
    // still be attached, as long as it no longer counts as showing.
    EXPECT_TRUE(hud == nullptr || !hud->isShowing());
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->imageOrientation(), UIImageOrientation::Up);
    // Both limits must hold. Scaling 2000 x 3000 to a height of 640 would make it about 427 wide,
    // so the width is the tighter limit, and with the proportions kept it allows a height of at
    // most 636.
    EXPECT_LE(result->size().width, 424);
    EXPECT_LE(result->size().height, 640);
    // With the orientation now Up, a height above the width shows that the rotation was applied to
    // the image and not just dropped.
    EXPECT_GT(result->size().height, result->size().width); // still portrait
}

TEST_F(ControllerHelpersTest, ThumbnailLargerThanThePhotoEnlargesIt) {
    auto screen = std::make_shared<PlainScreen>();
    root->pushViewController(screen, false);
    std::shared_ptr<UIImage> image, thumbnail;
    bool done = false;
    UIViewControllerCameraScreen::processTwoImageGotFromCameraScreen(
        screen, solidImage(100, 50, {10, 0, 0, 255}), 0, {400, 400},
        [&](std::shared_ptr<UIImage> i, std::shared_ptr<UIImage> t) {
            image = std::move(i);
            thumbnail = std::move(t);
            done = true;
        });
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return done; }, 60));
    ASSERT_NE(image, nullptr);
    ASSERT_NE(thumbnail, nullptr);
    // The photo is within the size limits and keeps its 100 x 50. The thumbnail is fitted into 400
    // x 400 with its proportions kept: the width allows a factor of 4 and the height 8, so the
    // smaller one gives 400 x 200.
    EXPECT_EQ(image->size(), (CGSize{100, 50}));
    EXPECT_NEAR(thumbnail->size().width, 400, 1);
    EXPECT_NEAR(thumbnail->size().height, 200, 1);
}

TEST_F(ControllerHelpersTest, PickedAssetsAreProcessedInOrder) {
    writeImage("a.png", 40, 20, 100);
    writeImage("b.png", 3000, 1000, 200);
    // The missing file stands in the middle on purpose. It is skipped and logged, the others keep
    // their order, and the result has two images. An index in the result need not match the asset
    // list: images[1] comes from assets[2].
    const std::vector<UIImagePickerAsset> assets = {
        {FileSystem::joinPath(folder, "b.png"), 1, UIImageOrientation::Up},
        {FileSystem::joinPath(folder, "missing.png"), 1, UIImageOrientation::Up},
        {FileSystem::joinPath(folder, "a.png"), 2, UIImageOrientation::Left},
    };
    auto picker = UIImagePickerController::create();
    root->pushViewController(picker, false);
    LogCapture log(true);
    std::vector<std::shared_ptr<UIImage>> images;
    bool done = false;
    UIViewControllerTavikLogic::getFixAndCompressImageArrayFromPhotoPicker(
        picker, assets, 0, [&](const std::vector<std::shared_ptr<UIImage>>& result) {
            images = result;
            done = true;
        });
    EXPECT_NE(UIProgressHUD::HUDForView(picker->view()), nullptr);
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return done; }, 60));
    RunLoop::main().runFor(1); // the HUD fades out
    EXPECT_EQ(UIProgressHUD::HUDForView(picker->view()), nullptr);
    ASSERT_EQ(images.size(), 2u);
    EXPECT_LE(images[0]->size().width, 640);
    // 3000 x 1000 has a ratio of 3. The tolerance allows for sizes rounded to whole points, as 640
    // x 213 would give about 3.005.
    EXPECT_NEAR(images[0]->size().width / images[0]->size().height, 3, 0.05);
    // 40 x 20 pixels at scale 2 turned left: 10 x 20 points upright.
    EXPECT_EQ(images[1]->size(), (CGSize{10, 20}));
    EXPECT_TRUE(log.contains("missing.png"));
}

// --- Full-screen flags ---

TEST_F(ControllerHelpersTest, FullScreenFlagsBelongToEachController) {
    using namespace UIViewControllerFullScreen;
    auto a = std::make_shared<PlainScreen>();
    auto b = std::make_shared<PlainScreen>();
    EXPECT_FALSE(wasStatusBarHidden(a));
    EXPECT_FALSE(wasFullScreenLayout(a));
    // A different flag is set on each of the two controllers, so the checks notice a value that
    // leaks to the other controller as well as one that leaks to the other flag.
    setWasStatusBarHidden(a, true);
    setWasFullScreenLayout(b, true);
    EXPECT_TRUE(wasStatusBarHidden(a));
    EXPECT_FALSE(wasFullScreenLayout(a));
    EXPECT_FALSE(wasStatusBarHidden(b));
    EXPECT_TRUE(wasFullScreenLayout(b));
    // This drops the last reference to a, so its flags have to go with it and must not stay stored
    // under its address.
    a.reset();
    auto c = std::make_shared<PlainScreen>(); // may reuse a's address: starts unset all the same
    EXPECT_FALSE(wasStatusBarHidden(c));

    EXPECT_EQ(b->edgesForExtendedLayout(), UIRectEdgeAll);
    setFullScreenMode(*b);
    EXPECT_EQ(b->edgesForExtendedLayout(), UIRectEdgeNone);
    restoreFullScreenMode(*b);
    // The edges are None after both calls: restoring does not bring back the UIRectEdgeAll that a
    // new controller starts with.
    EXPECT_EQ(b->edgesForExtendedLayout(), UIRectEdgeNone);
}
