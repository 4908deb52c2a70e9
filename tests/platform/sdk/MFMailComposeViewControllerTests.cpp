/*
 * Tests a mail composer that writes messages to an outbox folder as .eml files instead of sending
 * them, and a simulated visit to the Settings app. The mail tests use a temporary data directory
 * and a fixed wall time, which makes file names and Date headers predictable. They press the
 * composer's buttons or call send, then check the recorded result and the files, or ask
 * messageText for the text without sending. The settings test has no fixture and resets the run
 * loop and the application itself.
 */
#include "platform/core/FileSystem.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"
#include "platform/sdk/MFMailComposeViewController.h"
#include "platform/sdk/SettingsAppSimulator.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIButton.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

// Keeps every result in a list, so a composer that finishes twice is noticed; error holds only
// what came with the last one.
struct Recorder : MFMailComposeViewControllerDelegate {
    std::vector<MFMailComposeResult> results;
    std::optional<MFMailComposeError> error;
    void mailComposeController(MFMailComposeViewController&, MFMailComposeResult result,
                               const std::optional<MFMailComposeError>& e) override {
        results.push_back(result);
        error = e;
    }
};

class MailComposerTest : public ::testing::Test {
protected:
    // The clock is reset and made manual before the wall time is set, so the time stays at this
    // value while a test runs. The data directory comes first because the outbox must lie in the
    // temporary folder.
    void SetUp() override {
        ASSERT_TRUE(Sandbox::setDataDirectory(root));
        RunLoop::main().resetForTesting();
        RunLoop::main().useManualClock();
        RunLoop::main().setWallTime(1700000000); // Tue, 14 Nov 2023 22:13:20 UTC
        MFMailComposeViewController::resetForTesting();
        composer = std::make_shared<MFMailComposeViewController>();
        recorder = std::make_shared<Recorder>();
        composer->setMailComposeDelegate(recorder);
    }
    void TearDown() override {
        MFMailComposeViewController::resetForTesting();
        RunLoop::main().resetForTesting();
    }
    // Returns an empty list while the folder does not exist, since iterating over a missing
    // directory would throw. The names are sorted because directory_iterator gives no fixed order.
    std::vector<std::string> outbox() const {
        std::vector<std::string> names;
        if (!FileSystem::isDirectory(MFMailComposeViewController::outboxFolder())) return names;
        for (const auto& e : std::filesystem::directory_iterator(MFMailComposeViewController::outboxFolder()))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Must stay above root: members are initialized in the order of declaration, and root reads
    // temp.path().
    TempDir temp{"tavik-mail"};
    const std::string root = temp.path();
    std::shared_ptr<MFMailComposeViewController> composer;
    std::shared_ptr<Recorder> recorder;
};

} // namespace

TEST_F(MailComposerTest, SendWritesAnRfc5322MessageIntoTheOutbox) {
    composer->setToRecipients({"support@example.com"});
    composer->setSubject("Feedback for Game");
    composer->setMessageBody("Hello\n--------------------------", false);
    // Presses the real button, so its wiring to send is covered as well.
    composer->sendButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    ASSERT_EQ(recorder->results, std::vector<MFMailComposeResult>{MFMailComposeResult::Sent});
    EXPECT_FALSE(recorder->error);
    // The name is the wall time in seconds followed by a number that keeps messages of the same
    // second apart.
    ASSERT_EQ(outbox(), std::vector<std::string>{"1700000000-1.eml"});
    EXPECT_EQ(composer->sentMessagePath(), MFMailComposeViewController::outboxFolder() + "/1700000000-1.eml");
    auto text = FileSystem::readTextFile(composer->sentMessagePath());
    ASSERT_TRUE(text);
    // Cuts at the first empty line, which ends the headers. The last header loses its CRLF this
    // way, so a search that includes \r\n would not find that one.
    const std::string head = text->substr(0, text->find("\r\n\r\n"));
    EXPECT_NE(head.find("Date: Tue, 14 Nov 2023 22:13:20 +0000\r\n"), std::string::npos);
    EXPECT_NE(head.find("To: support@example.com\r\n"), std::string::npos);
    EXPECT_NE(head.find("Subject: Feedback for Game\r\n"), std::string::npos);
    EXPECT_NE(head.find("Message-ID: <"), std::string::npos);
    EXPECT_NE(head.find("Content-Type: text/plain; charset=UTF-8"), std::string::npos);
    // "Hello\n--------------------------" in base64.
    EXPECT_NE(text->find("SGVsbG8KLS0tLS0tLS0tLS0tLS0tLS0tLS0tLS0tLS0=\r\n"), std::string::npos);
    // Every line ends in CRLF and none is longer than 78 characters.
    std::size_t start = 0;
    while (start < text->size()) {
        // The last line must end in CRLF too; otherwise nothing is found and the test stops here,
        // before end is used.
        const std::size_t end = text->find("\r\n", start);
        ASSERT_NE(end, std::string::npos);
        // The length leaves out the CRLF, as the 78 character limit of RFC 5322 does.
        EXPECT_LE(end - start, 78u);
        // Catches a bare line feed, which the search for CRLF would pass over.
        EXPECT_EQ(text->substr(start, end - start).find('\n'), std::string::npos);
        start = end + 2;
    }

    // A second composer in the same second keeps the first message.
    auto second = std::make_shared<MFMailComposeViewController>();
    second->setMailComposeDelegate(recorder);
    second->send();
    // The number went up to 2 although the clock did not move, so the first file was not
    // overwritten.
    EXPECT_EQ(outbox(), (std::vector<std::string>{"1700000000-1.eml", "1700000000-2.eml"}));
}

