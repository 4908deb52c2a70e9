/*
 * Shows a text message sheet and, on a successful send, hands the body and attachments to
 * SharedItemStore. The sheet is a snapshot: loadView copies the body and attachment names into one
 * label, and later changes do not reach it. Both buttons end in finish, which reports one result
 * to the delegate and leaves dismissal to it. Two process-wide atomics, changed by the testing
 * setters, decide whether texting is available and what the next send returns.
 */
#include "platform/sdk/MFMessageComposeViewController.h"

#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"
#include "platform/core/SystemText.h"
#include "platform/sdk/SharedItemStore.h"
#include "platform/sdk/SystemSheetButton.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIScreen.h"

#include <atomic>

namespace {
std::atomic<bool> gCanSendText{true};
// Holds for one send only, which swaps Sent back in as it reads the value.
std::atomic<int> gNextMessageResult{int(MessageComposeResult::Sent)};

// Takes what follows the last dot, without the dot: "a.tar.gz" gives "gz". A name with no dot
// gives "bin", and one that ends in a dot gives an empty string.
std::string extensionOf(const std::string& filename) {
    auto dot = filename.rfind('.');
    return dot == std::string::npos ? std::string("bin") : filename.substr(dot + 1);
}
} // namespace

bool MFMessageComposeViewController::canSendText() {
    return gCanSendText;
}
// Shares the text setting, so a test cannot turn attachments off alone.
bool MFMessageComposeViewController::canSendAttachments() {
    return gCanSendText;
}
void MFMessageComposeViewController::setCanSendTextForTesting(bool can) {
    gCanSendText = can;
}
void MFMessageComposeViewController::setNextResultForTesting(MessageComposeResult result) {
    gNextMessageResult = int(result);
}
void MFMessageComposeViewController::resetForTesting() {
    gCanSendText = true;
    gNextMessageResult = int(MessageComposeResult::Sent);
}

bool MFMessageComposeViewController::addAttachmentData(const Data& data, const std::string& typeIdentifier,
                                                       const std::string& filename) {
    // Refused input leaves the list unchanged. send later relies on the name for the stored
    // extension.
    if (data.empty() || !FileSystem::isPlainFileName(filename)) return false;
    attachments_.push_back({data, typeIdentifier, filename});
    return true;
}

// Needs a composer already owned by a shared_ptr, because of shared_from_this below.
void MFMessageComposeViewController::loadView() {
    const CGRect bounds = UIScreen::mainScreen().bounds();
    auto view = UIView::create(bounds);
    view->setBackgroundColor(UIColor::whiteColor());
    auto title = UILabel::create(CGRectMake(0, 24, bounds.size.width, 40));
    title->setText(SystemText::localized("New Message"));
    title->setFont(UIFont::boldSystemFontOfSize(18));
    title->setTextAlignment(NSTextAlignment::Center);
    view->addSubview(title);
    auto body = UILabel::create(CGRectMake(16, 80, bounds.size.width - 32, 120));
    // A missing body shows as empty text; each attachment adds a line such as "[photo.png]".
    std::string text = body_.value_or("");
    for (const auto& attachment : attachments_)
        text += "\n[" + attachment.filename + "]";
    body->setText(text);
    body->setNumberOfLines(0);
    view->addSubview(body);

    // The handlers hold the composer weakly, since it owns the buttons that own them.
    std::weak_ptr<MFMessageComposeViewController> weak =
        std::static_pointer_cast<MFMessageComposeViewController>(shared_from_this());
    cancelButton_ =
        SystemSheetButton::create(this, CGRectMake(8, 24, 80, 40), SystemText::localized("Cancel"), [weak] {
            if (auto self = weak.lock()) self->cancel();
        });
    view->addSubview(cancelButton_);
    sendButton_ = SystemSheetButton::create(this, CGRectMake(bounds.size.width - 88, 24, 80, 40),
                                            SystemText::localized("Send"), [weak] {
                                                if (auto self = weak.lock()) self->send();
                                            });
    view->addSubview(sendButton_);
    setView(view);
}

std::shared_ptr<UIButton> MFMessageComposeViewController::sendButton() {
    // Makes sure loadView has created the button before it is returned.
    view();
    return sendButton_;
}

std::shared_ptr<UIButton> MFMessageComposeViewController::cancelButton() {
    view();
    return cancelButton_;
}

void MFMessageComposeViewController::send() {
    auto result = MessageComposeResult(gNextMessageResult.exchange(int(MessageComposeResult::Sent)));
    if (result == MessageComposeResult::Sent) {
        // Only an unset body is skipped; one set to an empty string still goes to the store.
        if (body_) SharedItemStore::store("message", body_, nullptr);
        for (const auto& attachment : attachments_)
            SharedItemStore::storeData("message", attachment.data, extensionOf(attachment.filename));
    }
    finish(result);
}

// Does not touch the scripted result, which waits for the next send.
void MFMessageComposeViewController::cancel() {
    finish(MessageComposeResult::Cancelled);
}

void MFMessageComposeViewController::finish(MessageComposeResult result) {
    if (finished_) return;
    // Set ahead of the callback, so a delegate that calls cancel from it gets no second report.
    finished_ = true;
    TLOG_INFO("[MessageComposer] finished: {}", int(result));
    // Holds the composer until the callback returns, even if the delegate releases it there.
    auto self = shared_from_this();
    if (auto delegate = delegate_.lock()) delegate->messageComposeViewController(*this, result);
}
