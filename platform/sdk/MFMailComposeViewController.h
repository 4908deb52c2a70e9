#pragma once
// The mail composer, simulated: a compose sheet with the recipients, subject and body, and "Send" and
// "Cancel" buttons. "Send" writes the mail as an RFC 5322 message (".eml") into the "Outbox" folder of the
// data directory, atomically, and finishes with "sent"; "Cancel" finishes with "cancelled". The delegate
// dismisses the composer. Whether the device can send mail is a setting of the stand-in (yes unless a
// test says no).

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Value.h"
#include "platform/graphics/UIColor.h"
#include "platform/ui/UIViewController.h"

class MFMailComposeViewController;
class UIButton;

enum class MFMailComposeResult { Cancelled = 0, Saved = 1, Sent = 2, Failed = 3 };

// Why a mail could not be sent.
struct MFMailComposeError {
    int code = 0;
    std::string description;
    const std::string& localizedDescription() const { return description; }
};

class MFMailComposeViewControllerDelegate {
public:
    virtual ~MFMailComposeViewControllerDelegate() = default;
    virtual void mailComposeController(MFMailComposeViewController& controller, MFMailComposeResult result,
                                       const std::optional<MFMailComposeError>& error) = 0;
};

class MFMailComposeViewController : public UIViewController {
public:
    struct Attachment {
        Data data;
        std::string mimeType;
        std::string fileName;
    };

    static bool canSendMail();
    static void setCanSendMailForTesting(bool can);
    // The result "Send" gives (sent unless set), for the next composer only.
    static void setNextResultForTesting(MFMailComposeResult result);
    static void resetForTesting();
    // <data directory>/Outbox
    static std::string outboxFolder();

    std::shared_ptr<MFMailComposeViewControllerDelegate> mailComposeDelegate() const {
        return delegate_.lock();
    }
    void setMailComposeDelegate(const std::shared_ptr<MFMailComposeViewControllerDelegate>& delegate) {
        delegate_ = delegate;
    }

    const std::vector<std::string>& toRecipients() const { return to_; }
    void setToRecipients(std::vector<std::string> recipients) { to_ = std::move(recipients); }
    const std::vector<std::string>& ccRecipients() const { return cc_; }
    void setCcRecipients(std::vector<std::string> recipients) { cc_ = std::move(recipients); }
    const std::string& subject() const { return subject_; }
    void setSubject(std::string subject) { subject_ = std::move(subject); }
    const std::string& messageBody() const { return body_; }
    bool isBodyHTML() const { return bodyIsHTML_; }
    void setMessageBody(std::string body, bool isHTML) { body_ = std::move(body), bodyIsHTML_ = isHTML; }
    // False for empty data or a file name that is not a plain name.
    bool addAttachmentData(const Data& data, const std::string& mimeType, const std::string& fileName);
    const std::vector<Attachment>& attachments() const { return attachments_; }
    // The tint of the sheet's bar (its buttons).
    std::optional<UIColor> navigationBarTintColor() const { return barTint_; }
    void setNavigationBarTintColor(std::optional<UIColor> color) { barTint_ = color; }

    // The message as "Send" writes it: CRLF lines, header fields folded free of line breaks (non-ASCII
    // words encoded), the body as UTF-8 in base64, attachments as MIME parts. `date` is Unix seconds.
    std::string messageText(double date) const;

    void loadView() override;
    std::shared_ptr<UIButton> sendButton();
    std::shared_ptr<UIButton> cancelButton();
    void send();
    void cancel();
    // The path "Send" wrote last; empty when nothing was written.
    const std::string& sentMessagePath() const { return sentPath_; }

private:
    void finish(MFMailComposeResult result, const std::optional<MFMailComposeError>& error);

    std::weak_ptr<MFMailComposeViewControllerDelegate> delegate_;
    std::vector<std::string> to_;
    std::vector<std::string> cc_;
    std::string subject_;
    std::string body_;
    bool bodyIsHTML_ = false;
    std::vector<Attachment> attachments_;
    std::optional<UIColor> barTint_;
    std::shared_ptr<UIButton> sendButton_;
    std::shared_ptr<UIButton> cancelButton_;
    std::string sentPath_;
    bool finished_ = false;
};
