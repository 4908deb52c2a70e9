// The game-data mail composer over the simulated composer: subject, plain body and attachments, the
// argument checks that only log, the alert without mail, and the logged finish results that close it.
#include <gtest/gtest.h>

#include <regex>

#include "engine/BaseGameViewControllerDelegate.h"
#include "engine/BaseSharedObject.h"
#include "engine/TavikMFMailViewController.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIWindow.h"
#include "support/LogCapture.h"

namespace {

// Serves as both the window's root view controller and the delegate registered with
// BaseSharedObject, so whatever gets presented can be read from host->presentedViewController().
// The delegate calls are empty because no test here looks at them.
struct MailHost : UIViewController, BaseGameViewControllerDelegate {
    void showMoreGame() override {}
    void showLeaderboards() override {}
    void showAchievements() override {}
    void onRate() override {}
    void onShare(const std::shared_ptr<UIImage>&, const std::string&) override {}
    void onFeedback() override {}
    void backToHome() override {}
    void turnOnBackgroundMusic() override {}
    void turnOffBackgroundMusic() override {}
};

// The three payloads differ only in the last byte, so comparing attachment data shows a swapped
// order that equal payloads would hide.
const Data kSave1{'s', 'a', 'v', 'e', '1'};
const Data kSave2{'s', 'a', 'v', 'e', '2'};
const Data kSave3{'s', 'a', 'v', 'e', '3'};

class TavikMFMailViewControllerTest : public ::testing::Test {
protected:
    // The singletons are shared by every test in the process, so they are reset before anything is
    // built on them. The host must be the root of a visible window before a composer can be
    // presented on it, and it is registered as the delegate last.
    void SetUp() override {
        RunLoop::main().resetForTesting();
        RunLoop::main().useManualClock();
        UIApplication::sharedApplication().resetForTesting();
        UIAlertView::resetForTesting();
        MFMailComposeViewController::resetForTesting();
        BaseSharedObject::resetForTesting();
        window = UIWindow::create({{0, 0}, {320, 480}});
        window->makeKeyAndVisible();
        host = std::make_shared<MailHost>();
        window->setRootViewController(host);
        window->layoutIfNeeded();
        BaseSharedObject::instance()->setDelegate(host);
    }
    // The shared object is reset first, while the host it was given still exists. Resetting the
    // mail simulation here also undoes the setCanSendMailForTesting(false) of one test, which
    // would otherwise carry over to the next.
    void TearDown() override {
        BaseSharedObject::resetForTesting();
        host.reset();
        window.reset();
        RunLoop::main().resetForTesting();
        UIApplication::sharedApplication().resetForTesting();
        UIAlertView::resetForTesting();
        MFMailComposeViewController::resetForTesting();
    }

    // Moves the manual clock on by one second so that a presentation can finish, then looks at the
    // host. The cast gives null when nothing is presented and also when the controller is of
    // another class, so callers assert on it before using it.
    std::shared_ptr<TavikMFMailViewController> presented() {
        RunLoop::main().runFor(1.0);
        return std::dynamic_pointer_cast<TavikMFMailViewController>(host->presentedViewController());
    }
    // Joins name and type with a colon so that one vector comparison checks the names, the types,
    // the order and the count together. An attachment with an empty type shows as "one:".
    static std::vector<std::string> attachmentNames(const MFMailComposeViewController& composer) {
        std::vector<std::string> names;
        for (const auto& a : composer.attachments())
            names.push_back(a.fileName + ":" + a.mimeType);
        return names;
    }

    std::shared_ptr<UIWindow> window;
    std::shared_ptr<MailHost> host;
};

} // namespace