TEST_F(MailComposerTest, HeaderTextCannotAddFieldsAndNonAsciiIsEncoded) {
    composer->setToRecipients({"a@example.com\r\nBcc: evil@example.com", "b@example.com"});
    composer->setSubject("游戏 用户反馈\r\nX-Injected: 1");
    // The argument is the message's time in seconds since 1970, which gives the date checked at
    // the end. Nothing is written to the outbox.
    const std::string text = composer->messageText(0);
    const std::string head = text.substr(0, text.find("\r\n\r\n"));
    // The text may stay inside another field's value, so the search includes the line break that
    // would make it a field of its own.
    EXPECT_EQ(head.find("\r\nBcc:"), std::string::npos);
    EXPECT_EQ(head.find("\r\nX-Injected:"), std::string::npos);
    EXPECT_NE(head.find("Subject: =?UTF-8?B?"), std::string::npos);
    // CR and LF each became a space, hence the two spaces before Bcc. The line break after the
    // comma is a fold: the next line starts with a space, so it still belongs to To.
    EXPECT_NE(head.find("To: a@example.com  Bcc: evil@example.com,\r\n b@example.com\r\n"),
              std::string::npos);
    EXPECT_NE(head.find("Date: Thu, 01 Jan 1970 00:00:00 +0000"), std::string::npos);
}

TEST_F(MailComposerTest, OtherEndingsWriteNothing) {
    struct Case {
        // When set, it is forced on the next send.
        std::optional<MFMailComposeResult> next; // nullopt: cancel button
        MFMailComposeResult expected;
        bool error;
    };
    // A forced failure must also hand over an error; cancelling and saving must not.
    const Case cases[] = {{std::nullopt, MFMailComposeResult::Cancelled, false},
                          {MFMailComposeResult::Saved, MFMailComposeResult::Saved, false},
                          {MFMailComposeResult::Failed, MFMailComposeResult::Failed, true}};
    for (const auto& c : cases) {
        auto mail = std::make_shared<MFMailComposeViewController>();
        auto rec = std::make_shared<Recorder>();
        mail->setMailComposeDelegate(rec);
        if (c.next) {
            MFMailComposeViewController::setNextResultForTesting(*c.next);
            mail->send();
        } else {
            mail->cancelButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
        }
        // Finishes once only.
        mail->send();
        // The second send, made after the composer had finished, added no result.
        ASSERT_EQ(rec->results, std::vector<MFMailComposeResult>{c.expected});
        EXPECT_EQ(rec->error.has_value(), c.error);
    }
    // Saved writes no file either; only Sent puts a message in the outbox.
    EXPECT_TRUE(outbox().empty());
    EXPECT_TRUE(MFMailComposeViewController::canSendMail());
    MFMailComposeViewController::setCanSendMailForTesting(false);
    EXPECT_FALSE(MFMailComposeViewController::canSendMail());
}

TEST_F(MailComposerTest, AttachmentsBecomeMimeParts) {
    // A file name with a path in it and an attachment without data are both refused by returning
    // false.
    EXPECT_FALSE(composer->addAttachmentData(Data{1}, "image/png", "../x.png"));
    EXPECT_FALSE(composer->addAttachmentData(Data{}, "image/png", "x.png"));
    ASSERT_TRUE(composer->addAttachmentData(Data{'P', 'N', 'G'}, "image/png", "shot.png"));
    // The flag marks the body as HTML, which changes its part to text/html.
    composer->setMessageBody("<b>hi</b>", true);
    const std::string text = composer->messageText(0);
    EXPECT_NE(text.find("Content-Type: multipart/mixed; boundary=\""), std::string::npos);
    EXPECT_NE(text.find("Content-Type: text/html; charset=UTF-8"), std::string::npos);
    EXPECT_NE(text.find("Content-Disposition: attachment; filename=\"shot.png\""), std::string::npos);
    // Three bytes make exactly four base64 characters, so the attachment's line has no padding.
    EXPECT_NE(text.find("UE5H\r\n"), std::string::npos);
}

TEST(SettingsAppSimulatorTest, AVisitChangesTheNotificationSettingsAndReactivatesTheApp) {
    RunLoop::main().resetForTesting();
    RunLoop::main().useManualClock();
    auto& application = UIApplication::sharedApplication();
    application.resetForTesting();
    // The app starts out active, so the last state check can tell that the visit brought it back.
    application.becomeActive();
    EXPECT_TRUE(SettingsAppSimulator::isSettingsURL(UIApplicationOpenSettingsURLString));
    EXPECT_FALSE(SettingsAppSimulator::isSettingsURL("https://example.com"));
    SettingsAppSimulator::visitAndSetNotificationTypes(UIUserNotificationTypeAlert |
                                                       UIUserNotificationTypeSound);
    EXPECT_EQ(application.currentUserNotificationSettings().types,
              UIUserNotificationTypeAlert | UIUserNotificationTypeSound);
    EXPECT_EQ(application.applicationState(), UIApplicationState::Active);
    // Undone by hand, because the application and the run loop are shared with the tests that
    // follow.
    application.resetForTesting();
    RunLoop::main().resetForTesting();
}
