#pragma once
// The message composer, simulated: a screen with the message's body and attachments and "Send" and
// "Cancel" buttons. "Send" writes the body and attachments into the "Shared" folder of the data directory
// and finishes with "sent"; "Cancel" finishes with "cancelled". The delegate dismisses the composer.
// Whether the device can send text messages is a setting of the stand-in (yes unless a test says no).

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Value.h"
#include "platform/ui/UIViewController.h"

class MFMessageComposeViewController;
class UIButton;

enum class MessageComposeResult { Cancelled = 0, Sent = 1, Failed = 2 };

class MFMessageComposeViewControllerDelegate {
public:
    virtual ~MFMessageComposeViewControllerDelegate() = default;
    virtual void messageComposeViewController(MFMessageComposeViewController& controller,
                                              MessageComposeResult didFinishWithResult) = 0;
};

class MFMessageComposeViewController : public UIViewController {
public:
    struct Attachment {
        Data data;
        std::string typeIdentifier;
        std::string filename;
    };

    static bool canSendText();
    static bool canSendAttachments();
    static void setCanSendTextForTesting(bool can);
    // The result "Send" gives (sent unless set), for the next composer only.
    static void setNextResultForTesting(MessageComposeResult result);
    static void resetForTesting();

    std::shared_ptr<MFMessageComposeViewControllerDelegate> messageComposeDelegate() const {
        return delegate_.lock();
    }
    void setMessageComposeDelegate(const std::shared_ptr<MFMessageComposeViewControllerDelegate>& delegate) {
        delegate_ = delegate;
    }
    const std::optional<std::string>& body() const { return body_; }
    void setBody(std::optional<std::string> body) { body_ = std::move(body); }
    // False for empty data or a file name that is not a plain name.
    bool addAttachmentData(const Data& data, const std::string& typeIdentifier, const std::string& filename);
    const std::vector<Attachment>& attachments() const { return attachments_; }

    void loadView() override;
    std::shared_ptr<UIButton> sendButton();
    std::shared_ptr<UIButton> cancelButton();
    void send();
    void cancel();

private:
    void finish(MessageComposeResult result);

    std::weak_ptr<MFMessageComposeViewControllerDelegate> delegate_;
    std::optional<std::string> body_;
    std::vector<Attachment> attachments_;
    std::shared_ptr<UIButton> sendButton_;
    std::shared_ptr<UIButton> cancelButton_;
    bool finished_ = false;
};