// The null delegate means that the caller passes no receiver for the finish result.
TEST_F(TavikMFMailViewControllerTest, TwoItemsWithTwoNamesComposeAPlainMailWithTwoAttachmentsInOrder) {
    LogCapture log(true);
    TavikMFMailViewController::sendToRecipients({"dev@example.com"}, {kSave1, kSave2}, {"first", "second"},
                                                std::string("application/octet-stream"), nullptr);
    auto composer = presented();
    ASSERT_TRUE(composer);
    // The time of sending is not fixed by the test, so only its shape is checked. regex_match has
    // to cover the whole subject: "GameData/03-07 09:05:00" passes, while "GameData/3-7 9:05:00"
    // fails for its missing zeros.
    EXPECT_TRUE(std::regex_match(composer->subject(), std::regex(R"(GameData/\d\d-\d\d \d\d:\d\d:\d\d)")))
        << composer->subject();
    EXPECT_EQ(composer->messageBody(), "游戏数据");
    EXPECT_FALSE(composer->isBodyHTML());
    EXPECT_EQ(composer->toRecipients(), (std::vector<std::string>{"dev@example.com"}));
    EXPECT_TRUE(composer->ccRecipients().empty());
    EXPECT_EQ(attachmentNames(*composer), (std::vector<std::string>{"first:application/octet-stream",
                                                                    "second:application/octet-stream"}));
    EXPECT_EQ(composer->attachments()[0].data, kSave1);
    EXPECT_EQ(composer->attachments()[1].data, kSave2);
    // Flushes first so that messages still on their way to the capture are counted. The argument
    // checks put the class name in their text, so a count of 0 means that none of them fired.
    Log::flush();
    EXPECT_EQ(log.count("TavikMFMailViewController"), 0);
}

TEST_F(TavikMFMailViewControllerTest, ArgumentFaultsOnlyLogAndTheComposerIsStillPresented) {
    // With unequal lists, items and names are paired from the front up to the shorter one: three
    // items with two names attach two files, and one item with two names attaches one. Empty lists
    // have equal lengths but still log the mistake. A missing type still attaches the item, with
    // an empty MIME type.
    const struct {
        const char* name;
        std::vector<std::string> recipients;
        std::vector<Data> datas;
        std::vector<std::string> names;
        std::optional<std::string> type;
        std::vector<std::string> logged; // messages containing "TavikMFMailViewController", in order
        std::vector<std::string> attached;
    } cases[] = {
        {"no recipients",
         {},
         {kSave1},
         {"one"},
         "text/plain",
         {"recipients is nil.../TavikMFMailViewController"},
         {"one:text/plain"}},
        {"more items than names",
         {"a@b.c"},
         {kSave1, kSave2, kSave3},
         {"one", "two"},
         "text/plain",
         {"gameData mistake.../TavikMFMailViewController"},
         {"one:text/plain", "two:text/plain"}},
        {"more names than items",
         {"a@b.c"},
         {kSave1},
         {"one", "two"},
         "text/plain",
         {"gameData mistake.../TavikMFMailViewController"},
         {"one:text/plain"}},
        {"no items", {"a@b.c"}, {}, {}, "text/plain", {"gameData mistake.../TavikMFMailViewController"}, {}},
        {"no file type",
         {"a@b.c"},
         {kSave1},
         {"one"},
         std::nullopt,
         {"fileType is nil.../TavikMFMailViewController"},
         {"one:"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each case keeps the messages of earlier cases out of this comparison.
        LogCapture log(true);
        TavikMFMailViewController::sendToRecipients(c.recipients, c.datas, c.names, c.type, nullptr);
        auto composer = presented();
        ASSERT_TRUE(composer);
        EXPECT_EQ(composer->toRecipients(), c.recipients);
        EXPECT_EQ(attachmentNames(*composer), c.attached);
        Log::flush();
        // Other code may log during the same second, so only messages with the class name are
        // kept. The whole list is compared, so a second or unexpected complaint fails the case as
        // well.
        std::vector<std::string> logged;
        for (const auto& m : log.messages()) {
            if (m.find("TavikMFMailViewController") != std::string::npos) logged.push_back(m);
        }
        EXPECT_EQ(logged, c.logged);
        // The host must be free again before the next case, or presented() could return this
        // composer instead of the new one. The extra second lets the dismissal finish.
        host->dismissViewControllerAnimated(false);
        RunLoop::main().runFor(1.0);
    }
}

TEST_F(TavikMFMailViewControllerTest, WithoutMailOnlyTheAlertShows) {
    MFMailComposeViewController::setCanSendMailForTesting(false);
    TavikMFMailViewController::sendToRecipients({"a@b.c"}, {kSave1}, {"one"}, "text/plain", nullptr);
    // presented() also runs the clock, so it has to come before the list of shown alerts is read.
    EXPECT_EQ(presented(), nullptr);
    const auto shown = UIAlertView::shownForTesting();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->title(), "This device does not support email.");
    EXPECT_EQ(shown[0]->message(), "");
    ASSERT_EQ(shown[0]->numberOfButtons(), 1);
    EXPECT_EQ(shown[0]->buttonTitleAtIndex(0), "OK");
    shown[0]->tapButtonAtIndex(0);
    RunLoop::main().runFor(1.0);
}

TEST_F(TavikMFMailViewControllerTest, EachFinishResultLogsItsLineAndClosesTheComposer) {
    // The cast value 9 matches none of the named results and so reaches the line for unknown
    // types, which prints the number. For a failure only the error's text appears in the message;
    // its code 1 does not.
    const struct {
        MFMailComposeResult result;
        std::optional<MFMailComposeError> error;
        const char* message;
        int flag;
    } rows[] = {
        {MFMailComposeResult::Cancelled, std::nullopt, "You cancelled sending this email.", LogFlagInfo},
        {MFMailComposeResult::Saved, std::nullopt, "You saved a draft of this email", LogFlagInfo},
        {MFMailComposeResult::Sent, std::nullopt, "You sent the email.", LogFlagInfo},
        {MFMailComposeResult::Failed, MFMailComposeError{1, "no network"}, "Mail failed: no network.",
         LogFlagError},
        {MFMailComposeResult(9), std::nullopt, "Unkonwn result type: 9.", LogFlagError},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.message);
        LogCapture log(true);
        TavikMFMailViewController::sendToRecipients({"a@b.c"}, {kSave1}, {"one"}, "text/plain", nullptr);
        auto composer = presented();
        ASSERT_TRUE(composer);
        // Calls the composer's own finish callback directly, with the composer as the controller,
        // because the simulated user actions cannot produce an arbitrary result such as 9.
        composer->mailComposeController(*composer, row.result, row.error);
        RunLoop::main().runFor(1.0);
        Log::flush();
        EXPECT_TRUE(log.hasMessage(row.message, row.flag));
        // Shows that the callback itself closed the composer, since the test never dismisses it.
        // The next row also depends on the host being free.
        EXPECT_EQ(host->presentedViewController(), nullptr);
    }
}

TEST_F(TavikMFMailViewControllerTest, TheGivenDelegateReceivesTheComposersFinish) {
    // Records each result and dismisses the controller itself, which gives the last check on the
    // host a dismissal to see. The local shared pointer keeps it alive until the test ends.
    struct Recorder : MFMailComposeViewControllerDelegate {
        std::vector<MFMailComposeResult> results;
        void mailComposeController(MFMailComposeViewController& controller, MFMailComposeResult result,
                                   const std::optional<MFMailComposeError>&) override {
            results.push_back(result);
            controller.dismissViewControllerAnimated(false);
        }
    };
    auto recorder = std::make_shared<Recorder>();
    LogCapture quiet(true);
    TavikMFMailViewController::sendToRecipients({"a@b.c"}, {kSave1}, {"one"}, "text/plain", recorder);
    auto composer = presented();
    ASSERT_TRUE(composer);
    composer->cancel();
    RunLoop::main().runFor(1.0);
    EXPECT_EQ(recorder->results, (std::vector<MFMailComposeResult>{MFMailComposeResult::Cancelled}));
    EXPECT_EQ(host->presentedViewController(), nullptr);
}
